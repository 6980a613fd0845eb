/*
 * Ties one open sound to its editor state, undo stack, commands and windows. The constructor
 * connects these members and fills the command map; the handlers then work on the sound and report
 * through the shared operations here. What the user sees is reached through the view list:
 * UpdateFrameInfo for panes and bars, RedrawAllViews for the pictures, SetStatusText for the
 * message pane. Undo changes the samples under the document's own lock, while the destructor takes
 * the main frame's shared lock to stop playback. The last two methods store and restore the view
 * state between runs.
 */
#include "document/QuorvaneDoc.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "analysis/FrequencyEditorFrm.h"
#include "document/ChildFrame.h"
#include "document/HistoryDlg.h"
#include "document/QuorvaneView.h"
#include "document/WaitCursor.h"
#include "framework/MDIFrameWnd.h"
#include "framework/MessageBox.h"
#include "framework/WinApp.h"
#include "platform/Numbers.h"
#include "platform/ProgramFolder.h"
#include "res/CommandIds.h"
#include "res/Strings.h"
#include "state/MainFrameHost.h"
#include "state/Version.h"

namespace {

// Zooms a restored view may take: powers of two from 1 to 2^22 frames per
// column and from 1 to 4096 pixels per frame.
constexpr int kMostFramesPerColumn = 1 << 22;
constexpr int kMostPixelsPerFrame = 4096;

// Gives the largest power of two that is neither above value nor above limit, provided limit is
// itself a power of two. Comparing with value / 2 keeps the doubling from overflowing: for 100 the
// loop doubles while power <= 50 and ends at 64. A value below 1 gives 1.
int PowerOfTwoAtMost(int value, int limit)
{
  int power = 1;
  while (power <= value / 2 && power < limit)
    power *= 2;
  return power;
}

// Positive zooms count frames per column and negative ones pixels per frame, so each sign has its
// own limit: 100 becomes 64 and -100 becomes -64. Zero, which means neither, becomes 1. INT32_MIN
// is replaced before the negation, as its positive counterpart does not fit an int.
int ValidZoom(int zoom)
{
  if (zoom >= 1)
    return PowerOfTwoAtMost(zoom, kMostFramesPerColumn);
  if (zoom <= -1)
    return -PowerOfTwoAtMost(zoom == INT32_MIN ? INT32_MAX : -zoom, kMostPixelsPerFrame);
  return 1;
}

} // namespace

CQuorvaneDoc::CQuorvaneDoc()
{
  // The version chunk: the program's version text in 32 zero-filled bytes.
  std::array<char, kVersionChunkSize> version{};
  std::strncpy(version.data(), kQuorvaneVersion, version.size());
  m_Wave.AddChunk("VANE", version.data(), static_cast<uint32_t>(version.size()));

  // Null when there is no main window or it is not a CMainFrameHost. The document still gets built
  // after the message, with no skin and no clipboard, so later uses of m_pMainFrame have to test
  // it.
  m_pMainFrame = dynamic_cast<CMainFrameHost*>(AfxGetMainWnd());
  if (!m_pMainFrame)
    AfxMessageBox(QStringLiteral("CDoc MainFrm NULL pointer"));
  m_SampleEditor.SetWave(&m_Wave);
  m_SampleEditor.SetSkin(m_pMainFrame ? &m_pMainFrame->m_Skin : nullptr);
  m_UndoManager.Attach(&m_Wave, &m_SampleEditor,
                       m_pMainFrame ? m_pMainFrame->m_pClipboardWave.get() : nullptr);
  m_UndoManager.SetTempFolder(platform::GetProgramFolders().strTemporary);
  m_pHistoryDlg = std::make_unique<CHistoryDlg>();

  MapCommand(ID_FILE_RELOAD, [this] { OnReloadFromFile(); });
  MapCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
  MapCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
  MapCommand(ID_FILE_SAVE_SELECTION, [this] { OnSaveSelectionAs(); });
  MapCommand(ID_EXPORT_REGIONS, [this] { OnExportRegions(); });
  MapCommand(ID_EXPORT_TEXT, [this] { OnExportText(); });
  // Tools > Spectrum analysis: a top-level window on the main frame's
  // active-document slot, not tied to this document.
  MapCommand(ID_TOOLS_SPECTRUM, [this] { CFrequencyEditorFrm::Open(m_pMainFrame); });
  MapCommand(ID_EXPORT_RAW, [this] { OnExportRawBinary(); });
  MapCommand(ID_EXPORT_MP3, [this] { OnExportMp3(); });
  MapCommand(ID_EDIT_UNDO, [this] { OnEditUndo(); });
  MapUpdate(ID_EDIT_UNDO, [this](CCmdUI* ui) { ui->Enable(m_UndoManager.CanUndo()); });
  MapCommand(ID_HISTORY, [this] { OnHistory(); });
  MapNavigateCommands();
  MapMarkerCommands();
  MapCommand(ID_SYNTHESIS_SIMPLE, [this] { OnSynthesis(); });
  MapEditCommands();
  MapAnalysisCommands();
  MapProcessCommands();
  MapConvertCommands();
  MapFilterCommands();
  MapRegionCommands();
}

