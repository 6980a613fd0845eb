#pragma once

// Fixtures of the engine tests: a document that plays a CWave built in
// code, and a rig of transport state, output manager on the fake driver
// and transport, wired as the main frame wires them.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/AudioOutput.h"
#include "engine/FakeDriver.h"
#include "engine/PlaybackDocument.h"
#include "engine/Transport.h"
#include "engine/TransportState.h"
#include "wave/Wave.h"

namespace test {

class PlaybackDoc : public CPlaybackDocument {
public:
  // A sound whose sample at (frame, channel) is Ramp(frame, channel).
  PlaybackDoc(int frames, int channels, int rate = 44100);

  static float Ramp(int64_t frame, int channel)
  {
    return static_cast<float>((frame % 1000) + 1) / 2000.0f * (channel % 2 == 0 ? 1.0f : -1.0f);
  }

  const CWave& GetPlaybackWave() const override { return m_Wave; }
  int GetEditorCursor() const override { return m_nCursor; }
  void SetEditorCursor(int frame) override { m_nCursor = frame; }
  int GetSelectionStart() const override { return m_nSelStart; }
  int GetSelectionStop() const override { return m_nSelStop; }
  void SetSelection(int start, int stop) override
  {
    m_nSelStart = start;
    m_nSelStop = stop;
  }
  void OnTransportStopped() override { ++m_nStoppedCalls; }

  CWave m_Wave;
  std::atomic<int> m_nCursor{0};
  std::atomic<int> m_nSelStart{0};
  std::atomic<int> m_nSelStop{0};
  int m_nStoppedCalls = 0;
};

struct Rig {
  explicit Rig(int deviceChannels = 2, int deviceRate = 44100);

  // Pulls one block through the fake driver: interleaved device channels.
  std::vector<float> Pull(int frames) { return driver->Pull(frames); }
  // Channel c of an interleaved block.
  std::vector<float> Channel(const std::vector<float>& block, int c) const;

  CTransportState state;
  CFakeDriver* driver; // owned by output
  std::unique_ptr<CAudioOutput> output;
  CTransport transport{state, nullptr};
  int deviceChannels;
};

} // namespace test
