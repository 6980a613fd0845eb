#pragma once

// CChebyshevFilterDlg: the Chebyshev filter's type, cutoff (0 to 100000 Hz
// and below half the file's rate when m_nSampleRate is set: "Frequency
// error"), ripple (0 to 1 %: "Ripple error") and poles (0 to 16: "Pole
// error"), checked in that order.
// The caller sets the public members, runs the dialog and reads them back
// on OK; OK refuses a field that is not a number or out of range with its
// message, keeping the fields read before it.
//
// Thread: UI only.

#include "framework/Dialog.h"

class QButtonGroup;
class QLineEdit;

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
