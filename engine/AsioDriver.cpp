/*
 * Presents JACK servers as output devices and feeds their ports from the render callback kept in
 * the base class. Setup only stores values; Start picks the server by device index, opens one
 * client, records what it found in m_Info and activates it. From then on JACK's thread enters
 * through OnProcess or OnShutdown. m_Info outlives Stop, so the test report still describes the
 * last open. ConvertSamples is stateless and takes no part in playback, which stays 32-bit float.
 */
#include "engine/AsioDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Just under full scale, so the integer conversions stay in range: 1.0 would scale to 32768, one
// more than int16_t holds, while 0.999 gives 32735.
constexpr float kClip = 0.999f;
constexpr const char* kClientName = "Quorvane";

void CopyName(char* out, size_t size, const std::string& text)
{
  std::snprintf(out, size, "%s", text.c_str());
}

} // namespace

// Construction reaches no server: the default one is device 0 until a
// refresh asks every server that runs.
CAsioDriver::CAsioDriver() : CAsioDriver(std::vector<std::string>{platform::DefaultJackServerName()}) {}

CAsioDriver::CAsioDriver(std::vector<std::string> servers) : m_Servers(std::move(servers))
{
  platform::RouteJackMessagesToTrace();
  // The base name table has kMaxDevices entries and ignores the rest, so the list is cut to the
  // same length to keep GetDeviceCount in step with it.
  if (m_Servers.size() > static_cast<size_t>(kMaxDevices))
    m_Servers.resize(kMaxDevices);
  SetNames();
}

CAsioDriver::~CAsioDriver()
{
  // Closes the client while this object is still whole, because the callbacks hold its address.
  // Inside a destructor the virtual call resolves to this class's own Stop.
  Stop();
}

void CAsioDriver::SetNames()
{
  // Cleared first, or a list that got shorter would leave old names behind. The table cuts names
  // to 63 characters; m_Servers keeps them whole for opening.
  ClearDeviceNames();
  for (size_t n = 0; n < m_Servers.size(); ++n)
    SetDeviceName(static_cast<int>(n), m_Servers[n].c_str());
}

void CAsioDriver::RefreshDevices()
{
  m_Servers = platform::ListJackServers(kMaxDevices);
  SetNames();
}

const std::string& CAsioDriver::GetServerName(int n) const
{
  // A static empty string lets a bad index return a reference too. A reference to a real entry
  // lasts only until RefreshDevices replaces the list, so Start takes a copy.
  static const std::string none;
  return n >= 0 && n < static_cast<int>(m_Servers.size()) ? m_Servers[n] : none;
}

bool CAsioDriver::Setup(int rate, int, int, int, int device, int bits)
{
  // A value outside the list is skipped and the earlier one stays, yet the call succeeds: 32000 on
  // a new driver leaves 44100.
  for (int accepted : {22050, 44100, 48000, 88200, 96000})
    if (rate == accepted)
      m_nSampleRate = rate;
  if (bits == 8 || bits == 16 || bits == 24)
    m_nBitsPerSample = bits;
  if (device >= 0)
    m_nDeviceIndex = device;
  m_bConfigured = true;
  return true;
}

int CAsioDriver::GetChannelCount()
{
  // A short-lived client asks the server, so nothing stays connected.
  platform::CJackClient query;
  std::string error;
  if (!query.Open(GetServerName(m_nDeviceIndex), "quorvane_query", error))
    return 0;
  return query.GetOutputCountToRegister();
}

bool CAsioDriver::GetChannelName(int index, char* out)
{
  if (!out)
    return false;
  if (index < 0 || index >= GetChannelCount())
    return false;
  std::snprintf(out, kNameLength, "%s", platform::CJackClient::OutputName(index).c_str());
  return true;
}

// Common exit of Start once m_Info was cleared; the constant false lets callers return it
// directly. Zeroed buffer counts keep WriteTestFile from listing channels, while the other fields
// keep what was found before the failure. Message and detail join as in "Unable to init: no JACK
// server selected".
bool CAsioDriver::Fail(const char* message, const std::string& detail)
{
  m_Client.Close();
  m_bRunning = false;
  m_nRunningRate = 0;
  m_nRunningBlockFrames = 0;
  m_nRunningBits = 0;
  m_Info.inputBuffers = m_Info.outputBuffers = 0;
  m_strLastError = detail.empty() ? std::string(message) : std::string(message) + ": " + detail;
  CopyName(m_Info.errorMessage, sizeof m_Info.errorMessage, m_strLastError);
  return false;
}

