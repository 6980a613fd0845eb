/*
 * Shows the import settings in edits and format groups, and takes them back into the members on
 * OK. OnInitDialog copies the members into the controls, so the caller has to set them before
 * running the dialog. Browse changes nothing but the file-name edit; the member follows in OnOK.
 * OnOK stores each value before testing it and stops at the first bad one with a message.
 */
#include "app/ImportBinaryDlg.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/Numbers.h"

namespace {

QString Text(int value)
{
  return QString::fromStdString(platform::FormatC("%d", value));
}

int ReadInt(const QLineEdit* edit)
{
  return platform::ToInt(edit->text().left(CImportBinaryDlg::kMaxText).toStdString());
}

} // namespace

CImportBinaryDlg::CImportBinaryDlg(QWidget* parent)
    : CDialog(parent), m_pFileName(new QLineEdit(this)), m_pRate(new QLineEdit(this)),
      m_pOffset(new QLineEdit(this)), m_pChannels(new QLineEdit(this))
{
  setWindowTitle(QStringLiteral("Import binary file"));
  SetControlId(this, kTemplateId);
  SetControlId(m_pRate, kRateId);
  SetControlId(m_pOffset, kOffsetId);
  SetControlId(m_pChannels, kChannelsId);
  // The file-name edit is left out, since a path may be longer than kMaxText.
  for (QLineEdit* edit : {m_pRate, m_pOffset, m_pChannels})
    edit->setMaxLength(kMaxText);

  QHBoxLayout* file = CBinaryFormatGroups::FileRow(this, m_pFileName, [this] { OnBrowse(); });

  auto* numbers = new QGridLayout;
  numbers->addWidget(new QLabel(QStringLiteral("Frequency"), this), 0, 0);
  numbers->addWidget(m_pRate, 0, 1);
  numbers->addWidget(new QLabel(QStringLiteral("Hz"), this), 0, 2);
  numbers->addWidget(new QLabel(QStringLiteral("Channel number"), this), 1, 0);
  numbers->addWidget(m_pChannels, 1, 1);
  numbers->addWidget(new QLabel(QStringLiteral("Start offset in file"), this), 2, 0);
  numbers->addWidget(m_pOffset, 2, 1);
  numbers->addWidget(new QLabel(QStringLiteral("Bytes"), this), 2, 2);

  // The dialog is passed twice: as the parent widget, and through its CBinaryFormat base as the
  // holder of the format members.
  m_pFormats = std::make_unique<CBinaryFormatGroups>(this, *this);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(file);
  layout->addLayout(m_pFormats->LayOut(numbers));
  layout->addWidget(MakeOkCancelButtons());
}

CImportBinaryDlg::~CImportBinaryDlg() = default;

void CImportBinaryDlg::OnInitDialog()
{
  m_pRate->setText(Text(m_nSampleRate));
  m_pOffset->setText(Text(m_nFileOffset));
  m_pChannels->setText(Text(m_nChannels));
  m_pFileName->setText(m_strFileName);
  m_pFormats->SelectFromMembers();
}

void CImportBinaryDlg::OnBrowse()
{
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({QStringLiteral("All Files (*)")});
  const QFileInfo current(m_pFileName->text());
  // With an empty edit, or a name whose folder no longer exists, the file dialog keeps its own
  // starting folder.
  if (!m_pFileName->text().isEmpty() && current.absoluteDir().exists())
    dialog.setDirectory(current.absolutePath());
  if (RunModal(dialog) != QDialog::Accepted)
    return;
  // Cancelling, or accepting without a name, leaves the text in the edit untouched.
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.front().isEmpty())
    return;
  m_pFileName->setText(files.front());
}

bool CImportBinaryDlg::OnOK()
{
  m_nFileOffset = ReadInt(m_pOffset);
  if (m_nFileOffset < 0) {
    AfxMessageBox(QStringLiteral("File Offset Error"), MB_OK);
    return false;
  }
  m_nSampleRate = ReadInt(m_pRate);
  if (m_nSampleRate <= 0) {
    AfxMessageBox(QStringLiteral("Frequency Error"), MB_OK);
    return false;
  }
  m_nChannels = ReadInt(m_pChannels);
  if (m_nChannels < 1 || m_nChannels > 16) {
    AfxMessageBox(QStringLiteral("Channel Error: bad number"), MB_OK);
    return false;
  }
  m_strFileName = m_pFileName->text();
  if (m_strFileName.isEmpty()) {
    AfxMessageBox(QStringLiteral("Bad file name"), MB_OK);
    return false;
  }
  // An offset at or past the end leaves nothing to read: the reader would
  // start again from the first byte instead.
  const QFileInfo file(m_strFileName);
  // In a file of 1000 bytes offset 999 passes and 1000 is refused; an empty file is refused even
  // at offset 0, since 0 >= 0. A path that is not an existing file skips this test, so OK accepts
  // it here.
  if (file.isFile() && m_nFileOffset >= file.size()) {
    AfxMessageBox(QStringLiteral("File Offset Error"), MB_OK);
    return false;
  }
  return true;
}
