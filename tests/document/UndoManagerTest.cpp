/*
 * Checks that CUndoManager brings a sound and its editor view back to the state before an edit. A
 * command first calls PushUndo with a kind, which records markers, loops, automation and view and,
 * for some kinds, writes samples to a temporary file; it then changes the wave, and Undo reverses
 * that change and pops the record. Removed or processed frames come back from the file, while
 * pasted or inserted frames are deleted. Many tests compare a Snapshot taken before the push with
 * one taken after Undo, and count the files left in a temporary folder.
 */
#include "document/UndoManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "document/SampleEditor.h"
#include "document/SkinSettings.h"
#include "tests/support/ByteFile.h"
#include "wave/Wave.h"

namespace {

// Everything an Undo must bring back, compared bit for bit.
struct Snapshot {
  // Kept as raw bits: comparing floats would call 0 and -0 equal and a NaN different from itself.
  std::vector<uint32_t> samples;
  int frames, channels, rate, bits, tag;
  std::string name;
  std::vector<std::pair<int, std::string>> markers;
  std::vector<std::pair<int, int>> loops;
  std::vector<std::vector<std::pair<int, float>>> automation;

  // The defaulted comparison covers every member, so a new field is compared at once, but Take
  // must be extended to fill it.
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const CWave& wave)
{
  Snapshot s;
  s.samples.resize(static_cast<size_t>(wave.GetSampleCount()));
  // memcpy must not get a null pointer even for zero bytes, so a sound without samples is left
  // out.
  if (!s.samples.empty())
    std::memcpy(s.samples.data(), wave.m_pSamples, s.samples.size() * sizeof(float));
  s.frames = wave.GetFrameCount();
  s.channels = wave.GetChannelCount();
  s.rate = wave.GetSampleRate();
  s.bits = wave.GetBitsPerSample();
  s.tag = wave.GetFormatTag();
  s.name = wave.GetFileName();
  for (int i = 0; i < wave.m_Markers.GetCount(); ++i)
    s.markers.emplace_back(wave.m_Markers.GetPosition(i),
                           wave.m_Markers.GetName(i) ? wave.m_Markers.GetName(i) : "");
  for (int i = 0; i < wave.m_Loops.GetLoopCount(); ++i)
    s.loops.emplace_back(wave.m_Loops.GetLoopStart(i), wave.m_Loops.GetLoopEnd(i));
  for (int c = 0; c < wave.m_Automation.GetChannelCount(); ++c) {
    s.automation.emplace_back();
    for (int p = 0; p < wave.m_Automation.GetPointCount(c); ++p)
      s.automation.back().emplace_back(wave.m_Automation.GetPointPosition(p, c),
                                       wave.m_Automation.GetPointValue(p, c));
  }
  return s;
}

void FillNoise(CWave& wave, uint32_t seed)
{
  uint32_t state = seed;
  for (int64_t i = 0; i < wave.GetSampleCount(); ++i) {
    state = state * 1664525u + 1013904223u;
    // The shift leaves 24 bits, 0 to 16777215, which a float holds exactly; dividing by 2^23 and
    // subtracting 1 gives values from -1 to just below 1. The same seed repeats the same samples.
    wave.m_pSamples[i] = static_cast<float>(static_cast<int32_t>(state >> 8)) / (1 << 23) - 1.0f;
  }
}

class UndoTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_FALSE(m_Dir.Path().empty());
    Make(2000, 2);
    m_Editor.SetWave(&m_Wave);
    m_Editor.SetSkin(&m_Skin);
    m_Editor.SetClientRect({0, 0, 400, 200});
    m_Undo.Attach(&m_Wave, &m_Editor, &m_Clipboard);
    m_Undo.SetTempFolder(m_Dir.Path());
  }
  void Make(int frames, int channels)
  {
    // The positions below assume a sound of more than 520 frames; with 2000 the loop runs from 120
    // to 1600 and the last marker sits at 1990.
    ASSERT_TRUE(m_Wave.Create(48000, channels, 24, frames, 1));
    m_Wave.SetFileName("/music/take.wav");
    FillNoise(m_Wave, static_cast<uint32_t>(frames + channels));
    m_Wave.m_Markers.Add(50, "Intro");
    m_Wave.m_Markers.AddAt(150);
    m_Wave.m_Markers.AddAt(frames - 10);
    m_Wave.m_Loops.SetSingleLoop(120, frames - 400);
    m_Wave.m_Automation.SetLength(frames);
    for (int c = 0; c < channels; ++c)
      ASSERT_TRUE(m_Wave.m_Automation.AddChannel());
    ASSERT_TRUE(m_Wave.m_Automation.InsertPoint(300, 0.25f, 0, 0));
  }
  void View(int start, int stop, int cursor, int zoom = 4, int first = 20)
  {
    // Written straight into the fields, so a test can set a selection that runs backwards or past
    // the end of the sound.
    m_Editor.m_nSelStart = start;
    m_Editor.m_nSelStop = stop;
    m_Editor.m_nCursor = cursor;
    m_Editor.m_nZoom = zoom;
    m_Editor.m_nFirstFrame = first;
  }
  void ExpectView(int start, int stop, int cursor, int zoom = 4, int first = 20)
  {
    EXPECT_EQ(m_Editor.m_nSelStart, start);
    EXPECT_EQ(m_Editor.m_nSelStop, stop);
    EXPECT_EQ(m_Editor.m_nCursor, cursor);
    EXPECT_EQ(m_Editor.m_nZoom, zoom);
    EXPECT_EQ(m_Editor.m_nFirstFrame, first);
  }
  int FileCount() const
  {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_Dir.Path()))
      ++n;
    return n;
  }
  // Changes loops, markers and automation the way an edit would.
  void Scramble()
  {
    // The samples are left alone: this upsets the parts that a record must restore besides them,
    // and sets a view unlike the ones the tests push.
    m_Wave.m_Markers.RemoveAll();
    m_Wave.m_Markers.AddAt(7);
    m_Wave.m_Loops.Clear();
    m_Wave.m_Automation.Clear();
    View(1, 2, 3, 64, 500);
  }

  // Members are destroyed from the bottom up: m_Undo goes first, while the wave, editor and
  // clipboard it is attached to still exist and the folder still holds its files. Keep m_Undo last
  // and m_Dir first.
  test::TempDir m_Dir;
  CWave m_Wave;
  CWave m_Clipboard;
  CSkinSettings m_Skin;
  CSampleEditor m_Editor;
  CUndoManager m_Undo;
};

