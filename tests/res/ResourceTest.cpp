/*
 * Compares the program's tables of menus, toolbars, command texts and shortcut keys with fixed
 * lists. The command id ties the tables together: menu paths, buttons, icons and accelerator
 * entries are checked by the id they belong to. A menu is a flat list in which a depth on the
 * items gives the nesting, and both the path lookup and the shape checks walk it in order. Two of
 * the toolbar tests also read the source tree under QUORVANE_SOURCE_DIR, so the sources must be
 * present when the tests run.
 */
#include "res/Resource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "res/Accelerators.h"
#include "res/CommandIds.h"
#include "res/Commands.h"
#include "res/Menus.h"
#include "res/Strings.h"
#include "res/Toolbars.h"

namespace {

using res::ACCEL;

// The command reached by a menu path such as "Edit > Other paste > Paste
// in new file" (texts compared without the key after a tab), or 0.
unsigned ResolveMenuPath(const res::CMenuResource& menu, const std::string& path)
{
  std::vector<std::string> parts;
  std::stringstream stream(path);
  std::string part;
  // Splits at '>' and trims the blanks around the parts, so "File > Export" gives "File" and
  // "Export". Blanks inside a part stay, as in "Other paste".
  while (std::getline(stream, part, '>')) {
    const size_t a = part.find_first_not_of(' ');
    const size_t b = part.find_last_not_of(' ');
    parts.push_back(part.substr(a, b - a + 1));
  }
  auto textOf = [](const res::CMenuItem& item) {
    // An item without text counts as empty. Where there is no tab, find gives npos and substr
    // keeps the whole text.
    std::string text = item.pszText ? item.pszText : "";
    return text.substr(0, text.find('\t'));
  };
  // level is the part being looked for and depth is the nesting at which it must stand. They rise
  // together, so both hold the same number.
  size_t level = 0;
  int depth = 0;
  const auto& items = menu.items;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].nDepth < depth)
      return 0; // left the submenu without finding the part
    // Deeper items belong to a submenu whose title did not match and are skipped with it. For
    // "Edit > Copy" the scan passes File at depth 0 and its items at depth 1, matches Edit, and
    // from then on compares the items at depth 1 with "Copy".
    if (items[i].nDepth != depth || textOf(items[i]) != parts[level])
      continue;
    if (level + 1 == parts.size())
      return items[i].nId;
    // More parts follow, so the match must open a submenu. The first item with the right text
    // decides; the scan does not go back to try a later one of the same name.
    if (!items[i].IsPopup())
      return 0;
    // The items of a submenu follow its title directly, so the scan just goes on with the next
    // item, one level deeper.
    ++level;
    ++depth;
  }
  return 0;
}

struct MenuPathCase {
  const char* path;
  unsigned id;
};

} // namespace

class MainMenuPath : public testing::TestWithParam<MenuPathCase> {};

TEST_P(MainMenuPath, EveryDocumentedEntrySendsItsCommand)
{
  const res::CMenuResource* menu = res::FindMenu(IDR_MAINFRAME);
  ASSERT_NE(menu, nullptr);
  // A path that is not found gives 0, so a renamed or moved entry fails here just as a wrong
  // command does.
  EXPECT_EQ(ResolveMenuPath(*menu, GetParam().path), GetParam().id) << GetParam().path;
}

