// The document's clipboard and range edits: Copy, Cut, Paste, Paste and
// mix, Trim crop, Delete and the three Insert silence commands. Each one
// checks what it can before anything changes (an empty sound, the
// clipboard's channel count, the memory the growth needs), writes its undo
// record before it takes the sample-data lock, holds the lock only while
// the samples change, and shows its message boxes after releasing it.

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "document/InsertSilenceDlg.h"
#include "document/QuorvaneDoc.h"
#include "document/WaitCursor.h"
#include "framework/MessageBox.h"
#include "framework/WinApp.h"
#include "platform/Numbers.h"
#include "res/CommandIds.h"
#include "state/MainFrameHost.h"
#include "state/Profile.h"

namespace {

// Passed to UpdateFrameInfo after an edit; paste uses a wider value that includes the bits of the
// first.
constexpr unsigned kInfoAfterEdit = 0x74;
constexpr unsigned kInfoAfterPaste = 0x7E;
constexpr const char* kSilenceSection = "Insert Silence";

// These edits have no cancelled outcome: a false from the sound is treated as a refusal.
DspResult Ran(bool ran)
{
  return ran ? DspResult::kDone : DspResult::kRefused;
}

// MemAvailable of /proc/meminfo in bytes; -1 when the system does not say.
int64_t SystemAvailableMemory()
{
  FILE* fp = std::fopen("/proc/meminfo", "r");
  if (!fp)
    return -1;
  char line[256];
  int64_t bytes = -1;
  while (std::fgets(line, sizeof line, fp)) {
    long long kb = 0;
    // The count is 1 only on the line that begins with this name and has a number after it; other
    // lines give 0 and are skipped.
    if (std::sscanf(line, "MemAvailable: %lld kB", &kb) == 1) {
      // Kept in 64 bits, since 8000000 kB is already 8192000000 bytes.
      bytes = kb * 1024;
      break;
    }
  }
  std::fclose(fp);
  return bytes;
}

QString ChannelMessage(int channels)
{
  return QString::fromStdString(
      platform::FormatC("Clipboard channel number:%d\nUnable to paste data", channels));
}

} // namespace

// Reached through a pointer so that another source can be put in its place. HasMemoryFor takes a
// null pointer as an unknown amount, like -1.
int64_t (*CQuorvaneDoc::s_pfnAvailableMemory)() = SystemAvailableMemory;

void CQuorvaneDoc::MapEditCommands()
{
  MapCommand(ID_EDIT_COPY, [this] { OnEditCopy(); });
  MapCommand(ID_EDIT_CUT, [this] { OnEditCut(); });
  MapCommand(ID_EDIT_PASTE, [this] { OnEditPaste(); });
  MapCommand(ID_EDIT_PASTE_AND_MIX, [this] { OnPasteAndMix(); });
  MapCommand(ID_EDIT_TRIM_CROP, [this] { OnTrimCrop(); });
  MapCommand(ID_EDIT_DELETE, [this] { OnEditDelete(); });
  MapCommand(ID_INSERT_SILENCE_START, [this] { OnInsertSilenceStart(); });
  MapCommand(ID_INSERT_SILENCE_END, [this] { OnInsertSilenceEnd(); });
  MapCommand(ID_INSERT_SILENCE_CUSTOM, [this] { OnInsertSilenceCustom(); });
}

// Null when there is no main frame or it holds no clipboard sound, so callers test it first. The
// main frame's member keeps ownership.
CWave* CQuorvaneDoc::GetClipboardWave() const
{
  return m_pMainFrame ? m_pMainFrame->m_pClipboardWave.get() : nullptr;
}

// Returns whether a record was really added. A caller that later drops or replays the last record
// must check this first, or it would act on the record of an earlier edit. Only a failed write is
// announced; other failures return false quietly.
bool CQuorvaneDoc::SaveUndo(int kind, int rangeStart, int rangeLength)
{
  if (m_UndoManager.PushUndo(static_cast<uint32_t>(kind), rangeStart, rangeLength))
    return true;
  if (m_UndoManager.GetLastError() == CUndoManager::kWriteFailed)
    AfxMessageBox(QStringLiteral("Unable to write the undo file: this change cannot be undone"),
                  MB_OK | MB_ICONEXCLAMATION);
  return false;
}

