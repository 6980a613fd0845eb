#pragma once

// CSampleEditor: the display and editing state of one document. Which part
// of the sound the waveform view shows and at what scale, the cursor and the
// selection, what the mouse is dragging, and the peak tables from which the
// waveform is drawn at any zoom. A plain class without virtual functions,
// held by value in the document and bound to the document's CWave and to
// the main frame's CSkinSettings (neither owned).
//
// Zoom is one signed integer: m_nZoom >= 1 is that many frames per pixel
// column (powers of two up to 2^22), m_nZoom <= -1 is -m_nZoom pixel columns
// per frame (down to -4096); 0 never occurs. Frame and pixel arithmetic is
// done in 64 bits and clamped back into 32-bit fields.
//
// This file holds the state, the frame <-> pixel mapping, the cursor and
// selection operations and the peak tables. Painting, mouse editing and
// zoom/scroll work on the same fields from files of their own. Painting is
// on the Qt side (SampleEditorDraw.cpp and SampleEditorMarkers.cpp in the
// docview library); its methods are declared here with the Qt painter only
// forward-declared, so this header stays free of Qt and the engine library
// never links it.
//
// Thread: UI only, except the cursor and the two selection ends, which the
// render routine writes from the audio thread during playback (atomics).

#include <atomic>
#include <cstdint>
#include <memory>

class CDecodePeaks;
class CDrawContext;
struct CMarkerLabelCache;
struct CEnvelopeLayer;
class CSkinSettings;
class CWave;
class QPainter;

// One channel lane of the view.
struct LaneInfo {
  int32_t nHeight = 0; // pixels
  int32_t nTop = 0;    // pixel row of the lane's first line
  float fLevel = 0.5f; // the horizontal marker's level, -1..1
};

// The key and button flags of a mouse message, as the view hands them over.
constexpr unsigned kMouseLeft = 0x01;
constexpr unsigned kMouseRight = 0x02;
constexpr unsigned kMouseShift = 0x04;
constexpr unsigned kMouseControl = 0x08;
constexpr unsigned kMouseMiddle = 0x10;

// The mouse cursor a mouse handler asks for: kUnchanged leaves the view's
// current one, kArrow is the default.
enum class MouseCursor { kUnchanged, kArrow, kCross, kSizeWE, kSizeNS };

// A client rectangle as the view hands it over: only right and bottom count.
struct EditorRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

class CSampleEditor {
public:
  static constexpr int kMaxLanes = 16;
  // Pixel positions are clamped to this magnitude, leaving headroom for the
  // small offsets that drawing and hit tests add.
  static constexpr int32_t kMaxCoordinate = 1 << 30;
  // SampleToXClamped's limit when zoomed in.
  static constexpr int32_t kClampedSpan = 100000;

  CSampleEditor();
  ~CSampleEditor();
  CSampleEditor(const CSampleEditor&) = delete;
  CSampleEditor& operator=(const CSampleEditor&) = delete;

  // --- Binding ------------------------------------------------------------
  void SetWave(CWave* wave) { m_pWave = wave; }
  void SetSkin(CSkinSettings* skin) { m_pSkin = skin; }
  // m_nWidth = right, m_nHeight = bottom (negative values count as 0).
  void SetClientRect(const EditorRect& rect);

  // --- Coordinates (no side effects) --------------------------------------
  // x of a frame: (frame - first) / zoom truncated toward zero, or
  // (frame - first) x -zoom when zoomed in; negative left of the view.
  int SampleToX(int64_t frame) const;
  // As SampleToX, but zoomed in a frame more than 100000 frames right (left)
  // of the first visible frame gives 100000 (-100000).
  int SampleToXClamped(int64_t frame) const;
  // The frame at column x (rounded to the nearest frame when zoomed in),
  // limited to the sound: frames - 1 and then at least 0.
  int XToSample(int64_t x) const;
  // Frames shown across the width: width x zoom, or width / -zoom.
  int64_t GetVisibleFrameCount() const;

