// Loops, markers and volume envelopes edited by the document's commands in
// the running application: every command of the marker, loop and
// automation menus and pop-ups with its History label and its undo
// record, edits that change nothing leaving no trace, the loop properties
// dialog, the marker clipboard, Paste and mix at marker, Apply volume; and
// the round trip through WAV files, read back by the program and by
// sndfile-info and sox, and a file written by libsndfile opened and edited.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "document/HistoryDlg.h"
#include "document/LoopPropertiesDlg.h"
#include "document/QuorvaneDoc.h"
#include "document/QuorvaneView.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"
#include "tests/support/ByteFile.h"
#include "tests/wave/CodecFixtures.h"

namespace {

// Everything of a sound that the marker commands or their Undo touch.
struct MarkerState {
  // Position and name in the order the wave stores them. That order is part of the comparison, so
  // a command that only reshuffles the markers counts as a change.
  std::vector<std::pair<int, std::string>> markers;
  std::vector<std::vector<int>> loops; // start, end, type, count
  uint32_t unityNote = 0;
  // One inner vector per channel, each point as position, value, curve. It stays empty while no
  // envelope is active, so an active envelope that changes no sound still differs from having
  // none.
  std::vector<std::vector<std::tuple<int, float, int>>> envelope;
  // The floats as raw 32-bit patterns. Comparing them as integers makes the check exact: 0.0 and
  // -0.0 differ, and a NaN equals itself.
  std::vector<uint32_t> sampleBits;
  int frames = 0;

  // Copies everything by value, so a snapshot stays valid while later commands edit or replace the
  // wave's buffers.
  static MarkerState Of(const CWave& wave)
  {
    MarkerState s;
    for (int i = 0; i < wave.m_Markers.GetCount(); ++i) {
      // A marker without a name may give null here. It is stored as "", because building a
      // std::string from null is undefined.
      const char* name = wave.m_Markers.GetName(i);
      s.markers.emplace_back(wave.m_Markers.GetPosition(i), name ? name : "");
    }
    for (int i = 0; i < wave.m_Loops.GetLoopCount(); ++i) {
      int start = 0, end = 0, type = 0, count = 0;
      wave.m_Loops.GetLoop(i, start, end, type, count);
      s.loops.push_back({start, end, type, count});
    }
    // The note belongs to the loops: without one no file keeps it.
    s.unityNote = wave.m_Loops.HasLoops() ? wave.m_Loops.m_dwUnityNote : 0;
    const CVolumeAutomation& a = wave.m_Automation;
    if (a.IsActive())
      for (int c = 0; c < a.GetChannelCount(); ++c) {
        s.envelope.emplace_back();
        for (int p = 0; p < a.GetPointCount(c); ++p)
          s.envelope.back().emplace_back(a.GetPointPosition(p, c), a.GetPointValue(p, c),
                                         a.GetPointCurve(p, c));
      }
    s.frames = wave.GetFrameCount();
    // Sized in samples, not frames: 1000 stereo frames give 2000 entries. The copy below is
    // skipped for an empty sound, where both pointers might be null.
    s.sampleBits.resize(static_cast<size_t>(wave.GetSampleCount()));
    if (!s.sampleBits.empty())
      std::memcpy(s.sampleBits.data(), wave.m_pSamples, s.sampleBits.size() * sizeof(float));
    return s;
  }
  // Compares the members in turn, so one EXPECT_EQ covers markers, loops, note, envelope, length
  // and samples together.
  bool operator==(const MarkerState&) const = default;
};

// Runs a tool and returns what it wrote. A failing tool gives an empty string, so a caller that
// compares two captures must first make sure one of them is not empty.
std::string Capture(test::CDocumentApp& app, const std::vector<std::string>& args)
{
  // Every call reuses this name, which is fine because the text is read back before returning.
  const std::string out = app.File("tool.out");
  if (test::RunTool(args, out) != 0)
    return {};
  const std::vector<uint8_t> bytes = test::ReadFile(out);
  return std::string(bytes.begin(), bytes.end());
}

// Returns the positions in the order sndfile-info prints them, unsorted, so the tests can also
// check the order in which cues were stored.
std::vector<int> CuePositions(const std::string& info)
{
  std::vector<int> positions;
  const std::regex cue(R"(Cue ID :\s*\d+\s+Pos :\s*(\d+))");
  for (auto it = std::sregex_iterator(info.begin(), info.end(), cue); it != std::sregex_iterator(); ++it)
    positions.push_back(std::stoi((*it)[1]));
  return positions;
}

// start, end, type, count of each loop line.
std::vector<std::vector<int>> LoopLines(const std::string& info)
{
  std::vector<std::vector<int>> loops;
  // The tool prints the type before start and end. The groups are put back as 2, 3, 1, 4 below, to
  // match the layout of MarkerState::loops.
  const std::regex loop(
      R"(Type :\s*(\d+)\s+Start :\s*(\d+)\s+End :\s*(\d+)\s+Fraction :\s*\d+\s+Count :\s*(\d+))");
  for (auto it = std::sregex_iterator(info.begin(), info.end(), loop); it != std::sregex_iterator(); ++it)
    loops.push_back({std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[1]), std::stoi((*it)[4])});
  return loops;
}

