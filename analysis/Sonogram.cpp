/*
 * Turns a stretch of a wave into an RGB picture, one short spectrum per column, and works out the
 * frequency ticks that go beside it. SetSample chooses the range; Render then does the whole
 * analysis in local buffers and swaps the picture in at the very end. The size, window, colour and
 * strip fields are read at render time, so changing one leaves the stored picture as it is until
 * Render runs again. GetAxisTicks uses the same fields and the wave, not the picture, so it works
 * before any render.
 */
#include "analysis/Sonogram.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "analysis/AnalysisSettings.h"
#include "analysis/LevelToColour.h"
#include "dsp/FFT.h"
#include "dsp/WindowFunction.h"
#include "platform/Numbers.h"
#include "state/Profile.h"
#include "wave/Wave.h"

bool CSonogram::SetSample(CWave* wave, int start, int end) {
  if (!wave) return false;
  if (start > end) std::swap(start, end);
  m_pWave = wave;
  m_nStart = start;
  m_nEnd = end;
  m_nChannels = wave->GetChannelCount();
  return true;
}

// Swapping with an empty temporary releases the memory, which clear() would keep. HasImage() is
// false afterwards, and the view takes that as its cue to render.
void CSonogram::DropImage() {
  std::vector<uint8_t>().swap(m_Image);
  m_nImageWidth = 0;
  m_nImageHeight = 0;
}

CSonogram::RenderResult CSonogram::Render() {
  if (!m_pWave) return RenderResult::kNoSource;
  const CWave& wave = *m_pWave;
  m_nChannels = wave.GetChannelCount();
  const int channels = m_nChannels;
  const int frames = wave.GetFrameCount();
  const int half = m_nFftSize;
  const int n = 2 * half;
  // Sizes below 1 are reported as kMemoryError too. They must stop here because the step below
  // divides by m_nColumns.
  if (half < 1 || m_nColumns < 1 || channels < 1) return RenderResult::kMemoryError;

  // The products are formed in 64 bits so they do not wrap before the limit test. Two channels of
  // 256 rows with the strip on, 1024 columns wide, make 2 x 356 = 712 rows and 2187264 bytes.
  const int64_t height = static_cast<int64_t>(channels) * (half + m_nStripHeight);
  const int64_t bytes = static_cast<int64_t>(m_nColumns) * height * 3;
  // Three doubles per FFT point: two for the interleaved complex buffer, one for the window.
  const int64_t workBytes = static_cast<int64_t>(n) * 3 * static_cast<int64_t>(sizeof(double));
  if (bytes > analysis::kMaxBufferBytes || workBytes > analysis::kMaxBufferBytes)
    return RenderResult::kMemoryError;

  std::vector<uint8_t> image;
  std::vector<double> buffer;
  std::vector<double> window;
  try {
    image.assign(static_cast<size_t>(bytes), 0);
    buffer.resize(static_cast<size_t>(n) * 2);
    window.assign(static_cast<size_t>(n), 0.0);
  } catch (const std::bad_alloc&) {
    return RenderResult::kMemoryError;
  }
  CWindowFunction::Generate(window.data(), n, m_nWindow);

  const int width = m_nColumns;
  // An empty range steps by whole blocks from m_nStart. Otherwise the division truncates: 10240
  // samples over 1024 columns step by 10, while a range shorter than the column count gives 0 and
  // repeats one block across the picture.
  const int64_t step = m_nStart == m_nEnd ? n : (static_cast<int64_t>(m_nEnd) - m_nStart) / m_nColumns;
  const int64_t stripTop = static_cast<int64_t>(channels) * half;
  auto pixel = [&](int64_t x, int64_t row) -> uint8_t* {
    return image.data() + (row * width + x) * 3;
  };

  for (int c = 0; c < channels; ++c) {
    // The strip rows of this channel; samples beyond +-0.5 are clipped to
    // the strip instead of spilling into a neighbour's.
    const int64_t ownStripTop = stripTop + static_cast<int64_t>(c) * kStripRows;
    // m_nStripHeight has to be 0 or kStripRows, as ToggleStrip keeps it: the image is sized by the
    // field, but strip rows are placed by the constant.
    const bool strip = m_nStripHeight > 0;
    for (int x = 0; x < width; ++x) {
      // Centres the block on the column's sample: start 1000 with n = 512 reads from 744. Blocks
      // that would begin before the file are moved to 0, so the first columns can be identical.
      int64_t b = m_nStart + static_cast<int64_t>(x) * step - n / 2;
      if (b < 0) b = 0;
      if (b + n >= frames) continue;
      for (int i = 0; i < n; ++i) {
        const float s = wave.GetSample(b + i, c);
        buffer[2 * i] = s * window[i];
        buffer[2 * i + 1] = 0.0;
        if (strip) {
          // Silence lands on row 50 of the strip, a sample of 0.25 on row 75.
          const double r = static_cast<double>(ownStripTop) + 50.0 + 100.0 * s;
          if (r >= static_cast<double>(ownStripTop) && r < static_cast<double>(ownStripTop + kStripRows)) {
            uint8_t* p = pixel(x, static_cast<int64_t>(r));
            p[0] = 0;
            p[1] = 0;
            p[2] = 150;
          }
        }
      }
      CFFT::FftDouble(buffer.data(), n, -1);
      // The input is real, so the upper half of the transform mirrors the lower and is not drawn.
      for (int k = 0; k < half; ++k) {
        const double re = buffer[2 * k];
        const double im = buffer[2 * k + 1];
        double m = 2.0 * std::sqrt(re * re + im * im);
        // log10(0) is minus infinity, which has no int value for the colour branch.
        if (m == 0.0) m = 1e-10;
        // Bin 0 takes the band's lowest row: with half = 128, channel 0 runs from row 127 up to 0
        // and channel 1 from 255 up to 128.
        const int64_t row = static_cast<int64_t>(c + 1) * half - k - 1;
        uint8_t* p = pixel(x, row);
        if (m_bBlackWhite) {
          // Louder is darker: magnitude 1 gives 50, 0.01 gives 110, and 100 gives -10, which
          // clamps to black.
          const double g = std::clamp(std::trunc(-30.0 * std::log10(m) + 50.0), 0.0, 255.0);
          p[0] = p[1] = p[2] = static_cast<uint8_t>(g);
        } else {
          const int d = static_cast<int>(std::trunc(20.0 * std::log10(m) - m_dSaturation));
          const SonoRgb rgb = LevelToColour(d);
          p[0] = rgb.r;
          p[1] = rgb.g;
          p[2] = rgb.b;
        }
      }
    }
  }
  m_Image.swap(image);
  m_nImageWidth = width;
  m_nImageHeight = static_cast<int>(height);
  return RenderResult::kDone;
}

