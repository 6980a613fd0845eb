/*
 * Plays rendered audio on an ALSA device from a feeder thread. A render callback and a call of
 * Setup must come before Start, which opens the device and notes the rate, period and bits it
 * really runs with. The feeder then alternates between FillBuffers and a short sleep. The block
 * and its offset live in members, so a period the device took only in part is finished on a later
 * pass before a new one is rendered. Stop ends and joins the feeder before it closes the device
 * and frees the block.
 */
#include "engine/WaveOut.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/ThreadPriority.h"
#include "platform/Trace.h"

namespace {

long long NowMs()
{
  using namespace std::chrono;
  // A steady clock, so setting the system time cannot look like a stalled device.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool IsAcceptedRate(int rate)
{
  switch (rate) {
  case 11025:
  case 22050:
  case 44100:
  case 48000:
  case 88200:
  case 96000:
  case 192000:
    return true;
  default:
    return false;
  }
}

} // namespace

CWaveOut::CWaveOut() : CWaveOut(platform::ListPcmOutputs(kMaxDevices)) {}

CWaveOut::CWaveOut(std::vector<platform::PcmDeviceName> devices) { SetNames(std::move(devices)); }

CWaveOut::~CWaveOut()
{
  // A std::thread destroyed while joinable terminates the program, so a feeder that ended by
  // itself must be joined here as well.
  if (m_bCallbackSet || m_Feeder.joinable()) Stop();
}

void CWaveOut::SetNames(std::vector<platform::PcmDeviceName> devices)
{
  // Cut before the names are passed on, so that index n means the same device in both tables.
  if (devices.size() > static_cast<size_t>(kMaxDevices)) devices.resize(kMaxDevices);
  m_Devices = std::move(devices);
  ClearDeviceNames();
  for (size_t n = 0; n < m_Devices.size(); ++n)
    SetDeviceName(static_cast<int>(n), m_Devices[n].strDescription.c_str());
}

bool CWaveOut::Setup(int rate, int frames, int buffers, int periodMs, int device, int bits)
{
  // Rate, block size, buffers, bits and device index are read by Start, so a change during
  // playback waits for the next one.
  if (IsAcceptedRate(rate)) m_nSampleRate = rate;
  if (frames >= 1 && frames <= 32767) m_nBlockFrames = frames;
  if (buffers >= 2 && buffers <= 8) m_nDeviceBuffers = buffers;
  if (periodMs >= 1 && periodMs <= 199) m_nPeriodMs = periodMs;
  if (bits == 8 || bits == 16) m_nBitsPerSample = bits;
  if (device >= 0) m_nDeviceIndex = device;
  m_bConfigured = true;
  return true;
}

int CWaveOut::GetDeviceCount() { return static_cast<int>(platform::ListPcmOutputs(kMaxDevices).size()); }

bool CWaveOut::GetChannelName(int index, char* out)
{
  if (index < 0 || index >= kChannels) return false;
  // The caller's array must have room for kNameLength bytes.
  std::snprintf(out, kNameLength, "%s", index == 0 ? "ALSA Left" : "ALSA Right");
  return true;
}

const char* CWaveOut::QueryDeviceName(int n)
{
  const std::vector<platform::PcmDeviceName> devices = platform::ListPcmOutputs(kMaxDevices);
  // The returned pointer refers to this member and holds only until the next query.
  m_strNameScratch = n >= 0 && static_cast<size_t>(n) < devices.size() ? devices[n].strDescription : "";
  return m_strNameScratch.c_str();
}

const std::string& CWaveOut::GetOpenName() const
{
  static const std::string fallback = "default";
  if (m_nDeviceIndex >= 0 && static_cast<size_t>(m_nDeviceIndex) < m_Devices.size())
    return m_Devices[m_nDeviceIndex].strName;
  // A saved device that is no longer listed plays on the default device.
  return m_Devices.empty() ? fallback : m_Devices[0].strName;
}

bool CWaveOut::Start()
{
  if (m_bRunning) return true;
  if (!m_pCallback || !m_bCallbackSet) {
    m_strLastError = "no render callback";
    return false;
  }
  if (!m_bConfigured) {
    m_strLastError = "not configured";
    return false;
  }
  const std::string& name = GetOpenName();
  const auto format = m_nBitsPerSample == 8 ? platform::PcmSampleFormat::U8 : platform::PcmSampleFormat::S16LE;
  std::string error;
  if (!m_Pcm.Open(name, format, kChannels, m_nSampleRate, m_nBlockFrames, m_nDeviceBuffers, error)) {
    m_strLastError = error;
    return false;
  }
  // What the device granted decides the layout, not what was asked for. With 2 channels a frame is
  // 2 or 4 bytes, so a 16-bit period of 2048 frames takes 8192 bytes.
  const bool eightBit = m_Pcm.GetFormat() == platform::PcmSampleFormat::U8;
  m_Format = eightBit ? SampleFormat::Pcm8 : SampleFormat::Pcm16;
  const size_t frameBytes = kChannels * (eightBit ? 1 : 2);
  m_pBlock.reset(new unsigned char[frameBytes * static_cast<size_t>(m_Pcm.GetPeriodFrames())]());
  // Offset equal to length means an empty block, which makes the first pass render.
  m_nBlockOffset = m_nBlockLength = 0;
  m_nFramesWritten = 0;
  m_nRunningRate = m_Pcm.GetRate();
  m_nRunningBlockFrames = m_Pcm.GetPeriodFrames();
  m_nRunningBits = eightBit ? 8 : 16;
  m_bDeviceLost = false;
  m_strLastError.clear();
  // Both are reset before the thread starts: an old stop flag would end the feeder at once, and an
  // old idle time would count the pause since the last run as a stall.
  m_bStop = false;
  m_nIdleSinceMs = NowMs();
  m_Feeder = std::thread(&CWaveOut::FeederThread, this);
  m_bRunning = true;
  return true;
}

bool CWaveOut::Stop()
{
  if (m_Feeder.joinable()) {
    {
      // Setting the flag under the mutex keeps the wake-up from falling between the feeder's test
      // of the flag and its wait, where it would be lost.
      std::lock_guard<std::mutex> lock(m_StopMutex);
      m_bStop = true;
    }
    m_StopSignal.notify_all();
    // The feeder only makes bounded waits, so this returns within a pass.
    m_Feeder.join();
  }
  if (!m_bRunning) return true;
  // Done after the join, when the feeder can no longer report a loss.
  TakeLossReason();
  m_Pcm.Close();
  m_pBlock.reset();
  m_nRunningRate = 0;
  m_nRunningBlockFrames = 0;
  m_nRunningBits = 0;
  m_bRunning = false;
  return true;
}

void CWaveOut::SleepPeriod()
{
  std::unique_lock<std::mutex> lock(m_StopMutex);
  // The test of the flag also covers a stop requested before the wait began and wake-ups without
  // cause.
  m_StopSignal.wait_for(lock, std::chrono::milliseconds(m_nPeriodMs), [this] { return m_bStop.load(); });
}

void CWaveOut::FeederThread()
{
  // Refused without real-time rights; the feeder then runs as it is.
  if (!platform::RaiseToRealTime()) platform::Trace("wave-out feeder: real-time priority refused\n");
  while (!m_bStop.load()) {
    if (!FillBuffers()) break;
    SleepPeriod();
  }
}

bool CWaveOut::FillBuffers()
{
  const long period = m_Pcm.GetPeriodFrames();
  const size_t frameBytes = kChannels * (m_Format == SampleFormat::Pcm8 ? 1 : 2);
  long written = 0;
  // At most one round of the ring per pass: a device that always has room
  // (a file or null device) still lets the thread sleep between passes.
  for (int n = 0; n < m_Pcm.GetPeriods() && !m_bStop.load(std::memory_order_relaxed); ++n) {
    if (m_nBlockOffset >= m_nBlockLength) {
      const long avail = m_Pcm.Avail();
      if (avail < 0) {
        ReportDeviceLost(platform::CPcmOutput::ErrorText(avail));
        return false;
      }
      // Nothing is rendered until a whole period has room.
      if (avail < period) break;
      FillInterleaved(m_Format, m_pBlock.get(), static_cast<int>(period), kChannels);
      m_nBlockOffset = 0;
      m_nBlockLength = period;
    }
    // If the device takes 1500 of 2048 frames, the pass ends and the next one writes the other
    // 548, starting at byte 6000 for 4-byte frames.
    const long count = m_Pcm.Write(m_pBlock.get() + frameBytes * static_cast<size_t>(m_nBlockOffset),
                                   m_nBlockLength - m_nBlockOffset);
    if (count < 0) {
      ReportDeviceLost(platform::CPcmOutput::ErrorText(count));
      return false;
    }
    m_nBlockOffset += count;
    written += count;
    m_nFramesWritten.fetch_add(count, std::memory_order_relaxed);
    if (m_nBlockOffset < m_nBlockLength) break; // the device is full
  }
  const long long now = NowMs();
  // A pass that wrote even one frame restarts the idle count; the device is given up only after
  // kLostAfterMs without any.
  if (written > 0) {
    m_nIdleSinceMs = now;
  } else if (now - m_nIdleSinceMs >= kLostAfterMs) {
    ReportDeviceLost("the device stopped taking samples");
    return false;
  } else {
    // Nothing fitted: wait (bounded) for the device to free a period.
    m_Pcm.Wait(m_nPeriodMs);
  }
  return true;
}
