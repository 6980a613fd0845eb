/*
 * Forwards playback control to one of two owned drivers and keeps the settings they are opened
 * with. Values from LoadSettings or SetConfig reach a driver only when Start passes them to Setup,
 * so a change made while running waits for the next real start. m_bRunning is this class's own
 * view of the state: Start sets it, Stop and HandleDeviceLost clear it. Callers stop before
 * SelectDriver, because Stop acts on whichever driver is selected at that moment.
 */
#include "engine/AudioOutput.h"

#include <charconv>

#include "engine/AsioDriver.h"
#include "engine/WaveOut.h"
#include "platform/Ini.h"

namespace {

constexpr const char* kGeneral = "General";

bool IsAcceptedRate(int rate)
{
  for (int accepted : {11025, 22050, 44100, 48000, 88200, 96000, 192000})
    if (rate == accepted) return true;
  return false;
}

bool WriteInt(const char* key, int value, const std::string& path)
{
  // The longest int, -2147483648, takes 11 characters, so to_chars cannot run out of room. It adds
  // no terminator, hence the explicit length below.
  char text[16];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return platform::WritePrivateProfileString(kGeneral, key, std::string_view(text, result.ptr - text), path);
}

} // namespace

CAudioOutput::CAudioOutput(AudioRenderCallback callback, void* context)
    : CAudioOutput(callback, context, std::make_unique<CWaveOut>())
{
  // The delegated constructor has already selected the wave-out driver, so adding this one leaves
  // the selection alone.
  m_pAsioDriver = std::make_unique<CAsioDriver>();
}

CAudioOutput::CAudioOutput(AudioRenderCallback callback, void* context, std::unique_ptr<CAudioDriver> waveOut,
                           std::unique_ptr<CAudioDriver> asio)
    : m_pWaveOut(std::move(waveOut)), m_pAsioDriver(std::move(asio)), m_pCallback(callback), m_pContext(context)
{
  m_pCurrentDriver = m_pWaveOut.get();
  // The trailing parentheses zero the block, so it holds silence before the first render. Channel
  // c starts at c * kBufferFrames: with 4096 frames, channel 3 begins at float 12288.
  m_pBufferMemory.reset(new float[static_cast<size_t>(kChannels) * kBufferFrames]());
  for (int c = 0; c < kChannels; ++c) m_pChannelBuffers[c] = m_pBufferMemory.get() + c * kBufferFrames;
}

CAudioOutput::~CAudioOutput()
{
  // Each driver stops its device in its destructor; the buffers go last,
  // after no driver thread can render into them.
  m_pWaveOut.reset();
  m_pAsioDriver.reset();
  m_pCurrentDriver = nullptr;
  m_pCallback = nullptr;
  m_pContext = nullptr;
}

bool CAudioOutput::Start()
{
  if (m_bRunning) return true;
  if (!m_pCallback || !m_pContext) {
    m_strLastError = "no render routine";
    return false;
  }
  if (!m_pCurrentDriver) {
    m_strLastError = "no audio driver";
    return false;
  }
  m_pCurrentDriver->SetCallback(m_pCallback, m_pContext);
  m_pCurrentDriver->Setup(m_nSampleRate, m_nBlockFrames, m_nDeviceBuffers, m_nPeriodMs, m_nDeviceIndex,
                          m_nBitsPerSample);
  if (!m_pCurrentDriver->Start()) {
    m_strLastError = GetDeviceName() + ": " + m_pCurrentDriver->GetLastError();
    return false;
  }
  m_strLastError.clear();
  m_bRunning = true;
  return true;
}

void CAudioOutput::Stop()
{
  if (m_pCurrentDriver) m_pCurrentDriver->Stop();
  m_bRunning = false;
}

// Choosing an ASIO driver that was not given leaves no current driver, and Start then fails with
// "no audio driver".
void CAudioOutput::SelectDriver(bool asio) { m_pCurrentDriver = asio ? m_pAsioDriver.get() : m_pWaveOut.get(); }

void CAudioOutput::LoadSettings(const std::string& path)
{
  m_nDeviceIndex = platform::GetPrivateProfileInt(kGeneral, "AudioOutId", m_nDeviceIndex, path);
  const int rate = platform::GetPrivateProfileInt(kGeneral, "AudioOutSampleRate", m_nSampleRate, path);
  if (IsAcceptedRate(rate)) m_nSampleRate = rate;
  const int bits = platform::GetPrivateProfileInt(kGeneral, "AudioOutBitDepth", m_nBitsPerSample, path);
  if (bits == 8 || bits == 16) m_nBitsPerSample = bits;
  const int frames = platform::GetPrivateProfileInt(kGeneral, "AudioOutBufferSize(sample)", m_nBlockFrames, path);
  // A bad rate or bit depth keeps the current value, but an out-of-range length becomes the
  // maximum: 0 and 5000 both give 4096.
  m_nBlockFrames = frames >= 1 && frames <= kBufferFrames ? frames : kBufferFrames;
}

bool CAudioOutput::SaveSettings(const std::string& path) const
{
  bool ok = WriteInt("AudioOutId", m_nDeviceIndex, path);
  // The write stands left of && so that it still happens after an earlier key has failed.
  ok = WriteInt("AudioOutSampleRate", m_nSampleRate, path) && ok;
  ok = WriteInt("AudioOutBitDepth", m_nBitsPerSample, path) && ok;
  ok = WriteInt("AudioOutBufferSize(sample)", m_nBlockFrames, path) && ok;
  return ok;
}

void CAudioOutput::SetConfig(int device, int frames, int rate)
{
  m_nDeviceIndex = device;
  m_nBlockFrames = frames;
  m_nSampleRate = rate;
}

void CAudioOutput::GetConfig(int* device, int* frames, int* rate) const
{
  if (device) *device = m_nDeviceIndex;
  if (frames) *frames = m_nBlockFrames;
  if (rate) *rate = m_nSampleRate;
}

int CAudioOutput::GetSampleRate() const
{
  const CAudioDriver* driver = m_pCurrentDriver;
  const int running = driver ? driver->GetRunningRate() : 0;
  // Zero means the driver has no running rate, as with the fake driver after Stop, and the
  // configured rate answers instead.
  return running > 0 ? running : m_nSampleRate;
}

int CAudioOutput::GetBufferSize() const
{
  const CAudioDriver* driver = m_pCurrentDriver;
  const int running = driver ? driver->GetRunningBlockFrames() : 0;
  return running > 0 ? running : m_nBlockFrames;
}

CAudioDriver* CAudioOutput::GetDriver(int kind) const { return kind == 1 ? m_pAsioDriver.get() : m_pWaveOut.get(); }

std::string CAudioOutput::GetDeviceName() const
{
  if (!m_pCurrentDriver) return "no driver";
  const char* name = m_pCurrentDriver->GetDeviceName(m_nDeviceIndex);
  // An index the driver has no name for falls back to device 0, then to "default".
  if (!name || !*name) name = m_pCurrentDriver->GetDeviceName(0);
  return name && *name ? name : "default";
}

bool CAudioOutput::IsDeviceLost() const
{
  const CAudioDriver* driver = m_pCurrentDriver;
  return driver && m_bRunning && driver->IsDeviceLost();
}

bool CAudioOutput::HandleDeviceLost()
{
  if (!IsDeviceLost()) return false;
  m_pCurrentDriver->Stop();
  // Clearing the flag makes IsDeviceLost answer false from here on, so one loss is handled once
  // until the next successful Start.
  m_bRunning = false;
  m_strLastError = GetDeviceName() + ": " + m_pCurrentDriver->GetLastError();
  return true;
}
