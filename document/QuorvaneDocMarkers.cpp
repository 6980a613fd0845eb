// The document's commands on loops, markers and the volume envelope: the
// EditMarkers dispatcher and the menu, key and pop-up commands around it,
// marker and loop navigation, the marker clipboard, the loop properties,
// Paste and mix at marker and the Automation menu.
//
// Every change leaves a record that Undo restores. An edit that changes
// nothing leaves neither a record nor a History line. Envelope changes hold
// the sample-data lock (the render routine reads the envelope under it);
// marker and loop changes need none. Message boxes come after the lock.

#include <QString>
#include <algorithm>

#include "document/LoopPropertiesDlg.h"
#include "document/MarkerEdit.h"
#include "document/QuorvaneDoc.h"
#include "document/WaitCursor.h"
#include "framework/MessageBox.h"
#include "platform/Numbers.h"
#include "res/CommandIds.h"
#include "res/Strings.h"
#include "state/MainFrameHost.h"

namespace {

// The Automation menu's entries that need an envelope.
bool NeedsEnvelope(unsigned id)
{
  return id >= ID_AUTOMATION_DELETE && id <= ID_AUTOMATION_REVERSE;
}

// The kind of each automation-point pop-up command, 33044 to 33050.
constexpr int kPointKinds[] = {
    markeredit::kVolumePointDelete, markeredit::kVolumePointLinear, markeredit::kVolumePointSmooth,
    markeredit::kVolumePointHold,   markeredit::kVolumeCopyToAll,   markeredit::kVolumePointCurve,
    markeredit::kVolumePointReset,
};
static_assert(std::size(kPointKinds) == ID_AUTOM_POINT_RESET - ID_AUTOM_POINT_DELETE + 1);

// Tab, Shift+Tab and the loop jumps refresh the scroll bar and time ruler.
constexpr unsigned kJumpInfo = CQuorvaneDoc::kInfoScrollBar | CQuorvaneDoc::kInfoTimeRuler;

} // namespace

void CQuorvaneDoc::MapMarkerCommands()
{
  MapCommand(ID_LOOP_CREATE, [this] { EditMarkers(markeredit::kLoopCreate); });
  MapCommand(ID_LOOP_DELETE, [this] { EditMarkers(markeredit::kLoopDeleteAll); });
  MapCommand(ID_POPUP_LOOP_DELETE, [this] { EditMarkers(markeredit::kLoopDeleteAll); });
  MapCommand(ID_MARKER_CREATE, [this] { EditMarkers(markeredit::kMarkerCreate); });
  MapCommand(ID_POPUP_MARKER_DELETE, [this] {
    EditMarkers(markeredit::kMarkerDelete);
    ResetPicked();
  });
  MapCommand(ID_MARKER_DELETE_ALL, [this] { EditMarkers(markeredit::kMarkerDeleteAll); });
  MapCommand(ID_MARKER_MARK_SELECTION, [this] { EditMarkers(markeredit::kMarkSelection); });
  MapCommand(ID_REGION_MARKER_AT_GRID, [this] { EditMarkers(markeredit::kMarkerGrid); });
  MapCommand(ID_MARKER_COPY, [this] { OnCopyMarkers(); });
  MapCommand(ID_MARKER_PASTE, [this] { OnPasteMarkers(); });
  for (unsigned id : {ID_MARKER_NEXT, ID_MARKER_PREVIOUS, ID_LOOP_GOTO_START, ID_LOOP_GOTO_END})
    MapCommand(id, [this, id] { OnGoToMarker(id); });
  MapCommand(ID_POPUP_LOOP_SELECT, [this] { OnSelectLoop(); });
  MapCommand(ID_LOOP_PROPERTIES, [this] { OnLoopProperties(); });
  MapCommand(ID_OPTIONS_HORIZONTAL_MARKER, [this] {
    m_SampleEditor.m_bShowHMarkers = m_SampleEditor.m_bShowHMarkers ? 0 : 1;
    m_SampleEditor.m_bRedraw = 1;
    RedrawAllViews();
  });
  MapUpdate(ID_OPTIONS_HORIZONTAL_MARKER,
            [this](CCmdUI* ui) { ui->SetCheck(m_SampleEditor.m_bShowHMarkers ? 1 : 0); });
  MapCommand(ID_EDIT_PASTE_MIX_AT_MARKER, [this] { OnPasteAndMixAtMarker(); });
  // Go to marker has no action of its own.
  MapUpdate(ID_MARKER_GOTO, [](CCmdUI* ui) { ui->Enable(false); });

  MapCommandRange(ID_AUTOMATION_CREATE, ID_AUTOMATION_REVERSE, [this](unsigned id) { OnAutomation(id); });
  MapUpdateRange(ID_AUTOMATION_CREATE, ID_AUTOMATION_REVERSE, [this](CCmdUI* ui) { OnUpdateAutomation(ui); });
  MapCommandRange(ID_AUTOM_POINT_DELETE, ID_AUTOM_POINT_RESET,
                  [this](unsigned id) { OnAutomationPoint(id); });
}

