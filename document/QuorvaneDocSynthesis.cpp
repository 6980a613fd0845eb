// Tools > Synthesis > Simple: the synthesizer on the document's sound.

#include "document/QuorvaneDoc.h"
#include "dsp/SynthesisDlg.h"
#include "dsp/Synthesizer.h"
#include "framework/WinApp.h"

namespace {

constexpr const char* kSection = "Synthesis";

}  // namespace

void CQuorvaneDoc::OnSynthesis()
{
  CWinApp* app = AfxGetApp();
  CSynthesisDlg dialog(GetOwnerWindow());
  // Without an application object the dialog keeps its own initial values and nothing is stored
  // afterwards.
  if (app) {
    dialog.m_fFrequency = app->GetProfile().GetProfileFloat(kSection, "Frequency", 1000.0f);
    dialog.m_fDuration = app->GetProfile().GetProfileFloat(kSection, "Duration", 1.0f);
    dialog.m_fVolume = app->GetProfile().GetProfileFloat(kSection, "Volume", 1.0f);
    dialog.m_nType = app->GetProfileInt(kSection, "Type", 0);
    dialog.m_nPosition = app->GetProfileInt(kSection, "Position Type", 0);
    dialog.m_nMix = app->GetProfileInt(kSection, "Mix Type", 0);
  }
  // Taken from the sound each time, not from the stored settings, as it belongs to the document.
  dialog.m_nSampleRate = m_Wave.GetSampleRate();
  if (dialog.DoModal() != IDOK)
    return;
  // Written before the busy test below, so the entered values are kept even when the command then
  // does nothing.
  if (app) {
    app->GetProfile().WriteProfileFloat(kSection, "Frequency", dialog.m_fFrequency);
    app->GetProfile().WriteProfileFloat(kSection, "Duration", dialog.m_fDuration);
    app->GetProfile().WriteProfileFloat(kSection, "Volume", dialog.m_fVolume);
    app->WriteProfileInt(kSection, "Type", dialog.m_nType);
    app->WriteProfileInt(kSection, "Position Type", dialog.m_nPosition);
    app->WriteProfileInt(kSection, "Mix Type", dialog.m_nMix);
  }
  // Tested after the modal dialog, so it reflects the state at the moment the work would start.
  if (m_bWorking)
    return;
  // The work passed to RunRecorded refers to this object and to the dialog by reference, so both
  // must live until it has run. Attach comes before Generate and Detach after it.
  CSynthesizer synth;
  synth.Attach(&m_Wave);
  synth.m_nPositionMode = dialog.m_nPosition;
  synth.m_fSeconds = dialog.m_fDuration;
  synth.m_nMixMode = dialog.m_nMix;
  // The selection is read once the dialog has closed, so the synthesizer gets the bounds current
  // at that point.
  synth.m_nStart = m_SampleEditor.m_nSelStart;
  synth.m_nEnd = m_SampleEditor.m_nSelStop;
  // A refused selection or insertion changes nothing; the command still
  // records its label and the modified flag. Cancel leaves no trace.
  RunRecorded({.nKind = CUndoManager::kWholeDataAndFormat,
               .strLabel = QStringLiteral("Synthesis"),
               .nInfo = kInfoScrollBar | kInfoTimeRuler | kInfoZoom | kInfoSelection,
               .bRefusalKeepsLabel = true,
               .afterWork = [this] { m_SampleEditor.LimitZoomToFit(); }},
              [&] { return synth.Generate(dialog.m_nType, dialog.m_fFrequency, dialog.m_fVolume, dialog.m_nIgnored); });
  synth.Detach();
}
