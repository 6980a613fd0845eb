// The commands that change the rate, pitch or bit depth of the whole sound,
// and the trim of its silent ends. Each reads its last values from its
// profile section, shows its dialog, writes them back on OK, pushes its
// record and runs its work through the runner (under the sample-data lock,
// the anti-aliasing filter too). Cancel and a refused conversion leave the
// sound as the record saved it, with no History line and the modified flag
// as it was.

#include <QString>
#include <algorithm>

#include "document/ProfileValues.h"
#include "document/QuorvaneDoc.h"
#include "document/WaitCursor.h"
#include "dsp/BitDepthConverterDlg.h"
#include "dsp/ChangeSampleRateDlg.h"
#include "dsp/FFTPitchShiftDlg.h"
#include "dsp/FIRFilter.h"
#include "dsp/FftPitchShifter.h"
#include "dsp/PitchShiftDlg.h"
#include "dsp/SampleProcessor.h"
#include "dsp/ValueDlg.h"
#include "dsp/WindowFunction.h"
#include "framework/MessageBox.h"
#include "framework/WinApp.h"
#include "platform/Numbers.h"
#include "res/CommandIds.h"

namespace {

using profilevalues::ReadFloat;
using profilevalues::ReadInt;
using profilevalues::WriteFloat;
using profilevalues::WriteInt;

// FormatC gives a std::string while labels are QString; the bytes are read as UTF-8.
QString Text(const std::string& text)
{
  return QString::fromStdString(text);
}

// While alive, the sound's progress reports of one pass of a longer work
// arrive as the part [first, first + share) of the whole, so that two
// passes show as one rise; the cancel query is passed on.
class CPassProgress {
public:
  // m_Outer copies the callback before the body overwrites it, so the original stays reachable for
  // forwarding and for the destructor. The callback passed in must outlive this object, which
  // keeps a reference to it.
  CPassProgress(ProgressCallback& progress, float first, float share)
      : m_Progress(progress), m_Outer(progress), m_fFirst(first), m_fShare(share)
  {
    // The context is this object's own address, which is why copying is deleted below. The cancel
    // entry stays null when the outer callback has none, so code that tests for a cancel query
    // sees the same answer as before.
    progress = {&Report, this, m_Outer.pfnCancel ? &Cancelled : nullptr};
  }
  // Puts the outer callback back on each way out of the scope, early returns included. Without it
  // the sound would keep a pointer to a dead object.
  ~CPassProgress() { m_Progress = m_Outer; }
  CPassProgress(const CPassProgress&) = delete;
  CPassProgress& operator=(const CPassProgress&) = delete;

private:
  static void Report(float fraction, void* context)
  {
    const auto* pass = static_cast<const CPassProgress*>(context);
    // With first 0.5 and share 0.5, a pass that reports 0.4 shows as 0.5 + 0.4 * 0.5 = 0.7 of the
    // whole.
    pass->m_Outer.Report(pass->m_fFirst + fraction * pass->m_fShare);
  }
  static bool Cancelled(void* context) { return static_cast<const CPassProgress*>(context)->m_Outer.IsCancelled(); }

  ProgressCallback& m_Progress;
  const ProgressCallback m_Outer;
  float m_fFirst;
  float m_fShare;
};

} // namespace

void CQuorvaneDoc::MapConvertCommands()
{
  MapCommand(ID_PROCESS_RESAMPLE, [this] { OnResample(); });
  MapCommand(ID_PITCH_SHIFT_SIMPLE, [this] { OnPitchShift(); });
  MapCommand(ID_PITCH_SHIFT_FFT, [this] { OnPitchShiftFft(); });
  MapCommand(ID_PROCESS_BIT_DEPTH, [this] { OnBitDepthConverter(); });
  MapCommand(ID_AUTO_TRIM_50, [this] { AutoTrim(-50.0f); });
  // A finite level stands for this choice too, so AutoTrim treats the three trim commands alike.
  MapCommand(ID_AUTO_TRIM_INF, [this] { AutoTrim(-140.0f); });
  MapCommand(ID_AUTO_TRIM_CUSTOM, [this] { OnAutoTrimCustom(); });
}