  // --- Cursor ---------------------------------------------------------------
  // Limits frame to frames - 1 and then to at least 0, stores and returns it.
  // Thread: any (the render routine moves the cursor while playing).
  int SetCursorPosition(int64_t frame);
  int GetCursorPosition() const { return m_nCursor; }
  // One column left/right; an empty selection follows the cursor. No scroll.
  void CursorLeft();
  void CursorRight();
  // Twenty columns, scrolling when the cursor leaves the view.
  void CursorLeftFast();
  void CursorRightFast();
  void CursorToStart();
  void CursorToEnd();
  // Move to the next/previous marker or to loop 0's ends and centre the
  // view there; false when there is none.
  bool CursorToNextMarker();
  bool CursorToPreviousMarker();
  bool CursorToLoopStart();
  bool CursorToLoopEnd();
  // Scrolls so that the cursor is in the middle of the view; zoomed out the
  // first visible frame lands on a multiple of the zoom.
  void CenterOnCursor();

  // --- Selection ------------------------------------------------------------
  void NormalizeSelection();
  void SelectAll();
  // mode 0 lengthens the selection by factor, mode 1 shortens it; a factor
  // that is not a finite positive number changes nothing.
  void ScaleSelection(int mode, float factor);
  // mode 0 extends the selection to frame 0, mode 1 to the last frame.
  void SelectToEdge(int mode);
  void ExtendSelectionRight();
  void ExtendSelectionLeft();

  // --- Zoom and scroll (SampleEditorZoom.cpp) --------------------------------
  // The zoom that shows the whole sound: the smallest power of two (at most
  // 2^22) frames per column with which it fits in fewer columns than the
  // width; for a sound shorter than the view -v, the largest power of two v
  // up to 4096 pixels per frame with which it stays narrower than the view.
  // No side effects.
  int GetFitZoom() const;
  // m_nZoom = the fit value; the first visible frame is left alone.
  void ZoomToFit();
  // m_nZoom = the more zoomed-in of m_nZoom and the fit value, so the view
  // never shows more than the whole sound. No peak rebuild.
  void LimitZoomToFit();
  // One zoom step in (at most 64 pixels per frame) or out (at most 2^22
  // frames per column, and never past the fit), keeping centre in the
  // middle of the view where the view can start there; zooming out to the
  // whole sound starts the view at frame 0. Then UpdateDisplayPeaks.
  void ZoomIn(int64_t centre);
  void ZoomOut(int64_t centre);
  void ZoomInAtCursor();
  void ZoomOutAtCursor();
  // The selection fills between half and all of the view, centred, at most
  // 64 pixels per frame, the view starting no earlier than frame 0.
  // Nothing for an empty selection.
  void ZoomToSelection();
  // The amplitude zoom doubled (up to 16384) or halved (down to 1), then
  // UpdateDisplayPeaks.
  void AmpZoomIn();
  void AmpZoomOut();
  // For 0 <= f <= 1: m_nFirstFrame = (frames - 1) x f truncated, then
  // UpdateDisplayPeaks; otherwise nothing.
  void ScrollToFraction(float f);
  // m_nFirstFrame / (frames - 1); 0 for a sound of one frame or none.
  double GetScrollFraction() const;
  // Visible frames / frames, at most 1; 1 for a sound without frames.
  float GetVisibleFraction() const;

  // --- Mouse editing (SampleEditorMouse.cpp) ----------------------------------
  // Near means strictly within m_nHitTolerance pixels. No side effects.
  // The lane containing y, or the channel count when none does.
  int ChannelFromY(int y) const;
  bool HitTestAutomationPoint(int x, int y, int& channel, int& point) const;
  // The envelope's line (value = gain / 2) strictly within 8 pixels of y.
  bool HitTestAutomationLine(int x, int y, int& channel, int& frame, float& value) const;
  // A sample's point when zoomed in.
  bool HitTestSample(int x, int y, int& channel, int& frame) const;
  bool HitTestMarker(int x, int& index) const;
  // Near loop 0's start or end.
  bool HitTestLoopPoint(int x) const;
  // The channel whose horizontal marker line is near y, or -1 (also while
  // they are hidden).
  int HitTestHorizontalMarker(int y) const;