CQuorvaneDoc::~CQuorvaneDoc()
{
  if (m_pMainFrame) {
    if (m_pMainFrame->m_pActiveDoc == this)
      m_pMainFrame->m_pActiveDoc = nullptr;
    // Playback of this document ends before any member goes: the render
    // routine looks at the playing document under the lock.
    std::lock_guard lock(m_pMainFrame->m_csSampleData);
    if (m_pMainFrame->m_pPlayingDoc.load() == this) {
      m_pMainFrame->m_bPlaying = false;
      m_pMainFrame->m_pPlayingDoc = nullptr;
    }
  }
  // Done in the destructor's body because members are destroyed only after it: m_Wave still exists
  // while the windows that point to it close. The shared lock has been released by now.
  m_pHistoryDlg.reset();
  CloseAnalysisWindows();
}

QWidget* CQuorvaneDoc::GetOwnerWindow() const
{
  return m_pMainFrame ? m_pMainFrame->GetFrameWnd() : nullptr;
}

CQuorvaneView* CQuorvaneDoc::GetFirstQuorvaneView() const
{
  return qobject_cast<CQuorvaneView*>(GetFirstView());
}

CChildFrame* CQuorvaneDoc::GetFirstChildFrame() const
{
  CQuorvaneView* view = GetFirstQuorvaneView();
  return view ? view->GetChildFrame() : nullptr;
}

EditorRect CQuorvaneDoc::FirstViewRect() const
{
  CQuorvaneView* view = GetFirstQuorvaneView();
  if (!view)
    return {};
  // The frame is laid out first so that the client size read below is available even before the
  // window has been shown.
  if (CChildFrame* frame = view->GetChildFrame())
    frame->LayOutBeforeShow();
  const QRect client = view->GetClientRect();
  return {0, 0, client.width(), client.height()};
}

// --- Framework hooks -------------------------------------------------------------

bool CQuorvaneDoc::OnNewDocument()
{
  SetPlayCursor(0);
  SetPlayPosition(0.0);
  m_Wave.SetFileName("new.wav");
  m_Wave.SetChannelEnable(0, 0);
  m_SampleEditor.UpdatePeakCache();
  m_SampleEditor.UpdateDisplayPeaks();
  // The editor needs the view's size before ZoomToFit can fit the sound to it.
  m_SampleEditor.SetClientRect(FirstViewRect());
  m_SampleEditor.ZoomToFit();
  // kInfoNewDocument is 0x177, which leaves out the channel bar (0x008) and the position pane
  // (0x080).
  UpdateFrameInfo(kInfoNewDocument);
  return CDocument::OnNewDocument();
}

