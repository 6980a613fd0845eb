#pragma once

// The configuration dialog the sonogram and the 3D spectrum share: FFT size
// (a list of sixteen powers of two), length (columns or slices) and window
// type. OK refuses a length that is not above 0 with "Lenght error".
// Thread: UI only.

#include "framework/Dialog.h"

class QComboBox;
class QLineEdit;

class CSonogramConfigDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 241;
  static constexpr unsigned kFftSizeId = 1171;
  static constexpr unsigned kLengthId = 1172;
  static constexpr unsigned kWindowId = 1173;

  explicit CSonogramConfigDlg(QWidget* parent = nullptr);
  ~CSonogramConfigDlg() override;

  int m_nFftSize = 512;
  int m_nLength = 256;
  int m_nWindow = 5;

  // Runs the dialog on fftSize, length and window; on OK they take what
  // it accepted and true comes back, on Cancel they stay.
  static bool Edit(QWidget* parent, int& fftSize, int& length, int& window);

protected:
  void OnInitDialog() override;
  bool OnOK() override;

private:
  QComboBox* m_pFftSize;
  QLineEdit* m_pLength;
  QComboBox* m_pWindow;
};
