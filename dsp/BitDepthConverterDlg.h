#pragma once

// CBitDepthConverterDlg: the new sample width and format (8, 16, 24, 32-bit
// PCM, 32 and 64-bit float), whether the samples are requantized, and the
// dither before it. "Apply dithering" is live only with quantization, the
// dither types only with both. OK refuses the sound's own width and format
// ("Audio file is already %d bits PCM" / "... FLOAT").
//
// Thread: UI only.

#include "framework/Dialog.h"

class QButtonGroup;
class QCheckBox;

class CBitDepthConverterDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 170;
  static constexpr unsigned k8BitsId = 1042;
  static constexpr unsigned k16BitsId = 1044;
  static constexpr unsigned k24BitsId = 1043;
  static constexpr unsigned k32BitsPcmId = 1045;
  static constexpr unsigned k32BitsFloatId = 1046;
  static constexpr unsigned k64BitsFloatId = 1051;
  static constexpr unsigned kQuantizationId = 1004;
  static constexpr unsigned kDitheringId = 1005;
  static constexpr unsigned kDither1BitId = 1126;
  static constexpr unsigned kDither2BitsId = 1127;

  explicit CBitDepthConverterDlg(QWidget* parent = nullptr);
  ~CBitDepthConverterDlg() override;

  int m_nCurrentBits = 16;
  int m_nCurrentFormat = 1;
  int m_nNewBits = 16;
  int m_nNewFormat = 1;
  bool m_bQuantization = false;
  bool m_bDithering = true;
  int m_nDitheringType = 0;

protected:
  void OnInitDialog() override;
  bool OnOK() override;

private:
  void ApplyChecks();

  QButtonGroup* m_pDepths;
  QCheckBox* m_pQuantization;
  QCheckBox* m_pDithering;
  QButtonGroup* m_pTypes;
};