// Starts the whole application for each test and offers helpers that set up a document, drive a
// command and compare snapshots. Tests reach into the document's fields to prepare a state, and
// use Trigger or key presses for the step under test.
class DocumentMarkers : public testing::Test {
protected:
  // A fatal failure here makes gtest skip the test body, so the tests can use m_App without
  // checking that it started.
  void SetUp() override { ASSERT_TRUE(m_App.StartWithDocuments()); }

  // A stereo ramp: left rises, right falls, so every frame is distinct.
  CQuorvaneDoc* Ramp(int frames = 1000, int channels = 2)
  {
    // Returns null when the document can't be made, so callers assert the pointer before using it.
    CQuorvaneDoc* d = m_App.App()->NewDocument(44100, channels, 16, frames, 1);
    if (!d)
      return nullptr;
    // Values step by 0.001 and start over every 500 frames: frame 149 holds 0.149, frame 980 holds
    // 0.48. The peak is 0.499, so mixing in 0.25 stays below full scale.
    for (int f = 0; f < frames; ++f)
      for (int c = 0; c < channels; ++c)
        d->m_Wave.m_pSamples[static_cast<size_t>(f) * channels + c] =
            (c % 2 ? -1.0f : 1.0f) * static_cast<float>(f % 500) / 1000.0f;
    // The samples were written straight into the wave, past the editor, so its peak cache has to
    // be rebuilt by hand.
    d->m_SampleEditor.UpdatePeakCache();
    return d;
  }
  // Sets the fields as they are given, without ordering them. Tests pass start > stop on purpose,
  // as in 700 to 200, to see that the command sorts the ends itself.
  void Select(CQuorvaneDoc* d, int start, int stop, int cursor)
  {
    d->m_SampleEditor.m_nSelStart = start;
    d->m_SampleEditor.m_nSelStop = stop;
    d->m_SampleEditor.SetCursorPosition(cursor);
  }
  QStringList History(CQuorvaneDoc* d) const { return d->m_pHistoryDlg->GetLines(); }
  // Runs id and expects it to leave no record, no History line and no change.
  void ExpectNoTrace(CQuorvaneDoc* d, unsigned id, const char* why)
  {
    // The address of the newest record is enough: a command that pushed one would put a different
    // record on top.
    const UndoRecord* top = d->m_UndoManager.GetTop();
    const QStringList lines = History(d);
    const MarkerState before = MarkerState::Of(d->m_Wave);
    // The result is not checked, since a command that refuses to run is as good here as one that
    // runs and does nothing.
    m_App.Trigger(id);
    EXPECT_EQ(d->m_UndoManager.GetTop(), top) << why;
    EXPECT_EQ(History(d), lines) << why;
    EXPECT_EQ(MarkerState::Of(d->m_Wave), before) << why;
  }
  // Installs the handler for dialogs opened later, so it must be called before the Trigger that
  // opens the dialog. What act captures by reference has to live until that Trigger returns.
  void AnswerLoopDialog(std::function<void(CLoopPropertiesDlg&)> act)
  {
    m_App.OnDialog([act](QDialog& dialog) {
      auto* loop = qobject_cast<CLoopPropertiesDlg*>(&dialog);
      // A dialog of another kind is cancelled and act is not run, so expectations inside act are
      // not proof that the right dialog came up.
      if (!loop)
        return static_cast<int>(IDCANCEL);
      act(*loop);
      // The answer follows what act did to the dialog: OK only if its ClickOk was accepted,
      // otherwise Cancel.
      return loop->result() == QDialog::Accepted ? static_cast<int>(IDOK) : static_cast<int>(IDCANCEL);
    });
  }

  test::CDocumentApp m_App;
};

