/*
 * Edits a raw export's sample format and file name in a dialog built in code. The constructor
 * makes the controls and wires them by id, OnInitDialog shows the caller's values, and OnOK stores
 * the file name last. The kFormats table serves both directions: from a clicked button to bits and
 * format, and from those back to the button to check. Format clicks write the public members at
 * once, so these can have changed even after a cancel.
 */
#include "doc/ExportBinaryDlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "doc/FileDialogs.h"

// Columns: button id, bits, format, then whether the sign and the byte-order choice apply. A
// single byte has no order, so the 8-bit row turns that group off; the float rows turn off both.
// Find rows by id, since the ids do not follow sample size (24 bits comes before 16).
const CExportBinaryDlg::CFormatButton CExportBinaryDlg::kFormats[] = {
    {k8BitsId, 8, 1, true, false},         {k16BitsId, 16, 1, true, true},
    {k24BitsId, 24, 1, false, true},       {k32BitsPcmId, 32, 1, false, true},
    {k32BitsFloatId, 32, 3, false, false}, {k64BitsFloatId, 64, 3, false, false},
};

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

  // Radio buttons exclude one another among children of one parent, so each set needs its own
  // group box; otherwise choosing a byte order would clear the sign.
  m_pSignGroup = new QGroupBox(QStringLiteral("Sign"), this);
  auto* sign = new QVBoxLayout(m_pSignGroup);
  sign->addWidget(AddRadio(m_pSignGroup, kSignedId, QStringLiteral("Signed")));
  sign->addWidget(AddRadio(m_pSignGroup, kUnsignedId, QStringLiteral("Unsigned")));
  m_pOrderGroup = new QGroupBox(QStringLiteral("Byte order"), this);
  auto* order = new QVBoxLayout(m_pOrderGroup);
  order->addWidget(AddRadio(m_pOrderGroup, kLittleEndianId, QStringLiteral("Little endian")));
  order->addWidget(AddRadio(m_pOrderGroup, kBigEndianId, QStringLiteral("Big endian")));
  auto* bitsGroup = new QGroupBox(QStringLiteral("Bit per sample"), this);
  auto* bits = new QVBoxLayout(bitsGroup);
  bits->addWidget(AddRadio(bitsGroup, k8BitsId, QStringLiteral("8 bits")));
  bits->addWidget(AddRadio(bitsGroup, k16BitsId, QStringLiteral("16 bits")));
  bits->addWidget(AddRadio(bitsGroup, k24BitsId, QStringLiteral("24 bits")));
  bits->addWidget(AddRadio(bitsGroup, k32BitsPcmId, QStringLiteral("32 bits PCM")));
  bits->addWidget(AddRadio(bitsGroup, k32BitsFloatId, QStringLiteral("32 bits float")));
  bits->addWidget(AddRadio(bitsGroup, k64BitsPcmId, QStringLiteral("64 bits PCM")));
  bits->addWidget(AddRadio(bitsGroup, k64BitsFloatId, QStringLiteral("64 bits float")));

  // The lookups need the ids that AddRadio has set above. clicked comes from the user and not from
  // setChecked, so showing the initial values does not run these handlers.
  connect(GetDlgItem<QRadioButton>(kSignedId), &QRadioButton::clicked, this, [this] { m_nSign = 0; });
  connect(GetDlgItem<QRadioButton>(kUnsignedId), &QRadioButton::clicked, this, [this] { m_nSign = 1; });
  connect(GetDlgItem<QRadioButton>(kLittleEndianId), &QRadioButton::clicked, this,
          [this] { m_nByteOrder = 2; });
  connect(GetDlgItem<QRadioButton>(kBigEndianId), &QRadioButton::clicked, this, [this] { m_nByteOrder = 3; });
  for (const CFormatButton& format : kFormats)
    connect(GetDlgItem<QRadioButton>(format.nId), &QRadioButton::clicked, this,
            [this, id = format.nId] { OnFormatButton(id); });

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  SetControlId(buttons->button(QDialogButtonBox::Ok), IDOK);
  SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
  connect(buttons, &QDialogButtonBox::accepted, this, &CExportBinaryDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CExportBinaryDlg::reject);

  auto* groups = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(m_pSignGroup);
  left->addWidget(m_pOrderGroup);
  left->addStretch(1);
  groups->addLayout(left);
  groups->addWidget(bitsGroup);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(file);
  layout->addLayout(groups);
  layout->addWidget(buttons);
}

CExportBinaryDlg::~CExportBinaryDlg() = default;

QRadioButton* CExportBinaryDlg::AddRadio(QWidget* parent, unsigned id, const QString& text)
{
  auto* button = new QRadioButton(text, parent);
  SetControlId(button, id);
  return button;
}

// Greys out the buttons only: the checked one stays checked and its member keeps its value for
// when a later format enables the group again.
void CExportBinaryDlg::EnableGroups(bool sign, bool byteOrder)
{
  for (unsigned id : {kSignedId, kUnsignedId})
    GetDlgItem(id)->setEnabled(sign);
  for (unsigned id : {kLittleEndianId, kBigEndianId})
    GetDlgItem(id)->setEnabled(byteOrder);
}

void CExportBinaryDlg::OnFormatButton(unsigned id)
{
  for (const CFormatButton& format : kFormats)
    if (format.nId == id) {
      m_nBitsPerSample = format.nBits;
      m_nFormat = format.nFormat;
      EnableGroups(format.bSign, format.bByteOrder);
    }
}

void CExportBinaryDlg::OnInitDialog()
{
  m_pFileName->setText(m_strFileName);
  // With a value other than 0 or 1 this passes false and so checks neither button; the byte order
  // below works the same way with 2 and 3.
  GetDlgItem<QRadioButton>(m_nSign == 1 ? kUnsignedId : kSignedId)->setChecked(m_nSign == 0 || m_nSign == 1);
  GetDlgItem<QRadioButton>(m_nByteOrder == 3 ? kBigEndianId : kLittleEndianId)
      ->setChecked(m_nByteOrder == 2 || m_nByteOrder == 3);
  if (m_nBitsPerSample == 64)
    m_nFormat = 3;
  for (const CFormatButton& format : kFormats) {
    // Size alone decides, except at 32 bits, which has two rows: format 3 checks the float button,
    // format 1 the PCM one. A size outside the table, say 12, checks nothing and leaves both
    // groups as they were.
    const bool match =
        format.nBits == m_nBitsPerSample && (format.nBits != 32 || format.nFormat == m_nFormat);
    if (!match)
      continue;
    GetDlgItem<QRadioButton>(format.nId)->setChecked(true);
    // setChecked emits no clicked, so OnFormatButton does not run and the groups must be set here.
    EnableGroups(format.bSign, format.bByteOrder);
  }
}

void CExportBinaryDlg::OnBrowse()
{
  CSaveDialogOptions options;
  options.strFilter = QStringLiteral("All Files (*.*)|*.*||");
  options.strFolder = FolderOf(m_pFileName->text());
  const QString path = RunSaveFileDialog(this, options);
  if (path.isEmpty())
    return;
  // OnOK compares the edit with this name to skip a second overwrite question; a different typed
  // name brings the question back.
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
  // Reached only with an accepted name, so a refused or cancelled dialog leaves the caller's file
  // name unchanged.
  m_strFileName = name;
  return true;
}