bool CAsioDriver::Start()
{
  if (m_bRunning)
    return true;
  // These two refusals return before m_Info is cleared, so the report of the previous open
  // survives. SetCallback sets m_bCallbackSet even for a null pointer, hence both tests.
  if (!m_pCallback || !m_bCallbackSet) {
    m_strLastError = "no render callback";
    return false;
  }
  if (!m_bConfigured) {
    m_strLastError = "not configured";
    return false;
  }
  // SetCallback clears m_bRunning without closing anything, so an earlier client may still be open
  // here.
  m_Client.Close();
  m_Info = Info{};
  // The default name serves only an empty list. An index past the end, such as device 3 with two
  // servers, yields an empty name and fails below.
  const std::string server =
      m_Servers.empty() ? platform::DefaultJackServerName() : GetServerName(m_nDeviceIndex);
  if (server.empty())
    return Fail("Unable to init", "no JACK server selected");
  std::string error;
  if (!m_Client.Open(server, kClientName, error))
    return Fail("Unable to init", error);
  CopyName(m_Info.driverName, sizeof m_Info.driverName, server);
  m_Info.driverVersion = platform::CJackClient::GetVersion();

  // The server's period and rate rule; the configured rate stays the user's.
  const int period = m_Client.GetBufferSize();
  const int rate = m_Client.GetSampleRate();
  if (period <= 0 || rate <= 0)
    return Fail("Unable to static init", "the server reports no rate or period");
  m_Info.inputChannels = 0;
  m_Info.outputChannels = m_Client.GetOutputCountToRegister();
  m_Info.minSize = m_Info.maxSize = m_Info.preferredSize = period;
  m_Info.granularity = 0;
  m_Info.sampleRate = rate;

  if (!m_Client.RegisterOutputs(error))
    return Fail("Unable to create buffer", error);
  m_Info.outputBuffers = m_Client.GetOutputCount();
  for (int i = 0; i < m_Info.outputBuffers; ++i) {
    ChannelInfo& c = m_Info.channels[i];
    c.channel = i;
    c.isInput = false;
    c.isActive = true;
    c.group = 0;
    c.type = ASIOSTFloat32LSB;
    CopyName(c.name, sizeof c.name, platform::CJackClient::OutputName(i));
  }
  unsigned minLatency = 0, maxLatency = 0;
  m_Client.GetPlaybackLatency(minLatency, maxLatency);
  m_Info.inputLatency = 0;
  m_Info.outputLatency = static_cast<int>(maxLatency);

  // Set before Activate because the callbacks may run from then on: clearing the flag later could
  // wipe out a loss just reported, and storing the period later could overwrite a newer one from
  // BufferSwitch. The bits are those of the float ports, whatever Setup was given.
  m_bDeviceLost = false;
  m_nRunningRate = rate;
  m_nRunningBlockFrames = period;
  m_nRunningBits = 32;
  if (!m_Client.Activate(&CAsioDriver::OnProcess, &CAsioDriver::OnShutdown, this, error))
    return Fail("Unable to start", error);
  m_strLastError.clear();
  m_bRunning = true;
  return true;
}

bool CAsioDriver::Stop()
{
  m_Client.Close();
  // The lost flag stays set until the next Start, so this test keeps a repeated Stop from copying
  // the old reason over a newer error.
  if (m_bRunning)
    TakeLossReason();
  m_bRunning = false;
  m_nRunningRate = 0;
  m_nRunningBlockFrames = 0;
  m_nRunningBits = 0;
  return true;
}

void CAsioDriver::OnProcess(void* self, float* const* ports, int portCount, int frames)
{
  static_cast<CAsioDriver*>(self)->BufferSwitch(ports, portCount, frames);
}

void CAsioDriver::OnShutdown(void* self, const char* reason)
{
  // Formatted on the stack and cut to 199 characters, so nothing is allocated on JACK's thread.
  // m_bRunning is left alone: IsRunning stays true after a loss until Stop.
  char text[200];
  std::snprintf(text, sizeof text, "the JACK server went away (%s)", reason ? reason : "");
  static_cast<CAsioDriver*>(self)->ReportDeviceLost(text);
}