// Runs one long chain of edits on a single document, keeping a snapshot after each, then walks the
// chain back with Undo. The steps depend on each other: points can only be edited after the
// envelope is created, and a loop must exist before it can be deleted.
TEST_F(DocumentMarkers, EveryEditIsLabelledAndUndoneToTheSameState)
{
  CQuorvaneDoc* d = Ramp();
  ASSERT_TRUE(d);
  // Added straight to the wave, so it has no undo record and belongs to the starting state. It is
  // the one named marker, which shows that names survive the edits.
  d->m_Wave.m_Markers.Add(600, "named");
  struct Step {
    const char* label;
    // Runs right before the command and sets the selection or the picked item. Picks are set anew
    // for each step because commands clear them.
    std::function<void()> prepare;
    unsigned id;
  };
  // Each step must alter the state, or the EXPECT_NE below fails. Keep that in mind when inserting
  // or reordering: a step that repeats what is already there does not fit.
  const std::vector<Step> steps = {
      {"Loop points created", [&] { Select(d, 300, 300, 300); }, ID_LOOP_CREATE},
      {"Loop points created", [&] { Select(d, 700, 200, 200); }, ID_LOOP_CREATE},
      {"Marker point created", [&] { Select(d, 123, 123, 123); }, ID_MARKER_CREATE},
      {"Selection marked", [&] { Select(d, 800, 400, 400); }, ID_MARKER_MARK_SELECTION},
      {"Marker as grid line", [&] { Select(d, 100, 500, 100); }, ID_REGION_MARKER_AT_GRID},
      {"Marker deleted", [&] { d->m_nPickedItem = 0; }, ID_POPUP_MARKER_DELETE},
      {"All loop points suppr", [] {}, ID_POPUP_LOOP_DELETE},
      {"Loop points created", [&] { Select(d, 0, 999, 0); }, ID_LOOP_CREATE},
      {"All marker removed", [] {}, ID_MARKER_DELETE_ALL},
      {"Volume created", [] {}, ID_AUTOMATION_CREATE},
      {"Volume reverse", [] {}, ID_AUTOMATION_REVERSE},
      {"Volume point hold", [&] { d->m_nPickedAutomationPoint = 1, d->m_nPickedAutomationChannel = 1; },
       ID_AUTOM_POINT_HOLD},
      {"Volume point removed", [&] { d->m_nPickedAutomationPoint = 2, d->m_nPickedAutomationChannel = 0; },
       ID_AUTOM_POINT_DELETE},
      {"Volume add", [&] { d->m_nPickedAutomationChannel = 1; }, ID_AUTOM_POINT_CLONE},
      {"Volume point reset", [&] { d->m_nPickedAutomationPoint = 0, d->m_nPickedAutomationChannel = 0; },
       ID_AUTOM_POINT_RESET},
      {"Volume point smooth", [&] { d->m_nPickedAutomationPoint = 1, d->m_nPickedAutomationChannel = 0; },
       ID_AUTOM_POINT_SMOOTH},
      {"Volume point curve", [&] { d->m_nPickedAutomationPoint = 1, d->m_nPickedAutomationChannel = 1; },
       ID_AUTOM_POINT_CURVE},
      {"Volume point linear", [&] { d->m_nPickedAutomationPoint = 1, d->m_nPickedAutomationChannel = 1; },
       ID_AUTOM_POINT_LINEAR},
      {"Volume reset", [] {}, ID_AUTOMATION_RESET},
  };
  // states[0] is the sound before any step, and states[i] the sound after steps[i - 1]. The spot
  // checks and the Undo loop both rely on this offset.
  std::vector<MarkerState> states = {MarkerState::Of(d->m_Wave)};
  QStringList labels;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    step.prepare();
    ASSERT_TRUE(m_App.Trigger(step.id));
    labels << QString::fromLatin1(step.label);
    // Compares the whole list, so a step that wrote two lines or renamed an earlier one fails too.
    EXPECT_EQ(History(d), labels);
    EXPECT_NE(MarkerState::Of(d->m_Wave), states.back()) << "the edit changed something";
    EXPECT_TRUE(d->IsModified());
    EXPECT_EQ(d->m_nPickedItem, -1) << "a pop-up command leaves nothing picked";
    states.push_back(MarkerState::Of(d->m_Wave));
  }
  // Spot checks of what the edits made, then Undo step by step.
  EXPECT_EQ(states[2].loops, (std::vector<std::vector<int>>{{200, 700, 0, 0}}));
  EXPECT_EQ(states[5].markers.front(), (std::pair<int, std::string>{600, "named"}));
  EXPECT_EQ(states[5].markers.size(), 9u) << "one, one, two at the selection ends, five on the grid";
  EXPECT_EQ(states[6].markers.front(), (std::pair<int, std::string>{123, ""})) << "the picked one went";
  // Starts from the last state and stops before index 0, as states[0] has no step to undo. Undoing
  // steps[i - 1] must give back states[i - 1].
  for (size_t i = states.size() - 1; i > 0; --i) {
    SCOPED_TRACE(steps[i - 1].label);
    ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
    EXPECT_EQ(MarkerState::Of(d->m_Wave), states[i - 1]);
  }
}

// With a single marker the deletion empties the list, so Undo has to bring back both position and
// name from its record.
TEST_F(DocumentMarkers, UndoBringsADeletedMarkerBackWithItsName)
{
  CQuorvaneDoc* d = Ramp();
  ASSERT_TRUE(d);
  d->m_Wave.m_Markers.Add(600, "verse");
  d->m_nPickedItem = 0;
  ASSERT_TRUE(m_App.Trigger(ID_POPUP_MARKER_DELETE));
  EXPECT_EQ(d->m_Wave.m_Markers.GetCount(), 0);
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  ASSERT_EQ(d->m_Wave.m_Markers.GetCount(), 1);
  EXPECT_STREQ(d->m_Wave.m_Markers.GetName(0), "verse");
  EXPECT_EQ(d->m_Wave.m_Markers.GetPosition(0), 600);
}

TEST_F(DocumentMarkers, EditsThatChangeNothingLeaveNoTrace)
{
  CQuorvaneDoc* d = Ramp();
  ASSERT_TRUE(d);
  ExpectNoTrace(d, ID_LOOP_DELETE, "no loop");
  ExpectNoTrace(d, ID_POPUP_LOOP_DELETE, "no loop");
  ExpectNoTrace(d, ID_MARKER_DELETE_ALL, "no marker");
  // No pick has been made since the document was created, so the pop-up command has no marker to
  // act on.
  ExpectNoTrace(d, ID_POPUP_MARKER_DELETE, "nothing picked");
  ExpectNoTrace(d, ID_MARKER_PASTE, "empty marker clipboard");
  // The point commands below need an envelope, or they would be refused for lack of one and not
  // because of the point.
  ASSERT_TRUE(m_App.Trigger(ID_AUTOMATION_CREATE));
  ExpectNoTrace(d, ID_AUTOMATION_CREATE, "an envelope exists");
  d->m_nPickedAutomationChannel = 0;
  d->m_nPickedAutomationPoint = 0;
  ExpectNoTrace(d, ID_AUTOM_POINT_DELETE, "the first point stays");
  d->m_nPickedAutomationChannel = 0;
  // A new envelope has four points per channel, 0 to 3, so this is the last one. The pick is set
  // again because the call before may have cleared it.
  d->m_nPickedAutomationPoint = 3;
  ExpectNoTrace(d, ID_AUTOM_POINT_DELETE, "the last point stays");
  d->m_nPickedAutomationChannel = 0;
  d->m_nPickedAutomationPoint = 9;
  ExpectNoTrace(d, ID_AUTOM_POINT_HOLD, "no such point");
  // The pick is dropped even when the command refuses it, so a stale index can't reach the next
  // pop-up command.
  EXPECT_EQ(d->m_nPickedAutomationPoint, -1);

  // Below four frames no envelope is made.
  CQuorvaneDoc* tiny = Ramp(3);
  ASSERT_TRUE(tiny);
  ExpectNoTrace(tiny, ID_AUTOMATION_CREATE, "three frames");
  EXPECT_FALSE(tiny->m_Wave.m_Automation.IsActive());
}

