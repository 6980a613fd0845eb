// The main frame's calculators, open without a document: the delay
// calculator (its tempo kept in the profile however it closes) and the
// note frequency calculator; and the batch processor.

#include "app/MainFrame.h"
#include <cstdlib>
#include <string>

#include "dsp/BatchProcessorDlg.h"
#include "dsp/CalculatorDialogs.h"
#include "dsp/NoteDlg.h"
#include "framework/WinApp.h"
#include "res/CommandIds.h"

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
  // The output is stopped around the batch once the audio output exists,
  // so that no plug-in is called from two threads; nothing to stop yet.
  CBatchProcessorDlg dialog(this);
  if (app) {
    dialog.m_strSource = app->GetProfileString(kSection, "Input directory", folder);
    dialog.m_strDestination = app->GetProfileString(kSection, "Output directory", folder);
    dialog.m_nOperation = app->GetProfileInt(kSection, "Function", 0);
    dialog.m_bSubfolders = app->GetProfileInt(kSection, "Sub", 0) != 0;
  }
  // The plug-in chain is handed over once the rack exists; until then the
  // chain operation is refused at Start.
  dialog.DoModal();
  if (app) {
    app->GetProfile().WriteProfileString(kSection, "Input directory", dialog.m_strSource);
    app->GetProfile().WriteProfileString(kSection, "Output directory", dialog.m_strDestination);
    app->WriteProfileInt(kSection, "Function", dialog.m_nOperation);
    app->WriteProfileInt(kSection, "Sub", dialog.m_bSubfolders ? 1 : 0);
  }
}
