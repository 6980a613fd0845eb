#pragma once

// COscilloscope: a small frame window (menu 144) that draws the live
// signal 20 times a second, the input (the capture thread's blocks) or the
// output (what the render routine gave the device), as one of the five
// displays of COscilloscopeState: the waveform per channel, the panning
// fan, the flower pan, the spectrum or the scrolling sonogram.
//
// It draws from a CLiveTap, the newest block of its source with that
// block's own frame and channel counts, and never touches the sample data
// or its lock: a picture that held the lock would turn output blocks into
// silence. While the source is closed (no document playing for the output,
// no recording or monitoring for the input) it draws as for no signal.
//
// All drawing happens on timer 3100 into a back buffer of the client size
// (dropped with the sonogram image when the client is resized); the paint
// only copies it. The owner (the main frame) closes its oscilloscopes
// before the tap they read goes.
//
// Thread: UI only.

#include <QImage>
#include <QWidget>
#include <functional>

#include "analysis/OscilloscopeDisplays.h"
#include "framework/FrameWnd.h"

class CLiveTap;
class COscilloscopeClient;
class QTimer;

class COscilloscope : public CFrameWnd {
  Q_OBJECT

public:
  // sourceOpen says whether the source gives a signal now.
  COscilloscope(bool output, CLiveTap& tap, std::function<bool()> sourceOpen, QWidget* parent = nullptr);
  ~COscilloscope() override;

  // Menu 144, the caption, the client of 400 × 200 and the timer.
  bool Create(const QString& caption);

  COscilloscopeState& GetState() { return m_State; }
  bool IsOutput() const { return m_State.IsOutput(); }
  // One tick of the timer: the current display into the back buffer.
  void OnTimer();
  const QImage& GetBackBuffer() const { return m_BackBuffer; }
  // Ticks drawn so far.
  uint64_t GetTickCount() const { return m_nTicks; }
  QWidget* GetClient() const;
  QTimer* GetTimer() const { return m_pTimer; }
  // Sizes the frame so that its client is w × h.
  void SetClientSize(int w, int h);

  // Drops the back buffer and the sonogram image (a resize).
  void DropBitmaps();
  void OnMouseWheel(int delta);

private:
  void MapCommands();
  void DrawSonogram(const OscilloscopeBlock* block);

  COscilloscopeState m_State;
  CLiveTap& m_Tap;
  std::function<bool()> m_SourceOpen;
  COscilloscopeClient* m_pClient = nullptr;
  QTimer* m_pTimer = nullptr;
  QImage m_BackBuffer;
  CSonogramImage m_Sonogram;
  uint64_t m_nTicks = 0;
};

// The client: shows the back buffer, passes the wheel on.
class COscilloscopeClient : public QWidget {
  Q_OBJECT

public:
  explicit COscilloscopeClient(COscilloscope& frame);
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

private:
  COscilloscope& m_Frame;
};
