// CQuorvaneDoc::Process: the processing codes as a table, each row its
// menu id, History label, range rule and worker. Every row runs the same
// way: the range rule decides the undo record (or ends the command), the
// worker runs through the runner under the sample-data lock, then the
// label, the peaks, the redraw and the modified flag follow, also when the
// worker refused its range (the record restores the same data). A worker
// stopped by Cancel leaves the sound as the record saved it and no trace.
//
// Also here: the dispatcher of the menu range 34000..34040, the channel
// conversions, the three commands that take one dB value, swap channels and
// the loop crossfade.

#include <QString>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "document/QuorvaneDoc.h"
#include "dsp/SampleProcessor.h"
#include "dsp/Synthesizer.h"
#include "dsp/ValueDlg.h"
#include "framework/MessageBox.h"
#include "framework/WinApp.h"
#include "platform/Numbers.h"
#include "res/CommandIds.h"
#include "res/Strings.h"

namespace {

// How a row turns the editor's selection into the worker's range and the kind of undo record.
// Process settles this before the record is written, so record and worker cover the same frames.
enum class ERange {
  SelectionRequired, // an empty selection ends the command; else kind 5
  SelectionOrWhole,  // kind 5 for a selection, else kind 1 on the whole sound
  SelectionAsIs,     // kind 5 with the selection's ends even when equal
  Whole,             // kind 1 on the whole sound
};

// Works on frames start..end of the document's sound (in the editor's
// order, the worker orders them); called on the runner's thread under the
// sample-data lock.
using Worker = DspResult (*)(CQuorvaneDoc& document, int start, int end);

// One processing command. Process finds a row by nCode, the menu by nId; the label is what the
// History shows.
struct CProcessRow {
  int nCode;
  unsigned nId;  // 0: reached through a command of its own
  const char* pszLabel;
  ERange eRange;
  Worker pWorker;
};

// For workers that only know success or failure. A false becomes a refusal, not a cancel, so the
// record is not played back for it.
DspResult Done(bool ran) { return ran ? DspResult::kDone : DspResult::kRefused; }

// The workers are templates because a plain function pointer carries no settings: each preset
// becomes a function of its own with the common Worker signature. The processor is a local object
// attached to the document's sound, so nothing is kept between runs.
template <int Curve, bool FadeIn>
DspResult FadeWorker(CQuorvaneDoc& d, int start, int end)
{
  CSampleProcessor p;
  p.Attach(&d.m_Wave);
  return p.Fade(start, end, Curve, FadeIn);
}

// The factor is linear and given in tenths: 0 silences, 5 halves the samples (about -6 dB) and 20
// doubles them (about +6 dB).
template <int Tenths>
DspResult GainWorker(CQuorvaneDoc& d, int start, int end)
{
  CSampleProcessor p;
  p.Attach(&d.m_Wave);
  return p.Gain(start, end, static_cast<float>(Tenths) / 10.0f);
}

// The target level is in hundredths of a dB, so -30 means -0.3 dB.
template <int HundredthsDb>
DspResult NormalizeWorker(CQuorvaneDoc& d, int start, int end)
{
  CSampleProcessor p;
  p.Attach(&d.m_Wave);
  return p.Normalize(start, end, static_cast<float>(HundredthsDb) / 100.0f);
}

template <int Db>
DspResult ClipWorker(CQuorvaneDoc& d, int start, int end)
{
  CSampleProcessor p;
  p.Attach(&d.m_Wave);
  return p.Clip(static_cast<float>(Db), start, end);
}

// Serves the processor methods that need nothing but a range. The method is a template argument,
// so a new one of this shape needs only a table row; the int ends widen to int64_t in the call.
template <DspResult (CSampleProcessor::*Method)(int64_t, int64_t)>
DspResult RangeWorker(CQuorvaneDoc& d, int start, int end)
{
  CSampleProcessor p;
  p.Attach(&d.m_Wave);
  return (p.*Method)(start, end);
}

DspResult RemoveVocalsWorker(CQuorvaneDoc& d, int start, int end)
{
  CSampleProcessor p;
  p.Attach(&d.m_Wave);
  p.RemoveVocals(start, end);
  return DspResult::kDone;
}

DspResult SwapWorker(CQuorvaneDoc& d, int start, int end) { return Done(d.m_Wave.SwapStereo(start, end)); }

// The range is ignored, as the processor takes the place from the sound's loop. The share is given
// in percent: 50 is passed on as 0.5.
template <int Percent>
DspResult CrossfadeWorker(CQuorvaneDoc& d, int, int)
{
  CSampleProcessor p;
  p.Attach(&d.m_Wave);
  return p.CrossfadeLoop(static_cast<float>(Percent) / 100.0f);
}

// The enabled channels' sample at the cursor becomes 1. A cursor outside
// the sound changes nothing.
DspResult DiracWorker(CQuorvaneDoc& d, int, int)
{
  CWave& wave = d.m_Wave;
  const int cursor = d.m_SampleEditor.GetCursorPosition();
  // The cursor must be a real frame: with 1000 frames 999 is accepted and 1000 is refused. A sound
  // without frames is refused for any cursor.
  if (cursor < 0 || cursor >= wave.GetFrameCount())
    return DspResult::kRefused;
  for (int c = 0; c < wave.GetChannelCount(); ++c)
    if (wave.IsChannelEnabled(c))
      wave.SetSample(cursor, c, 1.0f);
  return DspResult::kDone;
}

// The enabled channels become 0 before the cursor and 1 from it to the end.
DspResult StepWorker(CQuorvaneDoc& d, int, int)
{
  CWave& wave = d.m_Wave;
  const int cursor = d.m_SampleEditor.GetCursorPosition();
  const int frames = wave.GetFrameCount();
  if (cursor < 0 || cursor >= frames)
    return DspResult::kRefused;
  for (int c = 0; c < wave.GetChannelCount(); ++c) {
    if (!wave.IsChannelEnabled(c))
      continue;
    // With five frames and the cursor at 2 the channel becomes 0, 0, 1, 1, 1. The former samples
    // are overwritten, which is why the row records the whole sound.
    for (int f = 0; f < frames; ++f)
      wave.SetSample(f, c, f < cursor ? 0.0f : 1.0f);
  }
  return DspResult::kDone;
}

// Generates over the whole sound in replace mode, so the selection has no influence. The gain is
// in tenths: 10 passes 1.0 and 5 passes 0.5.
template <int Type, int GainTenths>
DspResult SynthWorker(CQuorvaneDoc& d, int, int)
{
  CSynthesizer synth;
  synth.Attach(&d.m_Wave);
  synth.m_nPositionMode = CSynthesizer::kWholeFile;
  synth.m_nMixMode = CSynthesizer::kReplace;
  const DspResult result = synth.Generate(Type, 0.0f, static_cast<float>(GainTenths) / 10.0f, 0);
  synth.Detach();
  return result;
}

// The envelope is multiplied in for good and then set back to unity, so
// that neither playback nor a second Apply multiplies it again.
DspResult ApplyVolumeEnvelope(CQuorvaneDoc& document, int, int)
{
  CVolumeAutomation& automation = document.m_Wave.m_Automation;
  // When the envelope could not be applied it is not reset either, so the user's curve survives a
  // refusal.
  if (!automation.ApplyToBuffer(document.m_Wave.m_pSamples))
    return DspResult::kRefused;
  automation.ResetAll();
  return DspResult::kDone;
}

using SP = CSampleProcessor;

// Rows are found by searching for their code or id, so their order is free, but the codes are not:
// 24, 25 and 26 are passed as plain numbers by the swap and loop crossfade commands below. A row
// with id 0 cannot be reached through OnProcessCommand.
constexpr CProcessRow kProcessTable[] = {
    {0, ID_PROCESS_FADE_IN, "Fade in linear", ERange::SelectionRequired, FadeWorker<SP::kLinear, true>},
    {1, ID_PROCESS_FADE_OUT, "Fade out linear", ERange::SelectionRequired, FadeWorker<SP::kLinear, false>},
    {2, ID_PROCESS_FADE_IN_EXP, "Fade in exponential", ERange::SelectionRequired,
     FadeWorker<SP::kExponential, true>},
    {3, ID_PROCESS_FADE_OUT_EXP, "Fade out exponential", ERange::SelectionRequired,
     FadeWorker<SP::kExponential, false>},
    {4, ID_PROCESS_FADE_IN_SINUS, "Fade in sinus", ERange::SelectionRequired, FadeWorker<SP::kSinus, true>},
    {5, ID_PROCESS_FADE_OUT_SINUS, "Fade out sinus", ERange::SelectionRequired, FadeWorker<SP::kSinus, false>},
    {6, ID_PROCESS_FADE_IN_SQUARE, "Fade in square", ERange::SelectionRequired, FadeWorker<SP::kSquare, true>},
    {7, ID_PROCESS_FADE_OUT_SQUARE, "Fade out square", ERange::SelectionRequired,
     FadeWorker<SP::kSquare, false>},
    {8, ID_PROCESS_FADE_IN_CUBIC, "Fade in cubic", ERange::SelectionRequired, FadeWorker<SP::kCubic, true>},
    {9, ID_PROCESS_FADE_OUT_CUBIC, "Fade out cubic", ERange::SelectionRequired, FadeWorker<SP::kCubic, false>},
    {10, ID_PROCESS_MUTE, "Mute", ERange::SelectionAsIs, GainWorker<0>},
    {11, ID_PROCESS_REVERSE, "Reverse", ERange::SelectionOrWhole, RangeWorker<&SP::Reverse>},
    {12, ID_PROCESS_INVERT, "Invert", ERange::SelectionOrWhole, RangeWorker<&SP::Invert>},
    {13, ID_PROCESS_DC_REMOVER, "DC remover", ERange::SelectionOrWhole, RangeWorker<&SP::RemoveDC>},
    {14, ID_PROCESS_NORMALIZE_0, "Normalize 0 dB", ERange::SelectionOrWhole, NormalizeWorker<0>},
    {15, ID_PROCESS_NORMALIZE_03, "Normalize -0.3 dB", ERange::SelectionOrWhole, NormalizeWorker<-30>},
    {16, ID_PROCESS_NORMALIZE_1, "Normalize -1 dB", ERange::SelectionOrWhole, NormalizeWorker<-100>},
    {17, ID_PROCESS_NORMALIZE_6, "Normalize -6 dB", ERange::SelectionOrWhole, NormalizeWorker<-600>},
    {18, ID_PROCESS_VOCAL_REMOVER, "Vocal remover", ERange::SelectionOrWhole, RemoveVocalsWorker},
    {19, ID_PROCESS_VOLUME_MINUS_6, "Volume -6 dB", ERange::SelectionAsIs, GainWorker<5>},
    {20, ID_PROCESS_VOLUME_PLUS_6, "Volume +6 dB", ERange::SelectionAsIs, GainWorker<20>},
    {21, ID_PROCESS_TRUNCATE_6, "Truncate -6 dB", ERange::Whole, ClipWorker<-6>},
    {22, ID_PROCESS_TRUNCATE_12, "Truncate -12 dB", ERange::Whole, ClipWorker<-12>},
    {23, ID_PROCESS_INTERPOLATE, "Interpolate", ERange::SelectionAsIs, RangeWorker<&SP::Interpolate>},
    {24, 0, "Swap channel", ERange::SelectionAsIs, SwapWorker},
    {25, 0, "Crossfade loop 100", ERange::Whole, CrossfadeWorker<100>},
    {26, 0, "Crossfade loop 50", ERange::Whole, CrossfadeWorker<50>},
    {27, ID_SYNTH_DIRAC, "Set dirac at cursor", ERange::Whole, DiracWorker},
    {28, ID_SYNTH_STEP, "Set step at cursor", ERange::Whole, StepWorker},
    {29, ID_SYNTH_IMPULSE_TRAIN, "Synthesis: impulse train", ERange::Whole,
     SynthWorker<CSynthesizer::kImpulseTrain, 10>},
    {30, ID_SYNTH_SWEEP_EXP, "Synthesis: frequency sweep exp", ERange::Whole, SynthWorker<CSynthesizer::kSweep, 5>},
    {31, ID_SYNTH_SWEEP_LINEAR, "Synthesis: frequency sweep linear", ERange::Whole,
     SynthWorker<CSynthesizer::kLinearSweep, 5>},
    {CQuorvaneDoc::kProcessApplyVolume, 0, "Volume envelop applied", ERange::Whole, ApplyVolumeEnvelope},
};

// The pointer leads into the constant table, so it stays valid for the whole run of the program.
// Null means an unknown code.
const CProcessRow* FindRow(int code)
{
  const auto row = std::find_if(std::begin(kProcessTable), std::end(kProcessTable),
                                [code](const CProcessRow& r) { return r.nCode == code; });
  return row != std::end(kProcessTable) ? row : nullptr;
}

// Rows with id 0 are skipped explicitly, so that a lookup of 0 cannot return the first row that
// has no menu id.
const CProcessRow* FindRowById(unsigned id)
{
  const auto row = std::find_if(std::begin(kProcessTable), std::end(kProcessTable),
                                [id](const CProcessRow& r) { return r.nId != 0 && r.nId == id; });
  return row != std::end(kProcessTable) ? row : nullptr;
}

// One channel conversion. ConvertChannels uses the mode as an index into the table below, so a
// row's nMode must equal its position there.
struct CConversion {
  int nMode;
  unsigned nId;
  const char* pszLabel;
};

constexpr CConversion kConversions[] = {
    {0, ID_PROCESS_MONO_MIX_ACTIVE, "Convert to mono: mix active channels"},
    {1, ID_PROCESS_MONO_MIX_ALL, "Convert to mono: mix all channels"},
    {2, ID_PROCESS_MONO_LEFT, "Convert to mono: left only"},
    {3, ID_PROCESS_MONO_RIGHT, "Convert to mono: right only"},
    {4, ID_PROCESS_MONO_CENTER, "Convert to mono: center only"},
    {5, 0, "Convert to mono: channel 3 only"},
    {6, ID_PROCESS_MONO_BACK_LEFT, "Convert to mono: back left only"},
    {7, ID_PROCESS_MONO_BACK_RIGHT, "Convert to mono: back right only"},
    {8, ID_PROCESS_MONO_AUX_LEFT, "Convert to mono: auxiliary left only"},
    {9, ID_PROCESS_MONO_AUX_RIGHT, "Convert to mono: auxiliary right only"},
    {10, ID_PROCESS_TO_STEREO, "Convert to stereo"},
    {11, ID_PROCESS_INSERT_CHANNEL, "Channel insertion"},
};

// A History line with one dB value.
QString Label(const char* format, float level)
{
  // The formats used here have two decimals: a level of -3 gives "Normalize -3.00dB".
  return QString::fromStdString(platform::FormatC(format, static_cast<double>(level)));
}

void Message(const char* text) { AfxMessageBox(QString::fromLatin1(text), MB_OK); }

// The sections share the key "Level", so the section name alone keeps the commands' values apart.
// The default serves when there is no application object, and is handed to the profile for the
// case that it has no value.
float ProfileFloat(const char* section, float defaultValue)
{
  CWinApp* app = AfxGetApp();
  return app ? app->GetProfile().GetProfileFloat(section, "Level", defaultValue) : defaultValue;
}

void WriteProfileFloat(const char* section, float value)
{
  if (CWinApp* app = AfxGetApp())
    app->GetProfile().WriteProfileFloat(section, "Level", value);
}

// The value dialog with the section's last level; false on Cancel.
bool AskLevel(QWidget* owner, const char* section, float defaultValue, float& value)
{
  CValueDlg dialog(owner);
  dialog.m_fValue = ProfileFloat(section, defaultValue);
  if (dialog.DoModal() != IDOK)
    return false;
  // The level is stored as soon as the dialog is confirmed, before any work starts, so it is
  // remembered even if the run is later refused or cancelled. On Cancel neither the caller's value
  // nor the profile changes.
  value = dialog.m_fValue;
  WriteProfileFloat(section, value);
  return true;
}

} // namespace

