// The render routine on the fake driver: routing, loops, stops, rate
// stepping, the envelope, clip and master volume, peaks, fast mode, the
// tried lock and the seek request.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "tests/engine/PlaybackFixtures.h"

using test::PlaybackDoc;
using test::Rig;

namespace {

// Starts doc playing from position with the transport flags as Play
// leaves them.
void PlayFrom(Rig& rig, PlaybackDoc& doc, double position)
{
  // Sets the state directly instead of calling Play, so a test can choose a position that Play
  // would not, such as a negative one. A failing ASSERT leaves only this helper, not the test that
  // called it.
  ASSERT_TRUE(rig.output->Start());
  rig.state.m_pPlayingDoc = &doc;
  doc.SetPlayPosition(position);
  // Set last, so that the document and its position are in place before playing is switched on.
  rig.state.m_bPlaying = true;
}

float Clipped(float x) { return x > 0.999f ? 0.999f : (x < -0.999f ? -0.999f : x); }

// A route is the index of the sound's channel that an output plays, with -1 for none. The expected
// sources are given apart from the routes because a mono sound, a missing channel or a disabled
// one changes the result.
struct RoutingCase {
  int channels;
  int route0;
  int route1;
  int disabled; // channel disabled in the sound, -1 for none
  int source0;  // expected source of output 0 and 1, -1 silent
  int source1;
};

class RoutingTest : public ::testing::TestWithParam<RoutingCase> {};

TEST_P(RoutingTest, EachOutputPlaysItsSourceChannelOrSilence)
{
  const RoutingCase& row = GetParam();
  Rig rig;
  PlaybackDoc doc(500, row.channels);
  // Zero switches the channel off in the sound itself; the routing still points to it.
  if (row.disabled >= 0) doc.m_Wave.m_ChannelEnable[row.disabled] = 0;
  rig.state.m_nRouting[0] = row.route0;
  rig.state.m_nRouting[1] = row.route1;
  PlayFrom(rig, doc, 10);
  const std::vector<float> block = rig.Pull(64);
  const int sources[2] = {row.source0, row.source1};
  for (int out = 0; out < 2; ++out) {
    const std::vector<float> channel = rig.Channel(block, out);
    for (int i = 0; i < 64; ++i) {
      // Ramp gives the value the test sound holds at a frame and channel, so an exact match proves
      // both the right frame and the right channel.
      const float expected = sources[out] < 0 ? 0.0f : PlaybackDoc::Ramp(10 + i, sources[out]);
      ASSERT_EQ(channel[i], expected) << "output " << out << " frame " << i;
    }
  }
}

// Mono is the special case: route 1 does not exist in a one-channel sound, yet output 1 plays
// channel 0. In a stereo sound a route past the last channel is silent. The last row disables the
// only channel of a mono sound, which silences both outputs.
INSTANTIATE_TEST_SUITE_P(Tables, RoutingTest,
                         ::testing::Values(RoutingCase{2, 0, 1, -1, 0, 1},   // stereo as is
                                           RoutingCase{2, 1, 0, -1, 1, 0},   // swapped
                                           RoutingCase{1, 0, 1, -1, 0, 0},   // mono on both outputs
                                           RoutingCase{2, -1, 1, -1, -1, 1}, // routed to nothing
                                           RoutingCase{2, 0, 5, -1, 0, -1},  // past the last channel
                                           RoutingCase{2, 0, 1, 1, 0, -1},   // disabled channel
                                           RoutingCase{1, 1, 1, 0, -1, -1}));

TEST(RenderTest, LoopWithoutSelectionLoopsTheWholeFile)
{
  Rig rig;
  PlaybackDoc doc(10, 1);
  rig.state.m_bLoop = true;
  PlayFrom(rig, doc, 0);
  // 25 frames over a sound of 10 make two whole passes and 5 frames of a third, so the position
  // ends at 5.
  const std::vector<float> left = rig.Channel(rig.Pull(25), 0);
  for (int i = 0; i < 25; ++i) ASSERT_EQ(left[i], PlaybackDoc::Ramp(i % 10, 0)) << "frame " << i;
  EXPECT_TRUE(rig.state.m_bPlaying);
  EXPECT_EQ(doc.GetPlayPosition(), 5.0);
}

TEST(RenderTest, LoopWithSelectionJumpsFromPastTheEndToTheStart)
{
  Rig rig;
  PlaybackDoc doc(100, 1);
  doc.SetSelection(25, 23); // either order, both ends inclusive
  rig.state.m_bLoop = true;
  PlayFrom(rig, doc, 23);
  const std::vector<float> left = rig.Channel(rig.Pull(10), 0);
  // Both ends are played, so the loop is 3 frames long and frame 25 is followed directly by 23,
  // all within one block.
  const int expected[10] = {23, 24, 25, 23, 24, 25, 23, 24, 25, 23};
  for (int i = 0; i < 10; ++i) ASSERT_EQ(left[i], PlaybackDoc::Ramp(expected[i], 0)) << "frame " << i;
}

// A looping play whose position an edit left past the shortened sound
// goes on from the loop's start; without a loop it ends.
struct ShortenedCase {
  bool loop;
  int selectionStart; // -1 for no selection
  int selectionStop;
  int position;
  int firstFrame; // expected first frame, -1 for silence and an end
};

class ShortenedSoundTest : public ::testing::TestWithParam<ShortenedCase> {};

TEST_P(ShortenedSoundTest, APositionPastTheEndWrapsOnlyInALoop)
{
  const ShortenedCase& row = GetParam();
  Rig rig;
  PlaybackDoc doc(100, 1);
  if (row.selectionStart >= 0) doc.SetSelection(row.selectionStart, row.selectionStop);
  rig.state.m_bLoop = row.loop;
  PlayFrom(rig, doc, row.position);
  const std::vector<float> left = rig.Channel(rig.Pull(4), 0);
  // The ending cases have no frame to compare: the whole block must be zeros, and playing must be
  // switched off.
  if (row.firstFrame < 0) {
    EXPECT_FALSE(rig.state.m_bPlaying);
    for (float x : left) EXPECT_EQ(x, 0.0f);
    return;
  }
  EXPECT_TRUE(rig.state.m_bPlaying);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(left[i], PlaybackDoc::Ramp(row.firstFrame + i, 0)) << "frame " << i;
}

// The sound has 100 frames and the position is 150. A loop that starts inside the sound gives a
// frame to return to, even if its end lies outside, as with 20 to 300. A loop from 120 has none,
// so it ends like a play without a loop.
INSTANTIATE_TEST_SUITE_P(Tables, ShortenedSoundTest,
                         ::testing::Values(ShortenedCase{true, -1, -1, 150, 0},   // whole-sound loop
                                           ShortenedCase{true, 20, 60, 150, 20},  // loop inside the sound
                                           ShortenedCase{true, 20, 300, 150, 20}, // loop end past the sound
                                           ShortenedCase{true, 120, 300, 150, -1}, // loop wholly past it
                                           ShortenedCase{false, -1, -1, 150, -1},
                                           ShortenedCase{false, 20, 300, 150, -1}));

TEST(RenderTest, SelectionWithoutLoopEndsAndRepeatsItsLastFrame)
{
  Rig rig;
  PlaybackDoc doc(5000, 2);
  // Both ends count, so 1000 to 1999 is 1000 frames. The other 1048 frames of the block hold the
  // value of frame 1999, unlike the end of the sound, which is followed by zeros.
  doc.SetSelection(1000, 1999);
  PlayFrom(rig, doc, 1000);
  const std::vector<float> block = rig.Pull(2048);
  const std::vector<float> left = rig.Channel(block, 0);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(left[i], PlaybackDoc::Ramp(1000 + i, 0)) << "frame " << i;
  for (int i = 1000; i < 2048; ++i) ASSERT_EQ(left[i], PlaybackDoc::Ramp(1999, 0)) << "frame " << i;
  EXPECT_FALSE(rig.state.m_bPlaying);
  EXPECT_TRUE(rig.state.m_bPlaybackEnded);
  EXPECT_TRUE(rig.transport.TakeRedrawRequest());
  // Taking the request clears it, so one ending asks for one redraw.
  EXPECT_FALSE(rig.transport.TakeRedrawRequest());
  // The held value lasts only to the end of that block; the next one is silent.
  for (float x : rig.Pull(2048)) ASSERT_EQ(x, 0.0f);
}

TEST(RenderTest, PlayFromStartIgnoresSelectionAndLoop)
{
  Rig rig;
  PlaybackDoc doc(300, 1);
  doc.SetSelection(10, 20);
  rig.state.m_bLoop = true;
  ASSERT_TRUE(rig.transport.PlayFromStart(&doc));
  // 256 frames run from 0 through the selection's end at 20 without a jump back, though the loop
  // is on.
  const std::vector<float> left = rig.Channel(rig.Pull(256), 0);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(left[i], PlaybackDoc::Ramp(i, 0)) << "frame " << i;
}

TEST(RenderTest, TheLastBlockEndsInZerosAndStopsPlaying)
{
  Rig rig;
  PlaybackDoc doc(100, 2);
  PlayFrom(rig, doc, 0);
  const std::vector<float> block = rig.Pull(256);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(block[2 * i], PlaybackDoc::Ramp(i, 0));
  // The block has 512 interleaved samples, and the 100 frames of the sound fill the first 200.
  for (size_t i = 200; i < block.size(); ++i) ASSERT_EQ(block[i], 0.0f) << "sample " << i;
  EXPECT_FALSE(rig.state.m_bPlaying);
}

// step is the distance the position moves for each output frame: docRate / deviceRate when
// resampling, otherwise 1 whatever the rates are.
struct RateCase {
  int docRate;
  int deviceRate;   // what the device really runs at
  bool resampling;
  double step;
};

class RateTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(RateTest, PositionStepsByDocumentRateOverTheRealDeviceRate)
{
  const RateCase& row = GetParam();
  Rig rig;
  // The reported format has to be set before PlayFrom starts the output. A step worked out from
  // the configured 44100 instead of the reported 48000 would fail the third row.
  rig.driver->SetReportedFormat(row.deviceRate, 256); // configured 44100
  rig.state.m_bRealTimeResampling = row.resampling;
  PlaybackDoc doc(4000, 1, row.docRate);
  PlayFrom(rig, doc, 0);
  const std::vector<float> left = rig.Channel(rig.Pull(1000), 0);
  // The expected position is summed step by step and cut to a whole frame, without interpolation.
  // At 0.5 the frames are 0, 0, 1, 1; at 44100 / 48000 = 0.91875 the first three positions 0,
  // 0.91875 and 1.8375 play frames 0, 0 and 1.
  double pos = 0.0;
  for (int i = 0; i < 1000; ++i, pos += row.step)
    ASSERT_EQ(left[i], PlaybackDoc::Ramp(static_cast<int64_t>(pos), 0)) << "frame " << i;
  EXPECT_DOUBLE_EQ(doc.GetPlayPosition(), pos);
}

INSTANTIATE_TEST_SUITE_P(Rates, RateTest,
                         ::testing::Values(RateCase{22050, 44100, true, 0.5},  // each sample twice
                                           RateCase{22050, 44100, false, 1.0}, // double speed
                                           RateCase{44100, 48000, true, 44100.0 / 48000.0},
                                           RateCase{48000, 48000, true, 1.0}));

TEST(RenderTest, EnvelopeShapesTheSoundAndZeroGainIsExactSilence)
{
  Rig rig;
  PlaybackDoc doc(1000, 2);
  CVolumeAutomation& envelope = doc.m_Wave.m_Automation;
  // The envelope gets its length and one channel for each channel of the sound before any point is
  // set. SetPointValue takes the point, the channel and the value.
  envelope.SetLength(1000);
  ASSERT_TRUE(envelope.AddChannel());
  ASSERT_TRUE(envelope.AddChannel());
  // A point's value is not the gain itself: 0.25 plays as 0.5. With the same value at both ends
  // the gain stays flat, so each frame can be compared exactly.
  envelope.SetPointValue(0, 0, 0.25f); // left: gain 0.5 at the start...
  envelope.SetPointValue(1, 0, 0.25f); // ...and the end
  envelope.SetPointValue(0, 1, 0.0f);  // right: silent
  envelope.SetPointValue(1, 1, 0.0f);
  PlayFrom(rig, doc, 0);
  const std::vector<float> block = rig.Pull(500);
  for (int i = 0; i < 500; ++i) {
    ASSERT_EQ(block[2 * i], PlaybackDoc::Ramp(i, 0) * 0.5f) << "frame " << i;
    ASSERT_EQ(block[2 * i + 1], 0.0f) << "frame " << i;
  }
  // With the envelope switched off, the right channel is heard again, and the position has moved
  // on through the silent part to 500.
  rig.state.m_bPlayVolumeAutomation = false;
  const std::vector<float> plain = rig.Pull(10);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(plain[2 * i + 1], PlaybackDoc::Ramp(500 + i, 1));
}

TEST(RenderTest, ClipsBeforeTheMasterVolumeAndPeaksSeeTheSignalBeforeIt)
{
  Rig rig;
  PlaybackDoc doc(10, 2);
  doc.m_Wave.SetSample(0, 0, 1.5f);
  doc.m_Wave.SetSample(0, 1, -0.25f);
  rig.state.m_fGeneralVolume = 0.5f;
  PlayFrom(rig, doc, 0);
  // A single frame, so the peaks can come only from the two samples set above. On the left 1.5 is
  // clipped to 0.999 and then halved to 0.4995; clipping after the volume would give 0.75.
  const std::vector<float> block = rig.Pull(1);
  EXPECT_EQ(block[0], 0.999f * 0.5f);
  EXPECT_FLOAT_EQ(block[0], 0.4995f);
  EXPECT_EQ(block[1], -0.125f);
  // The peaks are taken after the clip but before the master volume, and as absolute values: 0.999
  // and 0.25, not 0.4995 and 0.125.
  EXPECT_EQ(rig.state.m_fOutputPeaks[0].load(), 0.999f);
  EXPECT_EQ(rig.state.m_fOutputPeaks[1].load(), 0.25f);
  EXPECT_EQ(Clipped(-7.0f), -0.999f);
}

TEST(RenderTest, WithoutPlayingDocumentTheOutputIsSilentAndPeaksStay)
{
  Rig rig;
  ASSERT_TRUE(rig.output->Start());
  // Playing is on but no document is set, so the routine must not follow the null pointer. It
  // leaves the peaks alone instead of clearing them.
  rig.state.m_bPlaying = true;
  rig.state.m_fOutputPeaks[0] = 0.125f;
  for (float x : rig.Pull(300)) ASSERT_EQ(x, 0.0f);
  EXPECT_EQ(rig.state.m_fOutputPeaks[0].load(), 0.125f);
  EXPECT_EQ(rig.state.m_fOutputPeaks[1].load(), 0.0f);
}

TEST(RenderTest, StoppedDocumentIsSilentAndKeepsItsPosition)
{
  Rig rig;
  PlaybackDoc doc(1000, 2);
  PlayFrom(rig, doc, 40);
  rig.state.m_bPlaying = false;
  for (float x : rig.Pull(100)) ASSERT_EQ(x, 0.0f);
  // A silent block must not take the waiting position, or the next play would lose its start at
  // 40.
  EXPECT_TRUE(doc.HasPositionRequest());
  rig.state.m_bPlaying = true;
  EXPECT_EQ(rig.Channel(rig.Pull(1), 0)[0], PlaybackDoc::Ramp(40, 0));
}

TEST(RenderTest, BusyLockGivesSilenceAndKeepsThePosition)
{
  Rig rig;
  PlaybackDoc doc(1000, 2);
  PlayFrom(rig, doc, 0);
  rig.Pull(100);
  ASSERT_EQ(doc.GetPlayPosition(), 100.0);
  doc.SetPlayPosition(300.0); // a seek waiting for the next block
  std::atomic<bool> held{false}, release{false};
  // The lock has to be held by another thread: the mutex is recursive, so a try from the thread
  // that owns it would succeed. Waiting for held makes sure the lock is taken before the block is
  // pulled.
  std::thread editor([&] {
    std::lock_guard<std::recursive_mutex> lock(rig.state.m_csSampleData);
    held = true;
    while (!release) std::this_thread::yield();
  });
  while (!held) std::this_thread::yield();
  for (float x : rig.Pull(100)) ASSERT_EQ(x, 0.0f);
  // The block that found the lock busy neither takes the seek nor moves the position, so 300 is
  // still waiting once the lock is free.
  EXPECT_EQ(doc.GetPlayPosition(), 300.0);
  EXPECT_TRUE(rig.state.m_bPlaying);
  release = true;
  editor.join();
  EXPECT_EQ(rig.Channel(rig.Pull(1), 0)[0], PlaybackDoc::Ramp(300, 0));
}

TEST(PlayPositionTest, SeekDuringABlockSurvivesTheBlocksEnd)
{
  PlaybackDoc doc(1000, 1);
  doc.SetPlayPosition(100.0);
  // Taking the start consumes the request. From here until StoreBlockEnd, a new SetPlayPosition
  // counts as a later seek.
  EXPECT_EQ(doc.TakeBlockStart(), 100.0);
  doc.SetPlayPosition(700.0); // the user seeks while that block renders
  // 2148 is where the block from 100 would end after 2048 frames. A seek is pending, so this value
  // is dropped; with none pending, as with 720 below, it is stored.
  doc.StoreBlockEnd(2148.0);
  EXPECT_EQ(doc.GetPlayPosition(), 700.0);
  EXPECT_EQ(doc.TakeBlockStart(), 700.0);
  doc.StoreBlockEnd(720.0);
  EXPECT_EQ(doc.GetPlayPosition(), 720.0);
  EXPECT_EQ(doc.TakeBlockStart(), 720.0);
}

TEST(RenderTest, SeekThroughTheTransportIsTakenByTheNextBlock)
{
  Rig rig;
  PlaybackDoc doc(3000, 1);
  PlayFrom(rig, doc, 0);
  rig.Pull(256);
  // The seek comes between two blocks, so the next one starts exactly at 2000, and after 4 frames
  // the editor cursor follows to 2004.
  doc.SetPlayPosition(2000.0);
  const std::vector<float> left = rig.Channel(rig.Pull(4), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(left[i], PlaybackDoc::Ramp(2000 + i, 0));
  EXPECT_EQ(doc.GetEditorCursor(), 2004);
}

TEST(RenderTest, NoReadOutsideTheSound)
{
  Rig rig;
  PlaybackDoc doc(50, 1);
  // The block covers positions -3 to 2. The three before the sound are silent, play goes on
  // through them, and frame 0 comes at its proper place.
  PlayFrom(rig, doc, -3.0);
  const std::vector<float> left = rig.Channel(rig.Pull(6), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(left[i], 0.0f) << "frame " << i;
  for (int i = 3; i < 6; ++i) EXPECT_EQ(left[i], PlaybackDoc::Ramp(i - 3, 0)) << "frame " << i;

  // Far more than a 32-bit frame number can hold; the result must still be silence and an end of
  // playing.
  doc.SetPlayPosition(1e12);
  for (float x : rig.Pull(8)) ASSERT_EQ(x, 0.0f);
  EXPECT_FALSE(rig.state.m_bPlaying);
}

TEST(RenderTest, SoundWithoutFramesIsSilenceAndStops)
{
  Rig rig;
  PlaybackDoc doc(0, 2);
  PlayFrom(rig, doc, 0);
  for (float x : rig.Pull(64)) ASSERT_EQ(x, 0.0f);
  EXPECT_FALSE(rig.state.m_bPlaying);
}

// Mode 1 winds back, 2 winds forward and 0 is off. modeAfter tells whether the block reached an
// edge, which switches winding off.
struct FastCase {
  int mode;
  int frameCount;
  double start;
  double expected; // position after one 2048-frame block
  int modeAfter;
};

class FastModeTest : public ::testing::TestWithParam<FastCase> {};

TEST_P(FastModeTest, EachBlockPlaysThenJumpsAndStopsAtTheEdges)
{
  const FastCase& row = GetParam();
  Rig rig;
  PlaybackDoc doc(row.frameCount, 1);
  doc.SetSelection(7, 7); // collapsed onto the position by the jump
  // The jump is the speed times the frames of the block, here 4 * 2048 = 8192, and it is added
  // after the 2048 frames have been played.
  rig.state.m_nForwardRewindSpeed = 4;
  PlayFrom(rig, doc, row.start);
  rig.state.m_nFastMode = row.mode;
  rig.Pull(2048);
  EXPECT_EQ(doc.GetPlayPosition(), row.expected);
  EXPECT_EQ(rig.state.m_nFastMode.load(), row.modeAfter);
  EXPECT_EQ(doc.GetPlayCursor(), static_cast<int>(row.expected));
  EXPECT_EQ(doc.GetEditorCursor(), static_cast<int>(row.expected));
  // The play cursor, the editor cursor and both selection ends all follow the jump, so a later
  // Play starts where winding left off.
  EXPECT_EQ(doc.GetSelectionStart(), static_cast<int>(row.expected));
  EXPECT_EQ(doc.GetSelectionStop(), static_cast<int>(row.expected));
  EXPECT_TRUE(rig.transport.TakeRedrawRequest());
}

// In the second row 3000 + 2048 - 8192 is below 0 and is held at 0. In the fourth, 10240 is past
// the sound and is held at 9999, the last valid frame and not the frame count. A sound without
// frames stays at 0 and ends winding in either direction.
INSTANTIATE_TEST_SUITE_P(Jumps, FastModeTest,
                         ::testing::Values(FastCase{1, 100000, 20000, 20000 + 2048 - 8192, 1}, // 6144 back net
                                           FastCase{1, 100000, 3000, 0, 0},       // stops at the start
                                           FastCase{2, 100000, 0, 2048 + 8192, 2}, // 10240 per block
                                           FastCase{2, 10000, 0, 9999, 0},        // stops at the last frame
                                           FastCase{2, 0, 0, 0, 0},               // nothing to wind
                                           FastCase{1, 0, 0, 0, 0}));

TEST(RenderTest, FastModeRunsWhileStoppedOnThePlayingDocument)
{
  Rig rig;
  PlaybackDoc doc(100000, 1);
  PlayFrom(rig, doc, 50000);
  rig.Pull(16);
  rig.state.m_bPlaying = false;
  rig.state.m_nFastMode = 1;
  for (float x : rig.Pull(1000)) ASSERT_EQ(x, 0.0f);
  // While stopped, only the jump counts: 4 * 1000 frames back from 50016, without adding the 1000
  // frames of the silent block.
  EXPECT_EQ(doc.GetPlayPosition(), 50016.0 - 4000.0);
}

// Splitting the same stretch into other block sizes gives the same samples:
// the position carries over exactly between blocks (looped selection at a
// fractional rate ratio).
TEST(RenderTest, BlockSizesDoNotChangeTheOutput)
{
  // Each call builds its own rig and document, so nothing carries over between the runs. The step
  // is 22050 / 44100 = 0.5, so the 878 selected frames take 1756 output frames and 5000 frames
  // pass the loop's end twice.
  auto render = [](const std::vector<int>& sizes) {
    Rig rig;
    rig.driver->SetReportedFormat(44100, 256);
    PlaybackDoc doc(3000, 2, 22050);
    doc.SetSelection(100, 977);
    rig.state.m_bLoop = true;
    PlayFrom(rig, doc, 100);
    std::vector<float> all;
    for (int size : sizes) {
      const std::vector<float> block = rig.Pull(size);
      all.insert(all.end(), block.begin(), block.end());
    }
    return all;
  };
  const std::vector<float> whole = render({5000});
  // The sizes add up to 5000 again, so the jumps back fall at other places inside the blocks.
  EXPECT_EQ(render({1, 13, 813, 4096, 77}), whole);
  // A block of no frames must leave the position as it is.
  EXPECT_EQ(render({0, 2500, 0, 2500}), whole);
  // With one frame to a block, the position is stored and taken again at each single step, so a
  // rounded fraction would show at once.
  std::vector<int> ones(5000, 1);
  EXPECT_EQ(render(ones), whole);
}

TEST(RenderTest, CountsPastTheContractAreLimited)
{
  // The output has 20 channels, and a frame of the pulled block is 20 samples wide. Only the first
  // two carry the sound; the rest must be written as zeros, not left as they were.
  Rig rig(20);
  PlaybackDoc doc(9000, 2);
  PlayFrom(rig, doc, 0);
  const std::vector<float> block = rig.Pull(5000);
  for (int i = 0; i < 5000; ++i) {
    ASSERT_EQ(block[20 * i], PlaybackDoc::Ramp(i, 0)) << "frame " << i;
    for (int c = 2; c < 20; ++c) ASSERT_EQ(block[20 * i + c], 0.0f);
  }
  float* pointers[16] = {};
  // The pointers are null and the array has 16 entries, so the channel count must be limited
  // before it is read and null entries must be skipped. The frames are limited to 4096, and the
  // position moves on by that much, though the sound ends at 9000.
  rig.transport.Render(pointers, 100000, 99); // straight calls are clamped too
  EXPECT_EQ(doc.GetPlayPosition(), 5000.0 + 4096.0);
}

} // namespace
