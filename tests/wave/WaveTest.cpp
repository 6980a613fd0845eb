/*
 * Checks the CWave object itself: its initial state, creating, resizing and copying sounds,
 * channel flags, sample layout, and swapping in a newly built sound. A recurring question is which
 * state belongs to the sound and which to the object. Samples, format, markers, loops and
 * automation are replaced along with the sound, while the channel enable flags and extra chunks
 * stay with the object. Refused calls are checked for leaving the old contents as they were.
 */
#include "wave/Wave.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Wave, ANewSoundIsATenthOfASecondOfMonoSilence)
{
  CWave wave;
  EXPECT_EQ(wave.GetChannelCount(), 1);
  EXPECT_EQ(wave.GetSampleRate(), 44100);
  EXPECT_EQ(wave.GetBitsPerSample(), 16);
  EXPECT_EQ(wave.GetFormatTag(), 1);
  ASSERT_EQ(wave.GetFrameCount(), 4410);
  for (int f = 0; f < 4410; ++f)
    ASSERT_EQ(wave.GetSample(f, 0), 0.0f);
  EXPECT_STREQ(wave.GetFileName(), "~tmp.wav");
  EXPECT_TRUE(wave.IsChannelEnabled(0));
  // None of the next three indexes is a channel of a mono sound, and asking about them gives false
  // rather than failing.
  EXPECT_FALSE(wave.IsChannelEnabled(1));
  EXPECT_FALSE(wave.IsChannelEnabled(-1));
  EXPECT_FALSE(wave.IsChannelEnabled(16));
  EXPECT_FALSE(wave.m_Progress);
  EXPECT_EQ(wave.m_pMarkerClipboard, nullptr);
}

TEST(Wave, CreateRefusesWhatItCannotHoldAndChangesNothing)
{
  struct Case {
    int channels, bits, frames, format;
  };
  // Each row breaks one rule while its other values are acceptable: too many channels, no channel,
  // 12 bits, format 2, a negative frame count, 4 bits.
  const Case refused[] = {{17, 16, 10, 1}, {0, 16, 10, 1}, {1, 12, 10, 1},
                          {1, 16, 10, 2},  {1, 16, -1, 1}, {2, 4, 10, 1}};
  for (const Case& c : refused) {
    CWave wave;
    // A nonzero sample in the default sound, so that a refused Create which had already cleared
    // the buffer would be noticed.
    wave.SetSample(7, 0, 0.25f);
    EXPECT_FALSE(wave.Create(22050, c.channels, c.bits, c.frames, c.format))
        << c.channels << "/" << c.bits << "/" << c.frames << "/" << c.format;
    EXPECT_EQ(wave.GetFrameCount(), 4410);
    EXPECT_EQ(wave.GetSampleRate(), 44100);
    EXPECT_EQ(wave.GetSample(7, 0), 0.25f);
  }
}

TEST(Wave, CreateMakesSilenceAndClearsTheChunkClassesButNotFlagsOrExtraChunks)
{
  CWave wave;
  wave.SetSample(3, 0, 0.5f);
  wave.m_Markers.AddAt(5);
  wave.m_Loops.SetSingleLoop(1, 2);
  wave.m_Automation.SetLength(4410);
  wave.m_Automation.AddChannel();
  wave.m_ChannelEnable[3] = 0;
  wave.AddChunk("VANE", "x", 1);
  // Four channels are needed here so that channel 3 exists; otherwise IsChannelEnabled(3) could be
  // false just for being out of range, whatever its flag.
  ASSERT_TRUE(wave.Create(48000, 4, 24, 100, 1));
  EXPECT_EQ(wave.GetFrameCount(), 100);
  EXPECT_EQ(wave.GetChannelCount(), 4);
  for (int64_t i = 0; i < wave.GetSampleCount(); ++i)
    ASSERT_EQ(wave.m_pSamples[i], 0.0f);
  EXPECT_EQ(wave.m_Markers.GetCount(), 0);
  EXPECT_FALSE(wave.m_Loops.HasLoops());
  EXPECT_FALSE(wave.m_Automation.IsActive());
  EXPECT_FALSE(wave.IsChannelEnabled(3)) << "flags survive";
  EXPECT_EQ(wave.m_Chunks.GetCount(), 1);

  // Zero frames is a valid size: Create succeeds, but there is no buffer, so m_pSamples is null.
  ASSERT_TRUE(wave.Create(44100, 2, 24, 0, 3));
  EXPECT_EQ(wave.GetFrameCount(), 0);
  EXPECT_EQ(wave.m_pSamples, nullptr);
  EXPECT_EQ(wave.GetFormatTag(), 3);
}