void CQuorvaneDoc::ResetPicked()
{
  m_nPickedItem = -1;
  m_nPickedAutomationPoint = -1;
  m_nPickedAutomationChannel = -1;
}

bool CQuorvaneDoc::EditMarkers(int kind)
{
  CMarkerEditPlace place;
  place.nSelStart = m_SampleEditor.m_nSelStart;
  place.nSelStop = m_SampleEditor.m_nSelStop;
  place.nCursor = m_SampleEditor.GetCursorPosition();
  place.nPickedItem = m_nPickedItem;
  place.nPickedPoint = m_nPickedAutomationPoint;
  place.nPickedChannel = m_nPickedAutomationChannel;
  if (m_pMainFrame)
    place.nGridLines = m_pMainFrame->m_Skin.m_nSelectionGridLineNumber;
  if (!markeredit::WouldChange(m_Wave, kind, place))
    return false;

  CWaitCursor wait;
  SaveUndo(CUndoManager::kMarkersOnly);
  if (markeredit::ChangesAutomation(kind)) {
    std::lock_guard lock(GetSampleLock());
    markeredit::Apply(m_Wave, kind, place);
  } else {
    markeredit::Apply(m_Wave, kind, place);
  }
  m_SampleEditor.m_bRedraw = 1;
  AddHistory(QString::fromLatin1(markeredit::Label(kind)));
  RedrawAllViews();
  SetModifiedFlag(true);
  return true;
}

// --- Marker clipboard and navigation --------------------------------------------

void CQuorvaneDoc::OnCopyMarkers()
{
  m_Wave.CopyMarkers(m_SampleEditor.m_nSelStart, m_SampleEditor.m_nSelStop);
}

void CQuorvaneDoc::OnPasteMarkers()
{
  const int cursor = m_SampleEditor.GetCursorPosition();
  const CMarkerList* clipboard = m_Wave.m_pMarkerClipboard;
  if (!clipboard || clipboard->GetCount() == 0 || cursor < 0 || cursor >= m_Wave.GetFrameCount())
    return;
  // Like every marker edit, the paste can be undone.
  SaveUndo(CUndoManager::kMarkersOnly);
  m_Wave.PasteMarkers(cursor);
  m_SampleEditor.m_bRedraw = 1;
  RedrawAllViews();
  SetModifiedFlag(true);
}

void CQuorvaneDoc::OnGoToMarker(unsigned id)
{
  CSampleEditor& editor = m_SampleEditor;
  bool moved = false;
  switch (id) {
  case ID_MARKER_NEXT:
    moved = editor.CursorToNextMarker();
    break;
  case ID_MARKER_PREVIOUS:
    moved = editor.CursorToPreviousMarker();
    break;
  case ID_LOOP_GOTO_START:
    moved = editor.CursorToLoopStart();
    break;
  case ID_LOOP_GOTO_END:
    moved = editor.CursorToLoopEnd();
    break;
  default:
    break;
  }
  if (!moved)
    return;
  const int cursor = editor.GetCursorPosition();
  SetPlayCursor(cursor);
  SetPlayPosition(cursor);
  editor.m_bRedraw = 1;
  UpdateFrameInfo(kJumpInfo);
  RedrawAllViews();
}

void CQuorvaneDoc::OnSelectLoop()
{
  if (!m_Wave.m_Loops.HasLoops())
    return;
  int start = 0;
  int end = 0;
  m_Wave.m_Loops.GetFirstLoop(start, end);
  // Selecting changes nothing of the file: the modified flag stays.
  m_SampleEditor.m_nSelStart = start;
  m_SampleEditor.m_nSelStop = end;
  m_SampleEditor.m_bRedraw = 1;
  UpdateFrameInfo(kInfoSelection);
  RedrawAllViews();
}

// --- Loop properties -----------------------------------------------------------------