  // The mouse messages with their kMouse flags and client point. A press
  // that hits nothing starts a new selection; a move without a drag only
  // asks for a cursor. Markers and loop points stay on frames of the sound;
  // a release puts loop 0's ends back in order. The caller holds the
  // sample-data lock around moves that drag the pencil or an automation
  // point.
  MouseCursor OnLButtonDown(unsigned flags, int x, int y);
  MouseCursor OnMouseMove(unsigned flags, int x, int y);
  void OnLButtonUp(unsigned flags, int x, int y);
  MouseCursor OnRButtonDown(unsigned flags, int x, int y);
  void OnRButtonUp(unsigned flags, int x, int y);
  MouseCursor OnMButtonDown(unsigned flags, int x, int y);
  void OnMButtonUp(unsigned flags, int x, int y);
  // Double click on nothing: the span between loop 0's ends, the sound's
  // ends and the markers around x.
  void SelectAroundPoint(int x);
  // On release: the dragged selection edge moves to a zero crossing of
  // channel 0 in the direction it was dragged.
  void SnapSelection();
  // direction 0 backward, 1 forward: to the first frame whose channel-0
  // sample has the other strict sign; unchanged when there is none.
  void SnapToZeroCrossing(int& frame, int direction) const;
  // While auto-scrolling, the dragged selection edge goes to the frame now
  // under the pointer's last position.
  void DraggedEdgeFollowsPointer();
  // A marker, loop-point or automation-point drag is under way.
  bool IsItemDragActive() const;

  // --- Peak tables ------------------------------------------------------------
  // Rebuilds both cache levels from the whole sound; after every change of
  // sample data or channel layout. After a load, loaded (may be null) may
  // hold the entries the reader folded while decoding: when they are
  // complete for exactly this sound and both block sizes they are taken
  // over instead of being built again (and loaded is emptied).
  void UpdatePeakCache(CDecodePeaks* loaded = nullptr);
  // Lays out the lanes and rebuilds the per-column display peaks; after
  // every view change. Sets m_bRedraw.
  void UpdateDisplayPeaks();
  // Recomputes the lanes from m_nHeight and the channel count.
  void LayoutLanes();

  // Frames per level-1 entry and level-1 entries per level-2 entry (the
  // skin's, or the default).
  int GetPeakBlockSize1() const { return BlockSize1(); }
  int GetPeakBlockSize2() const { return BlockSize2(); }
  // Level-1 and level-2 entries held by the caches (0 when absent).
  int64_t GetPeak1EntryCount() const;
  int64_t GetPeak2EntryCount() const;

  // --- Painting (docview library) --------------------------------------------
  // Paints the whole picture into dc (the view's off-screen image) when
  // m_bRedraw is set, and clears the flag first: background, lanes,
  // selection, grid, waveform and the overlays, in the skin's colours.
  // Width and height are m_nWidth and m_nHeight. Does nothing without a
  // sound or a skin. Thread: UI only.
  void Draw(QPainter& dc);
  // The play cursor: a Playbar line across the view at frame, when the frame
  // is inside the view. The view draws it over the copied picture.
  void DrawPlayCursor(QPainter& dc, int64_t frame) const;
  // The overlays, called by Draw in this order.
  void DrawSelectionGridLines(CDrawContext& dc) const;
  void DrawLoopPoints(CDrawContext& dc) const;
  void DrawMarkers(CDrawContext& dc) const;
  void DrawHorizontalMarkers(CDrawContext& dc) const;
  // The envelope: the layer kept from an earlier paint when everything it
  // was painted from is the same, otherwise PaintVolumeAutomation.
  void DrawVolumeAutomation(CDrawContext& dc) const;
  // The envelope painted segment by segment and point by point: each
  // channel's line with its pen, then its points' squares (and the dragged
  // point's value).
  void PaintVolumeAutomation(CDrawContext& dc) const;
  // How many times the envelope's layer has been painted afresh (0 while it
  // has never been used).
  uint64_t GetEnvelopeLayerPaints() const;
  // The two curved automation segments, from dc's current point to (x, y):
  // a cosine ease and a quadratic ease-in, one line per pixel column, no
  // further than the view's right edge.
  void SmoothLineTo(CDrawContext& dc, int x, int y) const;
  void CurveLineTo(CDrawContext& dc, int x, int y) const;

