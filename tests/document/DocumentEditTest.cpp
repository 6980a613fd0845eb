// The clipboard and range edits in real documents of the whole
// application: what each command leaves in the sound, the selection, the
// clipboards, the History and the undo stack; the refusals that change
// nothing; the system clipboard's image and the two pastes into a new
// document; the editing toggles; and every edit undone back to the start,
// bit for bit.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>
#include <cstring>

#include "app/MainFrame.h"
#include "document/HistoryDlg.h"
#include "document/InsertSilenceDlg.h"
#include "document/QuorvaneDoc.h"
#include "platform/Clipboard.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"

namespace {

// Everything an edit changes and Undo must put back.
struct State {
  int nChannels = 0;
  int nFrames = 0;
  // The samples as raw 32-bit patterns. Compared as floats, 0.0 and -0.0 would count as equal and
  // a NaN would differ from itself.
  std::vector<uint32_t> bits;
  std::vector<int> markers;
  // -1 in both loop fields means that the sound has no loop.
  int nLoopStart = -1;
  int nLoopEnd = -1;
  // Position and value of each automation point in turn, channel after channel.
  std::vector<int> automation;
  int nSelStart = 0;
  int nSelStop = 0;
  int nCursor = 0;
  int nZoom = 0;
  int nFirst = 0;

  // Takes a copy of the document's present state. The modified flag, the History, the undo stack
  // and the clipboards are not part of it, so tests that care about them check them separately.
  static State Of(const CQuorvaneDoc& d)
  {
    const CWave& w = d.m_Wave;
    State s;
    s.nChannels = w.GetChannelCount();
    s.nFrames = w.GetFrameCount();
    s.bits.resize(static_cast<size_t>(w.GetSampleCount()));
    // An emptied sound has nothing to copy, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (!s.bits.empty())
      std::memcpy(s.bits.data(), w.m_pSamples, s.bits.size() * sizeof(float));
    for (int i = 0; i < w.m_Markers.GetCount(); ++i)
      s.markers.push_back(w.m_Markers.GetPosition(i));
    // The first loop is the one recorded.
    if (w.m_Loops.HasLoops()) {
      s.nLoopStart = w.m_Loops.GetLoopStart(0);
      s.nLoopEnd = w.m_Loops.GetLoopEnd(0);
    }
    const CVolumeAutomation& a = w.m_Automation;
    for (int c = 0; c < a.GetChannelCount(); ++c)
      for (int k = 0; k < a.GetPointCount(c); ++k) {
        s.automation.push_back(a.GetPointPosition(k, c));
        // The value is kept in millionths, cut to a whole number, so that it fits the list of
        // ints: 0.5 becomes 500000. Smaller differences are not noticed.
        s.automation.push_back(static_cast<int>(a.GetPointValue(k, c) * 1e6f));
      }
    const CSampleEditor& e = d.m_SampleEditor;
    s.nSelStart = e.m_nSelStart;
    s.nSelStop = e.m_nSelStop;
    s.nCursor = e.GetCursorPosition();
    s.nZoom = e.m_nZoom;
    s.nFirst = e.m_nFirstFrame;
    return s;
  }
  // Compares member by member, so a field added to the struct takes part without further work.
  bool operator==(const State&) const = default;
};

// A distinct value for every sample.
float Value(int frame, int channel)
{
  // Runs from -1000/32768 to 999/32768: frame 0 of channel 0 gives -1000/32768, frame 1 gives
  // -993/32768. Dividing a small integer by a power of two is exact in float, which is what allows
  // EXPECT_EQ. Within a channel the pattern repeats after 2000 frames.
  return static_cast<float>((frame * 7 + channel * 3) % 2000 - 1000) / 32768.0f;
}

class DocumentEdit : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(m_App.StartWithDocuments()); }
  // The memory query is a static shared by the documents of the whole process. It is put back even
  // when a test has failed half-way, so that a faked limit cannot reach the next test.
  void TearDown() override { CQuorvaneDoc::s_pfnAvailableMemory = m_pfnMemory; }

  // Returns null when the file cannot be written or opened; callers assert on it. The rate is
  // fixed at 44100, so one second of silence is 44100 frames in the tests below.
  CQuorvaneDoc* OpenSound(const std::string& name, int channels, int frames)
  {
    std::vector<float> samples;
    for (int f = 0; f < frames; ++f)
      for (int c = 0; c < channels; ++c)
        samples.push_back(Value(f, c));
    const std::string path = m_App.File(name);
    if (!test::WriteTestWav(path, channels, 44100, samples))
      return nullptr;
    CQuorvaneDoc* d = m_App.Open(path);
    // The values themselves, not their 16-bit readings, so that every
    // comparison is exact.
    if (d)
      for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
          d->m_Wave.SetSample(f, c, Value(f, c));
    return d;
  }
  // Writes the fields directly and puts nothing in order: start may lie after stop, for a
  // selection that runs backwards, and the cursor may lie outside the selection.
  void Select(CQuorvaneDoc* d, int start, int stop, int cursor)
  {
    d->m_SampleEditor.m_nSelStart = start;
    d->m_SampleEditor.m_nSelStop = stop;
    d->m_SampleEditor.SetCursorPosition(cursor);
  }
  QStringList History(CQuorvaneDoc* d) const { return d->m_pHistoryDlg->GetLines(); }
  // The application's own sample clipboard, held by the main frame. The system clipboard is a
  // separate thing and is reached through platform::GetClipboard().
  CWave& Clipboard() const { return *m_App.Frame()->m_pClipboardWave; }
  // The clipboard holding frames of the given values.
  void FillClipboard(int channels, int frames, float base)
  {
    // Each channel gets the same ramp in steps of 1/64, which floats hold exactly: with base 0.5,
    // frame 4 is 0.5625. A failed ASSERT here leaves the helper but not the calling test.
    ASSERT_TRUE(Clipboard().Create(44100, channels, 16, frames, 1));
    for (int f = 0; f < frames; ++f)
      for (int c = 0; c < channels; ++c)
        Clipboard().SetSample(f, c, base + static_cast<float>(f) / 64.0f);
  }

  test::CDocumentApp m_App;
  int64_t (*m_pfnMemory)() = CQuorvaneDoc::s_pfnAvailableMemory;
};

