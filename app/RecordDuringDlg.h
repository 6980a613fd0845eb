#pragma once

// CRecordDuringDlg: how many seconds Record > Record during records. The
// caller sets m_nDuration, runs it and reads it back on OK. A text that is
// no whole number of at least 1 gives "Value error" and the dialog stays
// open.
//
// Thread: UI only.

#include "framework/Dialog.h"

class QLineEdit;

class CRecordDuringDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 257;
  static constexpr unsigned kDurationId = 1194;

  explicit CRecordDuringDlg(QWidget* parent = nullptr);
  ~CRecordDuringDlg() override;

  int m_nDuration = 60;

protected:
  void OnInitDialog() override;
  bool OnOK() override;

private:
  QLineEdit* m_pDuration;
};
