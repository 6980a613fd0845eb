/*
 * Checks the heights, cell colours, mesh, camera and stored settings of C3DSpectrum without
 * opening a window. Data flows from SetSource through ComputeSpectra, which fills the heights, to
 * BuildMesh, which turns them into coloured triangles. Heights are compared with direct sums over
 * the same blocks, and mesh vertices with those heights. Sizes and the window must be set before
 * ComputeSpectra, because the mesh follows the last successful computation and not the current
 * fields.
 */
#include "analysis/Spectrum3D.h"

#include <gtest/gtest.h>

#include <cmath>

#include "dsp/WindowFunction.h"
#include "state/Profile.h"
#include "tests/analysis/DirectTransform.h"
#include "tests/support/ByteFile.h"

namespace {

using analysis_test::DirectMagnitudes;
using analysis_test::MakeWave;

// Channel 0 pairs a strong 1000 Hz tone with one 500 times weaker at 3100 Hz, which exercises a
// wide range of heights. Channel 1 sweeps as 300 + 4000t Hz, so its slices differ from one
// another.
float Tones(int f, int c) {
  const double t = f / 8000.0;
  return static_cast<float>(c == 0 ? 0.5 * std::sin(2 * M_PI * 1000 * t) + 0.001 * std::sin(2 * M_PI * 3100 * t)
                                   : 0.9 * std::sin(2 * M_PI * (300 + 2000 * t) * t));
}

TEST(Spectrum3D, SetSourceRanges) {
  auto wave = MakeWave(5000, 2, [](int, int) { return 0.0f; });
  struct RangeCase {
    int start, end, wantStart, wantEnd;
  };
  // A reversed range is swapped. An empty one runs from its start to the end of the sound, so 300,
  // 300 becomes 300 to 5000, where 5000 is the frame count, one past the last frame.
  for (const RangeCase& rc : {RangeCase{10, 20, 10, 20}, RangeCase{20, 10, 10, 20}, RangeCase{300, 300, 300, 5000},
                              RangeCase{0, 0, 0, 5000}}) {
    C3DSpectrum s;
    ASSERT_TRUE(s.SetSource(wave.get(), rc.start, rc.end));
    EXPECT_EQ(s.m_nStart, rc.wantStart);
    EXPECT_EQ(s.m_nEnd, rc.wantEnd);
    EXPECT_EQ(s.m_nChannels, 2);
  }
  C3DSpectrum s;
  EXPECT_FALSE(s.SetSource(nullptr, 0, 0));
  EXPECT_EQ(s.ComputeSpectra(), C3DSpectrum::ComputeResult::kNoSource);
}

TEST(Spectrum3D, HeightsMatchADirectTransform) {
  auto wave = MakeWave(4000, 2, Tones, 8000);
  C3DSpectrum s;
  s.m_nFftSize = 64;
  s.m_nSlices = 12;
  s.m_nWindow = CWindowFunction::kBlackmannHarris;
  ASSERT_TRUE(s.SetSource(wave.get(), 100, 3900));
  ASSERT_EQ(s.ComputeSpectra(), C3DSpectrum::ComputeResult::kDone);
  std::vector<double> window(64);
  CWindowFunction::Generate(window.data(), 64, CWindowFunction::kBlackmannHarris);
  // 3800 / 12 gives 316 whole frames between slices.
  const int step = 3800 / 12;
  for (int slice = 0; slice < 12; ++slice) {
    for (int c = 0; c < 2; ++c) {
      // Blocks start at the slice position and are not centred on it: slice 1 covers frames 416 to
      // 479. The last one ends at 100 + 11 * 316 + 64 = 3640, inside the sound.
      const auto m = DirectMagnitudes(*wave, 100 + slice * step, 64, c, window);
      for (int k = 0; k < 64; ++k) {
        // 45 dB maps to height 1 and anything at or below -65 dB to height 0. Magnitude 1 gives
        // -45 / 110 + 1, about 0.59.
        const double d = std::max(20 * std::log10(m[k] == 0 ? 1e-9 : m[k]) - 45.0, -110.0);
        // Rows run backwards in time: row 0 holds the last slice and row 11 the first.
        EXPECT_NEAR(s.GetHeight(11 - slice, k, c), d / 110.0 + 1.0, 1e-5) << slice << " " << k << " " << c;
      }
    }
  }
}

TEST(Spectrum3D, AFullScaleSinePeaksJustAboveOne) {
  // 2|X| of a full-scale sine on bin 12 is the window's sum, about 256
  // for Hanning at N = 512: 48.2 dB, 3.2 dB above the offset.
  const double hz = 44100.0 * 12 / 512;
  auto wave = MakeWave(44100, 1, [&](int f, int) { return static_cast<float>(std::sin(2 * M_PI * hz * f / 44100)); });
  C3DSpectrum s;
  s.m_nWindow = CWindowFunction::kHanning;
  ASSERT_TRUE(s.SetSource(wave.get(), 0, 0));
  ASSERT_EQ(s.ComputeSpectra(), C3DSpectrum::ComputeResult::kDone);
  float peak = 0;
  // The sine is steady, so one row well inside the sound is enough. Only the lower half of the 512
  // bins is searched, since the upper half mirrors it.
  for (int k = 0; k < 256; ++k) peak = std::max(peak, s.GetHeight(100, k, 0));
  std::vector<double> window(512);
  CWindowFunction::Generate(window.data(), 512, CWindowFunction::kHanning);
  double sum = 0;
  for (double w : window) sum += w;
  EXPECT_NEAR(sum, 256.0, 1.0);
  // With a sum near 256 the expected peak is about 3.2 / 110 + 1 = 1.029.
  EXPECT_NEAR(peak, (20 * std::log10(sum) - 45.0) / 110.0 + 1.0, 1e-5);
}

TEST(Spectrum3D, AShortRangeAnalysesOneBlockInEverySlice) {
  auto wave = MakeWave(3000, 1, Tones, 8000);
  C3DSpectrum s;
  s.m_nFftSize = 64;
  ASSERT_TRUE(s.SetSource(wave.get(), 500, 700));  // 200 frames, 256 slices: step 0
  ASSERT_EQ(s.ComputeSpectra(), C3DSpectrum::ComputeResult::kDone);
  // Exact equality is intended: the same block is analysed each time, so not even rounding may
  // differ.
  for (int r = 1; r < 256; ++r)
    for (int k = 0; k < 64; ++k) ASSERT_EQ(s.GetHeight(r, k, 0), s.GetHeight(0, k, 0)) << r << " " << k;
  EXPECT_GT(s.GetHeight(0, 8, 0), 0.5f);  // 1000 Hz at 8000 Hz, N = 64
}

TEST(Spectrum3D, SlicesReachingTheEndAreFlat) {
  auto wave = MakeWave(1000, 1, Tones, 8000);
  C3DSpectrum s;
  s.m_nSlices = 10;
  ASSERT_TRUE(s.SetSource(wave.get(), 0, 1000));  // step 100, blocks of 512
  ASSERT_EQ(s.ComputeSpectra(), C3DSpectrum::ComputeResult::kDone);
  for (int slice = 0; slice < 10; ++slice) {
    // A block that ends exactly at the frame count is left flat too. Slice 4 ends at 912 and has
    // heights; slice 5 would end at 1012 and is flat.
    const bool flat = slice * 100 + 512 >= 1000;
    float top = 0;
    for (int k = 0; k < 512; ++k) top = std::max(top, s.GetHeight(9 - slice, k, 0));
    if (flat)
      EXPECT_EQ(top, 0.0f) << slice;
    else
      EXPECT_GT(top, 0.5f) << slice;
  }
}

TEST(Spectrum3D, AnOversizedComputationIsRefusedAndTheHeightsKept) {
  auto wave = MakeWave(3000, 2, Tones, 8000);
  C3DSpectrum s;
  s.m_nFftSize = 32;
  s.m_nSlices = 8;
  ASSERT_TRUE(s.SetSource(wave.get(), 0, 0));
  ASSERT_EQ(s.ComputeSpectra(), C3DSpectrum::ComputeResult::kDone);
  // Copies the heights so that the refused computation can be checked against them.
  const auto before = s.GetSpectra();
  s.m_nFftSize = 262144;
  s.m_nSlices = 1 << 20;
  EXPECT_EQ(s.ComputeSpectra(), C3DSpectrum::ComputeResult::kMemoryError);
  EXPECT_EQ(s.GetSpectra(), before);
  EXPECT_EQ(s.GetComputedFftSize(), 32);
  // The mesh still follows the kept heights: 8 slices make 7 rows of cells and 32 bins give 16
  // lower ones, whatever the fields say now.
  EXPECT_EQ(s.BuildMesh().cellsPerSurface, 7 * 16);
}

TEST(Spectrum3D, CellColours) {
  struct ColourCase {
    float h;
    bool grey;
    float r, g, b;
  };
  // In colour, green rises to 1 at height 0.5 and then falls as 2 * (1 - h), so 0.8 gives 0.4. Red
  // follows 3h / 0.85 - 2 and is full from 0.85 on. Grey is 1 - h. Heights above 1 are clamped, as
  // 1.2 and 1.03 show.
  for (const ColourCase& cc :
       {ColourCase{0.0f, false, 0, 0, 0}, ColourCase{0.5f, false, 0, 1, 0}, ColourCase{0.25f, false, 0, 0.5f, 0},
        ColourCase{0.8f, false, 3 * 0.8f / 0.85f - 2, 0.4f, 0}, ColourCase{0.9f, false, 1, 0.2f, 0},
        ColourCase{1.2f, false, 1, 0, 0}, ColourCase{0.0f, true, 1, 1, 1}, ColourCase{0.3f, true, 0.7f, 0.7f, 0.7f},
        ColourCase{1.03f, true, 0, 0, 0}}) {
    const Spectrum3DColour c = C3DSpectrum::CellColour(cc.h, cc.grey);
    EXPECT_NEAR(c.r, cc.r, 1e-6) << cc.h << " " << cc.grey;
    EXPECT_NEAR(c.g, cc.g, 1e-6) << cc.h << " " << cc.grey;
    EXPECT_NEAR(c.b, cc.b, 1e-6) << cc.h << " " << cc.grey;
  }
}

TEST(Spectrum3D, TheMeshHoldsOneFlatColouredCellPerRowAndLowerBin) {
  auto wave = MakeWave(4000, 2, Tones, 8000);
  C3DSpectrum s;
  s.m_nFftSize = 16;
  s.m_nSlices = 5;
  ASSERT_TRUE(s.SetSource(wave.get(), 0, 0));
  ASSERT_EQ(s.ComputeSpectra(), C3DSpectrum::ComputeResult::kDone);
  const Spectrum3DMesh mesh = s.BuildMesh();
  // Five slices leave four gaps between neighbours, and 8 of the 16 bins are drawn.
  ASSERT_EQ(mesh.cellsPerSurface, 4 * 8);
  ASSERT_EQ(mesh.GetVertexCount(), 2 * 4 * 8 * 6);
  ASSERT_EQ(mesh.colours.size(), mesh.vertices.size());
  for (int c = 0; c < 2; ++c) {
    // Two channels are set apart by moving their surfaces half a unit down and up.
    const float o = c == 0 ? -0.5f : 0.5f;
    for (int r = 0; r < 4; ++r) {
      for (int k = 0; k < 8; ++k) {
        // Cells are ordered by channel, then row, then bin, each taking 6 vertices of 3 floats.
        // Channel 1, row 2, bin 3 is cell (4 + 2) * 8 + 3 = 51 and starts at float 918.
        const size_t cell = (static_cast<size_t>(c) * 4 + r) * 8 + k;
        const float* v = mesh.vertices.data() + cell * 18;
        const float* col = mesh.colours.data() + cell * 18;
        const float x0 = 2.0f * r / 5 - 1, x1 = 2.0f * (r + 1) / 5 - 1, y0 = 2.0f * k / 16, y1 = 2.0f * (k + 1) / 16;
        // The strip's four corners as two triangles (0 1 2) and (2 1 3).
        const float corners[4][3] = {{x0, y0, o + s.GetHeight(r, k, c)},
                                     {x1, y0, o + s.GetHeight(r + 1, k, c)},
                                     {x0, y1, o + s.GetHeight(r, k + 1, c)},
                                     {x1, y1, o + s.GetHeight(r + 1, k + 1, c)}};
        const int order[6] = {0, 1, 2, 2, 1, 3};
        // All six vertices share the colour of corner (r, k), taken from the height before the
        // channel offset is added.
        const Spectrum3DColour want = C3DSpectrum::CellColour(s.GetHeight(r, k, c), false);
        for (int i = 0; i < 6; ++i) {
          for (int a = 0; a < 3; ++a) EXPECT_FLOAT_EQ(v[i * 3 + a], corners[order[i]][a]);
          EXPECT_FLOAT_EQ(col[i * 3 + 0], want.r);
          EXPECT_FLOAT_EQ(col[i * 3 + 1], want.g);
          EXPECT_FLOAT_EQ(col[i * 3 + 2], want.b);
        }
      }
    }
  }
}

TEST(Spectrum3D, LargeSurfacesMergeNeighbouringBinsKeepingTheHighest) {
  auto wave = MakeWave(200000, 1, Tones, 8000);
  C3DSpectrum s;
  s.m_nFftSize = 1024;
  s.m_nSlices = 1025;  // 1024 x 512 cells: twice the limit
  ASSERT_TRUE(s.SetSource(wave.get(), 0, 0));
  ASSERT_EQ(s.ComputeSpectra(), C3DSpectrum::ComputeResult::kDone);
  const Spectrum3DMesh mesh = s.BuildMesh();
  EXPECT_EQ(mesh.binsPerCell, 2);
  EXPECT_EQ(mesh.rowsPerCell, 1);
  ASSERT_EQ(mesh.cellsPerSurface, 1024 * 256);
  EXPECT_LE(mesh.cellsPerSurface, C3DSpectrum::kMaxCellsPerSurface);
  // Cell (r, j): first vertex at bin 2j with the highest of bins 2j, 2j + 1.
  for (int r : {0, 500, 1023}) {
    for (int j : {0, 31, 100, 255}) {
      // After merging, a row holds 256 cells instead of 512, so the index uses 256.
      const float* v = mesh.vertices.data() + (static_cast<size_t>(r) * 256 + j) * 18;
      EXPECT_FLOAT_EQ(v[1], 2.0f * (2 * j) / 1024);
      // A single channel is drawn without an offset, so the vertex is the height itself.
      EXPECT_FLOAT_EQ(v[2], std::max(s.GetHeight(r, 2 * j, 0), s.GetHeight(r, 2 * j + 1, 0)));
      // The far corner ends at bin 2j + 2.
      EXPECT_FLOAT_EQ(v[5 * 3 + 1], 2.0f * (2 * j + 2) / 1024);
    }
  }
}

TEST(Spectrum3D, CameraLimits) {
  C3DSpectrum s;
  // A negative wheel delta moves the camera away and a positive one brings it closer, both
  // stopping at the limits.
  for (int i = 0; i < 100; ++i) s.Wheel(-120);
  EXPECT_FLOAT_EQ(s.m_fDistance, 8.0f);
  for (int i = 0; i < 100; ++i) s.Wheel(120);
  EXPECT_FLOAT_EQ(s.m_fDistance, 1.0f);
  // From here a full step would reach 8.5, so the distance must stop at 8. Zooming in from 1.4
  // stops at 1 in the same way.
  s.m_fDistance = 7.5f;
  s.ZoomOut();
  EXPECT_FLOAT_EQ(s.m_fDistance, 8.0f);
  s.ZoomOut();
  EXPECT_FLOAT_EQ(s.m_fDistance, 8.0f);
  s.m_fDistance = 1.4f;
  s.ZoomIn();
  EXPECT_FLOAT_EQ(s.m_fDistance, 1.0f);
  s.ZoomIn();
  EXPECT_FLOAT_EQ(s.m_fDistance, 1.0f);
  s.m_fDistance = 3.0f;
  s.ZoomIn();
  EXPECT_FLOAT_EQ(s.m_fDistance, 2.0f);
}

TEST(Spectrum3D, DraggingTurnsByThePixelsMoved) {
  C3DSpectrum s;
  s.MouseMove(100, 100, true);  // the first position only starts the drag
  EXPECT_FLOAT_EQ(s.m_fAngleZ, -49.0f);
  EXPECT_FLOAT_EQ(s.m_fAngleY, 1.0f);
  // Each pixel turns one degree: 10 to the right takes the Z angle from -49 to -39, and 5 up takes
  // the Y angle from 1 to -4.
  s.MouseMove(110, 95, true);
  EXPECT_FLOAT_EQ(s.m_fAngleZ, -39.0f);
  EXPECT_FLOAT_EQ(s.m_fAngleY, -4.0f);
  // Releasing the button resets the stored position. Otherwise the next press at 10 would turn the
  // view by the 290 pixels moved in between.
  s.MouseMove(300, 300, false);
  EXPECT_EQ(s.m_nLastX, -1);
  s.MouseMove(10, 10, true);
  EXPECT_FLOAT_EQ(s.m_fAngleZ, -39.0f);
}

TEST(Spectrum3D, SettingsRoundTripAndBadValuesReadAsDefaults) {
  test::TempDir dir;
  CProfile profile(dir.File("quorvane.ini"));
  C3DSpectrum s;
  s.m_bBlackWhite = true;
  s.m_nFftSize = 2048;
  s.m_nSlices = 77;
  // Window 0 is a valid choice and must not read back as if the entry were absent.
  s.m_nWindow = 0;
  s.SaveSettings(profile);
  C3DSpectrum t;
  t.LoadSettings(profile);
  EXPECT_TRUE(t.m_bBlackWhite);
  EXPECT_EQ(t.m_nFftSize, 2048);
  EXPECT_EQ(t.m_nSlices, 77);
  EXPECT_EQ(t.m_nWindow, 0);
  // 1000 is not a power of two and the other two are negative, so each reads as its default: 512,
  // 256 and 5.
  profile.WriteProfileInt("3D Frequency Editor", "FFT data size", 1000);
  profile.WriteProfileInt("3D Frequency Editor", "FFT data lenght", -4);
  profile.WriteProfileInt("3D Frequency Editor", "Window", -1);
  C3DSpectrum u;
  u.LoadSettings(profile);
  EXPECT_EQ(u.m_nFftSize, 512);
  EXPECT_EQ(u.m_nSlices, 256);
  EXPECT_EQ(u.m_nWindow, 5);
}

TEST(Spectrum3D, TitleNamesTheSoundAndRange) {
  auto wave = MakeWave(10, 1, [](int, int) { return 0.0f; });
  wave->SetFileName("a.wav");
  C3DSpectrum s;
  ASSERT_TRUE(s.SetSource(wave.get(), 0, 0));
  // The title shows the range after 0, 0 was widened to the whole sound.
  EXPECT_EQ(s.GetTitle(), "3D spectrum analysis for a.wav between 0 to 10");
}

}  // namespace
