/*
 * Checks the synthesizer against values worked out from the period, the gain and the formulas of
 * the waveforms, then its mixing, positions, refusals, progress and cancelling. A test usually
 * fills a CWave with a constant, attaches the synthesizer, sets the mode fields and calls
 * Generate, which works on the attached sound itself and lengthens it when it appends or inserts.
 * The constant fill shows which frames were written and how they were mixed. The modes and the
 * seed must be set before Generate, and fixed seeds make the noise tests repeatable.
 */
#include "dsp/Synthesizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/Random15.h"
#include "tests/dsp/DspFixtures.h"
#include "wave/Wave.h"

using dsptest::MakeWave;
using dsptest::Samples;

namespace {

// Fills every channel of every frame with value. The rate sets the length of a period in frames,
// rate / frequency, so tests choose it to get round numbers. Calling it again on the same wave
// gives a fresh sound.
void Constant(CWave& wave, int frames, float value, int channels = 1, int rate = 44100)
{
  MakeWave(wave, channels, std::vector<float>(static_cast<size_t>(frames) * channels, value), rate);
}

}  // namespace

TEST(Synthesizer, SinusStartsAtZeroAndPeaksAQuarterPeriodIn)
{
  CWave wave;
  Constant(wave, 100, 0.3f, 2);
  CSynthesizer synth;
  synth.Attach(&wave);
  ASSERT_TRUE(synth.Generate(CSynthesizer::kSinus, 1000.0f, 1.0f, 0));
  EXPECT_EQ(wave.m_pSamples[0], 0.0f);
  // Samples are interleaved, so index 22 of this stereo sound is frame 11 of the left channel.
  // That is 11000 / 44100 = 0.249 of a period, just short of the peak.
  EXPECT_NEAR(wave.m_pSamples[22], std::sin(2 * std::numbers::pi * 11000.0 / 44100.0), 1e-7);
  EXPECT_NEAR(wave.m_pSamples[22], 0.99999, 1e-5);
  for (int f = 0; f < 100; ++f)
    EXPECT_EQ(wave.m_pSamples[2 * f], wave.m_pSamples[2 * f + 1]) << "every channel the same, frame " << f;
}

TEST(Synthesizer, PeriodicShapesHaveTheirValuesThroughThePeriod)
{
  // 100 Hz at 800 Hz: 8 frames per period, phi = n pi / 4.
  struct Case {
    int type;
    // The ramp up at frame 2 is a quarter through: 2 * (2 * 2 / 8 - 1) = -1. The absolute square
    // is 0 in its second half and not 2, so it is the negative half cut off and not folded up.
    std::vector<double> values;  // frames 0..7, gain 2
  } cases[] = {
      {CSynthesizer::kSquare, {2, 2, 2, 2, -2, -2, -2, -2}},
      {CSynthesizer::kRampUp, {-2, -1.5, -1, -0.5, 0, 0.5, 1, 1.5}},
      {CSynthesizer::kRampDown, {2, 1.5, 1, 0.5, 0, -0.5, -1, -1.5}},
      {CSynthesizer::kTriangle, {2, 1, 0, -1, -2, -1, 0, 1}},
      {CSynthesizer::kAbsSquare, {2, 2, 2, 2, 0, 0, 0, 0}},
      {CSynthesizer::kAbsSinus, {0, 2 * std::sqrt(0.5), 2, 2 * std::sqrt(0.5), 0, 2 * std::sqrt(0.5), 2,
                                 2 * std::sqrt(0.5)}},
  };
  for (const Case& c : cases) {
    CWave wave;
    // 16 frames are two periods, so the check with n % 8 also shows that the shape repeats.
    Constant(wave, 16, 0.0f, 1, 800);
    CSynthesizer synth;
    synth.Attach(&wave);
    ASSERT_TRUE(synth.Generate(c.type, 100.0f, 2.0f, 0));
    for (int n = 0; n < 16; ++n)
      EXPECT_NEAR(wave.m_pSamples[n], c.values[n % 8], 1e-5) << "type " << c.type << " frame " << n;
  }
}

