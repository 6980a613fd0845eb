/*
 * Computes spectra along a range of a wave, turns them into triangles for drawing, and keeps the
 * camera state that mouse input changes. SetSource must come first, then ComputeSpectra, then
 * BuildMesh, which reads only the stored heights and the colour mode. The dimensions of the last
 * computation are kept apart from the editable settings, so the heights stay readable after a
 * setting changes. Colour mode and camera changes need no new spectra.
 */
#include "analysis/Spectrum3D.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "analysis/AnalysisSettings.h"
#include "dsp/FFT.h"
#include "dsp/WindowFunction.h"
#include "platform/Numbers.h"
#include "state/Profile.h"
#include "wave/Wave.h"

bool C3DSpectrum::SetSource(CWave* wave, int start, int end) {
  if (!wave) return false;
  if (start > end) std::swap(start, end);
  // With start equal to end the range runs from there to the end of the file; the two stay equal
  // only when start is already the frame count.
  if (start == end) end = wave->GetFrameCount();
  m_pWave = wave;
  m_nStart = start;
  m_nEnd = end;
  m_nChannels = wave->GetChannelCount();
  return true;
}

C3DSpectrum::ComputeResult C3DSpectrum::ComputeSpectra() {
  if (!m_pWave) return ComputeResult::kNoSource;
  const CWave& wave = *m_pWave;
  m_nChannels = wave.GetChannelCount();
  const int frames = wave.GetFrameCount();
  // Here the setting is the FFT length itself, whereas CSonogram doubles its field of the same
  // name.
  const int n = m_nFftSize;
  const int slices = m_nSlices;
  const int channels = m_nChannels;
  if (n < 2 || slices < 1 || channels < 1) return ComputeResult::kMemoryError;

  // Two channels of 512 bins and 256 slices make 262144 floats, or 1048576 bytes.
  const int64_t count = static_cast<int64_t>(channels) * n * slices;
  if (count * static_cast<int64_t>(sizeof(float)) > analysis::kMaxBufferBytes)
    return ComputeResult::kMemoryError;
  std::vector<float> spectra;
  std::vector<double> buffer;
  std::vector<double> window;
  try {
    spectra.assign(static_cast<size_t>(count), 0.0f);
    buffer.resize(static_cast<size_t>(n) * 2);
    window.assign(static_cast<size_t>(n), 0.0);
  } catch (const std::bad_alloc&) {
    return ComputeResult::kMemoryError;
  }
  CWindowFunction::Generate(window.data(), n, m_nWindow);

  // The step is truncated before it is multiplied: a range shorter than the
  // slice count analyses the same block in every slice.
  const double step = m_nStart == m_nEnd ? n : (static_cast<double>(m_nEnd) - m_nStart) / slices;
  // For 1000 samples and 256 slices the step 3.9 becomes 3, so the last slice starts 765 samples
  // in.
  const int64_t whole = static_cast<int64_t>(step);
  for (int s = 0; s < slices; ++s) {
    const int64_t b = m_nStart + s * whole;
    const int row = slices - 1 - s;
    for (int c = 0; c < channels; ++c) {
      // Points at bin 0 of this row and channel; bins then follow at strides of channels. With 2
      // channels and n = 512, row 1, channel 1 starts at 1025 and its bin 3 is at 1031, the index
      // GetHeight computes.
      float* out = spectra.data() + static_cast<size_t>(channels) * (static_cast<size_t>(row) * n) + c;
      // Blocks start at b and are not centred on it as in the sonogram. One that begins before the
      // file or reaches its end is skipped, leaving the zeros from assign.
      if (b < 0 || b + n >= frames) continue;  // flat at height 0
      for (int i = 0; i < n; ++i) {
        buffer[2 * i] = wave.GetSample(b + i, c) * window[i];
        buffer[2 * i + 1] = 0.0;
      }
      CFFT::FftDouble(buffer.data(), n, -1);
      for (int k = 0; k < n; ++k) {
        const double re = buffer[2 * k];
        const double im = buffer[2 * k + 1];
        double m = 2.0 * std::sqrt(re * re + im * im);
        // Keeps log10 finite; the result, -225, is then raised to the floor of -110.
        if (m == 0.0) m = 1e-9;
        double d = 20.0 * std::log10(m) - 45.0;
        if (d < -110.0) d = -110.0;
        // Maps -110 to 0 and 0 to 1: magnitude 100 gives 40 - 45 = -5 and a height of about 0.95.
        // There is no upper limit, so louder bins rise above 1.
        out[static_cast<size_t>(k) * channels] = static_cast<float>(d / 110.0 + 1.0);
      }
    }
  }
  // Heights and dimensions are replaced together, since GetHeight derives its index from these
  // three values.
  m_Spectra.swap(spectra);
  m_nComputedChannels = channels;
  m_nComputedSlices = slices;
  m_nComputedFftSize = n;
  return ComputeResult::kDone;
}

