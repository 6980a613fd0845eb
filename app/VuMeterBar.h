#pragma once

// CVuMeterBar: the level meter, a dialog bar (template 211) docked at the
// right of the main window. It shows one bar per channel in decibels with
// a peak-hold line and a clip indicator, from a peak array the main frame
// owns: the output peaks the render routine raises, or the input peaks
// while the input is monitored (SetLevels switches). Each paint consumes
// the peaks (CVuMeter::Step); a 70 ms timer asks for the paints. What to
// draw is engine::CVuMeter's; this class only paints it through a back
// buffer and handles the mouse: a click on a clip indicator clears it, the
// right button opens pop-up menu 204 through the main frame, whose
// commands 33400..33411 come back to OnPopupCommand.
//
// Settings: profile section "Vu Meter", keys "Scale", "Width", "Palette"
// and "Custom color".
//
// Thread: UI only. The peak array is raised by other threads (atomics).

#include <QImage>
#include <QRect>
#include <QWidget>
#include <atomic>

#include "engine/VuMeter.h"
#include "framework/DialogBar.h"

class CCmdUI;
class QTimer;

class CVuMeterBar : public CDialogBar {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 211;
  // The repaint timer (its id in the window system's numbering).
  static constexpr unsigned kTimerId = 125258;
  static constexpr int kTimerMs = 70;
  static constexpr const char* kSection = "Vu Meter";

  explicit CVuMeterBar(QWidget* parent = nullptr);
  ~CVuMeterBar() override;

  // The peaks shown (null: nothing). Not owned.
  void SetLevels(std::atomic<float>* levels) { m_pLevels = levels; }
  std::atomic<float>* GetLevels() const { return m_pLevels; }
  // The monitoring flag, for the menu's check mark. Not owned.
  void SetMonitoring(const std::atomic<bool>* monitoring) { m_pMonitoring = monitoring; }

  void ResetClip() { m_Meter.ResetClip(); }
  // The pop-up menu's commands 33400..33411 and their check marks.
  void OnPopupCommand(unsigned commandId);
  void OnUpdatePopupCommand(CCmdUI* pCmdUI) const;
  void LoadSettings();
  void SaveSettings() const;

  engine::CVuMeter& GetMeter() { return m_Meter; }
  const engine::CVuMeter& GetMeter() const { return m_Meter; }
  // The widget that paints the meter (its client area).
  QWidget* GetMeterWidget() const { return m_pView; }
  // The docking mode last given to the layout: 0x08 horizontal, 0x10
  // vertical.
  uint32_t GetLayoutMode() const { return m_nLayoutMode; }
  // The size the layout asks for: the meter's thickness across, the
  // workspace's length along (10 x 10 before the main window exists).
  QSize GetDockingSize() const;

  // The paint, into the back buffer and onto painter's device.
  void Paint(QPainter& painter);
  // Left button at a point of the meter: true when it hit a clip
  // indicator (which is then cleared).
  bool OnLeftButton(const QPoint& point);
  void OnRightButton(const QPoint& globalPosition);

protected:
  bool OnInitDialogBar(QWidget* form) override;

private:
  void BuildGradient(bool vertical, int length);
  void DropBackBuffer() { m_BackBuffer = QImage(); }
  // The layout follows a new bar width or mode.
  void Relayout();
  void ChooseCustomColor();

  engine::CVuMeter m_Meter;
  std::atomic<float>* m_pLevels = nullptr;
  const std::atomic<bool>* m_pMonitoring = nullptr;
  uint32_t m_nLayoutMode = engine::CVuMeter::kLayoutVertical;
  QRect m_rcLastClient;
  QImage m_BackBuffer;
  QImage m_Gradient;
  QWidget* m_pView = nullptr;
  QTimer* m_pTimer = nullptr;
};