// --- Cut and Delete --------------------------------------------------------------

struct RemoveCase {
  unsigned nCommand;
  int nStart;
  int nStop;
  // Both ends of the selection count, so 100 to 199 removes 100 frames.
  int nRemoved;
  // The frame before the removed range, or 0 when the range starts the sound.
  int nLeftAt;
  const char* pszLabel;
};

// WithParamInterface adds the parameter without bringing in a second testing::Test base, which
// TestWithParam would do beside DocumentEdit.
class RemoveRange : public DocumentEdit, public testing::WithParamInterface<RemoveCase> {};

TEST_P(RemoveRange, RemovesTheFramesAndLeavesTheCursorBeforeThem)
{
  const RemoveCase& c = GetParam();
  CQuorvaneDoc* d = OpenSound("take.wav", 2, 1000);
  ASSERT_TRUE(d);
  const State before = State::Of(*d);
  // Selects after the snapshot was taken, which is why the selection and cursor need separate
  // treatment at the end.
  Select(d, c.nStart, c.nStop, c.nStop);
  ASSERT_TRUE(m_App.Trigger(c.nCommand));
  const CWave& w = d->m_Wave;
  ASSERT_EQ(w.GetFrameCount(), 1000 - c.nRemoved);
  // The selection may run backwards, as in 199 to 100; the removed range starts at the smaller
  // end.
  const int lo = std::min(c.nStart, c.nStop);
  // Frames before the range stay and later ones move down by the removed count: with 100 to 199
  // gone, frame 150 must hold the old frame 250.
  for (int f = 0; f < w.GetFrameCount(); ++f)
    ASSERT_EQ(w.GetSample(f, 1), Value(f < lo ? f : f + c.nRemoved, 1)) << f;
  EXPECT_EQ(d->m_SampleEditor.m_nSelStart, c.nLeftAt);
  EXPECT_EQ(d->m_SampleEditor.m_nSelStop, c.nLeftAt);
  EXPECT_EQ(d->m_SampleEditor.GetCursorPosition(), c.nLeftAt);
  EXPECT_EQ(d->GetPlayCursor(), c.nLeftAt);
  EXPECT_EQ(History(d).back(), c.pszLabel);
  EXPECT_TRUE(d->IsModified());
  // Cut also hands over the removed frames, in sound order even for a backwards selection.
  if (c.nCommand == ID_EDIT_CUT) {
    ASSERT_EQ(Clipboard().GetFrameCount(), c.nRemoved);
    for (int f = 0; f < c.nRemoved; ++f)
      ASSERT_EQ(Clipboard().GetSample(f, 0), Value(lo + f, 0));
  }
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  State after = State::Of(*d);
  // Undo restores the selection the command started from, not the one in the earlier snapshot. The
  // three fields are evened out here, and the start of the selection is checked on its own below.
  after.nSelStart = before.nSelStart;
  after.nSelStop = before.nSelStop;
  after.nCursor = before.nCursor;
  EXPECT_TRUE(after == before);
  EXPECT_EQ(d->m_SampleEditor.m_nSelStart, c.nStart) << "Undo brings the selection back";
}

// The ranges starting at 0 have no frame before them, so the cursor stays at 0. The last case
// empties the sound.
INSTANTIATE_TEST_SUITE_P(Cases, RemoveRange,
                         testing::Values(RemoveCase{ID_EDIT_DELETE, 100, 199, 100, 99, "Suppr"},
                                         RemoveCase{ID_EDIT_CUT, 199, 100, 100, 99, "Cut"},
                                         RemoveCase{ID_EDIT_DELETE, 0, 9, 10, 0, "Suppr"},
                                         RemoveCase{ID_EDIT_CUT, 0, 9, 10, 0, "Cut"},
                                         // An empty selection removes its one frame.
                                         RemoveCase{ID_EDIT_DELETE, 500, 500, 1, 499, "Suppr"},
                                         RemoveCase{ID_EDIT_CUT, 500, 500, 1, 499, "Cut"},
                                         RemoveCase{ID_EDIT_DELETE, 0, 999, 1000, 0, "Suppr"}));

