// The Tools menu's region, marker and silence commands: markers at
// silences or on a tempo grid, N equal regions, the auto slice, the
// scramble of regions and the silence remover. The marker-only commands
// push a kind-8 record and change no samples; the silence remover and the
// scramble move samples, so they run through the runner under the
// sample-data lock with a kind-6 record. A search that finds nothing still
// leaves its label, as the user asked for it. The BPM calculator, which
// only reads the selection, is here too.

#include <QString>
#include <algorithm>

#include "document/MarkerEdit.h"
#include "document/ProfileValues.h"
#include "document/QuorvaneDoc.h"
#include "document/WaitCursor.h"
#include "dsp/CalculatorDialogs.h"
#include "dsp/RegionDialogs.h"
#include "framework/MessageBox.h"
#include "framework/WinApp.h"
#include "res/CommandIds.h"

namespace {

using profilevalues::ReadFloat;
using profilevalues::ReadInt;
using profilevalues::WriteFloat;
using profilevalues::WriteInt;

} // namespace

// The preset entries pass fixed values and leave the stored dialog values alone; only the custom
// commands read and write the profile.
void CQuorvaneDoc::MapRegionCommands()
{
  MapCommand(ID_REGION_AUTO_DETECT_60, [this] { AutoDetectRegion(-60.0f, 1.0f, 0); });
  MapCommand(ID_REGION_AUTO_DETECT_50, [this] { AutoDetectRegion(-50.0f, 0.5f, 0); });
  MapCommand(ID_REGION_AUTO_DETECT_CUSTOM, [this] { OnAutoDetectRegionCustom(); });
  MapCommand(ID_SILENCE_REMOVER_50, [this] { RemoveSilences(-50.0f, 0.2f); });
  MapCommand(ID_SILENCE_REMOVER_INF, [this] { RemoveSilences(-140.0f, 0.2f); });
  MapCommand(ID_SILENCE_REMOVER_CUSTOM, [this] { OnSilenceRemoverCustom(); });
  MapCommand(ID_REGION_MARKER_AT_BPM, [this] { OnSetMarkerAtBpm(); });
  MapCommand(ID_REGION_AUTO_SLICE, [this] { OnAutoSliceRegion(); });
  MapCommand(ID_REGION_SCRAMBLE, [this] { OnScrambleRegion(); });
  MapCommand(ID_REGION_SET_N, [this] { OnSetNRegions(); });
  MapCommand(ID_TOOLS_BPM_CALCULATOR, [this] { OnBpmCalculator(); });
}

// Shared by the presets and the custom dialog. The record must be written before the markers are
// set, or undo would bring back the new ones. As no samples change, this runs directly on the
// calling thread without the runner.
void CQuorvaneDoc::AutoDetectRegion(float level, float duration, int position)
{
  if (m_bWorking)
    return;
  SaveUndo(CUndoManager::kMarkersOnly);
  m_Wave.MarkSilenceGaps(level, duration, position);
  m_SampleEditor.m_bRedraw = 1;
  RedrawAllViews();
  AddHistory(QStringLiteral("Auto detect region"));
  SetModifiedFlag(true);
}

void CQuorvaneDoc::OnAutoDetectRegionCustom()
{
  // One constant serves reading and writing, so the two cannot drift apart; a changed name would
  // lose the values users have stored.
  constexpr const char* kSection = "Auto Detect Region";
  CAutoDetectRegionDlg dialog(GetOwnerWindow());
  dialog.m_fLevel = ReadFloat(kSection, "Level", -40.0f);
  dialog.m_fDuration = ReadFloat(kSection, "Duration", 0.25f);
  dialog.m_nPosition = ReadInt(kSection, "Position", 0);
  // While a run is in progress the left test is true and the dialog never opens. The values are
  // stored only after OK.
  if (m_bWorking || dialog.DoModal() != IDOK)
    return;
  WriteFloat(kSection, "Level", dialog.m_fLevel);
  WriteFloat(kSection, "Duration", dialog.m_fDuration);
  WriteInt(kSection, "Position", dialog.m_nPosition);
  AutoDetectRegion(dialog.m_fLevel, dialog.m_fDuration, dialog.m_nPosition);
}

void CQuorvaneDoc::RemoveSilences(float level, float duration)
{
  if (m_bWorking)
    return;
  // A duration of no frame removes nothing and still leaves the label.
  RunRecorded({.nKind = CUndoManager::kWholeDataAndFormat,
               .strLabel = QStringLiteral("Silence remover"),
               .nInfo = 0x074,
               .bRefusalKeepsLabel = true,
               .afterWork =
                   [this] {
                     // Runs after the work and before the views are refreshed. Removing frames
                     // shortens the sound, so the old selection, cursor and first visible frame
                     // could lie past its new end. As a refusal keeps the label, this reset also
                     // happens when nothing was removed, but not after a cancel.
                     m_SampleEditor.m_nSelStart = 0;
                     m_SampleEditor.m_nSelStop = 0;
                     m_SampleEditor.SetCursorPosition(0);
                     m_SampleEditor.m_nFirstFrame = 0;
                     m_SampleEditor.LimitZoomToFit();
                     SetPlayCursor(0);
                   }},
              [&] { return WaveResult(m_Wave.RemoveSilences(level, duration), m_Wave); });
}

