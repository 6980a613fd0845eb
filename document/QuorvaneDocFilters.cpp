// The Effects menu's filters and the gapper: each reads its profile
// section into its dialog, writes it back on OK and runs on the whole sound
// (kind-1 record) through the runner, whatever the selection. Cancel leaves
// no trace; a filter that could not run (a sound shorter than the FIR
// filter, memory) leaves the sound, drops the record and says why.

#include <QString>
#include <algorithm>

#include "document/ProfileValues.h"
#include "document/QuorvaneDoc.h"
#include "dsp/BandPassDlg.h"
#include "dsp/ChebyshevFilterDlg.h"
#include "dsp/FIRFilter.h"
#include "dsp/Filter.h"
#include "dsp/GapperDlg.h"
#include "dsp/HighPerformanceFilterDlg.h"
#include "dsp/MovingAverageDlg.h"
#include "dsp/RCFilterDlg.h"
#include "dsp/SampleProcessor.h"
#include "dsp/WindowFunction.h"
#include "framework/WinApp.h"
#include "res/CommandIds.h"

namespace {

using profilevalues::ReadFloat;
using profilevalues::ReadInt;
using profilevalues::WriteFloat;
using profilevalues::WriteInt;

} // namespace

// Connects the filter commands to handlers that share one path: stored settings fill a dialog,
// accepted values go back to the profile, and a lambda holding the DSP call goes to
// RunWholeEffect. Between the last two steps, most handlers convert what the user typed into the
// units the DSP code takes, such as fractions of the sample rate or of one. The lambdas capture
// the dialog and other locals by reference, so the work has to finish before the handler returns.
// Settings are stored before the work starts, so a refused or cancelled run still leaves them for
// the next opening of the dialog.
void CQuorvaneDoc::MapFilterCommands()
{
  MapCommand(ID_FILTER_MOVING_AVERAGE, [this] { OnMovingAverageFilter(); });
  MapCommand(ID_FILTER_RC, [this] { OnRcFilter(); });
  MapCommand(ID_FILTER_CHEBYSHEV, [this] { OnChebyshevFilter(); });
  MapCommand(ID_FILTER_HIGH_PERFORMANCE, [this] { OnHighPerformanceFilter(); });
  MapCommand(ID_FILTER_BAND_PASS, [this] { OnBandPassFilter(); });
  MapCommand(ID_EFFECT_GAPPER, [this] { OnGapper(); });
}

// Builds the record description that the handlers have in common, so they differ only in label,
// work and failure text. The result of RunRecorded is passed back, though the handlers here ignore
// it. A call without a failure text uses the default from the declaration.
bool CQuorvaneDoc::RunWholeEffect(const QString& label, const std::function<DspResult()>& work,
                                  const char* failure)
{
  return RunRecorded({.nKind = CUndoManager::kWholeData, .strLabel = label, .pszFailure = failure}, work);
}

void CQuorvaneDoc::OnMovingAverageFilter()
{
  constexpr const char* kSection = "Moving Average Filter";
  CMovingAverageDlg dialog(GetOwnerWindow());
  dialog.m_nCount = ReadInt(kSection, "Sample Number", 30);
  // m_bWorking is tested first, so no dialog opens while it is set. Either way out comes before
  // the writes, which keeps the stored settings as they were.
  if (m_bWorking || dialog.DoModal() != IDOK)
    return;
  WriteInt(kSection, "Sample Number", dialog.m_nCount);
  const int count = dialog.m_nCount;
  RunWholeEffect(QStringLiteral("Moving average filter"), [&] {
    CFilter filter;
    filter.m_pWave = &m_Wave;
    return filter.MovingAverage(count);
  });
}

void CQuorvaneDoc::OnRcFilter()
{
  constexpr const char* kSection = "RC Filter";
  CRCFilterDlg dialog(GetOwnerWindow());
  dialog.m_fConstant = ReadFloat(kSection, "Constant", 0.5f);
  dialog.m_nType = ReadInt(kSection, "Type", 0);
  if (m_bWorking || dialog.DoModal() != IDOK)
    return;
  WriteFloat(kSection, "Constant", dialog.m_fConstant);
  WriteInt(kSection, "Type", dialog.m_nType);
  RunWholeEffect(QStringLiteral("RC Filter effect"), [&] {
    CFilter filter;
    filter.m_pWave = &m_Wave;
    // Type 0 passes true and every other value false, so an unexpected number in the profile still
    // selects one of the two modes.
    return filter.RcFilter(dialog.m_nType == 0, dialog.m_fConstant);
  });
}