std::string C3DSpectrum::GetTitle() const {
  return platform::FormatC("3D spectrum analysis for %s between %d to %d", m_pWave ? m_pWave->GetFileName() : "",
                           m_nStart, m_nEnd);
}

Spectrum3DColour C3DSpectrum::CellColour(float h, bool blackWhite) {
  Spectrum3DColour c;
  if (blackWhite) {
    c.r = c.g = c.b = 1.0f - h;
  } else {
    // Green peaks at h = 0.5, and red only starts near 0.57 because lower heights give negative
    // values that the clamp removes. At 0.7 the colour is about (0.47, 0.6, 0); at 1 it is pure
    // red.
    c.r = h > 0.85f ? 1.0f : 3.0f * h / 0.85f - 2.0f;
    c.g = h > 0.5f ? 2.0f - 2.0f * h : 2.0f * h;
    c.b = 0.0f;
  }
  // What GL does with colours given to glColor3f.
  c.r = std::clamp(c.r, 0.0f, 1.0f);
  c.g = std::clamp(c.g, 0.0f, 1.0f);
  c.b = std::clamp(c.b, 0.0f, 1.0f);
  return c;
}

Spectrum3DMesh C3DSpectrum::BuildMesh() const {
  Spectrum3DMesh mesh;
  // A cell spans two rows, so a single slice has no surface.
  if (m_Spectra.empty() || m_nComputedSlices < 2) return mesh;
  const int slices = m_nComputedSlices;
  const int n = m_nComputedFftSize;
  const int channels = m_nComputedChannels;
  const int bins = n / 2;

  // Merge neighbouring bins first, then rows, until the cells fit.
  int binStep = 1;
  int rowStep = 1;
  // Both factors round up so that a partial last group still gets a cell. With 2048 slices and 512
  // bins there are 2047 x 512 cells, over the limit; a binStep of 4 brings that to 2047 x 128 =
  // 262016, which fits, and rowStep stays 1.
  auto cells = [&]() {
    return static_cast<int64_t>((slices - 2) / rowStep + 1) * ((bins + binStep - 1) / binStep);
  };
  while (cells() > kMaxCellsPerSurface && binStep < bins) binStep *= 2;
  while (cells() > kMaxCellsPerSurface && rowStep < slices - 1) rowStep *= 2;
  const int cellRows = (slices - 2) / rowStep + 1;
  const int cellBins = (bins + binStep - 1) / binStep;
  mesh.binsPerCell = binStep;
  mesh.rowsPerCell = rowStep;
  mesh.cellsPerSurface = cellRows * cellBins;

  // Corner heights of the merged grid: corner (i, j) stands for row i x
  // rowStep and bin j x binStep and holds the highest value of its group.
  auto corner = [&](int i, int j, int c) {
    // The far edge asks for one corner past the last cell, so both indices are clamped. Bins clamp
    // to n - 1 because the last corner may lie at n / 2, which is stored although it begins the
    // upper half.
    const int r0 = std::min(i * rowStep, slices - 1);
    const int k0 = std::min(j * binStep, n - 1);
    if (rowStep == 1 && binStep == 1) return GetHeight(r0, k0, c);
    // The group ends are cut at the stored size. Taking the highest value keeps narrow peaks
    // visible, and neighbouring cells get the same height for a shared corner, so the surface has
    // no gaps.
    const int r1 = std::min(r0 + rowStep, slices);
    const int k1 = std::min(k0 + binStep, n);
    float h = GetHeight(r0, k0, c);
    for (int r = r0; r < r1; ++r)
      for (int k = k0; k < k1; ++k) h = std::max(h, GetHeight(r, k, c));
    return h;
  };
  // Rows run from -1 to just below 1 (about 0.99 for 256 slices); bins run from 0 to 1.
  auto xAt = [&](int i) { return 2.0f * std::min(i * rowStep, slices - 1) / slices - 1.0f; };
  auto yAt = [&](int j) { return 2.0f * std::min(j * binStep, bins) / n; };

  const size_t vertexCount = static_cast<size_t>(channels) * mesh.cellsPerSurface * 6;
  mesh.vertices.reserve(vertexCount * 3);
  mesh.colours.reserve(vertexCount * 3);
  for (int c = 0; c < channels; ++c) {
    // Spaces the channels 1 apart around 0: one channel sits at 0, two at -0.5 and 0.5.
    const float o = (channels - 1) * -0.5f + c;
    for (int i = 0; i < cellRows; ++i) {
      for (int j = 0; j < cellBins; ++j) {
        const float h00 = corner(i, j, c);
        const float h10 = corner(i + 1, j, c);
        const float h01 = corner(i, j + 1, c);
        const float h11 = corner(i + 1, j + 1, c);
        const float x0 = xAt(i), x1 = xAt(i + 1), y0 = yAt(j), y1 = yAt(j + 1);
        // The strip (v0, v1, v2, v3) as the two triangles GL makes of it.
        const float v[4][3] = {{x0, y0, o + h00}, {x1, y0, o + h10}, {x0, y1, o + h01}, {x1, y1, o + h11}};
        // The triangles share the edge v1-v2, and this order gives both the same winding.
        static constexpr int order[6] = {0, 1, 2, 2, 1, 3};
        // The whole cell takes its colour from its first corner.
        const Spectrum3DColour col = CellColour(h00, m_bBlackWhite);
        for (int t : order) {
          mesh.vertices.insert(mesh.vertices.end(), v[t], v[t] + 3);
          mesh.colours.push_back(col.r);
          mesh.colours.push_back(col.g);
          mesh.colours.push_back(col.b);
        }
      }
    }
  }
  return mesh;
}