TEST_F(UndoTest, EmptyStackHasNothingToUndo)
{
  EXPECT_FALSE(m_Undo.CanUndo());
  const Snapshot before = Take(m_Wave);
  EXPECT_FALSE(m_Undo.Undo());
  EXPECT_EQ(Take(m_Wave), before);
}

TEST_F(UndoTest, RangeRemovalIsUndoneByInsertingTheSavedFrames)
{
  for (uint32_t kind : {CUndoManager::kCutRange, CUndoManager::kDeletedRange}) {
    SCOPED_TRACE(kind);
    const Snapshot before = Take(m_Wave);
    // The selection runs backwards and includes both ends: 199 to 100 is start 100, length 100,
    // and a file of 100 frames x 2 channels x 4 bytes = 800 bytes.
    View(199, 100, 150);
    ASSERT_TRUE(m_Undo.PushUndo(kind));
    const UndoRecord* top = m_Undo.GetTop();
    EXPECT_EQ(top->nRangeStart, 100);
    EXPECT_EQ(top->nRangeLengthOrEnd, 100);
    EXPECT_EQ(test::ReadFile(top->strPath).size(), 100u * 2 * 4);

    ASSERT_TRUE(m_Wave.Delete(100, 199));
    Scramble();
    ASSERT_TRUE(m_Undo.Undo());
    EXPECT_EQ(m_Undo.GetLastError(), CUndoManager::kOk);
    EXPECT_EQ(Take(m_Wave), before);
    ExpectView(199, 100, 150);
    EXPECT_FALSE(m_Undo.CanUndo());
    EXPECT_EQ(FileCount(), 0);
    // The peaks are the caller's to rebuild after it released the lock.
  }
}

