#pragma once

// CValueDlg: one dB value between a minimum and a maximum, both included
// (the custom normalize, volume and truncate commands, and the spectrum
// window with limits of its own). A text that is no number or a value
// outside the limits gets "Value error" and the dialog stays open with the
// value unchanged.
//
// Thread: UI only.

#include "framework/Dialog.h"

class QLineEdit;

class CValueDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 169;
  static constexpr unsigned kValueId = 1074;

  explicit CValueDlg(QWidget* parent = nullptr);
  ~CValueDlg() override;

  float m_fValue = 3.0f;
  float m_fMinimum = -120.0f;
  float m_fMaximum = 40.0f;

protected:
  void OnInitDialog() override;
  bool OnOK() override;

private:
  QLineEdit* m_pValue;
};
