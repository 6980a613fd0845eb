/*
 * Carries out marker, loop and volume envelope commands on a sound, each chosen by a kind number.
 * WouldChange answers whether a command has something to do without touching the wave. Apply asks
 * it first, so its own switch can use the picked indexes and positions without checking them
 * again. Nothing is kept between calls; the wave and the place passed in decide the outcome.
 */
#include "document/MarkerEdit.h"

#include <algorithm>
#include <cstdint>

#include "wave/Wave.h"

namespace markeredit {

namespace {

// Indexed by kind, so the order must follow the kind numbers. An extra text fails to compile, but
// a missing one would leave a null pointer at the end.
constexpr const char* kLabels[kKindCount] = {
    "Loop points created",  "All loop points suppr", "Marker point created", "Marker deleted",
    "All marker removed",   "Selection marked",      "Marker as grid line",  "Auto slice region",
    "Volume created",       "Volume delete all",     "Volume reset",         "Volume reverse",
    "Volume point removed", "Volume point reset",    "Volume point hold",    "Volume point linear",
    "Volume point smooth",  "Volume point curve",    "Volume add",
};

// The curve each of the kinds 14 to 17 gives the picked point.
int CurveOf(int kind)
{
  // Called only for the four curve kinds, so the default branch stands for kVolumePointCurve.
  switch (kind) {
  case kVolumePointHold:
    return CVolumeAutomation::Hold;
  case kVolumePointLinear:
    return CVolumeAutomation::Linear;
  case kVolumePointSmooth:
    return CVolumeAutomation::Smooth;
  default:
    return CVolumeAutomation::Power;
  }
}

// The loop kind 0 makes: the selection, or the whole sound when it is empty.
void LoopBounds(const CWave& wave, const CMarkerEditPlace& place, int& lo, int& hi)
{
  // Equal ends mean no selection. Bounds include the last frame: a selection from 500 back to 200
  // gives 200 to 500, and none in a sound of 1000 frames gives 0 to 999.
  if (place.nSelStart != place.nSelStop) {
    lo = std::min(place.nSelStart, place.nSelStop);
    hi = std::max(place.nSelStart, place.nSelStop);
  } else {
    lo = 0;
    hi = wave.GetFrameCount() - 1;
  }
}

bool PickedPointExists(const CVolumeAutomation& automation, const CMarkerEditPlace& place)
{
  // The channel is tested first because GetPointCount is then called with it.
  return place.nPickedChannel >= 0 && place.nPickedChannel < automation.GetChannelCount() &&
         place.nPickedPoint >= 0 && place.nPickedPoint < automation.GetPointCount(place.nPickedChannel);
}

// The channels Reverse points inverts: those of the envelope enabled in
// the sound.
bool ReversesAny(const CWave& wave)
{
  // The sound and its envelope may differ in channel count, so only channels present in both are
  // looked at.
  const int channels = std::min(wave.GetChannelCount(), wave.m_Automation.GetChannelCount());
  for (int c = 0; c < channels; ++c)
    if (wave.IsChannelEnabled(c))
      return true;
  return false;
}

} // namespace

const char* Label(int kind)
{
  return kind >= 0 && kind < kKindCount ? kLabels[kind] : nullptr;
}

bool ChangesAutomation(int kind)
{
  // Relies on the volume kinds being numbered without a gap between these two.
  return kind >= kVolumeCreate && kind <= kVolumeCopyToAll;
}

bool WouldChange(const CWave& wave, int kind, const CMarkerEditPlace& place)
{
  const int frames = wave.GetFrameCount();
  const CVolumeAutomation& automation = wave.m_Automation;
  // Equal ends also count as inside when they lie in the sound; commands that need a real
  // selection test for that separately. An empty sound makes this false.
  const bool inside =
      place.nSelStart >= 0 && place.nSelStart < frames && place.nSelStop >= 0 && place.nSelStop < frames;
  switch (kind) {
  case kLoopCreate: {
    // Without frames the whole-sound loop would end at -1.
    if (frames < 1)
      return false;
    int lo = 0;
    int hi = 0;
    LoopBounds(wave, place, lo, hi);
    // Only a real selection is refused for lying outside; with equal ends LoopBounds ignores the
    // position.
    if (!inside && place.nSelStart != place.nSelStop)
      return false;
    // Creating the loop again with the bounds of the first one counts as no change.
    return !wave.m_Loops.HasLoops() || wave.m_Loops.GetLoopStart(0) != lo || wave.m_Loops.GetLoopEnd(0) != hi;
  }
  case kLoopDeleteAll:
    return wave.m_Loops.HasLoops();
  case kMarkerCreate:
    // Tests the position only. Whether a marker was really added is what AddAt reports to Apply.
    return place.nCursor >= 0 && place.nCursor < frames;
  case kMarkerDelete:
    return place.nPickedItem >= 0 && place.nPickedItem < wave.m_Markers.GetCount();
  case kMarkerDeleteAll:
    return wave.m_Markers.GetCount() > 0;
  case kMarkSelection:
    return inside;
  case kMarkerGrid:
    return inside && place.nSelStart != place.nSelStop && place.nGridLines > 0;
  case kAutoSlice:
    // What slicing finds is known only after it has run, so this checks just that there is sound
    // to search; Apply compares marker counts afterwards.
    return frames > 0 && wave.GetChannelCount() > 0;
  case kVolumeCreate:
    return !automation.IsActive() && frames >= kMinEnvelopeFrames && wave.GetChannelCount() > 0;
  case kVolumeDeleteAll:
  case kVolumeReset:
    return automation.IsActive();
  case kVolumeReverse:
    return automation.IsActive() && ReversesAny(wave);
  case kVolumePointDelete:
    // The first and last points hold the envelope's ends and stay.
    return PickedPointExists(automation, place) && place.nPickedPoint > 0 &&
           place.nPickedPoint < automation.GetPointCount(place.nPickedChannel) - 1;
  case kVolumePointReset:
    // 0.5 is the value Apply sets, so a point already there has nothing to reset.
    return PickedPointExists(automation, place) &&
           automation.GetPointValue(place.nPickedPoint, place.nPickedChannel) != 0.5f;
  case kVolumePointHold:
  case kVolumePointLinear:
  case kVolumePointSmooth:
  case kVolumePointCurve:
    return PickedPointExists(automation, place) &&
           automation.GetPointCurve(place.nPickedPoint, place.nPickedChannel) != CurveOf(kind);
  case kVolumeCopyToAll:
    // Copying needs a second channel to copy to, and the source is the channel of the picked
    // point, whatever the point itself.
    return automation.IsActive() && automation.GetChannelCount() > 1 && place.nPickedChannel >= 0 &&
           place.nPickedChannel < automation.GetChannelCount();
  default:
    return false;
  }
}

bool Apply(CWave& wave, int kind, const CMarkerEditPlace& place)
{
  if (!WouldChange(wave, kind, place))
    return false;
  CVolumeAutomation& automation = wave.m_Automation;
  const int point = place.nPickedPoint;
  const int channel = place.nPickedChannel;
  switch (kind) {
  case kLoopCreate: {
    int lo = 0;
    int hi = 0;
    LoopBounds(wave, place, lo, hi);
    return wave.m_Loops.SetSingleLoop(lo, hi);
  }
  case kLoopDeleteAll:
    wave.m_Loops.Clear();
    return true;
  case kMarkerCreate:
    return wave.m_Markers.AddAt(place.nCursor);
  case kMarkerDelete:
    wave.m_Markers.RemoveAt(place.nPickedItem);
    return true;
  case kMarkerDeleteAll:
    wave.m_Markers.RemoveAll();
    return true;
  case kMarkSelection: {
    // Two separate statements, because joining the calls with || would skip the second marker
    // whenever the first was added.
    const bool first = wave.m_Markers.AddAt(place.nSelStart);
    const bool second = wave.m_Markers.AddAt(place.nSelStop);
    return first || second;
  }
  case kMarkerGrid:
    return wave.SetNRegions(place.nSelStart, place.nSelStop, place.nGridLines);
  case kAutoSlice: {
    // The count before and after is the measure of success, so a run that leaves it equal returns
    // false.
    const int before = wave.m_Markers.GetCount();
    wave.MarkPeaks();
    return wave.m_Markers.GetCount() != before;
  }
  case kVolumeCreate:
    return CreateDefaultEnvelope(automation, wave.GetFrameCount(), wave.GetChannelCount());
  case kVolumeDeleteAll:
    automation.Clear();
    return true;
  case kVolumeReset:
    automation.ResetAll();
    return true;
  case kVolumeReverse: {
    // Must select the same channels as ReversesAny; otherwise this could return true with nothing
    // inverted.
    const int channels = std::min(wave.GetChannelCount(), automation.GetChannelCount());
    for (int c = 0; c < channels; ++c)
      if (wave.IsChannelEnabled(c))
        automation.InvertChannel(c);
    return true;
  }
  case kVolumePointDelete:
    return automation.DeletePoint(point, channel);
  case kVolumePointReset:
    automation.SetPointValue(point, channel, 0.5f);
    return true;
  case kVolumePointHold:
  case kVolumePointLinear:
  case kVolumePointSmooth:
  case kVolumePointCurve:
    automation.SetPointCurve(point, channel, CurveOf(kind));
    return true;
  case kVolumeCopyToAll:
    return automation.CopyChannelToAll(channel);
  default:
    return false;
  }
}

bool CreateDefaultEnvelope(CVolumeAutomation& automation, int frames, int channels)
{
  // Repeats the limits of WouldChange, since this function can also be called without it.
  if (frames < kMinEnvelopeFrames || channels < 1)
    return false;
  automation.SetLength(frames);
  // Quarters in 64 bits: 3 x frames overflows 32 bits for long sounds.
  const int quarter = static_cast<int>(static_cast<int64_t>(frames) / 4);
  // 1000 frames give 250 and 750. In 32 bits the product would overflow above 715,827,882 frames.
  const int threeQuarters = static_cast<int>(static_cast<int64_t>(frames) * 3 / 4);
  for (int c = 0; c < channels; ++c) {
    if (!automation.AddChannel()) {
      // Drops the channels already added too, so a failure leaves no envelope with only some of
      // its channels.
      automation.Clear();
      return false;
    }
    const int channel = automation.GetChannelCount() - 1;
    // Points 0 and 1 are set as the two ends before the inner points are inserted, because
    // insertion can shift indexes. The result is 0 at both ends and 0.5 at the quarter and
    // three-quarter marks.
    automation.SetPointValue(0, channel, 0.0f);
    automation.SetPointValue(1, channel, 0.0f);
    automation.InsertPoint(quarter, 0.5f, channel, CVolumeAutomation::Linear);
    automation.InsertPoint(threeQuarters, 0.5f, channel, CVolumeAutomation::Linear);
  }
  return true;
}

} // namespace markeredit
