// The rack's operations without its window, on the gain fixture: loading
// into a position (and the question when it is taken), removal, reset,
// editors opened, sized and closed in the right order, the preset and
// parameter rows, the slider and its texts, chain files.

#include "vst/RackModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ByteFile.h"
#include "tests/vst/VstFixtures.h"

using vsttest::FixtureApi;
using vsttest::FixturePath;
using vsttest::MakeHost;

namespace {

// What the fake editor windows and the Ui functions saw, in order.
struct Journal {
  // Texts passed to the message function, oldest first. Tests that provoke several failures clear
  // it in between so that counts stay exact.
  std::vector<std::string> messages;
  std::vector<std::string> questions;
  // The reply to each question until a test changes it. True means Yes, so a load into a taken
  // position replaces the plug-in unless the test sets it to false first.
  bool answer = true;
  // When false the window factory returns nullptr, which is how a test plays a platform that has
  // no editor windows.
  bool makeWindows = true;
  // One entry for each FakeEditor destroyed, saying whether effEditClose had reached the plug-in
  // by then.
  std::vector<std::string> events;
};

// Plays the editor window: it keeps the last size, the title and the number of shows in plain
// fields that tests read, and writes one event when it dies. It holds references to the journal
// and the host, so both must outlive it.
class FakeEditor : public IVstEditorWindow {
public:
  FakeEditor(Journal& journal, int slot, const CVstHost& host)
      : m_Journal(journal), m_nSlot(slot), m_Host(host)
  {
  }
  ~FakeEditor() override
  {
    // The plug-in must have closed its editor before the parent goes.
    FixtureApi api("VstGain");
    // The host is asked at the moment the window dies. If the plug-in has already left its slot,
    // GetEffect gives null and the event reads "before close", so the order close editor, drop
    // window, remove plug-in is what passes.
    const CVstEffect* effect = m_Host.GetEffect(m_nSlot);
    bool closed = false;
    if (effect) {
      const std::vector<int> sent = api.OpcodesOf(api.InstanceNumber(effect->GetAEffect()));
      // A single effEditClose anywhere in this instance's log is enough. An instance whose editor
      // was opened twice would therefore count as closed after the first close.
      closed = std::find(sent.begin(), sent.end(), effEditClose) != sent.end();
    }
    m_Journal.events.push_back(std::string("destroy ") + (closed ? "after close" : "before close"));
  }
  // The address of a member is a non-null parent handle that needs no real window behind it.
  void* NativeParent() override { return &m_nParent; }
  bool ResizeClient(int width, int height) override
  {
    // The size is stored even when refuse_ makes the call fail, so a test can still see what was
    // asked for.
    width_ = width;
    height_ = height;
    return refuse_ == false;
  }
  void SetTitle(const std::string& title) override { title_ = title; }
  void ShowFront() override { ++shown_; }

  int width_ = 0;
  int height_ = 0;
  int shown_ = 0;
  // Makes ResizeClient report failure, to bring out the model's error message.
  bool refuse_ = false;
  std::string title_;

private:
  Journal& m_Journal;
  int m_nSlot;
  const CVstHost& m_Host;
  long m_nParent = 42;
};

// Joins a host, a chain and a model, with the model's three Ui functions writing to the journal.
// The functions capture the journal by reference and the window factory also captures this, so the
// journal must outlive the Rack and the Rack must stay where it was built.
struct Rack {
  explicit Rack(Journal& j)
      : host(MakeHost()), model(chain, *host,
                                {[&j](const std::string& text) { j.messages.push_back(text); },
                                 [&j](const std::string& question) {
                                   j.questions.push_back(question);
                                   return j.answer;
                                 },
                                 [&j, this](int slot) -> std::unique_ptr<IVstEditorWindow> {
                                   if (!j.makeWindows)
                                     return nullptr;
                                   // The new window goes to the model as a unique_ptr, so the
                                   // model decides when it dies and with that when the destroy
                                   // event is written.
                                   return std::make_unique<FakeEditor>(j, slot, *host);
                                 }})
  {
  }
  // The cast holds because the factory above makes nothing but FakeEditor objects. A slot without
  // an editor gives null, which the cast keeps.
  FakeEditor* Editor(int slot) { return static_cast<FakeEditor*>(model.GetEditor(slot)); }

