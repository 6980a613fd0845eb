/*
 * Lists the MIDI sources of ALSA and JACK and carries messages from one opened source to the
 * client's callback. OnRtMidi stamps a message, pushes it into m_Ring and raises m_nSignal;
 * ThreadMain sleeps on that counter, empties the ring and calls the client while m_bDeliver is
 * set. Open starts this path with delivery off, Start and Stop only switch the flag, and Close
 * takes the path down from the source to the ring.
 */
#include "platform/MidiIn.h"

#include <RtMidi.h>

#include <chrono>

#include "platform/Trace.h"

namespace platform {

namespace {

void OnRtMidiError(RtMidiError::Type type, const std::string& text, void*)
{
  Trace("MIDI (%d): %s\n", static_cast<int>(type), text.c_str());
}

// A source is the API it belongs to and its port number there.
struct Source {
  RtMidi::Api api;
  unsigned port;
  std::string name;
};

std::unique_ptr<RtMidiIn> MakeInput(RtMidi::Api api)
{
  try {
    // The error callback can be set only once the object exists, so errors during construction
    // arrive as exceptions and are caught here.
    auto in = std::make_unique<RtMidiIn>(api, "Quorvane", 100);
    in->setErrorCallback(OnRtMidiError, nullptr);
    return in;
  } catch (const RtMidiError& e) {
    // No sequencer device, or no JACK server: that API has no sources.
    Trace("MIDI %s: %s\n", api == RtMidi::UNIX_JACK ? "JACK" : "ALSA", e.getMessage().c_str());
  } catch (const std::exception& e) {
    Trace("MIDI: %s\n", e.what());
  }
  return nullptr;
}

// Port numbers restart at 0 for each API, so a list index is not a port number: with two ALSA
// ports and one JACK port, index 2 is JACK port 0. The list is rebuilt on each call, and an index
// can shift when devices come or go.
std::vector<Source> ListSources()
{
  std::vector<Source> sources;
  for (const RtMidi::Api api : {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK}) {
    auto in = MakeInput(api);
    if (!in) continue;
    try {
      const unsigned count = in->getPortCount();
      for (unsigned port = 0; port < count; ++port) sources.push_back({api, port, in->getPortName(port)});
    } catch (const std::exception& e) {
      Trace("MIDI port list: %s\n", e.what());
    }
  }
  return sources;
}

} // namespace

struct CMidiIn::Impl {
  std::unique_ptr<RtMidiIn> pInput;
};

std::vector<std::string> ListMidiInputs()
{
  std::vector<std::string> names;
  for (const Source& source : ListSources()) names.push_back(source.name);
  return names;
}

CMidiIn::CMidiIn() = default;

CMidiIn::~CMidiIn() { Close(); }

int CMidiIn::GetDeviceCount() { return static_cast<int>(ListSources().size()); }

const char* CMidiIn::GetDeviceName(int n)
{
  const auto names = ListMidiInputs();
  m_strName = n >= 0 && n < static_cast<int>(names.size()) ? names[static_cast<size_t>(n)] : "";
  // The pointer is valid until the next GetDeviceName call on this object or its destruction.
  return m_strName.c_str();
}

void CMidiIn::SetCallback(MidiInCallback callback, void* context)
{
  m_fpCallback = callback;
  m_pContext = context;
}

bool CMidiIn::Open(int device)
{
  // When an input is already open, this also clears the callback, so SetCallback has to be called
  // again.
  Close();
  const auto sources = ListSources();
  if (device < 0 || device >= static_cast<int>(sources.size())) return true;
  const Source& source = sources[static_cast<size_t>(device)];
  auto impl = std::make_unique<Impl>();
  impl->pInput = MakeInput(source.api);
  if (!impl->pInput) return true;
  // Set before the port opens: the library may call back at once.
  m_Opened = std::chrono::steady_clock::now();
  try {
    // System exclusive, timing and active sensing are not wanted.
    impl->pInput->ignoreTypes(true, true, true);
    impl->pInput->setCallback(&CMidiIn::OnRtMidi, this);
    impl->pInput->openPort(source.port, "Quorvane MIDI in");
  } catch (const std::exception& e) {
    Trace("opening MIDI source %s: %s\n", source.name.c_str(), e.what());
    return true;
  }
  // Both are set before the thread starts: ThreadMain would leave at once with m_bRun false, and
  // Close does nothing while m_pImpl is null.
  m_pImpl = std::move(impl);
  m_bRun = true;
  try {
    m_Thread = std::thread(&CMidiIn::ThreadMain, this);
  } catch (const std::exception&) {
    Close();
    return true;
  }
  return false;
}

bool CMidiIn::Start()
{
  if (!m_pImpl) return true;
  m_bDeliver = true;
  return false;
}

bool CMidiIn::Stop()
{
  if (!m_pImpl) return true;
  m_bDeliver = false;
  return false;
}

void CMidiIn::Close()
{
  if (!m_pImpl) return;
  m_bDeliver = false;
  try {
    m_pImpl->pInput->cancelCallback();
    m_pImpl->pInput->closePort();
  } catch (const std::exception& e) {
    Trace("closing MIDI in: %s\n", e.what());
  }
  // The flag is cleared before the counter changes, so the thread that wakes up finds it false and
  // leaves its loop.
  m_bRun = false;
  m_nSignal.fetch_add(1);
  m_nSignal.notify_one();
  if (m_Thread.joinable()) m_Thread.join();
  m_pImpl.reset();
  // Popping here is allowed only after the join, because the ring has a single consumer. Emptying
  // it keeps old messages out of the next Open.
  MidiMessage drop[64];
  while (m_Ring.Pop(drop, 64) > 0) {}
  m_fpCallback = nullptr;
  m_pContext = nullptr;
}

bool MidiMessageFromBytes(const unsigned char* bytes, size_t size, MidiMessage& out)
{
  if (!bytes || size == 0) return false;
  // The bytes C0 05 give status 0xC0, data1 5 and data2 0; the time is left at 0 for the caller to
  // fill.
  out = MidiMessage{bytes[0], size > 1 ? bytes[1] : uint8_t{0}, size > 2 ? bytes[2] : uint8_t{0}, 0};
  return true;
}

void CMidiIn::OnRtMidi(double, std::vector<unsigned char>* message, void* user)
{
  auto* self = static_cast<CMidiIn*>(user);
  MidiMessage m;
  if (!message || !MidiMessageFromBytes(message->data(), message->size(), m)) return;
  m.ms = static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - self->m_Opened)
          .count());
  if (!self->m_Ring.Push(&m, 1)) self->m_nDropped.fetch_add(1, std::memory_order_relaxed);
  self->m_nSignal.fetch_add(1, std::memory_order_release);
  self->m_nSignal.notify_one();
}

void CMidiIn::ThreadMain()
{
  // The counter is read before the ring is emptied, so no wake-up is lost: if seen is 7 and a push
  // after the last Pop makes it 8, the wait for a change from 7 returns at once.
  uint32_t seen = m_nSignal.load(std::memory_order_acquire);
  while (m_bRun.load(std::memory_order_acquire)) {
    MidiMessage m;
    while (m_Ring.Pop(&m, 1) == 1) {
      // Messages are taken out even when delivery is off, so those that arrive before Start are
      // discarded, not delivered late.
      if (m_bDeliver.load(std::memory_order_acquire) && m_fpCallback && m_pContext)
        m_fpCallback(m_pContext, &m.status, &m.data1, &m.data2, &m.ms);
    }
    m_nSignal.wait(seen, std::memory_order_acquire);
    seen = m_nSignal.load(std::memory_order_acquire);
  }
}

} // namespace platform