TEST_F(DocumentEdit, DeleteWhileAMarkerIsHeldRemovesThatMarkerOnly)
{
  CQuorvaneDoc* d = OpenSound("take.wav", 1, 1000);
  ASSERT_TRUE(d);
  d->m_Wave.m_Markers.Add(100, "a");
  d->m_Wave.m_Markers.Add(300, "b");
  // Simulates a marker held by the mouse: the flag says that a drag is on, the index picks the
  // second marker, at frame 300. Delete then acts on it and not on the frames.
  d->m_SampleEditor.m_bDragMarker = 1;
  d->m_SampleEditor.m_nDragMarker = 1;
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_DELETE));
  ASSERT_EQ(d->m_Wave.m_Markers.GetCount(), 1);
  EXPECT_EQ(d->m_Wave.m_Markers.GetPosition(0), 100);
  EXPECT_EQ(d->m_Wave.GetFrameCount(), 1000);
  EXPECT_FALSE(d->m_SampleEditor.m_bDragMarker);
  EXPECT_TRUE(d->IsModified());
  // Unlike a removed range, a removed marker sets the modified flag without writing an undo
  // record.
  EXPECT_FALSE(d->m_UndoManager.CanUndo());
}

// --- Copy and the system clipboard -------------------------------------------------------

TEST_F(DocumentEdit, CopyFillsBothClipboardsWithTheSameFramesBothEndsIncluded)
{
  CQuorvaneDoc* d = OpenSound("take.wav", 2, 1000);
  ASSERT_TRUE(d);
  d->m_Wave.SetChannelEnable(2, 0); // channel 0 off: the sample clipboard takes channel 1 only
  Select(d, 300, 200, 300);
  // Taken after Select, so the comparison below also proves that Copy leaves the selection and
  // cursor alone.
  const State before = State::Of(*d);
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_COPY));
  EXPECT_TRUE(State::Of(*d) == before);
  EXPECT_FALSE(d->IsModified());
  EXPECT_EQ(History(d).back(), "Copy");
  // 300 - 200 + 1 = 101 frames, starting from the lower end although the selection runs backwards.
  ASSERT_EQ(Clipboard().GetFrameCount(), 101);
  ASSERT_EQ(Clipboard().GetChannelCount(), 1);
  // Channel 1 of the sound has become channel 0 of the one-channel clipboard.
  EXPECT_EQ(Clipboard().GetSample(0, 0), Value(200, 1));
  EXPECT_EQ(Clipboard().GetSample(100, 0), Value(300, 1));

  std::vector<uint8_t> image;
  // The system clipboard holds a complete WAV image, which is read back with the wave reader for
  // the comparison.
  ASSERT_TRUE(platform::GetClipboard()->GetWaveData(image));
  CWave system;
  ASSERT_TRUE(system.ReadWaveImage(image.data(), image.size()));
  ASSERT_EQ(system.GetFrameCount(), 101);
  ASSERT_EQ(system.GetChannelCount(), 2) << "every channel goes to the system clipboard";
  // The image carries the sound's 16 bits.
  for (int f = 0; f < 101; ++f)
    for (int c = 0; c < 2; ++c)
      ASSERT_NEAR(system.GetSample(f, c), Value(200 + f, c), 1.0 / 32767) << f;
}

TEST_F(DocumentEdit, CopyWithEveryChannelOffAndEditsOfAnEmptySoundDoNothing)
{
  CQuorvaneDoc* d = OpenSound("take.wav", 1, 1000);
  ASSERT_TRUE(d);
  // Known contents of 7 frames, so that an unwanted Copy or Cut would show up as a changed
  // clipboard.
  FillClipboard(1, 7, 0.25f);
  d->m_Wave.SetChannelEnable(2, 0);
  Select(d, 10, 20, 20);
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_COPY));
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_CUT));
  EXPECT_EQ(Clipboard().GetFrameCount(), 7);
  EXPECT_EQ(d->m_Wave.GetFrameCount(), 1000);
  EXPECT_TRUE(History(d).isEmpty() || History(d).back() != "Cut");

  d->m_Wave.SetChannelEnable(0, 0);
  // Both ends count, so 0 to 999 takes the whole sound and leaves an empty document for the rest
  // of the test.
  Select(d, 0, 999, 0);
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_DELETE));
  ASSERT_EQ(d->m_Wave.GetFrameCount(), 0);
  const QStringList lines = History(d);
  // On an empty sound these commands must still be handled, yet add no History line and keep the
  // selection and cursor at 0, without a message to the user.
  for (unsigned id : {ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_DELETE, ID_EDIT_TRIM_CROP}) {
    ASSERT_TRUE(m_App.Trigger(id));
    EXPECT_EQ(History(d), lines) << id;
    EXPECT_EQ(d->m_SampleEditor.m_nSelStart, 0);
    EXPECT_EQ(d->m_SampleEditor.m_nSelStop, 0);
    EXPECT_EQ(d->m_SampleEditor.GetCursorPosition(), 0);
  }
  EXPECT_TRUE(m_App.MessageTexts().empty());
  // Paste into the empty sound takes the clipboard whole, and Undo empties it again.
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_PASTE));
  // Still the 7 frames from the start: none of the ignored Copy and Cut commands has overwritten
  // the clipboard.
  EXPECT_EQ(d->m_Wave.GetFrameCount(), 7);
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  EXPECT_EQ(d->m_Wave.GetFrameCount(), 0);
}

// --- Paste -----------------------------------------------------------------------------