  // The order of these three members matters. The chain and the host must exist before the model
  // that is built on them, and the model must be destroyed first, because a dying FakeEditor still
  // asks the host for its effect.
  CVstRackChain chain;
  std::unique_ptr<CVstHost, void (*)(CVstHost*)> host;
  CVstRackModel model;
};

const std::string kGain = FixturePath("VstGain");

} // namespace

TEST(RackModel, LoadFillsThePositionAndOpensASizedTitledEditor)
{
  Journal j;
  Rack rack(j);
  // The result is the host slot, not the chain position. The two are separate numbers, and here
  // position 4 holds whatever slot the host gave.
  const int slot = rack.model.LoadPluginToChain(kGain, 4);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(rack.chain.GetActivePlugin(4), slot);
  EXPECT_EQ(rack.model.GetSelected(), 4);
  EXPECT_TRUE(j.messages.empty());
  EXPECT_TRUE(j.questions.empty());

  FakeEditor* editor = rack.Editor(slot);
  ASSERT_NE(editor, nullptr);
  // The fixture's rectangle is top 0, left 0, bottom 120, right 240.
  EXPECT_EQ(editor->width_, 240);
  EXPECT_EQ(editor->height_, 120);
  EXPECT_EQ(editor->title_, kGain);
  FixtureApi api("VstGain");
  // A sized window alone does not prove that the plug-in drew into it, so the log is searched for
  // effEditOpen as well.
  const std::vector<int> sent = api.OpcodesOf(api.InstanceNumber(rack.host->GetEffect(slot)->GetAEffect()));
  EXPECT_NE(std::find(sent.begin(), sent.end(), effEditOpen), sent.end());

  // Row numbers count from 0 and are padded to three digits.
  EXPECT_EQ(rack.model.PresetRows(), (std::vector<std::string>{"000: Program 0", "001: Program 1"}));
  // An assertion rather than an expectation, because the next line indexes the first row.
  ASSERT_EQ(rack.model.ParameterRows().size(), 3u);
  EXPECT_EQ(rack.model.ParameterRows()[0], "000: Gain");
  EXPECT_EQ(rack.model.GetSelectedPreset(), 0);
  EXPECT_EQ(rack.model.GetSelectedParameter(), 0);
  EXPECT_EQ(rack.model.RowPosition(4), "004");
  EXPECT_NE(rack.model.RowName(4).find("   (VstGain.so)"), std::string::npos);
}

TEST(RackModel, AFailedLoadSaysSoAndAPositionOutsideTheChainBecomesZero)
{
  Journal j;
  Rack rack(j);
  // Position 9 is valid, so the missing library is the only reason for the -1.
  EXPECT_EQ(rack.model.LoadPluginToChain("/nonexistent/NoSuch.so", 9), -1);
  ASSERT_EQ(j.messages.size(), 1u);
  EXPECT_EQ(j.messages[0], "Unable to load: /nonexistent/NoSuch.so");
  EXPECT_FALSE(rack.chain.CheckChain());

  // Positions run from 0 to 255. The values -1 and 256 lie just outside at either end, and both
  // loads must land in position 0.
  const int slot = rack.model.LoadPluginToChain(kGain, -1);
  EXPECT_EQ(rack.chain.GetChainSlot(0), slot);
  const int other = rack.model.LoadPluginToChain(kGain, 256);
  // Position 0 was taken: the question came, Yes replaced it.
  ASSERT_EQ(j.questions.size(), 1u);
  EXPECT_EQ(j.questions[0], "Rack slot full, replace?");
  EXPECT_EQ(rack.chain.GetChainSlot(0), other);
}