bool CQuorvaneDoc::OnOpenDocument(const std::string& path)
{
  if (!CDocument::OnOpenDocument(path))
    return false;
  return LoadFile(path);
}

bool CQuorvaneDoc::SaveModified()
{
  // The worker holds the sound: the document closes once it has ended.
  if (m_bWorking)
    return false;
  // With the reminder switched off the document closes without a question, even when it is
  // modified. Without a main frame the question is still asked.
  if (m_pMainFrame && !m_pMainFrame->m_bReminderOnClose)
    return true;
  if (!IsModified())
    return true;
  QString question = QString::fromStdString(
      platform::FormatC(res::LoadString(res::IDS_SAVE_MODIFIED), m_Wave.GetFileName()));
  question.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  switch (AfxMessageBox(question, MB_YESNOCANCEL | MB_ICONQUESTION)) {
  case IDYES:
    // The result of Save decides: a failed write or a cancelled file dialog returns false and
    // keeps the document open, as does any answer other than Yes or No.
    return Save();
  case IDNO:
    return true;
  default:
    return false;
  }
}

// --- Shared operations -------------------------------------------------------------

bool CQuorvaneDoc::SaveUndo(int kind)
{
  // False has two forms: a failed write of the undo file is reported to the user, any other reason
  // stays silent. The caller has to handle both itself.
  if (m_UndoManager.PushUndo(static_cast<uint32_t>(kind)))
    return true;
  if (m_UndoManager.GetLastError() == CUndoManager::kWriteFailed)
    AfxMessageBox(QStringLiteral("Unable to write the undo file: this change cannot be undone"),
                  MB_OK | MB_ICONEXCLAMATION);
  return false;
}

void CQuorvaneDoc::AddHistory(const QString& text)
{
  SetStatusText(text);
  if (m_pHistoryDlg)
    m_pHistoryDlg->AddLine(text);
}

void CQuorvaneDoc::SetStatusText(const QString& text)
{
  for (CView* view : GetViews())
    if (auto* frame = qobject_cast<CChildFrame*>(view->GetParentFrame()))
      frame->SetPaneText(0, text);
}

QString CQuorvaneDoc::GetStatusText() const
{
  CChildFrame* frame = GetFirstChildFrame();
  return frame ? frame->GetPaneText(0) : QString();
}

void CQuorvaneDoc::OnTransportStopped()
{
  const int x = m_SampleEditor.SampleToX(m_SampleEditor.GetCursorPosition());
  // The view moves only when the cursor is out of sight. In a view 800 wide, x = 800 still counts
  // as visible and x = 801 centres it.
  if (x < 0 || x > m_SampleEditor.m_nWidth) m_SampleEditor.CenterOnCursor();
  RedrawAllViews();
  UpdateFrameInfo(kInfoScrollBar);
}

void CQuorvaneDoc::RedrawAllViews()
{
  for (CView* view : GetViews())
    view->update();
}

// Handles each view with its own frame; a view of another class, or one without a child frame, is
// skipped. Bits that are not set leave their pane as it is.
void CQuorvaneDoc::UpdateFrameInfo(unsigned flags)
{
  for (CView* base : GetViews()) {
    auto* view = qobject_cast<CQuorvaneView*>(base);
    CChildFrame* frame = view ? view->GetChildFrame() : nullptr;
    if (!view || !frame)
      continue;
    // The rate first: every time text of the frame is counted with it.
    if (flags & kInfoRate)
      frame->SetRatePane(m_Wave.GetSampleRate());
    if (flags & kInfoBits)
      frame->SetBitsPane(m_Wave.GetBitsPerSample());
    if (flags & kInfoChannels)
      frame->SetChannelsPane(m_Wave.GetChannelCount());
    if (flags & kInfoScrollBar)
      view->UpdateScrollBar();
    if (flags & kInfoChannelBar)
      view->UpdateChannelBar();
    if (flags & kInfoTimeRuler)
      view->UpdateTimeRuler();
    if (flags & kInfoZoom)
      frame->SetZoomPane(m_SampleEditor.m_nZoom);
    if (flags & kInfoSelection)
      frame->SetSelectionPane(m_SampleEditor.m_nSelStart, m_SampleEditor.m_nSelStop);
    if (flags & kInfoPosition)
      frame->SetPositionPane(m_SampleEditor.GetCursorPosition());
  }
}

