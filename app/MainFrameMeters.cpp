// The main frame's level meter and master volume bars: made with the
// window, docked right and left, the meter's pop-up commands, the source
// the meter shows, and the volume bar following a gain set elsewhere.

#include "app/MainFrame.h"
#include "app/MasterVolumeBar.h"
#include "app/VuMeterBar.h"
#include "res/CommandIds.h"
#include "res/Resource.h"

void CMainFrame::CreateMeterBars()
{
  auto* meter = new CVuMeterBar(this);
  meter->SetLevels(m_fOutputPeaks.data());
  meter->SetMonitoring(&m_bMonitoring);
  if (CreateDialogBar(meter, IDD_VUMETER_BAR))
    m_wndVuMeterBar = meter;
  else
    delete meter;
  auto* volume = new CMasterVolumeBar(this);
  volume->SetGain(&m_fGeneralVolume);
  if (CreateDialogBar(volume, IDD_MASTER_VOLUME_BAR))
    m_wndMasterVolumeBar = volume;
  else
    delete volume;
  MapMeterCommands();
  // The source follows the monitoring flag as it stands now.
  OnMeterSourceChanged();
}

void CMainFrame::DockMeterBars()
{
  if (m_wndVuMeterBar) {
    addToolBar(Qt::RightToolBarArea, m_wndVuMeterBar);
    m_wndVuMeterBar->show();
  }
  if (m_wndMasterVolumeBar) {
    addToolBar(Qt::LeftToolBarArea, m_wndMasterVolumeBar);
    m_wndMasterVolumeBar->show();
  }
}

void CMainFrame::MapMeterCommands()
{
  MapCommandRange(ID_VUMETER_SCALE_30, ID_VUMETER_COLOR_CUSTOM, [this](unsigned id) {
    if (m_wndVuMeterBar)
      m_wndVuMeterBar->OnPopupCommand(id);
  });
  MapUpdateRange(ID_VUMETER_SCALE_30, ID_VUMETER_COLOR_CUSTOM, [this](CCmdUI* ui) {
    if (m_wndVuMeterBar)
      m_wndVuMeterBar->OnUpdatePopupCommand(ui);
    else
      ui->Enable(false);
  });
}

void CMainFrame::OnMeterSourceChanged()
{
  if (!m_wndVuMeterBar)
    return;
  m_wndVuMeterBar->SetLevels(m_bMonitoring ? m_fInputPeaks.data() : m_fOutputPeaks.data());
  m_wndVuMeterBar->ResetClip();
}

void CMainFrame::OnMasterVolumeChanged()
{
  if (m_wndMasterVolumeBar)
    m_wndMasterVolumeBar->UpdateFromGain();
}