void CQuorvaneDoc::MapProcessCommands()
{
  MapCommandRange(ID_PROCESS_FADE_IN, ID_PROCESS_INTERPOLATE, [this](unsigned id) { OnProcessCommand(id); });
  MapCommand(ID_PROCESS_SWAP_CHANNELS, [this] { OnSwapChannels(); });
  MapCommand(ID_VOLUME_CUSTOM, [this] { OnVolumeCustom(); });
  MapCommand(ID_TRUNCATE_CUSTOM, [this] { OnTruncateCustom(); });
  // 25 and 26 are codes of the process table: the crossfades with 100 and 50 percent.
  MapCommand(ID_LOOP_CROSSFADE_100, [this] { CrossfadeLoop(25); });
  MapCommand(ID_LOOP_CROSSFADE_50, [this] { CrossfadeLoop(26); });
}

// Three groups share this menu range: the normalize command that asks for a level, the channel
// conversions and the table rows. They are tried in that order, and an id that belongs to none of
// them does nothing.
void CQuorvaneDoc::OnProcessCommand(unsigned id)
{
  if (id == ID_PROCESS_NORMALIZE_CUSTOM) {
    OnNormalizeCustom();
    return;
  }
  for (const CConversion& conversion : kConversions)
    if (conversion.nId == id) {
      ConvertChannels(conversion.nMode);
      return;
    }
  if (const CProcessRow* row = FindRowById(id))
    Process(row->nCode);
}

