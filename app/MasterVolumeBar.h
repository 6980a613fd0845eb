#pragma once

// CMasterVolumeBar: the master volume, a dialog bar (template 219) docked
// at the left of the main window (left or right only). A vertical slider
// of 0..100 whose top (position 0) is full gain writes the main frame's
// master gain, which the render routine applies; a dB and a percent
// readout follow it. MIDI and the settings change the gain elsewhere; the
// main frame then calls UpdateFromGain so the slider follows.
//
// Thread: UI only. The gain is read by the render routine (an atomic).

#include <atomic>

#include "framework/DialogBar.h"

class QLabel;
class QSlider;

class CMasterVolumeBar : public CDialogBar {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 219;
  static constexpr unsigned kSliderId = 1131;
  static constexpr unsigned kDbLabelId = 1138;
  static constexpr unsigned kPercentLabelId = 1139;

  explicit CMasterVolumeBar(QWidget* parent = nullptr);
  ~CMasterVolumeBar() override;

  // The gain written and shown (null: nothing). Not owned. Set before
  // the bar is created, or call UpdateFromGain after.
  void SetGain(std::atomic<float>* gain) { m_pGain = gain; }
  // The slider and the readouts follow the gain.
  void UpdateFromGain();
  void UpdateLabels();

  QSlider* GetSlider() const { return m_pSlider; }
  QLabel* GetDbLabel() const { return m_pDb; }
  QLabel* GetPercentLabel() const { return m_pPercent; }

protected:
  bool OnInitDialogBar(QWidget* form) override;

private:
  // The user moved the slider.
  void OnSliderMoved(int position);

  std::atomic<float>* m_pGain = nullptr;
  QSlider* m_pSlider = nullptr;
  QLabel* m_pDb = nullptr;
  QLabel* m_pPercent = nullptr;
  bool m_bUpdating = false;
};