TEST(Synthesizer, MixModesReplaceAddOrMultiply)
{
  struct Case {
    int mix;
    // A period is 44.1 frames, so frame 0 lies in the high half and frame 30, past 22.05, in the
    // low one. Adding gives 0.5 - 1 = -0.5 there. Modes 2 and 7 are none of the three and leave
    // the 0.5 as it was.
    float first, second;  // frames 0 and 30 of a 1000 Hz square on 0.5
  } cases[] = {{CSynthesizer::kReplace, 1.0f, -1.0f},
               {CSynthesizer::kAdd, 1.5f, -0.5f},
               {CSynthesizer::kMultiply, 0.5f, -0.5f},
               {2, 0.5f, 0.5f},
               {7, 0.5f, 0.5f}};
  for (const Case& c : cases) {
    CWave wave;
    Constant(wave, 100, 0.5f);
    CSynthesizer synth;
    synth.Attach(&wave);
    synth.m_nMixMode = c.mix;
    synth.Generate(CSynthesizer::kSquare, 1000.0f, 1.0f, 0);
    EXPECT_FLOAT_EQ(wave.m_pSamples[0], c.first) << "mix " << c.mix;
    EXPECT_FLOAT_EQ(wave.m_pSamples[30], c.second) << "mix " << c.mix;
  }
}

TEST(Synthesizer, TrainsAndSweepsAlwaysReplace)
{
  for (int type : {CSynthesizer::kDiracTrain, CSynthesizer::kImpulseTrain, CSynthesizer::kLinearSweep,
                   CSynthesizer::kSweep}) {
    CWave replaced;
    Constant(replaced, 500, 0.0f);
    CSynthesizer synth;
    synth.Attach(&replaced);
    // Made in the default mix mode over silence, this is the result that the other modes have to
    // reproduce over 0.25.
    ASSERT_TRUE(synth.Generate(type, 1000.0f, 0.5f, 0));
    for (int mix : {CSynthesizer::kAdd, CSynthesizer::kMultiply}) {
      CWave wave;
      Constant(wave, 500, 0.25f);
      // Attach moves the same synthesizer on to another sound; replaced keeps its samples for the
      // comparison.
      synth.Attach(&wave);
      synth.m_nMixMode = mix;
      ASSERT_TRUE(synth.Generate(type, 1000.0f, 0.5f, 0));
      EXPECT_EQ(Samples(wave), Samples(replaced)) << "type " << type << " mix " << mix;
    }
  }
}

TEST(Synthesizer, SweepsAndImpulseTrainFollowTheirFormulas)
{
  const int frames = 300;
  CWave wave;
  for (int type : {CSynthesizer::kImpulseTrain, CSynthesizer::kLinearSweep, CSynthesizer::kSweep}) {
    Constant(wave, frames, 0.0f);
    CSynthesizer synth;
    synth.Attach(&wave);
    // The frequency is 0 because none of the three formulas below contains it.
    ASSERT_TRUE(synth.Generate(type, 0.0f, 0.5f, 0));
    for (int n = 0; n < frames; ++n) {
      double v = 0.0;
      if (type == CSynthesizer::kImpulseTrain) {
        // The mean of 100 sines spread evenly from 0 to half the sample rate, where the angle per
        // frame is pi; k = 0 adds nothing but still counts in the divisor.
        for (int k = 0; k < 100; ++k)
          v += std::sin(k / 99.0 * std::numbers::pi * n);
        v = 0.5 * v / 100.0;
      } else if (type == CSynthesizer::kLinearSweep) {
        // The phase grows by about pi * n / frames per frame, so the sweep runs from 0 to half the
        // sample rate at the end of the sound.
        v = 0.5 * std::sin(std::numbers::pi * n * n / (2.0 * frames));
      } else {
        const double r = 44100.0;
        const double t = static_cast<double>(n) / frames;
        // Multiplied out, the phase is n * t * t + 2 pi n / r: a sweep that starts at 1 Hz and
        // rises with the square of the time.
        v = 0.5 * std::sin(n * 2 * std::numbers::pi * (r / (2 * std::numbers::pi) * t * t + 1.0) / r);
      }
      ASSERT_NEAR(wave.m_pSamples[n], v, 1e-6) << "type " << type << " frame " << n;
    }
  }
}

TEST(Synthesizer, DiracTrainLeavesOneSamplePerPeriod)
{
  CWave wave;
  Constant(wave, 44100, 0.0f);
  CSynthesizer synth;
  synth.Attach(&wave);
  ASSERT_TRUE(synth.Generate(CSynthesizer::kDiracTrain, 1000.0f, 0.8f, 0));
  std::vector<int> ones;
  for (int n = 0; n < 44100; ++n) {
    const float v = wave.m_pSamples[n];
    ASSERT_TRUE(v == 0.0f || v == 0.8f) << n;
    if (v == 0.8f)
      ones.push_back(n);
  }
  // 44100 frames at 44.1 per period make 1000 pulses, with one either way allowed for rounding at
  // the ends. The gaps alternate between 44 and 45 frames for the same reason, as a pulse can only
  // fall on a whole frame.
  ASSERT_GE(ones.size(), 999u);
  ASSERT_LE(ones.size(), 1001u);
  for (size_t i = 1; i < ones.size(); ++i) {
    EXPECT_GE(ones[i] - ones[i - 1], 44) << i;
    EXPECT_LE(ones[i] - ones[i - 1], 45) << i;
  }
  EXPECT_EQ(ones[0], 44) << "the last frame of the first period's second half";
}

