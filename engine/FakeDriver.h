#pragma once

// CFakeDriver: an output driver without a device, for exercising the render
// path. It accepts any setup, "opens" at the rate it is told to report, and
// pulls the fill callback through the same helper as the real drivers,
// either when the caller asks (Pull) or from a thread of its own that pulls
// blocks of a fixed size until Stop.
//
// Thread: UI for the control calls; Pull on the caller's thread, or the
// driver's own thread while it runs.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/AudioDriver.h"

class CFakeDriver : public CAudioDriver {
public:
  // deviceChannels: how many channels the pretend device has (may exceed
  // the fill contract's 16; the helper silences the rest).
  explicit CFakeDriver(int deviceChannels = 2);
  ~CFakeDriver() override;

  // Keeps every value and counts the call.
  bool Setup(int rate, int frames, int buffers, int periodMs, int device, int bits) override;
  int GetDeviceCount() override { return 1; }
  int GetChannelCount() override { return m_nDeviceChannels; }
  bool Start() override;
  bool Stop() override;

  // The device then "runs" at rate and block (0: the configured values).
  void SetReportedFormat(int rate, int blockFrames);
  // The next Start fails with reason.
  void FailNextStart(const std::string& reason);
  // Pulls one block of the given frames into an interleaved float block.
  std::vector<float> Pull(int frames);
  // Runs a thread pulling blocks of blockFrames until Stop.
  void RunThread(int blockFrames);
  // Marks the device lost as a failing device would.
  void Lose(const char* reason) { ReportDeviceLost(reason); }

  int GetSetupCount() const { return m_nSetupCount; }
  int GetStartCount() const { return m_nStartCount; }
  int GetStopCount() const { return m_nStopCount; }
  long long GetPulledBlocks() const { return m_nPulledBlocks.load(); }
  int GetRequestedBlockFrames() const { return m_nBlockFrames; }

private:
  void JoinThread();

  int m_nDeviceChannels;
  int m_nBlockFrames = 0;
  int m_nReportedRate = 0;
  int m_nReportedBlock = 0;
  int m_nSetupCount = 0;
  int m_nStartCount = 0;
  int m_nStopCount = 0;
  std::string m_strFailReason;
  bool m_bFailNext = false;
  std::thread m_Thread;
  std::atomic<bool> m_bStopThread{false};
  std::atomic<long long> m_nPulledBlocks{0};
};
