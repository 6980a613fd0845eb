#pragma once

// CSonogram: the sonogram of a range of a CWave rendered into an RGB
// picture of its own resolution: one column per block of the range, one
// row per FFT bin, one band of rows per channel (low frequencies at the
// bottom of each band), in the colour ramp or in grey, with an optional
// strip per channel below all bands plotting the analysed samples; and the
// frequency axis's ticks for a given height. The window scales the picture
// to its size; resizing never renders again.
//
// The source is kept by pointer (the document closes its sonogram windows
// before the sound goes); channel and frame counts are read at each render.
// Thread: the one that owns the source (no locks).

#include <cstdint>
#include <string>
#include <vector>

class CProfile;
class CWave;

class CSonogram {
public:
  static constexpr const char* kSection = "Sonogram";
  static constexpr int kStripRows = 100;
  static constexpr double kMinSaturation = 30.0;
  static constexpr double kMaxSaturation = 110.0;

  struct AxisTick {
    int channel = 0;
    int y = 0;       // pixel row of the tick in the axis's height
    int kHz = 0;     // the label's value: "%d kHz"
    std::string label;
  };

  enum class RenderResult { kDone, kNoSource, kMemoryError };

  // False for a null wave. Stores the wave and range (swapped when start >
  // end) and takes the channel count.
  bool SetSample(CWave* wave, int start, int end);

  // The picture: GetImageWidth() x GetImageHeight() pixels, 3 bytes each
  // (red, green, blue), rows top to bottom. Columns whose block reaches the
  // end of the file stay black. A refused buffer (above 512 MiB) or failed
  // allocation returns kMemoryError and keeps the previous picture.
  RenderResult Render();
  const std::vector<uint8_t>& GetImage() const { return m_Image; }
  int GetImageWidth() const { return m_nImageWidth; }
  int GetImageHeight() const { return m_nImageHeight; }
  bool HasImage() const { return !m_Image.empty(); }
  void DropImage();

  // The frequency ticks for an axis `height` pixels high: every 2 kHz up to
  // half the sample rate, for each channel band, each at the row of its own
  // frequency. None below 4000 Hz.
  std::vector<AxisTick> GetAxisTicks(int height) const;

  // "Sonogram for %s at %d to %d".
  std::string GetTitle() const;

  // Saturation steps of the toolbar; each stays within 30 to 110 dB.
  void IncreaseSaturation();
  void DecreaseSaturation();
  void ToggleStrip() { m_nStripHeight = m_nStripHeight ? 0 : kStripRows; }

  // The profile section "Sonogram". Values out of range read as their
  // defaults.
  void LoadSettings(const CProfile& profile);
  void SaveSettings(const CProfile& profile) const;

  // Fields (the view and the configuration dialog read and set them).
  int m_nFftSize = 128;   // half the FFT length; rows per channel band
  int m_nColumns = 768;
  int m_nWindow = 5;
  int m_nStart = 0;
  int m_nEnd = 0;
  int m_nAxisWidth = 40;
  bool m_bBlackWhite = false;
  int m_nStripHeight = 0;
  int m_nChannels = 1;
  CWave* m_pWave = nullptr;
  double m_dSaturation = 70.0;

private:
  std::vector<uint8_t> m_Image;
  int m_nImageWidth = 0;
  int m_nImageHeight = 0;
};
