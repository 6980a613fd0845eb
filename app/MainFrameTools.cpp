// The main frame's calculators, open without a document: the delay
// calculator (its tempo kept in the profile however it closes) and the
// note frequency calculator.

#include "app/MainFrame.h"
#include "dsp/CalculatorDialogs.h"
#include "dsp/NoteDlg.h"
#include "framework/WinApp.h"
#include "res/CommandIds.h"

void CMainFrame::MapToolCommands()
{
  MapCommand(ID_TOOLS_DELAY_CALCULATOR, [this] { OnDelayCalculator(); });
  MapCommand(ID_TOOLS_NOTE_CALCULATOR, [this] { OnNoteFrequencyCalculator(); });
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
