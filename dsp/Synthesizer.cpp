/*
 * Generates a waveform in two stages: Generate first turns the position mode into a block of
 * frames, inserting silence if the mode asks for it, then computes one value per frame and
 * combines it with all channels of that frame. Attach resets the position and mix settings, so
 * they must be set between Attach and Generate. The frame number given to the formulas counts from
 * the start of the block, not of the file. A cancelled run keeps the blocks already written and
 * any inserted silence.
 */
#include "dsp/Synthesizer.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <numbers>

#include "dsp/BlockProgress.h"
#include "wave/Wave.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

bool IsKnownType(int type)
{
  // The numbers have a gap: 10 is no type and is refused.
  return (type >= CSynthesizer::kSinus && type <= CSynthesizer::kDiracTrain) ||
         (type >= CSynthesizer::kImpulseTrain && type <= CSynthesizer::kSweep);
}

// The types that mix as the mix mode says; the others always replace.
bool HonoursMix(int type)
{
  return type >= CSynthesizer::kSinus && type <= CSynthesizer::kRedNoise;
}

}  // namespace

void CSynthesizer::Attach(CWave* wave)
{
  // A seed given to SetSeed survives, unlike the settings below.
  m_pWave = wave;
  m_nStart = 0;
  m_nEnd = 0;
  m_nInsertFrame = 0;
  m_fSeconds = 0.0f;
  m_nPositionMode = kWholeFile;
  m_nMixMode = kReplace;
}

double CSynthesizer::Noise()
{
  // A uniform value from about -0.99997 to 1.0001.
  const double u = m_Random.Next() / 32768.0;
  const double c1 = 32767.0;
  const double c2 = 10923.0;
  // All three terms use the same draw, which keeps the distribution flat; separate draws would
  // pile up around the middle. u = 0 gives -32766 / 32767 and u = 0.5 gives 3 / 32767, almost
  // zero.
  return (2.0 * (u * c2 + u * c2 + u * c2) - 3.0 * (c2 - 1.0)) / c1;
}