// Runs one row of the table. False means that nothing was kept: an unknown code, a run already in
// progress, a missing selection or a cancel. A worker that refused its range still gives true,
// because bRefusalKeepsLabel makes RunRecorded finish as after a success.
bool CQuorvaneDoc::Process(int code)
{
  const CProcessRow* row = FindRow(code);
  if (!row || m_bWorking)
    return false;
  // The ends are passed on in the editor's order and may be reversed; only their equality matters
  // here.
  int start = m_SampleEditor.m_nSelStart;
  int end = m_SampleEditor.m_nSelStop;
  const bool empty = start == end;
  int kind = CUndoManager::kSelectionData;
  switch (row->eRange) {
  case ERange::SelectionRequired:
    if (empty)
      return false;
    break;
  // Equal ends are passed on as they are. With both at 100 the worker gets 100 and 100, and the
  // range is not widened to the whole sound.
  case ERange::SelectionAsIs:
    break;
  case ERange::SelectionOrWhole:
    if (!empty)
      break;
    [[fallthrough]];
  case ERange::Whole:
    kind = CUndoManager::kWholeData;
    start = 0;
    // Both ends are inclusive: 1000 frames give 0..999. A sound without frames gives 0..0 and not
    // a negative end.
    end = std::max(m_Wave.GetFrameCount() - 1, 0);
    break;
  }
  // The work captures start and end by reference although it runs on another thread. That holds
  // because RunRecorded returns only after the worker has been joined.
  return RunRecorded({.nKind = kind, .strLabel = QString::fromLatin1(row->pszLabel), .bRefusalKeepsLabel = true},
                     [&] { return row->pWorker(*this, start, end); });
}

