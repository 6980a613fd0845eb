#pragma once

// CVuMeter: what the level meter draws, without drawing it. It holds the
// meter's settings (scale in dB, bar width, palette), the clip indicator
// and peak-hold level of each channel, and turns one paint's worth of
// peaks into the depths of the bars and hold lines, the gradient colours
// and the scale's ticks. The level meter bar (a Qt widget) only paints
// what this computes.
//
// A depth is measured from the loud end of the bar: 0 lights the whole
// bar, the bar's length lights nothing. Depths are clamped to 0..length,
// so a level above 1 lights the full bar and a level of 0, below 0 or NaN
// lights nothing.
//
// Peaks are read with exchange(-100): each paint consumes what the audio
// side raised since the last one.
//
// Thread: UI only, except that the peak arrays it reads are raised by the
// audio (or capture) thread at the same time (atomics).

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class CVuMeter {
public:
  static constexpr int kChannels = 16;
  // The docking modes given to the bar's layout.
  static constexpr uint32_t kLayoutHorizontal = 0x08;
  static constexpr uint32_t kLayoutVertical = 0x10;
  // What a consumed peak is set to.
  static constexpr float kConsumed = -100.0f;
  // How much a hold line falls per paint (linear amplitude).
  static constexpr float kHoldFall = 0.01f;
  // A level above this lights the clip indicator.
  static constexpr float kClipLevel = 0.99f;

  // Colours as 0x00BBGGRR.
  static constexpr uint32_t kBackgroundColor = 0xFCF8F0;
  static constexpr uint32_t kBarColor = 0x323232;
  static constexpr uint32_t kClipColor = 0x0000FF;
  static constexpr uint32_t kIdleColor = 0x000000;
  static constexpr uint32_t kHoldColor = 0x0000FF;
  static constexpr uint32_t kGreen = 0x00FF00;
  static constexpr uint32_t kBlue = 0xFF0000;

  // --- Settings (profile section "Vu Meter") ------------------------------------
  int m_nChannels = 2;
  int m_nMargin = 17;
  int m_nBarWidth = 14;           // "Width": 8, 14 or 20
  int m_nScale = 90;              // "Scale": 30, 60, 90 or 120 dB
  int m_nPalette = 0;             // "Palette": 0 default, 1 green, 2 blue, 3 custom
  uint32_t m_crCustom = 0xFFFFFF; // "Custom color"

  // Values read from the profile; one outside its accepted values keeps
  // the current setting (a scale of 0 would divide by zero).
  void ApplySettings(int scale, int width, int palette, int customColor);
  static bool IsScale(int scale);
  static bool IsBarWidth(int width);

  // --- State per channel ---------------------------------------------------------
  std::array<bool, kChannels> m_bClip{};
  std::array<float, kChannels> m_fHold{};

  void ResetClip() { m_bClip.fill(false); }

  // --- One paint -------------------------------------------------------------------
  struct Frame {
    int nLength = 0;                         // the bar area's length in pixels
    std::array<int, kChannels> nDepth{};     // the bar is lit from nDepth to nLength
    std::array<int, kChannels> nHoldDepth{}; // where the hold line is drawn
    std::array<bool, kChannels> bClip{};
  };
  // Consumes the peaks of the first m_nChannels entries of levels (null:
  // nothing arrived), raises the holds and the clip flags, computes the
  // depths over a bar area of length pixels, then lets every hold fall.
  Frame Step(std::atomic<float>* levels, int length);

  // The depth of a level: -20 log10(level) x length / scale, truncated,
  // clamped to 0..length; length for a level <= 0 or NaN.
  static int Depth(float level, int length, int scale);

  // --- Geometry ----------------------------------------------------------------------
  // The bar's thickness across its bars: 62 with 2 channels of width 14.
  int GetThickness() const { return m_nMargin + m_nChannels * (m_nBarWidth + 7) + 3; }
  // The strip of clip indicators at the loud end: bar width + 7.
  int GetClipStrip() const { return m_nBarWidth + 7; }
  // Where channel c's bar starts across the meter.
  int GetBarOffset(int c) const { return m_nMargin + (m_nBarWidth + 7) * c; }
  // The channel whose clip indicator holds (x, y) in a client area of
  // clientWidth (vertical or horizontal layout), or -1.
  int HitClipIndicator(int x, int y, bool vertical, int clientWidth) const;

  // --- Colours and scale ----------------------------------------------------------
  // Colour i of a gradient of n, i = 0 the quiet end: palette 0 runs from
  // black through green and yellow to red, the others are one colour.
  // A gradient of 1 pixel or less gives the quiet end's colour.
  uint32_t GetPaletteColor(int i, int n) const;
  // The number of ticks of the scale: 30 for 30 dB, 20 for 120 dB, else
  // scale / 3.
  static int GetTickCount(int scale);
  // The labels of ticks 1 .. count - 1 ("-3", "-6", ... for 90 dB).
  static std::vector<std::string> GetTickLabels(int scale);
};

} // namespace engine