DspResult CSynthesizer::Generate(int type, float frequency, float gain, int /*ignored*/)
{
  // Seeded anew on each call, so with a set seed the same call repeats the same noise.
  m_Random.Seed(m_Seed ? *m_Seed : static_cast<uint32_t>(std::time(nullptr)));
  if (m_pWave == nullptr || !IsKnownType(type))
    return DspResult::kRefused;
  CWave& wave = *m_pWave;
  if (wave.m_nChannels < 1 || wave.m_nChannels > CWave::kMaxChannels)
    return DspResult::kRefused;
  const int64_t frames = wave.m_nFrames;
  const double rate = wave.m_nSampleRate;

  int64_t first = 0;
  int64_t length = frames;
  switch (m_nPositionMode) {
    case kSelection: {
      int64_t a = m_nStart;
      int64_t b = m_nEnd;
      if (a < 0 || b < 0 || a >= frames || b >= frames || a == b)
        return DspResult::kRefused;
      // The ends may come in either order: 500 and 100 become first 100 and length 400, which
      // writes frames 100 to 499.
      if (a > b)
        std::swap(a, b);
      first = a;
      length = b - a;  // the end frame itself is not written
      break;
    }
    case kInsertAtStart:
    case kAppendAtEnd: {
      const double wanted = rate * static_cast<double>(m_fSeconds);
      // The negated test also refuses a NaN. The limit is compared as a double, before the cast,
      // so an oversized length is not converted. 0.5 s at 44100 Hz gives 22050 frames.
      if (!(wanted >= 1.0) || wanted > static_cast<double>(CWave::kMaxFrames - frames))
        return DspResult::kRefused;
      length = static_cast<int64_t>(wanted);
      // frames is the count from before the insertion, so an appended block starts right behind
      // the old last frame.
      first = m_nPositionMode == kAppendAtEnd ? frames : m_nInsertFrame;
      if (first < 0 || first > frames || !wave.InsertSilence(static_cast<int>(first), static_cast<int>(length)))
        return DspResult::kRefused;
      if (m_nPositionMode == kInsertAtStart)
        first = 0;
      break;
    }
    // The whole file, and also any unknown position mode, keeps the range set above.
    default:
      break;
  }
  if (length <= 0 || wave.m_pSamples == nullptr)
    return DspResult::kDone;

  const double a = gain;
  const double f = frequency;
  const int mix = HonoursMix(type) ? m_nMixMode : kReplace;
  if (mix != kReplace && mix != kAdd && mix != kMultiply)
    return DspResult::kDone;  // an unknown mix mode leaves the samples alone
  const double len = static_cast<double>(length);
  // The phase within the period, in [0, 2 pi): the fraction of the cycles
  // done so far (cheaper than fmod, equal to its rounding).
  auto phase = [&](int64_t n) {
    // For 1000 Hz at a rate of 8000, frame 10 is 1.25 cycles in, so the phase is a quarter turn,
    // pi / 2.
    const double cycles = f * static_cast<double>(n) / rate;
    return kTwoPi * (cycles - std::floor(cycles));
  };
  // Kept outside the lambda because red noise continues from the previous frame. value must
  // therefore run once per frame, in ascending order.
  double walk = 0.0;
  auto value = [&](int64_t n) -> double {
    const double x = static_cast<double>(n);
    switch (type) {
      case kSinus:
        return a * std::sin(kTwoPi * f * x / rate);
      case kSquare:
        return phase(n) < kPi ? a : -a;
      case kRampUp:
        return a * (phase(n) / kPi - 1.0);
      case kRampDown:
        return a * (1.0 - phase(n) / kPi);
      case kTriangle: {
        const double phi = phase(n);
        // Starts at a, falls to -a at half a period and climbs back.
        return phi < kPi ? a * (1.0 - 2.0 * phi / kPi) : a * (2.0 * (phi - kPi) / kPi - 1.0);
      }
      case kWhiteNoise:
        return a * Noise();
      case kAbsSinus:
        return a * std::abs(std::sin(kTwoPi * f * x / rate));
      case kAbsSquare:
        return phase(n) < kPi ? a : 0.0;
      case kRedNoise:
        // A bounded random walk: a step that would leave [-8, 8] is taken
        // back and another one tried.
        for (;;) {
          const double step = 0.5 * Noise();
          if (walk + step >= -8.0 && walk + step <= 8.0) {
            walk += step;
            break;
          }
        }
        // The walk's bound of 8 maps to the full gain.
        return a * walk / 8.0;
      case kDiracTrain: {
        // One sample of A per period, on the last frame of its second half;
        // the block's last frame keeps the plain half-period value.
        const bool high = phase(n) >= kPi;
        if (n == length - 1)
          return high ? a : 0.0;
        const bool nextHigh = phase(n + 1) >= kPi;
        // With a period of 8 frames, frames 4 to 7 are high and only frame 7 is followed by a low
        // one, so the pulses fall on 7, 15, 23 and so on.
        return high && !nextHigh ? a : 0.0;
      }
      case kImpulseTrain: {
        // Sums sines spaced evenly from 0 to half the sample rate, so the pattern repeats every
        // 198 frames whatever the frequency argument. Dividing by 100 keeps the sum within the
        // gain.
        double sum = 0.0;
        for (int k = 0; k < 100; ++k)
          sum += std::sin(k / 99.0 * kPi * x);
        return a * (1.0 / 100.0) * sum;
      }
      case kLinearSweep:
        // The phase grows with x squared, so the pitch rises in a straight line from 0 to half the
        // sample rate at the block's end. The frequency argument plays no part.
        return a * std::sin(kPi * x * x / (2.0 * len));
      default:  // kSweep
        // Multiplied out, the phase is x^3 / len^2 + 2 pi x / rate: it starts at 1 Hz and its
        // pitch rises with the square of the time, to about 0.477 of the sample rate.
        return a * std::sin(x * kTwoPi * (rate / kTwoPi * (x / len) * (x / len) + 1.0) / rate);
    }
  };

  const int64_t channels = wave.m_nChannels;
  const dsp::CBlockProgress progress(wave.m_Progress, length);
  for (int64_t b0 = 0; b0 < length;) {
    const int64_t b1 = std::min(length, b0 + dsp::kBlockFrames);
    for (int64_t n = b0; n < b1; ++n) {
      const double v = value(n);
      // Samples are interleaved: in stereo, frame 10 occupies floats 20 and 21.
      float* row = wave.m_pSamples + (first + n) * channels;
      for (int64_t c = 0; c < channels; ++c) {
        // Sums and products are stored as they come, with no clipping here.
        if (mix == kReplace)
          row[c] = static_cast<float>(v);
        else if (mix == kAdd)
          row[c] = static_cast<float>(static_cast<double>(row[c]) + v);
        else
          row[c] = static_cast<float>(static_cast<double>(row[c]) * v);
      }
    }
    b0 = b1;
    // Not asked after the last block, so a finished run cannot be reported as cancelled.
    if (b0 < length && !progress.Step(b0))
      return DspResult::kCancelled;
  }
  return DspResult::kDone;
}
