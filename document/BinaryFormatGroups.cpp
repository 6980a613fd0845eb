/*
 * Builds radio-button groups for sign, byte order and sample format and ties them to a
 * CBinaryFormat that the caller owns. The constructor binds references to its fields and connects
 * the buttons, so clicks write straight through to the caller. SelectFromMembers goes the other
 * way and has to be called to show the current values. Buttons are found again by object name, the
 * decimal text of their id. The dialog owns the widgets, and LayOut arranges them.
 */
#include "document/BinaryFormatGroups.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

const std::array<CBinaryFormatGroups::CFormatButton, 6> CBinaryFormatGroups::kFormats = {{
    {k8BitsId, 8, 1, true, false},
    {k16BitsId, 16, 1, true, true},
    {k24BitsId, 24, 1, false, true},
    {k32BitsPcmId, 32, 1, false, true},
    {k32BitsFloatId, 32, 3, false, false},
    {k64BitsFloatId, 64, 3, false, false},
}};

// The click handlers capture this, while their connections last as long as dialog, so this object
// must live for as long as its buttons can be clicked.
CBinaryFormatGroups::CBinaryFormatGroups(QWidget* dialog, CBinaryFormat& fields)
    : m_nSign(fields.m_nSign), m_nByteOrder(fields.m_nByteOrder), m_nBitsPerSample(fields.m_nBitsPerSample),
      m_nFormat(fields.m_nFormat),
      m_pSignGroup(new QGroupBox(QStringLiteral("Sign"), dialog)),
      m_pOrderGroup(new QGroupBox(QStringLiteral("Byte order"), dialog)),
      m_pBitsGroup(new QGroupBox(QStringLiteral("Bit per sample"), dialog))
{
  QRadioButton* isSigned = AddRadio(m_pSignGroup, kSignedId, "Signed");
  QRadioButton* isUnsigned = AddRadio(m_pSignGroup, kUnsignedId, "Unsigned");
  QRadioButton* little = AddRadio(m_pOrderGroup, kLittleEndianId, "Little endian");
  QRadioButton* big = AddRadio(m_pOrderGroup, kBigEndianId, "Big endian");
  QObject::connect(isSigned, &QRadioButton::clicked, dialog, [this] { m_nSign = 0; });
  QObject::connect(isUnsigned, &QRadioButton::clicked, dialog, [this] { m_nSign = 1; });
  QObject::connect(little, &QRadioButton::clicked, dialog, [this] { m_nByteOrder = 2; });
  QObject::connect(big, &QRadioButton::clicked, dialog, [this] { m_nByteOrder = 3; });

  // The buttons in the order the group shows them.
  const std::array<std::pair<unsigned, const char*>, 7> shown = {{
      {k8BitsId, "8 bits"},
      {k16BitsId, "16 bits"},
      {k24BitsId, "24 bits"},
      {k32BitsPcmId, "32 bits PCM"},
      {k32BitsFloatId, "32 bits float"},
      {k64BitsPcmId, "64 bits PCM"},
      {k64BitsFloatId, "64 bits float"},
  }};
  for (const auto& [id, text] : shown) {
    QRadioButton* button = AddRadio(m_pBitsGroup, id, text);
    // No codec reads or writes 64-bit integers: the button is shown but
    // cannot be chosen, so it never leaves the previous format in effect
    // while looking checked.
    if (id == k64BitsPcmId)
      button->setEnabled(false);
    // The handler keeps a reference to the table row, which stays valid because kFormats has
    // static storage.
    for (const CFormatButton& format : kFormats)
      if (format.nId == id)
        QObject::connect(button, &QRadioButton::clicked, dialog, [this, &format] { OnFormatButton(format); });
  }
}

QRadioButton* CBinaryFormatGroups::AddRadio(QGroupBox* group, unsigned id, const char* text)
{
  auto* button = new QRadioButton(QString::fromLatin1(text), group);
  // SelectFromMembers searches for this name, 1038 for Signed for example, so both places must
  // format the id alike.
  button->setObjectName(QString::number(id));
  // The first button of a group creates its layout and later ones are appended, so the order of
  // calls is the order shown.
  if (!group->layout())
    new QVBoxLayout(group);
  group->layout()->addWidget(button);
  return button;
}

void CBinaryFormatGroups::EnableGroups(bool sign, bool byteOrder)
{
  // The buttons are disabled one by one, not the box. Their checked state and the member behind
  // them stay as they were.
  for (QRadioButton* button : m_pSignGroup->findChildren<QRadioButton*>())
    button->setEnabled(sign);
  for (QRadioButton* button : m_pOrderGroup->findChildren<QRadioButton*>())
    button->setEnabled(byteOrder);
}

void CBinaryFormatGroups::OnFormatButton(const CFormatButton& format)
{
  m_nBitsPerSample = format.nBits;
  m_nFormat = format.nFormat;
  EnableGroups(format.bSign, format.bByteOrder);
}

void CBinaryFormatGroups::SelectFromMembers()
{
  // The result is used without a null check, so the id must belong to a button the constructor put
  // in that same group.
  auto button = [](QGroupBox* group, unsigned id) {
    return group->findChild<QRadioButton*>(QString::number(id));
  };
  if (m_nSign == 0 || m_nSign == 1)
    button(m_pSignGroup, m_nSign == 1 ? kUnsignedId : kSignedId)->setChecked(true);
  if (m_nByteOrder == 2 || m_nByteOrder == 3)
    button(m_pOrderGroup, m_nByteOrder == 3 ? kBigEndianId : kLittleEndianId)->setChecked(true);
  if (m_nBitsPerSample == 64)
    m_nFormat = 3;
  for (const CFormatButton& format : kFormats) {
    // Two rows have 32 bits, so only there the format decides: 32 with format 1 gives the PCM
    // button, 32 with format 3 the float one. The other sizes have one row each.
    const bool match =
        format.nBits == m_nBitsPerSample && (format.nBits != 32 || format.nFormat == m_nFormat);
    if (!match)
      continue;
    button(m_pBitsGroup, format.nId)->setChecked(true);
    // Needed because setChecked emits no clicked, so OnFormatButton does not run for the button
    // checked here.
    EnableGroups(format.bSign, format.bByteOrder);
  }
}

// The returned layout has no parent yet, so the caller must add it to the dialog's layout. It
// takes over above, which must not sit in another layout already.
QHBoxLayout* CBinaryFormatGroups::LayOut(QLayout* above) const
{
  auto* left = new QVBoxLayout;
  if (above)
    left->addLayout(above);
  left->addWidget(m_pSignGroup);
  left->addWidget(m_pOrderGroup);
  left->addStretch(1);
  auto* groups = new QHBoxLayout;
  groups->addLayout(left);
  groups->addWidget(m_pBitsGroup);
  return groups;
}

QHBoxLayout* CBinaryFormatGroups::FileRow(QWidget* dialog, QLineEdit* fileName,
                                          const std::function<void()>& onBrowse)
{
  fileName->setObjectName(QString::number(kFileNameId));
  auto* browse = new QPushButton(QStringLiteral("Browse"), dialog);
  browse->setObjectName(QString::number(kBrowseId));
  // Qt stores its own copy of onBrowse, so the reference may end with this call, but whatever the
  // function captures must last as long as the button can be clicked.
  QObject::connect(browse, &QPushButton::clicked, dialog, onBrowse);
  auto* file = new QHBoxLayout;
  file->addWidget(new QLabel(QStringLiteral("File name"), dialog));
  file->addWidget(fileName, 1);
  file->addWidget(browse);
  return file;
}