TEST_F(DocumentEdit, PasteReplacingASelectionAtTheEndPutsThePasteInItsPlace)
{
  CQuorvaneDoc* d = OpenSound("take.wav", 1, 20);
  ASSERT_TRUE(d);
  FillClipboard(1, 5, 0.5f);
  // Selects the last 10 of 20 frames. Five pasted frames take their place, so 20 - 10 + 5 = 15
  // remain. The test relies on the paste option as the application starts with it.
  Select(d, 10, 19, 19);
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_PASTE));
  const CWave& w = d->m_Wave;
  ASSERT_EQ(w.GetFrameCount(), 15);
  for (int f = 0; f < 10; ++f)
    EXPECT_EQ(w.GetSample(f, 0), Value(f, 0));
  for (int f = 10; f < 15; ++f)
    EXPECT_EQ(w.GetSample(f, 0), 0.5f + static_cast<float>(f - 10) / 64.0f);
  EXPECT_EQ(d->m_SampleEditor.m_nSelStart, 10);
  EXPECT_EQ(d->m_SampleEditor.m_nSelStop, 14);
  // After a replacing paste the cursor stands on the first pasted frame; after an inserting one,
  // in the test further down, it stands behind the last.
  EXPECT_EQ(d->m_SampleEditor.GetCursorPosition(), 10);
  EXPECT_EQ(History(d).back(), "Paste");
}

TEST_F(DocumentEdit, PasteReplacingInTheMiddleAndBackwardsSelections)
{
  CQuorvaneDoc* d = OpenSound("take.wav", 2, 100);
  ASSERT_TRUE(d);
  FillClipboard(1, 3, -0.5f); // mono into stereo fills both channels
  Select(d, 60, 40, 40);
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_PASTE));
  const CWave& w = d->m_Wave;
  // The selection 40 to 60 holds 21 frames, which gives 82 in the end. The first frame behind the
  // paste, 43, is therefore the old frame 61.
  ASSERT_EQ(w.GetFrameCount(), 100 - 21 + 3);
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(w.GetSample(39, c), Value(39, c));
    EXPECT_EQ(w.GetSample(40, c), -0.5f);
    EXPECT_EQ(w.GetSample(42, c), -0.5f + 2.0f / 64.0f);
    EXPECT_EQ(w.GetSample(43, c), Value(61, c));
  }
  EXPECT_EQ(d->m_SampleEditor.m_nSelStart, 40);
  EXPECT_EQ(d->m_SampleEditor.m_nSelStop, 42);
}

TEST_F(DocumentEdit, PasteInsertsAtTheCursorAndDeleteRightAfterRestoresTheSound)
{
  CQuorvaneDoc* d = OpenSound("take.wav", 2, 1000);
  ASSERT_TRUE(d);
  const State before = State::Of(*d);
  FillClipboard(2, 50, 0.125f);
  // The second round needs the sound that the first one's Delete has restored, so both rounds
  // expect the same numbers.
  for (bool replaceOn : {false, true}) {
    m_App.Frame()->m_Skin.m_bPasteReplace = replaceOn ? 1 : 0;
    // With replace on, an empty selection still inserts.
    Select(d, replaceOn ? 300 : 100, replaceOn ? 300 : 400, 300);
    ASSERT_TRUE(m_App.Trigger(ID_EDIT_PASTE));
    const CWave& w = d->m_Wave;
    ASSERT_EQ(w.GetFrameCount(), 1050);
    EXPECT_EQ(w.GetSample(299, 0), Value(299, 0));
    EXPECT_EQ(w.GetSample(300, 1), 0.125f);
    // The old frame 300 has moved behind the 50 pasted ones.
    EXPECT_EQ(w.GetSample(350, 1), Value(300, 1));
    EXPECT_EQ(d->m_SampleEditor.m_nSelStart, 300);
    EXPECT_EQ(d->m_SampleEditor.m_nSelStop, 349);
    EXPECT_EQ(d->m_SampleEditor.GetCursorPosition(), 350);
    // Works without a new selection because the paste leaves its own frames, 300 to 349, selected.
    ASSERT_TRUE(m_App.Trigger(ID_EDIT_DELETE));
    State now = State::Of(*d);
    // Samples and length are compared instead of the whole State, since the selection and cursor
    // have moved.
    EXPECT_EQ(now.bits, before.bits) << "the paste taken out again, bit for bit";
    EXPECT_EQ(now.nFrames, before.nFrames);
  }
  EXPECT_EQ(History(d), (QStringList{"Paste", "Suppr", "Paste", "Suppr"}));
}

TEST_F(DocumentEdit, AClipboardOfTheWrongChannelCountIsRefusedWithoutATrace)
{
  CQuorvaneDoc* d = OpenSound("four.wav", 4, 500);
  ASSERT_TRUE(d);
  // Two channels fit a four-channel sound neither one to one nor as a mono source that could fill
  // them all.
  FillClipboard(2, 10, 0.5f);
  const State before = State::Of(*d);
  for (unsigned id : {ID_EDIT_PASTE, ID_EDIT_PASTE_AND_MIX}) {
    // With stop 200 there is a selection to replace, with 100 there is none. Two commands with two
    // selections each make the four messages.
    for (int stop : {200, 100}) {
      Select(d, 100, stop, 100);
      ASSERT_TRUE(m_App.Trigger(id));
    }
  }
  ASSERT_EQ(m_App.MessageTexts().size(), 4u);
  for (const QString& text : m_App.MessageTexts())
    EXPECT_EQ(text, "Clipboard channel number:2\nUnable to paste data");
  // The loop has moved the selection, so it is put back before the full comparison.
  Select(d, before.nSelStart, before.nSelStop, before.nCursor);
  EXPECT_TRUE(State::Of(*d) == before);
  EXPECT_TRUE(History(d).isEmpty());
  EXPECT_FALSE(d->IsModified());
  EXPECT_FALSE(d->m_UndoManager.CanUndo()) << "no record was written";
}

