// The rack window on Qt's offscreen platform with the gain fixture: its
// rows and controls, the buttons through to the chain, the slider, the
// messages, and drags from the plug-in list and within the chain.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>

#include "framework/MessageBox.h"
#include "tests/support/ByteFile.h"
#include "tests/vst/VstFixtures.h"
#include "vst/VstEditorDlg.h"
#include "vst/VstHost.h"
#include "vst/VstListFile.h"
#include "vst/VstRackDlg.h"

using vsttest::FixturePath;
using vsttest::MakeHost;

namespace {

// Each test gets its own list file with one gain entry, a host and a created rack window, and
// works the rack mostly through its real controls. Message boxes go to the hook, which records
// their text and flags in boxes and flags and takes the reply from answers.
class RackWindow : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Replies are used up in order. Once answers is empty, a Yes/No box gets Yes and the others
    // get OK, so a test queues just the refusals it wants.
    SetMessageBoxHook([this](const CMessageBoxRequest& box) {
      boxes.push_back(box.strText.toStdString());
      flags.push_back(box.nFlags);
      if (answers.empty())
        return (box.nFlags & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
      const int answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    });
    rack.m_strListPath = dir.File("quorvane.vst");
    VstListEntry entry;
    entry.path = FixturePath("VstGain");
    entry.effectName = "Gain";
    entry.inputs = entry.outputs = 2;
    // On disk before Create, so the plug-in tree has its row when a test begins.
    ASSERT_TRUE(CVstListFile(rack.m_strListPath).AppendEntry(entry));
    rack.SetHost(host.get());
    ASSERT_TRUE(rack.Create());
  }
  // The hook holds this, so it must go before the fixture's members do.
  void TearDown() override { SetMessageBoxHook(nullptr); }

