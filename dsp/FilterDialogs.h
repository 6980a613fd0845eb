#pragma once

// The parameter dialogs of the Effects > Filter commands: the moving
// average, RC, Chebyshev and band filters, and the high-performance FIR
// filter. The caller sets the public members, runs the dialog and reads them
// back on OK; OK refuses a field that is not a number or out of range with
// that field's message, keeping the fields read before it. With
// m_nSampleRate set (the file's rate), a frequency at or above half of it
// is a "Frequency error".
//
// Thread: UI only.

#include "framework/Dialog.h"

class QButtonGroup;
class QLineEdit;

class CMovingAverageDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 174;
  static constexpr unsigned kCountId = 1078;

  explicit CMovingAverageDlg(QWidget* parent = nullptr);
  ~CMovingAverageDlg() override;

  int m_nCount = 30;  // at least 1 ("Value error")

protected:
  void OnInitDialog() override;
  bool OnOK() override;

private:
  QLineEdit* m_pCount;
};

class CRCFilterDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 185;
  static constexpr unsigned kLowPassId = 1096;
  static constexpr unsigned kHighPassId = 1097;
  static constexpr unsigned kConstantId = 1098;

  explicit CRCFilterDlg(QWidget* parent = nullptr);
  ~CRCFilterDlg() override;

  int m_nType = 0;            // 0 low pass, 1 high pass
  float m_fConstant = 0.5f;   // 0 .. 1 ("Constant error")

protected:
  void OnInitDialog() override;
  bool OnOK() override;

private:
  QButtonGroup* m_pTypes;
  QLineEdit* m_pConstant;
};

class CChebyshevFilterDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 187;
  static constexpr unsigned kFrequencyId = 1099;
  static constexpr unsigned kRippleId = 1100;
  static constexpr unsigned kPolesId = 1101;
  static constexpr unsigned kHighPassId = 1102;
  static constexpr unsigned kLowPassId = 1103;

  explicit CChebyshevFilterDlg(QWidget* parent = nullptr);
  ~CChebyshevFilterDlg() override;

  int m_nType = 0;
  int m_nPoles = 2;             // 0 .. 16 ("Pole error")
  float m_fFrequency = 1000.0f; // 0 .. 100000 Hz ("Frequency error")
  float m_fRipple = 0.5f;       // 0 .. 1 % ("Ripple error")
  int m_nSampleRate = 0;

protected:
  void OnInitDialog() override;
  bool OnOK() override;

private:
  QButtonGroup* m_pTypes;
  QLineEdit* m_pFrequency;
  QLineEdit* m_pRipple;
  QLineEdit* m_pPoles;
};

class CBandPassDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 246;
  static constexpr unsigned kPassId = 1177;
  static constexpr unsigned kRejectId = 1178;
  static constexpr unsigned kFrequencyId = 1179;
  static constexpr unsigned kBandwidthId = 1180;
  // Widths from a third of the rate on make the filter unstable.
  static constexpr double kMaxBandwidth = 33.3;

  explicit CBandPassDlg(QWidget* parent = nullptr);
  ~CBandPassDlg() override;

  bool m_bPass = true;
  double m_dFrequency = 1000.0;  // Hz, 0 or more ("Frequency error")
  double m_dBandwidth = 10.0;    // percent, 0 .. 33.3 ("Bandwidth error")
  int m_nSampleRate = 0;

protected:
  void OnInitDialog() override;
  bool OnOK() override;

private:
  QButtonGroup* m_pTypes;
  QLineEdit* m_pFrequency;
  QLineEdit* m_pBandwidth;
};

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