TEST(RackModel, ATakenPositionAnsweredNoChangesNothing)
{
  Journal j;
  Rack rack(j);
  const int slot = rack.model.LoadPluginToChain(kGain, 2);
  j.answer = false;
  // Saying No gives -1, the same result as a failed load, so a caller cannot tell the two apart by
  // the number.
  EXPECT_EQ(rack.model.LoadPluginToChain(kGain, 2), -1);
  EXPECT_EQ(j.questions.size(), 1u);
  EXPECT_EQ(rack.chain.GetChainSlot(2), slot);
  EXPECT_NE(rack.Editor(slot), nullptr);
  // Goes through every host slot to show that no second instance was loaded and left behind when
  // the answer was No.
  for (int s = 0; s < CVstHost::kSlotCount; ++s)
    ASSERT_EQ(rack.host->GetEffect(s) != nullptr, s == slot) << s;
}

TEST(RackModel, ReplacingRemovesThePluginAtTheTargetNotAtTheSelection)
{
  Journal j;
  Rack rack(j);
  const int kept = rack.model.LoadPluginToChain(kGain, 5);
  const int replaced = rack.model.LoadPluginToChain(kGain, 0);
  // The selection is on 5 while the load goes to 0. Removing the selected plug-in instead of the
  // one at the target would lose the one in kept.
  rack.model.Select(5);
  const int fresh = rack.model.LoadPluginToChain(kGain, 0);
  ASSERT_GE(fresh, 0);
  EXPECT_EQ(rack.chain.GetChainSlot(5), kept);
  EXPECT_NE(rack.host->GetEffect(kept), nullptr);
  EXPECT_EQ(rack.chain.GetChainSlot(0), fresh);
  // The replaced plug-in is gone, or its slot now holds the new one.
  EXPECT_TRUE(fresh == replaced || rack.host->GetEffect(replaced) == nullptr);
  // Two must remain, kept and fresh. A count of three would mean that the replaced plug-in was
  // still loaded though no position named it.
  int loaded = 0;
  for (int s = 0; s < CVstHost::kSlotCount; ++s)
    loaded += rack.host->GetEffect(s) != nullptr;
  EXPECT_EQ(loaded, 2);
}

TEST(RackModel, RemoveClosesTheEditorBeforeItsWindowAndMovesOn)
{
  Journal j;
  Rack rack(j);
  const int slot = rack.model.LoadPluginToChain(kGain, 7);
  // The same slot named twice (as a chain file may): both positions empty.
  rack.chain.SetChainSlot(30, slot);
  // Gives the slot some state, so the checks below can tell that removal clears the mute and does
  // not hand it on to the next plug-in in that slot.
  rack.chain.SetMuted(slot, true);
  rack.model.Select(7);
  rack.model.OnRemoveFromChain();
  // Exactly one event, although two chain positions named the slot: there is one editor per slot.
  EXPECT_EQ(j.events, (std::vector<std::string>{"destroy after close"}));
  EXPECT_EQ(rack.host->GetEffect(slot), nullptr);
  EXPECT_EQ(rack.chain.GetChainSlot(7), -1);
  EXPECT_EQ(rack.chain.GetChainSlot(30), -1);
  EXPECT_FALSE(rack.chain.IsMuted(slot));
  EXPECT_EQ(rack.chain.GetProgram(slot), -1);
  EXPECT_EQ(rack.model.RowName(7), "-----");
  // The selection moves from 7 to 8. Position 8 is empty, so the preset list must be empty too.
  EXPECT_EQ(rack.model.GetSelected(), 8);
  EXPECT_TRUE(rack.model.PresetRows().empty());

  // On an empty position only the selection moves; at 255 it stays.
  rack.model.Select(255);
  rack.model.OnRemoveFromChain();
  EXPECT_EQ(rack.model.GetSelected(), 255);
}

