/*
 * Exercises the editing calls of CWave: deleting, copying, cropping, inserting, appending and
 * mixing frames. A typical test fills a sound with values that encode frame and channel, runs one
 * edit, then compares frame count, samples, markers, loops and automation points with positions
 * worked out by hand. Samples alone would not do, because one edit has to shift the four kinds of
 * data together, and they follow different rules at the edit frame. Refusal tests plant a marker
 * or a known sample first, so that a half-done edit shows. The helpers at the top read marker,
 * loop and point positions back into plain values for comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ByteFile.h"
#include "wave/Wave.h"

namespace {

// The sample a test sound holds at (frame, channel): exact in a float and
// different for every frame and channel, so a moved frame shows where it
// came from.
float Tag(int64_t frame, int channel)
{
  // Frame 40, channel 1 gives 641. The scheme holds for up to 16 channels and for frames below
  // 2^20, where the result still fits the 24 bits a float stores exactly. Frame 0 of channel 0
  // gives 0, the same as silence, so that one sample cannot tell the two apart.
  return static_cast<float>(frame * 16 + channel);
}

// The default arguments describe a 16-bit sound with format tag 1. Nearly all the values lie far
// above 1.0, which suits tests that compare samples exactly and never play them.
void MakeSound(CWave& wave, int channels, int frames, int bits = 16, int format = 1)
{
  // A failed ASSERT returns from this helper only; the calling test runs on and fails at its own
  // checks.
  ASSERT_TRUE(wave.Create(44100, channels, bits, frames, format));
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      wave.SetSample(f, c, Tag(f, c));
}

// Positions come back in the list's own order, unsorted. Expected vectors such as {160, 50, 10}
// therefore check the order of the markers as well as their places.
std::vector<int> MarkerPositions(const CWave& wave)
{
  std::vector<int> positions;
  for (int i = 0; i < wave.m_Markers.GetCount(); ++i)
    positions.push_back(wave.m_Markers.GetPosition(i));
  return positions;
}

// Both ends start at -1, which is no frame of a sound, so a range that was not filled in cannot
// pass for a real loop.
struct LoopRange {
  int start = -1, end = -1;
};

LoopRange Loop(const CWave& wave, int i)
{
  LoopRange loop;
  wave.m_Loops.GetLoopRange(i, loop.start, loop.end);
  return loop;
}

// The channel comes second in GetPointPosition, after the point's index. The lists include the
// points at the first and last frame, which a channel has even when the test inserted none.
std::vector<int> PointPositions(const CWave& wave, int channel)
{
  std::vector<int> positions;
  for (int i = 0; i < wave.m_Automation.GetPointCount(channel); ++i)
    positions.push_back(wave.m_Automation.GetPointPosition(i, channel));
  return positions;
}

// Turns on automation with one reset channel per sound channel.
void ActivateAutomation(CWave& wave)
{
  // Starting from Clear means the channels added below are the whole set, so channel c of the
  // automation belongs to channel c of the sound.
  wave.m_Automation.Clear();
  wave.m_Automation.SetLength(wave.GetFrameCount());
  for (int c = 0; c < wave.GetChannelCount(); ++c)
    ASSERT_TRUE(wave.m_Automation.AddChannel());
}

}  // namespace

// --- Delete -------------------------------------------------------------

TEST(WaveDelete, RemovesTheInclusiveRangeInEitherOrderAndMovesTheRestDown)
{
  // Both pairs name frames 30 to 39, ten frames with both ends counted, so 100 becomes 90 and the
  // old frame 40 lands on 30.
  for (const auto& [a, b] : {std::pair{30, 39}, std::pair{39, 30}}) {
    CWave wave;
    MakeSound(wave, 2, 100);
    ASSERT_TRUE(wave.Delete(a, b));
    ASSERT_EQ(wave.GetFrameCount(), 90);
    for (int f = 0; f < 90; ++f)
      for (int c = 0; c < 2; ++c)
        ASSERT_EQ(wave.GetSample(f, c), Tag(f < 30 ? f : f + 10, c)) << f << "/" << c;
  }
}

TEST(WaveDelete, RefusesFramesOutsideTheSoundAndChangesNothing)
{
  // Frame 100 is one past the last frame of a 100-frame sound. The pairs put the bad frame first,
  // second and in both places, so a check of one end alone would let some of them through.
  const std::pair<int, int> refused[] = {{0, 100}, {100, 0}, {-1, 5}, {5, -1}, {100, 100}};
  for (const auto& [a, b] : refused) {
    CWave wave;
    MakeSound(wave, 1, 100);
    wave.m_Markers.AddAt(50);
    EXPECT_FALSE(wave.Delete(a, b)) << a << "," << b;
    EXPECT_EQ(wave.GetFrameCount(), 100);
    EXPECT_EQ(wave.GetSample(99, 0), Tag(99, 0));
    // The marker at 50 lies inside 0 to 100, so it would be lost if the markers were edited before
    // the range was refused.
    EXPECT_EQ(MarkerPositions(wave), std::vector<int>{50});
  }
}

TEST(WaveDelete, EveryFrameLeavesAnEmptySoundWithANullBlock)
{
  CWave wave;
  MakeSound(wave, 2, 100);
  ASSERT_TRUE(wave.Delete(99, 0));
  EXPECT_EQ(wave.GetFrameCount(), 0);
  // The channel count outlives the samples, so code that reads m_pSamples must go by the frame
  // count and not by the channels.
  EXPECT_EQ(wave.m_pSamples, nullptr);
  EXPECT_EQ(wave.GetChannelCount(), 2);
}

TEST(WaveDelete, SingleFrameAtEitherEnd)
{
  CWave wave;
  MakeSound(wave, 1, 10);
  // The last frame goes first, then frame 0. What remains are the original frames 1 to 8, hence
  // the f + 1 below.
  ASSERT_TRUE(wave.Delete(9, 9));
  ASSERT_TRUE(wave.Delete(0, 0));
  ASSERT_EQ(wave.GetFrameCount(), 8);
  for (int f = 0; f < 8; ++f)
    EXPECT_EQ(wave.GetSample(f, 0), Tag(f + 1, 0));
}

TEST(WaveDelete, KeepsMarkersLoopsAndAutomationInStep)
{
  CWave wave;
  MakeSound(wave, 2, 1000);
  // With frames 100 to 199 deleted, the marker before them stays at 50, the one inside at 150 goes
  // and the one after moves from 400 to 300.
  for (int p : {50, 150, 400})
    wave.m_Markers.AddAt(p);
  wave.m_Loops.SetSingleLoop(300, 600);
  ActivateAutomation(wave);
  for (int c = 0; c < 2; ++c) {
    // Point 150 falls in the deleted range and point 300 moves to 200. The closing point goes from
    // 999 to 899, the last frame of the shortened sound.
    ASSERT_TRUE(wave.m_Automation.InsertPoint(150, 0.25f, c, 0));
    ASSERT_TRUE(wave.m_Automation.InsertPoint(300, 0.75f, c, 0));
  }
  ASSERT_TRUE(wave.Delete(100, 199));
  EXPECT_EQ(MarkerPositions(wave), (std::vector<int>{50, 300}));
  EXPECT_EQ(Loop(wave, 0).start, 200);
  EXPECT_EQ(Loop(wave, 0).end, 500);
  EXPECT_EQ(wave.m_Automation.GetLength(), 900);
  for (int c = 0; c < 2; ++c)
    EXPECT_EQ(PointPositions(wave, c), (std::vector<int>{0, 200, 899})) << c;
}

TEST(WaveDelete, ALoopWhoseStartIsDeletedGoes)
{
  CWave wave;
  MakeSound(wave, 1, 1000);
  wave.m_Loops.SetSingleLoop(100, 200);
  // Frame 100, the loop's start, is the last frame deleted. Losing it drops the whole loop
  // although its end at 200 survives; the start is not pulled to a neighbouring frame.
  ASSERT_TRUE(wave.Delete(90, 100));
  EXPECT_FALSE(wave.m_Loops.HasLoops());
}

// --- CopyRange ------------------------------------------------------------

TEST(WaveCopyRange, AllChannelsOfTheRangeWithFormatLoopsAndMarkers)
{
  CWave wave;
  MakeSound(wave, 2, 1000, 24, 1);
  wave.SetSampleRate(48000);
  wave.SetFileName("song.wav");
  // Markers 100 and 250 sit exactly on the ends of the copied range and 5 and 300 outside it, so
  // both the inclusive limits and the filter are tested. One marker alone has a name, to show that
  // names travel with their positions.
  for (int p : {5, 100, 150, 250, 300})
    wave.m_Markers.Add(p, p == 150 ? "verse" : nullptr);
  wave.m_Loops.SetSingleLoop(120, 180);
  wave.m_Loops.m_dwUnityNote = 64;
  ActivateAutomation(wave);

  CWave copy;
  // The destination's flag for channel 1 is off before the copy. Channel 1 must still be copied,
  // since the source's flags choose the channels, and the flag must still be off afterwards.
  copy.m_ChannelEnable[1] = 0;
  ASSERT_TRUE(wave.CopyRange(&copy, 250, 100));
  // 250 - 100 + 1 = 151 frames. Positions in the copy count from its own start, so the loop 120 to
  // 180 becomes 20 to 80.
  EXPECT_EQ(copy.GetFrameCount(), 151);
  EXPECT_EQ(copy.GetChannelCount(), 2);
  EXPECT_EQ(copy.GetSampleRate(), 48000);
  EXPECT_EQ(copy.GetBitsPerSample(), 24);
  EXPECT_EQ(copy.GetFormatTag(), 1);
  // The copy gets a fixed name of its own and not the source's "song.wav".
  EXPECT_STREQ(copy.GetFileName(), "~tmp.wav");
  for (int f = 0; f < 151; ++f)
    for (int c = 0; c < 2; ++c)
      ASSERT_EQ(copy.GetSample(f, c), Tag(f + 100, c));
  EXPECT_EQ(MarkerPositions(copy), (std::vector<int>{0, 50, 150}));
  EXPECT_STREQ(copy.m_Markers.GetName(1), "verse");
  ASSERT_TRUE(copy.m_Loops.HasLoops());
  EXPECT_EQ(Loop(copy, 0).start, 20);
  EXPECT_EQ(Loop(copy, 0).end, 80);
  EXPECT_EQ(copy.m_Loops.m_dwUnityNote, 64u);
  // The source's automation was switched on above, so this shows that an envelope is left behind
  // by a copy.
  EXPECT_FALSE(copy.m_Automation.IsActive());
  EXPECT_EQ(copy.m_ChannelEnable[1], 0) << "the destination's flags are its own";
  EXPECT_EQ(wave.GetFrameCount(), 1000) << "the source is untouched";
}

TEST(WaveCopyRange, OnlyTheEnabledChannelsInChannelOrder)
{
  CWave wave;
  MakeSound(wave, 4, 100);
  // The channel is the second argument. These two calls switch off channels 0 and 2, which leaves
  // 1 and 3 to become channels 0 and 1 of the copy.
  wave.SetChannelEnable(2, 0);
  wave.SetChannelEnable(2, 2);
  CWave copy;
  ASSERT_TRUE(wave.CopyRange(&copy, 10, 19));
  ASSERT_EQ(copy.GetChannelCount(), 2);
  ASSERT_EQ(copy.GetFrameCount(), 10);
  for (int f = 0; f < 10; ++f) {
    EXPECT_EQ(copy.GetSample(f, 0), Tag(f + 10, 1));
    EXPECT_EQ(copy.GetSample(f, 1), Tag(f + 10, 3));
  }
}

TEST(WaveCopyRange, RefusalsLeaveTheDestinationAsItWas)
{
  struct Case {
    const char* what;
    int a, b;
    int bits, format;
    bool disableAll;
  };
  const Case refused[] = {
      {"end past the sound", 10, 100, 16, 1, false},
      {"negative start", -1, 10, 16, 1, false},
      {"every channel disabled", 10, 20, 16, 1, true},
  };
  for (const Case& c : refused) {
    CWave wave;
    MakeSound(wave, 2, 100);
    wave.SetFormatTag(c.format);
    wave.SetBitsPerSample(c.bits);
    if (c.disableAll) {
      wave.SetChannelEnable(2, 0);
      wave.SetChannelEnable(2, 1);
    }
    CWave copy;
    // The copy is a default-constructed sound with 4410 frames, as checked below. The single 0.5
    // marks its contents, so recreating it before refusing would show even if the length came out
    // the same.
    copy.SetSample(3, 0, 0.5f);
    EXPECT_FALSE(wave.CopyRange(&copy, c.a, c.b)) << c.what;
    EXPECT_EQ(copy.GetFrameCount(), 4410) << c.what;
    EXPECT_EQ(copy.GetSample(3, 0), 0.5f) << c.what;
  }
  CWave wave;
  MakeSound(wave, 1, 100);
  EXPECT_FALSE(wave.CopyRange(nullptr, 0, 10));
  EXPECT_FALSE(wave.CopyRange(&wave, 0, 10)) << "a sound cannot be recreated from itself";
  EXPECT_EQ(wave.GetFrameCount(), 100);
}

TEST(WaveCopyRange, DecodedFormatsAreCopiedAs16BitPcm)
{
  struct Case {
    int bits, format;
  };
  // Tag and bit depth are set after the samples are in place and only relabel the sound, whose
  // samples stay floats. The copy therefore holds equal values and differs in its description
  // alone. Tag 1 with 24 bits, by contrast, is kept by the copy test further up.
  for (const Case& c : {Case{8, 7}, Case{8, 6}, Case{4, 2}}) {
    CWave wave;
    MakeSound(wave, 2, 100);
    wave.SetFormatTag(c.format);
    wave.SetBitsPerSample(c.bits);
    CWave copy;
    ASSERT_TRUE(wave.CopyRange(&copy, 10, 19)) << c.format;
    EXPECT_EQ(copy.GetFormatTag(), 1) << c.format;
    EXPECT_EQ(copy.GetBitsPerSample(), 16) << c.format;
    ASSERT_EQ(copy.GetFrameCount(), 10);
    EXPECT_EQ(copy.GetSample(0, 1), wave.GetSample(10, 1)) << c.format;
  }
}

// --- Insert -----------------------------------------------------------------

TEST(WaveInsert, SameChannelCountGoesBeforeTheInsertionFrame)
{
  CWave wave;
  MakeSound(wave, 2, 100);
  CWave source;
  ASSERT_TRUE(source.Create(44100, 2, 16, 3, 1));
  // The source holds -1 to -6, values Tag cannot give, so an inserted frame is never mistaken for
  // one of the sound's own.
  for (int f = 0; f < 3; ++f)
    for (int c = 0; c < 2; ++c)
      source.SetSample(f, c, -1.0f - static_cast<float>(f * 2 + c));
  ASSERT_TRUE(wave.Insert(source, 40));
  ASSERT_EQ(wave.GetFrameCount(), 103);
  for (int f = 0; f < 103; ++f)
    for (int c = 0; c < 2; ++c) {
      // Frames 40 to 42 come from the source, and the old frame 40 is now 43. Reading Tag(f - 3,
      // c) from there on proves that nothing was overwritten.
      const float expected = f < 40   ? Tag(f, c)
                             : f < 43 ? -1.0f - static_cast<float>((f - 40) * 2 + c)
                                      : Tag(f - 3, c);
      ASSERT_EQ(wave.GetSample(f, c), expected) << f << "/" << c;
    }
}

TEST(WaveInsert, MonoSourceFillsEveryChannelAndMovesMarkersAfterTheFrame)
{
  CWave wave;
  MakeSound(wave, 2, 200);
  // Added out of order on purpose: the list must keep its order while positions change. Only
  // markers beyond frame 50 move, so 60 becomes 160 and 50 stays, although the sample that was at
  // frame 50 is now at 150.
  wave.m_Markers.AddAt(60);
  wave.m_Markers.AddAt(50);
  wave.m_Markers.AddAt(10);
  CWave source;
  ASSERT_TRUE(source.Create(44100, 1, 16, 100, 1));
  // The added half keeps these values apart from the whole numbers Tag gives.
  for (int f = 0; f < 100; ++f)
    source.SetSample(f, 0, 0.5f + static_cast<float>(f));
  ASSERT_TRUE(wave.Insert(source, 50));
  ASSERT_EQ(wave.GetFrameCount(), 300);
  for (int f = 50; f < 150; ++f) {
    ASSERT_EQ(wave.GetSample(f, 0), 0.5f + static_cast<float>(f - 50));
    ASSERT_EQ(wave.GetSample(f, 1), 0.5f + static_cast<float>(f - 50));
  }
  EXPECT_EQ(wave.GetSample(49, 1), Tag(49, 1));
  EXPECT_EQ(wave.GetSample(150, 1), Tag(50, 1));
  EXPECT_EQ(MarkerPositions(wave), (std::vector<int>{160, 50, 10})) << "a marker on the frame stays";
}

TEST(WaveInsert, SourceMarkersComeAlongAndItsLoopsOnlyIntoASoundWithoutLoops)
{
  CWave source;
  MakeSound(source, 1, 20);
  source.m_Markers.Add(5, "hit");
  source.m_Loops.SetSingleLoop(2, 8);
  source.m_Loops.m_dwUnityNote = 70;
  source.m_Loops.m_dwManufacturer = 9;

  CWave plain;
  MakeSound(plain, 1, 100);
  plain.m_Markers.AddAt(80);
  // The sound's own marker moves by the source's 20 frames, from 80 to 100. The source's marker is
  // added behind it in the list at 30 + 5 = 35, and its loop 2 to 8 arrives as 32 to 38.
  ASSERT_TRUE(plain.Insert(source, 30));
  EXPECT_EQ(MarkerPositions(plain), (std::vector<int>{100, 35}));
  EXPECT_STREQ(plain.m_Markers.GetName(1), "hit");
  ASSERT_EQ(plain.m_Loops.GetLoopCount(), 1);
  EXPECT_EQ(Loop(plain, 0).start, 32);
  EXPECT_EQ(Loop(plain, 0).end, 38);
  // The other loop fields come along with the loop, and in the second half of the test stay behind
  // with it.
  EXPECT_EQ(plain.m_Loops.m_dwUnityNote, 70u);
  EXPECT_EQ(plain.m_Loops.m_dwManufacturer, 9u);

  CWave looped;
  MakeSound(looped, 1, 100);
  looped.m_Loops.SetSingleLoop(10, 90);
  looped.m_Loops.m_dwUnityNote = 50;
  // The loop spans the insertion frame, so its start stays and its end moves by 20. The inserted
  // frames become part of the loop.
  ASSERT_TRUE(looped.Insert(source, 30));
  ASSERT_EQ(looped.m_Loops.GetLoopCount(), 1);
  EXPECT_EQ(Loop(looped, 0).start, 10) << "before the insertion frame";
  EXPECT_EQ(Loop(looped, 0).end, 110) << "after it";
  EXPECT_EQ(looped.m_Loops.m_dwUnityNote, 50u);
}

TEST(WaveInsert, ActiveAutomationStretchesAndIgnoresTheSourceEnvelope)
{
  CWave wave;
  MakeSound(wave, 2, 1000);
  ActivateAutomation(wave);
  // One point lies on the insertion frame and stays at 400; the other lies after it and moves by
  // 50 to 650. Both have the value 0.25, which makes the stretch between them flat, and GainAt
  // gives 0.5 there.
  ASSERT_TRUE(wave.m_Automation.InsertPoint(400, 0.25f, 0, 0));
  ASSERT_TRUE(wave.m_Automation.InsertPoint(600, 0.25f, 0, 0));
  CWave source;
  MakeSound(source, 2, 50);
  ActivateAutomation(source);
  // If the source's envelope were copied, this point would turn up at 410 in the list of channel
  // 0.
  ASSERT_TRUE(source.m_Automation.InsertPoint(10, 0.0f, 0, 0));
  ASSERT_TRUE(wave.Insert(source, 400));
  EXPECT_EQ(wave.m_Automation.GetLength(), 1050);
  EXPECT_EQ(PointPositions(wave, 0), (std::vector<int>{0, 400, 650, 1049}));
  EXPECT_EQ(PointPositions(wave, 1), (std::vector<int>{0, 1049}));
  EXPECT_FLOAT_EQ(wave.m_Automation.GainAt(500, 0), 0.5f) << "inserted frames get the envelope's gain";
}

TEST(WaveInsert, IntoAnEmptySoundCopiesTheSourceUnderTheOldName)
{
  CWave wave;
  // Channels, rate, bits and tag all differ from the source's, so each check below shows whether
  // the value came from the source. The file name is the one thing kept.
  ASSERT_TRUE(wave.Create(8000, 2, 16, 0, 1));
  wave.SetFileName("/music/empty.wav");
  CWave source;
  MakeSound(source, 1, 30, 24, 3);
  source.SetSampleRate(96000);
  source.m_Markers.AddAt(7);
  ASSERT_TRUE(wave.Insert(source, 12345)) << "the insertion frame does not matter then";
  EXPECT_STREQ(wave.GetFileName(), "/music/empty.wav");
  EXPECT_EQ(wave.GetChannelCount(), 1);
  EXPECT_EQ(wave.GetFrameCount(), 30);
  EXPECT_EQ(wave.GetSampleRate(), 96000);
  EXPECT_EQ(wave.GetBitsPerSample(), 24);
  EXPECT_EQ(wave.GetFormatTag(), 3);
  EXPECT_EQ(wave.GetSample(29, 0), Tag(29, 0));
  EXPECT_EQ(MarkerPositions(wave), std::vector<int>{7});
}

TEST(WaveInsert, RefusalsChangeNothing)
{
  struct Case {
    const char* what;
    int sourceChannels, sourceFrames, at;
  };
  // The source must be mono or match the channel count, hence three channels into two fails. Frame
  // 100 equals the length and is refused here, while InsertSilence, InsertFloatFile and Append can
  // all add at the end.
  const Case refused[] = {
      {"at the end (insert needs a frame to go before)", 2, 10, 100},
      {"negative frame", 2, 10, -1},
      {"empty source", 2, 0, 10},
      {"other channel count", 3, 10, 10},
  };
  for (const Case& c : refused) {
    CWave wave;
    MakeSound(wave, 2, 100);
    wave.m_Markers.AddAt(50);
    CWave source;
    MakeSound(source, c.sourceChannels, c.sourceFrames);
    EXPECT_FALSE(wave.Insert(source, c.at)) << c.what;
    EXPECT_EQ(wave.GetFrameCount(), 100) << c.what;
    EXPECT_EQ(wave.GetSample(99, 1), Tag(99, 1)) << c.what;
    EXPECT_EQ(MarkerPositions(wave), std::vector<int>{50}) << c.what;
  }
  CWave wave;
  MakeSound(wave, 1, 100);
  // Inserting a sound into itself is refused, whereas MixPaste accepts it.
  EXPECT_FALSE(wave.Insert(wave, 10));
  EXPECT_EQ(wave.GetFrameCount(), 100);
}

// --- MixPaste ---------------------------------------------------------------

TEST(WaveMixPaste, PastTheEndGrowsWithSilenceAndHalvesTheSource)
{
  CWave wave;
  ASSERT_TRUE(wave.Create(44100, 1, 16, 1000, 1));
  for (int f = 0; f < 1000; ++f)
    wave.SetSample(f, 0, 0.25f);
  CWave source;
  ASSERT_TRUE(source.Create(44100, 1, 16, 100, 1));
  // Steps of 1/64 halved are steps of 1/128, and both are exact in a float, so the sums can be
  // compared without a tolerance.
  for (int f = 0; f < 100; ++f)
    source.SetSample(f, 0, static_cast<float>(f) / 64.0f);
  // The paste covers frames 950 to 1049. Its first 50 frames add to the existing 0.25 and the
  // other 50 land on new silence: i = 49 gives 0.25 + 49/128, i = 50 only 50/128.
  ASSERT_TRUE(wave.MixPaste(source, 950, 0.5f));
  ASSERT_EQ(wave.GetFrameCount(), 1050);
  EXPECT_EQ(wave.GetSample(949, 0), 0.25f);
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(wave.GetSample(950 + i, 0), 0.25f + static_cast<float>(i) / 128.0f) << i;
  for (int i = 50; i < 100; ++i)
    EXPECT_EQ(wave.GetSample(950 + i, 0), static_cast<float>(i) / 128.0f) << i;
}

TEST(WaveMixPaste, AddsInDoubleWithoutClipping)
{
  CWave wave;
  ASSERT_TRUE(wave.Create(44100, 2, 16, 4, 1));
  CWave source;
  ASSERT_TRUE(source.Create(44100, 2, 16, 2, 1));
  wave.SetSample(1, 0, 0.9f);
  wave.SetSample(1, 1, 1.0f);
  source.SetSample(0, 0, 0.9f);
  // Its product with 0.7 rounded to a float first would make the sum 1.5.
  const float b = 748983.0f / 1048576.0f;
  source.SetSample(0, 1, b);
  source.SetSample(1, 0, -0.1f);
  // Source frames 0 and 1 fall on frames 1 and 2, so frames 0 and 3 must keep their silence.
  ASSERT_TRUE(wave.MixPaste(source, 1, 0.7f));
  EXPECT_EQ(wave.GetSample(1, 0), static_cast<float>(0.9f + static_cast<double>(0.9f) * 0.7f))
      << "beyond 1.0: no clipping";
  EXPECT_GT(wave.GetSample(1, 0), 1.0f);
  // The product is about 0.5 + 8.7e-8. Floats just above 0.5 are 6e-8 apart, so rounding it early
  // gives 0.5 + 6e-8; added to 1.0 that is a tie, which falls back to 1.5. Kept in double until
  // the end, the sum rounds up to the next float above 1.5.
  EXPECT_EQ(wave.GetSample(1, 1), static_cast<float>(1.0 + static_cast<double>(b) * 0.7f));
  EXPECT_NE(wave.GetSample(1, 1), 1.5f);
  EXPECT_EQ(wave.GetSample(2, 0), static_cast<float>(static_cast<double>(-0.1f) * 0.7f));
  EXPECT_EQ(wave.GetSample(0, 0), 0.0f);
  EXPECT_EQ(wave.GetSample(3, 1), 0.0f);
}

TEST(WaveMixPaste, ClampsTheStartAndBringsMarkersAndLoopsWithoutMovingOwnMarkers)
{
  CWave wave;
  MakeSound(wave, 1, 100);
  wave.m_Markers.AddAt(40);
  CWave source;
  // The source's samples are left silent, so the mixes below change positions and length but not
  // the sound's own values.
  ASSERT_TRUE(source.Create(44100, 1, 16, 10, 1));
  source.m_Markers.Add(3, "mix");
  source.m_Loops.SetSingleLoop(1, 4);
  ASSERT_TRUE(wave.MixPaste(source, -20, 1.0f)) << "a negative start is frame 0";
  EXPECT_EQ(wave.GetFrameCount(), 100);
  EXPECT_EQ(MarkerPositions(wave), (std::vector<int>{40, 3}));
  EXPECT_STREQ(wave.m_Markers.GetName(1), "mix");
  EXPECT_EQ(Loop(wave, 0).start, 1);

  // The start becomes frame 99, not 100, so the ten frames overlap the last one and the length is
  // 99 + 10 = 109. The source's marker lands on 99 + 3 = 102.
  ASSERT_TRUE(wave.MixPaste(source, 500, 1.0f)) << "a start past the end is the last frame";
  EXPECT_EQ(wave.GetFrameCount(), 109);
  EXPECT_EQ(MarkerPositions(wave), (std::vector<int>{40, 3, 102}));
  EXPECT_EQ(Loop(wave, 0).start, 1) << "a sound with a loop keeps its own";
  EXPECT_EQ(wave.GetSample(99, 0), Tag(99, 0));
}

TEST(WaveMixPaste, ActiveAutomationFollowsTheNewEnd)
{
  CWave wave;
  MakeSound(wave, 2, 100);
  ActivateAutomation(wave);
  ASSERT_TRUE(wave.m_Automation.InsertPoint(50, 0.0f, 1, 0));
  CWave source;
  MakeSound(source, 2, 30);
  // 90 + 30 = 120, so the sound grows by 20 frames. The closing point moves from 99 to 119 and the
  // inner point stays at 50, as a mix shifts nothing.
  ASSERT_TRUE(wave.MixPaste(source, 90, 1.0f));
  EXPECT_EQ(wave.m_Automation.GetLength(), 120);
  EXPECT_EQ(PointPositions(wave, 0), (std::vector<int>{0, 119}));
  EXPECT_EQ(PointPositions(wave, 1), (std::vector<int>{0, 50, 119}));
}

TEST(WaveMixPaste, IntoItselfUsesTheFramesAsTheyWere)
{
  CWave wave;
  MakeSound(wave, 2, 10);
  // Each frame has to be read before the mix changes it. Frame 6 of channel 1 should be 97 + 49 =
  // 146; reading frame 3 after its own mix would give 50 in place of 49 and so 147.
  ASSERT_TRUE(wave.MixPaste(wave, 3, 1.0f));
  ASSERT_EQ(wave.GetFrameCount(), 13);
  for (int f = 0; f < 13; ++f)
    for (int c = 0; c < 2; ++c) {
      const float own = f < 10 ? Tag(f, c) : 0.0f;
      const float pasted = f >= 3 ? Tag(f - 3, c) : 0.0f;
      ASSERT_EQ(wave.GetSample(f, c), own + pasted) << f << "/" << c;
    }
}

TEST(WaveMixPaste, RefusesAnEmptySoundAndAnotherChannelCount)
{
  CWave empty;
  ASSERT_TRUE(empty.Create(44100, 1, 16, 0, 1));
  CWave source;
  MakeSound(source, 1, 10);
  // Unlike Insert, which turns an empty sound into a copy of the source, a mix needs existing
  // frames.
  EXPECT_FALSE(empty.MixPaste(source, 0, 1.0f));
  EXPECT_EQ(empty.GetFrameCount(), 0);

  CWave stereo;
  MakeSound(stereo, 2, 10);
  EXPECT_FALSE(stereo.MixPaste(source, 0, 1.0f)) << "mono is not spread here";
  EXPECT_EQ(stereo.GetSample(0, 0), Tag(0, 0));
}

TEST(WaveMixPasteAtMarkers, PastesOncePerMarkerPresentAtTheStart)
{
  CWave wave;
  ASSERT_TRUE(wave.Create(44100, 1, 16, 100, 1));
  wave.m_Markers.AddAt(60);
  wave.m_Markers.AddAt(10);
  CWave source;
  ASSERT_TRUE(source.Create(44100, 1, 16, 5, 1));
  for (int f = 0; f < 5; ++f)
    source.SetSample(f, 0, 1.0f);
  source.m_Markers.AddAt(2);
  // The marker count must be fixed before the first paste, as each paste adds a marker of its own.
  // The pastes run in list order, at 60 and then 10, which puts 62 before 12.
  ASSERT_TRUE(wave.MixPasteAtMarkers(source, 0.5f));
  EXPECT_EQ(MarkerPositions(wave), (std::vector<int>{60, 10, 62, 12}))
      << "the pasted markers are not pasted at";
  // Two pastes of five frames at 0.5 add up to 5.0. The sum over the whole sound catches a further
  // paste wherever it might land.
  float total = 0.0f;
  for (int f = 0; f < 100; ++f)
    total += wave.GetSample(f, 0);
  EXPECT_EQ(total, 5.0f);
  EXPECT_EQ(wave.GetSample(10, 0), 0.5f);
  EXPECT_EQ(wave.GetSample(64, 0), 0.5f);
  EXPECT_EQ(wave.GetSample(65, 0), 0.0f);
}

TEST(WaveMixPasteAtMarkers, Refusals)
{
  CWave wave;
  MakeSound(wave, 2, 100);
  CWave source;
  MakeSound(source, 2, 5);
  EXPECT_FALSE(wave.MixPasteAtMarkers(source, 1.0f)) << "no marker";
  // Added only now, so that the two refusals below cannot be put down to a missing marker.
  wave.m_Markers.AddAt(5);
  CWave mono;
  MakeSound(mono, 1, 5);
  EXPECT_FALSE(wave.MixPasteAtMarkers(mono, 1.0f)) << "other channel count";
  EXPECT_FALSE(wave.MixPasteAtMarkers(wave, 1.0f)) << "itself";
  EXPECT_EQ(wave.GetSample(5, 0), Tag(5, 0));
  EXPECT_EQ(wave.m_Markers.GetCount(), 1);
}

// --- InsertFloatFile --------------------------------------------------------

namespace {

// A file of raw little-endian floats.
std::string FloatFile(const test::TempDir& dir, const std::vector<float>& values)
{
  // EXPECT is used below because ASSERT returns without a value and would not compile in a
  // function that returns a string. The file name is fixed, so one folder holds one such file.
  test::Bytes bytes;
  for (float v : values)
    bytes.F32(v);
  const std::string path = dir.File("undo.raw");
  EXPECT_TRUE(test::WriteFile(path, bytes.Data()));
  return path;
}

}  // namespace

TEST(WaveInsertFloatFile, InsertsInterleavedFramesAndMovesWhatLiesAfter)
{
  test::TempDir dir;
  // Six floats make three stereo frames, left and right in turn.
  const std::string path = FloatFile(dir, {0.5f, -0.5f, 0.25f, -0.25f, 0.125f, -0.125f});
  CWave wave;
  MakeSound(wave, 2, 10);
  wave.m_Markers.AddAt(4);
  wave.m_Markers.AddAt(5);
  wave.m_Loops.SetSingleLoop(4, 8);
  ActivateAutomation(wave);
  ASSERT_TRUE(wave.m_Automation.InsertPoint(6, 0.25f, 0, 0));
  // The insert is at frame 4 and three frames long. The marker and the loop start on 4 stay, while
  // marker 5, loop end 8, point 6 and the closing point 9 each move by 3.
  ASSERT_TRUE(wave.InsertFloatFile(path.c_str(), 4, 3));
  ASSERT_EQ(wave.GetFrameCount(), 13);
  const float inserted[3][2] = {{0.5f, -0.5f}, {0.25f, -0.25f}, {0.125f, -0.125f}};
  for (int f = 0; f < 13; ++f)
    for (int c = 0; c < 2; ++c) {
      const float expected = f < 4 ? Tag(f, c) : f < 7 ? inserted[f - 4][c] : Tag(f - 3, c);
      ASSERT_EQ(wave.GetSample(f, c), expected) << f << "/" << c;
    }
  EXPECT_EQ(MarkerPositions(wave), (std::vector<int>{4, 8}));
  EXPECT_EQ(Loop(wave, 0).start, 4);
  EXPECT_EQ(Loop(wave, 0).end, 11);
  EXPECT_EQ(wave.m_Automation.GetLength(), 13);
  EXPECT_EQ(PointPositions(wave, 0), (std::vector<int>{0, 9, 12}));
  EXPECT_EQ(PointPositions(wave, 1), (std::vector<int>{0, 12}));
}

TEST(WaveInsertFloatFile, AppendsAtTheEndAndFillsAnEmptySound)
{
  test::TempDir dir;
  const std::string path = FloatFile(dir, {0.75f, -0.75f});
  CWave wave;
  MakeSound(wave, 1, 3);
  // A position equal to the frame count is valid here and appends.
  ASSERT_TRUE(wave.InsertFloatFile(path.c_str(), 3, 2));
  ASSERT_EQ(wave.GetFrameCount(), 5);
  EXPECT_EQ(wave.GetSample(2, 0), Tag(2, 0));
  EXPECT_EQ(wave.GetSample(3, 0), 0.75f);
  EXPECT_EQ(wave.GetSample(4, 0), -0.75f);

  CWave empty;
  ASSERT_TRUE(empty.Create(44100, 2, 16, 0, 1));
  // The same two floats that made two mono frames now make one stereo frame: the count is in
  // frames, and the sound's channel count decides how many floats are read.
  ASSERT_TRUE(empty.InsertFloatFile(path.c_str(), 0, 1));
  ASSERT_EQ(empty.GetFrameCount(), 1);
  EXPECT_EQ(empty.GetSample(0, 0), 0.75f);
  EXPECT_EQ(empty.GetSample(0, 1), -0.75f);
}

TEST(WaveInsertFloatFile, AShortFileGivesSilenceForTheRestAndFalse)
{
  test::TempDir dir;
  const std::string path = FloatFile(dir, {0.5f, 0.25f, 0.125f});
  CWave wave;
  MakeSound(wave, 2, 4);
  wave.m_Markers.AddAt(3);
  // Three stereo frames need six floats and the file has three. The half-read frame keeps its
  // 0.125 and the rest is 0. False does not mean unchanged here: the frames are in and the marker
  // has moved from 3 to 6, so a caller must look at the frame count to tell this from a refusal.
  EXPECT_FALSE(wave.InsertFloatFile(path.c_str(), 1, 3));
  ASSERT_EQ(wave.GetFrameCount(), 7) << "the insert is done";
  const float inserted[3][2] = {{0.5f, 0.25f}, {0.125f, 0.0f}, {0.0f, 0.0f}};
  for (int f = 1; f < 4; ++f)
    for (int c = 0; c < 2; ++c)
      EXPECT_EQ(wave.GetSample(f, c), inserted[f - 1][c]) << f << "/" << c;
  EXPECT_EQ(wave.GetSample(4, 0), Tag(1, 0));
  EXPECT_EQ(MarkerPositions(wave), std::vector<int>{6});
}

TEST(WaveInsertFloatFile, RefusalsChangeNothing)
{
  test::TempDir dir;
  const std::string path = FloatFile(dir, {0.5f, 0.25f});
  struct Case {
    const char* what;
    std::string path;
    int at, n;
  };
  // Position 11 is the first invalid one for ten frames, as 10 would append. The missing file and
  // the folder must be noticed before room is made for the new frames, and ten frames plus
  // INT32_MAX no longer fit an int.
  const Case refused[] = {
      {"missing file", dir.File("missing.raw"), 2, 1},
      {"a folder", dir.Path(), 2, 1},
      {"past the end", path, 11, 1},
      {"negative frame", path, -1, 1},
      {"negative count", path, 2, -1},
      {"longer than a sound can be", path, 2, INT32_MAX},
  };
  for (const Case& c : refused) {
    CWave wave;
    MakeSound(wave, 1, 10);
    wave.m_Markers.AddAt(5);
    EXPECT_FALSE(wave.InsertFloatFile(c.path.c_str(), c.at, c.n)) << c.what;
    EXPECT_EQ(wave.GetFrameCount(), 10) << c.what;
    EXPECT_EQ(wave.GetSample(9, 0), Tag(9, 0)) << c.what;
    EXPECT_EQ(MarkerPositions(wave), std::vector<int>{5}) << c.what;
  }
  CWave wave;
  EXPECT_FALSE(wave.InsertFloatFile(nullptr, 0, 1));
}

// --- Crop -------------------------------------------------------------------

TEST(WaveCrop, KeepsTheInclusiveRangeInEitherOrder)
{
  CWave wave;
  MakeSound(wave, 2, 1000);
  wave.m_Markers.AddAt(100);
  wave.m_Markers.AddAt(250);
  wave.m_Loops.SetSingleLoop(210, 290);
  // Frames 200 to 300 remain, 101 of them. The marker at 100 is cut off with the start, and the
  // positions kept drop by 200.
  ASSERT_TRUE(wave.Crop(300, 200));
  ASSERT_EQ(wave.GetFrameCount(), 101);
  for (int f = 0; f < 101; ++f)
    ASSERT_EQ(wave.GetSample(f, 1), Tag(f + 200, 1));
  EXPECT_EQ(MarkerPositions(wave), std::vector<int>{50});
  EXPECT_EQ(Loop(wave, 0).start, 10);
  EXPECT_EQ(Loop(wave, 0).end, 90);
}

TEST(WaveCrop, RangesReachingOutsideTheSound)
{
  // The field first is the original frame expected at position 0 after the call.
  struct Case {
    int a, b;
    bool result;
    int frames, first;
  };
  // Ends outside the sound are cut back to it, where Delete would refuse them: 990 to 5000 keeps
  // the last ten frames. A range with equal ends returns false and leaves the sound whole, though
  // Delete takes a single frame.
  const Case cases[] = {
      {0, 999, true, 1000, 0},   // everything: nothing to delete
      {0, 9, true, 10, 0},       // only the end goes
      {990, 999, true, 10, 990}, // only the start goes
      {990, 5000, true, 10, 990}, {-50, 9, true, 10, 0},
      {5, 5, false, 1000, 0},     {1000, 1200, false, 1000, 0}, // no frame of the sound in the range
      {-9, -1, false, 1000, 0},
  };
  for (const Case& c : cases) {
    CWave wave;
    MakeSound(wave, 1, 1000);
    EXPECT_EQ(wave.Crop(c.a, c.b), c.result) << c.a << "," << c.b;
    ASSERT_EQ(wave.GetFrameCount(), c.frames) << c.a << "," << c.b;
    EXPECT_EQ(wave.GetSample(0, 0), Tag(c.first, 0)) << c.a << "," << c.b;
  }
}

// --- InsertSilence ----------------------------------------------------------

TEST(WaveInsertSilence, ZerosBeforeTheFrameAndMovesWhatLiesAfter)
{
  CWave wave;
  MakeSound(wave, 2, 20);
  wave.m_Markers.AddAt(5);
  wave.m_Markers.AddAt(6);
  wave.m_Loops.SetSingleLoop(5, 10);
  // Frames 5 to 8 become silence. Marker 5 and the loop start stay on the insertion frame, in
  // front of the silence, while marker 6 moves to 10 and the loop end from 10 to 14.
  ASSERT_TRUE(wave.InsertSilence(5, 4));
  ASSERT_EQ(wave.GetFrameCount(), 24);
  for (int f = 0; f < 24; ++f)
    for (int c = 0; c < 2; ++c) {
      const float expected = f < 5 ? Tag(f, c) : f < 9 ? 0.0f : Tag(f - 4, c);
      ASSERT_EQ(wave.GetSample(f, c), expected) << f << "/" << c;
    }
  EXPECT_EQ(MarkerPositions(wave), (std::vector<int>{5, 10}));
  EXPECT_EQ(Loop(wave, 0).start, 5);
  EXPECT_EQ(Loop(wave, 0).end, 14);
}

TEST(WaveInsertSilence, AtTheEndMovesEveryLastAutomationPoint)
{
  CWave wave;
  MakeSound(wave, 2, 100);
  ActivateAutomation(wave);
  ASSERT_TRUE(wave.m_Automation.InsertPoint(90, 0.0f, 0, 0));
  // The closing points sit on frame 99, before the insertion frame 100, so moving only what lies
  // after that frame would leave them behind. They must reach 109 in both channels, while the
  // point at 90 stays.
  ASSERT_TRUE(wave.InsertSilence(100, 10));
  ASSERT_EQ(wave.GetFrameCount(), 110);
  EXPECT_EQ(wave.GetSample(99, 1), Tag(99, 1));
  EXPECT_EQ(wave.GetSample(109, 1), 0.0f);
  EXPECT_EQ(wave.m_Automation.GetLength(), 110);
  EXPECT_EQ(PointPositions(wave, 0), (std::vector<int>{0, 90, 109}));
  EXPECT_EQ(PointPositions(wave, 1), (std::vector<int>{0, 109}));
}

TEST(WaveInsertSilence, IntoAnEmptySound)
{
  CWave wave;
  ASSERT_TRUE(wave.Create(44100, 2, 16, 0, 1));
  ASSERT_TRUE(wave.InsertSilence(0, 3));
  ASSERT_EQ(wave.GetFrameCount(), 3);
  // Goes through the raw block, all six samples of three stereo frames, to show that the new
  // memory is cleared throughout.
  for (int64_t i = 0; i < wave.GetSampleCount(); ++i)
    EXPECT_EQ(wave.m_pSamples[i], 0.0f);
}

TEST(WaveInsertSilence, RefusalsChangeNothing)
{
  // Position 100 is allowed, so 101 is the first one refused. A count of zero counts as a failure
  // and not as an empty success, and INT32_MAX more frames would overflow the length.
  const std::pair<int, int> refused[] = {{101, 1}, {-1, 1}, {10, 0}, {10, -5}, {10, INT32_MAX}};
  for (const auto& [at, n] : refused) {
    CWave wave;
    MakeSound(wave, 1, 100);
    EXPECT_FALSE(wave.InsertSilence(at, n)) << at << "," << n;
    EXPECT_EQ(wave.GetFrameCount(), 100);
    EXPECT_EQ(wave.GetSample(99, 0), Tag(99, 0));
  }
}

namespace {

TEST(WaveAppend, TheSourceBecomesTheNewEndWithItsMarkers)
{
  CWave wave;
  MakeSound(wave, 2, 10);
  wave.m_Markers.AddAt(9);
  CWave source;
  ASSERT_TRUE(source.Create(44100, 1, 16, 5, 1));
  for (int f = 0; f < 5; ++f)
    source.SetSample(f, 0, -1.0f - static_cast<float>(f));
  source.m_Markers.AddAt(2);
  // The mono source fills both channels, as with Insert. Its marker at 2 is placed at 10 + 2 = 12,
  // and the sound's own marker on its last frame does not move.
  ASSERT_TRUE(wave.Append(source));
  ASSERT_EQ(wave.GetFrameCount(), 15);
  for (int f = 0; f < 15; ++f)
    for (int c = 0; c < 2; ++c)
      ASSERT_EQ(wave.GetSample(f, c), f < 10 ? Tag(f, c) : -1.0f - static_cast<float>(f - 10)) << f;
  EXPECT_EQ(MarkerPositions(wave), (std::vector<int>{9, 12}));
  // Insert still refuses the position after the last frame.
  EXPECT_FALSE(wave.Insert(source, 15));
  EXPECT_EQ(wave.GetFrameCount(), 15);
  EXPECT_FALSE(wave.Append(wave)) << "not into itself";
}

} // namespace