// The texts must match the menu exactly, with case and dots, but without the shortcut key. Except
// for ID_VST_APPLY the ids are plain numbers, so a changed constant shows up as a failure instead
// of changing both sides.
INSTANTIATE_TEST_SUITE_P(
    Entries, MainMenuPath,
    testing::Values(
        MenuPathCase{"File > New", 57600}, MenuPathCase{"File > Open...", 57601},
        MenuPathCase{"File > Import > Import binary file", 32945},
        MenuPathCase{"File > Print Setup...", 57606}, MenuPathCase{"File > Save", 57603},
        MenuPathCase{"File > Save As...", 57604}, MenuPathCase{"File > Save selection as...", 32958},
        MenuPathCase{"File > Export > Export all regions", 32991},
        MenuPathCase{"File > Export > Export as text", 32994},
        MenuPathCase{"File > Export > Export raw binary", 33148},
        MenuPathCase{"File > Export > Export as MP3", 33023}, MenuPathCase{"File > Reload from file", 33007},
        MenuPathCase{"File > Properties", 32992}, MenuPathCase{"Window > Close all", 33136},
        MenuPathCase{"Help > About Quorvane...", 57664}, MenuPathCase{"Options > Keyboard shortcuts", 33207},
        MenuPathCase{"Edit > Other paste > Paste in new file", 32983},
        MenuPathCase{"Edit > Other paste > Paste from clipboard as new", 33134},
        MenuPathCase{"Edit > Other paste > Paste and mix at marker", 33019},
        MenuPathCase{"Edit > Copy", 57634}, MenuPathCase{"Edit > Undo", 57643},
        MenuPathCase{"Edit > Delete", 32947}, MenuPathCase{"Edit > Set selection range", 33000},
        MenuPathCase{"Edit > Increase selection", 32796},
        MenuPathCase{"Options > Audio configuration", 32986},
        MenuPathCase{"Options > Editor configuration", 32989},
        MenuPathCase{"Options > Audio out routing", 32987},
        MenuPathCase{"Options > Midi configuration", 32985},
        MenuPathCase{"Options > Color and skin configurations > Load skin", 33143},
        MenuPathCase{"Options > Color and skin configurations > Reset to default skin", 33144},
        MenuPathCase{"Options > Color and skin configurations > Editor colors", 33191},
        MenuPathCase{"Options > Loop on/off", 32781}, MenuPathCase{"Options > Selection grid lines", 32800},
        MenuPathCase{"Options > Snap to zero crossing", 33106},
        MenuPathCase{"Options > Horizontal marker", 33059},
        MenuPathCase{"Options > Sample display > Sample", 32807},
        MenuPathCase{"Options > Sample display > Time format", 32810},
        MenuPathCase{"Automation > Real time", 33037}, MenuPathCase{"Automation > Lock points", 33082},
        MenuPathCase{"Automation > Reverse points", 33035},
        MenuPathCase{"Tools > Loop > Lock loop points", 32855},
        MenuPathCase{"Tools > Loop > Crossfade loop > 50%", 33021},
        MenuPathCase{"Tools > Markers > Lock marker points", 32854},
        MenuPathCase{"Tools > Markers > Go to marker", 32953},
        MenuPathCase{"Tools > Edit single sample", 33085}, MenuPathCase{"Tools > Batch processor", 32937},
        MenuPathCase{"Tools > Input oscilloscope", 32837}, MenuPathCase{"Tools > Output oscilloscope", 32878},
        MenuPathCase{"Tools > Delay calculator", 33145},
        MenuPathCase{"Tools > Note frequency calculator", 33161},
        MenuPathCase{"Tools > Slicing/Region > Set marker at grid line", 33016},
        MenuPathCase{"Tools > Synthesis > Frequency sweep > Linear", 34038},
        MenuPathCase{"Tools > Auto trim > -Inf dB", 32981},
        MenuPathCase{"Tools > Silence remover > Custom", 32997},
        MenuPathCase{"Tools > VST > Apply VST", ID_VST_APPLY},
        MenuPathCase{"Help > Website : online help, news...", 33146},
        MenuPathCase{"Help > Check for update", 33197}, MenuPathCase{"View > Default Toolbar", 59392},
        MenuPathCase{"View > Volume automation Toolbar", 33064}, MenuPathCase{"View > Vu Meter", 33066},
        MenuPathCase{"View > Output volume", 33071}, MenuPathCase{"View > Status Bar", 59393},
        MenuPathCase{"View > Zoom > Zoom out full", 32902}, MenuPathCase{"Record > Start", 32820},
        MenuPathCase{"Record > Monitor input", 33109}, MenuPathCase{"Record > Record during ...", 33196},
        MenuPathCase{"Process > Insert silence > Insert 1 s at end", 32822},
        MenuPathCase{"Process > Normalize > -0.3dB", 34015}, MenuPathCase{"Process > Volume > Custom", 32928},
        MenuPathCase{"Process > Convert to mono > Auxiliary right only", 34030},
        MenuPathCase{"Process > Channel processing > Insert channel", 34031},
        MenuPathCase{"Process > Pitch shift > High precision FFT", 33190},
        MenuPathCase{"Effects > Filter > Band pass, band reject", 33188},
        MenuPathCase{"Effects > Truncate > Custom", 33011}, MenuPathCase{"Effects > Gapper", 33028},
        MenuPathCase{"Tools > Interpolate", 34040}));

