#pragma once

// The computing half of the main window's four live analysis bars: the
// spectrum, the RMS readout, the scope and the stereo panning display.
// Each bar receives the output blocks in order (Process), counts the
// milliseconds of audio it has seen and, once its refresh period has
// passed, recomputes its picture data; Picture turns that data into
// geometry for a client of the given size.
//
// Every buffer is sized once at construction for kMaxChannels channels of
// kMaxFrames frames, so Process allocates nothing and takes no lock; a
// block with more channels or frames is cut to those sizes. Process and
// Picture must not run at the same time: the blocks reach the bars through
// a CBlockRing and both run on the reader's thread.
// Thread: one thread at a time (Process: no locks, no allocation)

#include "analysis/LivePicture.h"

#include <array>
#include <cstdint>
#include <vector>

class CAnalyzerBar {
public:
  static constexpr int kMaxChannels = 16;
  static constexpr int kMaxFrames = 4096;
  static constexpr uint32_t kGridColour = 0xC8B4B4;
  static constexpr uint32_t kFrameColour = 0x786464;
  static constexpr uint32_t kBackgroundColour = 0xFCF8F0;

  virtual ~CAnalyzerBar() = default;

  // The channel colours: dark red, dark blue, dark green, then dark red
  // and dark blue alternately.
  static uint32_t GetColor(int channel);

  void SetSampleRate(int rate);
  double GetSampleRate() const { return m_sampleRate; }
  int GetChannels() const { return m_channels; }
  // The size the bar asks for when docked.
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  double GetPeriodMs() const { return m_periodMs; }
  // Refreshes so far: the window repaints when this changes.
  uint64_t GetUpdateCount() const { return m_updates; }

  // One block of planar samples. Thread: audio (no locks, no allocation)
  virtual void Process(const float* const* channels, int frames, int channelCount) = 0;
  virtual LivePicture Picture(int width, int height) const = 0;

protected:
  CAnalyzerBar(int width, int height, double periodMs);
  // The refresh rule: adds the block's length in milliseconds of audio and
  // says whether the period has passed (then starts counting again).
  bool Elapse(int frames);
  static int ClampChannels(int channelCount);
  static int ClampFrames(int frames);

  int m_channels = 2;

private:
  int m_width;
  int m_height;
  double m_periodMs;
  double m_sampleRate = 44100.0;
  double m_elapsed = 0.0;
  uint64_t m_updates = 0;
};

class CSpectrumBar : public CAnalyzerBar {
public:
  static constexpr int kSize = 1024;
  CSpectrumBar();
  void Process(const float* const* channels, int frames, int channelCount) override;
  LivePicture Picture(int width, int height) const override;
  // Magnitude of bin k (below kSize / 2) of channel c at the last refresh.
  double GetMagnitude(int bin, int channel) const;

private:
  std::vector<double> m_window;
  std::vector<double> m_work;       // kSize complex values
  std::vector<double> m_magnitude;  // kSize / 2 × kMaxChannels, bin-major
};

class CRmsBar : public CAnalyzerBar {
public:
  CRmsBar();
  void Process(const float* const* channels, int frames, int channelCount) override;
  LivePicture Picture(int width, int height) const override;
  double GetRms(int channel) const { return m_rms[static_cast<size_t>(channel)]; }

private:
  std::array<double, kMaxChannels> m_sums{};
  std::array<double, kMaxChannels> m_rms{};
  long long m_count = 0;
};

class CScopeBar : public CAnalyzerBar {
public:
  CScopeBar();
  void Process(const float* const* channels, int frames, int channelCount) override;
  LivePicture Picture(int width, int height) const override;
  // The copy of the last refreshed block: frame i of channel c.
  int GetCopyFrames() const { return m_copyFrames; }
  int GetCopyChannels() const { return m_copyChannels; }
  float GetCopy(int frame, int channel) const {
    return m_copy[static_cast<size_t>(frame) * static_cast<size_t>(m_copyChannels) + static_cast<size_t>(channel)];
  }

private:
  std::vector<float> m_copy;  // interleaved
  int m_copyFrames = 0;
  int m_copyChannels = 0;
};

class CPanningBar : public CAnalyzerBar {
public:
  struct Pair {
    float r = 0;  // distance: the stereo amplitude
    float a = 0;  // angle: (L - R) / (L + R)
  };
  CPanningBar();
  void Process(const float* const* channels, int frames, int channelCount) override;
  LivePicture Picture(int width, int height) const override;
  int GetPairCount() const { return m_pairCount; }
  Pair GetPair(int i) const { return m_pairs[static_cast<size_t>(i)]; }

private:
  std::vector<Pair> m_pairs;
  int m_pairCount = 0;
};
