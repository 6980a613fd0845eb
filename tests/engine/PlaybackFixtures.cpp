/*
 * Builds the ramp document and connects the transport and the output on a fake driver, so tests
 * can pull blocks and split them by channel.
 */
#include "tests/engine/PlaybackFixtures.h"

#include <stdexcept>

namespace test {

PlaybackDoc::PlaybackDoc(int frames, int channels, int rate)
{
  if (!m_Wave.Create(rate, channels, 16, frames, 1)) throw std::runtime_error("CWave::Create failed");
  for (int64_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) m_Wave.SetSample(i, c, Ramp(i, c));
}

Rig::Rig(int channels, int deviceRate) : deviceChannels(channels)
{
  auto fake = std::make_unique<CFakeDriver>(channels);
  // Kept before the move, since output takes ownership.
  driver = fake.get();
  // The transport member already exists here, so its address can serve as callback context.
  output = std::make_unique<CAudioOutput>(&CTransport::RenderCallback, &transport, std::move(fake));
  transport.SetOutput(output.get());
  output->SetConfig(0, 2048, deviceRate);
}

std::vector<float> Rig::Channel(const std::vector<float>& block, int c) const
{
  std::vector<float> out;
  // Starts at sample c and steps one whole frame.
  for (size_t i = static_cast<size_t>(c); i < block.size(); i += static_cast<size_t>(deviceChannels))
    out.push_back(block[i]);
  return out;
}

} // namespace test