TEST_F(UndoTest, AnExplicitRangeReplacesTheSelectionsFrames)
{
  const Snapshot before = Take(m_Wave);
  View(10, 900, 150);
  // The third argument is a length. One frame of two channels gives an 8-byte file although 891
  // frames are selected.
  ASSERT_TRUE(m_Undo.PushUndo(CUndoManager::kSelectionData, 300, 1));
  const UndoRecord* top = m_Undo.GetTop();
  EXPECT_EQ(top->nRangeStart, 300);
  EXPECT_EQ(top->nRangeLengthOrEnd, 1);
  EXPECT_EQ(test::ReadFile(top->strPath).size(), 1u * 2 * 4);
  m_Wave.SetSample(300, 1, 0.75f);
  ASSERT_TRUE(m_Undo.Undo());
  EXPECT_EQ(Take(m_Wave), before);
  ExpectView(10, 900, 150);

  // Inserted ranges keep the selection the command found.
  ASSERT_TRUE(m_Undo.PushUndo(CUndoManager::kInsertedSilence, 2000, 50));
  // 2000 is the frame count, so this appends. For inserted ranges nRangeLengthOrEnd holds the last
  // frame, 2000 + 50 - 1 = 2049, where the removed and processed ranges above hold a length.
  EXPECT_EQ(m_Undo.GetTop()->nRangeStart, 2000);
  EXPECT_EQ(m_Undo.GetTop()->nRangeLengthOrEnd, 2049);
  ASSERT_TRUE(m_Wave.InsertSilence(2000, 50));
  ASSERT_TRUE(m_Undo.Undo());
  EXPECT_EQ(Take(m_Wave), before);
  ExpectView(10, 900, 150);

  // 1990 + 11 passes the end by one frame, -1 lies before the start, kWholeData takes no range,
  // and 2001 is one past the last place to insert. A bad explicit range reports kBadKind; a bad
  // selection, tested further down, reports kWriteFailed.
  for (auto [kind, start, length] : {std::tuple<uint32_t, int, int>{CUndoManager::kSelectionData, 1990, 11},
                                     {CUndoManager::kSelectionData, -1, 1},
                                     {CUndoManager::kWholeData, 0, 1},
                                     {CUndoManager::kPastedRange, 2001, 1}}) {
    EXPECT_FALSE(m_Undo.PushUndo(kind, start, length)) << kind << " " << start;
    EXPECT_EQ(m_Undo.GetLastError(), CUndoManager::kBadKind);
  }
  EXPECT_FALSE(m_Undo.CanUndo());
}

TEST_F(UndoTest, PasteIsUndoneByDeletingThePastedFramesWithoutAFile)
{
  ASSERT_TRUE(m_Clipboard.Create(48000, 2, 16, 50, 1));
  FillNoise(m_Clipboard, 5);
  const Snapshot before = Take(m_Wave);
  View(1000, 1000, 1000);
  // The length comes from the attached clipboard, so it must be filled before the push: 50 frames
  // at 1000 end at 1049. Undo deletes them, so no samples need saving.
  ASSERT_TRUE(m_Undo.PushUndo(CUndoManager::kPastedRange));
  EXPECT_EQ(m_Undo.GetTop()->nRangeStart, 1000);
  EXPECT_EQ(m_Undo.GetTop()->nRangeLengthOrEnd, 1049);
  EXPECT_EQ(FileCount(), 0);
  ASSERT_TRUE(m_Wave.Insert(m_Clipboard, 1000));
  ASSERT_EQ(m_Wave.GetFrameCount(), 2050);
  ASSERT_TRUE(m_Undo.Undo());
  EXPECT_EQ(Take(m_Wave), before);
}

TEST_F(UndoTest, InsertedSilenceIsDeletedAgain)
{
  const Snapshot before = Take(m_Wave);
  // The command selects the frames it is about to insert.
  View(2000, 2000 + 48000 - 1, 0);
  // This range, 2000 to 49999, lies wholly beyond the 2000 frames of the sound, which is allowed
  // for a kind that inserts.
  ASSERT_TRUE(m_Undo.PushUndo(CUndoManager::kInsertedSilence));
  ASSERT_TRUE(m_Wave.InsertSilence(2000, 48000));
  ASSERT_TRUE(m_Undo.Undo());
  EXPECT_EQ(Take(m_Wave), before);
  EXPECT_EQ(FileCount(), 0);
}