TEST_F(DocumentEdit, PasteAndMixPastTheEndGrowsTheSoundWithTheClipboardsFrames)
{
  CQuorvaneDoc* d = OpenSound("take.wav", 1, 100);
  ASSERT_TRUE(d);
  FillClipboard(1, 30, 0.25f);
  // The mix starts at the cursor, not at the selection. Ten of the 30 frames overlap the old sound
  // and 20 lie beyond its end: 90 + 30 = 120.
  Select(d, 0, 0, 90);
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_PASTE_AND_MIX));
  const CWave& w = d->m_Wave;
  ASSERT_EQ(w.GetFrameCount(), 120);
  EXPECT_EQ(w.GetSample(89, 0), Value(89, 0));
  // Frame 95 is the sixth clipboard frame, so 0.25 + 5/64 is added to the old value. The sum is
  // rounded, hence the float tolerance; beyond the old end the value is compared exactly.
  EXPECT_FLOAT_EQ(w.GetSample(95, 0), Value(95, 0) + 0.25f + 5.0f / 64.0f);
  EXPECT_EQ(w.GetSample(119, 0), 0.25f + 29.0f / 64.0f) << "beyond the old end: the clipboard's own";
  EXPECT_EQ(d->m_SampleEditor.m_nSelStart, 90);
  EXPECT_EQ(d->m_SampleEditor.m_nSelStop, 119);
  EXPECT_EQ(History(d).back(), "Paste and mix");
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  EXPECT_EQ(w.GetFrameCount(), 100);
  EXPECT_EQ(w.GetSample(95, 0), Value(95, 0));
}

// --- Trim crop --------------------------------------------------------------------------

TEST_F(DocumentEdit, TrimCropKeepsTheSelectionEvenWhenItRunsBackwards)
{
  CQuorvaneDoc* d = OpenSound("take.wav", 1, 1000);
  ASSERT_TRUE(d);
  // A selection of one frame counts as none for Trim crop, whereas Delete would remove that frame.
  Select(d, 300, 300, 300);
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_TRIM_CROP));
  EXPECT_EQ(m_App.MessageTexts(), (std::vector<QString>{"Create selection first"}));
  EXPECT_EQ(d->m_Wave.GetFrameCount(), 1000);
  EXPECT_FALSE(d->m_UndoManager.CanUndo());

  Select(d, 300, 200, 200);
  // The view starts at frame 150, which no longer exists in the 101 frames left over, so the
  // command must bring it back to 0.
  d->m_SampleEditor.m_nFirstFrame = 150;
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_TRIM_CROP));
  const CWave& w = d->m_Wave;
  ASSERT_EQ(w.GetFrameCount(), 101);
  EXPECT_EQ(w.GetSample(0, 0), Value(200, 0));
  EXPECT_EQ(w.GetSample(100, 0), Value(300, 0));
  EXPECT_EQ(d->m_SampleEditor.m_nSelStart, 0);
  EXPECT_EQ(d->m_SampleEditor.m_nSelStop, 0);
  EXPECT_EQ(d->m_SampleEditor.m_nFirstFrame, 0);
  EXPECT_EQ(d->GetPlayPosition(), 0.0);
  EXPECT_EQ(History(d).back(), "Trim crop");
}

// --- Insert silence ---------------------------------------------------------------------

TEST_F(DocumentEdit, OneSecondAtTheEndAndAtTheStartAreUndoneExactly)
{
  CQuorvaneDoc* d = OpenSound("take.wav", 2, 1000);
  ASSERT_TRUE(d);
  const State before = State::Of(*d);
  ASSERT_TRUE(m_App.Trigger(ID_INSERT_SILENCE_END));
  ASSERT_EQ(d->m_Wave.GetFrameCount(), 1000 + 44100);
  EXPECT_EQ(d->m_Wave.GetSample(1000, 0), 0.0f);
  EXPECT_EQ(d->m_Wave.GetSample(999, 1), Value(999, 1));
  EXPECT_EQ(d->m_SampleEditor.m_nSelStart, 1000);
  // The inserted second is left selected, both ends included: 1000 to 45099.
  EXPECT_EQ(d->m_SampleEditor.m_nSelStop, 1000 + 44099);
  ASSERT_TRUE(m_App.Trigger(ID_INSERT_SILENCE_START));
  ASSERT_EQ(d->m_Wave.GetFrameCount(), 1000 + 2 * 44100);
  EXPECT_EQ(d->m_Wave.GetSample(44100, 1), Value(0, 1));
  // The last insertion, at the start, is taken back first, then the one at the end.
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  EXPECT_TRUE(State::Of(*d) == before) << "samples and the selection from before";
  // Undo adds lines of its own and leaves the earlier ones in place.
  EXPECT_EQ(History(d), (QStringList{"Insert silence", "Insert silence", "Undo", "Undo"}));
}

struct SilenceDialogCase {
  const char* pszText;
  // Offset of the radio button and also the number stored in the settings: the cases below use 0
  // for the start, 1 for the end and 2 for the cursor.
  int nType;
  bool bAccepted;
  int nInserted; // frames
  // First silent frame. Without meaning when nothing is inserted.
  int nAt;
};