void CAsioDriver::BufferSwitch(float* const* ports, int portCount, int frames)
{
  if (frames <= 0 || portCount <= 0)
    return;
  m_nRunningBlockFrames.store(frames, std::memory_order_relaxed);
  FillPlanar(ports, frames, portCount);
  // Only the first kMaxChannels ports can hold callback audio; with 20 ports the last four are
  // zeros from FillPlanar and need no clipping.
  const int rendered = std::min(portCount, static_cast<int>(kMaxChannels));
  for (int c = 0; c < rendered; ++c)
    for (int i = 0; i < frames; ++i)
      ClipSample(ports[c][i]);
}

// The value matters for selector 1 alone, which answers 1 for 2, 3 and 5 to 9 and 0 for others
// such as 4.
long CAsioDriver::AsioMessage(long selector, long value)
{
  switch (selector) {
  case 1:
    return (value == 2 || value == 3 || value == 5 || value == 6 || value == 7 || value == 8 || value == 9)
               ? 1
               : 0;
  case 2:
    return 2;
  case 3:
  case 5:
  case 6:
  case 7:
    return 1;
  default:
    return 0;
  }
}

void CAsioDriver::ClipSample(float& x)
{
  if (x > kClip)
    x = kClip;
  else if (x < -kClip)
    x = -kClip;
}

const char* CAsioDriver::GetSampleTypeName(int type)
{
  switch (type) {
  case ASIOSTInt16MSB:
    return "ASIOSTInt16MSB";
  case ASIOSTInt24MSB:
    return "ASIOSTInt24MSB";
  case ASIOSTInt32MSB:
    return "ASIOSTInt32MSB";
  case ASIOSTFloat32MSB:
    return "ASIOSTFloat32MSB";
  case ASIOSTFloat64MSB:
    return "ASIOSTFloat64MSB";
  case ASIOSTInt32MSB16:
    return "ASIOSTInt32MSB16";
  case ASIOSTInt32MSB18:
    return "ASIOSTInt32MSB18";
  case ASIOSTInt32MSB20:
    return "ASIOSTInt32MSB20";
  case ASIOSTInt32MSB24:
    return "ASIOSTInt32MSB24";
  case ASIOSTInt16LSB:
    return "ASIOSTInt16LSB";
  case ASIOSTInt24LSB:
    return "ASIOSTInt24LSB";
  case ASIOSTInt32LSB:
    return "ASIOSTInt32LSB";
  case ASIOSTFloat32LSB:
    return "ASIOSTFloat32LSB";
  case ASIOSTFloat64LSB:
    return "ASIOSTFloat64LSB";
  case ASIOSTInt32LSB16:
    return "ASIOSTInt32LSB16";
  case ASIOSTInt32LSB18:
    return "ASIOSTInt32LSB18";
  case ASIOSTInt32LSB20:
    return "ASIOSTInt32LSB20";
  case ASIOSTInt32LSB24:
    return "ASIOSTInt32LSB24";
  default:
    return "";
  }
}

// ConvertSamples uses this width as the stride of its zero fill, so a type added to that group
// needs its size here.
int CAsioDriver::GetSampleTypeBytes(int type)
{
  switch (type) {
  case ASIOSTInt16LSB:
  case ASIOSTInt16MSB:
    return 2;
  case ASIOSTInt24LSB:
  case ASIOSTInt24MSB:
    return 3;
  case ASIOSTInt32LSB:
  case ASIOSTInt32MSB:
  case ASIOSTFloat32LSB:
  case ASIOSTFloat32MSB:
  case ASIOSTInt32MSB24:
  case ASIOSTInt32LSB24:
    return 4;
  case ASIOSTFloat64LSB:
  case ASIOSTFloat64MSB:
    return 8;
  default:
    return 0;
  }
}