TEST_F(UndoTest, EmptyPastedRangeDeletesNothing)
{
  ASSERT_TRUE(m_Clipboard.Create(48000, 2, 16, 0, 1));
  const Snapshot before = Take(m_Wave);
  View(500, 500, 500);
  // With 0 frames the end works out as 500 + 0 - 1 = 499, before the start, and Undo must not take
  // that for a range to delete.
  ASSERT_TRUE(m_Undo.PushUndo(CUndoManager::kPastedRange));
  ASSERT_TRUE(m_Undo.Undo());
  EXPECT_EQ(Take(m_Wave), before);
}

TEST_F(UndoTest, InPlaceProcessingIsWrittenBack)
{
  struct Case {
    uint32_t kind;
    int start, stop;
    int from, to; // frames the processing touches
  };
  // The first selection is backwards and covers frames 10 to 30; the second holds a single frame,
  // which kWholeData ignores in favour of the full 0 to 1999.
  const Case cases[] = {{CUndoManager::kSelectionData, 30, 10, 10, 30},
                        {CUndoManager::kWholeData, 5, 5, 0, 1999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const Snapshot before = Take(m_Wave);
    View(c.start, c.stop, 17);
    ASSERT_TRUE(m_Undo.PushUndo(c.kind));
    for (int f = c.from; f <= c.to; ++f)
      for (int ch = 0; ch < 2; ++ch)
        m_Wave.SetSample(f, ch, m_Wave.GetSample(f, ch) * 0.5f);
    ASSERT_TRUE(m_Undo.Undo());
    EXPECT_EQ(Take(m_Wave), before);
    ExpectView(c.start, c.stop, 17);
  }
}

TEST_F(UndoTest, FormatChangeRecreatesTheSoundWithItsFileName)
{
  const Snapshot before = Take(m_Wave);
  View(0, 0, 0);
  ASSERT_TRUE(m_Undo.PushUndo(CUndoManager::kWholeDataAndFormat));
  // Rate, channels, bits, length and tag all differ from the saved ones. The saved samples do not
  // fit this buffer, so Undo has to create the sound anew without losing the file name.
  ASSERT_TRUE(m_Wave.Create(22050, 5, 8, 77, 3));
  m_Wave.SetFileName("/music/take.wav");
  ASSERT_TRUE(m_Undo.Undo());
  EXPECT_EQ(m_Undo.GetLastError(), CUndoManager::kOk);
  EXPECT_EQ(Take(m_Wave), before);
}

TEST_F(UndoTest, FormatTheContainerCannotCreateStillGetsItsSamplesBack)
{
  // A sound decoded from ADPCM: tag 0x11, 4 bits.
  m_Wave.SetFormatTag(0x11);
  m_Wave.SetBitsPerSample(4);
  const Snapshot before = Take(m_Wave);
  ASSERT_TRUE(m_Undo.PushUndo(CUndoManager::kWholeDataAndFormat));
  ASSERT_TRUE(m_Wave.MixToMono(-1));
  ASSERT_TRUE(m_Undo.Undo());
  EXPECT_EQ(m_Undo.GetLastError(), CUndoManager::kOk);
  EXPECT_EQ(Take(m_Wave), before);
}

TEST_F(UndoTest, MarkerEditRestoresMarkersAndFormatFieldsWithoutAFile)
{
  const Snapshot before = Take(m_Wave);
  const int counter = m_Undo.GetFileCounter();
  ASSERT_TRUE(m_Undo.PushUndo(CUndoManager::kMarkersOnly));
  EXPECT_TRUE(m_Undo.GetTop()->strPath.empty());
  EXPECT_EQ(m_Undo.GetFileCounter(), counter);
  EXPECT_EQ(FileCount(), 0);
  m_Wave.m_Markers.RemoveAt(0);
  m_Wave.m_Loops.SetSingleLoop(1, 2);
  m_Wave.SetSampleRate(8000);
  m_Wave.m_pSamples[0] = 0.125f; // not the record's business
  ASSERT_TRUE(m_Undo.Undo());
  // The sample changed after the push is expected to keep its new value, so the saved snapshot is
  // patched with it before comparing; the marker, loops and sample rate must come back.
  Snapshot expected = before;
  std::memcpy(&expected.samples[0], &m_Wave.m_pSamples[0], sizeof(float));
  EXPECT_EQ(Take(m_Wave), expected);
}

TEST_F(UndoTest, TemporaryFilesArePrivateAndNamedByProcessManagerAndCounter)
{
  ASSERT_TRUE(m_Undo.PushUndo(CUndoManager::kWholeData));
  const std::string path = m_Undo.GetTop()->strPath;
  char expected[64];
  std::snprintf(expected, sizeof expected, "~quorvane_%ld_", static_cast<long>(getpid()));
  const std::string name = std::filesystem::path(path).filename().string();
  EXPECT_EQ(name.rfind(expected, 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 8), "_000.tmp");
  // The prefix is followed by 8 characters for the manager and the 8 of _000.tmp, which holds the
  // counter in three digits.
  EXPECT_EQ(name.size(), std::strlen(expected) + 8 + 8);
  EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(m_Dir.Path()));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 2000 * 2 * 4);
}

