#pragma once

// CImportBinaryDlg: the file and sample format of a headerless raw file to
// import: rate, channels, bits and format, sign, byte order and the byte
// offset where the samples start. The caller sets the members, runs the
// dialog and reads them back on OK.
//
// The sample-format, sign and byte-order groups are those of the raw
// export (CBinaryFormatGroups). Browse puts the chosen file into the
// file-name edit; OK takes the name the edit holds, so what the dialog
// shows is what is imported.
//
// OK checks, in order, the offset ("File Offset Error" below 0), the rate
// ("Frequency Error" for 0 or less), the channels ("Channel Error: bad
// number" outside 1..16) and the name ("Bad file name" when empty); a
// failure keeps the dialog open with the values read so far in the
// members. Numbers are read and shown in the C locale.
//
// Thread: UI only.

#include <QString>
#include <memory>

#include "document/BinaryFormatGroups.h"
#include "framework/Dialog.h"

class QLineEdit;

// The format members and the file-name, browse and format control ids
// are CBinaryFormat's.
class CImportBinaryDlg : public CDialog, public CBinaryFormat {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 157;
  static constexpr unsigned kRateId = 1036;
  static constexpr unsigned kOffsetId = 1037;
  static constexpr unsigned kChannelsId = 1049;
  // The number edits are read up to this many characters.
  static constexpr int kMaxText = 256;

  explicit CImportBinaryDlg(QWidget* parent = nullptr);
  ~CImportBinaryDlg() override;

  int m_nSampleRate = 44100;
  int m_nFileOffset = 0; // bytes
  int m_nChannels = 1; // 1..16
  QString m_strFileName;

protected:
  void OnInitDialog() override;
  bool OnOK() override;

private:
  void OnBrowse();

  QLineEdit* m_pFileName;
  QLineEdit* m_pRate;
  QLineEdit* m_pOffset;
  QLineEdit* m_pChannels;
  std::unique_ptr<CBinaryFormatGroups> m_pFormats;
};
