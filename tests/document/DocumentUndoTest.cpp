// Undo in real documents: five edits made through the document's own
// operations undone one by one back to the loaded sound, bit for bit; the
// History; records that could not be written or read back; a format the
// container cannot make.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <mutex>

#include "app/MainFrame.h"
#include "document/ChildFrame.h"
#include "document/DBBar.h"
#include "document/HistoryDlg.h"
#include "document/QuorvaneDoc.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"

namespace {

// Everything Undo must put back, compared bit for bit.
struct Snapshot {
  int nChannels = 0;
  int nFrames = 0;
  int nRate = 0;
  int nBits = 0;
  int nTag = 0;
  // Samples are kept as raw 32-bit patterns. Comparing floats would take 0.0 and -0.0 as equal and
  // a NaN as different from itself.
  std::vector<uint32_t> bits;
  int nMarkers = 0;
  int nSelStart = 0;
  int nSelStop = 0;

  static Snapshot Of(const CQuorvaneDoc& document)
  {
    const CWave& wave = document.m_Wave;
    // The initialisers follow the order of the members, with empty braces for the bits filled in
    // below; moving a member means moving its value here too.
    Snapshot s{wave.GetChannelCount(),
               wave.GetFrameCount(),
               wave.GetSampleRate(),
               wave.GetBitsPerSample(),
               wave.GetFormatTag(),
               {},
               wave.m_Markers.GetCount(),
               document.m_SampleEditor.m_nSelStart,
               document.m_SampleEditor.m_nSelStop};
    s.bits.resize(static_cast<size_t>(wave.GetSampleCount()));
    // An empty sound may have no sample buffer, and memcpy must not get a null pointer even for
    // zero bytes.
    if (!s.bits.empty())
      std::memcpy(s.bits.data(), wave.m_pSamples, s.bits.size() * sizeof(float));
    return s;
  }
  // The default comparison covers every member, so a field added later is compared as well. Of the
  // markers only the count takes part.
  bool operator==(const Snapshot&) const = default;
};

class DocumentUndo : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_App.StartWithDocuments());
    const std::string path = m_App.File("take.wav");
    // The two channels carry different tones, 440 and 1000 Hz, so that exchanging them really
    // changes the samples.
    ASSERT_TRUE(test::RunSox({"-n", "-r", "44100", "-b", "16", "-c", "2", path, "synth", "3", "sine", "440",
                              "sine", "1000", "vol", "0.7"}));
    m_pDocument = m_App.Open(path);
    ASSERT_TRUE(m_pDocument);
  }

  // The channel commands take their target from the last click in the level bar, so this places a
  // click in the middle of lane c. With 4 channels and c = 1 it is 3 * 160 / 8 = 60, the centre of
  // the lane from 40 to 79.
  void ClickLane(int c)
  {
    CDBBar* bar = test::FrameOf(m_pDocument)->GetDBBar();
    bar->m_nClickHeight = 160;
    // The lane height depends on the current channel count, so a click must be placed anew after a
    // command that changes it.
    bar->m_nClickY = (2 * c + 1) * 160 / (2 * m_pDocument->m_Wave.GetChannelCount());
  }

  // In-place processing of the selection the way every processing command
  // does it: the record first, the change under the lock, then the peaks,
  // the views, the panes, the History and the modified flag.
  void HalveSelection()
  {
    CQuorvaneDoc& d = *m_pDocument;
    // The record has to be made while the old samples are still there; saved after the loop, it
    // would bring back the halved ones.
    d.SaveUndo(CUndoManager::kSelectionData);
    {
      // The inner braces end the lock before the peaks and views are refreshed.
      std::lock_guard lock(d.GetSampleLock());
      const int channels = d.m_Wave.GetChannelCount();
      // The selection includes its last frame: 1000 to 50000 covers 49001 frames.
      for (int f = d.m_SampleEditor.m_nSelStart; f <= d.m_SampleEditor.m_nSelStop; ++f)
        for (int c = 0; c < channels; ++c)
          d.m_Wave.SetSample(f, c, d.m_Wave.GetSample(f, c) * 0.5f);
    }
    d.m_SampleEditor.UpdatePeakCache();
    d.m_SampleEditor.UpdateDisplayPeaks();
    d.RedrawAllViews();
    d.UpdateFrameInfo(0x74);
    d.AddHistory("Volume");
    d.SetModifiedFlag(true);
  }

  test::CDocumentApp m_App;
  CQuorvaneDoc* m_pDocument = nullptr;
};