TEST(Synthesizer, NoiseFollowsTheFifteenBitSequenceOfItsSeed)
{
  CWave wave;
  Constant(wave, 1000, 0.0f);
  CSynthesizer synth;
  synth.Attach(&wave);
  synth.SetSeed(42);
  ASSERT_TRUE(synth.Generate(CSynthesizer::kWhiteNoise, 0.0f, 1.0f, 0));
  // A second generator with the same seed, drawn once per frame in step with the sound. An extra
  // or missing draw in the synthesizer would put all later frames out.
  platform::CRandom15 random(42);
  double sum = 0.0;
  for (int n = 0; n < 1000; ++n) {
    const double u = random.Next() / 32768.0;
    // The range is not quite symmetrical: u = 0 gives -32766 / 32767 = -0.99997, and the largest
    // u, 32767 / 32768, gives 1.00009. The bounds below leave room for just that.
    const double expected = (2.0 * (3.0 * u * 10923.0) - 3.0 * 10922.0) / 32767.0;
    ASSERT_NEAR(wave.m_pSamples[n], expected, 1e-6) << n;
    ASSERT_GE(wave.m_pSamples[n], -0.99998f);
    ASSERT_LE(wave.m_pSamples[n], 1.0002f);
    sum += wave.m_pSamples[n];
  }
  EXPECT_NEAR(sum / 1000.0, 0.0, 0.05);

  std::vector<float> first = Samples(wave);
  // No new SetSeed is needed, because each Generate starts the sequence again from the stored
  // seed.
  ASSERT_TRUE(synth.Generate(CSynthesizer::kWhiteNoise, 0.0f, 1.0f, 0));
  EXPECT_EQ(Samples(wave), first) << "the same seed, the same noise";
  synth.SetSeed(43);
  ASSERT_TRUE(synth.Generate(CSynthesizer::kWhiteNoise, 0.0f, 1.0f, 0));
  EXPECT_NE(Samples(wave), first);
}

TEST(Synthesizer, RedNoiseNeverExceedsTheGain)
{
  CWave wave;
  Constant(wave, 200000, 0.0f);
  CSynthesizer synth;
  synth.Attach(&wave);
  synth.SetSeed(7);
  ASSERT_TRUE(synth.Generate(CSynthesizer::kRedNoise, 0.0f, 0.7f, 0));
  float largest = 0.0f;
  for (int n = 0; n < 200000; ++n) {
    ASSERT_LE(std::abs(wave.m_pSamples[n]), 0.7f) << n;
    largest = std::max(largest, std::abs(wave.m_pSamples[n]));
    if (n > 0) {
      // Neighbouring frames may differ by at most 0.7 * 0.51 / 8 = 0.0446, which tells a walk from
      // independent noise.
      ASSERT_LE(std::abs(wave.m_pSamples[n] - wave.m_pSamples[n - 1]), 0.7f * 0.51f / 8.0f) << "a walk, frame " << n;
    }
  }
  EXPECT_GT(largest, 0.3f) << "the walk wanders";
}

TEST(Synthesizer, AppendAtEndWritesOnlyTheNewFrames)
{
  CWave wave;
  Constant(wave, 1000, 0.25f, 2);
  CSynthesizer synth;
  synth.Attach(&wave);
  synth.m_nPositionMode = CSynthesizer::kAppendAtEnd;
  synth.m_fSeconds = 1.0f;
  ASSERT_TRUE(synth.Generate(CSynthesizer::kSquare, 100.0f, 0.5f, 0));
  ASSERT_EQ(wave.GetFrameCount(), 1000 + 44100);
  for (int i = 0; i < 2000; ++i)
    ASSERT_EQ(wave.m_pSamples[i], 0.25f) << i;
  // Index 2000 is frame 1000, the first new one, and the square begins its period there. Frame
  // 1300 is 300 frames into a period of 441 and so in the low half.
  EXPECT_EQ(wave.m_pSamples[2000], 0.5f);
  EXPECT_EQ(wave.m_pSamples[2 * (1000 + 300)], -0.5f);
}

