#pragma once

// CExportBinaryDlg: the sample format and file of the raw binary export (no
// header, no chunk). The caller sets the members, runs the dialog and reads
// them back on OK. Each sample-format button sets the bits and the format
// and enables the sign and byte-order groups where they mean something;
// "64 bits PCM" has no encoder and does nothing. The sign and byte-order
// buttons set their member at once.
//
// The file is the name in the edit when OK is pressed (typed, or put there
// by Browse). An empty name gives "Bad file name"; an existing file is
// replaced only after the overwrite question (Browse has asked it already
// for the file it chose). Either way the dialog stays open.
//
// Thread: UI only.

#include <QString>

#include "app/framework/Dialog.h"

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QRadioButton;

class CExportBinaryDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 226;
  static constexpr unsigned kFileNameId = 1047;
  static constexpr unsigned kBrowseId = 1048;
  static constexpr unsigned kSignedId = 1038;
  static constexpr unsigned kUnsignedId = 1039;
  static constexpr unsigned kLittleEndianId = 1040;
  static constexpr unsigned kBigEndianId = 1041;
  static constexpr unsigned k8BitsId = 1042;
  static constexpr unsigned k24BitsId = 1043;
  static constexpr unsigned k16BitsId = 1044;
  static constexpr unsigned k32BitsPcmId = 1045;
  static constexpr unsigned k32BitsFloatId = 1046;
  static constexpr unsigned k64BitsPcmId = 1050;
  static constexpr unsigned k64BitsFloatId = 1051;

  explicit CExportBinaryDlg(QWidget* parent = nullptr);
  ~CExportBinaryDlg() override;

  int m_nSign = 0;      // 0 signed, 1 unsigned
  int m_nByteOrder = 2; // 2 little-endian, 3 big-endian
  int m_nBitsPerSample = 16;
  int m_nFormat = 1; // 1 integer PCM, 3 float
  QString m_strFileName;

protected:
  void OnInitDialog() override;
  bool OnOK() override;

private:
  struct CFormatButton {
    unsigned nId;
    int nBits;
    int nFormat;
    bool bSign;
    bool bByteOrder;
  };
  static const CFormatButton kFormats[];

  QRadioButton* AddRadio(QWidget* parent, unsigned id, const QString& text);
  void OnFormatButton(unsigned id);
  void EnableGroups(bool sign, bool byteOrder);
  void OnBrowse();

  QLineEdit* m_pFileName;
  QGroupBox* m_pSignGroup = nullptr;
  QGroupBox* m_pOrderGroup = nullptr;
  // The name Browse chose: its dialog asked about replacing it already.
  QString m_strConfirmed;
};