void CQuorvaneDoc::OnResample()
{
  // Tested before the dialog opens, so no settings are asked for or stored while other work is
  // running.
  if (m_bWorking)
    return;
  constexpr const char* kSection = "Resample";
  CChangeSampleRateDlg dialog(GetOwnerWindow());
  dialog.m_nNewRate = ReadInt(kSection, "Frequency", 96000);
  dialog.m_bJustFrequency = ReadInt(kSection, "JustFrequency", 0) != 0;
  dialog.m_bInterpolation = ReadInt(kSection, "Interpolation", 1) != 0;
  dialog.m_bFilter = ReadInt(kSection, "Filter", 1) != 0;
  dialog.m_nType = ReadInt(kSection, "Type", 0);
  dialog.m_nQuality = ReadInt(kSection, "Quality", 500);
  dialog.m_nCurrentRate = m_Wave.GetSampleRate();
  if (dialog.DoModal() != IDOK)
    return;
  WriteInt(kSection, "Frequency", dialog.m_nNewRate);
  WriteInt(kSection, "JustFrequency", dialog.m_bJustFrequency ? 1 : 0);
  WriteInt(kSection, "Interpolation", dialog.m_bInterpolation ? 1 : 0);
  WriteInt(kSection, "Filter", dialog.m_bFilter ? 1 : 0);
  WriteInt(kSection, "Type", dialog.m_nType);
  WriteInt(kSection, "Quality", dialog.m_nQuality);

  const int newRate = dialog.m_nNewRate;
  // Only the rate value is replaced here and the frames stay as they are, so the duration changes:
  // 480000 frames last 10 seconds at 48000 Hz and 5 seconds at 96000 Hz.
  if (dialog.m_bJustFrequency) {
    CWaitCursor wait;
    SaveUndo(CUndoManager::kMarkersOnly);
    m_Wave.SetSampleRate(newRate);
    AddHistory(Text(platform::FormatC("Set sample rate to %d Hz", newRate)));
    UpdateFrameInfo(0x174);
    RedrawAllViews();
    SetModifiedFlag(true);
  } else {
    const int currentRate = m_Wave.GetSampleRate();
    // The filter is for going down in rate, where content above half the new rate would fold back
    // as aliasing. Going up, the dialog's choice has no effect.
    const bool filter = newRate < currentRate && dialog.m_bFilter;
    const int taps = dialog.m_nQuality + 1;
    // Taken before the work, because Resample changes the rate that currentRate was read from.
    const float ratio = static_cast<float>(newRate) / static_cast<float>(currentRate);
    // Fits cursor, view and selection to the new length. It runs as the afterWork step, so the
    // frame count it reads is the resampled one, and it takes the sample lock itself.
    const auto scaleView = [&] {
      std::lock_guard lock(GetSampleLock());
      const int frames = m_Wave.GetFrameCount();
      m_SampleEditor.SetCursorPosition(0);
      SetPlayCursor(0);
      m_SampleEditor.LimitZoomToFit();
      // A view that began beyond the new end would show no frames, so it is centred on the cursor,
      // which has just been moved to 0.
      if (m_SampleEditor.m_nFirstFrame >= frames)
        m_SampleEditor.CenterOnCursor();
      // Maps an old frame number to the new rate. From 96000 to 48000 Hz the ratio is 0.5 and
      // frame 1001 becomes 500; a result past the end becomes the last frame, or 0 when the sound
      // is empty.
      auto scale = [&](int frame) {
        const int f = static_cast<int>(static_cast<float>(frame) * ratio);
        return f >= frames ? std::max(frames - 1, 0) : f;
      };
      const int start = scale(m_SampleEditor.m_nSelStart);
      const int stop = scale(m_SampleEditor.m_nSelStop);
      m_SampleEditor.m_nSelStart = start;
      m_SampleEditor.m_nSelStop = stop;
    };
    // The work and scaleView hold references to locals of this method, the dialog among them, so
    // both must have finished before RunRecorded returns.
    RunRecorded(
        {.nKind = CUndoManager::kWholeDataAndFormat,
         .strLabel = Text(platform::FormatC("Resample to %d Hz", newRate)),
         .nInfo = 0x174,
         .pszFailure = "Sample rate error!",
         .afterWork = scaleView},
        [&]() -> DspResult {
          // A sound with fewer frames than the tap count rounded up to odd is resampled without
          // the filter. Quality 500 gives 501 taps and needs 501 frames; quality 501 gives 502
          // taps and needs 503.
          if (filter && m_Wave.GetFrameCount() >= (taps | 1)) {
            CFIRFilter fir;
            fir.SetTaps(taps);
            fir.SetSampleRate(currentRate);
            // The cutoff sits 2 percent under half the new rate, to leave room for the filter's
            // slope: a new rate of 44100 Hz gives 22050 * 0.98 = 21609 Hz. The filter itself runs
            // at the old rate, since it comes before the resampling.
            fir.SetCutoff(newRate / 2.0 * 0.98);
            fir.SetChannels(m_Wave.GetChannelCount());
            fir.SetType(CFIRFilter::kLowPass);
            fir.SetWindow(CWindowFunction::kBlackmannHarris);
            // Lets the filter report progress and notice a cancel the way the sound's own work
            // does.
            fir.m_Progress = m_Wave.m_Progress;
            // Filters the sound's buffer in place, so a cancel or failure from here on needs the
            // whole-sound record to bring the old samples back.
            const int filtered = fir.Process(m_Wave.m_pSamples, m_Wave.GetFrameCount());
            if (filtered == CFIRFilter::kCancelled)
              return DspResult::kCancelled;
            if (filtered != 0)
              return DspResult::kRefused;
          }
          // Asks once more between the two steps, so a cancel that came at the end of the filter
          // does not start the resampling.
          if (m_Wave.m_Progress.IsCancelled())
            return DspResult::kCancelled;
          return WaveResult(m_Wave.Resample(newRate, dialog.m_bInterpolation, dialog.m_nType), m_Wave);
        });
  }
}

