#pragma once

// CAudioDriver: the abstract audio output device. A driver lists the
// devices it offers, keeps the format of the last accepted Setup and the
// client's fill callback, and pulls audio: on its own thread, once per
// device block, it asks the callback for planar float buffers and converts
// them into the device's sample format.
//
// The fill contract carries at most kMaxChannels channels and
// kMaxBlockFrames frames: FillInterleaved splits a longer device period
// into pieces and leaves device channels past kMaxChannels silent, so no
// driver passes larger counts on. The float buffers belong to the client;
// the driver owns only the array of pointers the callback sets.
//
// While running, a driver reports what the device really opened
// (GetRunningRate, GetRunningBlockFrames, GetRunningBits); the values of
// Setup stay the user's choice.
//
// Thread: Setup, SetCallback, Start, Stop and the queries on the UI thread
// while stopped; FillInterleaved and the converters on the driver's thread
// (no locks, no allocation).

#include <atomic>
#include <cstdint>
#include <string>

// Fills channelBuffers[c] for every c below *channels with buffers of the
// client's own holding *frames planar samples; returns whether it did.
using AudioRenderCallback = bool (*)(void* user, float** channelBuffers, int* frames, int* channels);

class CAudioDriver {
public:
  static constexpr int kMaxDevices = 32;
  static constexpr int kNameLength = 64;
  static constexpr int kMaxChannels = 16;
  static constexpr int kMaxBlockFrames = 4096;

  // Device sample formats the fill helper converts to.
  enum class SampleFormat { Pcm8, Pcm16, Float32 };

  CAudioDriver();
  virtual ~CAudioDriver();
  CAudioDriver(const CAudioDriver&) = delete;
  CAudioDriver& operator=(const CAudioDriver&) = delete;

  // Keeps the values the driver accepts and marks it configured.
  // Base: nothing, false.
  virtual bool Setup(int rate, int frames, int buffers, int periodMs, int device, int bits);
  virtual int GetDeviceCount() { return 0; }
  virtual int GetChannelCount() { return 0; }
  // Copies the name of output channel index into out (at least kNameLength
  // chars); false for no such channel.
  virtual bool GetChannelName(int index, char* out);
  // Opens the device and streams; true when it streams (also when it
  // already did). On false GetLastError says why.
  virtual bool Start() { return true; }
  // Stops streaming and closes the device; true when closed.
  virtual bool Stop() { return true; }

  // Stores both, marks the callback set and clears running.
  void SetCallback(AudioRenderCallback callback, void* user);
  // Entry n of the name table; the first entry for n outside 0..31.
  const char* GetDeviceName(int n) const;

  bool IsRunning() const { return m_bRunning; }
  bool IsConfigured() const { return m_bConfigured; }
  int GetSampleRate() const { return m_nSampleRate; }
  int GetBitsPerSample() const { return m_nBitsPerSample; }
  int GetDeviceIndex() const { return m_nDeviceIndex; }
  // What the open device runs at; 0 while stopped. Thread: any.
  int GetRunningRate() const { return m_nRunningRate.load(std::memory_order_relaxed); }
  int GetRunningBlockFrames() const { return m_nRunningBlockFrames.load(std::memory_order_relaxed); }
  int GetRunningBits() const { return m_nRunningBits.load(std::memory_order_relaxed); }
  // The reason the last Start failed or the device was lost.
  const std::string& GetLastError() const { return m_strLastError; }
  // The device failed while streaming (set by the driver's thread; the
  // driver no longer pulls). Cleared by Start. Thread: any.
  bool IsDeviceLost() const { return m_bDeviceLost.load(std::memory_order_acquire); }

  // Planar floats to interleaved PCM at position i x channels + c, after a
  // clamp to [-1, 1]; both truncate toward zero. 8-bit: x x 126 + 127
  // (full scale 1 and 253, silence 127); 16-bit: x x 32766.
  static void ConvertToPcm8(float** in, uint8_t* out, int frames, int channels);
  static void ConvertToPcm16(float** in, int16_t* out, int frames, int channels);

protected:
  // Thread: driver. Renders frames frames of deviceChannels interleaved
  // channels into out: the callback is asked for pieces of at most
  // kMaxBlockFrames frames and min(deviceChannels, kMaxChannels) channels;
  // the other channels, and everything when no callback is set, are
  // silence. A channel pointer the callback leaves null is silence too.
  void FillInterleaved(SampleFormat format, void* out, int frames, int deviceChannels);
  // Thread: driver. The same into planar device buffers of frames floats
  // each (out[c] for c below deviceChannels).
  void FillPlanar(float* const* out, int frames, int deviceChannels);
  // Writes the name table entry n (cut to kNameLength - 1 chars).
  void SetDeviceName(int n, const char* name);
  void ClearDeviceNames();
  // Thread: driver. Records the loss once; text is copied into a fixed
  // buffer (no allocation) and read by TakeLossReason on the UI thread.
  void ReportDeviceLost(const char* reason);
  // Thread: UI. Copies the reason the driver's thread recorded into
  // m_strLastError.
  void TakeLossReason();

  int m_nSampleRate = 44100;
  int m_nBitsPerSample = 16;
  bool m_bCallbackSet = false;
  bool m_bConfigured = false;
  bool m_bRunning = false;
  int m_nDeviceIndex = 0;
  char m_szDeviceNames[kMaxDevices][kNameLength] = {};
  float* m_pChannelBuffers[kMaxChannels] = {};
  void* m_pUser = nullptr;
  AudioRenderCallback m_pCallback = nullptr;

  std::atomic<int> m_nRunningRate{0};
  std::atomic<int> m_nRunningBlockFrames{0};
  std::atomic<int> m_nRunningBits{0};
  std::atomic<bool> m_bDeviceLost{false};
  std::string m_strLastError;

private:
  // Asks the callback for one piece; the number of channels it filled.
  int Pull(int frames, int channels);

  char m_szLossReason[256] = {};
};