TEST(Menus, EveryMenuIsWellFormed)
{
  std::set<unsigned> ids;
  for (const res::CMenuResource& menu : res::Menus()) {
    EXPECT_TRUE(ids.insert(menu.nId).second) << "menu id " << menu.nId << " twice";
    ASSERT_FALSE(menu.items.empty()) << menu.pszName;
    EXPECT_EQ(menu.items.front().nDepth, 0) << menu.pszName;
    // With these start values the first item can only pass at depth 0.
    int previous = 0;
    bool previousOpens = false;
    for (const res::CMenuItem& item : menu.items) {
      // An item may go one level deeper only straight after an item that opens a submenu. After a
      // popup at depth 1 the next item may be at 2; after a plain command at depth 1 it may be at
      // 1 at most. Going back up several levels at once is allowed, since nested submenus can end
      // together.
      EXPECT_LE(item.nDepth, previous + (previousOpens ? 1 : 0))
          << menu.pszName << ": " << (item.pszText ? item.pszText : "----");
      EXPECT_GE(item.nDepth, 0);
      previous = item.nDepth;
      previousOpens = item.IsPopup();
    }
    EXPECT_FALSE(menu.items.back().IsPopup()) << menu.pszName << " ends with an empty submenu";
  }
}

TEST(Menus, PopupMenusHoldOneSubmenu)
{
  for (unsigned id : {IDR_POPUP_DEFAULT, IDR_POPUP_AUTOM, IDR_POPUP_MARKER, IDR_POPUP_LOOP, IDR_POPUP_VUMETER,
                      IDR_POPUP_DBBAR, IDR_POPUP_TIME}) {
    const res::CMenuResource* menu = res::FindMenu(id);
    ASSERT_NE(menu, nullptr) << id;
    // A single item at depth 0 that is also the first and a popup means that the rest of the list
    // lies inside it.
    int roots = 0;
    for (const res::CMenuItem& item : menu->items)
      roots += item.nDepth == 0 ? 1 : 0;
    EXPECT_EQ(roots, 1) << menu->pszName;
    EXPECT_TRUE(menu->items.front().IsPopup());
  }
}

TEST(Menus, TheDefaultPopupMenuListsItsItemsInOrder)
{
  const res::CMenuResource* menu = res::FindMenu(IDR_POPUP_DEFAULT);
  ASSERT_NE(menu, nullptr);
  std::vector<unsigned> ids;
  // The first item is the enclosing popup and is left out. Items without a command id come through
  // as 0, so their places in the menu are checked too.
  for (const res::CMenuItem& item : menu->items.subspan(1))
    ids.push_back(item.nId);
  EXPECT_EQ(ids, (std::vector<unsigned>{57635, 57634, 57637, 32790, 32983, 32782, 0, 32824, 32959, 0, 34012,
                                        32928, 0, 32992}));
}

