#pragma once

// CSetSelectionRangeDlg: sets the selection by frame numbers. The caller
// sets m_nStart and m_nStop, runs it and reads them back on OK. Both must
// be 0 or more ("Value error" otherwise, and the dialog stays open); their
// order and the file's end are the caller's to settle.
//
// Thread: UI only.

#include "framework/Dialog.h"

class QLineEdit;

class CSetSelectionRangeDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 173;
  static constexpr unsigned kStartId = 1077;
  static constexpr unsigned kStopId = 1078;
  // The edits hold at most this many characters.
  static constexpr int kMaxText = 256;

  explicit CSetSelectionRangeDlg(QWidget* parent = nullptr);
  ~CSetSelectionRangeDlg() override;

  int m_nStart = 0;
  int m_nStop = 0;

protected:
  void OnInitDialog() override;
  bool OnOK() override;

private:
  QLineEdit* m_pStart;
  QLineEdit* m_pStop;
};