std::vector<CSonogram::AxisTick> CSonogram::GetAxisTicks(int height) const {
  std::vector<AxisTick> ticks;
  if (!m_pWave || height < 1 || m_nFftSize < 1) return ticks;
  const int rate = m_pWave->GetSampleRate();
  const int channels = m_pWave->GetChannelCount();
  const int count = (rate / 2) / 2000;
  if (count < 1 || channels < 1) return ticks;
  const double nyquist = rate / 2.0;
  const double total = static_cast<double>(channels) * (m_nFftSize + m_nStripHeight);
  for (int c = 0; c < channels; ++c) {
    for (int j = 0; j < count; ++j) {
      // The row of 2j kHz inside channel c's band.
      const double bin = m_nFftSize * (2000.0 * j) / nyquist;
      AxisTick t;
      t.channel = c;
      // Scales a picture row to the axis height. One channel at 32000 Hz with 128 rows and no
      // strip puts 8 kHz at bin 64, so y is 200 on a 400 pixel axis.
      t.y = static_cast<int>(height * ((c + 1.0) * m_nFftSize - bin) / total);
      t.kHz = 2 * j;
      t.label = platform::FormatC("%d kHz", t.kHz);
      ticks.push_back(std::move(t));
    }
  }
  return ticks;
}

std::string CSonogram::GetTitle() const {
  return platform::FormatC("Sonogram for %s at %d to %d", m_pWave ? m_pWave->GetFileName() : "", m_nStart,
                           m_nEnd);
}

// A lower value raises the level handed to LevelToColour: magnitude 100 gives 40 - 70 = -30 before
// the step and -20 after it.
void CSonogram::IncreaseSaturation() { m_dSaturation = std::max(m_dSaturation - 10.0, kMinSaturation); }

void CSonogram::DecreaseSaturation() { m_dSaturation = std::min(m_dSaturation + 10.0, kMaxSaturation); }

void CSonogram::LoadSettings(const CProfile& profile) {
  const analysis::ProfileSettings settings = analysis::LoadProfileSettings(profile, kSection, {256, 1024, 5});
  m_bBlackWhite = settings.blackWhite;
  m_nFftSize = settings.values.fftSize;
  m_nColumns = settings.values.length;
  m_nWindow = settings.values.window;
  m_dSaturation = profile.GetProfileFloat(kSection, "Saturation", 70.0f);
  // Written as a negated test so that NaN, which fails both comparisons, also falls back to 70.
  if (!(m_dSaturation >= kMinSaturation && m_dSaturation <= kMaxSaturation)) m_dSaturation = 70.0;
}

void CSonogram::SaveSettings(const CProfile& profile) const {
  analysis::SaveProfileSettings(profile, kSection, {m_bBlackWhite, {m_nFftSize, m_nColumns, m_nWindow}});
  profile.WriteProfileFloat(kSection, "Saturation", static_cast<float>(m_dSaturation));
}