TEST(RackModel, ResetAndShutDownCloseEveryEditorFirst)
{
  Journal j;
  Rack rack(j);
  rack.model.LoadPluginToChain(kGain, 0);
  rack.model.LoadPluginToChain(kGain, 1);
  // Leaves a mute behind for the reset to clear, which the loop over the slots below checks.
  rack.model.Mute();
  ASSERT_TRUE(j.answer);
  // First No, to show that the chain survives the question, then Yes.
  j.answer = false;
  EXPECT_FALSE(rack.model.AskResetChain());
  EXPECT_TRUE(rack.chain.CheckChain());
  EXPECT_EQ(j.questions.back(), "Do you want to reset all the chain?");
  j.answer = true;
  EXPECT_TRUE(rack.model.AskResetChain());
  EXPECT_EQ(j.events, (std::vector<std::string>{"destroy after close", "destroy after close"}));
  for (int p = 0; p < CVstRackChain::kPositions; ++p)
    ASSERT_EQ(rack.model.RowName(p), "-----");
  for (int s = 0; s < CVstHost::kSlotCount; ++s)
    ASSERT_FALSE(rack.chain.IsMuted(s) || rack.host->GetEffect(s)) << s;
  EXPECT_TRUE(rack.model.ParameterRows().empty());

  rack.model.LoadPluginToChain(kGain, 3);
  // Forgets the two events of the reset, so the next comparison sees only the plug-in loaded at
  // position 3.
  j.events.clear();
  // Closing the editors must close them in the plug-in before the windows go, and the model must
  // then give no editor for the slot.
  rack.model.CloseEditors();
  EXPECT_EQ(j.events, (std::vector<std::string>{"destroy after close"}));
  EXPECT_EQ(rack.Editor(rack.chain.GetChainSlot(3)), nullptr);
}

TEST(RackModel, SliderAndItsTexts)
{
  Journal j;
  Rack rack(j);
  const int slot = rack.model.LoadPluginToChain(kGain, 0);
  rack.host->SetParameter(slot, 0, 0.25f);
  auto view = rack.model.ShowParameter();
  ASSERT_TRUE(view);
  // The slider runs against the parameter: 100 - 0.25 * 100 = 75.
  EXPECT_EQ(view->slider, 75);
  EXPECT_EQ(view->sliderText, "75.00");
  // The text is the plug-in's display followed directly by its label, "0.25" and "dB".
  EXPECT_EQ(view->parameterText, "0.25dB");

  rack.model.SelectParameter(1);
  rack.model.SetSlider(30);
  // The way back from the slider is (100 - 30) / 100 = 0.7.
  EXPECT_FLOAT_EQ(rack.host->GetParameter(slot, 1), 0.7f);
  view = rack.model.ShowParameter();
  EXPECT_EQ(view->slider, 30);
  EXPECT_EQ(view->parameterText, "0.70%");

  // No parameter selected: the neutral texts; the slider sets nothing.
  rack.model.SelectParameter(-1);
  view = rack.model.ShowParameter();
  ASSERT_TRUE(view);
  // Slider 100 is where a parameter value of 0 would sit. The view still exists here, unlike on an
  // empty position, where there is none.
  EXPECT_EQ(view->slider, 100);
  EXPECT_EQ(view->sliderText, "0.00");
  EXPECT_EQ(view->parameterText, " ");
  rack.model.SetSlider(0);
  // Parameter 1 was the last one selected. Had slider 0 been passed on to it, it would now be 1.0.
  EXPECT_FLOAT_EQ(rack.host->GetParameter(slot, 1), 0.7f);

  // An empty position with a parameter selected leaves them as they are.
  rack.model.SelectParameter(0);
  // Empties the position in the chain only; the plug-in stays loaded in the host.
  rack.chain.SetChainSlot(0, -1);
  EXPECT_FALSE(rack.model.ShowParameter());
}

TEST(RackModel, PresetChoiceIsRememberedPerSlot)
{
  Journal j;
  Rack rack(j);
  const int a = rack.model.LoadPluginToChain(kGain, 0);
  const int b = rack.model.LoadPluginToChain(kGain, 1);
  // The last load left position 1 selected, so the choice goes to b and a keeps its own preset 0.
  rack.model.SelectPreset(1);
  EXPECT_EQ(rack.chain.GetProgram(b), 1);
  // Asks the plug-in itself, so the chain's remembered program and the one really running are both
  // checked.
  EXPECT_EQ(rack.host->GetEffect(b)->Dispatch(effGetProgram, 0, 0, nullptr, 0.0f), 1);
  rack.model.SelectPreset(5); // no such row
  EXPECT_EQ(rack.chain.GetProgram(b), 1);
  rack.model.Select(0);
  EXPECT_EQ(rack.model.GetSelectedPreset(), 0);
  EXPECT_EQ(rack.chain.GetProgram(a), 0);
  rack.model.Select(1);
  EXPECT_EQ(rack.model.GetSelectedPreset(), 1);
  rack.model.Select(2);
  EXPECT_EQ(rack.model.GetSelectedPreset(), -1);
  EXPECT_TRUE(rack.model.PresetRows().empty());
}

