// CQuorvaneDoc::Process: the processing codes as a table, each row its
// History label, its range rule and its worker. Every row runs the same
// way: the range rule decides the undo record (or ends the command), the
// worker runs under the sample-data lock, then the label, the peaks, the
// redraw and the modified flag follow, also when the worker refused its
// range (the record restores the same data).

#include <QString>
#include <algorithm>
#include <iterator>

#include "document/QuorvaneDoc.h"
#include "document/WaitCursor.h"

namespace {

enum class ERange {
  SelectionRequired, // an empty selection ends the command; else kind 5
  SelectionOrWhole,  // kind 5 for a selection, else kind 1 on the whole sound
  SelectionAsIs,     // kind 5 with the selection's ends even when equal
  Whole,             // kind 1 on the whole sound
};

// Works on frames start..end of the document's sound (in the editor's
// order, the worker orders them); called under the sample-data lock.
using Worker = bool (*)(CQuorvaneDoc& document, int start, int end);

struct CProcessRow {
  int nCode;
  const char* pszLabel;
  ERange eRange;
  Worker pWorker;
};

// The envelope is multiplied in for good and then set back to unity, so
// that neither playback nor a second Apply multiplies it again.
bool ApplyVolumeEnvelope(CQuorvaneDoc& document, int, int)
{
  CVolumeAutomation& automation = document.m_Wave.m_Automation;
  if (!automation.ApplyToBuffer(document.m_Wave.m_pSamples))
    return false;
  automation.ResetAll();
  return true;
}

constexpr CProcessRow kProcessTable[] = {
    {CQuorvaneDoc::kProcessApplyVolume, "Volume envelop applied", ERange::Whole, ApplyVolumeEnvelope},
};

const CProcessRow* FindRow(int code)
{
  const auto row = std::find_if(std::begin(kProcessTable), std::end(kProcessTable),
                                [code](const CProcessRow& r) { return r.nCode == code; });
  return row != std::end(kProcessTable) ? row : nullptr;
}

} // namespace

bool CQuorvaneDoc::Process(int code)
{
  const CProcessRow* row = FindRow(code);
  if (!row)
    return false;
  CWaitCursor wait;
  int start = m_SampleEditor.m_nSelStart;
  int end = m_SampleEditor.m_nSelStop;
  const bool empty = start == end;
  switch (row->eRange) {
  case ERange::SelectionRequired:
    if (empty)
      return false;
    SaveUndo(CUndoManager::kSelectionData);
    break;
  case ERange::SelectionAsIs:
    SaveUndo(CUndoManager::kSelectionData);
    break;
  case ERange::SelectionOrWhole:
    if (!empty) {
      SaveUndo(CUndoManager::kSelectionData);
      break;
    }
    [[fallthrough]];
  case ERange::Whole:
    SaveUndo(CUndoManager::kWholeData);
    start = 0;
    end = std::max(m_Wave.GetFrameCount() - 1, 0);
    break;
  }
  {
    std::lock_guard lock(GetSampleLock());
    row->pWorker(*this, start, end);
  }
  AddHistory(QString::fromLatin1(row->pszLabel));
  m_SampleEditor.UpdatePeakCache();
  m_SampleEditor.UpdateDisplayPeaks();
  RedrawAllViews();
  SetModifiedFlag(true);
  return true;
}
