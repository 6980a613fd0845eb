#pragma once

// CValueDlg: one value in dB between a minimum and a maximum (template 169,
// caption "Value", edit 1074 between "Value:" and "dB"). The caller sets
// the members, runs it and reads m_fValue on OK. The text is read in the C
// locale; a value that is not a number or lies outside the limits keeps
// the dialog open with the message "Enter a number between MIN and MAX.".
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