TEST(RackModel, MovesFollowTheSelectionAndDragsSwapRows)
{
  Journal j;
  Rack rack(j);
  const int slot = rack.model.LoadPluginToChain(kGain, 0);
  // Position 0 is the top of the chain, so Up has nowhere to go and returns false.
  EXPECT_FALSE(rack.model.Up());
  EXPECT_TRUE(rack.model.Down());
  EXPECT_EQ(rack.model.GetSelected(), 1);
  EXPECT_EQ(rack.chain.GetChainSlot(1), slot);
  // Puts the plug-in at the last position by hand, so that Down can be tried at the lower end
  // without stepping through the whole chain.
  rack.chain.SetChainSlot(255, rack.chain.GetChainSlot(1));
  rack.chain.SetChainSlot(1, -1);
  rack.model.Select(255);
  EXPECT_FALSE(rack.model.Down());
  EXPECT_EQ(rack.chain.GetChainSlot(255), slot);

  // A drop swaps the two rows: 10 gets the plug-in and 255 gets the emptiness of row 10.
  EXPECT_TRUE(rack.model.DropChainRow(255, 10));
  EXPECT_EQ(rack.chain.GetChainSlot(10), slot);
  EXPECT_EQ(rack.chain.GetChainSlot(255), -1);
  EXPECT_FALSE(rack.model.DropChainRow(10, -1)); // over no row
  EXPECT_FALSE(rack.model.DropChainRow(11, 10)); // an empty row does not drag
  EXPECT_EQ(rack.chain.GetChainSlot(10), slot);
}

TEST(RackModel, ViewShowsTheEditorOrSaysThereIsNone)
{
  Journal j;
  Rack rack(j);
  const int slot = rack.model.LoadPluginToChain(kGain, 0);
  rack.model.View();
  EXPECT_EQ(rack.Editor(slot)->shown_, 1);
  EXPECT_TRUE(j.messages.empty());

  // Without a window (another platform than X11) the plug-in still runs.
  j.makeWindows = false;
  // The factory now returns nullptr. The load must still succeed and fill the position, because an
  // editor is not a condition for running.
  rack.model.LoadPluginToChain(kGain, 1);
  EXPECT_GE(rack.chain.GetActivePlugin(1), 0);
  rack.model.View();
  EXPECT_EQ(j.messages, (std::vector<std::string>{"No VST GUI"}));
  rack.model.Select(2);
  rack.model.View();
  // The count is still 1: View on an empty position says nothing, while a plug-in without a window
  // gives "No VST GUI".
  EXPECT_EQ(j.messages.size(), 1u);
}

TEST(RackModel, AnEditorsSizeRequestReachesItsWindow)
{
  Journal j;
  Rack rack(j);
  int asked = -1;
  // Connects the host to the model by hand. A request travels from the plug-in through the host's
  // call-back to this handler, then to the model and on to the window.
  rack.host->SetSizeWindowHandler([&](int slot, int w, int h) {
    asked = slot;
    rack.model.OnSizeWindow(slot, w, h);
  });
  const int slot = rack.model.LoadPluginToChain(kGain, 0);
  FixtureApi api("VstGain");
  AEffect* effect = rack.host->GetEffect(slot)->GetAEffect();
  EXPECT_EQ(api.CallHost(effect, audioMasterSizeWindow, 333, 222), 1);
  EXPECT_EQ(asked, slot);
  EXPECT_EQ(rack.Editor(slot)->width_, 333);
  EXPECT_EQ(rack.Editor(slot)->height_, 222);
  EXPECT_EQ(api.CallHost(effect, audioMasterSizeWindow, 0, 222), 0);

  rack.Editor(slot)->refuse_ = true;
  // Called directly, without the plug-in, since only the answer of the window matters here.
  rack.model.OnSizeWindow(slot, 50, 50);
  EXPECT_EQ(j.messages, (std::vector<std::string>{"SetWindowPos Error"}));
}

