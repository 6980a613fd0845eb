// The offline apply with plug-ins as users install them: Debian's 3BandEQ
// turning a selection down by its Master control, and the mono MaFreeverb
// leaving the right channel as it was. Each test skips when its plug-in
// is not installed.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/vst/VstFixtures.h"
#include "vst/ChainApply.h"
#include "vst/RackChain.h"
#include "wave/Wave.h"

using vsttest::MakeHost;

namespace {

const std::string kEq = "/usr/lib/vst/3BandEQ-vst.so";
const std::string kFreeverb = "/usr/lib/vst/MaFreeverb-vst.so";

// Only asks whether the path exists. Whether the library loads is left to the test, where a
// failure counts instead of skipping.
bool Installed(const std::string& path)
{
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// Looks the index up by the name the plug-in reports, so the test does not depend on the order of
// the parameters. The match is exact and case-sensitive, the first one wins, and -1 means that
// none fits.
int ParameterNamed(CVstHost& host, int slot, const char* name)
{
  for (int i = 0; i < host.GetNumParams(slot); ++i) {
    char text[1024] = {};
    host.GetParamName(slot, i, text, sizeof text);
    if (std::strcmp(text, name) == 0)
      return i;
  }
  return -1;
}

// Two seconds of a stereo sine pair, as a 16-bit file would hold them.
void MakeTone(CWave& wave)
{
  const int frames = 88200;
  ASSERT_TRUE(wave.Create(44100, 2, 16, frames, 1));
  for (int f = 0; f < frames; ++f) {
    // Rounding to a whole step and dividing by 32768 gives values that a float holds exactly. The
    // peak, 0.7 * 32767 = 22936.9, becomes 22937 / 32768.
    wave.SetSample(f, 0, std::round(0.7 * std::sin(2 * M_PI * 440 * f / 44100.0) * 32767) / 32768.0f);
    wave.SetSample(f, 1, std::round(0.7 * std::sin(2 * M_PI * 1000 * f / 44100.0) * 32767) / 32768.0f);
  }
}

} // namespace

TEST(DebianApply, EqualizerMasterTurnsTheSelectionDownAndLeavesTheRest)
{
  if (!Installed(kEq))
    GTEST_SKIP() << kEq << " is not installed";
  auto host = MakeHost();
  host->SetBlockSize(4096);
  CVstRackChain rack;
  const int slot = host->LoadPlugin(kEq);
  ASSERT_GE(slot, 0);
  const int master = ParameterNamed(*host, slot, "Master");
  ASSERT_GE(master, 0);
  host->SetParameter(slot, master, 0.25f); // -24..24 dB: -12 dB
  char display[1024] = {};
  host->GetParamDisplay(slot, master, display, sizeof display);
  // Checks the setting through the plug-in's own display first, so a changed parameter range fails
  // here and not as a puzzling sample difference below.
  ASSERT_NEAR(std::atof(display), -12.0, 0.1) << display;
  rack.SetChainSlot(0, slot);

  CWave wave;
  MakeTone(wave);
  // The sample count covers both channels, interleaved: frame f of channel ch is at f * 2 + ch.
  std::vector<float> before(static_cast<size_t>(wave.GetSampleCount()));
  std::memcpy(before.data(), wave.m_pSamples, before.size() * sizeof(float));
  // The ends are passed the wrong way round on purpose. The range must come out in order and
  // include both ends: frames 10000 to 60000, which is 50001 frames.
  const vstapply::Range range = vstapply::SelectionRange(60000, 10000, wave.GetFrameCount());
  ASSERT_EQ(ApplyChain(wave, range.first, range.length, rack, *host, {}), vstapply::kApplyOk);
  // The plug-in's own gain law gives a quarter for this setting.
  const float factor = 0.25f;
  for (int f = 0; f < wave.GetFrameCount(); ++f) {
    for (int ch = 0; ch < 2; ++ch) {
      const float in = before[static_cast<size_t>(f * 2 + ch)];
      // The tolerance is too tight for the textbook value of -12 dB, 0.2512: at a peak of 0.7 that
      // would be off by about 0.0008. Outside the selection the samples must be equal to the bit,
      // since they are not to be processed at all.
      if (f >= 10000 && f <= 60000)
        ASSERT_NEAR(wave.GetSample(f, ch), in * factor, 1e-6) << f << " " << ch;
      else
        ASSERT_EQ(wave.GetSample(f, ch), in) << f << " " << ch;
    }
  }
}

TEST(DebianApply, AMonoReverbLeavesTheRightChannel)
{
  if (!Installed(kFreeverb))
    GTEST_SKIP() << kFreeverb << " is not installed";
  auto host = MakeHost();
  host->SetBlockSize(4096);
  CVstRackChain rack;
  const int slot = host->LoadPlugin(kFreeverb);
  ASSERT_GE(slot, 0);
  // The premise of the test: with a second output the plug-in would write the right channel too.
  ASSERT_EQ(host->GetEffect(slot)->GetNumOutputs(), 1);
  rack.SetChainSlot(0, slot);
  CWave wave;
  MakeTone(wave);
  std::vector<float> right, left;
  for (int f = 0; f < wave.GetFrameCount(); ++f) {
    left.push_back(wave.GetSample(f, 0));
    right.push_back(wave.GetSample(f, 1));
  }
  ASSERT_EQ(ApplyChain(wave, 0, wave.GetFrameCount(), rack, *host, {}), vstapply::kApplyOk);
  bool leftChanged = false;
  for (int f = 0; f < wave.GetFrameCount(); ++f) {
    ASSERT_EQ(wave.GetSample(f, 1), right[static_cast<size_t>(f)]) << f;
    // One changed sample is enough. Without this check a plug-in that did not run at all would
    // pass, as the right channel would be unchanged then too.
    leftChanged |= wave.GetSample(f, 0) != left[static_cast<size_t>(f)];
  }
  EXPECT_TRUE(leftChanged);
}