TEST_F(UndoTest, TwoManagersNeverShareANameOrACounter)
{
  CUndoManager other;
  CWave otherWave;
  other.Attach(&otherWave, nullptr, nullptr);
  other.SetTempFolder(m_Dir.Path());
  ASSERT_TRUE(m_Undo.PushUndo(CUndoManager::kWholeData));
  ASSERT_TRUE(m_Undo.PushUndo(CUndoManager::kWholeData));
  ASSERT_TRUE(other.PushUndo(CUndoManager::kWholeData));
  EXPECT_EQ(m_Undo.GetFileCounter(), 2);
  EXPECT_EQ(other.GetFileCounter(), 1);
  const std::string mine = std::filesystem::path(m_Undo.GetTop()->strPath).filename().string();
  const std::string theirs = std::filesystem::path(other.GetTop()->strPath).filename().string();
  // Cutting the last 7 characters, such as 001.tmp, leaves the part that must differ: both
  // managers count from 0 in one folder, so the counter alone would let names collide.
  EXPECT_NE(mine.substr(0, mine.size() - 7), theirs.substr(0, theirs.size() - 7));
  EXPECT_EQ(FileCount(), 3);
}

TEST_F(UndoTest, CounterGrowsForEveryKindButEightAndSurvivesClear)
{
  ASSERT_TRUE(m_Clipboard.Create(48000, 2, 16, 10, 1));
  View(10, 20, 10);
  const uint32_t kinds[] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (uint32_t kind : kinds)
    ASSERT_TRUE(m_Undo.PushUndo(kind)) << kind;
  // Kinds 3 and 7 advance the counter although they write no file; kind 8 does not.
  EXPECT_EQ(m_Undo.GetFileCounter(), 7);
  EXPECT_EQ(FileCount(), 5); // kinds 3, 7 and 8 write none
  m_Undo.Clear();
  EXPECT_FALSE(m_Undo.CanUndo());
  EXPECT_EQ(FileCount(), 0);
  EXPECT_EQ(m_Undo.GetFileCounter(), 7);
  ASSERT_TRUE(m_Undo.PushUndo(CUndoManager::kWholeData));
  // Clear keeps the counter, so the next file takes number 7 and no earlier name is reused.
  EXPECT_NE(m_Undo.GetTop()->strPath.find("_007.tmp"), std::string::npos);
}

