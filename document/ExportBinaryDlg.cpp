#include "document/ExportBinaryDlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/FileDialogs.h"

CExportBinaryDlg::CExportBinaryDlg(QWidget* parent) : CDialog(parent), m_pFileName(new QLineEdit(this))
{
  setWindowTitle(QStringLiteral("Export binary file: no header, no chunk"));
  SetControlId(this, kTemplateId);
  SetControlId(m_pFileName, kFileNameId);

  auto* browse = new QPushButton(QStringLiteral("Browse"), this);
  SetControlId(browse, kBrowseId);
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  auto* file = new QHBoxLayout;
  file->addWidget(new QLabel(QStringLiteral("File name"), this));
  file->addWidget(m_pFileName, 1);
  file->addWidget(browse);

  m_pFormats =
      std::make_unique<CBinaryFormatGroups>(this, m_nSign, m_nByteOrder, m_nBitsPerSample, m_nFormat);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  SetControlId(buttons->button(QDialogButtonBox::Ok), IDOK);
  SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
  connect(buttons, &QDialogButtonBox::accepted, this, &CExportBinaryDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CExportBinaryDlg::reject);

  auto* groups = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(m_pFormats->GetSignGroup());
  left->addWidget(m_pFormats->GetOrderGroup());
  left->addStretch(1);
  groups->addLayout(left);
  groups->addWidget(m_pFormats->GetBitsGroup());
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(file);
  layout->addLayout(groups);
  layout->addWidget(buttons);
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
