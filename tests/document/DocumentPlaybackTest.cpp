// Playback of real documents in the whole application: the transport
// commands (Space, Play from start, Pause, the wind buttons) sound the
// active document through ALSA's file device of alsa-test.conf, whose bytes
// must equal the plain chain (route, envelope gain, clip at 0.999, x 32766
// or x 126 + 127 truncated); a device that does not open or a JACK server
// that dies gets one message and leaves the transport stopped; edits and
// undo on the playing document run safely.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/MainFrame.h"
#include "document/QuorvaneDoc.h"
#include "engine/WaveOut.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"
#include "tests/support/AlsaTestDevices.h"
#include "tests/support/JackCatcher.h"
#include "tests/support/JackServer.h"
#include "vst/VstHost.h"

namespace {

// Runs the UI until condition holds (at most limitMs).
template <typename Condition>
bool RunUntil(Condition condition, int limitMs = 5000)
{
  for (int waited = 0; waited < limitMs && !condition(); waited += 5) {
    test::CAppHarness::ProcessEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return condition();
}

// The index of the output device shown as description (-1 when none).
int DeviceIndex(const char* description)
{
  CWaveOut list;
  for (int n = 0; n < list.GetDeviceCount() && n < CAudioDriver::kMaxDevices; ++n)
    if (std::string(list.GetDeviceName(n)) == description)
      return n;
  return -1;
}

float Chain(const CWave& wave, int frame, int channel)
{
  float x = wave.GetSample(frame, channel) * wave.m_Automation.GainAt(frame, channel);
  return x > 0.999f ? 0.999f : (x < -0.999f ? -0.999f : x);
}

class PlaybackTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    m_strSound = m_App.File("t.wav");
    ASSERT_TRUE(test::RunSox({"-n", "-r", "44100", "-c", "2", "-b", "16", m_strSound, "synth", "3", "sine", "440",
                              "sine", "660"}));
  }
  bool Start(const std::string& cfg = "")
  {
    if (!cfg.empty())
      m_App.WriteText("quorvane.cfg", cfg);
    return m_App.StartWithDocuments();
  }
  CMainFrame* Frame() const { return m_App.Frame(); }

  test::CDocumentApp m_App;
  std::string m_strSound;
};

struct ChainCase {
  int bits;
};

class PlaybackChainTest : public PlaybackTest, public ::testing::WithParamInterface<ChainCase> {};

