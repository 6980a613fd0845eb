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
#include <memory>

#include "document/BinaryFormatGroups.h"
#include "framework/Dialog.h"

class QLineEdit;

class CExportBinaryDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 226;
  static constexpr unsigned kFileNameId = 1047;
  static constexpr unsigned kBrowseId = 1048;
  static constexpr unsigned kSignedId = CBinaryFormatGroups::kSignedId;
  static constexpr unsigned kUnsignedId = CBinaryFormatGroups::kUnsignedId;
  static constexpr unsigned kLittleEndianId = CBinaryFormatGroups::kLittleEndianId;
  static constexpr unsigned kBigEndianId = CBinaryFormatGroups::kBigEndianId;
  static constexpr unsigned k8BitsId = CBinaryFormatGroups::k8BitsId;
  static constexpr unsigned k24BitsId = CBinaryFormatGroups::k24BitsId;
  static constexpr unsigned k16BitsId = CBinaryFormatGroups::k16BitsId;
  static constexpr unsigned k32BitsPcmId = CBinaryFormatGroups::k32BitsPcmId;
  static constexpr unsigned k32BitsFloatId = CBinaryFormatGroups::k32BitsFloatId;
  static constexpr unsigned k64BitsPcmId = CBinaryFormatGroups::k64BitsPcmId;
  static constexpr unsigned k64BitsFloatId = CBinaryFormatGroups::k64BitsFloatId;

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
  void OnBrowse();

  QLineEdit* m_pFileName;
  std::unique_ptr<CBinaryFormatGroups> m_pFormats;
  // The name Browse chose: its dialog asked about replacing it already.
  QString m_strConfirmed;
};
