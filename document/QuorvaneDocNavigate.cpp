// The document's transport, keyboard navigation and selection commands.
// None of them changes the sound: the transport commands go to the
// transport host (the main frame, once audio output exists); the others
// move the editor's cursor and selection and keep the play cursor and the
// play position in step.
//
// Jumps (Home and End with a selection, Back to start, the edge
// selections) set all three positions; the stepwise moves set the cursor
// and the play cursor only, so a running playback goes on from its own
// position.

#include <algorithm>

#include "document/QuorvaneDoc.h"
#include "document/SetSelectionRangeDlg.h"
#include "res/CommandIds.h"
#include "state/MainFrameHost.h"
#include "state/TransportHost.h"

namespace {

// The navigation commands refresh the scroll bar, the time ruler and the
// zoom pane.
constexpr unsigned kNavigateInfo =
    CQuorvaneDoc::kInfoScrollBar | CQuorvaneDoc::kInfoTimeRuler | CQuorvaneDoc::kInfoZoom;
// The jump and cursor commands also refresh the scroll bar and the zoom pane; the selection
// commands use this smaller set or the next one.
constexpr unsigned kSelectInfo = CQuorvaneDoc::kInfoSelection | CQuorvaneDoc::kInfoTimeRuler;
constexpr unsigned kExtendInfo = CQuorvaneDoc::kInfoSelection | CQuorvaneDoc::kInfoPosition;

} // namespace

// The range mappings rely on the ids between the two ends being consecutive, so an id inserted
// between them reaches the same handler. OnNavigate and OnSelect leave an id they don't know
// without a redraw. The two extend commands are mapped singly but share OnSelect with the range.
void CQuorvaneDoc::MapNavigateCommands()
{
  MapCommandRange(ID_TRANSPORT_PLAY, ID_TRANSPORT_FAST_FORWARD, [this](unsigned id) { OnTransport(id); });
  MapUpdateRange(ID_TRANSPORT_PLAY, ID_TRANSPORT_FAST_FORWARD, [this](CCmdUI* ui) { OnUpdatePlay(ui); });
  MapCommandRange(ID_NAV_HOME, ID_NAV_GO_TO_END, [this](unsigned id) { OnNavigate(id); });
  MapCommandRange(ID_SELECT_ALL, ID_SELECT_DIVIDE, [this](unsigned id) { OnSelect(id); });
  MapCommand(ID_SELECT_EXTEND_RIGHT, [this] { OnSelect(ID_SELECT_EXTEND_RIGHT); });
  MapCommand(ID_SELECT_EXTEND_LEFT, [this] { OnSelect(ID_SELECT_EXTEND_LEFT); });
  MapCommand(ID_EDIT_SET_SELECTION_RANGE, [this] { OnSetSelectionRange(); });
}

// A host set on the document itself takes precedence over the main frame's. The main frame is
// asked on each call and nothing is cached, so a host that appears later is found. Null means that
// neither has one, and callers must test for it.
CTransportHost* CQuorvaneDoc::GetTransportHost() const
{
  if (m_pTransportHost)
    return m_pTransportHost;
  return m_pMainFrame ? m_pMainFrame->GetTransportHost() : nullptr;
}

// --- Transport ------------------------------------------------------------------

void CQuorvaneDoc::OnTransport(unsigned id)
{
  CTransportHost* transport = GetTransportHost();
  if (!transport)
    return;
  switch (id) {
  case ID_TRANSPORT_PLAY:
    transport->Play();
    break;
  // One command serves as a toggle: what it does depends on the host's state at the moment of the
  // call.
  case ID_TRANSPORT_PLAY_STOP:
    if (transport->IsPlaying())
      transport->Stop();
    else
      transport->Play();
    break;
  case ID_TRANSPORT_STOP:
    transport->Stop();
    break;
  case ID_TRANSPORT_PLAY_FROM_START:
    transport->PlayFromStart();
    break;
  case ID_TRANSPORT_PAUSE:
    transport->Pause();
    break;
  case ID_TRANSPORT_REWIND:
    transport->Rewind();
    break;
  case ID_TRANSPORT_FAST_FORWARD:
    transport->FastForward();
    break;
  default:
    break;
  }
}

// The whole transport range is greyed while there is no host, which matches OnTransport doing
// nothing then. Only the Play item carries a check mark, and it shows whether the host is playing.
void CQuorvaneDoc::OnUpdatePlay(CCmdUI* ui)
{
  CTransportHost* transport = GetTransportHost();
  ui->Enable(transport != nullptr);
  if (ui->m_nID == ID_TRANSPORT_PLAY)
    ui->SetCheck(transport && transport->IsPlaying() ? 1 : 0);
}

// --- Navigation -------------------------------------------------------------------