TEST(RackModel, PresetAndBankButtonsReportTheirFailures)
{
  Journal j;
  Rack rack(j);
  test::TempDir dir;
  // An empty position fails as a file would.
  rack.model.Select(0);
  EXPECT_FALSE(rack.model.SaveFxp(dir.File("a.fxp")));
  EXPECT_FALSE(rack.model.SaveFxb(dir.File("a.fxb")));
  EXPECT_FALSE(rack.model.LoadFxp(dir.File("a.fxp")));
  EXPECT_EQ(j.messages, (std::vector<std::string>{"Unable to save fxp file", "Unable to save fxb file",
                                                  "Unable to open file"}));
  j.messages.clear();

  const int slot = rack.model.LoadPluginToChain(kGain, 0);
  rack.host->SetProgram(slot, 1);
  rack.host->SetParameter(slot, 0, 0.125f);
  ASSERT_TRUE(rack.model.SaveFxb(dir.File("a.fxb")));
  // Overwrites the saved 0.125 with 0.9, so that the value read after LoadFxb can only come from
  // the file.
  rack.host->SetProgram(slot, 1);
  rack.host->SetParameter(slot, 0, 0.9f);
  ASSERT_TRUE(rack.model.LoadFxb(dir.File("a.fxb")));
  EXPECT_EQ(rack.model.GetSelectedPreset(), 0);
  // Preset 0 is selected after the load, so program 1 must be chosen again before its parameter is
  // read.
  rack.host->SetProgram(slot, 1);
  EXPECT_FLOAT_EQ(rack.host->GetParameter(slot, 0), 0.125f);
  EXPECT_EQ(rack.model.PresetRows().size(), 2u);
  EXPECT_FALSE(rack.model.LoadFxb(dir.File("missing.fxb")));
  // One message for the missing file alone, which shows that the save and the load before it
  // reported nothing.
  EXPECT_EQ(j.messages, (std::vector<std::string>{"Unable to open file"}));
}

TEST(RackModel, AChainComesBackWithRowsProgramsAndEditors)
{
  Journal j;
  test::TempDir dir;
  std::vector<std::string> rows;
  {
    // This rack lives in its own block because only one CVstHost may exist at a time; it must be
    // gone before the second rack is built.
    Rack rack(j);
    rack.model.LoadPluginToChain(kGain, 0);
    rack.model.LoadPluginToChain(kGain, 3);
    rack.model.SelectPreset(1);
    // Rows 0 to 4 cover the filled positions 0 and 3 as well as the empty ones between and after
    // them.
    for (int p = 0; p < 5; ++p)
      rows.push_back(rack.model.RowName(p));
    ASSERT_EQ(rack.model.SaveChain(dir.File("c.sor")), CVstRackChain::kChainOk);
    rack.model.ResetChain();
  }
  Rack rack(j);
  j.events.clear();
  ASSERT_EQ(rack.model.LoadChain(dir.File("c.sor"), nullptr), CVstRackChain::kChainOk);
  for (int p = 0; p < 5; ++p)
    EXPECT_EQ(rack.model.RowName(p), rows[static_cast<size_t>(p)]) << p;
  // Read from the chain again, as the host slot need not be the one the plug-in had when it was
  // saved.
  const int second = rack.chain.GetChainSlot(3);
  ASSERT_GE(second, 0);
  // Preset 1 was chosen while position 3 was selected, and it must come back with the chain file.
  EXPECT_EQ(rack.chain.GetProgram(second), 1);
  ASSERT_NE(rack.Editor(second), nullptr);
  EXPECT_EQ(rack.Editor(second)->title_, kGain);
  EXPECT_EQ(rack.Editor(second)->width_, 240);

  EXPECT_EQ(rack.model.LoadChain(dir.File("none.sor"), nullptr), CVstRackChain::kChainCannotOpen);
  EXPECT_EQ(j.messages.back(), "Unable to open file");
}