TEST_F(UndoTest, AFileLeftUnderTheNextNameIsNeverOverwritten)
{
  const std::string stale = m_Undo.MakeTempFileName(0);
  ASSERT_TRUE(test::WriteFile(stale, {1, 2, 3}));
  ASSERT_TRUE(m_Undo.PushUndo(CUndoManager::kWholeData));
  // Name 0 is taken, so the push moves on to name 1 instead of failing.
  EXPECT_EQ(m_Undo.GetTop()->strPath, m_Undo.MakeTempFileName(1));
  EXPECT_EQ(test::ReadFile(stale), (std::vector<uint8_t>{1, 2, 3}));
  // WriteAll itself refuses an existing file, so the protection does not rest on the choice of
  // name alone.
  EXPECT_FALSE(m_Undo.WriteAll(stale.c_str()));
  EXPECT_EQ(test::ReadFile(stale), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(UndoTest, ARecordThatCannotBeWrittenIsDroppedAndReported)
{
  ASSERT_TRUE(m_Undo.PushUndo(CUndoManager::kMarkersOnly));
  const UndoRecord* older = m_Undo.GetTop();
  m_Undo.SetTempFolder(m_Dir.File("missing"));
  // These are the kinds that write a file. A failed push must leave the older record on top, at
  // the same address.
  for (uint32_t kind : {1u, 2u, 4u, 5u, 6u}) {
    EXPECT_FALSE(m_Undo.PushUndo(kind)) << kind;
    EXPECT_EQ(m_Undo.GetLastError(), CUndoManager::kWriteFailed);
    EXPECT_EQ(m_Undo.GetTop(), older);
  }
  m_Undo.SetTempFolder("");
  EXPECT_FALSE(m_Undo.PushUndo(CUndoManager::kWholeData));
  // This kind writes no file, so it succeeds where the push above failed, and it sets the error
  // back to kOk.
  EXPECT_TRUE(m_Undo.PushUndo(CUndoManager::kMarkersOnly));
  EXPECT_EQ(m_Undo.GetLastError(), CUndoManager::kOk);
}

TEST_F(UndoTest, ARangeOutsideTheSoundIsNotPushed)
{
  // The last valid frame is 1999, so a selection up to 2005 cannot be saved. The push must leave
  // neither a record nor a file.
  View(1990, 2005, 1990);
  EXPECT_FALSE(m_Undo.PushUndo(CUndoManager::kCutRange));
  EXPECT_EQ(m_Undo.GetLastError(), CUndoManager::kWriteFailed);
  EXPECT_FALSE(m_Undo.CanUndo());
  EXPECT_EQ(FileCount(), 0);
  EXPECT_FALSE(m_Undo.WriteRange(m_Dir.File("x").c_str(), -1, 5));
  EXPECT_FALSE(m_Undo.WriteRange(m_Dir.File("x").c_str(), 1999, 2));
  EXPECT_FALSE(m_Undo.ReadRange(m_Dir.File("x").c_str(), 1999, 2));
}

TEST_F(UndoTest, KindsOutsideOneToEightAreRefused)
{
  EXPECT_FALSE(m_Undo.PushUndo(0));
  EXPECT_EQ(m_Undo.GetLastError(), CUndoManager::kBadKind);
  EXPECT_FALSE(m_Undo.PushUndo(9));
  EXPECT_FALSE(m_Undo.CanUndo());
}

TEST_F(UndoTest, DamagedFileRestoresNoSamplesButEverythingElse)
{
  struct Case {
    uint32_t kind;
    bool remove; // remove the file, else cut it short
  };
  const Case cases[] = {{CUndoManager::kCutRange, false},
                        {CUndoManager::kSelectionData, true},
                        {CUndoManager::kWholeData, false},
                        {CUndoManager::kWholeDataAndFormat, true},
                        {CUndoManager::kWholeDataAndFormat, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.remove);
    // A pass ends with samples that were not restored, so the next one needs a fresh sound.
    Make(2000, 2);
    const Snapshot before = Take(m_Wave);
    View(100, 199, 150);
    ASSERT_TRUE(m_Undo.PushUndo(c.kind));
    const std::string path = m_Undo.GetTop()->strPath;
    if (c.remove)
      ASSERT_EQ(unlink(path.c_str()), 0);
    else
      ASSERT_EQ(truncate(path.c_str(), 12), 0);
    if (c.kind == CUndoManager::kCutRange) {
      ASSERT_TRUE(m_Wave.Delete(100, 199));
    }
    m_Wave.SetSampleRate(11025);
    // Taken after the edit but before Scramble: samples and length are expected from here, most of
    // the rest from before.
    const Snapshot edited = Take(m_Wave);
    Scramble();
    // Undo still returns true, since the other parts are restored; the loss of the samples is
    // reported through GetLastError.
    ASSERT_TRUE(m_Undo.Undo());
    EXPECT_EQ(m_Undo.GetLastError(), CUndoManager::kRestoreFailed);
    // Samples and length as the edit left them; markers, loops,
    // automation and view as saved; the rate too for kind 6.
    Snapshot expected = before;
    expected.samples = edited.samples;
    expected.frames = edited.frames;
    if (c.kind != CUndoManager::kWholeDataAndFormat)
      expected.rate = edited.rate;
    EXPECT_EQ(Take(m_Wave), expected);
    ExpectView(100, 199, 150);
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

TEST_F(UndoTest, RemoveLastDropsTheNewestRecordWithoutRestoring)
{
  ASSERT_TRUE(m_Undo.PushUndo(CUndoManager::kMarkersOnly));
  const UndoRecord* older = m_Undo.GetTop();
  View(10, 20, 10);
  ASSERT_TRUE(m_Undo.PushUndo(CUndoManager::kDeletedRange));
  const std::string path = m_Undo.GetTop()->strPath;
  ASSERT_TRUE(std::filesystem::exists(path));
  const Snapshot before = Take(m_Wave);
  // The record and its file go without touching wave or view, and the older record becomes the top
  // again.
  m_Undo.RemoveLast();
  EXPECT_EQ(m_Undo.GetTop(), older);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(Take(m_Wave), before);
  ExpectView(10, 20, 10);
}

TEST_F(UndoTest, DestroyingTheManagerDeletesItsFiles)
{
  {
    CUndoManager manager;
    manager.Attach(&m_Wave, &m_Editor, &m_Clipboard);
    manager.SetTempFolder(m_Dir.Path());
    ASSERT_TRUE(manager.PushUndo(CUndoManager::kWholeData));
    ASSERT_TRUE(manager.PushUndo(CUndoManager::kWholeData));
    EXPECT_EQ(FileCount(), 2);
  }
  EXPECT_EQ(FileCount(), 0);
}

// Five edits of different kinds, undone one by one: each Undo gives back
// exactly the state before its edit.
TEST_F(UndoTest, FiveEditsUndoneBitForBit)
{
  ASSERT_TRUE(m_Clipboard.Create(48000, 2, 16, 300, 1));
  FillNoise(m_Clipboard, 99);
  // states[i] is taken just before the push of edit i; the frame counts in it run 2000, 2000,
  // 1910, 2910 and 3210.
  std::vector<Snapshot> states;

  states.push_back(Take(m_Wave));
  View(400, 600, 400);
  ASSERT_TRUE(m_Undo.PushUndo(CUndoManager::kSelectionData));
  for (int f = 400; f <= 600; ++f)
    m_Wave.SetSample(f, 1, -m_Wave.GetSample(f, 1));

  states.push_back(Take(m_Wave));
  View(10, 99, 10);
  ASSERT_TRUE(m_Undo.PushUndo(CUndoManager::kCutRange));
  ASSERT_TRUE(m_Wave.Delete(10, 99));

  states.push_back(Take(m_Wave));
  View(0, 999, 0);
  ASSERT_TRUE(m_Undo.PushUndo(CUndoManager::kInsertedSilence));
  ASSERT_TRUE(m_Wave.InsertSilence(0, 1000));

  states.push_back(Take(m_Wave));
  View(1500, 1500, 1500);
  ASSERT_TRUE(m_Undo.PushUndo(CUndoManager::kPastedRange));
  ASSERT_TRUE(m_Wave.Insert(m_Clipboard, 1500));

  states.push_back(Take(m_Wave));
  ASSERT_TRUE(m_Undo.PushUndo(CUndoManager::kWholeDataAndFormat));
  ASSERT_TRUE(m_Wave.MixToMono(-1));
  m_Wave.SetSampleRate(8000);

  // The order matters: a record's frame numbers fit the sound that its own edit left behind, so
  // the newest has to be undone first.
  for (int i = 4; i >= 0; --i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(m_Undo.Undo());
    EXPECT_EQ(m_Undo.GetLastError(), CUndoManager::kOk);
    EXPECT_EQ(Take(m_Wave), states[static_cast<size_t>(i)]);
  }
  EXPECT_FALSE(m_Undo.CanUndo());
  EXPECT_EQ(FileCount(), 0);
}

} // namespace
