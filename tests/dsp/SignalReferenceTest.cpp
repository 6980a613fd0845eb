// The engines against outside references written by make_references.py:
// scipy's windows and FIR design, numpy's convolution, sox's one-pole,
// biquad, FIR and synth effects, scipy's recursion of the expanded
// Chebyshev form and a numpy transcription of the phase vocoder.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dsp/FIRFilter.h"
#include "dsp/FftPitchShifter.h"
#include "dsp/Filter.h"
#include "dsp/Synthesizer.h"
#include "dsp/WindowFunction.h"
#include "tests/dsp/DspFixtures.h"
#include "wave/Wave.h"

namespace {

// The sample rate and, for the FIR, filter and synth references, also their expected length: 44100
// frames, one second of mono sound.
constexpr int kRate = 44100;

// A raw little-endian file of T as doubles (empty when missing).
template <class T>
std::vector<double> Read(const std::string& name)
{
  // The macro must be a string naming the directory of the references; the slash is added here.
  const std::string path = std::string(QUORVANE_DSP_REFERENCES) + "/" + name;
  std::vector<double> out;
  FILE* fp = std::fopen(path.c_str(), "rb");
  // A missing reference gives an empty vector and not an error, which is why the tests check the
  // size with ASSERT before they index into the result.
  if (!fp)
    return out;
  T value;
  // fread returns 1 only for a whole T, so the loop ends at the end of the file and drops a
  // trailing partial value. The bytes go into value unswapped, so the host must be little-endian
  // like the files.
  while (std::fread(&value, sizeof value, 1, fp) == 1)
    out.push_back(static_cast<double>(value));
  std::fclose(fp);
  return out;
}

// Every float survives the trip through double exactly, so the engines get the same input samples
// as the outside tools wrote.
std::vector<float> ReadFloats(const std::string& name)
{
  const std::vector<double> v = Read<float>(name);
  return std::vector<float>(v.begin(), v.end());
}

// Compares ours[i] with reference[i + shift] for i from first up to but not including last.
// Nothing is range-checked here: the caller has to keep last + shift within the reference. An
// empty range gives 0.
double MaxDifference(const float* ours, const std::vector<double>& reference, size_t first, size_t last,
                     ptrdiff_t shift = 0)
{
  double worst = 0.0;
  for (size_t i = first; i < last; ++i)
    worst = std::max(worst, std::abs(static_cast<double>(ours[i]) - reference[i + shift]));
  return worst;
}

void MakeMono(CWave& wave, const std::vector<float>& x)
{
  dsptest::MakeWave(wave, 1, x, kRate);
}

}  // namespace

TEST(SignalReference, WindowsEqualScipys)
{
  struct Shape {
    int type;
    const char* name;
  } shapes[] = {{CWindowFunction::kHamming, "hamming"},
                {CWindowFunction::kHanning, "hanning"},
                {CWindowFunction::kBlackmann, "blackmann"},
                {CWindowFunction::kBlackmannHarris, "blackmannharris"}};
  for (const Shape& s : shapes) {
    // Even and odd lengths are both covered, since an odd window such as 513 has a single middle
    // sample and an even one has none; 2 leaves nothing but the two ends.
    for (int n : {2, 3, 8, 64, 513, 1000}) {
      const std::vector<double> expected = Read<double>("window_" + std::string(s.name) + "_" + std::to_string(n) + ".f64");
      ASSERT_EQ(expected.size(), static_cast<size_t>(n)) << s.name << " " << n;
      std::vector<double> ours(n);
      CWindowFunction::Generate(ours.data(), n, s.type);
      for (int i = 0; i < n; ++i)
        EXPECT_NEAR(ours[i], expected[i], 1e-15) << s.name << " n " << n << " i " << i;
    }
  }
}