void CQuorvaneDoc::OnPitchShift()
{
  if (m_bWorking)
    return;
  constexpr const char* kSection = "Pitch Shift";
  CPitchShiftDlg dialog(GetOwnerWindow());
  dialog.m_nSemitones = ReadInt(kSection, "Semitone", 12);
  dialog.m_nCents = ReadInt(kSection, "Cent", 0);
  dialog.m_bInterpolation = ReadInt(kSection, "Interpolation", 1) != 0;
  if (dialog.DoModal() != IDOK)
    return;
  WriteInt(kSection, "Semitone", dialog.m_nSemitones);
  WriteInt(kSection, "Cent", dialog.m_nCents);
  WriteInt(kSection, "Interpolation", dialog.m_bInterpolation ? 1 : 0);

  // The record holds data and format together because this shift can change the number of frames,
  // as the afterWork step allows for.
  RunRecorded(
      {.nKind = CUndoManager::kWholeDataAndFormat,
       .strLabel =
           Text(platform::FormatC("Pitch shift %d semitone %d cent", dialog.m_nSemitones, dialog.m_nCents)),
       .nInfo = 0x074,
       .pszFailure = "Memory allocation error",
       .afterWork =
           [this] {
             const int frames = m_Wave.GetFrameCount();
             m_SampleEditor.SetCursorPosition(0);
             SetPlayCursor(0);
             m_SampleEditor.LimitZoomToFit();
             // The selection ends are clamped, not scaled as in OnResample: with 5000 frames left,
             // an end at 9000 becomes 4999 and one at 3000 stays. An empty sound gives 0.
             if (m_SampleEditor.m_nSelStop >= frames)
               m_SampleEditor.m_nSelStop = std::max(frames - 1, 0);
             if (m_SampleEditor.m_nSelStart >= frames)
               m_SampleEditor.m_nSelStart = std::max(frames - 1, 0);
           }},
      [&] {
        return WaveResult(m_Wave.PitchShift(dialog.m_nSemitones, dialog.m_nCents, dialog.m_bInterpolation),
                          m_Wave);
      });
}

