#pragma once

// CFrequencyEditorState: everything the spectrum analysis window knows and
// decides without a window system: the analysis settings, the three
// records (current, Mem 1, Mem 2), the view range, the marker and every
// rule that moves them (frequency <-> pixel mapping, zoom, scroll bar page
// and position, stepping through the file, memorize, configuration, custom
// level, the "Frequency Editor" profile section). The Qt view inherits it
// and adds the widget, the timer and the messages.
//
// The client size is given by the view (SetClientSize). Every rule keeps
// the arithmetic defined: the view range stays within kMinViewFreq ..
// kMaxViewFreq with start < stop, pixel results are clamped before they
// become ints, and records without values or band draw nothing.
//
// Thread: UI only.

#include <cstdint>
#include <functional>
#include <string>

#include "analysis/SpectrumCompute.h"
#include "analysis/SpectrumRecord.h"

class CWave;

// The profile as the state sees it: integer keys of one section.
struct CFrequencyEditorProfile {
  std::function<int(const char* key, int defaultValue)> getInt;
  std::function<void(const char* key, int value)> writeInt;
};

// The configuration dialog's fields.
struct FrequencyEditorConfig {
  int dftDataSize = 1000;
  int dftSize = 1000;
  int dftStart = 0;
  int dftStop = 0;
  double viewStart = 0.0;
  double viewStop = 0.0;
  int fftSize = 1024;
  bool computeFft = true;
};

class CFrequencyEditorState {
public:
  static constexpr const char* kSection = "Frequency Editor";
  static constexpr int kScrollRange = 2000;
  static constexpr double kMinViewFreq = 0.001;
  static constexpr double kMaxViewFreq = 10.0e6;
  static constexpr int kCurrent = 0;

  CFrequencyEditorState();
  virtual ~CFrequencyEditorState() = default;

  // --- Settings -----------------------------------------------------------
  // Reads the eight keys; a value out of its range reads as its default.
  void ReadSettings(const CFrequencyEditorProfile& profile);
  // Writes all eight, in their fixed order.
  void WriteSettings(const CFrequencyEditorProfile& profile) const;
  SpectrumParams GetParams() const;

  // --- Computation ----------------------------------------------------------
  // The current record of wave at m_nAnalysisPos; false (record unchanged)
  // when it could not be computed.
  bool AnalyseWave(const CWave& wave);
  // Opening with a document: the DFT band 10 Hz .. rate / 2 and the view
  // over it.
  void InitFromSound(int sampleRate, int cursor);

  // --- Geometry ------------------------------------------------------------
  void SetClientSize(int right, int bottom);
  int GetClientRight() const { return m_nClientRight; }
  int GetClientBottom() const { return m_nClientBottom; }
  int FreqToX(double hz) const;
  double XToFreq(int px) const;
  // FreqToX with the view's terms computed once, for mapping many
  // frequencies (the same results as FreqToX).
  struct CAxisMap {
    bool log;
    double start, span, width;
    int margin;
    int ToX(double hz) const;
  };
  CAxisMap GetAxisMap() const;
  // The lowest frequency the axis starts at (0.1 for a start <= 0 on the
  // logarithmic axis).
  double AxisStart() const;

  // --- Scroll bar ------------------------------------------------------------
  int ScrollPage() const;
  int ScrollPosition() const;
  int ScrollLimit() const { return kScrollRange + 1 - ScrollPage(); }
  // Moves the view to a scroll position (clamped 0 .. limit), keeping its
  // width.
  void ScrollTo(int position);

  // --- Commands --------------------------------------------------------------
  bool ZoomIn();  // false when the view is under 2 Hz wide
  void ZoomOut();
  void StepBack();  // m_nAnalysisPos -= bins, not below 0
  // m_nAnalysisPos += bins when that stays within frames.
  void StepUp(int frames);
  // True when memory i (1 or 2) holds values, so overwriting it asks first.
  bool MemoryUsed(int i) const { return m_records[i].HasValues(); }
  void Memorize(int i);
  void ClearMemory(int i);
  void ToggleMemory(int i);
  void FindPeakMarker();
  // The marker from a click or drag at x; drag keeps it above 0.
  void SetMarkerAt(int x);
  bool NearMarker(int x, int markerX) const { return markerX - 5 < x && x <= markerX + 5; }
  // sampleRate 0 when no document is active.
  void ApplyConfig(const FrequencyEditorConfig& config, int sampleRate);
  FrequencyEditorConfig MakeConfig() const;
  // The custom level dialog's value (-300 .. -10).
  void SetCustomLevel(double value);
  void SetLevel(int level);
  void SetWindow(int window);
  void SetDisplayStyle(int style);
  bool IsCustomLevel() const;

  // Keeps the view range finite, ordered and within the limits.
  void ClampViewRange();

  // --- Fields ----------------------------------------------------------------
  int64_t m_nAnalysisPos = 0;
  int m_nDftDataSize = 4096;
  int m_nDftSize = 1024;
  int m_nFftSize = 16384;
  int m_nDftStartFreq = 10;
  int m_nDftStopFreq = 22050;
  double m_dViewStart = 100.0;
  double m_dViewStop = 2000.0;
  int m_nLevel = 150;
  bool m_bComputeFft = true;
  SpectrumRecord m_records[3];
  int m_nLeftMargin = 40;
  int m_nBottomMargin = 20;
  int m_nDisplayStyle = 1;
  int m_nWindow = 4;
  double m_dMarkerFreq = 10.0;
  bool m_bXLog = true;
  bool m_bDirty = true;
  bool m_bNotesGrid = false;
  bool m_bDragging = false;
  bool m_bAutoRefresh = false;

private:
  double BandWidth() const;
  void LimitZoom();

  int m_nClientRight = 0;
  int m_nClientBottom = 0;
};