// Tells whether the sound can grow by this many frames, and shows the message itself, so callers
// just return. Zero or negative growth passes without a check.
bool CQuorvaneDoc::HasMemoryFor(int64_t frames)
{
  if (frames <= 0)
    return true;
  // Samples are held as floats: 480000 stereo frames need 480000 * 2 * 4 = 3840000 bytes. A
  // channel count of 0 is counted as 1.
  const int64_t bytes = frames * std::max(m_Wave.GetChannelCount(), 1) * static_cast<int64_t>(sizeof(float));
  const int64_t available = s_pfnAvailableMemory ? s_pfnAvailableMemory() : -1;
  // The total length must stay within kMaxFrames even if memory is plentiful, and it is summed in
  // 64 bits so that it cannot wrap. An unknown amount of memory does not block the edit.
  if (static_cast<int64_t>(m_Wave.GetFrameCount()) + frames <= CWave::kMaxFrames &&
      (available < 0 || bytes <= available))
    return true;
  AfxMessageBox(QStringLiteral("Not enough memory"), MB_OK);
  return false;
}

// Places selection and both cursors on the frame just before a removed range: a cut from frame 100
// leaves them at 99, a cut from frame 0 at 0.
void CQuorvaneDoc::CollapseSelectionBefore(int64_t frame)
{
  const int at = static_cast<int>(std::max<int64_t>(frame - 1, 0));
  m_SampleEditor.m_nSelStart = at;
  m_SampleEditor.m_nSelStop = at;
  // The editor returns the position it settled on, and the selection and play cursor follow that
  // value, so they agree with each other even if it differs from the one asked for.
  const int cursor = m_SampleEditor.SetCursorPosition(at);
  m_SampleEditor.m_nSelStart = cursor;
  m_SampleEditor.m_nSelStop = cursor;
  SetPlayCursor(cursor);
  SetPlayPosition(cursor);
}

// The closing steps of a paste that worked. The peaks are rebuilt before the redraw, as the views
// would otherwise draw the old length. An info of 0 leaves the frame's fields alone.
void CQuorvaneDoc::AfterLengthChange(unsigned info, const QString& label)
{
  m_SampleEditor.UpdatePeakCache();
  m_SampleEditor.UpdateDisplayPeaks();
  if (info != 0)
    UpdateFrameInfo(info);
  RedrawAllViews();
  AddHistory(label);
  SetModifiedFlag(true);
}

// --- Copy and Cut --------------------------------------------------------------------

bool CQuorvaneDoc::CopySelection()
{
  // A false return means the copy was not made; Cut relies on this so as not to delete frames it
  // could not keep.
  CWave* clipboard = GetClipboardWave();
  if (!clipboard || m_Wave.GetFrameCount() < 1)
    return false;
  const int start = m_SampleEditor.m_nSelStart;
  const int stop = m_SampleEditor.m_nSelStop;
  if (!m_Wave.CopyRange(clipboard, start, stop))
    return false;
  // The system clipboard gets the same frames as the sample clipboard,
  // both ends included.
  const int lo = std::min(start, stop);
  const int hi = std::max(start, stop);
  // The second argument is one past the last frame: a selection from 10 to 19 is passed as 10 and
  // 20, ten frames. When both ends are equal, one frame is copied.
  m_Wave.CopyToClipboard(lo, hi + 1);
  return true;
}

// The sound itself does not change, so there is neither an undo record nor a modified flag, just
// the History line.
void CQuorvaneDoc::OnEditCopy()
{
  if (!CopySelection())
    return;
  m_SampleEditor.UpdateDisplayPeaks();
  RedrawAllViews();
  AddHistory(QStringLiteral("Copy"));
}

void CQuorvaneDoc::OnEditCut()
{
  if (!CopySelection())
    return;
  // Read before the work, because the afterWork step moves the selection and still needs the old
  // start.
  const int start = m_SampleEditor.m_nSelStart;
  const int stop = m_SampleEditor.m_nSelStop;
  RunRecorded({.nKind = CUndoManager::kCutRange,
               .strLabel = QStringLiteral("Cut"),
               .nInfo = kInfoAfterEdit,
               .bDirect = true,
               .afterWork =
                   [&] {
                     // The ends may be in either order, so the smaller one marks where the gap
                     // closed.
                     CollapseSelectionBefore(std::min(start, stop));
                     m_SampleEditor.LimitZoomToFit();
                   }},
              [&] { return Ran(m_Wave.Delete(start, stop)); });
}

