#pragma once

// CSkinObjects: the pens, brushes and font that the waveform is painted
// with, made from the colours of one CSkinSettings:
// - solid brushes of BackGround, BackGroundSample, SelectionActive and
//   SelectionInactive (colours 0 to 3);
// - solid pens of width 1 for Grid, SubGrid, SelectedGrid, Playbar,
//   GridBackGd and SubGridBackGd (4, 5, 6, 9, 12, 13);
// - dotted pens of width 1 for Loop and Marker (7, 8);
// - per channel, solid pens of width 1 for Sample and SampleSelected
//   (20-35, 36-51) and of width 2 for VolumeAutomation (52-67);
// - the label font "Tahoma", 10 pixels character height, normal weight.
// The text backgrounds (colours 10 and 11) are plain colours kept by the
// skin itself.
//
// The skin holds its objects (CSkinSettings::m_pObjects); Of makes them
// when they are missing, that is on first use and after the skin's colour
// set was rebuilt (ResetToDefaults, CopyColors, a skin file read).
//
// Thread: UI only.

#include <QBrush>
#include <QFont>
#include <QPen>

class CSkinSettings;

class CSkinObjects {
public:
  static constexpr int kChannels = 16;
  static constexpr int kFontPixels = 10;

  // CreateObjects: everything above from the skin's current colours.
  explicit CSkinObjects(const CSkinSettings& skin);

  // The skin's objects, made now when it has none.
  static const CSkinObjects& Of(CSkinSettings& skin);

  QBrush m_brBackGround;
  QBrush m_brBackGroundSample;
  QBrush m_brSelectionActive;
  QBrush m_brSelectionInactive;
  QPen m_penGrid;
  QPen m_penSubGrid;
  QPen m_penGridBackGd;
  QPen m_penSubGridBackGd;
  QPen m_penSelectedGrid;
  QPen m_penSample[kChannels];
  QPen m_penSampleSelected[kChannels];
  QPen m_penVolumeAutomation[kChannels];
  QPen m_penLoop;
  QPen m_penMarker;
  QPen m_penPlaybar;
  QFont m_Font;
};