void CQuorvaneDoc::OnLoopProperties()
{
  CLoopChunk& loops = m_Wave.m_Loops;
  if (!loops.HasLoops()) {
    AfxMessageBox(QString::fromUtf8(res::LoadString(res::IDS_NO_LOOP)), MB_OK);
    return;
  }
  CLoopPropertiesDlg dialog(GetOwnerWindow());
  loops.GetLoop(0, dialog.m_nStart, dialog.m_nEnd, dialog.m_nType, dialog.m_nPlayCount);
  dialog.m_nNote = static_cast<int>(loops.m_dwUnityNote);
  if (dialog.DoModal() != IDOK)
    return;
  // A loop outside the sound or inside out would be written to the file as
  // it is and clamped (or refused) by every reader.
  const int last = std::max(m_Wave.GetFrameCount() - 1, 0);
  int start = std::min(dialog.m_nStart, last);
  int end = std::min(dialog.m_nEnd, last);
  if (start > end)
    std::swap(start, end);
  SaveUndo(CUndoManager::kMarkersOnly);
  loops.m_dwUnityNote = static_cast<uint32_t>(dialog.m_nNote);
  loops.SetLoop(0, start, end, dialog.m_nType, dialog.m_nPlayCount);
  loops.GetFirstLoop(start, end);
  m_SampleEditor.m_nSelStart = start;
  m_SampleEditor.m_nSelStop = end;
  m_SampleEditor.m_bRedraw = 1;
  RedrawAllViews();
  UpdateFrameInfo(kInfoSelection);
  SetModifiedFlag(true);
}

// --- Paste and mix at marker ------------------------------------------------------------

void CQuorvaneDoc::OnPasteAndMixAtMarker()
{
  const CWave* clipboard = m_pMainFrame ? m_pMainFrame->m_pClipboardWave.get() : nullptr;
  const int clipboardChannels = clipboard ? clipboard->GetChannelCount() : 0;
  // Refused before any record: a mix that cannot happen leaves no trace.
  if (!clipboard || clipboard->GetFrameCount() < 1 || clipboardChannels != m_Wave.GetChannelCount() ||
      m_Wave.m_Markers.GetCount() == 0) {
    AfxMessageBox(QString::fromStdString(platform::FormatC(
                      "Clipboard channel number:%d\nUnable to paste data", clipboardChannels)),
                  MB_OK);
    return;
  }
  bool mixed = false;
  {
    CWaitCursor wait;
    SaveUndo(CUndoManager::kWholeDataAndFormat);
    std::lock_guard lock(GetSampleLock());
    mixed = m_Wave.MixPasteAtMarkers(*clipboard, 1.0f);
  }
  if (!mixed) {
    // A paste ran out of memory part way: the record restores the sound.
    AfxMessageBox(QString::fromStdString(platform::FormatC(
                      "Clipboard channel number:%d\nUnable to paste data", clipboardChannels)),
                  MB_OK);
  }
  const int cursor = m_SampleEditor.GetCursorPosition();
  const int last = std::max(m_Wave.GetFrameCount() - 1, 0);
  const int after =
      static_cast<int>(std::min<int64_t>(static_cast<int64_t>(cursor) + clipboard->GetFrameCount(), last));
  if (mixed) {
    m_SampleEditor.m_nSelStart = cursor;
    m_SampleEditor.m_nSelStop = after;
    m_SampleEditor.SetCursorPosition(after);
  }
  m_SampleEditor.ZoomToFit();
  m_SampleEditor.UpdatePeakCache();
  m_SampleEditor.UpdateDisplayPeaks();
  RedrawAllViews();
  // The sound may have grown: every pane that shows its length follows.
  UpdateFrameInfo(kInfoAfterLoad);
  if (mixed)
    AddHistory(QStringLiteral("Paste and mix at marker"));
  SetModifiedFlag(true);
}

// --- Automation ------------------------------------------------------------------------

void CQuorvaneDoc::OnAutomation(unsigned id)
{
  const bool active = m_Wave.m_Automation.IsActive();
  if (NeedsEnvelope(id) && !active)
    return;
  switch (id) {
  case ID_AUTOMATION_CREATE:
    if (!active)
      EditMarkers(markeredit::kVolumeCreate);
    break;
  case ID_AUTOMATION_DELETE:
    if (AfxMessageBox(QStringLiteral("Do you want to delete all the volume envelope?"),
                      MB_YESNOCANCEL | MB_ICONQUESTION) == IDYES)
      EditMarkers(markeredit::kVolumeDeleteAll);
    break;
  case ID_AUTOMATION_RESET:
    EditMarkers(markeredit::kVolumeReset);
    break;
  case ID_AUTOMATION_APPLY:
    Process(kProcessApplyVolume);
    break;
  case ID_AUTOMATION_REVERSE:
    EditMarkers(markeredit::kVolumeReverse);
    break;
  default:
    break;
  }
}

void CQuorvaneDoc::OnUpdateAutomation(CCmdUI* ui)
{
  ui->Enable(!NeedsEnvelope(ui->m_nID) || m_Wave.m_Automation.IsActive());
}

void CQuorvaneDoc::OnAutomationPoint(unsigned id)
{
  if (id >= ID_AUTOM_POINT_DELETE && id <= ID_AUTOM_POINT_RESET)
    EditMarkers(kPointKinds[id - ID_AUTOM_POINT_DELETE]);
  ResetPicked();
}