void CQuorvaneDoc::OnChebyshevFilter()
{
  constexpr const char* kSection = "Chebyshev Filter";
  CChebyshevFilterDlg dialog(GetOwnerWindow());
  dialog.m_nType = ReadInt(kSection, "Type", 0);
  dialog.m_nPoles = ReadInt(kSection, "Pole", 2);
  dialog.m_fRipple = ReadFloat(kSection, "Ripple", 0.5f);
  dialog.m_fFrequency = ReadFloat(kSection, "Frequency", 1000.0f);
  dialog.m_nSampleRate = m_Wave.GetSampleRate();
  if (m_bWorking || dialog.DoModal() != IDOK)
    return;
  WriteInt(kSection, "Type", dialog.m_nType);
  WriteInt(kSection, "Pole", dialog.m_nPoles);
  WriteFloat(kSection, "Ripple", dialog.m_fRipple);
  WriteFloat(kSection, "Frequency", dialog.m_fFrequency);
  // The filter takes its cutoff as a fraction of the sample rate: 1000 Hz at 44100 Hz gives about
  // 0.0227. The lower bound of 1 prevents a division by zero.
  const float cutoff = dialog.m_fFrequency / static_cast<float>(std::max(m_Wave.GetSampleRate(), 1));
  RunWholeEffect(QStringLiteral("Chebyshev Filter effect"), [&] {
    CFilter filter;
    filter.m_pWave = &m_Wave;
    return filter.Chebyshev(dialog.m_nPoles, cutoff, dialog.m_fRipple, dialog.m_nType);
  });
}

void CQuorvaneDoc::OnHighPerformanceFilter()
{
  constexpr const char* kSection = "High Perf Filter";
  CHighPerformanceFilterDlg dialog(GetOwnerWindow());
  dialog.m_nType = ReadInt(kSection, "Type", 0);
  dialog.m_nPrecision = ReadInt(kSection, "Precision", 100);
  dialog.m_dFrequency = ReadFloat(kSection, "Frequency", 1000.0f);
  dialog.m_nSampleRate = m_Wave.GetSampleRate();
  if (m_bWorking || dialog.DoModal() != IDOK)
    return;
  WriteInt(kSection, "Type", dialog.m_nType);
  WriteInt(kSection, "Precision", dialog.m_nPrecision);
  WriteFloat(kSection, "Frequency", dialog.m_dFrequency);
  const int rate = m_Wave.GetSampleRate();
  double cutoff = dialog.m_dFrequency;
  // The cutoff must lie strictly between zero and half the sample rate. At 44100 Hz, both 22050
  // and 30000 are replaced by 1000. The profile has already received the typed value, so the
  // dialog will show that one again.
  if (cutoff <= 0.0 || cutoff >= rate / 2.0)
    cutoff = 1000.0;
  CFIRFilter fir;
  fir.SetTaps(std::max(dialog.m_nPrecision, 1));
  fir.SetSampleRate(std::max(rate, 1));
  fir.SetCutoff(cutoff);
  fir.SetChannels(m_Wave.GetChannelCount());
  fir.SetType(dialog.m_nType);
  fir.SetWindow(CWindowFunction::kBlackmannHarris);
  // Asked of the filter once it is configured, because its effective length need not equal the
  // typed precision. The answer only picks the failure text; Process itself decides whether to
  // run. A sound exactly as long as the filter does not count as shorter.
  const bool shorter = m_Wave.GetFrameCount() < fir.GetEffectiveTaps();
  RunWholeEffect(
      QStringLiteral("High performance filter effect"),
      [&] {
        // Copied inside the lambda, so the filter gets the callback the sound holds when the work
        // runs, not the one it held while the dialog was open.
        fir.m_Progress = m_Wave.m_Progress;
        const int filtered = fir.Process(m_Wave.m_pSamples, m_Wave.GetFrameCount());
        // Cancelling is told apart first, since it is not a failure. Of the other results only 0
        // means done; anything else becomes a refusal, which is what the failure text explains.
        if (filtered == CFIRFilter::kCancelled)
          return DspResult(DspResult::kCancelled);
        return filtered == 0 ? DspResult(DspResult::kDone) : DspResult(DspResult::kRefused);
      },
      shorter ? "The file is shorter than the filter" : "Memory allocation error");
}

