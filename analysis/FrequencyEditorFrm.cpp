/*
 * Sets up the spectrum window around its view and runs the two dialogs that change the view's
 * settings. Open links the view to the host's document slot and shows the frame before it calls
 * the view's OnCreate. After OK, each dialog's result is applied to the view, then saved, then
 * drawn.
 */
#include "analysis/FrequencyEditorFrm.h"

#include <QIcon>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <cmath>

#include "analysis/FrequencyEditorConfigDlg.h"
#include "analysis/FrequencyEditorView.h"
#include "dsp/ValueDlg.h"
#include "document/QuorvaneDoc.h"
#include "framework/MDIFrameWnd.h"
#include "platform/Numbers.h"
#include "res/CommandIds.h"
#include "res/Resource.h"
#include "state/MainFrameHost.h"

CFrequencyEditorFrm::CFrequencyEditorFrm()
    : CFrameWnd(nullptr), m_pView(new CFrequencyEditorView(this, this)), m_pFrequencyPane(new QLabel(this))
{
  setObjectName(QStringLiteral("CFrequencyEditorFrm"));
  // Closing deletes the frame, so it has to be created with new, as Open does.
  setAttribute(Qt::WA_DeleteOnClose);
  LoadMenu(IDR_SPECTRUM_FRAME);
  if (QToolBar* bar = CreateToolBarFromResource(IDR_SPECTRUM_TOOLBAR))
    addToolBar(Qt::TopToolBarArea, bar);
  setCentralWidget(m_pView);
  // Panes: the message pane, the marker frequency, the indicator sized by
  // "0000000000".
  m_pFrequencyPane->setMinimumWidth(m_pFrequencyPane->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
  statusBar()->addPermanentWidget(m_pFrequencyPane);
  setWindowIcon(QIcon(QStringLiteral(":/icons/spectrum.svg")));
  resize(800, 500);

  MapCommand(ID_SPECTRUM_CONFIGURATION, [this] { OnConfiguration(); });
  MapCommand(ID_SPECTRUM_LEVEL_CUSTOM, [this] { OnCustomLevel(); });
  MapUpdate(ID_SPECTRUM_LEVEL_CUSTOM, [this](CCmdUI* ui) {
    ui->Enable();
    ui->SetCheck(m_pView->IsCustomLevel());
  });
  MapCommand(ID_FILE_CLOSE, [this] { close(); });
}

CFrequencyEditorFrm::~CFrequencyEditorFrm() = default;

CFrequencyEditorFrm* CFrequencyEditorFrm::Open(CMainFrameHost* host)
{
  if (!host)
    return nullptr;
  // The frame is also the context of the connection below, so if it is closed first the connection
  // goes with it and the frame is not deleted twice.
  auto* frame = new CFrequencyEditorFrm;
  // Passes the address of the slot and not the document in it, so the view can follow a later
  // change of the active document.
  frame->m_pView->SetDocumentLink(&host->m_pActiveDoc);
  // The window reads the main frame's active-document slot: it must not
  // outlive the main frame.
  if (QWidget* main = host->GetFrameWnd())
    QObject::connect(main, &QObject::destroyed, frame, [frame] { delete frame; });
  frame->show();
  frame->m_pView->OnCreate();
  frame->m_pView->setFocus();
  return frame;
}

void CFrequencyEditorFrm::SetStatusFrequency(double hz)
{
  m_pFrequencyPane->setText(QString::fromStdString(platform::FormatC("%2.2f Hz", hz)));
}

QString CFrequencyEditorFrm::StatusFrequencyText() const
{
  return m_pFrequencyPane->text();
}

// A command that the view handles never reaches the frame's own map.
bool CFrequencyEditorFrm::OnCmdMsg(unsigned id, EPhase phase, CCmdUI* pCmdUI)
{
  if (m_pView->OnCmdMsg(id, phase, pCmdUI))
    return true;
  return CFrameWnd::OnCmdMsg(id, phase, pCmdUI);
}

// Hands the focus on so that key presses go to the view and not to the frame.
void CFrequencyEditorFrm::focusInEvent(QFocusEvent*)
{
  m_pView->setFocus();
}

void CFrequencyEditorFrm::OnConfiguration()
{
  CFrequencyEditorConfigDlg dlg(this);
  dlg.m_Config = m_pView->MakeConfig();
  if (dlg.DoModal() != IDOK)
    return;
  // There may be no wave, in which case the configuration is applied with a sample rate of 0.
  const CWave* wave = m_pView->GetWave();
  m_pView->ApplyConfig(dlg.m_Config, wave ? wave->GetSampleRate() : 0);
  m_pView->SaveSettings();
  m_pView->Refresh();
}

void CFrequencyEditorFrm::OnCustomLevel()
{
  CValueDlg dlg(this);
  // The view holds the level with the opposite sign: 90 is offered as -90, within -300 to -10.
  // SetCustomLevel gets the dialog's value with its sign unchanged.
  dlg.m_fValue = static_cast<float>(-m_pView->m_nLevel);
  dlg.m_fMinimum = -300.0f;
  dlg.m_fMaximum = -10.0f;
  if (dlg.DoModal() != IDOK)
    return;
  m_pView->SetCustomLevel(dlg.m_fValue);
  m_pView->SaveSettings();
  m_pView->Redraw();
}
