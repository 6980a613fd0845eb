#pragma once

// CHighPerformanceFilterDlg: the FIR filter's type, quality (100, 200 or
// 500 taps) and cutoff (0 or more, below half the file's rate when
// m_nSampleRate is set: "Frequency error").
// The caller sets the public members, runs the dialog and reads them back
// on OK; OK refuses a field that is not a number or out of range with its
// message, keeping the fields read before it.
//
// Thread: UI only.

#include "framework/Dialog.h"

class QButtonGroup;
class QLineEdit;

class CHighPerformanceFilterDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 245;
  static constexpr unsigned kLowPassId = 1173;
  static constexpr unsigned kHighPassId = 1174;
  static constexpr unsigned kFrequencyId = 1175;
  static constexpr unsigned kLowQualityId = 1176;
  static constexpr unsigned kMediumQualityId = 1177;
  static constexpr unsigned kHighQualityId = 1178;

  explicit CHighPerformanceFilterDlg(QWidget* parent = nullptr);
  ~CHighPerformanceFilterDlg() override;

  int m_nType = 0;
  int m_nPrecision = 200;          // the tap count: 100, 200 or 500
  double m_dFrequency = 1000.0;    // Hz, 0 or more ("Frequency error")
  int m_nSampleRate = 0;

protected:
  void OnInitDialog() override;
  bool OnOK() override;

private:
  QButtonGroup* m_pTypes;
  QButtonGroup* m_pQualities;
  QLineEdit* m_pFrequency;
};