// Tests that the conversion fits the sound come first, each with its own message, so a conversion
// that cannot apply writes no undo record. The record includes the format, since the channel count
// changes.
bool CQuorvaneDoc::ConvertChannels(int mode)
{
  if (mode < 0 || mode >= static_cast<int>(std::size(kConversions)) || m_bWorking)
    return false;
  const int channels = m_Wave.GetChannelCount();
  if (mode <= 9 && channels == 1) {
    Message("File is already MONO");
    return false;
  }
  // Modes 2 to 9 keep a single channel, number mode - 2. Mode 4 needs channel 2 and so at least
  // three channels; a stereo sound gets the message.
  if (mode >= 2 && mode <= 9 && mode - 2 >= channels) {
    Message("Channel error");
    return false;
  }
  if (mode == 10 && channels > 1) {
    Message("Conversion only for MONO file");
    return false;
  }
  // Sixteen channels are the limit: a sound with 15 can still get one more.
  if (mode == 11 && channels >= 16) {
    Message("Channel number exceeded");
    return false;
  }
  bool enabled = false;
  for (int c = 0; c < channels; ++c)
    enabled = enabled || m_Wave.IsChannelEnabled(c);
  // A refusal leaves the sound as it was: the record goes, no label, no
  // modified flag. Mixing no enabled channel is refused without a word.
  const char* failure = nullptr;
  if (mode == 11)
    failure = "Channel insertion failed";
  else if (mode != 0 || enabled)
    failure = "Memory allocation error";
  return RunRecorded({.nKind = CUndoManager::kWholeDataAndFormat,
                      .strLabel = QString::fromLatin1(kConversions[mode].pszLabel),
                      .nInfo = kInfoChannels | kInfoChannelBar,
                      .pszFailure = failure},
                     [&] {
                       bool ran = false;
                       // MixToMono takes -2 for the enabled channels, -1 for all channels and
                       // otherwise the number of the channel to keep, so mode 6 keeps channel 4.
                       if (mode <= 1)
                         ran = m_Wave.MixToMono(mode == 0 ? -2 : -1);
                       else if (mode <= 9)
                         ran = m_Wave.MixToMono(mode - 2);
                       else if (mode == 10)
                         ran = m_Wave.MonoToStereo();
                       else
                         ran = m_Wave.AddChannel();
                       // The sound's methods only return true or false. WaveResult asks the sound
                       // whether a false came from Cancel, because RunRecorded then restores the
                       // record instead of dropping it.
                       return WaveResult(ran, m_Wave);
                     });
}

