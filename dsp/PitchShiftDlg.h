#pragma once

// CPitchShiftDlg: the simple pitch shift (pitch and length together) in
// semitones and cents, with or without interpolation. OK refuses
// semitones outside -48..48 ("Semitone error!": four octaves either way
// keeps the resampler's ratio and the new length within reach) and cents
// outside -100..100 ("Cent error!"); text that is no number too.
//
// Thread: UI only.

#include "framework/Dialog.h"

class QCheckBox;
class QLineEdit;

class CPitchShiftDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 176;
  static constexpr unsigned kSemitoneId = 1081;
  static constexpr unsigned kCentId = 1082;
  static constexpr unsigned kInterpolationId = 1063;
  static constexpr int kMaxSemitones = 48;

  explicit CPitchShiftDlg(QWidget* parent = nullptr);
  ~CPitchShiftDlg() override;

  int m_nSemitones = 12;
  int m_nCents = 0;
  bool m_bInterpolation = true;

protected:
  void OnInitDialog() override;
  bool OnOK() override;

private:
  QLineEdit* m_pSemitone;
  QLineEdit* m_pCent;
  QCheckBox* m_pInterpolation;
};