TEST(Menus, MenuTextsDropTheKey)
{
  EXPECT_EQ(res::FindMenuText(ID_FILE_NEW), "New");
  EXPECT_EQ(res::FindMenuText(ID_WINDOW_CLOSE_ALL), "Close all");
  // A command without a menu text gives an empty string.
  EXPECT_EQ(res::FindMenuText(ID_TRANSPORT_PLAY), "");
}

struct ToolBarCase {
  unsigned id;
  std::vector<unsigned> buttons;
};

TEST(ToolBars, TheNineMainToolbarsHoldTheirButtonsInOrder)
{
  const std::vector<ToolBarCase> cases = {
      {128, {57600, 57601, 57603, 0, 57635, 57634, 57637, 32790, 32782, 57643, 0, 57664}},
      {212, {32986, 32985, 32987, 32989, 0, 32800, 33059}},
      {134, {32820, 33109, 0, 32774, 0, 32771, 32775, 32773, 33226, 32776, 32777, 33227, 0, 32781}},
      {148, {32899, 32900, 0, 32901, 0, 32903, 32904, 0, 32796, 32797}},
      {153, {34014, 34022, 34032, 34012, 34000, 34001}},
      {155, {32826, 32833, 32835, 32921, 34040, 32837, 33085}},
      {161, {32824, 32952, 32951, 32959, 32854, 32825}},
      {199, {32817, 32956, 32957, 33020, 32855, 32818}},
      {193, {33031, 33034, 33033, 33035, 33032, 33037, 33082}},
  };
  for (const ToolBarCase& c : cases) {
    const res::CToolBarResource* bar = res::FindToolBar(c.id);
    ASSERT_NE(bar, nullptr) << c.id;
    // The whole lists are compared, so a missing, extra or swapped button fails, and so does a 0
    // that has moved between the groups.
    EXPECT_EQ(std::vector<unsigned>(bar->buttons.begin(), bar->buttons.end()), c.buttons) << c.id;
  }
}

TEST(ToolBars, EveryButtonHasAPictureAndATip)
{
  const std::filesystem::path source = QUORVANE_SOURCE_DIR;
  for (const res::CToolBarResource& bar : res::ToolBars())
    for (unsigned id : bar.buttons) {
      // A separator has neither picture nor text, so the checks below do not apply to it.
      if (id == res::kToolbarSeparator)
        continue;
      const std::string icon = res::CommandIconPath(id);
      ASSERT_FALSE(icon.empty()) << "button " << id << " of toolbar " << bar.nId;
      // Icon paths start with ":/", the Qt prefix for embedded resources. Cutting off these two
      // characters turns ":/icons/play.svg" into "icons/play.svg", which is then looked up below
      // res in the source tree.
      EXPECT_TRUE(std::filesystem::exists(source / "res" / icon.substr(2))) << icon;
      // These two buttons may go without a tip, but they still need a picture and a prompt.
      if (id != ID_3D_CLOSER && id != ID_3D_FARTHER) {
        EXPECT_FALSE(res::CommandTip(id).empty()) << id;
      }
      EXPECT_FALSE(res::CommandPrompt(id).empty()) << id;
    }
}

TEST(ToolBars, EveryIconIsInTheResourceFile)
{
  std::ifstream qrc(std::string(QUORVANE_SOURCE_DIR) + "/res/icons.qrc");
  ASSERT_TRUE(qrc.good());
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(qrc)), std::istreambuf_iterator<char>());
  // An icon that is on disk but not listed in the .qrc file is not built into the program, so its
  // ":/" path would lead nowhere. The file is searched as plain text, so an entry with an alias
  // attribute or extra blanks would not be found.
  for (const res::CCommandInfo& info : res::CommandInfos())
    if (info.pszIcon) {
      EXPECT_NE(text.find(std::string("<file>icons/") + info.pszIcon + ".svg</file>"), std::string::npos)
          << info.pszIcon;
    }
  EXPECT_NE(text.find("<file>icons/quorvane.svg</file>"), std::string::npos);
}

