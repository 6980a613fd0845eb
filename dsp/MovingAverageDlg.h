#pragma once

// CMovingAverageDlg: the window length of the moving-average filter, in
// frames (at least 1: "Value error").
// The caller sets the public members, runs the dialog and reads them back
// on OK; OK refuses a field that is not a number or out of range with its
// message, keeping the fields read before it.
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
