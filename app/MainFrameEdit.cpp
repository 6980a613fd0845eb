// The main frame's editing commands: the two pastes into a new document
// (from the sample clipboard and from the system clipboard) and the
// editing option toggles the waveform's mouse editing reads. Each toggle
// writes the settings at once.

#include <cstdint>

#include "app/MainFrame.h"
#include "app/QtClipboard.h"
#include "app/QuorvaneApp.h"
#include "document/QuorvaneDoc.h"
#include "framework/MessageBox.h"
#include "res/CommandIds.h"
#include "wave/Wave.h"

namespace {

// Panes after a paste from the system clipboard: all but the zoom, the
// selection and the position.
constexpr unsigned kInfoPastedFromClipboard = 0x13B;

CQuorvaneApp* App()
{
  return static_cast<CQuorvaneApp*>(AfxGetApp());
}

// A toggle of the editor options: the command, the option, and whether
// its menu check shows the option off (Edit single sample is checked
// while WavPointsLocked is off).
struct CEditToggle {
  unsigned nId;
  uint8_t CSkinSettings::*pOption;
  bool bCheckedWhenOff;
};
constexpr CEditToggle kEditToggles[] = {
    {ID_OPTIONS_SELECTION_GRID_LINES, &CSkinSettings::m_bSelectionGridLine, false},
    {ID_OPTIONS_SNAP_ZERO, &CSkinSettings::m_bSnapToZeroCrossing, false},
    {ID_AUTOMATION_LOCK, &CSkinSettings::m_bAutomPointsLocked, false},
    {ID_LOOP_LOCK, &CSkinSettings::m_bLoopPointsLocked, false},
    {ID_MARKER_LOCK, &CSkinSettings::m_bMarkerPointsLocked, false},
    {ID_TOOLS_EDIT_SINGLE_SAMPLE, &CSkinSettings::m_bWavPointsLocked, true},
};

} // namespace

void CMainFrame::MapEditCommands()
{
  m_pQtClipboard = std::make_unique<CQtClipboard>();
  platform::InstallClipboard(m_pQtClipboard.get());

  MapCommand(ID_EDIT_PASTE_NEW_FILE, [this] { OnPasteInNewFile(); });
  MapCommand(ID_EDIT_PASTE_CLIPBOARD_NEW, [this] { OnPasteFromClipboardAsNew(); });
  for (const CEditToggle& toggle : kEditToggles) {
    MapCommand(toggle.nId, [this, &toggle] {
      uint8_t& option = m_Skin.*toggle.pOption;
      option = option ? 0 : 1;
      if (toggle.nId == ID_OPTIONS_SELECTION_GRID_LINES)
        RedrawAllDocuments();
      SaveSettings();
    });
    MapUpdate(toggle.nId, [this, &toggle](CCmdUI* ui) {
      const bool on = m_Skin.*toggle.pOption != 0;
      ui->Enable();
      ui->SetCheck(on != toggle.bCheckedWhenOff ? 1 : 0);
    });
  }
}

void CMainFrame::UninstallClipboard()
{
  if (platform::GetClipboard() == m_pQtClipboard.get())
    platform::InstallClipboard(nullptr);
}

void CMainFrame::OnPasteInNewFile()
{
  CQuorvaneApp* app = App();
  const CWave* clipboard = m_pClipboardWave.get();
  if (!app || !clipboard)
    return;
  CQuorvaneDoc* document = app->NewDocument(clipboard->GetSampleRate(), clipboard->GetChannelCount(),
                                            clipboard->GetBitsPerSample(), 1, 1);
  if (!document)
    return;
  if (!document->m_Wave.CopyFrom(*clipboard)) {
    document->OnCloseDocument();
    AfxMessageBox(QStringLiteral("Not enough memory"), MB_OK);
    return;
  }
  document->SetTitle("paste.wav");
  document->m_Wave.SetFileName("paste.wav");
  document->m_SampleEditor.ZoomToFit();
  document->m_SampleEditor.UpdatePeakCache();
  document->m_SampleEditor.UpdateDisplayPeaks();
  document->UpdateFrameInfo(CQuorvaneDoc::kInfoAfterLoad);
  document->RedrawAllViews();
}

void CMainFrame::OnPasteFromClipboardAsNew()
{
  CQuorvaneApp* app = App();
  platform::CClipboard* clipboard = platform::GetClipboard();
  if (!app || !clipboard || !clipboard->HasWaveData())
    return;
  CQuorvaneDoc* document = app->NewDocument(22050, 1, 16, 1, 1);
  if (!document)
    return;
  if (!document->m_Wave.PasteFromClipboard()) {
    // Malformed bytes, a compressed stream or more channels than a sound
    // holds: no document is left behind.
    document->OnCloseDocument();
    AfxMessageBox(QStringLiteral("Unable to read the audio on the clipboard"), MB_OK);
    return;
  }
  document->SetTitle("paste from clipboard.wav");
  document->m_Wave.SetFileName("paste.wav");
  document->m_SampleEditor.ZoomToFit();
  document->m_SampleEditor.UpdatePeakCache();
  document->m_SampleEditor.UpdateDisplayPeaks();
  document->UpdateFrameInfo(kInfoPastedFromClipboard);
  document->RedrawAllViews();
}