void CQuorvaneDoc::OnPitchShiftFft()
{
  if (m_bWorking)
    return;
  constexpr const char* kSection = "Pitch Shift FFT";
  CFFTPitchShiftDlg dialog(GetOwnerWindow());
  dialog.m_nFftSize = ReadInt(kSection, "FFT Size", 512);
  // The key's spelling has to match the one written below; changing either would lose the stored
  // value.
  dialog.m_nOverlapping = ReadInt(kSection, "Overloapping", 32);
  dialog.m_dPitch = ReadFloat(kSection, "Pitch", 1.2f);
  if (dialog.DoModal() != IDOK)
    return;
  WriteInt(kSection, "FFT Size", dialog.m_nFftSize);
  WriteInt(kSection, "Overloapping", dialog.m_nOverlapping);
  WriteFloat(kSection, "Pitch", static_cast<float>(dialog.m_dPitch));

  // The frame count stays the same in this method, so the record needs no format and there is no
  // view to refit.
  RunRecorded(
      {.nKind = CUndoManager::kWholeData,
       .strLabel = Text(platform::FormatC("Pitch shift %2.2f", dialog.m_dPitch)),
       .pszFailure = "Memory allocation error"},
      [&]() -> DspResult {
        const int64_t frames = m_Wave.GetFrameCount();
        const int channels = m_Wave.GetChannelCount();
        for (int c = 0; c < channels; ++c) {
          // Input and output are the same interleaved buffer, and c with channels picks out one
          // channel per call. Once the first channel is done the sound is half changed, so a later
          // cancel or failure must be returned and not passed over.
          const int shifted = CFftPitchShifter::PitchShift(
              static_cast<float>(dialog.m_dPitch), frames, dialog.m_nFftSize, dialog.m_nOverlapping,
              static_cast<float>(m_Wave.GetSampleRate()), m_Wave.m_pSamples, m_Wave.m_pSamples, c, channels,
              &m_Wave.m_Progress);
          // Tested ahead of the sign check, so that a cancel is not reported to the user as a
          // memory failure.
          if (shifted == CFftPitchShifter::kCancelled)
            return DspResult::kCancelled;
          if (shifted < 0)
            return DspResult::kRefused;
        }
        CSampleProcessor p;
        p.Attach(&m_Wave);
        const DspResult normalized = p.Normalize(0, frames, 0.0f);
        // Only a cancel counts against the result. If the level pass is refused for some other
        // reason, the shifted sound is kept and the command still succeeds.
        return normalized.IsCancelled() ? normalized : DspResult(DspResult::kDone);
      });
}