TEST_F(DocumentMarkers, TheAutomationMenuFollowsTheEnvelope)
{
  CQuorvaneDoc* d = Ramp();
  ASSERT_TRUE(d);
  EXPECT_TRUE(m_App.IsEnabled(ID_AUTOMATION_CREATE));
  for (unsigned id : {ID_AUTOMATION_DELETE, ID_AUTOMATION_RESET, ID_AUTOMATION_APPLY, ID_AUTOMATION_REVERSE})
    EXPECT_FALSE(m_App.IsEnabled(id)) << id;
  ASSERT_TRUE(m_App.Trigger(ID_AUTOMATION_CREATE));
  // Create stays enabled although an envelope exists; choosing it then simply does nothing, as
  // EditsThatChangeNothingLeaveNoTrace checks.
  for (unsigned id : {ID_AUTOMATION_CREATE, ID_AUTOMATION_DELETE, ID_AUTOMATION_RESET, ID_AUTOMATION_APPLY,
                      ID_AUTOMATION_REVERSE})
    EXPECT_TRUE(m_App.IsEnabled(id)) << id;

  const MarkerState withEnvelope = MarkerState::Of(d->m_Wave);
  // Only Yes deletes. No and Cancel must both leave the envelope exactly as it was.
  for (int answer : {IDNO, IDCANCEL}) {
    // The answer has to be queued before the command, because the message box opens while Trigger
    // is running.
    m_App.AnswerMessageBoxes({answer});
    ASSERT_TRUE(m_App.Trigger(ID_AUTOMATION_DELETE));
    EXPECT_EQ(m_App.MessageTexts().back(), "Do you want to delete all the volume envelope?");
    EXPECT_EQ(MarkerState::Of(d->m_Wave), withEnvelope) << answer;
  }
  m_App.AnswerMessageBoxes({IDYES});
  ASSERT_TRUE(m_App.Trigger(ID_AUTOMATION_DELETE));
  EXPECT_FALSE(d->m_Wave.m_Automation.IsActive());
  EXPECT_EQ(History(d).back(), "Volume delete all");
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  EXPECT_EQ(MarkerState::Of(d->m_Wave), withEnvelope);
}

TEST_F(DocumentMarkers, ApplyVolumeMultipliesOnceAndLeavesUnity)
{
  CQuorvaneDoc* d = Ramp();
  ASSERT_TRUE(d);
  const MarkerState plain = MarkerState::Of(d->m_Wave);
  ASSERT_TRUE(m_App.Trigger(ID_AUTOMATION_CREATE));
  const MarkerState withEnvelope = MarkerState::Of(d->m_Wave);
  // The expected samples are worked out before Apply runs: afterwards the envelope is back at
  // unity and the old gains can no longer be read.
  std::vector<float> expected(d->m_Wave.m_pSamples, d->m_Wave.m_pSamples + d->m_Wave.GetSampleCount());
  for (int f = 0; f < 1000; ++f)
    for (int c = 0; c < 2; ++c)
      expected[static_cast<size_t>(f) * 2 + c] *= d->m_Wave.m_Automation.GainAt(f, c);
  ASSERT_TRUE(m_App.Trigger(ID_AUTOMATION_APPLY));
  EXPECT_EQ(History(d).back(), "Volume envelop applied");
  // Exact equality is meant here: one float multiplication per sample with the same gain must give
  // the same bits.
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(d->m_Wave.m_pSamples[i], expected[i]) << i;
  EXPECT_EQ(d->m_Wave.m_pSamples[0], 0.0f) << "the fade-in starts from silence";
  for (int c = 0; c < 2; ++c)
    for (int f : {0, 100, 500, 999})
      EXPECT_EQ(d->m_Wave.m_Automation.GainAt(f, c), 1.0f) << "the envelope is back at unity";

  // A second Apply multiplies by unity: nothing changes.
  ASSERT_TRUE(m_App.Trigger(ID_AUTOMATION_APPLY));
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(d->m_Wave.m_pSamples[i], expected[i]) << i;

  // Two Undos for two Applies: the second one left a record of its own even though it changed no
  // sample. The third Undo below takes back the creation of the envelope.
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  EXPECT_EQ(MarkerState::Of(d->m_Wave), withEnvelope) << "samples bit for bit, envelope as it was";
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  EXPECT_EQ(MarkerState::Of(d->m_Wave), plain);
}

