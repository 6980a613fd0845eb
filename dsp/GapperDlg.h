#pragma once

// CGapperDlg: periodic gaps, their frequency (optionally moving to a stop
// frequency across the sound) and the fades on both sides of each gap.
// OK refuses a frequency not above 0 or above 10000 Hz ("Frequency error",
// "Frequency stop error": 0 Hz would be an endless period) and fade
// percentages outside 0..100 ("Fade percent error"); text that is no
// number counts as refused. The stop edit is live only with its box.
//
// Thread: UI only.

#include "framework/Dialog.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;

class CGapperDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 184;
  static constexpr unsigned kStartId = 1088;
  static constexpr unsigned kStopPresentId = 1118;
  static constexpr unsigned kStopId = 1097;
  static constexpr unsigned kNoneId = 1089;
  static constexpr unsigned kLinearId = 1090;
  static constexpr unsigned kExponentialId = 1093;
  static constexpr unsigned kSinusId = 1091;
  static constexpr unsigned kSquareId = 1092;
  static constexpr unsigned kCubicId = 1094;
  static constexpr unsigned kFadeInId = 1095;
  static constexpr unsigned kFadeOutId = 1096;

  explicit CGapperDlg(QWidget* parent = nullptr);
  ~CGapperDlg() override;

  float m_fStartFrequency = 0.5f;
  float m_fStopFrequency = 0.5f;
  float m_fFadeIn = 0.0f;
  float m_fFadeOut = 0.0f;
  int m_nType = 0;  // -1 none, 0..4 the fade curves
  bool m_bStopPresent = false;

protected:
  void OnInitDialog() override;
  bool OnOK() override;

private:
  QLineEdit* m_pStart;
  QCheckBox* m_pStopPresent;
  QLineEdit* m_pStop;
  QButtonGroup* m_pTypes;
  QLineEdit* m_pFadeIn;
  QLineEdit* m_pFadeOut;
};