TEST(Synthesizer, InsertAtStartShiftsTheSoundBack)
{
  CWave wave;
  Constant(wave, 10, 0.25f, 1, 1000);
  CSynthesizer synth;
  synth.Attach(&wave);
  synth.m_nPositionMode = CSynthesizer::kInsertAtStart;
  // 0.1 s at 1000 Hz is 100 new frames, exactly one period at 10 Hz: 50 high, 50 low, then the 10
  // old frames.
  synth.m_fSeconds = 0.1f;
  synth.m_nMixMode = CSynthesizer::kAdd;
  ASSERT_TRUE(synth.Generate(CSynthesizer::kSquare, 10.0f, 0.5f, 0));
  ASSERT_EQ(wave.GetFrameCount(), 110);
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(wave.m_pSamples[i], 0.5f) << "added onto the new silence, frame " << i;
  for (int i = 50; i < 100; ++i)
    EXPECT_EQ(wave.m_pSamples[i], -0.5f) << i;
  for (int i = 100; i < 110; ++i)
    EXPECT_EQ(wave.m_pSamples[i], 0.25f) << i;
}

TEST(Synthesizer, SelectionWritesFromItsStartUpToItsEnd)
{
  CWave wave;
  Constant(wave, 300, 0.25f);
  CSynthesizer synth;
  synth.Attach(&wave);
  synth.m_nPositionMode = CSynthesizer::kSelection;
  // The bounds are given in reverse and are put in order: frame 100 is written and frame 200 is
  // not. A half period at 10 Hz is 2205 frames, so the whole selection stays at +1.
  synth.m_nStart = 200;
  synth.m_nEnd = 100;
  ASSERT_TRUE(synth.Generate(CSynthesizer::kSquare, 10.0f, 1.0f, 0));
  for (int i = 0; i < 300; ++i)
    EXPECT_EQ(wave.m_pSamples[i], i >= 100 && i < 200 ? 1.0f : 0.25f) << i;
}

TEST(Synthesizer, RefusalsLeaveTheSoundAsItWas)
{
  // The sound has 100 frames, so 300 lies past its end, and 1e6 seconds would ask for 4.41e10
  // frames.
  struct Case {
    const char* what;
    int type, position;
    int64_t start, end;
    float seconds;
  } cases[] = {
      {"selection start = end", 0, CSynthesizer::kSelection, 50, 50, 0},
      {"selection past the end", 0, CSynthesizer::kSelection, 50, 300, 0},
      {"negative selection", 0, CSynthesizer::kSelection, -1, 30, 0},
      {"no seconds to append", 0, CSynthesizer::kAppendAtEnd, 0, 0, 0.0f},
      {"negative seconds", 0, CSynthesizer::kInsertAtStart, 0, 0, -1.0f},
      {"past the frame limit", 0, CSynthesizer::kAppendAtEnd, 0, 0, 1e6f},
      {"unknown type", 10, CSynthesizer::kWholeFile, 0, 0, 0},
      {"negative type", -1, CSynthesizer::kWholeFile, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CWave wave;
    Constant(wave, 100, 0.25f);
    CSynthesizer synth;
    synth.Attach(&wave);
    synth.m_nPositionMode = c.position;
    synth.m_nStart = c.start;
    synth.m_nEnd = c.end;
    synth.m_fSeconds = c.seconds;
    EXPECT_FALSE(synth.Generate(c.type, 1000.0f, 1.0f, 0)) << c.what;
    // Comparing the whole vector covers the length too: a refused append or insert must not have
    // added frames.
    EXPECT_EQ(Samples(wave), std::vector<float>(100, 0.25f)) << c.what;
  }
  // Without an attached sound there is nothing to write to, and Generate refuses instead of using
  // the pointer.
  CSynthesizer detached;
  EXPECT_FALSE(detached.Generate(0, 1000.0f, 1.0f, 0));
}

TEST(Synthesizer, ReportsPerBlockAndStopsWhenAsked)
{
  CWave wave;
  Constant(wave, 200000, 0.25f);
  dsptest::ProgressRecorder recorder;
  recorder.Install(wave.m_Progress);
  CSynthesizer synth;
  synth.Attach(&wave);
  ASSERT_TRUE(synth.Generate(CSynthesizer::kSinus, 100.0f, 1.0f, 0));
  // Progress comes once per block and not per frame: 200000 frames give three reports.
  EXPECT_EQ(recorder.fractions.size(), 3u);
  Constant(wave, 200000, 0.25f);
  recorder.fractions.clear();
  recorder.cancelAfter = 1;
  // A cancelled run is told apart from a refused one by IsCancelled.
  EXPECT_TRUE(synth.Generate(CSynthesizer::kSinus, 100.0f, 1.0f, 0).IsCancelled());
  // The last frame still has the fill value, so the run ended early. What happens to blocks
  // written before the cancel is not checked.
  EXPECT_EQ(wave.m_pSamples[199999], 0.25f);
}
