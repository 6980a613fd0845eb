// Spectra of sox-made WAV files, read by the program's own reader, against
// scipy: the FFT spectrum against scipy.signal.spectrogram and the band DFT
// against scipy.signal.zoom_fft (make_references.py writes both).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/SpectrumCompute.h"
#include "analysis/SpectrumRecord.h"
#include "dsp/WindowFunction.h"
#include "wave/Wave.h"

namespace {

std::string Path(const std::string& name)
{
  return std::string(QUORVANE_ANALYSIS_REFERENCES) + "/" + name;
}

// Reads raw doubles in the machine's own byte order. A file that cannot be opened gives an empty
// vector, which then fails the size check in ExpectClose.
std::vector<double> ReadDoubles(const std::string& name)
{
  std::vector<double> out;
  FILE* fp = std::fopen(Path(name).c_str(), "rb");
  if (!fp)
    return out;
  double v;
  while (std::fread(&v, sizeof v, 1, fp) == 1)
    out.push_back(v);
  std::fclose(fp);
  return out;
}

// Reports only the largest difference and its index instead of one failure per value. The ASSERT
// leaves just this helper, so the calling test goes on with its next case.
void ExpectClose(const SpectrumRecord& rec, const std::vector<double>& expected, const std::string& name)
{
  // Must come first, since the loop indexes rec.values by the length of the reference.
  ASSERT_EQ(expected.size(), static_cast<size_t>(rec.bins) * rec.channels) << name;
  double worst = 0.0;
  size_t at = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    const double d = std::abs(rec.values[i] - expected[i]);
    if (d > worst) {
      worst = d;
      at = i;
    }
  }
  EXPECT_LT(worst, 1e-7) << name << " at value " << at;
}

struct Sound {
  const char* name;
  int channels, rate;
};
// The names are also the stems of the WAV and reference files. Channels and rate are checked after
// reading, so a wrong file fails before any spectrum is compared.
const Sound kSounds[] = {{"stereo", 2, 44100}, {"mono", 1, 48000}};

}  // namespace

TEST(SpectrumReference, FftEqualsScipysSpectrogram)
{
  const struct {
    int start, size;
  } cases[] = {{0, 8192}, {12345, 1024}, {100000, 16384}, {130000, 8}};
  for (const Sound& s : kSounds) {
    CWave wave;
    ASSERT_EQ(wave.ReadWav(Path(std::string(s.name) + ".wav").c_str()), 0) << s.name;
    ASSERT_EQ(wave.GetChannelCount(), s.channels);
    ASSERT_EQ(wave.GetSampleRate(), s.rate);
    for (const auto& c : cases) {
      SpectrumRecord rec;
      ASSERT_TRUE(ComputeFftSpectrum(wave, c.start, c.size, CWindowFunction::kHanning, rec));
      // Must match the reference's file name exactly, for example stereo_fft_12345_1024.f64.
      const std::string name = std::string(s.name) + "_fft_" + std::to_string(c.start) + "_" + std::to_string(c.size);
      ExpectClose(rec, ReadDoubles(name + ".f64"), name);
    }
  }
}

TEST(SpectrumReference, DftEqualsScipysZoomFft)
{
  // bins is the number of frequencies, count the number of samples analysed. The second case puts
  // 300 bins into the narrow band from 900 to 1100 Hz.
  const struct {
    int start, bins, count, f1, f2;
  } cases[] = {{0, 1024, 4096, 10, 22050}, {5000, 300, 2000, 900, 1100}, {131000, 64, 4096, 10, 20000}};
  for (const Sound& s : kSounds) {
    CWave wave;
    ASSERT_EQ(wave.ReadWav(Path(std::string(s.name) + ".wav").c_str()), 0) << s.name;
    for (const auto& c : cases) {
      SpectrumParams p;
      // Selects the band DFT, so the dft fields below take effect.
      p.computeFft = false;
      p.dftSize = c.bins;
      p.dftDataSize = c.count;
      p.dftStartFreq = c.f1;
      p.dftStopFreq = c.f2;
      p.window = CWindowFunction::kHanning;
      SpectrumRecord rec;
      ASSERT_TRUE(ComputeSpectrum(wave, c.start, p, rec));
      // All five parameters are part of the name, for example mono_dft_5000_300_2000_900_1100.f64.
      const std::string name = std::string(s.name) + "_dft_" + std::to_string(c.start) + "_" + std::to_string(c.bins) +
                               "_" + std::to_string(c.count) + "_" + std::to_string(c.f1) + "_" + std::to_string(c.f2);
      ExpectClose(rec, ReadDoubles(name + ".f64"), name);
    }
  }
}
