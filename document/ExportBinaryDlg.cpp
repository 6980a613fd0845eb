/*
 * Collects a file name and a raw sample format for the export. The name travels from m_strFileName
 * into the edit and comes back only when OnOK accepts it, while m_pFormats works directly on the
 * format members this dialog inherits.
 */
#include "document/ExportBinaryDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "document/FileDialogs.h"

CExportBinaryDlg::CExportBinaryDlg(QWidget* parent) : CDialog(parent), m_pFileName(new QLineEdit(this))
{
  setWindowTitle(QStringLiteral("Export binary file: no header, no chunk"));
  SetControlId(this, kTemplateId);

  QHBoxLayout* file = CBinaryFormatGroups::FileRow(this, m_pFileName, [this] { OnBrowse(); });

  m_pFormats = std::make_unique<CBinaryFormatGroups>(this, *this);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(file);
  layout->addLayout(m_pFormats->LayOut());
  layout->addWidget(MakeOkCancelButtons());
}

CExportBinaryDlg::~CExportBinaryDlg() = default;

void CExportBinaryDlg::OnInitDialog()
{
  m_pFileName->setText(m_strFileName);
  m_pFormats->SelectFromMembers();
}

void CExportBinaryDlg::OnBrowse()
{
  CSaveDialogOptions options;
  options.strFilter = QStringLiteral("All Files (*.*)|*.*||");
  options.strFolder = FolderOf(m_pFileName->text());
  const QString path = RunSaveFileDialog(this, options);
  if (path.isEmpty())
    return;
  // Lets OnOK skip a second overwrite question for this exact name; once the text is edited the
  // two differ and OnOK asks again.
  m_strConfirmed = path;
  m_pFileName->setText(path);
}

bool CExportBinaryDlg::OnOK()
{
  const QString name = m_pFileName->text();
  if (name.isEmpty()) {
    AfxMessageBox(QStringLiteral("Bad file name"), MB_OK);
    return false;
  }
  if (name != m_strConfirmed && !ConfirmOverwrite(name))
    return false;
  m_strFileName = name;
  return true;
}