// Borrows the dialog of the region detection under another caption. The position is set to 0 and
// neither read from the profile nor stored, because RemoveSilences takes only level and duration.
void CQuorvaneDoc::OnSilenceRemoverCustom()
{
  constexpr const char* kSection = "Silence Remover";
  CAutoDetectRegionDlg dialog(GetOwnerWindow());
  dialog.m_strCaption = QStringLiteral("Silence remover");
  dialog.m_fLevel = ReadFloat(kSection, "Level", -40.0f);
  dialog.m_fDuration = ReadFloat(kSection, "Duration", 0.25f);
  dialog.m_nPosition = 0;
  if (m_bWorking || dialog.DoModal() != IDOK)
    return;
  WriteFloat(kSection, "Level", dialog.m_fLevel);
  WriteFloat(kSection, "Duration", dialog.m_fDuration);
  RemoveSilences(dialog.m_fLevel, dialog.m_fDuration);
}

void CQuorvaneDoc::OnSetMarkerAtBpm()
{
  constexpr const char* kSection = "Marker BPM";
  int start = m_SampleEditor.m_nSelStart;
  int end = m_SampleEditor.m_nSelStop;
  // Without a selection the grid covers the whole sound; one without frames gives 0..0.
  if (start == end) {
    start = 0;
    end = std::max(m_Wave.GetFrameCount() - 1, 0);
  }
  CSetMarkerBpmDlg dialog(GetOwnerWindow());
  dialog.m_fBpm = ReadFloat(kSection, "BPM", 125.0f);
  dialog.m_fMeasure = ReadFloat(kSection, "Mesure", 1.0f);
  // Both ends count, and the selection may be reversed: 500 to 200 gives 301 frames. Widening one
  // operand first keeps the subtraction from overflowing int.
  dialog.m_nFrames = std::abs(static_cast<int64_t>(end) - start) + 1;
  dialog.m_nSampleRate = m_Wave.GetSampleRate();
  if (m_bWorking || dialog.DoModal() != IDOK)
    return;
  WriteFloat(kSection, "BPM", dialog.m_fBpm);
  // The key is spelled the same way here and in the read above; changing only one of them would
  // make the stored measure unreachable.
  WriteFloat(kSection, "Mesure", dialog.m_fMeasure);
  CWaitCursor wait;
  // The record is taken after the dialog, so Cancel leaves no undo step, and before the markers
  // change.
  SaveUndo(CUndoManager::kMarkersOnly);
  m_Wave.SetMarkersAtBpm(start, end, dialog.m_fBpm, dialog.m_fMeasure);
  m_SampleEditor.m_bRedraw = 1;
  RedrawAllViews();
  AddHistory(QStringLiteral("Set marker as bpm"));
  SetModifiedFlag(true);
}

void CQuorvaneDoc::OnAutoSliceRegion()
{
  EditMarkers(markeredit::kAutoSlice);
}

void CQuorvaneDoc::OnScrambleRegion()
{
  if (m_bWorking)
    return;
  // Without a marker there is nothing to rearrange, so the command ends before a record of the
  // whole sound is written.
  if (m_Wave.m_Markers.GetCount() == 0) {
    AfxMessageBox(QStringLiteral("Create marker/region first"), MB_OK);
    return;
  }
  // The work reports done in any case, so no failure text and no refusal rule are given. Sample
  // data and format are recorded because the regions' samples move.
  RunRecorded({.nKind = CUndoManager::kWholeDataAndFormat, .strLabel = QStringLiteral("Scramble region")}, [&] {
    m_Wave.ScrambleRegions(10);
    return DspResult(DspResult::kDone);
  });
}

void CQuorvaneDoc::OnSetNRegions()
{
  constexpr const char* kSection = "Region number";
  CSetNRegionsDlg dialog(GetOwnerWindow());
  dialog.m_nCount = ReadInt(kSection, "number", 8);
  if (m_bWorking || dialog.DoModal() != IDOK)
    return;
  WriteInt(kSection, "number", dialog.m_nCount);
  CWaitCursor wait;
  SaveUndo(CUndoManager::kMarkersOnly);
  // The new regions replace the existing markers instead of joining them. The record just above
  // holds the old ones, so this order must stay.
  m_Wave.m_Markers.RemoveAll();
  m_Wave.SetNRegionsWhole(dialog.m_nCount);
  m_SampleEditor.m_bRedraw = 1;
  RedrawAllViews();
  AddHistory(QStringLiteral("Set region"));
  SetModifiedFlag(true);
}

// Only measures: the dialog gets copies of the selection ends and the sample rate, so there is no
// undo record, History line or modified flag. An empty selection has no length to work from and
// ends with a message.
void CQuorvaneDoc::OnBpmCalculator()
{
  if (m_SampleEditor.m_nSelStart == m_SampleEditor.m_nSelStop) {
    AfxMessageBox(QStringLiteral("Select file part first"), MB_OK);
    return;
  }
  CBpmCalculatorDlg dialog(GetOwnerWindow());
  dialog.m_nSelStart = m_SampleEditor.m_nSelStart;
  dialog.m_nSelEnd = m_SampleEditor.m_nSelStop;
  dialog.m_nSampleRate = m_Wave.GetSampleRate();
  dialog.m_nBeats = ReadInt("BPM Calcutor", "Beat number", 4);
  dialog.DoModal();
  WriteInt("BPM Calcutor", "Beat number", dialog.m_nBeats);
}
