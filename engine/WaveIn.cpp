/*
 * Records from one ALSA input on a capture thread and hands each full block, converted to floats,
 * to the client's callback. SetCallback and Setup come first; Open or OpenName then opens the
 * device, sizes the raw buffer and starts the thread. The thread collects device bytes in m_Raw
 * until a block is complete, converts them into the client's buffer and calls back. The callback,
 * buffer and format fields are read by the thread without a lock, so they may change only while it
 * is stopped; the run flag, state and block count are atomic.
 */
#include "engine/WaveIn.h"

#include <chrono>
#include <cstring>

#include "platform/ThreadPriority.h"
#include "platform/Trace.h"

namespace engine {

namespace {

constexpr int kMaxDevices = 64;
// Wait limit handed to each device read. A read that brings nothing goes back to the loop, which
// tests the run flag again.
constexpr int kWaitMs = 100;
// A device that delivers nothing for this long is taken as lost.
constexpr int kSilentLimitMs = 1000;

bool IsStandardRate(int rate)
{
  return rate == 11025 || rate == 22050 || rate == 44100 || rate == 48000 || rate == 96000 || rate == 192000;
}

platform::PcmCaptureFormat FormatOfBits(int bits)
{
  if (bits == 8) return platform::PcmCaptureFormat::U8;
  if (bits == 24) return platform::PcmCaptureFormat::S24_3LE;
  return platform::PcmCaptureFormat::S16LE;
}

} // namespace

CWaveIn::~CWaveIn() { Stop(); }

int CWaveIn::GetDeviceCount() { return static_cast<int>(platform::ListPcmInputs(kMaxDevices).size()); }

const char* CWaveIn::GetDeviceName(int n)
{
  const auto devices = platform::ListPcmInputs(kMaxDevices);
  // Copied into a member because the list dies on return; the pointer holds only until the next
  // call.
  m_strName = n >= 0 && n < static_cast<int>(devices.size()) ? devices[static_cast<size_t>(n)].strDescription : "";
  return m_strName.c_str();
}

bool CWaveIn::IsRateSupported(int device, int rate)
{
  if (rate != 11025 && rate != 22050 && rate != 44100 && rate != 48000 && rate != 96000) return false;
  const auto devices = platform::ListPcmInputs(kMaxDevices);
  if (device < 0 || device >= static_cast<int>(devices.size())) return false;
  return platform::IsCaptureRateSupported(devices[static_cast<size_t>(device)].strName, rate);
}

void CWaveIn::SetCallback(AudioInputCallback callback, void* user)
{
  m_fpCallback = callback;
  m_pUser = user;
}

void CWaveIn::Setup(int rate, int bits, float* buffer, int frames, int buffers, int channels)
{
  m_pBuffer = buffer;
  if (frames > 0) m_BlockInfo[0] = frames;
  if (IsStandardRate(rate)) m_nSampleRate = rate;
  if (buffers >= 2 && buffers <= 16) m_BlockInfo[3] = buffers;
  if (channels > 0) m_BlockInfo[2] = channels;
  if (bits == 8 || bits == 16 || bits == 24) m_BlockInfo[1] = bits;
}

bool CWaveIn::Open(int device)
{
  const auto devices = platform::ListPcmInputs(kMaxDevices);
  if (device < 0 || device >= static_cast<int>(devices.size())) {
    // A bad index ends a running capture too, just as a valid one does through OpenName.
    Stop();
    m_strError = "no such input device";
    return false;
  }
  return OpenName(devices[static_cast<size_t>(device)].strName);
}

bool CWaveIn::OpenName(const std::string& name)
{
  Stop();
  if (!m_fpCallback || !m_pUser || !m_pBuffer || m_BlockInfo[0] <= 0) {
    m_strError = "no input buffer or callback";
    return false;
  }
  const int frames = m_BlockInfo[0];
  if (!m_Pcm.Open(name, FormatOfBits(m_BlockInfo[1]), m_BlockInfo[2], m_nSampleRate, frames, m_BlockInfo[3],
                  m_strError))
    return false;
  // The rate the file and the document are labelled with is the one the
  // device really runs at.
  m_nSampleRate = m_Pcm.GetRate();
  // Holds one block in the device's own sample format: 1024 frames of 2 channels at 2 bytes a
  // sample take 4096 bytes.
  m_Raw.assign(static_cast<size_t>(frames) * static_cast<size_t>(m_BlockInfo[2]) *
                   static_cast<size_t>(platform::PcmCaptureSampleBytes(m_Pcm.GetFormat())),
               0);
  m_nBlocks = 0;
  // State and run flag are set before the thread exists: it tests the flag at once and may already
  // report state 2 on its first read.
  m_nState = 0;
  m_bRun = true;
  try {
    m_Thread = std::thread(&CWaveIn::CaptureThread, this);
  } catch (const std::exception&) {
    m_bRun = false;
    m_nState = 1;
    m_Pcm.Close();
    m_strError = "the capture thread does not start";
    return false;
  }
  return true;
}

bool CWaveIn::Stop()
{
  m_bRun = false;
  // Nothing is closed or freed before the thread that uses it has ended.
  if (m_Thread.joinable()) m_Thread.join();
  // Asks the device, not the thread: a capture that failed has ended its thread but left the
  // device open, and stopping it still counts as a stop.
  const bool wasRunning = m_Pcm.IsOpen();
  m_Pcm.Close();
  m_nState = 1;
  if (!wasRunning) return false;
  // The client is forgotten with the device, so SetCallback must be called again before the next
  // open; the values from Setup stay.
  m_fpCallback = nullptr;
  m_pUser = nullptr;
  return true;
}

void CWaveIn::ConvertBlock(const unsigned char* raw, int bits, size_t samples, float* out)
{
  if (bits == 8) {
    // Unsigned samples are centred on 127.5, so 0 gives -1 and 255 gives 1.
    for (size_t i = 0; i < samples; ++i) out[i] = static_cast<float>((raw[i] - 127.5) / 127.5);
  } else if (bits == 24) {
    for (size_t i = 0; i < samples; ++i) {
      const unsigned char* b = raw + 3 * i;
      // The three bytes fill the top of the word so that their sign bit becomes bit 31. Bytes 00
      // 00 40 give 0x40000000, which is 0.5 after the division.
      const uint32_t word = (uint32_t{b[0]} << 8) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 24);
      out[i] = static_cast<float>(static_cast<int32_t>(word) / 2147483648.0);
    }
  } else {
    for (size_t i = 0; i < samples; ++i) {
      const int16_t value = static_cast<int16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
      out[i] = static_cast<float>(value / 32768.0);
    }
  }
}

