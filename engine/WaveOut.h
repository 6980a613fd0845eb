#pragma once

// CWaveOut: the output driver for ALSA playback devices. It lists the
// devices ("default" first), opens the selected one non-blocking with two
// channels in 8- or 16-bit PCM, and feeds it from a thread of its own: each
// pass renders and writes as many device periods as there is room for, at
// most one round of the ring, then sleeps the period. ALSA's own ring is
// the ring of device buffers (period = block frames, periods = buffers).
//
// A device that fails while streaming (an error that does not recover, or
// no room freed for kLostAfterMs) ends the feeder; IsDeviceLost then
// answers true until the next Start. Stop and the destructor only ever wait
// for bounded times.
//
// Thread: UI for everything but the feeder, which runs the fill callback
// (the render routine) on its own thread.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/AudioDriver.h"
#include "platform/PcmOutput.h"

class CWaveOut : public CAudioDriver {
public:
  static constexpr int kLostAfterMs = 1000;

  // Lists the system's output devices.
  CWaveOut();
  // Uses the given device table (entry 0 is the device of index 0).
  explicit CWaveOut(std::vector<platform::PcmDeviceName> devices);
  ~CWaveOut() override;

  // Keeps each valid value: rate 11025, 22050, 44100, 48000, 88200, 96000
  // or 192000; frames 1..32767; buffers 2..8; period 1..199 ms; bits 8 or
  // 16; device >= 0. Always marks the driver configured and answers true.
  bool Setup(int rate, int frames, int buffers, int periodMs, int device, int bits) override;
  // The number of output devices the system lists now.
  int GetDeviceCount() override;
  int GetChannelCount() override { return kChannels; }
  // "ALSA Left" and "ALSA Right".
  bool GetChannelName(int index, char* out) override;
  // The shown name of device n now, or "" when there is none.
  const char* QueryDeviceName(int n);
  bool Start() override;
  bool Stop() override;

  int GetBlockFrames() const { return m_nBlockFrames; }
  int GetDeviceBuffers() const { return m_nDeviceBuffers; }
  int GetPeriodMs() const { return m_nPeriodMs; }
  // The ALSA name Start opens for the selected device.
  const std::string& GetOpenName() const;
  // Underruns recovered since the last Start. Thread: any.
  int GetUnderrunCount() const { return m_Pcm.GetUnderrunCount(); }
  // Frames handed to the device since the last Start. Thread: any.
  long long GetFramesWritten() const { return m_nFramesWritten.load(std::memory_order_relaxed); }

private:
  static constexpr int kChannels = 2;

  void SetNames(std::vector<platform::PcmDeviceName> devices);
  void FeederThread();
  // One pass: false when the device failed.
  bool FillBuffers();
  // Sleeps periodMs or until Stop asks the thread to end.
  void SleepPeriod();

  std::vector<platform::PcmDeviceName> m_Devices;
  int m_nDeviceBuffers = 4;
  int m_nBlockFrames = 2048;
  int m_nPeriodMs = 10;
  std::string m_strNameScratch;

  platform::CPcmOutput m_Pcm;
  SampleFormat m_Format = SampleFormat::Pcm16;
  std::unique_ptr<unsigned char[]> m_pBlock; // one device period
  long m_nBlockOffset = 0;                   // frames of m_pBlock already written
  long m_nBlockLength = 0;                   // frames rendered into m_pBlock
  std::atomic<long long> m_nFramesWritten{0};
  long long m_nIdleSinceMs = 0;

  std::thread m_Feeder;
  std::mutex m_StopMutex; // guards only the sleep's wake-up, never the device
  std::condition_variable m_StopSignal;
  std::atomic<bool> m_bStop{false};
};
