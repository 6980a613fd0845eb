#pragma once

// CMp3CustomPresetDlg: picks the bit rate of the MP3 export. The caller sets
// m_nBitrate (kbit/s), runs the dialog and reads it back on OK. The list
// holds the sixteen rates of kBitrates; the entry equal to m_nBitrate is
// selected when the dialog opens (none when it is not in the list), and
// choosing an entry sets m_nBitrate at once.
//
// Thread: UI only.

#include <array>

#include "framework/Dialog.h"

class QComboBox;

class CMp3CustomPresetDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 182;
  static constexpr unsigned kBitrateId = 1087;
  static constexpr std::array<int, 16> kBitrates = {20, 24,  32,  40,  48,  56,  64,  80,
                                                    96, 112, 128, 160, 192, 224, 256, 320};

  explicit CMp3CustomPresetDlg(QWidget* parent = nullptr);
  ~CMp3CustomPresetDlg() override;

  int m_nBitrate = 128;

protected:
  void OnInitDialog() override;

private:
  QComboBox* m_pBitrate;
};
