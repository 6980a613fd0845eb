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

// The format members and the file-name, browse and format control ids
// are CBinaryFormat's.
class CExportBinaryDlg : public CDialog, public CBinaryFormat {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 226;

  explicit CExportBinaryDlg(QWidget* parent = nullptr);
  ~CExportBinaryDlg() override;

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