// The first argument is the mode, the second the channel. The calls build on one another's result,
// so their order matters.
TEST(Wave, ChannelEnableModes)
{
  CWave wave;
  ASSERT_TRUE(wave.Create(44100, 4, 16, 10, 1));
  // Mode 1 leaves the given channel as the only one enabled.
  wave.SetChannelEnable(1, 2);
  for (int c = 0; c < 4; ++c)
    EXPECT_EQ(wave.IsChannelEnabled(c), c == 2) << c;
  wave.SetChannelEnable(0, 7);
  EXPECT_FALSE(wave.IsChannelEnabled(0)) << "channel 7 is out of range: nothing changes";
  wave.SetChannelEnable(5, 0);
  EXPECT_FALSE(wave.IsChannelEnabled(0)) << "mode 5 does not exist";
  wave.SetChannelEnable(4, 0);
  EXPECT_TRUE(wave.IsChannelEnabled(0));
  wave.m_ChannelEnable[1] = 7;
  wave.SetChannelEnable(4, 1);
  EXPECT_EQ(wave.m_ChannelEnable[1], 1) << "toggle turns any value but 1 into 1";
  // Mode 2 switches a single channel off, and mode 3 switches it on again.
  wave.SetChannelEnable(2, 2);
  EXPECT_FALSE(wave.IsChannelEnabled(2));
  wave.SetChannelEnable(3, 2);
  EXPECT_TRUE(wave.IsChannelEnabled(2));
  // Channel 3 has been off since the mode 1 call; the others were already switched back on.
  wave.SetChannelEnable(0, 3);
  for (int c = 0; c < 4; ++c)
    EXPECT_TRUE(wave.IsChannelEnabled(c));
}

TEST(Wave, CopyFromTakesSoundAndChunksButKeepsOwnFlagsAndExtras)
{
  CWave source;
  ASSERT_TRUE(source.Create(32000, 2, 8, 50, 1));
  source.SetSample(49, 1, -0.75f);
  source.m_Markers.Add(10, "m");
  source.m_Loops.SetSingleLoop(3, 30);
  source.m_Automation.SetLength(50);
  source.m_Automation.AddChannel();
  source.m_Automation.AddChannel();
  source.SetFileName("/music/a.wav");
  CWave target;
  // The target starts out mono. Its flag for channel 1 only shows once the copy has made it
  // stereo, which is what the check near the end relies on.
  target.m_ChannelEnable[1] = 0;
  target.AddChunk("VANE", "v", 1);
  ASSERT_TRUE(target.CopyFrom(source));
  EXPECT_EQ(target.GetFrameCount(), 50);
  EXPECT_EQ(target.GetChannelCount(), 2);
  EXPECT_EQ(target.GetSampleRate(), 32000);
  EXPECT_EQ(target.GetBitsPerSample(), 8);
  EXPECT_EQ(target.GetSample(49, 1), -0.75f);
  // The name is not copied, so the target still has its default one. SwapSound, in contrast, does
  // carry the name across.
  EXPECT_STREQ(target.GetFileName(), "~tmp.wav");
  EXPECT_EQ(target.m_Markers.GetPosition(0), 10);
  EXPECT_STREQ(target.m_Markers.GetName(0), "m");
  int start = 0, end = 0;
  target.m_Loops.GetFirstLoop(start, end);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 30);
  EXPECT_TRUE(target.m_Automation.IsActive());
  EXPECT_FALSE(target.IsChannelEnabled(1));
  EXPECT_EQ(target.m_Chunks.GetCount(), 1);
}

TEST(Wave, ExtendGrowsWithSilence)
{
  CWave wave;
  // The last frame before the growth, to show that the old sound stays intact right up to the seam
  // at 4410.
  wave.SetSample(4409, 0, 1.0f);
  EXPECT_TRUE(wave.Extend(0));
  EXPECT_EQ(wave.GetFrameCount(), 4410);
  EXPECT_FALSE(wave.Extend(-5));
  EXPECT_EQ(wave.GetFrameCount(), 4410);
  ASSERT_TRUE(wave.Extend(100));
  EXPECT_EQ(wave.GetFrameCount(), 4510);
  EXPECT_EQ(wave.GetSample(4409, 0), 1.0f);
  for (int f = 4410; f < 4510; ++f)
    ASSERT_EQ(wave.GetSample(f, 0), 0.0f) << f;
}