// --- Paste ----------------------------------------------------------------------------

void CQuorvaneDoc::OnEditPaste()
{
  CWave* clipboard = GetClipboardWave();
  if (!clipboard)
    return;
  CSampleEditor& editor = m_SampleEditor;
  const int frames = m_Wave.GetFrameCount();
  const int channels = m_Wave.GetChannelCount();
  const int pasted = clipboard->GetFrameCount();
  const int pastedChannels = clipboard->GetChannelCount();
  // Without a main frame, replacing is taken as switched on. Equal selection ends or an empty
  // sound lead to a plain insert at the cursor.
  const bool replace = (!m_pMainFrame || m_pMainFrame->m_Skin.m_bPasteReplace) &&
                       editor.m_nSelStart != editor.m_nSelStop && frames > 0;
  // Refused before anything is recorded: an empty clipboard, or one whose
  // channels fit neither this sound nor every channel of it. An empty
  // sound takes whatever the clipboard holds.
  if (pasted < 1 || (frames > 0 && pastedChannels != channels && pastedChannels != 1)) {
    AfxMessageBox(ChannelMessage(pastedChannels), MB_OK);
    return;
  }
  // The net change in frames. A selection from 100 to 199 holds 100 frames, both ends counted, so
  // pasting 250 grows the sound by 150, while pasting 40 gives -60 and needs no memory check.
  int64_t growth = pasted;
  if (replace)
    growth -= std::abs(static_cast<int64_t>(editor.m_nSelStop) - editor.m_nSelStart) + 1;
  if (!HasMemoryFor(growth))
    return;

  CWaitCursor wait;
  int start = 0;
  if (replace) {
    const bool recorded = SaveUndo(CUndoManager::kWholeDataAndFormat);
    // Puts the ends in order, so that start is where the gap lies once the range is gone.
    editor.NormalizeSelection();
    start = editor.m_nSelStart;
    const int stop = editor.m_nSelStop;
    bool deleted = false;
    bool inserted = false;
    bool restored = false;
    {
      std::lock_guard lock(GetSampleLock());
      deleted = m_Wave.Delete(start, stop);
      if (deleted) {
        // A selection that reached the last frame is replaced in place:
        // the paste becomes the sound's new end.
        inserted =
            start >= m_Wave.GetFrameCount() ? m_Wave.Append(*clipboard) : m_Wave.Insert(*clipboard, start);
        // Rolls back inside the same lock, so no other holder of the lock meets the sound with its
        // range missing when the rollback works. Without a record of its own, Undo would reverse
        // an earlier edit.
        if (!inserted && recorded)
          restored = m_UndoManager.Undo();
      }
    }
    if (!deleted) {
      // The deletion failed, so the new record stands for no change and would leave an Undo step
      // that does nothing.
      if (recorded)
        m_UndoManager.RemoveLast();
      AfxMessageBox(QStringLiteral("Paste replace : suppr error"), MB_OK);
      return;
    }
    if (!inserted) {
      // The samples were touched either way, put back or left without the selection, so peaks,
      // frame info and views are refreshed in both cases. The sound counts as modified only if the
      // range is still missing.
      editor.UpdatePeakCache();
      editor.UpdateDisplayPeaks();
      UpdateFrameInfo(kInfoAfterLoad);
      RedrawAllViews();
      if (!restored)
        SetModifiedFlag(true);
      AfxMessageBox(QStringLiteral("Paste replace : paste error"), MB_OK);
      return;
    }
  } else {
    start = editor.GetCursorPosition();
    // Into an empty sound the paste takes the clipboard's format, which
    // only a whole-sound record puts back.
    const bool recorded = frames > 0 ? SaveUndo(CUndoManager::kPastedRange, start, pasted)
                                     : SaveUndo(CUndoManager::kWholeDataAndFormat);
    // Declared outside the block so that the result is still there once the lock is released,
    // since the message box must not hold it.
    bool inserted = false;
    {
      std::lock_guard lock(GetSampleLock());
      inserted = m_Wave.Insert(*clipboard, start);
    }
    if (!inserted) {
      if (recorded)
        m_UndoManager.RemoveLast();
      AfxMessageBox(ChannelMessage(pastedChannels), MB_OK);
      return;
    }
  }
  // The selection is the pasted frames, so Delete right after takes the
  // paste out again.
  const int last = std::max(m_Wave.GetFrameCount() - 1, 0);
  start = std::clamp(start, 0, last);
  editor.m_nSelStart = start;
  // Pasting 250 frames at 1000 selects 1000 to 1249. The sum is made in 64 bits and limited to the
  // last frame before it is narrowed.
  editor.m_nSelStop = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(start) + pasted - 1, last));
  // A replaced selection keeps the cursor at its start; a plain paste asks for the frame after the
  // pasted ones, 1250 in the same example.
  if (replace)
    editor.SetCursorPosition(start);
  else
    editor.SetCursorPosition(static_cast<int64_t>(start) + pasted);
  editor.LimitZoomToFit();
  AfterLengthChange(kInfoAfterPaste, QStringLiteral("Paste"));
}