void CQuorvaneDoc::OnNormalizeCustom()
{
  float level = 0.0f;
  // The running state is tested first, so the dialog does not open during a run.
  if (m_bWorking || !AskLevel(GetOwnerWindow(), "Normalize", -3.0f, level))
    return;
  int start = m_SampleEditor.m_nSelStart;
  int end = m_SampleEditor.m_nSelStop;
  int kind = CUndoManager::kSelectionData;
  // The same rule as SelectionOrWhole in the table: without a selection the whole sound is
  // normalized and recorded.
  if (start == end) {
    kind = CUndoManager::kWholeData;
    start = 0;
    end = std::max(m_Wave.GetFrameCount() - 1, 0);
  }
  RunRecorded({.nKind = kind, .strLabel = Label("Normalize %2.2fdB", level), .bRefusalKeepsLabel = true}, [&] {
    CSampleProcessor p;
    p.Attach(&m_Wave);
    return p.Normalize(start, end, level);
  });
}

void CQuorvaneDoc::OnVolumeCustom()
{
  float level = 0.0f;
  if (m_bWorking || !AskLevel(GetOwnerWindow(), "Volumize", 3.0f, level))
    return;
  const int start = m_SampleEditor.m_nSelStart;
  const int end = m_SampleEditor.m_nSelStop;
  // From dB to a linear factor: 3 dB gives 10^(3/20), about 1.41, and -6 dB about 0.50. The
  // selection is used as it is, like the fixed volume rows, with no widening to the whole sound
  // when it is empty.
  const float factor = static_cast<float>(std::pow(10.0, static_cast<double>(level) / 20.0));
  RunRecorded({.nKind = CUndoManager::kSelectionData,
               .strLabel = Label("Volume %2.2fdB", level),
               .bRefusalKeepsLabel = true},
              [&] {
                CSampleProcessor p;
                p.Attach(&m_Wave);
                return p.Gain(start, end, factor);
              });
}