class InsertSilenceDialog : public DocumentEdit, public testing::WithParamInterface<SilenceDialogCase> {};

TEST_P(InsertSilenceDialog, ReadsTheLengthAndPlaceAndRemembersThem)
{
  const SilenceDialogCase& c = GetParam();
  CQuorvaneDoc* d = OpenSound("take.wav", 1, 1000);
  ASSERT_TRUE(d);
  Select(d, 400, 400, 400);
  QString shown;
  bool typeShown = false;
  m_App.OnDialog([&](QDialog& dialog) {
    auto* silence = dynamic_cast<CInsertSilenceDlg*>(&dialog);
    if (!silence)
      return IDCANCEL;
    // Length and place are read before the test changes them, because they must show the defaults.
    shown = silence->GetDlgItem<QLineEdit>(CInsertSilenceDlg::kLengthId)->text();
    typeShown = silence->GetDlgItem<QRadioButton>(CInsertSilenceDlg::kAtStartId)->isChecked();
    silence->GetDlgItem<QLineEdit>(CInsertSilenceDlg::kLengthId)->setText(QString::fromLatin1(c.pszText));
    // Relies on the three radio buttons having consecutive ids from kAtStartId on.
    silence->GetDlgItem<QRadioButton>(CInsertSilenceDlg::kAtStartId + static_cast<unsigned>(c.nType))
        ->click();
    silence->ClickOk();
    // A refused value keeps the dialog open, so it has to be cancelled for the command to end.
    if (dialog.result() != IDOK)
      silence->ClickCancel();
    return dialog.result();
  });
  ASSERT_TRUE(m_App.Trigger(ID_INSERT_SILENCE_CUSTOM));
  EXPECT_EQ(shown, "1.00") << "the default length";
  EXPECT_TRUE(typeShown) << "the default place";
  EXPECT_EQ(d->m_Wave.GetFrameCount(), 1000 + c.nInserted);
  // Checks both edges of the silence: its first and last frames are zero, the frame before it is
  // unchanged, and the frame after it is the one that stood at nAt. At 0 or 1000 one of these
  // neighbours does not exist.
  if (c.nInserted > 0) {
    EXPECT_EQ(d->m_SampleEditor.m_nSelStart, c.nAt);
    EXPECT_EQ(d->m_Wave.GetSample(c.nAt, 0), 0.0f);
    EXPECT_EQ(d->m_Wave.GetSample(c.nAt + c.nInserted - 1, 0), 0.0f);
    if (c.nAt > 0) {
      EXPECT_EQ(d->m_Wave.GetSample(c.nAt - 1, 0), Value(c.nAt - 1, 0));
    }
    if (c.nAt < 1000) {
      EXPECT_EQ(d->m_Wave.GetSample(c.nAt + c.nInserted, 0), Value(c.nAt, 0));
    }
  } else {
    EXPECT_FALSE(d->m_UndoManager.CanUndo()) << "nothing inserted leaves no record";
    EXPECT_TRUE(History(d).isEmpty());
    EXPECT_FALSE(d->IsModified());
  }
  // A length of 0 is accepted although it inserts nothing, so the place is still written to the
  // settings. The refused texts show a message instead.
  if (!c.bAccepted) {
    EXPECT_EQ(m_App.MessageTexts(), (std::vector<QString>{"Value error"}));
  } else {
    const platform::CIniDocument ini = m_App.ReadIni("quorvane.ini");
    EXPECT_EQ(ini.GetString("Insert Silence", "Position Type").value_or(""), std::to_string(c.nType));
  }
}

// 0.5 s at 44100 Hz is 22050 frames, and 0.001 s is 44.1, cut to 44.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsertSilenceDialog,
    testing::Values(SilenceDialogCase{"0.5", 1, true, 22050, 1000},
                    // The length is a float: 0.01 s is 440.99... frames, truncated.
                    SilenceDialogCase{"0.01", 2, true, 440, 400}, SilenceDialogCase{"0.001", 0, true, 44, 0},
                    SilenceDialogCase{"0", 2, true, 0, 0}, SilenceDialogCase{"nan", 2, false, 0, 0},
                    SilenceDialogCase{"10000.5", 2, false, 0, 0}, SilenceDialogCase{"-1", 2, false, 0, 0}));

TEST_F(DocumentEdit, GrowthBeyondTheAvailableMemoryIsRefusedBeforeAnyChange)
{
  CQuorvaneDoc* d = OpenSound("take.wav", 2, 1000);
  ASSERT_TRUE(d);
  // Pretends that 100000 bytes are free. One second of stereo floats needs 44100 * 2 * 4 = 352800
  // bytes, so each of the three commands below asks for too much.
  CQuorvaneDoc::s_pfnAvailableMemory = [] { return int64_t{100000}; };
  FillClipboard(2, 20000, 0.0f); // 160 kB of floats
  const State before = State::Of(*d);
  ASSERT_TRUE(m_App.Trigger(ID_INSERT_SILENCE_END)); // 44100 stereo frames
  // One-frame selection, so the paste inserts and the sound would have to grow by the whole
  // clipboard.
  Select(d, 10, 10, 10);
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_PASTE));
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_PASTE_AND_MIX));
  EXPECT_EQ(m_App.MessageTexts(),
            (std::vector<QString>{"Not enough memory", "Not enough memory", "Not enough memory"}));
  State now = State::Of(*d);
  // Select came after the snapshot, so its three fields are evened out before comparing.
  now.nSelStart = before.nSelStart;
  now.nSelStop = before.nSelStop;
  now.nCursor = before.nCursor;
  EXPECT_TRUE(now == before);
  EXPECT_FALSE(d->m_UndoManager.CanUndo());
  // Small growth passes the same limit.
  FillClipboard(2, 10, 0.0f);
  // Ten stereo frames are 80 bytes of floats, well below the limit.
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_PASTE));
  EXPECT_EQ(d->m_Wave.GetFrameCount(), 1010);
}

