/*
 * Replays the operation list of CSpectrumPicture onto an image in list order, so later operations
 * paint over earlier ones. The device context, font and pens are set up once; each operation then
 * picks its brush or pen by its object and passes on coordinates that are already whole pixels. A
 * kLineTo starts at the point the previous move or line left in the context, so the order must be
 * kept.
 */
#include "analysis/SpectrumPainter.h"

#include <QPainter>

#include "analysis/FrequencyEditorState.h"
#include "analysis/SpectrumPicture.h"
#include "document/DrawContext.h"

namespace {

// The window's drawing objects (0x00BBGGRR where given as COLORREFs).
const QColor kGrid(180, 180, 180);
const QColor kNotes(60, 60, 60);
const QColor kMarker(0, 0, 200);
const QColor kBackground(240, 248, 252);
const QColor kButtonFace(240, 240, 240);
const QColor kFill(255, 100, 100);

}  // namespace

void PaintSpectrumPicture(QImage& image, const CFrequencyEditorState& state)
{
  QPainter painter(&image);
  CDrawContext dc(painter);
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  dc.SelectFont(font);
  dc.SetBkColor(kButtonFace);
  dc.SetBkMode(CDrawContext::kOpaque);
  // The order must follow PictureOp::Object from kGridPen to kRecordPen2, since a line indexes
  // this array by its distance from kGridPen: kRecordPen1 is 6 - 2 = 4, the pen of m_records[1].
  const QPen pens[] = {CDrawContext::SolidPen(kGrid), CDrawContext::SolidPen(kNotes), CDrawContext::SolidPen(kMarker),
                       CDrawContext::SolidPen(CDrawContext::Color(state.m_records[0].colour)),
                       CDrawContext::SolidPen(CDrawContext::Color(state.m_records[1].colour)),
                       CDrawContext::SolidPen(CDrawContext::Color(state.m_records[2].colour))};
  CSpectrumPicture picture(state);
  for (const PictureOp& op : picture.DrawAll()) {
    switch (op.kind) {
    case PictureOp::kFill:
      dc.FillRect(op.x0, op.y0, op.x1, op.y1,
                  QBrush(op.object == PictureOp::kBackgroundBrush ? kBackground : kButtonFace));
      break;
    case PictureOp::kMoveTo:
      dc.MoveTo(op.x0, op.y0);
      break;
    case PictureOp::kLineTo:
      dc.SelectPen(pens[op.object - PictureOp::kGridPen]);
      dc.LineTo(op.x0, op.y0);
      break;
    case PictureOp::kText:
      dc.TextOut(op.x0, op.y0, QString::fromStdString(op.text));
      break;
    case PictureOp::kFillFrame:
      dc.FillRect(op.x0, op.y0, op.x1, op.y1, QBrush(kFill));
      // An empty rectangle gets no frame. This call takes a width and a height, while FillRect
      // above takes the far edges.
      if (op.x1 > op.x0 && op.y1 > op.y0)
        dc.Draw3dRect(op.x0, op.y0, op.x1 - op.x0, op.y1 - op.y0, Qt::black, Qt::black);
      break;
    }
  }
}
