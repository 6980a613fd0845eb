#pragma once

// CRCFilterDlg: the RC filter's type (low or high pass) and time constant
// (0 to 1: "Constant error").
// The caller sets the public members, runs the dialog and reads them back
// on OK; OK refuses a field that is not a number or out of range with its
// message, keeping the fields read before it.
//
// Thread: UI only.

#include "framework/Dialog.h"

class QButtonGroup;
class QLineEdit;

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