TEST(Commands, TipsAndPromptsFallBackToTheMenuText)
{
  EXPECT_EQ(res::CommandTip(ID_TOOLS_SPECTRUM), "2D Spectrum analysis");
  EXPECT_EQ(res::CommandTip(ID_EDIT_SET_SELECTION_RANGE), "Set selection range");
  EXPECT_EQ(res::CommandPrompt(ID_SAMPLE_DISPLAY_SECONDS), "Display scale with only second format");
  // The same command has a full phrase as its prompt and one word as its tip, so a prompt does not
  // stand in for a missing tip.
  EXPECT_EQ(res::CommandTip(ID_SAMPLE_DISPLAY_SECONDS), "Seconds");
  EXPECT_EQ(res::CommandIconPath(ID_TRANSPORT_PLAY), ":/icons/play.svg");
  // A command without a picture gives an empty path, which the button test above takes as a
  // failure.
  EXPECT_EQ(res::CommandIconPath(ID_EDIT_SET_SELECTION_RANGE), "");
}

// The 49 commands whose shortcuts the user may change, with the key of
// their first accelerator entry.
struct ShortcutCase {
  const char* name;
  unsigned id;
  // Holds only FSHIFT, FCONTROL and FALT bits; the other flags of an entry are masked out before
  // the comparison.
  uint8_t modifiers;
  // A virtual key code. For digits and letters it equals the ASCII code of the digit or capital
  // letter, so 'O' can stand for the O key.
  uint16_t key;
};

TEST(Accelerators, TheMainTableHasItsSixtyTwoEntriesInResourceOrder)
{
  const auto table = res::MainFrameAccelerators();
  // Stops the test on a wrong size, because entry 59 is read by its index below.
  ASSERT_EQ(table.size(), 62u);
  // FVIRTKEY makes key a virtual key code instead of a character, and the comparisons of key in
  // these tests rely on that.
  for (const ACCEL& entry : table)
    EXPECT_EQ(entry.fVirt & (res::FVIRTKEY | res::FNOINVERT), res::FVIRTKEY | res::FNOINVERT) << entry.cmd;
  // The modifiers are part of fVirt, so one key may appear again with others: Left, Shift+Left and
  // Ctrl+Left are three different pairs. Two entries with the same pair would compete for one
  // keystroke.
  std::set<std::pair<uint8_t, uint16_t>> keys;
  for (const ACCEL& entry : table)
    EXPECT_TRUE(keys.insert({entry.fVirt, entry.key}).second) << "key " << entry.key << " twice";
  EXPECT_EQ(table.front().key, '1');
  // With 62 entries the indexes run from 0 to 61, so this is the third from the end.
  EXPECT_EQ(table[59].cmd, ID_ACCEL_NOTHING);
  EXPECT_EQ(table.back().cmd, ID_EDIT_UNDO);
}

