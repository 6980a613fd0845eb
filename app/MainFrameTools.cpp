// The main frame's calculators, open without a document: the delay
// calculator (its tempo kept in the profile however it closes) and the
// note frequency calculator; and the batch processor.

#include "app/MainFrame.h"
#include <cstdlib>
#include <string>

#include "dsp/BatchProcessorDlg.h"
#include "dsp/CalculatorDialogs.h"
#include "dsp/NoteDlg.h"
#include "engine/AudioOutput.h"
#include "framework/WinApp.h"
#include "res/CommandIds.h"
#include "vst/ChainApply.h"
#include "vst/VstRackDlg.h"
#include "wave/Wave.h"

void CMainFrame::MapToolCommands()
{
  MapCommand(ID_TOOLS_DELAY_CALCULATOR, [this] { OnDelayCalculator(); });
  MapCommand(ID_TOOLS_NOTE_CALCULATOR, [this] { OnNoteFrequencyCalculator(); });
  MapCommand(ID_TOOLS_BATCH_PROCESSOR, [this] { OnBatchProcessor(); });
}

void CMainFrame::OnDelayCalculator()
{
  CWinApp* app = AfxGetApp();
  CDelayCalculatorDlg dialog(this);
  if (app)
    dialog.m_dBpm = app->GetProfile().GetProfileFloat("Delay calculator", "Bpm", 120.0f);
  dialog.DoModal();
  if (app)
    app->GetProfile().WriteProfileFloat("Delay calculator", "Bpm", static_cast<float>(dialog.m_dBpm));
}

void CMainFrame::OnNoteFrequencyCalculator()
{
  CNoteDlg dialog(this);
  dialog.DoModal();
}

void CMainFrame::OnBatchProcessor()
{
  constexpr const char* kSection = "Batch Processor";
  CWinApp* app = AfxGetApp();
  const char* home = std::getenv("HOME");
  const std::string folder = home && *home ? home : "/";
  CBatchProcessorDlg dialog(this);
  if (app) {
    dialog.m_strSource = app->GetProfileString(kSection, "Input directory", folder);
    dialog.m_strDestination = app->GetProfileString(kSection, "Output directory", folder);
    dialog.m_nOperation = app->GetProfileInt(kSection, "Function", 0);
    dialog.m_bSubfolders = app->GetProfileInt(kSection, "Sub", 0) != 0;
  }
  // The rack's chain, when it holds an active plug-in; without one the
  // chain operation is refused at Start.
  if (m_pVstRack && m_pVstHost && m_pVstRack->GetChain().CheckChain()) {
    dialog.m_VstChain = [this](CWave& wave) {
      ApplyChain(wave, 0, wave.GetFrameCount(), m_pVstRack->GetChain(), *m_pVstHost, {});
    };
  }
  // The output stops while the batch runs, so that no plug-in is called
  // from two threads; it starts again afterwards if it ran.
  const bool outputWasRunning = m_pAudioOutput && m_pAudioOutput->IsRunning();
  if (outputWasRunning)
    m_pAudioOutput->Stop();
  dialog.DoModal();
  if (outputWasRunning)
    m_pAudioOutput->Start();
  if (app) {
    app->GetProfile().WriteProfileString(kSection, "Input directory", dialog.m_strSource);
    app->GetProfile().WriteProfileString(kSection, "Output directory", dialog.m_strDestination);
    app->WriteProfileInt(kSection, "Function", dialog.m_nOperation);
    app->WriteProfileInt(kSection, "Sub", dialog.m_bSubfolders ? 1 : 0);
  }
}
