/*
 * Turns a stretch of interleaved samples into a magnitude spectrum by one of two routes, which
 * ComputeSpectrum picks from the parameters. The FFT route windows the frames into a per-thread
 * complex buffer, transforms the channels in pairs and scales each bin through Store; the DFT
 * route hands the band to CDftAnalyzer and adopts its result array. Both check their arguments
 * first, fill a local scratch record and end with SwapRecordData, after which the scratch
 * destructor frees whatever the caller's record held before.
 */
#include "analysis/SpectrumCompute.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "analysis/DftAnalyzer.h"
#include "analysis/SpectrumRecord.h"
#include "dsp/FFT.h"
#include "dsp/WindowFunction.h"
#include "wave/Wave.h"

namespace {

// Largest DFT sizes the configuration accepts.
constexpr int kMaxDftSize = 1 << 20;
constexpr int kMaxDftDataSize = 1 << 24;

// Frames of n from start that lie inside the sound.
int Available(const CWave& wave, int64_t start, int n)
{
  // With 1000 frames, start 900 and n 256 this gives 100; from frame 1000 on it gives 0, and the
  // caller's loops then write only zeros.
  const int64_t left = static_cast<int64_t>(wave.GetFrameCount()) - start;
  return left <= 0 ? 0 : left >= n ? n : static_cast<int>(left);
}

// Dividing by fftSize and by 2 is dividing by N = 2 * fftSize: for fftSize 8 a doubled magnitude
// of 16 becomes 16 / 8 / 2 = 1.0, the upper limit.
double Store(double doubledMagnitude, int fftSize)
{
  double m = doubledMagnitude;
  // Negated so that NaN takes the floor as well as zero does; the floor still has a finite
  // logarithm.
  if (!(m > 0.0))
    m = 1e-11;
  const double v = m / fftSize / 2.0;
  return v > 1.0 ? 1.0 : v;
}

}  // namespace

bool IsValidFftSize(int size)
{
  // size & (size - 1) removes the lowest set bit, so it is zero for a power of two: 16 & 15 = 0,
  // but 12 & 11 = 8.
  return size >= kMinFftSize && size <= kMaxFftSize && (size & (size - 1)) == 0;
}

