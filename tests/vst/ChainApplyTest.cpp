// The chain run on blocks: the offline apply to a range of a sound (block
// sizes, progress, enabled channels, plug-ins with fewer outputs or none
// that process, the rate the plug-ins run at) and the render routine's
// step on interleaved blocks.

#include "vst/ChainApply.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/vst/VstFixtures.h"
#include "vst/ChainRun.h"
#include "wave/Wave.h"

using vsttest::FixtureApi;
using vsttest::FixturePath;
using vsttest::MakeHost;
using vsttest::ScopedEnv;

namespace {

// The opcode that marks a process call in the fixture's log; the entry's value is the frame count
// of that call.
constexpr int kLogProcess = 1000;

// A stereo sound whose every sample is distinct.
void MakeRamp(CWave& wave, int frames, int channels = 2, int rate = 44100)
{
  ASSERT_TRUE(wave.Create(rate, channels, 32, frames, 3));
  for (int f = 0; f < frames; ++f) {
    for (int ch = 0; ch < channels; ++ch)
      wave.SetSample(f, ch, std::sin(0.001f * static_cast<float>(f) + static_cast<float>(ch)) * 0.8f);
  }
}

// The samples interleaved, frame by frame. For a stereo sound index i is therefore frame i / 2,
// channel i % 2, which the tests below use to work out the expected values.
std::vector<float> Samples(const CWave& wave)
{
  std::vector<float> out;
  for (int f = 0; f < wave.GetFrameCount(); ++f) {
    for (int ch = 0; ch < wave.GetChannelCount(); ++ch)
      out.push_back(wave.GetSample(f, ch));
  }
  return out;
}

// The block sizes the plug-in was given, in call order. Clear the log beforehand, or calls from
// earlier runs are counted as well.
std::vector<intptr_t> ProcessFrames(const FixtureApi& api)
{
  std::vector<intptr_t> frames;
  for (int i = 0; i < api.LogCount(); ++i) {
    if (api.Opcode(i) == kLogProcess)
      frames.push_back(api.Value(i));
  }
  return frames;
}

// Loads the gain fixture at position with gain factor 2 x value.
int LoadGain(CVstHost& host, CVstRackChain& rack, int position, float value)
{
  const int slot = host.LoadPlugin(FixturePath("VstGain"));
  EXPECT_GE(slot, 0);
  host.SetParameter(slot, 0, value);
  rack.SetChainSlot(position, slot);
  return slot;
}

// Collects the progress fractions. The callback carries a plain pointer to this object as its
// context, so the object must outlive the apply and stay where it is.
struct Reports {
  std::vector<float> fractions;
  ProgressCallback Callback()
  {
    return {[](float f, void* context) { static_cast<Reports*>(context)->fractions.push_back(f); }, this};
  }
};

} // namespace

// Equal ends mean the whole sound. Otherwise the ends may come in either order and the last frame
// counts: 10 and 20 give 11 frames. An end past the sound is cut, so 90 to 150 of 100 frames gives
// 10. Selecting 0 to 99 covers everything, yet is not flagged as whole.
TEST(ChainApply, SelectionRangeIncludesItsLastFrame)
{
  struct Case {
    int64_t start, end, frames, first, length;
    bool whole;
  };
  const Case cases[] = {
      {10, 10, 100, 0, 100, true},   {10, 20, 100, 10, 11, false}, {20, 10, 100, 10, 11, false},
      {90, 150, 100, 90, 10, false}, {0, 99, 100, 0, 100, false},
  };
  for (const Case& c : cases) {
    const vstapply::Range r = vstapply::SelectionRange(c.start, c.end, c.frames);
    EXPECT_EQ(r.first, c.first) << c.start << ".." << c.end;
    EXPECT_EQ(r.length, c.length) << c.start << ".." << c.end;
    EXPECT_EQ(r.whole, c.whole) << c.start << ".." << c.end;
  }
}

