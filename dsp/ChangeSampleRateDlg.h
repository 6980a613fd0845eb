#pragma once

// CChangeSampleRateDlg: the new sample rate, and how to get there: only the
// rate field, or interpolation of one of six types, with or without an
// anti-aliasing filter of three qualities (taps) when going down. With
// "only the rate" checked every processing control is greyed; otherwise
// the type buttons follow the interpolation box and the quality buttons
// the filter box.
// OK refuses a rate that is not above 0 or not below 2^31 ("Sample rate
// error!"), the current rate ("Sampling frequency is already %d Hz") and
// band-limited upsampling.
//
// Thread: UI only.

#include "framework/Dialog.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;

class CChangeSampleRateDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 160;
  static constexpr unsigned kNewRateId = 1054;
  static constexpr unsigned kCurrentRateId = 1055;
  static constexpr unsigned kJustFrequencyId = 1004;
  static constexpr unsigned kInterpolationId = 1063;
  static constexpr unsigned kFilterId = 1065;
  static constexpr unsigned kLinearId = 1064;
  static constexpr unsigned kSplineId = 1066;
  static constexpr unsigned kSecondId = 1067;
  static constexpr unsigned kThirdId = 1068;
  static constexpr unsigned kFourthId = 1069;
  static constexpr unsigned kBandLimitedId = 1070;
  static constexpr unsigned kLowQualityId = 1125;
  static constexpr unsigned kMediumQualityId = 1126;
  static constexpr unsigned kHighQualityId = 1127;

  explicit CChangeSampleRateDlg(QWidget* parent = nullptr);
  ~CChangeSampleRateDlg() override;

  int m_nNewRate = 44100;
  int m_nCurrentRate = 44100;
  bool m_bJustFrequency = false;
  bool m_bInterpolation = true;
  bool m_bFilter = true;
  int m_nType = 0;
  int m_nQuality = 100;

protected:
  void OnInitDialog() override;
  bool OnOK() override;

private:
  void ApplyEnableRules();

  QLineEdit* m_pNewRate;
  QLineEdit* m_pCurrentRate;
  QCheckBox* m_pJust;
  QCheckBox* m_pInterpolation;
  QCheckBox* m_pFilter;
  QButtonGroup* m_pTypes;
  QButtonGroup* m_pQualities;
};
