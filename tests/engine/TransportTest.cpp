// The six transport operations: where Play starts, what Stop and Pause
// leave for the next Play, the wind toggles, and what happens when the
// output does not open or the device is lost.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/engine/PlaybackFixtures.h"
#include "wave/Wave.h"

using test::PlaybackDoc;
using test::Rig;

namespace {

TEST(TransportTest, PlayStartsAtTheSmallerSelectionEndOrThePlayCursor)
{
  Rig rig;
  PlaybackDoc doc(1000, 2);
  doc.SetPlayCursor(250);
  ASSERT_TRUE(rig.transport.Play(&doc));
  EXPECT_EQ(doc.GetPlayPosition(), 250.0);
  EXPECT_EQ(rig.state.m_pPlayingDoc.load(), &doc);
  EXPECT_TRUE(rig.state.m_bPlaying);
  EXPECT_FALSE(rig.state.m_bPlayFromStart);
  EXPECT_TRUE(rig.output->IsRunning());

  doc.SetSelection(400, 100);
  ASSERT_TRUE(rig.transport.Play(&doc));
  EXPECT_EQ(doc.GetPlayPosition(), 100.0);
  EXPECT_EQ(rig.Channel(rig.Pull(1), 0)[0], PlaybackDoc::Ramp(100, 0));
  EXPECT_EQ(rig.driver->GetStartCount(), 1); // the running device is not opened again
}

TEST(TransportTest, NothingHappensWithoutAnActiveDocument)
{
  Rig rig;
  EXPECT_FALSE(rig.transport.Play(nullptr));
  EXPECT_FALSE(rig.transport.PlayFromStart(nullptr));
  EXPECT_FALSE(rig.state.m_bPlaying);
  EXPECT_EQ(rig.driver->GetStartCount(), 0);
  rig.transport.Stop(); // no playing document: only the flags
  EXPECT_FALSE(rig.transport.IsPlaying());
}

TEST(TransportTest, PlayFromStartStartsAtZeroAndPlayClearsIt)
{
  Rig rig;
  PlaybackDoc doc(1000, 1);
  doc.SetPlayCursor(600);
  rig.state.m_nFastMode = 2;
  ASSERT_TRUE(rig.transport.PlayFromStart(&doc));
  EXPECT_EQ(doc.GetPlayPosition(), 0.0);
  EXPECT_TRUE(rig.state.m_bPlayFromStart);
  EXPECT_EQ(rig.state.m_nFastMode.load(), 0);
  ASSERT_TRUE(rig.transport.Play(&doc));
  EXPECT_FALSE(rig.state.m_bPlayFromStart);
  EXPECT_EQ(doc.GetPlayPosition(), 600.0);
}

TEST(TransportTest, StopReturnsTheCursorToThePlayCursorAndKeepsTheDevice)
{
  Rig rig;
  PlaybackDoc doc(10000, 1);
  doc.SetPlayCursor(300);
  ASSERT_TRUE(rig.transport.Play(&doc));
  rig.Pull(1000);
  EXPECT_EQ(doc.GetEditorCursor(), 1300);
  rig.state.m_nFastMode = 1;
  rig.transport.Stop();
  EXPECT_FALSE(rig.state.m_bPlaying);
  EXPECT_EQ(rig.state.m_nFastMode.load(), 0);
  EXPECT_EQ(doc.GetEditorCursor(), 300);
  EXPECT_EQ(doc.m_nStoppedCalls, 1);
  EXPECT_TRUE(rig.output->IsRunning());
  EXPECT_EQ(rig.state.m_pPlayingDoc.load(), &doc);
}

TEST(TransportTest, PauseKeepsThePlaceAndTheNextPauseResumesThere)
{
  Rig rig;
  PlaybackDoc doc(10000, 1);
  ASSERT_TRUE(rig.transport.Play(&doc));
  rig.Pull(700);
  rig.state.m_nFastMode = 2;
  ASSERT_TRUE(rig.transport.Pause(&doc));
  EXPECT_FALSE(rig.state.m_bPlaying);
  EXPECT_EQ(rig.state.m_nFastMode.load(), 0);
  EXPECT_EQ(doc.GetPlayCursor(), 700);
  for (float x : rig.Pull(100)) ASSERT_EQ(x, 0.0f);
  ASSERT_TRUE(rig.transport.Pause(&doc)); // not playing: Play
  EXPECT_TRUE(rig.state.m_bPlaying);
  EXPECT_EQ(rig.Channel(rig.Pull(1), 0)[0], PlaybackDoc::Ramp(700, 0));
}

TEST(TransportTest, WindCommandsToggleAndSwitch)
{
  Rig rig;
  PlaybackDoc doc(100000, 1);
  doc.SetPlayCursor(5000);
  ASSERT_TRUE(rig.transport.Rewind(&doc));
  EXPECT_EQ(rig.state.m_nFastMode.load(), 1);
  EXPECT_TRUE(rig.state.m_bPlaying);
  EXPECT_EQ(doc.GetPlayPosition(), 5000.0); // Play set the start first
  rig.Pull(100);
  ASSERT_TRUE(rig.transport.FastForward(&doc)); // already winding: no restart
  EXPECT_EQ(rig.state.m_nFastMode.load(), 2);
  EXPECT_EQ(doc.GetPlayPosition(), 4700.0);
  ASSERT_TRUE(rig.transport.FastForward(&doc));
  EXPECT_EQ(rig.state.m_nFastMode.load(), 0);
  EXPECT_EQ(doc.GetPlayPosition(), 4700.0); // playback continues from there
  ASSERT_TRUE(rig.transport.FastForward(&doc)); // from 0: Play restarts at the cursor
  EXPECT_EQ(rig.state.m_nFastMode.load(), 2);
  EXPECT_EQ(doc.GetPlayPosition(), 4700.0); // the jump moved the play cursor too
}

TEST(TransportTest, OutputThatDoesNotOpenLeavesTheTransportStopped)
{
  Rig rig;
  PlaybackDoc doc(1000, 1);
  rig.driver->FailNextStart("Invalid argument");
  EXPECT_FALSE(rig.transport.Rewind(&doc));
  EXPECT_FALSE(rig.state.m_bPlaying);
  EXPECT_EQ(rig.state.m_nFastMode.load(), 0);
  EXPECT_FALSE(rig.output->IsRunning());
  EXPECT_EQ(rig.output->GetLastError(), "Fake output: Invalid argument");
  EXPECT_TRUE(rig.transport.Play(&doc)); // the next Play tries again
  EXPECT_TRUE(rig.state.m_bPlaying);
}

TEST(TransportTest, LostDeviceStopsTheTransportOnce)
{
  Rig rig;
  PlaybackDoc doc(1000, 1);
  doc.SetPlayCursor(10);
  ASSERT_TRUE(rig.transport.Play(&doc));
  EXPECT_FALSE(rig.transport.HandleDeviceLost());
  rig.driver->Lose("No such device");
  EXPECT_TRUE(rig.transport.HandleDeviceLost());
  EXPECT_FALSE(rig.state.m_bPlaying);
  EXPECT_FALSE(rig.output->IsRunning());
  EXPECT_EQ(doc.GetEditorCursor(), 10);
  EXPECT_EQ(doc.m_nStoppedCalls, 1);
  EXPECT_EQ(rig.output->GetLastError(), "Fake output: No such device");
  EXPECT_FALSE(rig.transport.HandleDeviceLost());
  EXPECT_EQ(doc.m_Wave.GetFrameCount(), 1000);
}

// Cut and undo on the playing sound, under the lock, while the fake
// driver's thread renders it: the sound comes back bit for bit and the
// render routine never reads outside it (the sanitizer build checks).
TEST(TransportStressTest, CutAndUndoWhilePlaying)
{
  Rig rig;
  PlaybackDoc doc(20000, 2);
  CWave original;
  ASSERT_TRUE(original.CopyFrom(doc.m_Wave));
  rig.state.m_bLoop = true;
  ASSERT_TRUE(rig.transport.Play(&doc));
  rig.driver->RunThread(256);
  for (int cycle = 0; cycle < 200; ++cycle) {
    const int a = (cycle * 997) % 19000;
    const int b = a + 500 + cycle;
    CWave cut;
    {
      std::lock_guard<std::recursive_mutex> lock(rig.state.m_csSampleData);
      ASSERT_TRUE(doc.m_Wave.CopyRange(&cut, a, b));
      ASSERT_TRUE(doc.m_Wave.Delete(a, b));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    {
      std::lock_guard<std::recursive_mutex> lock(rig.state.m_csSampleData);
      ASSERT_TRUE(doc.m_Wave.Insert(cut, a));
    }
  }
  const long long pulled = rig.driver->GetPulledBlocks();
  rig.output->Stop();
  EXPECT_GT(pulled, 0);
  ASSERT_EQ(doc.m_Wave.GetFrameCount(), original.GetFrameCount());
  for (int64_t i = 0; i < original.GetSampleCount(); ++i)
    ASSERT_EQ(doc.m_Wave.m_pSamples[i], original.m_pSamples[i]) << "sample " << i;
}

} // namespace
