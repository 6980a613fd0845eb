#pragma once

// MIDI input over RtMidi, from the ALSA sequencer and from JACK: the list
// of sources of both, and one source opened at a time per CMidiIn. The
// library's callback (on a JACK thread under JACK) only pushes {status,
// data1, data2, ms} into a lock-free ring; a MIDI thread of ours hands
// each message to the client's callback. The library's errors go to the
// trace and never cross this layer as exceptions. An RtMidi object exists
// only while the input is open.
//
// Thread: everything on the UI thread, except the client's callback,
// which runs on the MIDI thread.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/SpscRing.h"

namespace platform {

// callback (context, status, data1, data2, time in ms).
using MidiInCallback = void (*)(void* context, uint8_t* status, uint8_t* data1, uint8_t* data2, uint32_t* time);

struct MidiMessage {
  uint8_t status;
  uint8_t data1;
  uint8_t data2;
  uint32_t ms;
};

// One message as a source sent it, as the three bytes the handlers take:
// bytes a short message lacks are 0, a long one (system exclusive) keeps
// its first three. False for an empty message, which is dropped.
bool MidiMessageFromBytes(const unsigned char* bytes, size_t size, MidiMessage& out);

// The names of every source: ALSA sequencer ports first, then JACK ports.
// An API without a running service contributes nothing.
std::vector<std::string> ListMidiInputs();

class CMidiIn {
public:
  CMidiIn();
  ~CMidiIn();
  CMidiIn(const CMidiIn&) = delete;
  CMidiIn& operator=(const CMidiIn&) = delete;

  static int GetDeviceCount();
  // The name of source n, copied into this object ("" outside the list).
  const char* GetDeviceName(int n);

  // Set before Start (the MIDI thread reads it without a lock).
  void SetCallback(MidiInCallback callback, void* context);
  // Opens source n of ListMidiInputs; true when that FAILED.
  bool Open(int device);
  // Starts delivering messages to the callback; true when that failed
  // (closed).
  bool Start();
  // Stops delivering; true when that failed (closed).
  bool Stop();
  // Closes the source and ends the MIDI thread; clears the callback.
  void Close();
  bool IsClosed() const { return m_pImpl == nullptr; }
  // Messages lost because the ring was full.
  long GetDroppedCount() const { return m_nDropped.load(std::memory_order_relaxed); }

private:
  struct Impl;
  static void OnRtMidi(double stamp, std::vector<unsigned char>* message, void* user);
  void ThreadMain();

  std::string m_strName;
  std::unique_ptr<Impl> m_pImpl;
  MidiInCallback m_fpCallback = nullptr;
  void* m_pContext = nullptr;
  CSpscRing<MidiMessage> m_Ring{1024};
  std::atomic<uint32_t> m_nSignal{0};
  std::atomic<bool> m_bRun{false};
  std::atomic<bool> m_bDeliver{false};
  std::atomic<long> m_nDropped{0};
  std::chrono::steady_clock::time_point m_Opened;
  std::thread m_Thread;
};

} // namespace platform