TEST(ChainApply, ChangesTheRangeOnlyAndInBlocksOf2048)
{
  auto host = MakeHost();
  // Larger than 2048, so the block sizes expected below come from the apply and not from this
  // limit.
  host->SetBlockSize(4096);
  CVstRackChain rack;
  LoadGain(*host, rack, 3, 0.25f); // x 0.5
  CWave wave;
  MakeRamp(wave, 6000);
  const std::vector<float> before = Samples(wave);
  FixtureApi api("VstGain");
  api.ClearLog();
  Reports reports;
  // The arguments are a first frame and a length: frames 500 to 5499 change, in blocks of 2048 +
  // 2048 + 904 = 5000.
  ASSERT_EQ(ApplyChain(wave, 500, 5000, rack, *host, reports.Callback()), vstapply::kApplyOk);
  EXPECT_EQ(ProcessFrames(api), (std::vector<intptr_t>{2048, 2048, 904}));
  EXPECT_EQ(reports.fractions, (std::vector<float>{0.0f, 0.5f}));
  const std::vector<float> after = Samples(wave);
  for (size_t i = 0; i < after.size(); ++i) {
    const int64_t frame = static_cast<int64_t>(i / 2);
    const float expected = frame >= 500 && frame < 5500 ? before[i] * 0.5f : before[i];
    ASSERT_NEAR(after[i], expected, 1e-6) << frame;
  }

  // An exact multiple of the block size must not end in an empty block. The two blocks here bring
  // the same two reports as the three above.
  api.ClearLog();
  reports.fractions.clear();
  ASSERT_EQ(ApplyChain(wave, 0, 4096, rack, *host, reports.Callback()), vstapply::kApplyOk);
  EXPECT_EQ(ProcessFrames(api), (std::vector<intptr_t>{2048, 2048}));
  EXPECT_EQ(reports.fractions, (std::vector<float>{0.0f, 0.5f}));
}

// The chain is a mono gain of 3, a stereo gain of 0.5 and a plug-in that does not process. Left
// becomes 3 x 0.5 = 1.5 times the input; right misses the mono stage and becomes 0.5 times.
// Silence from the last position would fail both.
TEST(ChainApply, PositionsRunInOrderAndPassOnWhatTheyDoNotWrite)
{
  auto host = MakeHost();
  host->SetBlockSize(4096);
  CVstRackChain rack;
  LoadGain(*host, rack, 1, 0.25f); // x 0.5
  {
    // A mono plug-in first: the right channel passes it as it came in.
    ScopedEnv counts("QV_FIXTURE_COUNTS", "1 1 3 2");
    const int mono = host->LoadPlugin(FixturePath("VstCounts"));
    ASSERT_GE(mono, 0);
    host->SetParameter(mono, 0, 1.5f); // x 3
    rack.SetChainSlot(0, mono);
  }
  {
    // One that does not process hands its input on, not silence.
    ScopedEnv off("QV_FIXTURE_NO_REPLACING", "1");
    const int silent = host->LoadPlugin(FixturePath("VstGain"));
    ASSERT_GE(silent, 0);
    rack.SetChainSlot(2, silent);
  }
  CWave wave;
  MakeRamp(wave, 3000);
  const std::vector<float> before = Samples(wave);
  ASSERT_EQ(ApplyChain(wave, 0, 3000, rack, *host, {}), vstapply::kApplyOk);
  const std::vector<float> after = Samples(wave);
  for (size_t i = 0; i < after.size(); ++i) {
    const float expected = before[i] * (i % 2 == 0 ? 1.5f : 0.5f);
    ASSERT_NEAR(after[i], expected, 1e-6) << i;
  }
}