bool ComputeFftSpectrum(const CWave& wave, int64_t start, int fftSize, int window, SpectrumRecord& rec)
{
  const int channels = wave.GetChannelCount();
  if (!IsValidFftSize(fftSize) || channels < 1 || channels > 16 || start < 0 || wave.GetSampleRate() <= 0)
    return false;
  const int n = 2 * fftSize;
  SpectrumRecord scratch;
  // The auto-refresh timer computes the same size again and again: the
  // work buffer and the window stay with the thread between calls (the
  // window is made again only for another type or size).
  thread_local std::vector<double> buffer, shape;
  thread_local int shapeType = -1;
  try {
    buffer.resize(2 * static_cast<size_t>(n));
    if (shapeType != window || shape.size() != static_cast<size_t>(n)) {
      // Marks the cached window as invalid while it is rebuilt: if assign throws, the next call on
      // this thread builds it again instead of using a half-made one.
      shapeType = -1;
      shape.assign(static_cast<size_t>(n), 0.0);
      CWindowFunction::Generate(shape.data(), n, window);
      shapeType = window;
    }
  } catch (...) {
    return false;
  }
  if (!AllocateRecord(scratch, fftSize, channels))
    return false;
  const int avail = Available(wave, start, n);

  // Two real channels share one complex transform (one in the real, the
  // other in the imaginary part); their spectra separate by symmetry:
  // 2 X_k = Z_k + conj(Z_(N-k)), 2i Y_k = Z_k - conj(Z_(N-k)).
  int c = 0;
  // An odd channel count leaves the last one to the block after the loop: of 3 channels, 0 and 1
  // share a transform and 2 goes alone.
  for (; c + 1 < channels; c += 2) {
    const float* in = wave.m_pSamples + start * channels + c;
    int i = 0;
    for (; i < avail; ++i, in += channels) {
      buffer[2 * i] = static_cast<double>(in[0]) * shape[i];
      buffer[2 * i + 1] = static_cast<double>(in[1]) * shape[i];
    }
    // The tail must be zeroed each time, because the buffer still holds the output of the previous
    // transform.
    for (; i < n; ++i)
      buffer[2 * i] = buffer[2 * i + 1] = 0.0;
    CFFT::FftDouble(buffer.data(), n, -1);
    for (int k = 0; k < fftSize; ++k) {
      // Index of the mirror bin N - k. The mask works because n is a power of two; it turns k = 0
      // into 0, where n itself would lie past the buffer.
      const int j = (n - k) & (n - 1);
      const double zr = buffer[2 * k], zi = buffer[2 * k + 1];
      const double wr = buffer[2 * j], wi = buffer[2 * j + 1];
      // 2 |X_k| and 2 |Y_k|.
      const double xm = std::sqrt((zr + wr) * (zr + wr) + (zi - wi) * (zi - wi));
      const double ym = std::sqrt((zi + wi) * (zi + wi) + (zr - wr) * (zr - wr));
      scratch.values[static_cast<size_t>(k) * channels + c] = Store(xm, fftSize);
      scratch.values[static_cast<size_t>(k) * channels + c + 1] = Store(ym, fftSize);
    }
  }
  if (c < channels) {
    const float* in = wave.m_pSamples + start * channels + c;
    int i = 0;
    for (; i < avail; ++i, in += channels) {
      buffer[2 * i] = static_cast<double>(in[0]) * shape[i];
      buffer[2 * i + 1] = 0.0;
    }
    for (; i < n; ++i)
      buffer[2 * i] = buffer[2 * i + 1] = 0.0;
    CFFT::FftDouble(buffer.data(), n, -1);
    // A lone channel needs no separation, so its magnitude is doubled here to match the doubled
    // input that Store expects.
    for (int k = 0; k < fftSize; ++k)
      scratch.values[static_cast<size_t>(k) * channels + c] =
          Store(2.0 * std::sqrt(buffer[2 * k] * buffer[2 * k] + buffer[2 * k + 1] * buffer[2 * k + 1]), fftSize);
  }
  scratch.sampleRate = wave.GetSampleRate();
  scratch.freqStart = 0.001;
  scratch.freqStop = wave.GetSampleRate() / 2.0;
  scratch.isFft = true;
  SwapRecordData(rec, scratch);
  return true;
}

bool ComputeDftSpectrum(const CWave& wave, int64_t start, const SpectrumParams& params, SpectrumRecord& rec)
{
  const int channels = wave.GetChannelCount();
  const double rate = wave.GetSampleRate();
  if (channels < 1 || channels > 16 || rate <= 0.0 || params.dftSize < 1 || params.dftSize > kMaxDftSize ||
      params.dftDataSize < 1 || params.dftDataSize > kMaxDftDataSize)
    return false;
  // The band edges become fractions of half the sample rate: 22050 Hz at a rate of 44100 gives
  // 1.0.
  const double startRel = 2.0 * params.dftStartFreq / rate;
  const double stopRel = 2.0 * params.dftStopFreq / rate;
  CDftAnalyzer dft;
  if (!dft.Analyse(start, params.dftSize, params.dftDataSize, params.window, startRel, stopRel, wave.m_pSamples,
                   channels, wave.GetFrameCount()))
    return false;
  SpectrumRecord scratch;
  // The analyzer's buffer already has the record's layout: take it over.
  scratch.values = dft.result;
  // From here scratch is the one owner and its destructor frees the array, so the analyzer must
  // not keep the pointer.
  dft.result = nullptr;
  scratch.bins = params.dftSize;
  scratch.channels = channels;
  scratch.sampleRate = rate;
  scratch.freqStart = params.dftStartFreq;
  scratch.freqStop = params.dftStopFreq;
  scratch.isFft = false;
  SwapRecordData(rec, scratch);
  return true;
}

bool ComputeSpectrum(const CWave& wave, int64_t start, const SpectrumParams& params, SpectrumRecord& rec)
{
  return params.computeFft ? ComputeFftSpectrum(wave, start, params.fftSize, params.window, rec)
                           : ComputeDftSpectrum(wave, start, params, rec);
}
