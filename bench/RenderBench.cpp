// The render routine's cost per 256-frame block (5.33 ms of audio at
// 48000 Hz), for 2 and 16 output channels of a looping sound with a volume
// envelope of 1,000 points per channel, played at a rate ratio (44100 Hz
// sound, 48000 Hz device). Goal: under 5 % of the block's duration. The
// anchor is memcpy of the same number of float samples. Prints the mean
// time per block, its share of 5.33 ms and the ratio to the anchor.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "bench/BenchPlaybackDoc.h"
#include "engine/AudioOutput.h"
#include "engine/FakeDriver.h"
#include "engine/PlaybackDocument.h"
#include "engine/Transport.h"
#include "engine/TransportState.h"
#include "wave/Wave.h"

namespace {

constexpr int kBlock = 256;
constexpr double kBlockSeconds = kBlock / 48000.0;
constexpr int kBlocks = 20000;

class BenchDoc : public CBenchPlaybackDoc {
public:
  BenchDoc(int channels, int frames)
  {
    m_Wave.Create(44100, channels, 16, frames, 1);
    for (int64_t i = 0; i < m_Wave.GetSampleCount(); ++i)
      m_Wave.m_pSamples[i] = static_cast<float>((i * 7919) % 2001 - 1000) / 1000.0f;
    CVolumeAutomation& envelope = m_Wave.m_Automation;
    envelope.SetLength(frames);
    for (int c = 0; c < channels; ++c) {
      envelope.AddChannel();
      for (int p = 1; p < 1000; ++p)
        envelope.InsertPoint(p * (frames / 1000), static_cast<float>(p % 10) / 10.0f, c, p % 4);
    }
  }

};

double MeanSeconds(const std::function<void()>& run, int repeats)
{
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i)
      run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best / repeats;
}

void Measure(int channels)
{
  CTransportState state;
  for (int c = 0; c < CTransportState::kOutputChannels; ++c)
    state.m_nRouting[c] = c < channels ? c : -1;
  state.m_bLoop = true;
  CTransport transport(state, nullptr);
  auto fake = std::make_unique<CFakeDriver>(channels);
  fake->SetReportedFormat(48000, kBlock);
  CAudioOutput output(&CTransport::RenderCallback, &transport, std::move(fake));
  transport.SetOutput(&output);
  output.SetConfig(0, kBlock, 48000);
  BenchDoc doc(channels, 44100 * 60);
  transport.Play(&doc);

  float* pointers[CTransportState::kOutputChannels] = {};
  const double render = MeanSeconds([&] { transport.Render(pointers, kBlock, channels); }, kBlocks);

  std::vector<float> from(static_cast<size_t>(kBlock) * channels, 0.25f);
  std::vector<float> to(from.size());
  const double copy = MeanSeconds(
      [&] {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(float));
        // Keep the copy from being folded away.
        from[0] = to[from.size() - 1];
      },
      kBlocks * 10);

  std::printf("%2d channels: render %8.2f us per block = %5.2f %% of 5.33 ms (goal < 5 %%); "
              "memcpy %6.3f us; ratio %.1f\n",
              channels, render * 1e6, 100.0 * render / kBlockSeconds, copy * 1e6, render / copy);
}

} // namespace

int main()
{
  Measure(2);
  Measure(16);
  return 0;
}