TEST(ChainApply, DisabledChannelsMutedPositionsAndAnEmptyChain)
{
  auto host = MakeHost();
  host->SetBlockSize(4096);
  CVstRackChain rack;
  const int slot = LoadGain(*host, rack, 0, 0.0f); // silence
  CWave wave;
  MakeRamp(wave, 1000);
  const std::vector<float> before = Samples(wave);

  // With its one plug-in muted the chain counts as empty, and the sound must stay untouched.
  rack.SetMuted(slot, true);
  EXPECT_EQ(ApplyChain(wave, 0, 1000, rack, *host, {}), vstapply::kApplyEmptyChain);
  EXPECT_EQ(Samples(wave), before);
  // 900 + 101 = 1001 runs one frame past the end. The plug-in is still muted here, so the range
  // error takes precedence over the empty chain.
  EXPECT_EQ(ApplyChain(wave, 900, 101, rack, *host, {}), vstapply::kApplyBadRange);

  rack.SetMuted(slot, false);
  wave.SetChannelEnable(1, 0); // left alone
  ASSERT_EQ(ApplyChain(wave, 0, 1000, rack, *host, {}), vstapply::kApplyOk);
  const std::vector<float> after = Samples(wave);
  for (size_t i = 0; i < after.size(); ++i)
    ASSERT_EQ(after[i], i % 2 == 0 ? 0.0f : before[i]) << i;
}

// The host stands at 48000 Hz and the sound at 22050 Hz. The log must show the switch to the
// sound's rate, then the processing, then the switch back.
TEST(ChainApply, PluginsRunAtTheSoundsRateThenGoBack)
{
  auto host = MakeHost();
  host->SetBlockSize(4096);
  host->SetSampleRate(48000.0f);
  CVstRackChain rack;
  LoadGain(*host, rack, 0, 0.5f);
  CWave wave;
  MakeRamp(wave, 100, 2, 22050);
  FixtureApi api("VstGain");
  // Drops what loading logged, so that the rates gathered below come from the apply alone.
  api.ClearLog();
  ASSERT_EQ(ApplyChain(wave, 0, 100, rack, *host, {}), vstapply::kApplyOk);
  std::vector<float> rates;
  bool processedAt22050 = false;
  for (int i = 0; i < api.LogCount(); ++i) {
    if (api.Opcode(i) == effSetSampleRate)
      rates.push_back(api.Opt(i));
    // Looks at the latest rate set before the process call; a rate set too late would leave this
    // false.
    if (api.Opcode(i) == kLogProcess)
      processedAt22050 = !rates.empty() && rates.back() == 22050.0f;
  }
  EXPECT_EQ(rates, (std::vector<float>{22050.0f, 48000.0f}));
  EXPECT_TRUE(processedAt22050);
  EXPECT_EQ(host->GetSampleRate(), 48000.0f);
}

TEST(ChainStep, RunsTheChainOnInterleavedBlocksInPieces)
{
  auto host = MakeHost();
  host->SetBlockSize(4096);
  CVstRackChain rack;
  CVstChainStep step;
  // Room for two channels and 256 frames at a time; the longer blocks below are cut to that size.
  ASSERT_TRUE(step.Prepare(2, 256));
  std::vector<float> block(2 * 600);
  for (size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<float>(i) / 2000.0f;
  const std::vector<float> input = block;

  // An empty chain leaves the block as it is.
  step.Run(rack, *host, block.data(), 600, 0.0, true);
  EXPECT_EQ(block, input);

  LoadGain(*host, rack, 0, 0.25f);
  FixtureApi api("VstGain");
  api.ClearLog();
  step.Run(rack, *host, block.data(), 600, 44100.0, true);
  for (size_t i = 0; i < block.size(); ++i)
    ASSERT_NEAR(block[i], input[i] * 0.5f, 1e-7) << i;
  // 600 frames split into 256 + 256 + 88.
  EXPECT_EQ(ProcessFrames(api), (std::vector<intptr_t>{256, 256, 88}));
  // The position moves on with the pieces: the last one starts 512 frames after the 44100 passed
  // in.
  EXPECT_EQ(host->GetTimeInfo()->samplePos, 44100.0 + 512);
  EXPECT_TRUE(host->GetTimeInfo()->flags & kVstTransportPlaying);

  // After Stop the chain still runs (tails), with the transport stopped.
  std::vector<float> silence(2 * 100, 0.0f);
  // Cleared so that the list below holds the stopped run alone, whose 100 frames fit in one piece.
  api.ClearLog();
  step.Run(rack, *host, silence.data(), 100, 0.0, false);
  EXPECT_EQ(ProcessFrames(api), (std::vector<intptr_t>{100}));
  EXPECT_FALSE(host->GetTimeInfo()->flags & kVstTransportPlaying);
}
