#pragma once

// The spectrum view's picture as geometry: the operations a device context
// replays to paint it (fill, move, line, text, filled and framed
// rectangle), each naming the drawing object it uses. Building the list is
// plain arithmetic on CFrequencyEditorState, so the grid, the axis passes,
// the notes grid, each record's points per display style and the marker
// are checked without a display; the Qt view only replays them.
//
// Lines follow the end-exclusive rule of width-1 pens; rectangles cover
// [left, right) x [top, bottom). Every coordinate is clamped before it
// becomes an int.
//
// Thread: any.

#include <string>
#include <vector>

class CFrequencyEditorState;
struct SpectrumRecord;

struct PictureOp {
  enum Kind {
    kFill,       // rectangle (x0, y0) - (x1, y1) with brush
    kMoveTo,     // current point (x0, y0)
    kLineTo,     // line from the current point to (x0, y0) with pen
    kText,       // text at (x0, y0), opaque
    kFillFrame,  // (x0, y0) - (x1, y1) filled with the fill brush, framed black
  };
  // Drawing objects.
  enum Object {
    kBackgroundBrush,
    kMarginBrush,
    kGridPen,
    kNotesPen,
    kMarkerPen,
    kRecordPen0,  // + record index
    kRecordPen1,
    kRecordPen2,
    kFillBrush,
  };
  Kind kind;
  Object object;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::string text;
};

class CSpectrumPicture {
public:
  explicit CSpectrumPicture(const CFrequencyEditorState& state) : m_State(state) {}

  // The whole picture: background, grid, notes grid when on, Mem 2, Mem 1,
  // the current record, the marker.
  std::vector<PictureOp> DrawAll();
  void DrawGrid();
  void DrawNotesGrid();
  void DrawRecord(int index);
  void DrawMarker();

  const std::vector<PictureOp>& Ops() const { return m_Ops; }

private:
  void Fill(PictureOp::Object brush, double l, double t, double r, double b);
  void Line(PictureOp::Object pen, double x0, double y0, double x1, double y1);
  void MoveTo(double x, double y);
  void LineTo(PictureOp::Object pen, double x, double y);
  void Text(double x, double y, std::string text);
  void FillFrame(double l, double t, double r, double b);
  void AxisLabel(double f, const std::string& text);

  const CFrequencyEditorState& m_State;
  std::vector<PictureOp> m_Ops;
};
