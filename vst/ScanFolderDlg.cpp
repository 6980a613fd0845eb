/*
 * Asks for the scan options and folder, holding the answers in public members that the caller
 * fills beforehand. OnInitDialog copies them into the controls; afterwards each tick box writes
 * its own member at once, and the folder browser updates both the member and the path shown. Since
 * nothing waits for OK, the members may have changed after Cancel too, so the caller must check
 * the dialog's result before using them.
 */
#include "vst/ScanFolderDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "vst/RackChain.h"

CScanFolderDlg::CScanFolderDlg(QWidget* parent)
    : CDialog(parent), m_pSubdir(new QCheckBox(QStringLiteral("Scan subdirectories"), this)),
      m_pVsti(new QCheckBox(QStringLiteral("Add VST instruments (VSTi)"), this)),
      m_pAdd(new QCheckBox(QStringLiteral("Add to current list"), this)), m_pPath(new QLineEdit(this)),
      m_pChange(new QPushButton(QStringLiteral("Change"), this))
{
  setWindowTitle(QStringLiteral("Scan folder configuration"));
  SetControlId(this, kTemplateId);
  SetControlId(m_pSubdir, kSubdirId);
  SetControlId(m_pVsti, kVstiId);
  SetControlId(m_pAdd, kAddId);
  SetControlId(m_pPath, kPathId);
  SetControlId(m_pChange, kChangeId);

  // Connected before OnInitDialog sets the boxes; that is harmless, because each handler writes
  // back the value its member already holds.
  connect(m_pSubdir, &QCheckBox::toggled, this, [this](bool on) { m_bSubdir = on; });
  connect(m_pVsti, &QCheckBox::toggled, this, [this](bool on) { m_bVSTi = on; });
  connect(m_pAdd, &QCheckBox::toggled, this, [this](bool on) { m_bAdd = on; });
  connect(m_pChange, &QPushButton::clicked, this, &CScanFolderDlg::OnChange);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  SetControlId(buttons->button(QDialogButtonBox::Ok), IDOK);
  SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
  connect(buttons, &QDialogButtonBox::accepted, this, &CScanFolderDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CScanFolderDlg::reject);

  // Three columns: the tick boxes and buttons span them all, while the path row splits into label,
  // edit and button.
  auto* grid = new QGridLayout(this);
  grid->addWidget(m_pSubdir, 0, 0, 1, 3);
  grid->addWidget(m_pVsti, 1, 0, 1, 3);
  grid->addWidget(m_pAdd, 2, 0, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Path"), this), 3, 0);
  grid->addWidget(m_pPath, 3, 1);
  grid->addWidget(m_pChange, 3, 2);
  grid->addWidget(buttons, 4, 0, 1, 3);
}

CScanFolderDlg::~CScanFolderDlg() = default;

void CScanFolderDlg::OnInitDialog()
{
  m_pSubdir->setChecked(m_bSubdir);
  m_pVsti->setChecked(m_bVSTi);
  m_pAdd->setChecked(m_bAdd);
  m_pPath->setText(QString::fromStdString(m_strFolder));
}

void CScanFolderDlg::OnChange()
{
  QFileDialog dialog(this, QStringLiteral("Choose your directory :"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setDirectory(QString::fromStdString(PluginDialogFolder(m_strFolder)));
  // Cancelling or an empty choice returns early, leaving the member and the shown path as they
  // were and still in step.
  if (RunModal(dialog) != QDialog::Accepted)
    return;
  const QStringList folders = dialog.selectedFiles();
  if (folders.isEmpty() || folders.front().isEmpty())
    return;
  m_strFolder = folders.front().toStdString();
  m_pPath->setText(folders.front());
}