TEST(SignalReference, FirDesignAndOutputEqualScipyNumpyAndSox)
{
  const std::vector<float> input = ReadFloats("fir_input.f32");
  // Besides fixing the length, this stops the test when the input file is missing, as it would
  // then be empty.
  ASSERT_EQ(input.size(), static_cast<size_t>(kRate));
  struct Case {
    int taps;
    double cutoff;
  } cases[] = {{101, 1000.0}, {201, 5000.0}, {501, 300.0}};
  for (const Case& c : cases) {
    // The reference names carry only the tap count, so two cases with the same count and different
    // cutoffs would read the same files.
    const std::string suffix = std::to_string(c.taps);
    CFIRFilter filter;
    filter.SetTaps(c.taps);
    filter.SetSampleRate(kRate);
    filter.SetCutoff(c.cutoff);
    filter.SetChannels(1);
    filter.SetType(CFIRFilter::kLowPass);
    filter.SetWindow(CWindowFunction::kBlackmannHarris);
    const std::vector<double> taps = Read<double>("fir_taps_" + suffix + ".f64");
    ASSERT_EQ(taps.size(), static_cast<size_t>(c.taps));
    std::vector<double> h(c.taps);
    // Design fills one coefficient per tap, so h must hold c.taps values. Checking them before
    // Process tells a wrong design from a wrong convolution, and EXPECT lets the output still be
    // compared when a tap is off.
    filter.Design(h.data());
    for (int k = 0; k < c.taps; ++k)
      EXPECT_NEAR(h[k], taps[k], 1e-15) << c.taps << " taps, " << k;

    // Process filters in place, so each case works on its own copy and input stays intact for the
    // next.
    std::vector<float> y = input;
    ASSERT_EQ(filter.Process(y.data(), static_cast<int64_t>(y.size())), 0);
    const std::vector<double> numpy = Read<double>("fir_numpy_" + suffix + ".f64");
    const std::vector<double> sox = Read<float>("fir_sox_" + suffix + ".f32");
    ASSERT_EQ(numpy.size(), y.size());
    ASSERT_EQ(sox.size(), y.size());
    // No shift and the full range: the output must line up with the reference frame for frame,
    // with no delay from the taps. The sox bound below is ten times wider; its reference is stored
    // as floats, numpy's as doubles.
    EXPECT_LT(MaxDifference(y.data(), numpy, 0, y.size()), 1e-7) << c.taps << " taps against numpy, ends included";
    EXPECT_LT(MaxDifference(y.data(), sox, 0, y.size()), 1e-6) << c.taps << " taps against sox, ends included";
  }
}

TEST(SignalReference, RcFilterEqualsSoxOnePoleTwoFramesEarlier)
{
  const std::vector<float> input = ReadFloats("iir_input.f32");
  ASSERT_EQ(input.size(), static_cast<size_t>(kRate));
  for (int hz : {100, 1000, 5000}) {
    for (bool low : {true, false}) {
      CWave wave;
      MakeMono(wave, input);
      CFilter filter;
      // The filter reaches the sound through this pointer and changes its samples in place. The
      // wave is declared first and so outlives the filter.
      filter.m_pWave = &wave;
      // The decay per frame of a one-pole filter: 1000 Hz gives exp(-0.1425), about 0.867, and 100
      // Hz about 0.986.
      const float c = static_cast<float>(std::exp(-2.0 * M_PI * hz / kRate));
      ASSERT_TRUE(filter.RcFilter(low, c));
      const std::vector<double> sox = Read<float>((low ? "rc_low_" : "rc_high_") + std::to_string(hz) + ".f32");
      ASSERT_EQ(sox.size(), input.size());
      // Frame i is held against sox's frame i + 2, so the range stops two short: the last i is
      // 44097 and reads sox[44099]. The first 3000 frames are left out because the two start
      // differently; even at 100 Hz the start has shrunk by 0.986 to the power 3000 by then, which
      // is practically nothing.
      EXPECT_LT(MaxDifference(wave.m_pSamples, sox, 3000, input.size() - 2, 2), 1e-6)
          << (low ? "low " : "high ") << hz << " Hz";
    }
  }
}

TEST(SignalReference, BandFiltersEqualSoxBiquadTwoFramesEarlier)
{
  const std::vector<float> input = ReadFloats("iir_input.f32");
  struct Case {
    int centre;
    double width;
  } cases[] = {{1000, 0.01}, {5000, 0.05}};
  for (const Case& c : cases) {
    for (bool pass : {true, false}) {
      CWave wave;
      MakeMono(wave, input);
      CFilter filter;
      filter.m_pWave = &wave;
      // The centre goes in as a fraction of the sample rate, 1000 / 44100 = 0.0227, divided in
      // double and narrowed to float only at the end. The width is passed on as it stands in the
      // table.
      ASSERT_TRUE(filter.BandPass(static_cast<float>(static_cast<double>(c.centre) / kRate),
                                  static_cast<float>(c.width), pass));
      const std::vector<double> sox =
          Read<float>((pass ? "band_pass_" : "band_reject_") + std::to_string(c.centre) + ".f32");
      ASSERT_EQ(sox.size(), input.size());
      EXPECT_LT(MaxDifference(wave.m_pSamples, sox, 3000, input.size() - 2, 2), 1e-6)
          << (pass ? "pass " : "reject ") << c.centre;
    }
  }
}