void CQuorvaneDoc::OnPasteAndMix()
{
  CWave* clipboard = GetClipboardWave();
  if (!clipboard)
    return;
  CSampleEditor& editor = m_SampleEditor;
  const int frames = m_Wave.GetFrameCount();
  const int pasted = clipboard->GetFrameCount();
  // Mixing needs equal channel counts, so a mono clipboard, which Paste accepts for a sound with
  // more channels, is refused here.
  if (frames < 1 || pasted < 1 || clipboard->GetChannelCount() != m_Wave.GetChannelCount()) {
    AfxMessageBox(ChannelMessage(clipboard->GetChannelCount()), MB_OK);
    return;
  }
  const int start = editor.GetCursorPosition();
  // Only the part that hangs over the end is growth: 300 frames mixed at 800 into a sound of 1000
  // add 100. A mix that ends inside the sound gives zero or less.
  if (!HasMemoryFor(static_cast<int64_t>(start) + pasted - frames))
    return;
  // Kept in a local because pszFailure is just a pointer into it; a temporary would be gone before
  // the runner could show the text.
  const QByteArray refusal = ChannelMessage(clipboard->GetChannelCount()).toLatin1();
  RunRecorded({.nKind = CUndoManager::kWholeDataAndFormat,
               .strLabel = QStringLiteral("Paste and mix"),
               .nInfo = kInfoAfterEdit,
               .pszFailure = refusal.constData(),
               .bDirect = true,
               .afterWork =
                   [&] {
                     editor.m_nSelStart = start;
                     editor.m_nSelStop = start + pasted - 1;
                     editor.SetCursorPosition(static_cast<int64_t>(start) + pasted);
                     editor.ZoomToFit();
                   }},
              [&] { return Ran(m_Wave.MixPaste(*clipboard, start, 1.0f)); });
}

// --- Trim crop and Delete ------------------------------------------------------------------

void CQuorvaneDoc::OnTrimCrop()
{
  CSampleEditor& editor = m_SampleEditor;
  if (m_Wave.GetFrameCount() < 1)
    return;
  const int start = editor.m_nSelStart;
  const int stop = editor.m_nSelStop;
  // Equal ends count as no selection here, unlike in Copy and Delete, which go ahead with them.
  if (start == stop) {
    AfxMessageBox(QStringLiteral("Create selection first"), MB_OK);
    return;
  }
  RunRecorded({.nKind = CUndoManager::kWholeDataAndFormat,
               .strLabel = QStringLiteral("Trim crop"),
               .nInfo = kInfoAfterEdit,
               .bDirect = true,
               .afterWork =
                   [&] {
                     // The kept frames are renumbered from 0, so selection, cursors and view start
                     // there again.
                     editor.m_nSelStart = 0;
                     editor.m_nSelStop = 0;
                     editor.SetCursorPosition(0);
                     editor.m_nFirstFrame = 0;
                     SetPlayCursor(0);
                     SetPlayPosition(0.0);
                     editor.ZoomToFit();
                   }},
              [&] { return Ran(m_Wave.Crop(start, stop)); });
}