  // Controls carry their id in decimal as object name. findChild gives null when the id or the
  // type does not match, so T has to fit the widget.
  template <typename T> T* Control(unsigned id) { return rack.findChild<T*>(QString::number(id)); }
  QTreeWidget* Chain() { return Control<QTreeWidget>(CVSTRack::kChainListId); }
  QTreeWidget* Plugins() { return Control<QTreeWidget>(CVSTRack::kPluginListId); }
  QString Row(int position) { return Chain()->topLevelItem(position)->text(1); }
  void Click(unsigned id) { Control<QPushButton>(id)->click(); }
  // Takes the same way as a user: chain row, plug-in row, Add button. The first plug-in row is the
  // fixture's gain entry.
  void AddAt(int position)
  {
    rack.SelectPosition(position);
    Plugins()->setCurrentItem(Plugins()->topLevelItem(0));
    Click(CVSTRack::kAddToChainId);
  }
  int LoadedCount() const
  {
    int n = 0;
    // Counted in the host and not in the chain rows, so a plug-in that is loaded but has no row
    // still shows up.
    for (int s = 0; s < CVstHost::kSlotCount; ++s)
      n += host->GetEffect(s) != nullptr;
    return n;
  }
  // A press, a move far enough to drag, and a release, in global points.
  void Drag(QWidget* from, QPoint start, QWidget* over, QPoint end)
  {
    const QPoint g0 = from->mapToGlobal(start);
    const QPoint g1 = over->mapToGlobal(end);
    QMouseEvent press(QEvent::MouseButtonPress, start, g0, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(from, &press);
    // Qt keeps sending the move and the release to the widget that was pressed, so both go to
    // from, even with the pointer over another one; local1 may then lie outside from.
    const QPoint local1 = from->mapFromGlobal(g1);
    QMouseEvent move(QEvent::MouseMove, local1, g1, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(from, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, local1, g1, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(from, &release);
  }
  QPoint RowCentre(int position) { return Chain()->visualItemRect(Chain()->topLevelItem(position)).center(); }

  test::TempDir dir;
  // Declared before rack, so it is destroyed after it: rack is given a bare pointer to the host.
  std::unique_ptr<CVstHost, void (*)(CVstHost*)> host = MakeHost();
  CVSTRack rack;
  std::vector<std::string> boxes;
  std::vector<unsigned> flags;
  std::vector<int> answers;
};

} // namespace

TEST_F(RackWindow, ShowsItsRowsColumnsAndPictures)
{
  EXPECT_EQ(rack.windowTitle(), "VST Rack");
  ASSERT_EQ(Chain()->topLevelItemCount(), 256);
  EXPECT_EQ(Chain()->topLevelItem(0)->text(0), "000");
  EXPECT_EQ(Chain()->topLevelItem(255)->text(0), "255");
  EXPECT_EQ(Row(17), "-----");
  EXPECT_EQ(Chain()->headerItem()->text(1), "Name");
  EXPECT_EQ(Plugins()->headerItem()->text(5), "Path");
  ASSERT_EQ(Plugins()->topLevelItemCount(), 1);
  EXPECT_EQ(Plugins()->topLevelItem(0)->text(5).toStdString(), FixturePath("VstGain"));
  for (unsigned id : {CVSTRack::kUpId, CVSTRack::kDownId, CVSTRack::kArrowRemoveId}) {
    EXPECT_TRUE(Control<QPushButton>(id)->text().isEmpty()) << id;
    EXPECT_FALSE(Control<QPushButton>(id)->icon().isNull()) << id;
  }
  EXPECT_EQ(Control<QSlider>(CVSTRack::kSliderId)->maximum(), 100);

  // An empty chain yields false and one message; boxes is compared whole, so a box raised earlier
  // would fail here too.
  EXPECT_FALSE(rack.CheckChain());
  EXPECT_EQ(boxes, (std::vector<std::string>{"VST Rack empty, insert VST effect first"}));

  rack.show();
  rack.close();
  EXPECT_TRUE(rack.isHidden());
}

TEST_F(RackWindow, AddWithoutAnEntrySaysTheListIsEmpty)
{
  // The fixture's entry is still in the list; having no current row is enough for the message.
  Plugins()->setCurrentItem(nullptr);
  Click(CVSTRack::kAddToChainId);
  EXPECT_EQ(boxes, (std::vector<std::string>{"VST list is empty, scan your directory first!"}));
  EXPECT_EQ(LoadedCount(), 0);
}

TEST_F(RackWindow, ButtonsEditTheChainAndRowsFollow)
{
  for (int p : {1, 3, 7})
    AddAt(p);
  ASSERT_EQ(LoadedCount(), 3);
  EXPECT_TRUE(Row(3).endsWith("   (VstGain.so)")) << Row(3).toStdString();
  rack.SelectPosition(3);
  // Solo on 3 mutes the other two. A muted row reports no active plug-in, though it stays loaded.
  Click(CVSTRack::kSoloId);
  EXPECT_TRUE(Row(1).endsWith(" (muted)"));
  EXPECT_FALSE(Row(3).endsWith(" (muted)"));
  EXPECT_TRUE(Row(7).endsWith(" (muted)"));
  EXPECT_EQ(rack.GetActivePlugin(1), -1);
  Click(CVSTRack::kClearMutesId);
  EXPECT_FALSE(Row(1).endsWith(" (muted)"));

  // Up moves the plug-in and the selection with it.
  const int slot = rack.GetChainSlot(3);
  Click(CVSTRack::kUpId);
  // The host slot stays the same; what changes is the chain position, from 3 to 2.
  EXPECT_EQ(rack.GetChainSlot(2), slot);
  EXPECT_EQ(Chain()->indexOfTopLevelItem(Chain()->currentItem()), 2);
  EXPECT_EQ(Row(3), "-----");

  // Offscreen takes no editors: the plug-in runs and View says so.
  ASSERT_FALSE(CVstEditorDlg::CanHostEditors());
  Click(CVSTRack::kViewId);
  EXPECT_EQ(boxes.back(), "No VST GUI");

  Click(CVSTRack::kArrowRemoveId);
  EXPECT_EQ(rack.GetChainSlot(2), -1);
  EXPECT_EQ(LoadedCount(), 2);

  answers = {IDCANCEL};
  Click(CVSTRack::kResetChainId);
  EXPECT_EQ(LoadedCount(), 2);
  EXPECT_EQ(boxes.back(), "Do you want to reset all the chain?");
  EXPECT_EQ(flags.back(), MB_OKCANCEL | MB_ICONQUESTION);
  // The queued Cancel is spent, so this box gets OK and the reset goes through.
  Click(CVSTRack::kResetChainId);
  EXPECT_EQ(LoadedCount(), 0);
  EXPECT_EQ(Row(7), "-----");
}

TEST_F(RackWindow, TheSliderIsUpsideDownAndShowsTheValue)
{
  AddAt(0);
  const int slot = rack.GetChainSlot(0);
  host->SetParameter(slot, 0, 0.25f);
  // Selected again because the value was set straight in the host, after AddAt had already
  // selected the row.
  rack.SelectPosition(0);
  // The slider stands at (1 - value) * 100: 0.25 gives 75, and moving it to 10 below gives 0.9.
  // The slider text is the position, the parameter text the value itself.
  EXPECT_EQ(Control<QSlider>(CVSTRack::kSliderId)->value(), 75);
  EXPECT_EQ(Control<QLineEdit>(CVSTRack::kSliderTextId)->text(), "75.00");
  EXPECT_EQ(Control<QLineEdit>(CVSTRack::kParamTextId)->text(), "0.25dB");
  EXPECT_TRUE(Control<QSlider>(CVSTRack::kSliderId)->invertedAppearance());

  Control<QSlider>(CVSTRack::kSliderId)->setValue(10);
  EXPECT_FLOAT_EQ(host->GetParameter(slot, 0), 0.9f);
  EXPECT_EQ(Control<QLineEdit>(CVSTRack::kSliderTextId)->text(), "10.00");

  auto* presets = Control<QListWidget>(CVSTRack::kPresetListId);
  ASSERT_EQ(presets->count(), 2);
  EXPECT_EQ(presets->item(1)->text(), "001: Program 1");
  presets->setCurrentRow(1);
  EXPECT_EQ(rack.GetChain().GetProgram(slot), 1);

  // An empty row: no parameter, the neutral texts.
  rack.SelectPosition(1);
  EXPECT_EQ(Control<QListWidget>(CVSTRack::kParamListId)->count(), 0);
  // Position 100 matches a value of 0, yet the slider text is 0.00 and not 100.00.
  EXPECT_EQ(Control<QSlider>(CVSTRack::kSliderId)->value(), 100);
  EXPECT_EQ(Control<QLineEdit>(CVSTRack::kSliderTextId)->text(), "0.00");
  EXPECT_EQ(Control<QLineEdit>(CVSTRack::kParamTextId)->text(), " ");
}

TEST_F(RackWindow, DragsFromTheListAndWithinTheChain)
{
  // Shown and sized first: the drags need row rectangles laid out on screen.
  rack.resize(1000, 700);
  rack.show();
  QWidget* list = Plugins()->viewport();
  QWidget* chain = Chain()->viewport();
  const QPoint entry = Plugins()->visualItemRect(Plugins()->topLevelItem(0)).center();

  Drag(list, entry, chain, RowCentre(2));
  const int slot = rack.GetChainSlot(2);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(LoadedCount(), 1);

  // Onto the occupied row, answered No: nothing changes, nothing loads.
  answers = {IDNO};
  Drag(list, entry, chain, RowCentre(2));
  // The one box so far: the first drop, onto an empty row, asked nothing.
  EXPECT_EQ(boxes, (std::vector<std::string>{"Rack slot full, replace?"}));
  EXPECT_EQ(flags.back(), MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(rack.GetChainSlot(2), slot);
  EXPECT_EQ(LoadedCount(), 1);

  // A chain row onto another swaps them; released outside, nothing.
  Drag(chain, RowCentre(2), chain, RowCentre(4));
  EXPECT_EQ(rack.GetChainSlot(4), slot);
  EXPECT_EQ(rack.GetChainSlot(2), -1);
  EXPECT_TRUE(Row(4).endsWith("(VstGain.so)"));
  Drag(chain, RowCentre(4), list, entry);
  EXPECT_EQ(rack.GetChainSlot(4), slot);
  // An empty row does not drag.
  Drag(chain, RowCentre(0), chain, RowCentre(4));
  EXPECT_EQ(rack.GetChainSlot(4), slot);
  EXPECT_EQ(rack.GetChainSlot(0), -1);
  rack.hide();
}
