#pragma once

// CAudioOutput: the one object through which the program plays audio. It
// owns the output drivers (the wave-out driver and the ASIO-style JACK
// driver, which a test may leave out: every use of it is null-safe), knows
// which one is selected, keeps the output settings (device, rate, bits,
// block length) and owns the 16 planar buffers of 4096 floats the render
// routine fills on every block.
//
// Start opens the selected driver and says whether it did: on failure the
// output stays stopped (the next Start tries again) and GetLastError holds
// the device name and the driver's reason. While running, GetSampleRate and
// GetBufferSize report what the device really runs at; GetConfig and the
// saved keys keep the user's choice.
//
// Thread: UI only, except GetSampleRate, GetChannelBuffers and
// IsDeviceLost, which the render routine and the idle thread may call.

#include <atomic>
#include <memory>
#include <string>

#include "engine/AudioDriver.h"

class CAudioOutput {
public:
  static constexpr int kChannels = CAudioDriver::kMaxChannels;
  static constexpr int kBufferFrames = CAudioDriver::kMaxBlockFrames;
  static constexpr int kDeviceBuffers = 4;
  static constexpr int kPeriodMs = 10;

  // Creates the wave-out driver.
  CAudioOutput(AudioRenderCallback callback, void* context);
  // Uses waveOut as the wave-out driver (a device table of the caller's, or
  // the fake driver).
  // asio, when given, is the ASIO-style driver.
  CAudioOutput(AudioRenderCallback callback, void* context, std::unique_ptr<CAudioDriver> waveOut,
               std::unique_ptr<CAudioDriver> asio = nullptr);
  ~CAudioOutput();
  CAudioOutput(const CAudioOutput&) = delete;
  CAudioOutput& operator=(const CAudioOutput&) = delete;

  // Sets up and opens the current driver; nothing when running. False when
  // the device did not open (or no driver is selected, or no callback).
  bool Start();
  // Stops the current driver (also when not running); running = false.
  void Stop();
  // Selects the ASIO-style driver or the wave-out driver; the caller stops
  // the output first.
  void SelectDriver(bool asio);

  // Reads "AudioOutId", "AudioOutSampleRate", "AudioOutBitDepth" and
  // "AudioOutBufferSize(sample)" of section "General" over the current
  // values; SaveSettings writes them in that order. False when a key did
  // not reach the file.
  void LoadSettings(const std::string& path);
  bool SaveSettings(const std::string& path) const;

  // The user's choice, without validation; it takes effect at the next
  // Start.
  void SetConfig(int device, int frames, int rate);
  void GetConfig(int* device, int* frames, int* rate) const;
  void SetBitsPerSample(int bits) { m_nBitsPerSample = bits; }

  bool IsRunning() const { return m_bRunning; }
  // Thread: any. While running, the rate the device really runs at; else
  // the configured rate.
  int GetSampleRate() const;
  // While running, the device's real period; else the configured frames.
  int GetBufferSize() const;
  int GetBitsPerSample() const { return m_nBitsPerSample; }
  int GetDeviceId() const { return m_nDeviceIndex; }
  float** GetChannelBuffers() { return m_pChannelBuffers; }
  CAudioDriver* GetCurrentDriver() const { return m_pCurrentDriver; }
  CAudioDriver* GetWaveOutDriver() const { return m_pWaveOut.get(); }
  CAudioDriver* GetAsioDriver() const { return m_pAsioDriver.get(); }
  // 1: the ASIO-style driver; any other value: the wave-out driver.
  CAudioDriver* GetDriver(int kind) const;

  // "device: reason" of the last failed Start or of a lost device.
  const std::string& GetLastError() const { return m_strLastError; }
  // The name the current driver shows for the selected device.
  std::string GetDeviceName() const;
  // Thread: any. The running device failed and no longer plays.
  bool IsDeviceLost() const;
  // Once per loss: stops the output, sets GetLastError and answers true.
  bool HandleDeviceLost();

private:
  CAudioDriver* m_pCurrentDriver = nullptr;
  std::unique_ptr<CAudioDriver> m_pWaveOut;
  std::unique_ptr<CAudioDriver> m_pAsioDriver; // the JACK driver; null when a test gives none
  bool m_bRunning = false;
  int m_nSampleRate = 44100;
  int m_nBlockFrames = 2048;
  int m_nDeviceBuffers = kDeviceBuffers;
  int m_nPeriodMs = kPeriodMs;
  int m_nDeviceIndex = 0;
  int m_nBitsPerSample = 16;
  float* m_pChannelBuffers[kChannels] = {};
  std::unique_ptr<float[]> m_pBufferMemory;
  AudioRenderCallback m_pCallback = nullptr;
  void* m_pContext = nullptr;
  std::string m_strLastError;
};