void CQuorvaneDoc::OnEditDelete()
{
  CSampleEditor& editor = m_SampleEditor;
  // A held marker takes precedence over the selection, and this branch returns before any sample
  // is touched.
  if (editor.m_bDragMarker) {
    // Delete while a marker is held removes that marker.
    if (editor.m_nDragMarker >= 0 && editor.m_nDragMarker < m_Wave.m_Markers.GetCount())
      m_Wave.m_Markers.RemoveAt(editor.m_nDragMarker);
    // Ends the hold, so the next Delete applies to the selection again.
    editor.m_bDragMarker = 0;
    editor.m_bRedraw = 1;
    SetModifiedFlag(true);
    RedrawAllViews();
    return;
  }
  if (m_Wave.GetFrameCount() < 1)
    return;
  const int start = editor.m_nSelStart;
  const int stop = editor.m_nSelStop;
  RunRecorded({.nKind = CUndoManager::kDeletedRange,
               .strLabel = QStringLiteral("Suppr"),
               .nInfo = kInfoAfterEdit,
               .bDirect = true,
               .afterWork =
                   [&] {
                     CollapseSelectionBefore(std::min(start, stop));
                     // Cutting 300 of 1000 frames leaves 700, and a view that began at 900 would
                     // lie past the end. The cursor has already been moved to a frame that
                     // remains, which is what the centring goes by.
                     if (editor.m_nFirstFrame >= m_Wave.GetFrameCount())
                       editor.CenterOnCursor();
                     editor.LimitZoomToFit();
                   }},
              [&] { return Ran(m_Wave.Delete(start, stop)); });
}

// --- Insert silence ---------------------------------------------------------------------

bool CQuorvaneDoc::InsertSilence(int64_t position, int64_t frames)
{
  // Nothing to insert leaves no trace: no record, no History line.
  if (frames < 1 || position < 0 || position > m_Wave.GetFrameCount())
    return false;
  // Comes before the record is written, so a refusal here leaves nothing to take back.
  if (!HasMemoryFor(frames))
    return false;
  CSampleEditor& editor = m_SampleEditor;
  // These casts depend on the tests above: the position is at most the frame count, and
  // HasMemoryFor has limited the new total to kMaxFrames.
  const int at = static_cast<int>(position);
  const int count = static_cast<int>(frames);
  return RunRecorded({.nKind = CUndoManager::kInsertedSilence,
                      .strLabel = QStringLiteral("Insert silence"),
                      .nInfo = kInfoAfterEdit,
                      .pszFailure = "Not enough memory",
                      .bDirect = true,
                      .nRangeStart = at,
                      .nRangeLength = count,
                      .afterWork =
                          [&] {
                            editor.m_nSelStart = at;
                            // The last inserted frame, both ends counted: 48000 frames at 0 select
                            // 0 to 47999.
                            editor.m_nSelStop = static_cast<int>(position + frames - 1);
                            editor.SetCursorPosition(at);
                            editor.m_nFirstFrame = 0;
                            editor.ZoomToFit();
                          }},
                     [&] { return Ran(m_Wave.InsertSilence(at, count)); });
}

void CQuorvaneDoc::OnInsertSilenceStart()
{
  // As many frames as the sample rate make one second of silence.
  InsertSilence(0, m_Wave.GetSampleRate());
}

void CQuorvaneDoc::OnInsertSilenceEnd()
{
  // A position equal to the frame count is allowed and means after the last frame.
  InsertSilence(m_Wave.GetFrameCount(), m_Wave.GetSampleRate());
}

void CQuorvaneDoc::OnInsertSilenceCustom()
{
  CWinApp* app = AfxGetApp();
  if (!app)
    return;
  const CProfile& profile = app->GetProfile();
  CInsertSilenceDlg dialog(GetOwnerWindow());
  dialog.m_fLength = profile.GetProfileFloat(kSilenceSection, "Length", 1.0f);
  dialog.m_nPositionType = profile.GetProfileInt(kSilenceSection, "Position Type", 0);
  if (dialog.DoModal() != IDOK)
    return;
  profile.WriteProfileFloat(kSilenceSection, "Length", dialog.m_fLength);
  profile.WriteProfileInt(kSilenceSection, "Position Type", dialog.m_nPositionType);
  // Seconds become whole frames, rounded toward zero: 0.25 s at 44100 Hz gives 11025. A length
  // under one frame gives 0, which InsertSilence turns away, as it does a negative one.
  const int64_t frames =
      static_cast<int64_t>(std::trunc(static_cast<double>(m_Wave.GetSampleRate()) * dialog.m_fLength));
  switch (dialog.m_nPositionType) {
  case 0:
    InsertSilence(0, frames);
    break;
  case 1:
    InsertSilence(m_Wave.GetFrameCount(), frames);
    break;
  case 2:
    InsertSilence(m_SampleEditor.GetCursorPosition(), frames);
    break;
  // A position type outside 0 to 2, which a stored profile value could hold, inserts nothing.
  default:
    break;
  }
}
