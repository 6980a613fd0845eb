#pragma once

// The nineteen edits of a sound's loops, markers and volume envelope that
// the document's marker, loop and automation commands make, as plain
// operations on a CWave: what each is called in the History, whether it
// would change anything, and the edit itself. The document wraps them with
// its undo record, the sample-data lock (for the envelope kinds), the
// History line and the redraw.
//
// An edit that would change nothing (no loop to delete, a picked item that
// does not exist, the first or last envelope point to delete, a sound too
// short) is reported by WouldChange, so that the caller leaves no record
// and no History line for it.
//
// Thread: UI only (the envelope kinds under the sample-data lock).

class CVolumeAutomation;
class CWave;

// Where an edit applies: the editor's selection and cursor, the items the
// view picked before its pop-up menu (-1 for none) and the grid-line count
// of the editor options.
struct CMarkerEditPlace {
  int nSelStart = 0;
  int nSelStop = 0;
  int nCursor = 0;
  int nPickedItem = -1;
  int nPickedPoint = -1;
  int nPickedChannel = -1;
  int nGridLines = 4;
};

namespace markeredit {

enum Kind {
  kLoopCreate = 0,
  kLoopDeleteAll = 1,
  kMarkerCreate = 2,
  kMarkerDelete = 3,
  kMarkerDeleteAll = 4,
  kMarkSelection = 5,
  kMarkerGrid = 6,
  kAutoSlice = 7,
  kVolumeCreate = 8,
  kVolumeDeleteAll = 9,
  kVolumeReset = 10,
  kVolumeReverse = 11,
  kVolumePointDelete = 12,
  kVolumePointReset = 13,
  kVolumePointHold = 14,
  kVolumePointLinear = 15,
  kVolumePointSmooth = 16,
  kVolumePointCurve = 17,
  kVolumeCopyToAll = 18,
  kKindCount = 19,
};

// Below four frames the default envelope would have no rise and fall of
// its own (its inner points fall onto its ends).
constexpr int kMinEnvelopeFrames = 4;

// The History label of kind; null outside 0..18.
const char* Label(int kind);
// Kinds 8 to 18 change the envelope, which the render routine reads.
bool ChangesAutomation(int kind);
// True when Apply would change the sound's loops, markers or envelope.
bool WouldChange(const CWave& wave, int kind, const CMarkerEditPlace& place);
// Makes the edit; true when something changed (false exactly when
// WouldChange is false, or when memory ran out).
bool Apply(CWave& wave, int kind, const CMarkerEditPlace& place);

// The fade-in, unity, fade-out envelope: every one of channels rises from
// silence at frame 0 to unity at frames / 4, stays there to 3 x frames / 4
// and falls to silence at frames - 1. Appended to automation, which should
// be empty. False when frames is below kMinEnvelopeFrames or memory ran
// out (automation is then emptied).
bool CreateDefaultEnvelope(CVolumeAutomation& automation, int frames, int channels);

} // namespace markeredit