// --- Undo and History ----------------------------------------------------------------

void CQuorvaneDoc::OnEditUndo()
{
  bool undone = false;
  bool restored = true;
  {
    // This block bounds the lock: it ends before the peaks are rebuilt and before the message box,
    // which must not wait for the user while the samples are locked. The error state is read
    // inside it, directly after the Undo it belongs to.
    CWaitCursor wait;
    std::lock_guard lock(GetSampleLock());
    undone = m_UndoManager.Undo();
    restored = m_UndoManager.GetLastError() != CUndoManager::kRestoreFailed;
  }
  // The peaks are rebuilt once the render routine can run again.
  if (undone) {
    m_SampleEditor.UpdatePeakCache();
    m_SampleEditor.UpdateDisplayPeaks();
    AddHistory(QStringLiteral("Undo"));
  }
  UpdateFrameInfo(kInfoAfterLoad);
  RedrawAllViews();
  // A record can be undone although its samples could not be read back. The History line is then
  // still added, and the message comes last, once the views show the present state.
  if (undone && !restored)
    AfxMessageBox(QStringLiteral("Unable to read the undo file: the samples were left as they are"),
                  MB_OK | MB_ICONEXCLAMATION);
}

void CQuorvaneDoc::OnHistory()
{
  if (m_pHistoryDlg)
    m_pHistoryDlg->ShowToFront();
}

// --- The documents of the previous run -------------------------------------------------

void CQuorvaneDoc::GetLastOpenedState(CLastOpenedDocument& state) const
{
  state.strFileName = m_Wave.GetFileName();
  state.nSelStart = m_SampleEditor.m_nSelStart;
  state.nSelStop = m_SampleEditor.m_nSelStop;
  state.nPlayBar = m_SampleEditor.GetCursorPosition();
  state.nFirst = m_SampleEditor.m_nFirstFrame;
  state.nZoom = m_SampleEditor.m_nZoom;
  state.nAmpZoom = m_SampleEditor.m_nAmpZoom;
}

void CQuorvaneDoc::SetLastOpenedState(const CLastOpenedDocument& state)
{
  // The values were stored for this file as it was at the end of the last
  // run; a file that changed since gets them brought into its range.
  const int last = std::max(m_Wave.GetFrameCount() - 1, 0);
  m_SampleEditor.m_nSelStart = std::clamp(state.nSelStart, 0, last);
  m_SampleEditor.m_nSelStop = std::clamp(state.nSelStop, 0, last);
  // The returned position, not the stored one, goes to the play position and play cursor, so that
  // both follow what the editor reports.
  const int cursor = m_SampleEditor.SetCursorPosition(state.nPlayBar);
  SetPlayPosition(cursor);
  SetPlayCursor(cursor);
  m_SampleEditor.m_nFirstFrame = std::clamp(state.nFirst, 0, last);
  m_SampleEditor.m_nZoom = ValidZoom(state.nZoom);
  // A stored value below 1 becomes 1; others are rounded down to a power of two of at most 16384,
  // so 100 gives 64.
  m_SampleEditor.m_nAmpZoom = state.nAmpZoom >= 1 ? PowerOfTwoAtMost(state.nAmpZoom, 16384) : 1;
  m_SampleEditor.m_bRedraw = 1;
  // Rebuilt only after the first frame and the zoom are set, since those fields are written
  // directly; the panes and views then follow from the finished state.
  m_SampleEditor.UpdateDisplayPeaks();
  UpdateFrameInfo(kInfoAfterLoad);
  RedrawAllViews();
}