TEST_F(DocumentMarkers, LoopPropertiesWithoutALoopSaysSo)
{
  CQuorvaneDoc* d = Ramp();
  ASSERT_TRUE(d);
  // The command runs but ends in a message box, and the loop dialog is never opened.
  ASSERT_TRUE(m_App.Trigger(ID_LOOP_PROPERTIES));
  EXPECT_EQ(m_App.MessageTexts().back(), "No loop point detected: create loop points first!");
  EXPECT_EQ(m_App.DialogCount(), 0);
}

TEST_F(DocumentMarkers, LoopPropertiesShowAndStoreTheLoop)
{
  CQuorvaneDoc* d = Ramp();
  ASSERT_TRUE(d);
  Select(d, 100, 400, 100);
  ASSERT_TRUE(m_App.Trigger(ID_LOOP_CREATE));
  // Creating the loop has marked the document as modified. Clearing the flag lets the later
  // IsModified check speak for the dialog alone.
  d->SetModifiedFlag(false);
  // The range is end minus start, 400 - 100 = 300. Hex 3C is 60, the note of a new loop, which the
  // list calls C 4.
  AnswerLoopDialog([](CLoopPropertiesDlg& dialog) {
    EXPECT_EQ(dialog.GetDlgItem<QLineEdit>(CLoopPropertiesDlg::kStartId)->text(), "100");
    EXPECT_EQ(dialog.GetDlgItem<QLineEdit>(CLoopPropertiesDlg::kEndId)->text(), "400");
    EXPECT_EQ(dialog.GetDlgItem<QLineEdit>(CLoopPropertiesDlg::kRangeId)->text(), "300");
    EXPECT_EQ(dialog.GetDlgItem<QLineEdit>(CLoopPropertiesDlg::kNoteHexId)->text(), "3C");
    auto* notes = dialog.GetDlgItem<QComboBox>(CLoopPropertiesDlg::kNoteComboId);
    EXPECT_EQ(notes->count(), 128);
    EXPECT_EQ(notes->currentText(), "C 4");
    EXPECT_TRUE(dialog.GetDlgItem<QRadioButton>(CLoopPropertiesDlg::kInfiniteId)->isChecked());
    EXPECT_FALSE(dialog.GetDlgItem(CLoopPropertiesDlg::kCountEditId)->isEnabled());
    dialog.GetDlgItem<QRadioButton>(CLoopPropertiesDlg::kBackwardId)->click();
    // Choosing a count is what enables its edit field; with the infinite loop it is disabled.
    dialog.GetDlgItem<QRadioButton>(CLoopPropertiesDlg::kCountId)->click();
    EXPECT_TRUE(dialog.GetDlgItem(CLoopPropertiesDlg::kCountEditId)->isEnabled());
    dialog.GetDlgItem<QLineEdit>(CLoopPropertiesDlg::kCountEditId)->setText("3");
    // Picking a note rewrites the hex text; the hex text is what OK reads.
    notes->setCurrentIndex(69);
    // Qt sends activated only when a user picks an entry, not for setCurrentIndex, so the test
    // emits it itself. Index 69 is hex 45.
    emit notes->activated(69);
    EXPECT_EQ(dialog.GetDlgItem<QLineEdit>(CLoopPropertiesDlg::kNoteHexId)->text(), "45");
    dialog.GetDlgItem<QLineEdit>(CLoopPropertiesDlg::kNoteHexId)->setText("FF");
    // Past the end and inside out: the command limits and orders them.
    dialog.GetDlgItem<QLineEdit>(CLoopPropertiesDlg::kStartId)->setText("5000");
    dialog.GetDlgItem<QLineEdit>(CLoopPropertiesDlg::kEndId)->setText("20");
    dialog.ClickOk();
  });
  ASSERT_TRUE(m_App.Trigger(ID_LOOP_PROPERTIES));
  // Start 5000 is limited to the last frame, 999. With end 20 the two are then swapped, giving 20
  // to 999. Type 2 is backward, 3 the count.
  EXPECT_EQ(MarkerState::Of(d->m_Wave).loops, (std::vector<std::vector<int>>{{20, 999, 2, 3}}));
  EXPECT_EQ(d->m_Wave.m_Loops.m_dwUnityNote, 255u) << "FF is taken though the list names 0..127";
  // The selection follows the stored loop, with the limited and ordered values and not the typed
  // ones.
  EXPECT_EQ(d->m_SampleEditor.m_nSelStart, 20);
  EXPECT_EQ(d->m_SampleEditor.m_nSelStop, 999);
  EXPECT_TRUE(d->IsModified());
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  EXPECT_EQ(MarkerState::Of(d->m_Wave).loops, (std::vector<std::vector<int>>{{100, 400, 0, 0}}));
  EXPECT_EQ(d->m_Wave.m_Loops.m_dwUnityNote, 60u);
}

