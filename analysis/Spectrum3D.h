#pragma once

// C3DSpectrum: the time-frequency surface of a range of a CWave: a series of
// FFT spectra (slices) at equal steps through the range, each bin a dB
// height between 0 (-110 dB and below) and about 1 (0 dB after a 45 dB
// offset), one surface per channel; the surfaces as flat-coloured cells in
// vertex and colour arrays ready for GL 1.1 glDrawArrays(GL_TRIANGLES);
// and the camera the mouse turns and moves, with its limits.
//
// Heights layout: row r (0 .. slices - 1) holds slice slices - 1 - r, at
// index channels x (r x FFT size + k) + c. All FFT size bins are kept; only
// the lower half is drawn.
//
// The source is kept by pointer (the document closes its 3D windows before
// the sound goes); channel and frame counts are read at each computation.
// Thread: the one that owns the source (no locks).

#include <cstdint>
#include <string>
#include <vector>

class CProfile;
class CWave;

struct Spectrum3DColour {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
};

// The drawn surfaces: 6 vertices (two triangles) per cell, xyz each, and the
// cell's one colour repeated for each vertex.
struct Spectrum3DMesh {
  std::vector<float> vertices;
  std::vector<float> colours;
  int cellsPerSurface = 0;
  int binsPerCell = 1;   // neighbouring bins merged into one cell
  int rowsPerCell = 1;   // neighbouring rows merged into one cell
  int GetVertexCount() const { return static_cast<int>(vertices.size() / 3); }
};

class C3DSpectrum {
public:
  static constexpr const char* kSection = "3D Frequency Editor";
  static constexpr float kMinDistance = 1.0f;
  static constexpr float kMaxDistance = 8.0f;
  // Above this many cells per surface, neighbouring cells merge (keeping
  // the highest) so that a frame stays interactive.
  static constexpr int64_t kMaxCellsPerSurface = 262144;

  enum class ComputeResult { kDone, kNoSource, kMemoryError };

  // False for a null wave. Stores the wave and range, swaps start and end
  // when start > end, sets end = frame count when they are equal.
  bool SetSource(CWave* wave, int start, int end);

  // Fills the heights. A refused size (above 512 MiB) or failed allocation
  // returns kMemoryError and keeps the heights there were.
  ComputeResult ComputeSpectra();
  bool HasSpectra() const { return !m_Spectra.empty(); }
  const std::vector<float>& GetSpectra() const { return m_Spectra; }
  // Height of row r, bin k, channel c of the last computation.
  float GetHeight(int r, int k, int c) const {
    return m_Spectra[static_cast<size_t>(m_nComputedChannels) *
                         (static_cast<size_t>(r) * m_nComputedFftSize + k) + c];
  }
  int GetComputedChannels() const { return m_nComputedChannels; }
  int GetComputedSlices() const { return m_nComputedSlices; }
  int GetComputedFftSize() const { return m_nComputedFftSize; }

  // "3D spectrum analysis for %s between %d to %d".
  std::string GetTitle() const;

  // A cell's colour for height h: grey 1 - h, or the red-green ramp; each
  // component within 0 .. 1.
  static Spectrum3DColour CellColour(float h, bool blackWhite);

  // The surfaces of the last computation (empty without one).
  Spectrum3DMesh BuildMesh() const;

  // Camera input. Drag: left button held at (x, y); pixels turn degrees.
  void MouseMove(int x, int y, bool leftButton);
  void Wheel(int delta);
  void ZoomIn();    // distance - 1, at least 1.0
  void ZoomOut();   // distance + 1, at most 8.0

  void LoadSettings(const CProfile& profile);
  void SaveSettings(const CProfile& profile) const;

  int m_nWindow = 5;
  int m_nSlices = 256;
  int m_nFftSize = 512;
  float m_fDistance = 3.0f;
  float m_fOffsetX = -0.15f;
  float m_fOffsetY = 0.3f;
  float m_fAngleZ = -49.0f;
  float m_fAngleY = 1.0f;
  int m_nLastX = -1;
  int m_nLastY = -1;
  int m_nChannels = 1;
  bool m_bBlackWhite = false;
  CWave* m_pWave = nullptr;
  int m_nStart = 0;
  int m_nEnd = 0;

private:
  std::vector<float> m_Spectra;
  int m_nComputedChannels = 0;
  int m_nComputedSlices = 0;
  int m_nComputedFftSize = 0;
};