// --- Paste into a new document ----------------------------------------------------------------

TEST_F(DocumentEdit, PasteInNewFileCopiesTheSampleClipboard)
{
  CQuorvaneDoc* d = OpenSound("take.wav", 2, 1000);
  ASSERT_TRUE(d);
  d->m_Wave.m_Markers.Add(250, "m");
  // 201 frames from 200 on. The marker at 250 lies inside and must arrive at 250 - 200 = 50 in the
  // new document.
  Select(d, 200, 400, 400);
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_COPY));
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_PASTE_NEW_FILE));
  ASSERT_EQ(m_App.Documents().size(), 2u);
  CQuorvaneDoc* pasted = m_App.Documents().back();
  EXPECT_EQ(pasted->GetTitle(), "paste.wav");
  EXPECT_STREQ(pasted->m_Wave.GetFileName(), "paste.wav");
  ASSERT_EQ(pasted->m_Wave.GetFrameCount(), 201);
  // Exact, because the sample clipboard carries the floats themselves. The paste from the system
  // clipboard in the next test goes through 16 bits and needs a tolerance.
  EXPECT_EQ(pasted->m_Wave.GetSample(200, 1), Value(400, 1));
  ASSERT_EQ(pasted->m_Wave.m_Markers.GetCount(), 1);
  EXPECT_EQ(pasted->m_Wave.m_Markers.GetPosition(0), 50);
  EXPECT_EQ(pasted->m_SampleEditor.m_nZoom, pasted->m_SampleEditor.GetFitZoom());
}

TEST_F(DocumentEdit, PasteFromClipboardAsNewReadsTheSystemClipboard)
{
  CQuorvaneDoc* d = OpenSound("take.wav", 2, 1000);
  ASSERT_TRUE(d);
  Select(d, 10, 19, 19);
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_COPY));
  // Copy has just put audio on the system clipboard, so the command must be available.
  EXPECT_TRUE(m_App.IsEnabled(ID_EDIT_PASTE_CLIPBOARD_NEW));
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_PASTE_CLIPBOARD_NEW));
  ASSERT_EQ(m_App.Documents().size(), 2u);
  CQuorvaneDoc* pasted = m_App.Documents().back();
  // The title and the wave's own file name differ for this command, while Paste in new file uses
  // paste.wav for both.
  EXPECT_EQ(pasted->GetTitle(), "paste from clipboard.wav");
  EXPECT_STREQ(pasted->m_Wave.GetFileName(), "paste.wav");
  EXPECT_EQ(pasted->m_Wave.GetSampleRate(), 44100);
  ASSERT_EQ(pasted->m_Wave.GetChannelCount(), 2);
  ASSERT_EQ(pasted->m_Wave.GetFrameCount(), 10);
  for (int f = 0; f < 10; ++f)
    EXPECT_NEAR(pasted->m_Wave.GetSample(f, 0), Value(10 + f, 0), 1.0 / 32767) << f;
}

TEST_F(DocumentEdit, UnreadableClipboardAudioLeavesNoDocument)
{
  // A RIFF/WAVE image whose format chunk claims 17 channels, then one that
  // is cut short, then bytes that are no WAV at all.
  std::vector<uint8_t> seventeen = {'R', 'I', 'F', 'F', 36, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm', 't',
                                    ' ', 16,  0,   0,   0,  1, 0,   17,  0,   0x44, 0xAC, 0,   0,   0,   0,
                                    0,   0,   34,  0,   16, 0, 'd', 'a', 't', 'a',  0,    0,   0,   0};
  std::vector<uint8_t> cut(seventeen.begin(), seventeen.begin() + 20);
  std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'};
  for (const auto& bytes : {seventeen, cut, text}) {
    ASSERT_TRUE(platform::GetClipboard()->SetWaveData(bytes.data(), bytes.size()));
    ASSERT_TRUE(m_App.Trigger(ID_EDIT_PASTE_CLIPBOARD_NEW));
    // Lets pending Qt events run before the documents are counted.
    m_App.ProcessEvents();
    EXPECT_TRUE(m_App.Documents().empty());
  }
  EXPECT_EQ(m_App.MessageTexts(),
            (std::vector<QString>(3, QStringLiteral("Unable to read the audio on the clipboard"))));
}

// --- The editing toggles ------------------------------------------------------------------

struct ToggleCase {
  unsigned nId;
  // Pointer to the member, so one test body can read and flip a different option in each case.
  uint8_t CSkinSettings::*pOption;
  const char* pszKey;
  // True when the menu item shows the opposite of the option, as for single sample editing, which
  // is checked while the points are not locked.
  bool bCheckedWhenOff;
};

class EditToggle : public DocumentEdit, public testing::WithParamInterface<ToggleCase> {};