TEST(Wave, AllocZeroFillsGrowthAndRefusesAbsurdSizesUnchanged)
{
  CWave wave;
  wave.SetSample(0, 0, 0.5f);
  // Shrinks to 10 samples, then grows to 2000. Sample 0 must survive both steps, and everything
  // from index 10 on must be zero. The buffer is read directly because the frame count no longer
  // matches its size.
  ASSERT_TRUE(wave.Alloc(10, 1));
  ASSERT_TRUE(wave.Alloc(1000, 2));
  EXPECT_EQ(wave.m_pSamples[0], 0.5f);
  for (int i = 10; i < 2000; ++i)
    ASSERT_EQ(wave.m_pSamples[i], 0.0f) << i;
  float* before = wave.m_pSamples;
  // 2^40 frames of 16 channels would take 2^46 bytes as floats. The shift starts from an int64_t
  // because 40 is too far for a 32-bit int.
  EXPECT_FALSE(wave.Alloc(int64_t{1} << 40, 16));
  EXPECT_FALSE(wave.Alloc(100, 17));
  EXPECT_FALSE(wave.Alloc(100, 0));
  // The same pointer as before shows that the refused calls neither freed nor moved the buffer.
  EXPECT_EQ(wave.m_pSamples, before);
  EXPECT_EQ(wave.m_pSamples[0], 0.5f);
  EXPECT_EQ(wave.GetFrameCount(), 4410) << "Alloc never changes the frame count";
  // A size of zero succeeds and releases the buffer.
  EXPECT_TRUE(wave.Alloc(0, 1));
  EXPECT_EQ(wave.m_pSamples, nullptr);
}

TEST(Wave, SampleAccessIsInterleaved)
{
  CWave wave;
  ASSERT_TRUE(wave.Create(44100, 3, 16, 4, 1));
  wave.SetSample(2, 1, 0.125f);
  // The index is frame * channel count + channel, here 7 of the 12 samples.
  EXPECT_EQ(wave.m_pSamples[2 * 3 + 1], 0.125f);
  EXPECT_EQ(wave.GetSample(2, 1), 0.125f);
  EXPECT_EQ(wave.GetSampleCount(), 12);
}

TEST(Wave, SwappingSoundsMovesTheSamplesButNotTheFlagsChunksOrCallbacks)
{
  CWave document;
  ASSERT_TRUE(document.Create(22050, 1, 8, 10, 1));
  document.SetFileName("old.wav");
  document.m_Markers.Add(3, "old");
  document.SetChannelEnable(2, 0);
  // The 8 bytes are the seven characters plus the terminating zero.
  document.AddChunk("VANE", "1.3.0.0", 8);
  auto progress = [](float, void*) {};
  document.m_Progress = {progress, &document};

  CWave scratch;
  // Takes over the document's sample rate and progress callback but none of its frames or markers.
  // Create then replaces that rate with the new sound's own.
  scratch.BeginScratch(document);
  EXPECT_EQ(scratch.GetFrameCount(), 0);
  EXPECT_EQ(scratch.GetSampleRate(), 22050);
  EXPECT_EQ(scratch.m_Markers.GetCount(), 0);
  EXPECT_EQ(scratch.m_Progress.pfn, document.m_Progress.pfn) << "a reader reports to the document's dialog";
  ASSERT_TRUE(scratch.Create(48000, 2, 24, 5, 1));
  scratch.SetSample(4, 1, 0.75f);
  scratch.SetFileName("new.wav");
  // Cleared so that the check on the document's callback after the swap would fail if SwapSound
  // exchanged callbacks too.
  scratch.m_Progress = {};
  // Must be saved before the swap, since afterwards scratch points to the document's old samples.
  const float* newSamples = scratch.m_pSamples;

  document.SwapSound(scratch);
  EXPECT_EQ(document.m_pSamples, newSamples) << "no copy of the samples";
  EXPECT_EQ(document.GetFrameCount(), 5);
  EXPECT_EQ(document.GetChannelCount(), 2);
  EXPECT_EQ(document.GetSampleRate(), 48000);
  EXPECT_EQ(document.GetBitsPerSample(), 24);
  EXPECT_EQ(document.GetSample(4, 1), 0.75f);
  EXPECT_STREQ(document.GetFileName(), "new.wav");
  EXPECT_EQ(document.m_Markers.GetCount(), 0);
  EXPECT_FALSE(document.IsChannelEnabled(0)) << "the enable flags stay";
  EXPECT_EQ(document.m_Chunks.GetCount(), 1) << "the extra chunks stay";
  EXPECT_TRUE(document.m_Progress) << "the callbacks stay";

  // The exchange works both ways: scratch now holds the old sound with its name and marker, and
  // the document's former buffer is owned there.
  EXPECT_EQ(scratch.GetFrameCount(), 10);
  EXPECT_EQ(scratch.GetChannelCount(), 1);
  EXPECT_STREQ(scratch.GetFileName(), "old.wav");
  EXPECT_EQ(scratch.m_Markers.GetCount(), 1);
}