TEST_F(DocumentUndo, FiveEditsAreUndoneOneByOneBackToTheLoadedSoundBitForBit)
{
  EXPECT_FALSE(m_App.IsEnabled(ID_EDIT_UNDO)) << "nothing to undo after a load";
  m_pDocument->m_SampleEditor.m_nSelStart = 1000;
  m_pDocument->m_SampleEditor.m_nSelStop = 50000;
  // The first entry is the loaded sound and entry i the state after edit i, so undoing edit i must
  // lead to entry i - 1.
  std::vector<Snapshot> states{Snapshot::Of(*m_pDocument)};
  ClickLane(0);
  ASSERT_TRUE(m_App.Trigger(ID_CHANNEL_INSERT)); // 3 channels, silent first
  states.push_back(Snapshot::Of(*m_pDocument));
  ClickLane(2);
  ASSERT_TRUE(m_App.Trigger(ID_CHANNEL_CLONE)); // 4 channels
  states.push_back(Snapshot::Of(*m_pDocument));
  HalveSelection();
  states.push_back(Snapshot::Of(*m_pDocument));
  ClickLane(1);
  ASSERT_TRUE(m_App.Trigger(ID_CHANNEL_SWAP));
  states.push_back(Snapshot::Of(*m_pDocument));
  ClickLane(3);
  // Deleting a channel asks for confirmation, so the answer is queued before the command is
  // triggered.
  m_App.AnswerMessageBoxes({IDOK});
  ASSERT_TRUE(m_App.Trigger(ID_CHANNEL_DELETE)); // 3 channels again
  states.push_back(Snapshot::Of(*m_pDocument));
  // If an edit changed nothing, the matching Undo check below would pass without proving anything.
  for (size_t i = 1; i < states.size(); ++i)
    ASSERT_FALSE(states[i] == states[i - 1]) << "edit " << i << " changed the sound";
  EXPECT_TRUE(m_pDocument->IsModified());

  for (size_t i = states.size() - 1; i > 0; --i) {
    ASSERT_TRUE(m_App.IsEnabled(ID_EDIT_UNDO));
    ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
    EXPECT_TRUE(Snapshot::Of(*m_pDocument) == states[i - 1]) << "after undoing edit " << i;
    // The level bar and the peak cache keep their own channel counts, which must follow the sound;
    // undoing the deletion, for instance, takes them from 3 back to 4.
    EXPECT_EQ(test::FrameOf(m_pDocument)->GetDBBar()->m_nChannels, states[i - 1].nChannels);
    EXPECT_EQ(m_pDocument->m_SampleEditor.m_nPeakChannels, states[i - 1].nChannels);
  }
  EXPECT_FALSE(m_App.IsEnabled(ID_EDIT_UNDO));
  EXPECT_TRUE(m_pDocument->IsModified()) << "undone back to the file, still modified";
  EXPECT_EQ(m_pDocument->m_pHistoryDlg->GetLines(),
            (QStringList{"Channel inserted", "Channel cloned", "Volume", "Channel swapped", "Channel deleted",
                         "Undo", "Undo", "Undo", "Undo", "Undo"}));
  EXPECT_EQ(test::FrameOf(m_pDocument)->GetPaneText(2), "STEREO");
  // Every undo file is gone with its record.
  for (const auto& entry : std::filesystem::directory_iterator(m_App.Folder()))
    EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
}

