#pragma once

// CFrequencyEditorConfigDlg: the spectrum window's configuration (template
// 227, "Frequency Editor Configuration"): FFT or DFT, the FFT size among
// 8 .. 262144, the DFT data size, size and band, and the displayed range.
// The caller fills m_Config, runs it and reads m_Config back on OK. OK
// checks the edits in order (CheckFrequencyEditorConfig) and stays open on
// the first failure with its message.
//
// Thread: UI only.

#include "analysis/FrequencyEditorState.h"
#include "framework/Dialog.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

class CFrequencyEditorConfigDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 227;
  static constexpr unsigned kViewStartId = 1144;
  static constexpr unsigned kViewStopId = 1145;
  static constexpr unsigned kFftRadioId = 1169;
  static constexpr unsigned kFftSizeId = 1170;
  static constexpr unsigned kDftRadioId = 1168;
  static constexpr unsigned kDataSizeId = 1140;
  static constexpr unsigned kDftSizeId = 1141;
  static constexpr unsigned kDftStartId = 1142;
  static constexpr unsigned kDftStopId = 1143;

  explicit CFrequencyEditorConfigDlg(QWidget* parent = nullptr);
  ~CFrequencyEditorConfigDlg() override;

  FrequencyEditorConfig m_Config;

protected:
  void OnInitDialog() override;
  bool OnOK() override;

private:
  void ApplyFlag();

  QLineEdit* m_pViewStart;
  QLineEdit* m_pViewStop;
  QRadioButton* m_pFft;
  QRadioButton* m_pDft;
  QComboBox* m_pFftSize;
  QLineEdit* m_pDataSize;
  QLineEdit* m_pDftSize;
  QLineEdit* m_pDftStart;
  QLineEdit* m_pDftStop;
};
