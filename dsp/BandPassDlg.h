#pragma once

// CBandPassDlg: band pass or band reject, the centre frequency (0 or more,
// below half the file's rate when m_nSampleRate is set: "Frequency
// error") and the band width in percent of the rate (0 up to, not
// including, 33.3: "Bandwidth error").
// The caller sets the public members, runs the dialog and reads them back
// on OK; OK refuses a field that is not a number or out of range with its
// message, keeping the fields read before it.
//
// Thread: UI only.

#include "framework/Dialog.h"

class QButtonGroup;
class QLineEdit;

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