void CWaveIn::CaptureThread()
{
  platform::RaiseToRealTime();
  const int frames = m_BlockInfo[0];
  const int channels = m_BlockInfo[2];
  const size_t frameBytes =
      static_cast<size_t>(channels) * static_cast<size_t>(platform::PcmCaptureSampleBytes(m_Pcm.GetFormat()));
  long filled = 0;
  auto lastData = std::chrono::steady_clock::now();
  while (m_bRun.load(std::memory_order_acquire)) {
    // Appends behind the frames already held. If a block of 1024 got 600 frames, the next read
    // asks for 424 and stores them from frame 600 on.
    const long got = m_Pcm.Read(m_Raw.data() + static_cast<size_t>(filled) * frameBytes, frames - filled, kWaitMs);
    const auto now = std::chrono::steady_clock::now();
    if (got < 0) {
      platform::Trace("capture failed: %s\n", platform::CPcmCapture::ErrorText(got));
      m_nState.store(2, std::memory_order_release);
      return;
    }
    if (got == 0) {
      // An empty read alone is no error; only an unbroken run of them longer than the limit ends
      // the capture.
      if (now - lastData > std::chrono::milliseconds(kSilentLimitMs)) {
        platform::Trace("capture device delivered nothing for %d ms\n", kSilentLimitMs);
        m_nState.store(2, std::memory_order_release);
        return;
      }
      continue;
    }
    lastData = now;
    filled += got;
    if (filled < frames) continue;
    filled = 0;
    ConvertBlock(m_Raw.data(), m_BlockInfo[1], static_cast<size_t>(frames) * static_cast<size_t>(channels), m_pBuffer);
    m_nBlocks.fetch_add(1, std::memory_order_relaxed);
    // The client's buffer is not written again until the callback returns. The callback must not
    // call Stop, which would join the thread it runs on.
    if (m_fpCallback && m_pUser) m_fpCallback(m_pUser, m_BlockInfo);
  }
}

} // namespace engine
