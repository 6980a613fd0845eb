#pragma once

// The computing half of the oscilloscope window: its settings (display
// type, persistence, grey or coloured sonogram, the sonogram's level
// offset that the wheel moves), its menu's commands and check marks, and
// each of its five displays as a function of one block of the live signal
// (the waveform per channel, the panning fan, the flower pan, the spectrum
// and the sonogram's next column). The scrolling sonogram image is kept
// here as plain pixels too, so the window only blits.
//
// The block comes from a CBlockRing tap with its own frame and channel
// counts; a null block is a closed input (or, for the output, nothing
// playing). The transform reads at most kFftSize frames of a block.
// Thread: UI only (one oscilloscope, one thread)

#include "analysis/LevelToColour.h"
#include "analysis/LivePicture.h"

#include <cstdint>
#include <vector>

// One block of planar samples: channel c's frame i is samples[c * stride + i].
struct OscilloscopeBlock {
  const float* samples = nullptr;
  int frames = 0;
  int channels = 0;
  int stride = 0;
  float At(int channel, int frame) const {
    return samples[static_cast<long long>(channel) * stride + frame];
  }
};

enum class OscilloscopeType { Sample = 0, Panning = 1, Fft = 2, FlowerPan = 3, Sonogram = 4 };

class COscilloscopeState {
public:
  static constexpr int kFftSize = 512;
  static constexpr int kTimerId = 3100;
  static constexpr int kTimerMs = 50;
  static constexpr int kClientWidth = 400;
  static constexpr int kClientHeight = 200;
  // The menu's commands.
  static constexpr int kCmdPersistence = 32828;
  static constexpr int kCmdSample = 32874;
  static constexpr int kCmdPanning = 32875;
  static constexpr int kCmdFft = 32876;
  static constexpr int kCmdFlowerPan = 33014;
  static constexpr int kCmdSonogramBw = 33015;
  static constexpr int kCmdSonogramColour = 33137;
  // Pens and background, 0x00BBGGRR.
  static constexpr uint32_t kWhite = 0xFFFFFF;
  static constexpr uint32_t kBlue = 0xC80000;
  static constexpr uint32_t kBlack = 0x000000;
  static constexpr uint32_t kGrey = 0x969696;

  // output: the output oscilloscope (else the input one).
  explicit COscilloscopeState(bool output);

  bool IsOutput() const { return m_output; }
  OscilloscopeType GetType() const { return m_type; }
  bool GetPersistence() const { return m_persistence; }
  bool GetBlackAndWhite() const { return m_blackAndWhite; }
  double GetSonogramOffset() const { return m_sonogramOffset; }

  // A menu command; false for a command that is not the oscilloscope's.
  bool OnCommand(int id);
  bool IsChecked(int id) const;
  // The wheel in the sonogram: towards the user (delta < 0) lowers the
  // offset by 5 down to 30, away raises it by 5 up to 110. False, nothing
  // changed, in the other displays.
  bool OnMouseWheel(int delta);
  // Without persistence each tick starts from a white picture.
  bool ClearsEachTick() const { return !m_persistence; }

  // The client height the sonogram wants for a source of channels
  // channels (one band of kFftSize / 2 rows each), or 0 when it keeps the
  // window's size (3 channels or more, or none).
  static int SonogramClientHeight(int channels);

  // The display of the current type for a client of w × h.
  LivePicture Draw(const OscilloscopeBlock* block, int w, int h);

  LivePicture DrawSample(const OscilloscopeBlock* block, int w, int h) const;
  // flower: the points joined into one line from the bottom centre, else
  // a fan of lines from there. Needs a stereo block.
  LivePicture DrawPanning(const OscilloscopeBlock* block, int w, int h, bool flower) const;
  LivePicture DrawFft(const OscilloscopeBlock* block, int w, int h);
  // The sonogram's next column, row 0 at the top, at most h rows; empty
  // when there is nothing to draw.
  std::vector<SonoRgb> SonogramColumn(const OscilloscopeBlock* block, int w, int h);

  // 2 |X_k| for k below kFftSize / 2 of the Hanning-windowed first frames
  // of channel c (zeros for a null block). Thread: UI only
  const std::vector<double>& Magnitudes(const OscilloscopeBlock* block, int channel);

private:
  // The channels a display draws: the block's, 2 for a closed input,
  // 0 when the output has nothing playing.
  int DisplayChannels(const OscilloscopeBlock* block) const;

  bool m_output;
  OscilloscopeType m_type = OscilloscopeType::Sample;
  bool m_persistence = false;
  bool m_blackAndWhite = false;
  double m_sonogramOffset = 100.0;
  std::vector<double> m_window;
  std::vector<double> m_work;
  std::vector<double> m_magnitude;
};

// The scrolling sonogram: w × h pixels, 0x00RRGGBB, white when made; each
// column added moves the picture one pixel to the left and fills the
// right-most column from row 0 down (rows beyond the column stay).
class CSonogramImage {
public:
  void Resize(int w, int h);
  void AddColumn(const std::vector<SonoRgb>& column);
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  uint32_t Pixel(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
  const uint32_t* Row(int y) const { return m_pixels.data() + static_cast<size_t>(y) * m_width; }

private:
  int m_width = 0;
  int m_height = 0;
  std::vector<uint32_t> m_pixels;
};