TEST(Accelerators, EachEditableCommandsFirstEntryIsItsDefaultKey)
{
  using namespace res;
  const uint8_t C = FCONTROL, S = FSHIFT, A = FALT, N = 0;
  // Function keys have consecutive codes, so VK_F1 + 4 is F5, and VK_F1 + 2 and VK_F1 + 3 are F3
  // and F4. VK_PRIOR and VK_NEXT are Page Up and Page Down.
  const std::vector<ShortcutCase> cases = {
      {"Select channel 00", 33320, N, '1'},
      {"Select channel 01", 33321, N, '2'},
      {"Select channel 02", 33322, N, '3'},
      {"Select channel 03", 33323, N, '4'},
      {"Open", 57601, C, 'O'},
      {"Save", 57603, C, 'S'},
      {"Export Mp3", 33023, C | S, 'S'},
      {"New", 57600, C, 'N'},
      {"Copy", 57634, C, 'C'},
      {"Cut", 57635, C, 'X'},
      {"Suppr", 32947, N, VK_DELETE},
      {"Paste", 57637, C, 'V'},
      {"Paste from clipboard", 33134, C | S, 'V'},
      {"Trim crop", 32782, C, 'T'},
      {"Undo", 57643, C, 'Z'},
      {"Select all", 32792, C, 'A'},
      {"Unselect all", 32793, C | S, 'A'},
      {"Select to home", 32794, S, VK_HOME},
      {"Select to end", 32795, S, VK_END},
      {"Decrement selection", 32803, S, VK_LEFT},
      {"Increment selection", 32802, S, VK_RIGHT},
      {"Divide selection", 32797, C, VK_LEFT},
      {"Mult selection", 32796, C, VK_RIGHT},
      {"Input oscilloscope", 32837, N, 'I'},
      {"Output oscilloscope", 32878, N, 'O'},
      {"Spectrum analysis", 32833, N, 'F'},
      {"3D Spectrum analysis", 32835, N, 'K'},
      {"Sonogram", 32845, N, 'G'},
      {"History", 33206, N, VK_F1 + 4},
      {"Batch processor", 32937, N, 'B'},
      {"Statistics", 32826, N, 'S'},
      {"Create marker", 32824, N, 'M'},
      {"Next marker", 32951, N, VK_TAB},
      {"Previous marker", 32952, S, VK_TAB},
      {"Play stop", 32772, N, VK_SPACE},
      {"Left", 33222, N, VK_LEFT},
      {"Right", 33223, N, VK_RIGHT},
      {"Go to end", 33221, N, VK_END},
      {"Go home", 33220, N, VK_HOME},
      {"Page down", 33225, N, VK_NEXT},
      {"Page up", 33224, N, VK_PRIOR},
      {"Zoom time in", 32899, N, VK_UP},
      {"Zoom time out", 32900, N, VK_DOWN},
      {"Zoom amplitude minus", 32904, C, VK_DOWN},
      {"Zoom amplitude plus", 32903, C, VK_UP},
      {"Zoom in at mouse", 33300, N, VK_F1 + 2},
      {"Zoom out at mouse", 33301, N, VK_F1 + 3},
      {"Fade in (linear)", 34000, A, 'H'},
      {"Fade out (linear)", 34001, A, 'J'},
  };
  ASSERT_EQ(cases.size(), 49u);
  const auto table = MainFrameAccelerators();
  for (const ShortcutCase& c : cases) {
    const ACCEL* first = nullptr;
    // A command may have more than one entry, and the first in table order counts as its default.
    // Reordering the table can therefore change a default key even though the same keys still
    // work.
    for (const ACCEL& entry : table)
      if (entry.cmd == c.id) {
        first = &entry;
        break;
      }
    ASSERT_NE(first, nullptr) << c.name;
    EXPECT_EQ(first->key, c.key) << c.name;
    EXPECT_EQ(first->fVirt & (FSHIFT | FCONTROL | FALT), c.modifiers) << c.name;
  }
}

TEST(Strings, TheTableHoldsTheSharedTexts)
{
  EXPECT_STREQ(res::LoadString(res::IDS_UNABLE_TO_LOAD), "Unable to load file");
  EXPECT_STREQ(res::LoadString(res::IDS_MIDI_IN_FAILED), "Unable to start midi in driver");
  // This has the form of an MFC document template string: seven parts separated by newlines and
  // told apart by position. The empty second, fourth and fifth parts must stay, or the parts after
  // them would move to another meaning.
  EXPECT_STREQ(res::LoadString(res::IDS_DOC_TEMPLATE),
               "Quorvane\n\nQuorva\n\n\nQuorvane.Document\nQuorva Document");
  // An id that is not in the table gives a null pointer and not an empty text, so a caller has to
  // check before using the result.
  EXPECT_EQ(res::LoadString(1), nullptr);
}
