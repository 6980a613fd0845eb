#pragma once

// The Statistics and Properties dialog: the report about a sound in a
// read-only text box, and "Export as txt" to a text file.
// Thread: UI only.

#include <QString>

#include "framework/Dialog.h"

class CWave;
class QPlainTextEdit;

class CStatisticsDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 141;
  static constexpr unsigned kReportId = 1026;
  static constexpr unsigned kExportId = 1027;

  explicit CStatisticsDlg(QWidget* parent = nullptr);
  ~CStatisticsDlg() override;

  QString BuildReport() const;
  // Button 1027: asks for a file name and writes the report there.
  void OnExportText();
  // The export itself, to a chosen path; false after "Unable to open file".
  bool ExportTo(const QString& path);

  CWave* m_pWave = nullptr;
  int m_nStart = 0;
  int m_nEnd = 0;
  bool m_bStatistics = true;
  QString m_strCaption = QStringLiteral("Statistics");

protected:
  void OnInitDialog() override;

private:
  QPlainTextEdit* m_pReport;
};
