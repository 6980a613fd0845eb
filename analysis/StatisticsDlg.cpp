/*
 * Shows the text that statistics::BuildReport makes for a range of a sound, and writes a similar
 * text to a file. The caller sets the wave, the range, the flag and the caption after
 * construction; OnInitDialog then fills the box and the title from them. The export does not copy
 * the box but builds its text anew from the same members, so m_pWave must stay valid for as long
 * as the dialog is open.
 */
#include "analysis/StatisticsDlg.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>

#include "analysis/Statistics.h"
#include "wave/Wave.h"

CStatisticsDlg::CStatisticsDlg(QWidget* parent) : CDialog(parent), m_pReport(new QPlainTextEdit(this))
{
  setWindowTitle(m_strCaption);
  SetControlId(this, kTemplateId);
  SetControlId(m_pReport, kReportId);
  m_pReport->setReadOnly(true);
  // A tab is as wide as 4 * 2 = 8 spaces: with a space of 5 pixels, 40 pixels.
  m_pReport->setTabStopDistance(4 * m_pReport->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 2);
  m_pReport->setMinimumSize(420, 380);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  auto* exportButton = new QPushButton(QStringLiteral("Export as txt"), this);
  SetControlId(ok, 1);
  SetControlId(exportButton, kExportId);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &CStatisticsDlg::accept);
  connect(exportButton, &QPushButton::clicked, this, [this] { OnExportText(); });
  auto* grid = new QGridLayout(this);
  grid->addWidget(ok, 0, 0);
  grid->setColumnStretch(1, 1);
  grid->addWidget(exportButton, 0, 2);
  grid->addWidget(m_pReport, 1, 0, 1, 3);
}

CStatisticsDlg::~CStatisticsDlg() = default;

QString CStatisticsDlg::BuildReport() const
{
  return QString::fromStdString(statistics::BuildReport(m_pWave, m_nStart, m_nEnd, m_bStatistics));
}

void CStatisticsDlg::OnInitDialog()
{
  // The box shows plain line ends; the export writes CR LF.
  m_pReport->setPlainText(BuildReport().remove(QLatin1Char('\r')));
  // Set again because the constructor could see only the default caption; the caller assigns its
  // own afterwards.
  setWindowTitle(m_strCaption);
}

bool CStatisticsDlg::ExportTo(const QString& path)
{
  std::string error;
  const std::string text = statistics::BuildExportText(m_pWave, m_nStart, m_nEnd, m_bStatistics);
  if (!statistics::ExportText(path.toStdString(), text, error)) {
    AfxMessageBox(QString::fromStdString(error));
    return false;
  }
  return true;
}

void CStatisticsDlg::OnExportText()
{
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  dialog.setNameFilters({QStringLiteral("Text file (*.txt)"), QStringLiteral("All Files (*)")});
  // "drum.wav" is proposed as "drum_wav". With no extension left in the name, the default suffix
  // makes it "drum_wav.txt".
  if (m_pWave) dialog.selectFile(QString::fromStdString(statistics::ProposedExportName(m_pWave->GetFileName())));
  if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  ExportTo(dialog.selectedFiles().front());
}
