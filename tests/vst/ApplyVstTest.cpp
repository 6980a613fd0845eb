// Apply VST and the processing switch in the whole application with a
// real document: the gain fixture on a selection of a sox-made stereo
// file, undone bit for bit; the refusals that change nothing; the bar's
// box and the menu entry in step.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <cstring>

#include "app/MainFrame.h"
#include "document/QuorvaneDoc.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"
#include "tests/vst/VstFixtures.h"
#include "vst/VstBar.h"
#include "vst/VstHost.h"
#include "vst/VstRackDlg.h"

using vsttest::FixturePath;

namespace {

std::vector<uint32_t> Bits(const CWave& wave)
{
  std::vector<uint32_t> bits(static_cast<size_t>(wave.GetSampleCount()));
  std::memcpy(bits.data(), wave.m_pSamples, bits.size() * sizeof(float));
  return bits;
}

// Gives each test a running application with a one-second stereo file of 44100 frames open and the
// VST rack on show. The rack command has to be triggered before the rack is fetched, and the tests
// reach the chain through the rack's model.
class ApplyVst : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_App.StartWithDocuments());
    const std::string path = m_App.File("tone.wav");
    ASSERT_TRUE(test::RunSox({"-n", "-r", "44100", "-b", "16", "-c", "2", path, "synth", "1", "sine", "440",
                              "sine", "1000", "vol", "0.7"}));
    m_pDocument = m_App.Open(path);
    ASSERT_TRUE(m_pDocument);
    ASSERT_TRUE(m_App.Trigger(ID_VST_RACK));
    m_pRack = m_App.Frame()->GetVstRack();
    ASSERT_TRUE(m_pRack && m_pRack->IsCreated());
    EXPECT_TRUE(m_pRack->isVisible());
  }
  // The gain fixture at position, multiplying by 2 x value.
  int AddGain(int position, float value)
  {
    // Two numbers are in play: position is the place in the chain, slot is the plug-in's number,
    // which the host and SetMuted take.
    const int slot = m_pRack->GetModel()->LoadPluginToChain(FixturePath("VstGain"), position);
    EXPECT_GE(slot, 0);
    m_App.Frame()->m_pVstHost->SetParameter(slot, 0, value);
    return slot;
  }

  test::CDocumentApp m_App;
  CQuorvaneDoc* m_pDocument = nullptr;
  CVSTRack* m_pRack = nullptr;
};

} // namespace

// Two gains in a row make 0.5 x 1 = 0.5 inside the selection, while samples outside it must keep
// their value.
TEST_F(ApplyVst, TheSelectionChangesAndUndoBringsItBackBitForBit)
{
  AddGain(0, 0.25f); // x 0.5
  AddGain(1, 0.5f);  // x 1
  CWave& wave = m_pDocument->m_Wave;
  m_pDocument->m_SampleEditor.m_nSelStart = 30000;
  m_pDocument->m_SampleEditor.m_nSelStop = 1000; // either order
  const std::vector<uint32_t> before = Bits(wave);
  // The apply changes the wave in place, so the input is copied as floats for the arithmetic; the
  // bit patterns above serve the undo check.
  std::vector<float> samples(static_cast<size_t>(wave.GetSampleCount()));
  std::memcpy(samples.data(), wave.m_pSamples, samples.size() * sizeof(float));

  ASSERT_TRUE(m_App.Trigger(ID_VST_APPLY));
  const int c = wave.GetChannelCount();
  for (int f = 0; f < wave.GetFrameCount(); ++f) {
    for (int ch = 0; ch < c; ++ch) {
      const float in = samples[static_cast<size_t>(f * c + ch)];
      // Both ends belong to the selection: frames 1000 to 30000 are 29001 frames.
      const float expected = f >= 1000 && f <= 30000 ? in * 0.5f : in;
      ASSERT_NEAR(wave.GetSample(f, ch), expected, 1e-6) << f << " " << ch;
    }
  }
  EXPECT_TRUE(m_pDocument->IsModified());
  EXPECT_TRUE(m_App.MessageTexts().empty());
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  EXPECT_EQ(Bits(wave), before);
}