void CAsioDriver::ConvertSamples(int type, const float* source, void* dest, int frames)
{
  if (frames <= 0 || !source || !dest)
    return;
  auto* out = static_cast<unsigned char*>(dest);
  for (int i = 0; i < frames; ++i) {
    float x = source[i];
    ClipSample(x);
    switch (type) {
    // 0.5 becomes 16384, 0x4000, stored low byte first as 00 40. The unsigned copy keeps the bit
    // pattern of negative values for the shift: -0.5 is 0xC000.
    case ASIOSTInt16LSB: {
      const auto v = static_cast<int16_t>(static_cast<double>(x) / 2 * 65536.0);
      const auto u = static_cast<uint16_t>(v);
      out[2 * i] = static_cast<unsigned char>(u & 0xFF);
      out[2 * i + 1] = static_cast<unsigned char>(u >> 8);
      break;
    }
    // Scaled to 32 bits, then the lowest byte is dropped: 0.5 is 0x40000000 and is stored as 00 00
    // 40.
    case ASIOSTInt24LSB: {
      const auto u =
          static_cast<uint32_t>(static_cast<int32_t>(static_cast<double>(x) / 2 * 65536.0 * 65536.0));
      out[3 * i] = static_cast<unsigned char>((u >> 8) & 0xFF);
      out[3 * i + 1] = static_cast<unsigned char>((u >> 16) & 0xFF);
      out[3 * i + 2] = static_cast<unsigned char>((u >> 24) & 0xFF);
      break;
    }
    case ASIOSTInt32LSB: {
      const auto u =
          static_cast<uint32_t>(static_cast<int32_t>(static_cast<double>(x) / 2 * 65536.0 * 65536.0));
      for (int b = 0; b < 4; ++b)
        out[4 * i + b] = static_cast<unsigned char>((u >> (8 * b)) & 0xFF);
      break;
    }
    case ASIOSTFloat32LSB:
      // A byte copy, so dest needs no float alignment; the bytes land in the host's order.
      std::memcpy(out + 4 * i, &x, 4);
      break;
    case ASIOSTFloat64LSB: {
      const double d = x;
      std::memcpy(out + 8 * i, &d, 8);
      break;
    }
    case ASIOSTInt16MSB:
    case ASIOSTInt24MSB:
    case ASIOSTInt32MSB:
    case ASIOSTFloat32MSB:
    case ASIOSTFloat64MSB:
    case ASIOSTInt32MSB24:
    case ASIOSTInt32LSB24: {
      const int bytes = GetSampleTypeBytes(type);
      std::memset(out + static_cast<size_t>(bytes) * i, 0, static_cast<size_t>(bytes));
      break;
    }
    default:
      return; // the buffer stays as it is
    }
  }
}

bool CAsioDriver::WriteTestFile(const char* path) const
{
  if (!path)
    return false;
  FILE* file = std::fopen(path, "w+");
  if (!file)
    return false;
  const Info& i = m_Info;
  std::fprintf(file, "Quorvane ASIO test file:\n");
  std::fprintf(file, "%s\n", i.driverName);
  std::fprintf(file, "Version:%4.4X\n", static_cast<unsigned>(i.driverVersion));
  std::fprintf(file, "Error: %s\n", i.errorMessage);
  std::fprintf(file, "Buffer min size: %d\n", i.minSize);
  std::fprintf(file, "Buffer max size: %d\n", i.maxSize);
  std::fprintf(file, "Buffer pref size: %d\n", i.preferredSize);
  std::fprintf(file, "Buffer granular: %d\n", i.granularity);
  std::fprintf(file, "Sample rate: %f\n", i.sampleRate);
  std::fprintf(file, "Input channel: %d\n", i.inputChannels);
  std::fprintf(file, "Output channel: %d\n", i.outputChannels);
  std::fprintf(file, "Input latency: %d\n", i.inputLatency);
  std::fprintf(file, "Output latency: %d\n", i.outputLatency);
  std::fprintf(file, "*************************************\n");
  const int buffers = std::min(i.inputBuffers + i.outputBuffers, kMaxBuffers * 2);
  for (int b = 0; b < buffers; ++b) {
    const ChannelInfo& c = i.channels[b];
    std::fprintf(file, "%s", c.isInput ? "input  " : "output ");
    std::fprintf(file, "%2.2d %s ", b, c.name);
    std::fprintf(file, "Sample type: %s ", GetSampleTypeName(c.type));
    std::fprintf(file, "Group: %d\n", c.group);
  }
  std::fprintf(file, "*************************************\n");
  const bool ok = std::ferror(file) == 0;
  // fclose flushes, so a full disk may show only here. It stands first in the condition so that
  // the file is closed even after an earlier write error.
  return std::fclose(file) == 0 && ok;
}