TEST_F(DocumentMarkers, LoopPropertiesRefuseBadValuesAndStayOpen)
{
  CQuorvaneDoc* d = Ramp();
  ASSERT_TRUE(d);
  // The dialog opens only when a loop exists. Its position doesn't matter for these cases.
  ASSERT_TRUE(m_App.Trigger(ID_LOOP_CREATE));
  struct Case {
    unsigned edit;
    const char* text;
    bool count;
    const char* message;
  };
  // Each case changes one field and leaves the others valid, so the message can only come from
  // that field. Note "100" is hex for 256, one past the largest accepted value, FF.
  for (const Case& c : {Case{CLoopPropertiesDlg::kStartId, "-1", false, "Value error"},
                        Case{CLoopPropertiesDlg::kEndId, "-20", false, "Value error"},
                        Case{CLoopPropertiesDlg::kNoteHexId, "100", false, "Note error"},
                        Case{CLoopPropertiesDlg::kNoteHexId, "-1", false, "Note error"},
                        Case{CLoopPropertiesDlg::kCountEditId, "-3", true, "Value error"}}) {
    SCOPED_TRACE(c.text);
    const MarkerState before = MarkerState::Of(d->m_Wave);
    const UndoRecord* top = d->m_UndoManager.GetTop();
    // Starts as false, so the test also fails if the handler never runs.
    bool stayedOpen = false;
    AnswerLoopDialog([&](CLoopPropertiesDlg& dialog) {
      // The count field is only in use once the count button is chosen.
      if (c.count)
        dialog.GetDlgItem<QRadioButton>(CLoopPropertiesDlg::kCountId)->click();
      dialog.GetDlgItem<QLineEdit>(c.edit)->setText(QString::fromLatin1(c.text));
      dialog.ClickOk();
      // Has to be read before ClickCancel, which closes the dialog and lets Trigger return.
      stayedOpen = dialog.result() != QDialog::Accepted;
      dialog.ClickCancel();
    });
    ASSERT_TRUE(m_App.Trigger(ID_LOOP_PROPERTIES));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(m_App.MessageTexts().back(), c.message);
    EXPECT_EQ(MarkerState::Of(d->m_Wave), before);
    EXPECT_EQ(d->m_UndoManager.GetTop(), top);
  }
}

TEST_F(DocumentMarkers, MarkerClipboardNavigationAndLoopSelection)
{
  CQuorvaneDoc* d = Ramp();
  ASSERT_TRUE(d);
  // Added directly, without records, so the undo stack is still empty when the copy is checked
  // below.
  for (int p : {100, 150, 400})
    d->m_Wave.m_Markers.AddAt(p);
  // Covers the markers at 100 and 150 but not the one at 400. The copy keeps their distance from
  // the selection start, 90: 10 and 60.
  Select(d, 90, 200, 90);
  ASSERT_TRUE(m_App.Trigger(ID_MARKER_COPY));
  EXPECT_EQ(d->m_UndoManager.GetTop(), nullptr) << "copying changes nothing";
  Select(d, 700, 700, 700);
  d->SetModifiedFlag(false);
  ASSERT_TRUE(m_App.Trigger(ID_MARKER_PASTE));
  EXPECT_EQ(MarkerState::Of(d->m_Wave).markers.size(), 5u);
  // The paste adds the kept distances to the new cursor: 700 + 10 = 710 and 700 + 60 = 760.
  EXPECT_EQ(d->m_Wave.m_Markers.GetPosition(3), 710);
  EXPECT_EQ(d->m_Wave.m_Markers.GetPosition(4), 760);
  EXPECT_TRUE(d->IsModified());
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO)) << "the paste left a record";
  EXPECT_EQ(d->m_Wave.m_Markers.GetCount(), 3);

  // Tab and Shift+Tab walk the markers and take the play positions along.
  Select(d, 0, 0, 0);
  QTest::keyClick(test::ViewOf(d), Qt::Key_Tab);
  EXPECT_EQ(d->m_SampleEditor.GetCursorPosition(), 100);
  EXPECT_EQ(d->GetPlayCursor(), 100);
  EXPECT_EQ(d->GetPlayPosition(), 100.0);
  QTest::keyClick(test::ViewOf(d), Qt::Key_Tab);
  EXPECT_EQ(d->m_SampleEditor.GetCursorPosition(), 150);
  // Qt reports Shift+Tab as Key_Backtab with the shift modifier, so the test sends it in that
  // form.
  QTest::keyClick(test::ViewOf(d), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(d->m_SampleEditor.GetCursorPosition(), 100);
  EXPECT_FALSE(m_App.IsEnabled(ID_MARKER_GOTO));

  ASSERT_TRUE(m_App.Trigger(ID_LOOP_GOTO_START)) << "no loop: nothing moves";
  EXPECT_EQ(d->m_SampleEditor.GetCursorPosition(), 100);
  Select(d, 300, 600, 300);
  ASSERT_TRUE(m_App.Trigger(ID_LOOP_CREATE));
  ASSERT_TRUE(m_App.Trigger(ID_LOOP_GOTO_END));
  EXPECT_EQ(d->m_SampleEditor.GetCursorPosition(), 600);
  EXPECT_EQ(d->GetPlayPosition(), 600.0);
  ASSERT_TRUE(m_App.Trigger(ID_LOOP_GOTO_START));
  EXPECT_EQ(d->GetPlayCursor(), 300);

  // Moves the selection well away from the loop, so 300 and 600 below can only come from the
  // command.
  Select(d, 5, 5, 5);
  d->SetModifiedFlag(false);
  ASSERT_TRUE(m_App.Trigger(ID_POPUP_LOOP_SELECT));
  EXPECT_EQ(d->m_SampleEditor.m_nSelStart, 300);
  EXPECT_EQ(d->m_SampleEditor.m_nSelStop, 600);
  EXPECT_FALSE(d->IsModified()) << "selecting changes nothing of the file";

  EXPECT_EQ(m_App.CheckState(ID_OPTIONS_HORIZONTAL_MARKER), 0);
  ASSERT_TRUE(m_App.Trigger(ID_OPTIONS_HORIZONTAL_MARKER));
  EXPECT_EQ(m_App.CheckState(ID_OPTIONS_HORIZONTAL_MARKER), 1);
  EXPECT_EQ(d->m_SampleEditor.m_bShowHMarkers, 1);
}