TEST_F(ApplyVst, AMutedChainIsRefusedAndRecordsNothing)
{
  // A gain of 0 would silence the sound if the plug-in ran, so unchanged samples show that the
  // muted one was passed over.
  const int slot = AddGain(0, 0.0f);
  m_pRack->GetModel()->Chain().SetMuted(slot, true);
  const std::vector<uint32_t> before = Bits(m_pDocument->m_Wave);
  m_App.Trigger(ID_VST_APPLY);
  EXPECT_EQ(m_App.MessageTexts().back(), "VST Rack empty, insert VST effect first");
  EXPECT_EQ(Bits(m_pDocument->m_Wave), before);
  // A refusal must leave no undo step behind, as there is nothing to take back.
  EXPECT_FALSE(m_App.IsEnabled(ID_EDIT_UNDO));
  EXPECT_FALSE(m_pDocument->IsModified());
}

// With start equal to stop nothing is selected, and the apply then covers the whole file. The gain
// of 0 makes the result plain: the left channel turns to exact zeros and the disabled right one
// stays equal to its earlier samples.
TEST_F(ApplyVst, TheWholeFileWithOnlyTheLeftChannelEnabled)
{
  AddGain(0, 0.0f); // silence
  CWave& wave = m_pDocument->m_Wave;
  wave.SetChannelEnable(1, 0);
  m_pDocument->m_SampleEditor.m_nSelStart = 500;
  m_pDocument->m_SampleEditor.m_nSelStop = 500;
  std::vector<float> right;
  for (int f = 0; f < wave.GetFrameCount(); ++f)
    right.push_back(wave.GetSample(f, 1));
  ASSERT_TRUE(m_App.Trigger(ID_VST_APPLY));
  for (int f = 0; f < wave.GetFrameCount(); ++f) {
    ASSERT_EQ(wave.GetSample(f, 0), 0.0f) << f;
    ASSERT_EQ(wave.GetSample(f, 1), right[static_cast<size_t>(f)]) << f;
  }
}

// The switch can be turned from the menu command, the box in the bar or an apply. After a change
// by one of them, the frame's flag and the box or menu mark must agree.
TEST_F(ApplyVst, ProcessingStaysInStepAndAnApplyCanSwitchItOff)
{
  CMainFrame* frame = m_App.Frame();
  QCheckBox* box = frame->GetVstBar()->GetProcessing();
  ASSERT_TRUE(box);
  EXPECT_EQ(m_App.CheckState(ID_VST_PROCESSING), 0);
  ASSERT_TRUE(m_App.Trigger(ID_VST_PROCESSING));
  EXPECT_TRUE(frame->m_bVstProcessing.load());
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(m_App.CheckState(ID_VST_PROCESSING), 1);
  // A click, unlike setChecked, acts as the user would and also emits the clicked signal.
  box->click();
  EXPECT_FALSE(frame->m_bVstProcessing.load());
  EXPECT_EQ(m_App.CheckState(ID_VST_PROCESSING), 0);
  box->click();
  ASSERT_TRUE(frame->m_bVstProcessing.load());

  // The factor is 2 x 0.5 = 1; what matters here is the switch, not the sound.
  AddGain(0, 0.5f);
  frame->m_bDisableProcessAfterApply = false;
  ASSERT_TRUE(m_App.Trigger(ID_VST_APPLY));
  EXPECT_TRUE(frame->m_bVstProcessing.load());
  // The same apply with the option set must turn processing off and clear the box too.
  frame->m_bDisableProcessAfterApply = true;
  ASSERT_TRUE(m_App.Trigger(ID_VST_APPLY));
  EXPECT_FALSE(frame->m_bVstProcessing.load());
  EXPECT_FALSE(box->isChecked());
}
