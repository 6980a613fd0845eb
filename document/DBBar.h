#pragma once

// CDBBar: the channel bar down the left side of each child frame. For every
// channel lane of the waveform view it shows the dB scale of the lane at the
// current amplitude zoom ("-dB" at the silent centre, then the levels of
// 0.75, 0.5 and 0.25 of the zoomed full scale above and below it), in dark
// text for an enabled channel and grey for a disabled one, with a separator
// line between lanes.
//
// A right click records where it hit (GetClickedChannel answers which lane
// that was) and asks for the channel menu through ChannelMenuRequested; the
// view opens the menu and runs its commands.
//
// Thread: UI only.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QRect>
#include <QWidget>
#include <cstdint>

class CDBBar : public QWidget {
  Q_OBJECT

public:
  static constexpr int kMaxChannels = 16;
  static constexpr int kBarWidth = 30;
  // The "8-point Tahoma" of the bars, in pixels on a 96 dpi screen.
  static constexpr int kFontPixels = 11;

  explicit CDBBar(QWidget* parent = nullptr);

  // Channel count, the waveform view's client height and the editor's
  // amplitude zoom; repaints the bar.
  void SetInfo(int channels, int viewHeight, int ampZoom);
  // A channel's enable flag, as the view copies it from the sound.
  void SetChannelOn(int channel, bool on);
  // The lane of the last right click among count lanes, or -1 when there
  // was none or it fell outside them.
  int GetClickedChannel(int count) const;

  // The level of a lane's full scale at the amplitude zoom, in whole dB
  // truncated toward zero: 0 at 1, -6 at 2, -12 at 4, -84 at 16384.
  static int ScaleBase(int ampZoom);
  // The whole bar into painter's device, for the client rectangle client.
  void DrawBar(QPainter& painter, const QRect& client);

  QSize sizeHint() const override;

  // --- Fields ---------------------------------------------------------------
  uint8_t m_bChannelOn[kMaxChannels];
  int32_t m_nClickHeight = 0;
  int32_t m_nClickY = -1;
  int32_t m_nChannels = 0;
  int32_t m_nViewHeight = 0;
  int32_t m_nAmpZoom = 1;
  QRect m_rcLast; // client rectangle of the last paint
  QFont m_Font;
  QImage m_BackBuffer;
  QBrush m_BackBrush;
  QColor m_crBack;
  QPen m_penSeparator;

signals:
  // A right click at globalPos; m_nClickHeight and m_nClickY are set.
  void ChannelMenuRequested(const QPoint& globalPos);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
};
