#pragma once

// CInsertSilenceDlg: the length and place of a silence to insert. The
// caller sets m_fLength (seconds) and m_nPositionType (0 at the start, 1 at
// the end, 2 at the cursor), runs it and reads them back on OK. A length
// that is not a number from 0 to 10000 gives "Value error" and the dialog
// stays open.
//
// Thread: UI only.

#include "framework/Dialog.h"

class QLineEdit;
class QRadioButton;

class CInsertSilenceDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 180;
  static constexpr unsigned kLengthId = 1082;
  static constexpr unsigned kAtStartId = 1083;
  static constexpr unsigned kAtEndId = 1084;
  static constexpr unsigned kAtCursorId = 1085;
  static constexpr int kMaxText = 256;
  static constexpr float kMostSeconds = 10000.0f;

  explicit CInsertSilenceDlg(QWidget* parent = nullptr);
  ~CInsertSilenceDlg() override;

  float m_fLength = 0.0f;
  int m_nPositionType = 0;

protected:
  void OnInitDialog() override;
  bool OnOK() override;

private:
  QLineEdit* m_pLength;
  QRadioButton* m_pTypes[3];
};