TEST_F(DocumentUndo, AMarkerEditComesBackWithoutAFile)
{
  const Snapshot before = Snapshot::Of(*m_pDocument);
  m_pDocument->SaveUndo(CUndoManager::kMarkersOnly);
  m_pDocument->m_Wave.m_Markers.Add(500, "cue");
  // A record of markers alone needs no samples, so it names no file. This is checked before Undo,
  // while the record is still on top.
  EXPECT_TRUE(m_pDocument->m_UndoManager.GetTop()->strPath.empty());
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  EXPECT_TRUE(Snapshot::Of(*m_pDocument) == before);
}

TEST_F(DocumentUndo, ARecordThatCannotBeWrittenIsDroppedWithAWarning)
{
  // The folder does not exist, so writing the undo file must fail when the next edit saves its
  // record.
  m_pDocument->m_UndoManager.SetTempFolder(m_App.File("no-such-folder"));
  ClickLane(0);
  ASSERT_TRUE(m_App.Trigger(ID_CHANNEL_INSERT));
  ASSERT_EQ(m_App.MessageBoxes().size(), 1u);
  EXPECT_EQ(m_App.MessageTexts()[0], "Unable to write the undo file: this change cannot be undone");
  EXPECT_EQ(m_App.MessageBoxes()[0].nFlags, MB_OK | MB_ICONEXCLAMATION);
  EXPECT_EQ(m_pDocument->m_Wave.GetChannelCount(), 3) << "the edit itself goes on";
  EXPECT_FALSE(m_App.IsEnabled(ID_EDIT_UNDO));
}

TEST_F(DocumentUndo, AnUndoFileThatWentAwayLeavesTheSamplesAndSaysSo)
{
  const Snapshot before = Snapshot::Of(*m_pDocument);
  ClickLane(0);
  // The swap gives samples that differ from the loaded ones, so that "left as they are" can be
  // told from "restored".
  ASSERT_TRUE(m_App.Trigger(ID_CHANNEL_SWAP));
  const Snapshot swapped = Snapshot::Of(*m_pDocument);
  // The file is removed while its record stays on the stack, so Undo is still offered and fails
  // only when it reads.
  std::filesystem::remove(m_pDocument->m_UndoManager.GetTop()->strPath);
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  ASSERT_EQ(m_App.MessageBoxes().size(), 1u);
  EXPECT_EQ(m_App.MessageTexts()[0], "Unable to read the undo file: the samples were left as they are");
  EXPECT_EQ(Snapshot::Of(*m_pDocument).bits, swapped.bits);
  EXPECT_NE(swapped.bits, before.bits);
}

TEST_F(DocumentUndo, ASoundTheContainerCannotCreateIsRestoredWithItsFormat)
{
  const std::string path = m_App.File("alaw.wav");
  ASSERT_TRUE(
      test::RunSox({"-n", "-r", "8000", "-c", "1", "-e", "a-law", path, "synth", "1", "sine", "300"}));
  m_pDocument = m_App.Open(path);
  ASSERT_TRUE(m_pDocument);
  // Tag 6 is A-law in the WAV format.
  ASSERT_EQ(m_pDocument->m_Wave.GetFormatTag(), 6);
  const Snapshot before = Snapshot::Of(*m_pDocument);
  // This document was opened last and is therefore the active one that the commands work on,
  // although take.wav is still open.
  ClickLane(0);
  ASSERT_TRUE(m_App.Trigger(ID_CHANNEL_INSERT));
  ASSERT_EQ(m_pDocument->m_Wave.GetChannelCount(), 2);
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  EXPECT_TRUE(m_App.MessageBoxes().empty());
  // The snapshot includes the format tag and the bits per sample, so Undo must bring back the
  // A-law format along with the single channel.
  EXPECT_TRUE(Snapshot::Of(*m_pDocument) == before);
}

} // namespace