TEST_F(DocumentMarkers, PasteAndMixAtMarkerRefusesBeforeAnyRecord)
{
  CQuorvaneDoc* d = Ramp();
  ASSERT_TRUE(d);
  // The clipboard belongs to the main frame, not to a document. Filling it directly saves copying
  // from a second sound.
  CWave& clipboard = *m_App.Frame()->m_pClipboardWave;
  ASSERT_TRUE(clipboard.Create(44100, 1, 16, 10, 1));
  // With a marker present, the differing channel count is the only reason left to refuse.
  d->m_Wave.m_Markers.AddAt(100);
  ExpectNoTrace(d, ID_EDIT_PASTE_MIX_AT_MARKER, "a mono clipboard on a stereo sound");
  EXPECT_EQ(m_App.MessageTexts().back(), "Clipboard channel number:1\nUnable to paste data");

  // Now the channels match and the missing marker is the only reason. The message is the same,
  // just with the new channel count.
  ASSERT_TRUE(clipboard.Create(44100, 2, 16, 10, 1));
  d->m_Wave.m_Markers.RemoveAll();
  ExpectNoTrace(d, ID_EDIT_PASTE_MIX_AT_MARKER, "no marker");
  EXPECT_EQ(m_App.MessageTexts().back(), "Clipboard channel number:2\nUnable to paste data");
  EXPECT_FALSE(d->IsModified());
}

TEST_F(DocumentMarkers, PasteAndMixAtMarkerMixesAtEveryMarkerAndGrows)
{
  CQuorvaneDoc* d = Ramp();
  ASSERT_TRUE(d);
  CWave& clipboard = *m_App.Frame()->m_pClipboardWave;
  ASSERT_TRUE(clipboard.Create(44100, 2, 16, 50, 1));
  // 50 stereo frames are 100 samples.
  for (int i = 0; i < 100; ++i)
    clipboard.m_pSamples[i] = 0.25f;
  // The first clip fits inside the sound. The second starts at 980 and needs 50 frames, so the
  // sound must grow to 1030.
  for (int p : {100, 980})
    d->m_Wave.m_Markers.AddAt(p);
  const MarkerState before = MarkerState::Of(d->m_Wave);
  Select(d, 10, 10, 10);
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_PASTE_MIX_AT_MARKER));
  EXPECT_EQ(History(d).back(), "Paste and mix at marker");
  ASSERT_EQ(d->m_Wave.GetFrameCount(), 1030) << "the mix at 980 reaches 30 frames past the end";
  // First and last frame of each clip. Frame 100 gives 0.1 + 0.25 = 0.35; frame 1029 lies in the
  // added part, where only the clip's 0.25 sounds.
  for (int f : {100, 149, 980, 1029})
    EXPECT_FLOAT_EQ(d->m_Wave.GetSample(f, 0),
                    (f < 1000 ? static_cast<float>(f % 500) / 1000.0f : 0.0f) + 0.25f)
        << f;
  EXPECT_FLOAT_EQ(d->m_Wave.GetSample(150, 0), 150 / 1000.0f) << "after the clip nothing is added";
  // The selection starts at the old cursor, not at a marker, and spans one clip: 10 + 50 = 60.
  EXPECT_EQ(d->m_SampleEditor.m_nSelStart, 10);
  EXPECT_EQ(d->m_SampleEditor.m_nSelStop, 60);
  EXPECT_EQ(d->m_SampleEditor.GetCursorPosition(), 60);
  EXPECT_TRUE(d->IsModified());
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  // The snapshot includes the frame count, so Undo must also cut the sound back to 1000 frames.
  EXPECT_EQ(MarkerState::Of(d->m_Wave), before);
}

// --- Files --------------------------------------------------------------------------------