void CQuorvaneDoc::OnNavigate(unsigned id)
{
  CSampleEditor& editor = m_SampleEditor;
  const int start = editor.m_nSelStart;
  const int stop = editor.m_nSelStop;
  // The selection keeps the order in which it was made, so the stop can lie before the start. With
  // start 500 and stop 200, lo is 200 and hi is 500: Home goes to 200 and End to 500.
  const int lo = std::min(start, stop);
  const int hi = std::max(start, stop);
  const bool empty = start == stop;
  // The last frame, or 0 for a sound without frames.
  const int last = std::max(m_Wave.GetFrameCount() - 1, 0);
  switch (id) {
  // Without a selection Home goes to frame 0 and moves the play position too, while End goes to
  // the last frame and leaves the play position alone. With a selection both go to its nearer or
  // farther edge and set all three positions.
  case ID_NAV_HOME:
    if (empty) {
      editor.CursorToStart();
      SetPlayCursor(0);
      SetPlayPosition(0.0);
    } else {
      SetPlayCursor(lo);
      SetPlayPosition(lo);
      editor.SetCursorPosition(lo);
    }
    editor.CenterOnCursor();
    break;
  case ID_NAV_END:
    if (empty) {
      SetPlayCursor(last);
      editor.CursorToEnd();
    } else {
      SetPlayCursor(hi);
      SetPlayPosition(hi);
      editor.SetCursorPosition(hi);
    }
    editor.CenterOnCursor();
    break;
  case ID_NAV_LEFT:
    editor.CursorLeft();
    // The editor decides how far a step goes, so the play cursor is read back from it after the
    // move and not computed here.
    SetPlayCursor(editor.GetCursorPosition());
    break;
  case ID_NAV_RIGHT:
    editor.CursorRight();
    SetPlayCursor(editor.GetCursorPosition());
    break;
  case ID_NAV_PAGE_UP:
    editor.CursorLeftFast();
    SetPlayCursor(editor.GetCursorPosition());
    break;
  case ID_NAV_PAGE_DOWN:
    editor.CursorRightFast();
    SetPlayCursor(editor.GetCursorPosition());
    break;
  // Unlike Home, this ignores a selection and does not centre the view on the cursor.
  case ID_NAV_BACK_TO_START:
    editor.CursorToStart();
    SetPlayCursor(0);
    SetPlayPosition(0.0);
    break;
  case ID_NAV_GO_TO_END:
    editor.CursorToEnd();
    SetPlayCursor(last);
    break;
  default:
    // An unknown id leaves before the redraw flag and the refresh below.
    return;
  }
  editor.m_bRedraw = 1;
  UpdateFrameInfo(kNavigateInfo);
  RedrawAllViews();
}

// --- Selection ----------------------------------------------------------------------

void CQuorvaneDoc::OnSelect(unsigned id)
{
  CSampleEditor& editor = m_SampleEditor;
  // Without a main frame to hold the setting, the selection is doubled or halved.
  const float factor = m_pMainFrame ? m_pMainFrame->m_fSelectionMultDivFactor : 2.0f;
  const int last = std::max(m_Wave.GetFrameCount() - 1, 0);
  unsigned info = kSelectInfo;
  switch (id) {
  // Selecting all moves neither the play cursor nor the play position here.
  case ID_SELECT_ALL:
    editor.SelectAll();
    break;
  case ID_SELECT_NONE: {
    const int cursor = editor.GetCursorPosition();
    // Equal ends are what the commands treat as no selection, so both are put on the cursor, which
    // itself stays where it is.
    editor.m_nSelStart = cursor;
    editor.m_nSelStop = cursor;
    SetPlayPosition(cursor);
    SetPlayCursor(cursor);
    editor.m_bRedraw = 1;
    break;
  }
  case ID_SELECT_TO_HOME:
    editor.SelectToEdge(0);
    SetPlayCursor(0);
    SetPlayPosition(0.0);
    break;
  case ID_SELECT_TO_END:
    editor.SelectToEdge(1);
    SetPlayCursor(last);
    SetPlayPosition(last);
    break;
  // The first argument picks the direction: 0 multiplies the length by the factor, 1 divides it.
  case ID_SELECT_MULT:
    editor.ScaleSelection(0, factor);
    break;
  case ID_SELECT_DIVIDE:
    editor.ScaleSelection(1, factor);
    break;
  case ID_SELECT_EXTEND_RIGHT:
    editor.ExtendSelectionRight();
    info = kExtendInfo;
    break;
  case ID_SELECT_EXTEND_LEFT:
    editor.ExtendSelectionLeft();
    info = kExtendInfo;
    break;
  default:
    return;
  }
  UpdateFrameInfo(info);
  RedrawAllViews();
}

// Cancel leaves the selection untouched. On OK the typed values are brought into the sound and put
// in order, so the dialog's fields may hold numbers outside it or a start after the stop.
void CQuorvaneDoc::OnSetSelectionRange()
{
  CSetSelectionRangeDlg dialog(GetOwnerWindow());
  dialog.m_nStart = m_SampleEditor.m_nSelStart;
  dialog.m_nStop = m_SampleEditor.m_nSelStop;
  if (dialog.DoModal() != IDOK)
    return;
  const int last = m_Wave.GetFrameCount() - 1;
  // With 1000 frames last is 999, so 1500 becomes 999 and -5 becomes 0. For a sound without frames
  // last is -1; the outer max then still gives 0, which is why it has to come after the upper
  // limit.
  auto settle = [last](int value) { return std::max(value > last ? last : value, 0); };
  int start = settle(dialog.m_nStart);
  int stop = settle(dialog.m_nStop);
  if (start > stop)
    std::swap(start, stop);
  m_SampleEditor.m_nSelStart = start;
  m_SampleEditor.m_nSelStop = stop;
  // The cursor and the play cursor go to the lower end. The play position is not set, so a running
  // playback is not moved.
  m_SampleEditor.SetCursorPosition(start);
  SetPlayCursor(start);
  m_SampleEditor.m_bRedraw = 1;
  RedrawAllViews();
  UpdateFrameInfo(kInfoSelection);
}
