#pragma once

// CTimeRulerBar: the bar across the top of each child frame. An overview
// strip of the whole sound with the selection (a dark bar at least one
// pixel wide) and the visible range (a bracket), and seven time labels for
// the visible range in the user's time format. Its right-button menu
// switches that format for the whole application.
//
// It also owns the time formatter that every status pane uses. The format
// is the main frame's ChildTimeFormat setting: the main frame installs a
// CTimeFormatHost through which the bar reads it and hands on the menu's
// four commands (the main frame stores the setting and refreshes every bar
// and pane). Without a host the format is kept here, 3 at the start.
//
// Thread: UI only.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <string>

#include "res/CommandIds.h"

class QMenu;

// What the time ruler needs of the main frame.
class CTimeFormatHost {
public:
  virtual ~CTimeFormatHost() = default;
  // ChildTimeFormat: 0 frames, 1 seconds, 2 minutes, 3 hours.
  virtual int GetChildTimeFormat() const = 0;
  // One of the menu commands ID_SAMPLE_DISPLAY_SAMPLE .. _TIME was chosen.
  virtual void OnTimeFormatCommand(unsigned commandId) = 0;
};

class CTimeRulerBar : public QWidget {
  Q_OBJECT

public:
  // The commands of the "Popup Time" menu, one per ChildTimeFormat.
  static constexpr unsigned kFormatCommands[4] = {ID_SAMPLE_DISPLAY_SAMPLE, ID_SAMPLE_DISPLAY_SECONDS,
                                                  ID_SAMPLE_DISPLAY_MINUTES, ID_SAMPLE_DISPLAY_TIME};
  static constexpr int kDefaultTimeFormat = 3;
  static constexpr int kDefaultLabels = 7;
  // Height of the bar: the strip, the labels below it and a margin.
  static constexpr int kBarHeight = 25;
  // The "8-point Tahoma" of the bars, in pixels on a 96 dpi screen.
  static constexpr int kFontPixels = 11;

  explicit CTimeRulerBar(QWidget* parent = nullptr);
  ~CTimeRulerBar() override;

  // --- Time texts -----------------------------------------------------------
  // frames at rate as text in format: 0 "%d" frames, 1 "%f" seconds,
  // 2 "mm:ss:mmm" (minutes not limited to 59), 3 "hh:mm:ss:mmm"; any other
  // format, or a rate below 1 for formats 1 to 3, gives " ". Parts are
  // truncated toward zero.
  static std::string FormatTime(int64_t frames, int rate, int format);
  // The same in the current ChildTimeFormat.
  static std::string FormatTime(int64_t frames, int rate);
  // The host that keeps ChildTimeFormat; null returns to the bar's own.
  static void SetTimeFormatHost(CTimeFormatHost* host);
  static int GetTimeFormat();
  // The menu command of a format and back; 0 and -1 for none.
  static unsigned CommandForFormat(int format);
  static int FormatForCommand(unsigned commandId);

  // --- State ------------------------------------------------------------------
  // The view's selection, sound length, first visible frame, zoom (frames
  // per column, or -pixels per frame) and width, and the sound's rate;
  // repaints the bar.
  void SetRange(int selStart, int selStop, int frames, int firstFrame, int zoom, int viewWidth, int rate);
  void SetLabelCount(int count);

  // The frame that label index shows: the first visible frame plus index
  // steps of the view's width (less the strip's left margin) over the
  // label count.
  int64_t GetLabelFrame(int index) const;
  // The whole bar into painter's device, for the client rectangle client.
  void DrawBar(QPainter& painter, const QRect& client);
  // The "Popup Time" menu (resource IDR_POPUP_TIME) with the current
  // format checked and each command's prompt as its status tip; its
  // commands go to the host (or set the bar's own format). Owned by parent,
  // deleted when it closes.
  QMenu* CreateTimeMenu(QWidget* parent);

  QSize sizeHint() const override;

  // --- Fields ---------------------------------------------------------------
  int m_nLabels = 0;
  QColor m_crBack;
  QFont m_Font;
  QImage m_BackBuffer; // dropped on every resize
  QBrush m_BackBrush;
  QBrush m_StripBrush;
  QBrush m_SelBrush;
  int32_t m_nSelStart = 0;
  int32_t m_nSelStop = 0;
  int32_t m_nFrames = 0;
  int32_t m_nFirstFrame = 0;
  int32_t m_nLastFrame = 0;
  int32_t m_nZoom = 1;
  int32_t m_nViewWidth = 0;
  int32_t m_nSampleRate = 44100;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  void OnTimeCommand(unsigned commandId);
};
