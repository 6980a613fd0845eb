/*
 * Stands in for a sound device: Setup stores the request, Start turns it into the running format,
 * and audio leaves through FillInterleaved, called from Pull or from a thread. Each control call
 * is counted even when it changes nothing. Stop and the destructor both join the thread, which
 * uses this object.
 */
#include "engine/FakeDriver.h"

#include <chrono>

CFakeDriver::CFakeDriver(int deviceChannels) : m_nDeviceChannels(deviceChannels)
{
  SetDeviceName(0, "Fake output");
}

CFakeDriver::~CFakeDriver() { JoinThread(); }

bool CFakeDriver::Setup(int rate, int frames, int, int, int device, int bits)
{
  ++m_nSetupCount;
  m_nSampleRate = rate;
  m_nBlockFrames = frames;
  m_nDeviceIndex = device;
  m_nBitsPerSample = bits;
  m_bConfigured = true;
  return true;
}

void CFakeDriver::SetReportedFormat(int rate, int blockFrames)
{
  m_nReportedRate = rate;
  m_nReportedBlock = blockFrames;
}

void CFakeDriver::FailNextStart(const std::string& reason)
{
  m_bFailNext = true;
  m_strFailReason = reason;
}

bool CFakeDriver::Start()
{
  ++m_nStartCount;
  if (m_bRunning) return true;
  // The failure is used up by one attempt, so the following Start succeeds. A call while already
  // running returns above and leaves it pending.
  if (m_bFailNext) {
    m_bFailNext = false;
    m_strLastError = m_strFailReason;
    return false;
  }
  // A configured 44100 with a reported 48000 runs at 48000; a reported 0 keeps 44100.
  m_nRunningRate = m_nReportedRate > 0 ? m_nReportedRate : m_nSampleRate;
  m_nRunningBlockFrames = m_nReportedBlock > 0 ? m_nReportedBlock : m_nBlockFrames;
  m_nRunningBits = m_nBitsPerSample;
  m_bDeviceLost = false;
  m_bRunning = true;
  return true;
}

bool CFakeDriver::Stop()
{
  ++m_nStopCount;
  JoinThread();
  TakeLossReason();
  m_nRunningRate = 0;
  m_nRunningBlockFrames = 0;
  m_bRunning = false;
  return true;
}

std::vector<float> CFakeDriver::Pull(int frames)
{
  std::vector<float> block(static_cast<size_t>(frames > 0 ? frames : 0) * m_nDeviceChannels);
  FillInterleaved(SampleFormat::Float32, block.data(), frames, m_nDeviceChannels);
  ++m_nPulledBlocks;
  return block;
}

void CFakeDriver::RunThread(int blockFrames)
{
  // Assigning to a std::thread that is still joinable ends the program, so the previous one is
  // joined first. JoinThread raises the stop flag, so it is lowered only afterwards.
  JoinThread();
  m_bStopThread = false;
  m_Thread = std::thread([this, blockFrames] {
    std::vector<float> block(static_cast<size_t>(blockFrames) * m_nDeviceChannels);
    while (!m_bStopThread.load()) {
      FillInterleaved(SampleFormat::Float32, block.data(), blockFrames, m_nDeviceChannels);
      ++m_nPulledBlocks;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
}

void CFakeDriver::JoinThread()
{
  if (!m_Thread.joinable()) return;
  m_bStopThread = true;
  m_Thread.join();
}
