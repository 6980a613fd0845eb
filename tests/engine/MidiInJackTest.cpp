// MIDI input over a real JACK server: a virtual output port of the test's
// own RtMidi client is listed as a source, opened, and its messages reach
// our callback on our MIDI thread in order with their bytes; nothing is
// delivered before Start or after Stop; through the controller table a
// Control Change on channel 5 plays, a Note On is ignored and controller
// 40 sets the volume. Opening a source that is not there fails cleanly.

#include <gtest/gtest.h>

#include <RtMidi.h>

#include <array>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/MidiCommands.h"
#include "platform/MidiIn.h"
#include "tests/support/JackServer.h"

namespace {

struct Received {
  std::mutex mutex;
  std::vector<std::array<uint8_t, 3>> messages;
  std::vector<engine::MidiDispatch> actions;
  engine::CMidiCommandMap map;
  std::thread::id thread;

  static void OnMidi(void* context, uint8_t* status, uint8_t* data1, uint8_t* data2, uint32_t*)
  {
    auto* self = static_cast<Received*>(context);
    std::array<engine::MidiDispatch, engine::kMidiCommandCount> out{};
    const size_t n = self->map.Map(*status, *data1, *data2, out);
    std::lock_guard<std::mutex> lock(self->mutex);
    self->messages.push_back({*status, *data1, *data2});
    self->actions.insert(self->actions.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
    self->thread = std::this_thread::get_id();
  }
  size_t Count()
  {
    std::lock_guard<std::mutex> lock(mutex);
    return messages.size();
  }
};

bool WaitForCount(Received& r, size_t n, int ms = 3000)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (r.Count() < n) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

int FindSource(const std::string& suffix)
{
  const auto names = platform::ListMidiInputs();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i].size() >= suffix.size() && names[i].compare(names[i].size() - suffix.size(), suffix.size(), suffix) == 0)
      return static_cast<int>(i);
  return -1;
}

class MidiInJackTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(test::UseSharedJackServer()) << "no JACK server";
    m_pOut = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "quorvane-midi-test");
    m_pOut->openVirtualPort("ctl");
    // The port shows once JACK has registered it.
    for (int i = 0; i < 100 && m_nSource < 0; ++i) {
      m_nSource = FindSource("quorvane-midi-test:ctl");
      if (m_nSource < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GE(m_nSource, 0) << "the test's port is not listed";
  }
  void Send(uint8_t a, uint8_t b, uint8_t c)
  {
    std::vector<unsigned char> message = {a, b, c};
    m_pOut->sendMessage(&message);
  }

  std::unique_ptr<RtMidiOut> m_pOut;
  int m_nSource = -1;
};

TEST_F(MidiInJackTest, MessagesReachTheCallbackInOrderOnlyWhileStarted)
{
  Received received;
  platform::CMidiIn in;
  EXPECT_TRUE(in.IsClosed());
  EXPECT_EQ(std::string(in.GetDeviceName(m_nSource)).find("quorvane-midi-test:ctl"), 0u);
  ASSERT_FALSE(in.Open(m_nSource)) << "opening the test's source";
  in.SetCallback(&Received::OnMidi, &received);
  ASSERT_FALSE(in.Start());
  // JACK connects the ports a little later: probe until a message arrives.
  for (int i = 0; i < 30 && received.Count() == 0; ++i) {
    Send(0xBF, 120, 0);
    WaitForCount(received, 1, 100);
  }
  ASSERT_GT(received.Count(), 0u) << "the connection never carried a message";
  ASSERT_FALSE(in.Stop());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  {
    std::lock_guard<std::mutex> lock(received.mutex);
    received.messages.clear();
    received.actions.clear();
  }
  Send(0xB0, 1, 1); // stopped: dropped
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(received.Count(), 0u);

  ASSERT_FALSE(in.Start());
  // A JACK cycle that comes late on a loaded machine drops its events: the
  // three are sent again, after a pause long enough for any copy in flight
  // to have arrived, until one sending arrives whole.
  bool whole = false;
  for (int attempt = 0; attempt < 4 && !whole; ++attempt) {
    {
      std::lock_guard<std::mutex> lock(received.mutex);
      received.messages.clear();
      received.actions.clear();
    }
    Send(0xB4, 10, 127);
    Send(0x94, 10, 100);
    Send(0xB0, 40, 64);
    whole = WaitForCount(received, 3, 1500);
  }
  ASSERT_TRUE(whole);
  {
    std::lock_guard<std::mutex> lock(received.mutex);
    const std::vector<std::array<uint8_t, 3>> expected = {{0xB4, 10, 127}, {0x94, 10, 100}, {0xB0, 40, 64}};
    EXPECT_EQ(received.messages, expected);
    ASSERT_EQ(received.actions.size(), 2u) << "the Note On maps to nothing";
    EXPECT_EQ(received.actions[0].action, engine::MidiAction::Play);
    EXPECT_EQ(received.actions[1].action, engine::MidiAction::Volume);
    EXPECT_NEAR(received.actions[1].fValue, 0.504f, 0.001f);
    EXPECT_NE(received.thread, std::this_thread::get_id());
  }

  ASSERT_FALSE(in.Stop());
  Send(0xB0, 11, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(received.Count(), 3u) << "nothing after Stop";
  in.Close();
  EXPECT_TRUE(in.IsClosed());
  EXPECT_TRUE(in.Start()) << "closed: Start fails";
  in.Close(); // twice is harmless
}

TEST_F(MidiInJackTest, AbsentSourceFailsAndStaysClosed)
{
  platform::CMidiIn in;
  EXPECT_TRUE(in.Open(100000));
  EXPECT_TRUE(in.IsClosed());
  EXPECT_TRUE(in.Stop());
  EXPECT_STREQ(in.GetDeviceName(100000), "");
  EXPECT_GE(platform::CMidiIn::GetDeviceCount(), m_nSource + 1);
}

} // namespace