TEST_P(EditToggle, FlipsTheOptionChecksItAndWritesTheSettings)
{
  const ToggleCase& c = GetParam();
  CSkinSettings& skin = m_App.Frame()->m_Skin;
  // The test starts from whatever the default is and expects the opposite, so a changed default
  // does not break it.
  const uint8_t first = skin.*c.pOption;
  // The check mark is the option, inverted when bCheckedWhenOff is set: an option of 0 with the
  // flag set gives a checked item.
  EXPECT_EQ(m_App.CheckState(c.nId), (first != 0) != c.bCheckedWhenOff ? 1 : 0);
  ASSERT_TRUE(m_App.Trigger(c.nId));
  EXPECT_EQ(skin.*c.pOption, first ? 0 : 1);
  EXPECT_EQ(m_App.CheckState(c.nId), (first == 0) != c.bCheckedWhenOff ? 1 : 0);
  CMainFrameState written;
  // Read into a fresh object, so the value can come only from the file. It must be there right
  // after the toggle and not just when the application closes.
  written.ReadSettingsFile(m_App.Frame()->m_strCfgPath);
  EXPECT_EQ(written.m_Skin.*c.pOption, first ? 0 : 1) << c.pszKey;
  ASSERT_TRUE(m_App.Trigger(c.nId));
  EXPECT_EQ(skin.*c.pOption, first);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditToggle,
    testing::Values(
        ToggleCase{ID_OPTIONS_SELECTION_GRID_LINES, &CSkinSettings::m_bSelectionGridLine, "SelectionGridLine",
                   false},
        ToggleCase{ID_OPTIONS_SNAP_ZERO, &CSkinSettings::m_bSnapToZeroCrossing, "SnapToZeroCrossing", false},
        ToggleCase{ID_AUTOMATION_LOCK, &CSkinSettings::m_bAutomPointsLocked, "AutomPointsLocked", false},
        ToggleCase{ID_LOOP_LOCK, &CSkinSettings::m_bLoopPointsLocked, "LoopPointsLocked", false},
        ToggleCase{ID_MARKER_LOCK, &CSkinSettings::m_bMarkerPointsLocked, "MarkerPointsLocked", false},
        ToggleCase{ID_TOOLS_EDIT_SINGLE_SAMPLE, &CSkinSettings::m_bWavPointsLocked, "WavPointsLocked",
                   true}));

// --- Every edit, then Undo to the start ----------------------------------------------------------

TEST_F(DocumentEdit, EveryEditIsUndoneBitForBitInReverseOrder)
{
  CQuorvaneDoc* d = OpenSound("take.wav", 2, 3000);
  ASSERT_TRUE(d);
  // The marker and the loop lie in the path of the edits, so Undo has to restore them along with
  // the samples.
  d->m_Wave.m_Markers.Add(1500, "m");
  d->m_Wave.m_Loops.SetSingleLoop(100, 2000);
  // Entry i holds the document after i recorded edits, with the selection from which the next
  // command starts.
  std::vector<State> states{State::Of(*d)};
  auto step = [&](unsigned id, int start, int stop, int cursor) {
    // Selecting leaves no undo record but changes the State. The last entry is therefore taken
    // again after it, since Undo returns to the selection the command started from.
    Select(d, start, stop, cursor);
    states.back() = State::Of(*d); // the selection the command starts from
    ASSERT_TRUE(m_App.Trigger(id));
    states.push_back(State::Of(*d));
  };
  step(ID_EDIT_COPY, 200, 299, 299);
  states.pop_back(); // Copy records nothing
  // The length after each step: 3000 + 100 = 3100, less 31 cut = 3069, less 101 plus 31 = 2999,
  // unchanged by the mix that ends at 2931, 2998 after the delete, 47098 with the silence, and
  // 41201 after the crop.
  step(ID_EDIT_PASTE, 1000, 1000, 1000);
  step(ID_EDIT_CUT, 50, 80, 80);
  step(ID_EDIT_PASTE, 400, 500, 500);
  step(ID_EDIT_PASTE_AND_MIX, 0, 0, 2900);
  step(ID_EDIT_DELETE, 10, 10, 10);
  step(ID_INSERT_SILENCE_START, 5, 5, 5);
  step(ID_EDIT_TRIM_CROP, 3000, 44100 + 100, 3000);
  EXPECT_EQ(History(d), (QStringList{"Copy", "Paste", "Cut", "Paste", "Paste and mix", "Suppr",
                                     "Insert silence", "Trim crop"}));
  // Eight entries and seven recorded edits, so i runs from 7 down to 1 and Undo number i must
  // bring back entry i - 1.
  for (size_t i = states.size() - 1; i > 0; --i) {
    ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
    const State now = State::Of(*d);
    EXPECT_EQ(now.nFrames, states[i - 1].nFrames) << "undo " << i;
    EXPECT_TRUE(now == states[i - 1]) << "undo " << i;
    // One peak entry for each started block of 64 frames: 3000 frames give 46 + 1 = 47.
    EXPECT_EQ(d->m_SampleEditor.GetPeak1EntryCount(), d->m_Wave.GetFrameCount() / 64 + 1)
        << "the peaks follow the restored sound";
  }
  // Seven undos have used up the stack, which also proves that Copy left no record.
  EXPECT_FALSE(m_App.IsEnabled(ID_EDIT_UNDO));
  EXPECT_TRUE(d->IsModified()) << "undone to the saved sound still counts as modified";
}

} // namespace