TEST_F(DocumentMarkers, MarkersLoopsAndEnvelopesSurviveSavingReloadingAndOutsideTools)
{
  const std::string path = m_App.File("take.wav");
  // One second at 44100 Hz, so the markers up to 40000 and the loop end at 30000 lie inside. The
  // two channels carry different tones, which would reveal swapped channels.
  ASSERT_TRUE(test::RunSox({"-n", "-r", "44100", "-b", "16", "-c", "2", path, "synth", "1", "sine", "440",
                            "sine", "660", "vol", "0.5"}));
  CQuorvaneDoc* d = m_App.Open(path);
  ASSERT_TRUE(d);
  // Raw 16-bit samples without a header, so the later comparison ignores the chunks that saving
  // adds to the file.
  const std::string original = Capture(m_App, {"sox", path, "-t", "s16", "-"});
  // Without this, two failed sox runs would compare equal as empty strings.
  ASSERT_FALSE(original.empty());

  for (int p : {1000, 22050, 40000}) {
    Select(d, p, p, p);
    ASSERT_TRUE(m_App.Trigger(ID_MARKER_CREATE));
  }
  Select(d, 30000, 5000, 5000);
  ASSERT_TRUE(m_App.Trigger(ID_LOOP_CREATE));
  AnswerLoopDialog([](CLoopPropertiesDlg& dialog) {
    dialog.GetDlgItem<QRadioButton>(CLoopPropertiesDlg::kAlternatingId)->click();
    dialog.GetDlgItem<QRadioButton>(CLoopPropertiesDlg::kCountId)->click();
    dialog.GetDlgItem<QLineEdit>(CLoopPropertiesDlg::kCountEditId)->setText("4");
    dialog.GetDlgItem<QLineEdit>(CLoopPropertiesDlg::kNoteHexId)->setText("45");
    dialog.ClickOk();
  });
  ASSERT_TRUE(m_App.Trigger(ID_LOOP_PROPERTIES));
  ASSERT_TRUE(m_App.Trigger(ID_AUTOMATION_CREATE));
  // Channel 1 gets a smooth point and channel 0 a hold, at different indexes, so a file that mixed
  // up the channels would not match after reloading.
  d->m_nPickedAutomationChannel = 1;
  d->m_nPickedAutomationPoint = 1;
  ASSERT_TRUE(m_App.Trigger(ID_AUTOM_POINT_SMOOTH));
  d->m_nPickedAutomationChannel = 0;
  d->m_nPickedAutomationPoint = 2;
  ASSERT_TRUE(m_App.Trigger(ID_AUTOM_POINT_HOLD));
  const MarkerState edited = MarkerState::Of(d->m_Wave);
  ASSERT_EQ(edited.envelope.size(), 2u);
  EXPECT_NE(edited.envelope[0], edited.envelope[1]);

  ASSERT_TRUE(m_App.Trigger(ID_FILE_SAVE));
  EXPECT_FALSE(d->IsModified());
  // Reads the file back from disk, so the comparison tests what was written and not what was still
  // in memory.
  ASSERT_TRUE(m_App.Trigger(ID_FILE_RELOAD));
  EXPECT_EQ(MarkerState::Of(d->m_Wave), edited) << "reload";

  // Outside reader: the cue points and the loop as another library sees them.
  const std::string info = Capture(m_App, {"sndfile-info", path});
  EXPECT_EQ(CuePositions(info), (std::vector<int>{1000, 22050, 40000})) << info;
  // The selection ran from 30000 down to 5000, and the file holds it in order. Type 1 is
  // alternating, 4 the count; hex 45 appears below as note 69.
  EXPECT_EQ(LoopLines(info), (std::vector<std::vector<int>>{{5000, 30000, 1, 4}})) << info;
  EXPECT_NE(info.find("Midi Note    : 69"), std::string::npos) << info;
  // The envelope is saved beside the sound and not multiplied into it, since Apply was never
  // called.
  EXPECT_EQ(Capture(m_App, {"sox", path, "-t", "s16", "-"}), original) << "the samples are unchanged";

  // Save As, then the next start reopens the file with everything in it.
  const std::string copy = m_App.File("copy.wav");
  m_App.AnswerFileDialogs({QString::fromStdString(copy)});
  ASSERT_TRUE(m_App.Trigger(ID_FILE_SAVE_AS));
  // The document is fetched again through Documents() after this: d belongs to the run that has
  // just ended.
  ASSERT_TRUE(m_App.RestartWithDocuments({copy}));
  ASSERT_EQ(m_App.Documents().size(), 1u);
  EXPECT_EQ(MarkerState::Of(m_App.Documents().front()->m_Wave), edited) << "next start";
}

TEST_F(DocumentMarkers, AFileWrittenByLibsndfileOpensWithItsMarkersAndLoop)
{
  const std::string path = m_App.File("outside.wav");
  // Runs a separate program that writes the file, so this test does not depend on the
  // application's own writer.
  ASSERT_EQ(test::RunTool({CUE_LOOP_WRITER, path}), 0);
  CQuorvaneDoc* d = m_App.Open(path);
  ASSERT_TRUE(d);
  const MarkerState opened = MarkerState::Of(d->m_Wave);
  EXPECT_EQ(opened.frames, 60000);
  ASSERT_EQ(opened.markers.size(), 3u);
  EXPECT_EQ(opened.markers[0].first, 1000);
  EXPECT_EQ(opened.markers[1].first, 20000);
  EXPECT_EQ(opened.markers[2].first, 45000);
  EXPECT_EQ(opened.loops, (std::vector<std::vector<int>>{{10000, 29999, 0, 0}}));
  EXPECT_EQ(opened.unityNote, 60u);

  Select(d, 0, 0, 0);
  for (int expected : {1000, 20000, 45000}) {
    QTest::keyClick(test::ViewOf(d), Qt::Key_Tab);
    EXPECT_EQ(d->m_SampleEditor.GetCursorPosition(), expected);
  }
  // The cursor stands on the last marker, 45000, so stepping back gives the one before it.
  QTest::keyClick(test::ViewOf(d), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(d->m_SampleEditor.GetCursorPosition(), 20000);

  // L over a new selection, M at the cursor, Save: the outside reader sees both.
  Select(d, 50000, 2000, 50000);
  QTest::keyClick(test::ViewOf(d), Qt::Key_L);
  Select(d, 33333, 33333, 33333);
  QTest::keyClick(test::ViewOf(d), Qt::Key_M);
  ASSERT_TRUE(m_App.Trigger(ID_FILE_SAVE));
  const std::string info = Capture(m_App, {"sndfile-info", path});
  // The new marker comes last although 33333 is below 45000: cues are written in the order they
  // were added, not by position.
  EXPECT_EQ(CuePositions(info), (std::vector<int>{1000, 20000, 45000, 33333})) << info;
  // A single line is expected, so the new loop has replaced the one the file came with.
  EXPECT_EQ(LoopLines(info), (std::vector<std::vector<int>>{{2000, 50000, 0, 0}})) << info;
}

} // namespace