// Space plays a looped selection with a volume envelope whose left channel
// falls to 0 and rises again; the device receives exactly the chain's
// samples, the loop start follows the loop end, and Space again stops with
// the cursor back at the play cursor.
TEST_P(PlaybackChainTest, SpacePlaysTheLoopedSelectionThroughTheEnvelopeExactly)
{
  const int bits = GetParam().bits;
  test::PcmOutFile pcm(m_App.File("out.raw"));
  ASSERT_TRUE(Start("[General]\nAudioOutBitDepth=" + std::to_string(bits) + "\n"));
  CQuorvaneDoc* doc = m_App.Open(m_strSound);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(Frame()->m_pActiveDoc, doc);
  const int frames = doc->m_Wave.GetFrameCount();
  ASSERT_EQ(frames, 3 * 44100);
  {
    std::lock_guard lock(doc->GetSampleLock());
    CVolumeAutomation& envelope = doc->m_Wave.m_Automation;
    envelope.SetLength(frames);
    ASSERT_TRUE(envelope.AddChannel());
    ASSERT_TRUE(envelope.AddChannel());
    ASSERT_TRUE(envelope.InsertPoint(20000, 0.0f, 0, 0));
  }
  doc->m_SampleEditor.m_nSelStart = 30000;
  doc->m_SampleEditor.m_nSelStop = 1000;
  doc->SetPlayCursor(1000);
  Frame()->m_bLoop = true;

  EXPECT_FALSE(m_App.CheckState(ID_TRANSPORT_PLAY) == 1);
  ASSERT_TRUE(m_App.Trigger(ID_TRANSPORT_PLAY_STOP));
  EXPECT_TRUE(Frame()->IsPlaying());
  EXPECT_EQ(m_App.CheckState(ID_TRANSPORT_PLAY), 1);
  const size_t frameBytes = static_cast<size_t>(bits / 8 * 2);
  const int checked = 100000;
  ASSERT_TRUE(RunUntil([&] { return pcm.Size() >= checked * frameBytes; }));
  ASSERT_TRUE(m_App.Trigger(ID_TRANSPORT_PLAY_STOP));
  EXPECT_FALSE(Frame()->IsPlaying());
  EXPECT_EQ(doc->m_SampleEditor.GetCursorPosition(), 1000);
  EXPECT_TRUE(m_App.MessageTexts().empty());

  const std::vector<uint8_t> bytes = pcm.Read();
  ASSERT_GE(bytes.size(), checked * frameBytes);
  int zeros = 0;
  for (int i = 0; i < checked; ++i) {
    const int frame = 1000 + i % 29001;
    for (int c = 0; c < 2; ++c) {
      const float x = Chain(doc->m_Wave, frame, c);
      if (bits == 8) {
        const int expected = static_cast<uint8_t>(x * 126.0f + 127.0f);
        ASSERT_EQ(bytes[2 * i + c], expected) << "frame " << i << " channel " << c;
      } else {
        const int16_t expected = static_cast<int16_t>(x * 32766.0f);
        const int16_t got = static_cast<int16_t>(bytes[4 * i + 2 * c] | bytes[4 * i + 2 * c + 1] << 8);
        ASSERT_EQ(got, expected) << "frame " << i << " channel " << c;
        if (frame == 20000 && c == 0) {
          EXPECT_EQ(got, 0);
          ++zeros;
        }
      }
    }
  }
  if (bits == 16) {
    EXPECT_GT(zeros, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Bits, PlaybackChainTest, ::testing::Values(ChainCase{16}, ChainCase{8}));

TEST_F(PlaybackTest, TransportCommandsMoveThroughTheDocument)
{
  test::PcmOutFile pcm(m_App.File("out.raw"));
  ASSERT_TRUE(Start());
  EXPECT_FALSE(m_App.IsEnabled(ID_TRANSPORT_PLAY)); // no document yet
  CQuorvaneDoc* doc = m_App.Open(m_strSound);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(m_App.IsEnabled(ID_TRANSPORT_PLAY));
  doc->m_SampleEditor.m_nSelStart = 5000;
  doc->m_SampleEditor.m_nSelStop = 6000;

  // Play from start ignores the selection: playback passes its end.
  ASSERT_TRUE(m_App.Trigger(ID_TRANSPORT_PLAY_FROM_START));
  EXPECT_TRUE(Frame()->m_bPlayFromStart);
  ASSERT_TRUE(RunUntil([&] { return doc->m_SampleEditor.GetCursorPosition() > 8000; }));
  EXPECT_TRUE(Frame()->IsPlaying());

  // Pause keeps the place; Pause again resumes from there.
  ASSERT_TRUE(m_App.Trigger(ID_TRANSPORT_PAUSE));
  EXPECT_FALSE(Frame()->IsPlaying());
  const int paused = doc->GetPlayCursor();
  EXPECT_EQ(paused, doc->m_SampleEditor.GetCursorPosition());
  EXPECT_GT(paused, 8000);
  doc->m_SampleEditor.m_nSelStart = 0;
  doc->m_SampleEditor.m_nSelStop = 0;
  ASSERT_TRUE(m_App.Trigger(ID_TRANSPORT_PAUSE));
  EXPECT_TRUE(Frame()->IsPlaying());
  EXPECT_GE(doc->GetPlayPosition(), paused); // resumed there, not from the start
  EXPECT_LT(doc->GetPlayPosition(), paused + 44100);

  // Fast forward jumps ahead and ends at the last frame.
  ASSERT_TRUE(m_App.Trigger(ID_TRANSPORT_FAST_FORWARD));
  EXPECT_EQ(Frame()->m_nFastMode.load(), 2);
  ASSERT_TRUE(RunUntil([&] { return Frame()->m_nFastMode.load() == 0; }));
  ASSERT_TRUE(RunUntil([&] { return !Frame()->IsPlaying(); }));
  EXPECT_EQ(doc->GetPlayCursor(), doc->m_Wave.GetFrameCount() - 1);

  // Rewind from the end winds back to the start.
  ASSERT_TRUE(m_App.Trigger(ID_TRANSPORT_REWIND));
  EXPECT_EQ(Frame()->m_nFastMode.load() == 1 || doc->GetPlayCursor() == 0, true);
  ASSERT_TRUE(RunUntil([&] { return Frame()->m_nFastMode.load() == 0; }));
  EXPECT_EQ(doc->GetPlayCursor(), 0);
  ASSERT_TRUE(m_App.Trigger(ID_TRANSPORT_STOP));
  EXPECT_FALSE(Frame()->IsPlaying());
  EXPECT_TRUE(m_App.MessageTexts().empty());
  EXPECT_TRUE(m_App.Close());
}

// The plug-ins run at the rate the output really opened at: the host
// starts at 44100, the test device opens at the 48000 the settings ask.
TEST_F(PlaybackTest, PluginsTakeTheRateTheOutputOpenedAt)
{
  test::PcmOutFile pcm(m_App.File("out.raw"));
  ASSERT_TRUE(Start("[General]\nAudioOutSampleRate=48000\n"));
  ASSERT_NE(Frame()->m_pVstHost, nullptr);
  EXPECT_EQ(Frame()->m_pVstHost->GetSampleRate(), 44100.0f);
  CQuorvaneDoc* doc = m_App.Open(m_strSound);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(m_App.Trigger(ID_TRANSPORT_PLAY));
  ASSERT_TRUE(Frame()->IsPlaying());
  EXPECT_EQ(Frame()->m_pAudioOutput->GetSampleRate(), 48000);
  EXPECT_EQ(Frame()->m_pVstHost->GetSampleRate(), 48000.0f);
  ASSERT_TRUE(m_App.Trigger(ID_TRANSPORT_STOP));
  EXPECT_TRUE(m_App.Close());
}

// A selection played without loop ends by itself; the idle thread takes
// the render routine's end-of-playback request and repaints the views.
TEST_F(PlaybackTest, PlaybackEndingByItselfIsRepaintedByTheIdleThread)
{
  test::PcmOutFile pcm(m_App.File("out.raw"));
  ASSERT_TRUE(Start());
  CQuorvaneDoc* doc = m_App.Open(m_strSound);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Frame()->m_nIdleThreadState.load(), 1);
  doc->m_SampleEditor.m_nSelStart = 100;
  doc->m_SampleEditor.m_nSelStop = 2100;
  ASSERT_TRUE(m_App.Trigger(ID_TRANSPORT_PLAY));
  ASSERT_TRUE(RunUntil([&] { return !Frame()->IsPlaying(); }));
  EXPECT_EQ(doc->m_SampleEditor.GetCursorPosition(), 2100); // held at the selection's end
  ASSERT_TRUE(RunUntil([&] { return !Frame()->m_bPlaybackEnded.load(); }));
  EXPECT_TRUE(m_App.Close());
  EXPECT_EQ(pcm.Size() % 4, 0u);
}

TEST_F(PlaybackTest, DeviceThatDoesNotOpenGetsTheMessageAndPlayRetries)
{
  const int device = DeviceIndex("quorvane_float");
  ASSERT_GE(device, 0);
  ASSERT_TRUE(Start("[General]\nAudioOutId=" + std::to_string(device) + "\n"));
  CQuorvaneDoc* doc = m_App.Open(m_strSound);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(m_App.Trigger(ID_TRANSPORT_PLAY));
  EXPECT_FALSE(Frame()->IsPlaying());
  ASSERT_EQ(m_App.MessageTexts().size(), 1u);
  const QString text = m_App.MessageTexts()[0];
  EXPECT_TRUE(text.startsWith(QStringLiteral("Unable to start audio driver out\nquorvane_float: "))) << text.toStdString();
  EXPECT_GT(text.size(), QStringLiteral("Unable to start audio driver out\nquorvane_float: ").size());
  ASSERT_TRUE(m_App.Trigger(ID_TRANSPORT_PLAY_STOP));
  EXPECT_EQ(m_App.MessageTexts().size(), 2u);
  EXPECT_FALSE(Frame()->m_pAudioOutput->IsRunning());
  // The user's choice is what the settings keep.
  ASSERT_TRUE(m_App.Close());
  EXPECT_NE(m_App.ReadText("quorvane.cfg").find("[General]\nAudioOutId=" + std::to_string(device) + "\n"),
            std::string::npos);
}

TEST_F(PlaybackTest, ServerThatDiesGivesOneMessageAndPlayWorksOnANewServer)
{
  const int device = DeviceIndex("Paced test output");
  ASSERT_GE(device, 0);
  test::JackServer server;
  ASSERT_TRUE(server.Start());
  server.MakeDefault();
  ASSERT_TRUE(Start("[General]\nAudioOutId=" + std::to_string(device) + "\n"));
  CQuorvaneDoc* doc = m_App.Open(m_strSound);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(m_App.Trigger(ID_TRANSPORT_PLAY));
  ASSERT_TRUE(Frame()->IsPlaying()) << (m_App.MessageTexts().empty() ? "" : m_App.MessageTexts()[0].toStdString());
  EXPECT_EQ(Frame()->m_pAudioOutput->GetSampleRate(), 48000); // the 44100 Hz sound runs at the server's rate
  ASSERT_TRUE(RunUntil([&] { return doc->m_SampleEditor.GetCursorPosition() > 4410; }));
  server.Kill();
  ASSERT_TRUE(RunUntil([&] { return !m_App.MessageTexts().empty(); }));
  RunUntil([] { return false; }, 300); // no second message follows
  ASSERT_EQ(m_App.MessageTexts().size(), 1u);
  EXPECT_TRUE(m_App.MessageTexts()[0].startsWith(QStringLiteral("Audio driver out lost\nPaced test output: ")))
      << m_App.MessageTexts()[0].toStdString();
  EXPECT_FALSE(Frame()->IsPlaying());
  EXPECT_EQ(doc->m_Wave.GetFrameCount(), 3 * 44100);

  test::JackServer next;
  ASSERT_TRUE(next.Start());
  next.MakeDefault();
  ASSERT_TRUE(m_App.Trigger(ID_TRANSPORT_PLAY));
  EXPECT_TRUE(Frame()->IsPlaying());
  EXPECT_EQ(m_App.MessageTexts().size(), 1u);
  EXPECT_TRUE(m_App.Close());
}

// With the JACK driver selected (ASIODriver=1) a whole document plays at
// the server's rate through the render chain: the floats arriving at a
// client of the tests' own equal the document's samples, run after run (a
// loaded machine may make the server skip a cycle; each skip starts a new
// run and is held against the xruns the driver counted).
TEST_F(PlaybackTest, JackDriverPlaysTheDocumentsSamplesExactly)
{
  ASSERT_TRUE(test::UseSharedJackServer()) << "no JACK server";
  const std::string noise = m_App.File("noise.wav");
  ASSERT_TRUE(test::RunSox({"-n", "-r", "48000", "-c", "2", "-b", "16", noise, "synth", "3", "whitenoise", "vol", "0.5"}));
  ASSERT_TRUE(Start("[General]\nASIODriver=1\n"));
  CQuorvaneDoc* doc = m_App.Open(noise);
  ASSERT_NE(doc, nullptr);
  test::JackCatcher catcher;
  ASSERT_TRUE(catcher.Open("quorvane_catcher_document"));
  ASSERT_TRUE(m_App.Trigger(ID_TRANSPORT_PLAY_FROM_START));
  ASSERT_TRUE(Frame()->IsPlaying()) << (m_App.MessageTexts().empty() ? "" : m_App.MessageTexts()[0].toStdString());
  EXPECT_EQ(Frame()->m_pAudioOutput->GetSampleRate(), 48000);
  ASSERT_TRUE(catcher.Connect("Quorvane:out_1", 0));
  ASSERT_TRUE(catcher.Connect("Quorvane:out_2", 1));
  catcher.Record(48000);
  ASSERT_TRUE(RunUntil([&] { return catcher.RecordedFrames() == 48000; }, 10000));
  ASSERT_TRUE(m_App.Trigger(ID_TRANSPORT_STOP));
  EXPECT_TRUE(m_App.MessageTexts().empty());

  const CWave& wave = doc->m_Wave;
  const int frames = wave.GetFrameCount();
  const std::vector<float> left = catcher.Recorded(0), right = catcher.Recorded(1);
  ASSERT_EQ(left.size(), right.size());
  // Where the first recorded frame of a run sits in the document: noise
  // makes an eight-frame match unique.
  auto locate = [&](size_t i) {
    for (int f = 0; f + 8 < frames; ++f) {
      bool same = true;
      for (int k = 0; k < 8 && same && i + k < left.size(); ++k)
        same = left[i + k] == Chain(wave, f + k, 0) && right[i + k] == Chain(wave, f + k, 1);
      if (same) return f;
    }
    return -1;
  };
  long long matched = 0;
  int runs = 0;
  size_t i = 0;
  while (i + 8 < left.size()) {
    if (left[i] == 0.0f && right[i] == 0.0f) { // before the first block arrived
      ++i;
      continue;
    }
    const int start = locate(i);
    ASSERT_GE(start, 0) << "recorded frame " << i << " is nowhere in the document";
    ++runs;
    int f = start;
    for (; i < left.size() && f < frames && left[i] == Chain(wave, f, 0) && right[i] == Chain(wave, f, 1); ++i, ++f)
      ++matched;
  }
  EXPECT_GT(matched, 40000);
  EXPECT_GE(runs, 1);
  EXPECT_LE(runs, 1 + 8) << "more skips than a loaded server makes";
  EXPECT_TRUE(m_App.Close());
}

// An edit of another document holds that document's lock, not the one of
// the document playing: what plays goes on, sample for sample.
TEST_F(PlaybackTest, EditingAnotherDocumentNeverSilencesThePlayingOne)
{
  test::PcmOutFile pcm(m_App.File("out.raw"));
  ASSERT_TRUE(Start());
  const std::string other = m_App.File("other.wav");
  ASSERT_TRUE(test::RunSox({"-n", "-r", "44100", "-c", "2", "-b", "16", other, "synth", "1", "sine", "100"}));
  CQuorvaneDoc* edited = m_App.Open(other);
  CQuorvaneDoc* playing = m_App.Open(m_strSound);
  ASSERT_NE(edited, nullptr);
  ASSERT_NE(playing, nullptr);
  ASSERT_EQ(Frame()->m_pActiveDoc, playing);
  std::atomic<bool> held{false}, release{false};
  std::thread editor([&] {
    std::lock_guard lock(edited->GetSampleLock());
    held = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  while (!held) std::this_thread::yield();
  ASSERT_TRUE(m_App.Trigger(ID_TRANSPORT_PLAY_FROM_START));
  const int checked = 44100;
  const bool written = RunUntil([&] { return pcm.Size() >= checked * 4u; });
  release = true;
  editor.join();
  ASSERT_TRUE(written);
  ASSERT_TRUE(m_App.Trigger(ID_TRANSPORT_STOP));
  const std::vector<uint8_t> bytes = pcm.Read();
  for (int i = 0; i < checked; ++i)
    for (int c = 0; c < 2; ++c) {
      const int16_t expected = static_cast<int16_t>(Chain(playing->m_Wave, i, c) * 32766.0f);
      const int16_t got = static_cast<int16_t>(bytes[4 * i + 2 * c] | bytes[4 * i + 2 * c + 1] << 8);
      ASSERT_EQ(got, expected) << "frame " << i << " channel " << c;
    }
  EXPECT_TRUE(m_App.Close());
}

// Edits and undo on the playing document, 200 times, while the device
// plays it: the sound comes back bit for bit.
TEST_F(PlaybackTest, EditAndUndoWhilePlaying)
{
  test::PcmOutFile pcm(m_App.File("out.raw"));
  ASSERT_TRUE(Start());
  CQuorvaneDoc* doc = m_App.Open(m_strSound);
  ASSERT_NE(doc, nullptr);
  CWave original;
  ASSERT_TRUE(original.CopyFrom(doc->m_Wave));
  Frame()->m_bLoop = true;
  ASSERT_TRUE(m_App.Trigger(ID_TRANSPORT_PLAY));
  for (int cycle = 0; cycle < 200; ++cycle) {
    const int a = (cycle * 7919) % 120000;
    ASSERT_TRUE(doc->SaveUndo(6)); // whole data and format: the length changes
    {
      std::lock_guard lock(doc->GetSampleLock());
      ASSERT_TRUE(doc->m_Wave.Delete(a, a + 1000 + cycle)) << "cycle " << cycle << " frames " << doc->m_Wave.GetFrameCount();
    }
    test::CAppHarness::ProcessEvents();
    doc->OnEditUndo();
  }
  EXPECT_TRUE(Frame()->IsPlaying());
  ASSERT_EQ(doc->m_Wave.GetFrameCount(), original.GetFrameCount());
  for (int64_t i = 0; i < original.GetSampleCount(); ++i)
    ASSERT_EQ(doc->m_Wave.m_pSamples[i], original.m_pSamples[i]) << "sample " << i;
  EXPECT_TRUE(m_App.Close());
}

} // namespace