void CQuorvaneDoc::OnBandPassFilter()
{
  constexpr const char* kSection = "Band Pass Filter";
  CBandPassDlg dialog(GetOwnerWindow());
  dialog.m_bPass = ReadInt(kSection, "Type", 1) != 0;
  dialog.m_dBandwidth = ReadFloat(kSection, "Bandwidth", 0.5f);
  dialog.m_dFrequency = ReadFloat(kSection, "Frequency", 1000.0f);
  dialog.m_nSampleRate = m_Wave.GetSampleRate();
  if (m_bWorking || dialog.DoModal() != IDOK)
    return;
  WriteInt(kSection, "Type", dialog.m_bPass ? 1 : 0);
  WriteFloat(kSection, "Bandwidth", dialog.m_dBandwidth);
  WriteFloat(kSection, "Frequency", dialog.m_dFrequency);
  const float centre = static_cast<float>(dialog.m_dFrequency / std::max(m_Wave.GetSampleRate(), 1));
  // The bandwidth is typed as a percentage, so the default 0.5 reaches the filter as 0.005, while
  // the centre above is a fraction of the sample rate.
  const float bandwidth = static_cast<float>(dialog.m_dBandwidth / 100.0);
  RunWholeEffect(dialog.m_bPass ? QStringLiteral("Band pass filter effect")
                                : QStringLiteral("Band reject filter effect"),
                 [&] {
                   CFilter filter;
                   filter.m_pWave = &m_Wave;
                   return filter.BandPass(centre, bandwidth, dialog.m_bPass);
                 });
}

void CQuorvaneDoc::OnGapper()
{
  constexpr const char* kSection = "Gapper";
  CGapperDlg dialog(GetOwnerWindow());
  dialog.m_fStartFrequency = ReadFloat(kSection, "Frequency start", 1.0f);
  dialog.m_fStopFrequency = ReadFloat(kSection, "Frequency stop", 1.0f);
  dialog.m_bStopPresent = ReadInt(kSection, "Frequency stop present", 0) != 0;
  dialog.m_nType = ReadInt(kSection, "Type", -1);
  // The spelling is part of the profile key. It must match the write below, or stored values would
  // no longer be found.
  dialog.m_fFadeIn = ReadFloat(kSection, "Purcent fade in", 0.0f);
  dialog.m_fFadeOut = ReadFloat(kSection, "Purcent fade out", 0.0f);
  if (m_bWorking || dialog.DoModal() != IDOK)
    return;
  WriteFloat(kSection, "Frequency start", dialog.m_fStartFrequency);
  WriteFloat(kSection, "Frequency stop", dialog.m_fStopFrequency);
  WriteInt(kSection, "Frequency stop present", dialog.m_bStopPresent ? 1 : 0);
  WriteInt(kSection, "Type", dialog.m_nType);
  WriteFloat(kSection, "Purcent fade in", dialog.m_fFadeIn);
  WriteFloat(kSection, "Purcent fade out", dialog.m_fFadeOut);
  // Without a separate stop frequency the start value serves for both ends. With start 4, stop 9
  // and the flag off, Gap receives 4 and 4, while the profile keeps the 9.
  const float stop = dialog.m_bStopPresent ? dialog.m_fStopFrequency : dialog.m_fStartFrequency;
  // Index of the last frame, not a count: 44100 frames give 44099. An empty sound gives 0 instead
  // of -1.
  const int64_t last = std::max(m_Wave.GetFrameCount() - 1, 0);
  RunWholeEffect(QStringLiteral("Gapper effect"), [&] {
    CSampleProcessor p;
    p.Attach(&m_Wave);
    // The fades are percentages in the dialog and fractions here, so 25 becomes 0.25.
    return p.Gap(0, last, dialog.m_fStartFrequency, stop, dialog.m_nType, dialog.m_fFadeIn / 100.0f,
                 dialog.m_fFadeOut / 100.0f, 0.5f);
  });
}