TEST(SignalReference, ChebyshevEqualsTheExpandedRecursionWhereItIsStable)
{
  const std::vector<float> input = ReadFloats("iir_input.f32");
  // Ripple and type are not part of the reference's file name, so each pair of poles and hz may
  // occur only once here.
  struct Case {
    int poles, hz;
    float ripple;
    int type;
  } cases[] = {{2, 1000, 0.5f, 0}, {4, 2000, 0.5f, 1}, {6, 500, 0.0f, 0}, {8, 3000, 1.0f, 1}};
  for (const Case& c : cases) {
    CWave wave;
    MakeMono(wave, input);
    CFilter filter;
    filter.m_pWave = &wave;
    ASSERT_TRUE(filter.Chebyshev(c.poles, static_cast<float>(static_cast<double>(c.hz) / kRate), c.ripple, c.type));
    const std::vector<double> scipy =
        Read<double>("chebyshev_" + std::to_string(c.poles) + "_" + std::to_string(c.hz) + ".f64");
    // This also covers the shifted read below: with 8 poles the last i is 44091, which reads
    // scipy[44099].
    ASSERT_EQ(scipy.size(), input.size());
    // Ours at frame i is the textbook output at i + poles; the different
    // start has died away after 3000 frames.
    EXPECT_LT(MaxDifference(wave.m_pSamples, scipy, 3000, input.size() - c.poles, c.poles), 1e-6)
        << c.poles << " poles at " << c.hz << " Hz";
  }
}

TEST(SignalReference, SynthesisEqualsSoxSynth)
{
  // The sign turns sox's triangle over, because ours starts the period at its top.
  struct Case {
    int type;
    const char* sox;
    double sign;
  } cases[] = {{CSynthesizer::kSinus, "sine", 1.0},
               {CSynthesizer::kSquare, "square", 1.0},
               {CSynthesizer::kTriangle, "triangle", -1.0},
               {CSynthesizer::kRampUp, "sawtooth", 1.0}};
  for (const Case& c : cases) {
    const std::vector<double> sox = Read<float>("synth_" + std::string(c.sox) + ".f32");
    ASSERT_EQ(sox.size(), static_cast<size_t>(kRate)) << c.sox;
    CWave wave;
    MakeMono(wave, std::vector<float>(kRate, 0.0f));
    CSynthesizer synth;
    synth.Attach(&wave);
    ASSERT_TRUE(synth.Generate(c.type, 1000.0f, 1.0f, 0));
    int compared = 0;
    // Both neighbours are looked at, hence the range from 1 to the last frame but one. A period is
    // 44.1 frames, so within a shape the steepest step is about 0.14, for the sine; a difference
    // above 0.5 can only be a jump of the square or the ramp.
    for (size_t n = 1; n + 1 < sox.size(); ++n) {
      // Off the jumps: the square and the ramp may land a jump a frame
      // apart from sox's.
      if (std::abs(sox[n] - sox[n - 1]) > 0.5 || std::abs(sox[n + 1] - sox[n]) > 0.5)
        continue;
      ASSERT_NEAR(wave.m_pSamples[n], c.sign * sox[n], 1e-5) << c.sox << " frame " << n;
      ++compared;
    }
    // Keeps the skipping from hollowing out the test. The square has about 2000 jumps and loses
    // two frames at each, which leaves some 40100 frames against the 39690 asked for.
    EXPECT_GT(compared, kRate * 9 / 10) << c.sox;
  }
}

TEST(SignalReference, PitchShifterEqualsTheVocoderTranscription)
{
  const std::vector<float> input = ReadFloats("pitch_input.f32");
  ASSERT_FALSE(input.empty());
  // The file name holds size and overlap but not the pitch, so a new case needs a new pair of
  // these. In each case the overlap divides the size, as in 512 / 8 = 64.
  struct Case {
    float pitch;
    int size, overlap;
  } cases[] = {{1.5f, 512, 8}, {0.75f, 1024, 4}, {2.0f, 256, 16}};
  for (const Case& c : cases) {
    const std::vector<double> expected =
        Read<double>("pitch_" + std::to_string(c.size) + "_" + std::to_string(c.overlap) + ".f64");
    ASSERT_EQ(expected.size(), input.size());
    std::vector<float> y(input.size());
    ASSERT_EQ(CFftPitchShifter::PitchShift(c.pitch, static_cast<int64_t>(input.size()), c.size, c.overlap,
                                           static_cast<float>(kRate), input.data(), y.data(), 0, 1),
              0);
    // The whole output is compared unshifted, so the delay of the shifter and its first frames
    // must match the transcription too.
    EXPECT_LT(MaxDifference(y.data(), expected, 0, y.size()), 1e-5) << c.pitch << " " << c.size;
  }
}