void CQuorvaneDoc::OnBitDepthConverter()
{
  if (m_bWorking)
    return;
  constexpr const char* kSection = "Bit depth converter";
  CBitDepthConverterDlg dialog(GetOwnerWindow());
  dialog.m_nNewBits = ReadInt(kSection, "Bits per sample", 8);
  dialog.m_nNewFormat = ReadInt(kSection, "Format", 1);
  dialog.m_bQuantization = ReadInt(kSection, "Quantization", 1) != 0;
  dialog.m_bDithering = ReadInt(kSection, "Dithering", 1) != 0;
  dialog.m_nDitheringType = ReadInt(kSection, "Dithering type", 0);
  dialog.m_nCurrentBits = m_Wave.GetBitsPerSample();
  dialog.m_nCurrentFormat = m_Wave.GetFormatTag();
  if (dialog.DoModal() != IDOK)
    return;
  WriteInt(kSection, "Bits per sample", dialog.m_nNewBits);
  WriteInt(kSection, "Format", dialog.m_nNewFormat);
  WriteInt(kSection, "Quantization", dialog.m_bQuantization ? 1 : 0);
  WriteInt(kSection, "Dithering", dialog.m_bDithering ? 1 : 0);
  WriteInt(kSection, "Dithering type", dialog.m_nDitheringType);

  const QString label = QStringLiteral("Bit depth convertion");
  // Kept as a separate step because the two paths need it at different times: at once when only
  // the description changes, and after the work when the samples are converted.
  const auto setFormat = [&] {
    m_Wave.SetBitsPerSample(dialog.m_nNewBits);
    m_Wave.SetFormatTag(dialog.m_nNewFormat);
  };
  // Without quantization the samples are left alone and just the bit count and format tag are
  // replaced, so the runner is not needed.
  if (!dialog.m_bQuantization) {
    CWaitCursor wait;
    SaveUndo(CUndoManager::kMarkersOnly);
    setFormat();
    UpdateFrameInfo(kInfoBits);
    AddHistory(label);
    SetModifiedFlag(true);
    return;
  }
  const int bits = dialog.m_nNewBits;
  // Dither is added only when bits are lost: 24 to 16 gets it, 16 to 24 does not. The comparison
  // has to come before setFormat replaces the old bit count.
  const bool dither = dialog.m_bDithering && bits < m_Wave.GetBitsPerSample();
  RunRecorded({.nKind = CUndoManager::kWholeDataAndFormat,
               .strLabel = label,
               .nInfo = kInfoBits,
               .bRefusalKeepsLabel = true,
               .afterWork = setFormat},
              [&] {
                // With dither each pass gets half of the bar, 0 to 0.5 and then 0.5 to 1. Without
                // it the one pass has share 1 and starts at 1 - 1 = 0.
                const float share = dither ? 0.5f : 1.0f;
                if (dither) {
                  // The inner block ends this object before the next is made. If both were alive,
                  // the second would wrap the first and its reports would run from 0.25 to 0.5.
                  const CPassProgress pass(m_Wave.m_Progress, 0.0f, share);
                  if (!m_Wave.Dither(bits, dialog.m_nDitheringType))
                    return WaveResult(false, m_Wave);
                }
                const CPassProgress pass(m_Wave.m_Progress, 1.0f - share, share);
                return WaveResult(m_Wave.Requantize(bits), m_Wave);
              });
}

void CQuorvaneDoc::AutoTrim(float level)
{
  if (m_bWorking)
    return;
  RunRecorded({.nKind = CUndoManager::kWholeDataAndFormat,
               .strLabel = QStringLiteral("Auto trim"),
               .nInfo = 0x074,
               .afterWork =
                   [this] {
                     // Frames cut from the front renumber the rest: with 1000 gone, old frame 1500
                     // is now 500. The old selection, cursor and view start no longer mean the
                     // same place, so they go back to 0.
                     m_SampleEditor.m_nSelStart = 0;
                     m_SampleEditor.m_nSelStop = 0;
                     m_SampleEditor.SetCursorPosition(0);
                     m_SampleEditor.m_nFirstFrame = 0;
                     m_SampleEditor.ZoomToFit();
                   }},
              [&] { return WaveResult(m_Wave.TrimSilence(level), m_Wave); });
}

void CQuorvaneDoc::OnAutoTrimCustom()
{
  if (m_bWorking)
    return;
  CValueDlg dialog(GetOwnerWindow());
  dialog.m_fValue = ReadFloat("Auto Trim", "Level", -40.0f);
  if (dialog.DoModal() != IDOK)
    return;
  WriteFloat("Auto Trim", "Level", dialog.m_fValue);
  // AutoTrim tests m_bWorking again, which covers work begun while the dialog was open.
  AutoTrim(dialog.m_fValue);
}
