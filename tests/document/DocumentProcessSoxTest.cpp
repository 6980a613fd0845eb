// The processing commands against sox doing the same on 32-bit float WAVs
// made by sox: each command through its menu id on the whole sound equals
// sox's result to 1e-6.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/QuorvaneDoc.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"

namespace {

struct SoxCase {
  unsigned nId;
  int nChannels;
  bool bSelectAll;  // commands whose range rule takes the selection as it is
  std::vector<std::string> effect;
};

class DocumentProcessSox : public testing::TestWithParam<SoxCase> {
protected:
  void SetUp() override { ASSERT_TRUE(m_App.StartWithDocuments()); }
  test::CDocumentApp m_App;
};

}  // namespace

TEST_P(DocumentProcessSox, EqualsSox)
{
  const SoxCase& c = GetParam();
  const std::string in = m_App.File("in.wav");
  const std::string out = m_App.File("sox.wav");
  std::vector<std::string> make = {"-n", "-e", "floating-point", "-b", "32", "-r", "8000", "-c",
                                   std::to_string(c.nChannels), in, "synth", "0.5", "sine", "300"};
  if (c.nChannels == 2)
    make.insert(make.end(), {"sine", "700"});
  make.insert(make.end(), {"vol", "0.4"});
  ASSERT_TRUE(test::RunSox(make));
  std::vector<std::string> run = {in, "-e", "floating-point", "-b", "32", out};
  run.insert(run.end(), c.effect.begin(), c.effect.end());
  ASSERT_TRUE(test::RunSox(run));

  CQuorvaneDoc* document = m_App.Open(in);
  ASSERT_TRUE(document);
  if (c.bSelectAll) {
    document->m_SampleEditor.m_nSelStart = 0;
    document->m_SampleEditor.m_nSelStop = document->m_Wave.GetFrameCount() - 1;
  }
  ASSERT_TRUE(m_App.Trigger(c.nId));
  CWave sox;
  ASSERT_EQ(sox.ReadWav(out.c_str()), 0);
  const CWave& ours = document->m_Wave;
  ASSERT_EQ(ours.GetChannelCount(), sox.GetChannelCount());
  ASSERT_EQ(ours.GetFrameCount(), sox.GetFrameCount());
  for (int64_t i = 0; i < ours.GetSampleCount(); ++i)
    ASSERT_NEAR(ours.m_pSamples[i], sox.m_pSamples[i], 1e-6) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DocumentProcessSox,
    testing::Values(SoxCase{ID_PROCESS_REVERSE, 2, false, {"reverse"}},
                    SoxCase{ID_PROCESS_INVERT, 2, false, {"vol", "-1"}},
                    SoxCase{ID_PROCESS_SWAP_CHANNELS, 2, true, {"swap"}},
                    SoxCase{ID_PROCESS_VOCAL_REMOVER, 2, false, {"remix", "1,2v-1", "1,2v-1"}},
                    SoxCase{ID_PROCESS_VOLUME_MINUS_6, 2, true, {"vol", "0.5"}},
                    SoxCase{ID_PROCESS_VOLUME_PLUS_6, 2, true, {"vol", "2"}},
                    SoxCase{ID_PROCESS_NORMALIZE_1, 2, false, {"gain", "-n", "-1"}},
                    SoxCase{ID_PROCESS_MONO_MIX_ALL, 2, false, {"remix", "1,2"}},
                    SoxCase{ID_PROCESS_TO_STEREO, 1, false, {"remix", "1", "1"}}));