// A last position of (-1, -1) means no drag is under way, so the first move with the button down
// only records where it starts. A drag from (100, 50) to (110, 45) adds 10 to m_fAngleZ and -5 to
// m_fAngleY.
void C3DSpectrum::MouseMove(int x, int y, bool leftButton) {
  if (!leftButton) {
    // Without this reset the next drag would turn the view by the distance the mouse moved between
    // drags.
    m_nLastX = m_nLastY = -1;
    return;
  }
  if (m_nLastX != -1 || m_nLastY != -1) {
    m_fAngleY += static_cast<float>(y - m_nLastY);
    m_fAngleZ += static_cast<float>(x - m_nLastX);
  }
  m_nLastX = x;
  m_nLastY = y;
}

// A delta of 0 or less moves the camera away, a positive one brings it closer, in steps a tenth of
// those of ZoomIn and ZoomOut.
void C3DSpectrum::Wheel(int delta) {
  if (delta < 1)
    m_fDistance = std::min(m_fDistance + 0.1f, kMaxDistance);
  else
    m_fDistance = std::max(m_fDistance - 0.1f, kMinDistance);
}

void C3DSpectrum::ZoomOut() {
  if (m_fDistance < kMaxDistance) m_fDistance = std::min(m_fDistance + 1.0f, kMaxDistance);
}

void C3DSpectrum::ZoomIn() {
  if (m_fDistance > kMinDistance) m_fDistance = std::max(m_fDistance - 1.0f, kMinDistance);
}

void C3DSpectrum::LoadSettings(const CProfile& profile) {
  const analysis::ProfileSettings settings = analysis::LoadProfileSettings(profile, kSection, {512, 256, 5});
  m_bBlackWhite = settings.blackWhite;
  m_nFftSize = settings.values.fftSize;
  m_nSlices = settings.values.length;
  m_nWindow = settings.values.window;
}

// Camera distance, offsets and angles are not stored.
void C3DSpectrum::SaveSettings(const CProfile& profile) const {
  analysis::SaveProfileSettings(profile, kSection, {m_bBlackWhite, {m_nFftSize, m_nSlices, m_nWindow}});
}