void CQuorvaneDoc::OnTruncateCustom()
{
  float level = 0.0f;
  if (m_bWorking || !AskLevel(GetOwnerWindow(), "Truncate", -3.0f, level))
    return;
  // The selection plays no part: the whole sound is clipped, as in the fixed truncate rows.
  const int end = std::max(m_Wave.GetFrameCount() - 1, 0);
  RunRecorded({.nKind = CUndoManager::kWholeData,
               .strLabel = QString::fromStdString(platform::FormatC("Truncate %ddB", static_cast<int>(level))),
               .bRefusalKeepsLabel = true},
              [&] {
                CSampleProcessor p;
                p.Attach(&m_Wave);
                return p.Clip(level, 0, end);
              });
}

void CQuorvaneDoc::OnSwapChannels()
{
  // Swapping is meant for two channels, so other counts get a message before Process writes a
  // record.
  const int channels = m_Wave.GetChannelCount();
  if (channels == 1) {
    Message("Unable to swap MONO file");
    return;
  }
  if (channels >= 3) {
    Message("Unable to swap multichannel file");
    return;
  }
  Process(24);
}

void CQuorvaneDoc::CrossfadeLoop(int code)
{
  // Tested before Process, so that a sound without a loop gets a message and neither a record nor
  // a History line.
  if (!m_Wave.m_Loops.HasLoops()) {
    AfxMessageBox(QString::fromLatin1(res::LoadString(res::IDS_NO_LOOP)), MB_OK);
    return;
  }
  Process(code);
}