  // --- Fields ---------------------------------------------------------------
  CWave* m_pWave = nullptr;
  CSkinSettings* m_pSkin = nullptr;
  int32_t m_nHeight = 0;
  int32_t m_nHitTolerance = 5;
  // Byte sizes of the two caches: 64-bit, as a 16-channel sound of 2^31
  // frames needs 4 GiB of level-1 entries.
  int64_t m_nPeak1Size = 0;
  float* m_pPeak1 = nullptr; // malloc'd {max, min} per entry and channel
  int64_t m_nPeak2Size = 0;
  float* m_pPeak2 = nullptr;
  int16_t* m_pDisplayPeaks = nullptr; // {top, bottom} per column and channel
  int32_t m_nDisplayPeakCount = 0;    // channels x width x 2, or 0
  int32_t m_bGrabScroll = 0;
  int32_t m_nGrabFrame = 0;
  uint8_t m_bDragSelStart = 0;
  uint8_t m_bDragSelStop = 0;
  int32_t m_nAutomPoint = 0;
  int32_t m_nAutomChannel = 0;
  uint8_t m_bPencil = 0;
  int32_t m_nPencilFrame = 0;
  int32_t m_nPencilChannel = 0;
  uint8_t m_bDragHMarker = 0;
  int32_t m_nHMarkerChannel = 0;
  int32_t m_nSelStartAnchor = 0;
  int32_t m_nSelStopAnchor = 0;
  uint8_t m_bNewSelection = 0;
  uint8_t m_bScrollRight = 0;
  uint8_t m_bScrollLeft = 0;
  LaneInfo m_lanes[kMaxLanes];
  int32_t m_bDragUndoSaved = 0;
  int32_t m_nFirstFrame = 0;
  std::atomic<int32_t> m_nCursor{0};
  int32_t m_nZoom = 1;
  std::atomic<int32_t> m_nSelStart{0};
  std::atomic<int32_t> m_nSelStop{0}; // start may exceed stop until normalized
  int32_t m_nAmpZoom = 1;
  int32_t m_nWidth = 0;
  uint8_t m_bRedraw = 1;
  int32_t m_nDragMarker = 0;
  uint8_t m_bShowHMarkers = 0;
  uint8_t m_bDragMarker = 0;
  uint8_t m_bDragLoopEnd = 0;
  uint8_t m_bDragLoopStart = 0;
  uint8_t m_bDragAutomPoint = 0;
  // The pointer's last x during a selection drag.
  int32_t m_nLastMouseX = 0;
  // Channel count the caches were built for: a cache built for another
  // layout is never read.
  int32_t m_nPeakChannels = 0;
  // The marker labels' measurements and layouts, kept between paints by
  // the painting code (which alone knows the type).
  mutable std::shared_ptr<CMarkerLabelCache> m_pMarkerLabels;
  // The envelope's last painted layer and what it was painted from.
  mutable std::shared_ptr<CEnvelopeLayer> m_pEnvelopeLayer;

private:
  // The zoom, with the never-expected 0 read as 1 so that no division or
  // conversion can go wrong on it.
  int32_t Zoom() const { return m_nZoom != 0 ? m_nZoom : 1; }
  int FrameCount() const;
  int ChannelCount() const;
  // Half the view's width in frames.
  int64_t HalfViewFrames() const;
  int BlockSize1() const;
  int BlockSize2() const;
  // An empty selection follows the cursor.
  void CaretFollowsCursor();
  void MoveDraggedEdge(int frame);
  bool LoopPointsLocked() const;
  bool MarkerPointsLocked() const;
  bool AutomPointsLocked() const;
  bool WavPointsLocked() const;
  bool HasLoop() const;
};
