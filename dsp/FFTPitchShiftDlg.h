#pragma once

// CFFTPitchShiftDlg: the settings of the FFT pitch shift: frame size (64 ..
// 4096), overlapping (8, 16, 32) and the pitch on a slider whose first half
// covers 0.5 .. 1.0 and second half 1.02 .. 2.0. The caller sets the members
// (values outside the choices are taken to the nearest), runs it and reads
// them back on OK.
//
// Thread: UI only.

#include "framework/Dialog.h"

class QComboBox;
class QLabel;
class QSlider;

class CFFTPitchShiftDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 247;
  static constexpr unsigned kFftSizeId = 1180;
  static constexpr unsigned kOverlapId = 1181;
  static constexpr unsigned kSliderId = 1182;
  static constexpr unsigned kPitchTextId = 1183;

  explicit CFFTPitchShiftDlg(QWidget* parent = nullptr);
  ~CFFTPitchShiftDlg() override;

  // The slider position of a pitch, and the pitch of a position.
  static int SliderPosition(double pitch);
  static double PitchAt(int position);

  int m_nFftSize = 256;
  int m_nOverlapping = 32;
  double m_dPitch = 1.8;

protected:
  void OnInitDialog() override;
  bool OnOK() override;

private:
  void ShowPitch();

  QComboBox* m_pFftSize;
  QComboBox* m_pOverlap;
  QSlider* m_pSlider;
  QLabel* m_pPitch;
};
