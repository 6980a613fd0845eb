/*
 * Edits one loop through members that the caller fills beforehand. OnInitDialog spreads them over
 * the controls, and clicks on a type, a note name or a play mode write their member at once. OnOK
 * then reads the edits again and has the last word on positions, note and play count. The note has
 * two controls: picking a name rewrites the hexadecimal edit, which is the one OnOK reads, while
 * typing there leaves the name list as it was.
 */
#include "document/LoopPropertiesDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdlib>

#include "document/LoopNote.h"
#include "platform/Numbers.h"

namespace {

QString Decimal(long long value)
{
  return QString::fromStdString(platform::FormatC("%lld", value));
}

int ReadInt(const QLineEdit* edit)
{
  return platform::ToInt(edit->text().toStdString());
}

} // namespace

CLoopPropertiesDlg::CLoopPropertiesDlg(QWidget* parent)
    : CDialog(parent), m_pStart(new QLineEdit(this)), m_pEnd(new QLineEdit(this)),
      m_pRange(new QLineEdit(this)), m_pNote(new QComboBox(this)),
      m_pNoteHex(new QLineEdit(this)), m_pTypes{},
      m_pInfinite(new QRadioButton(QStringLiteral("Inifinite"), this)),
      m_pCount(new QRadioButton(QStringLiteral("Count"), this)), m_pCountEdit(new QLineEdit(this))
{
  setWindowTitle(QStringLiteral("Loop properties"));
  SetControlId(this, kTemplateId);
  SetControlId(m_pStart, kStartId);
  SetControlId(m_pEnd, kEndId);
  SetControlId(m_pRange, kRangeId);
  SetControlId(m_pNote, kNoteComboId);
  SetControlId(m_pNoteHex, kNoteHexId);
  SetControlId(m_pInfinite, kInfiniteId);
  SetControlId(m_pCount, kCountId);
  SetControlId(m_pCountEdit, kCountEditId);

  auto* general = new QGroupBox(QStringLiteral("General"), this);
  auto* generalGrid = new QGridLayout(general);
  const std::pair<const char*, QLineEdit*> rows[] = {
      {"Start", m_pStart}, {"End", m_pEnd}, {"Range", m_pRange}};
  int row = 0;
  for (const auto& [label, edit] : rows) {
    // The edits were created as children of the dialog; a Qt layout manages children of its own
    // widget, so they move to the group box.
    edit->setParent(general);
    generalGrid->addWidget(new QLabel(QString::fromLatin1(label), general), row, 0);
    generalGrid->addWidget(edit, row, 1);
    generalGrid->addWidget(new QLabel(QStringLiteral("sample"), general), row, 2);
    ++row;
  }

  auto* advanced = new QGroupBox(QStringLiteral("Advanced"), this);
  auto* advancedGrid = new QGridLayout(advanced);
  m_pNote->setParent(advanced);
  m_pNoteHex->setParent(advanced);
  advancedGrid->addWidget(new QLabel(QStringLiteral("Note"), advanced), 0, 0);
  advancedGrid->addWidget(m_pNote, 0, 1);
  advancedGrid->addWidget(new QLabel(QStringLiteral("Midi (hexa)"), advanced), 1, 0);
  advancedGrid->addWidget(m_pNoteHex, 1, 1);
  // The order here defines the values of m_nType, because the loop below stores the index of the
  // clicked row and not its control id.
  const std::pair<unsigned, const char*> types[] = {{kForwardId, "Loop forward (normal)"},
                                                    {kAlternatingId, "Alternating loop (forward/backward)"},
                                                    {kBackwardId, "Loop backward"}};
  for (int t = 0; t < 3; ++t) {
    m_pTypes[t] = new QRadioButton(QString::fromLatin1(types[t].second), advanced);
    SetControlId(m_pTypes[t], types[t].first);
    advancedGrid->addWidget(m_pTypes[t], 2 + t, 0, 1, 2);
    connect(m_pTypes[t], &QRadioButton::clicked, this, [this, t] { m_nType = t; });
  }

  auto* type = new QGroupBox(QStringLiteral("Type"), this);
  auto* typeGrid = new QGridLayout(type);
  // Radio buttons exclude each other among siblings. A group box of their own keeps these two from
  // clearing the chosen loop type.
  m_pInfinite->setParent(type);
  m_pCount->setParent(type);
  m_pCountEdit->setParent(type);
  typeGrid->addWidget(m_pInfinite, 0, 0);
  typeGrid->addWidget(m_pCount, 1, 0);
  typeGrid->addWidget(m_pCountEdit, 1, 1);
  connect(m_pInfinite, &QRadioButton::clicked, this, &CLoopPropertiesDlg::OnInfinite);
  connect(m_pCount, &QRadioButton::clicked, this, &CLoopPropertiesDlg::OnCount);

  // Names are added in note order, so an item's index is its MIDI note; OnInitDialog and
  // OnNoteSelected depend on that.
  for (int note = 0; note < loopnote::kNamedNotes; ++note)
    m_pNote->addItem(QString::fromStdString(loopnote::NoteName(note)));
  // The activated signal comes only from a user's choice, so setCurrentIndex in OnInitDialog does
  // not write m_nNote.
  connect(m_pNote, &QComboBox::activated, this, &CLoopPropertiesDlg::OnNoteSelected);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  SetControlId(buttons->button(QDialogButtonBox::Ok), IDOK);
  SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
  connect(buttons, &QDialogButtonBox::accepted, this, &CLoopPropertiesDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CLoopPropertiesDlg::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(general);
  layout->addWidget(advanced);
  layout->addWidget(type);
  layout->addWidget(buttons);
}

CLoopPropertiesDlg::~CLoopPropertiesDlg() = default;

void CLoopPropertiesDlg::OnInitDialog()
{
  // Another type checks no button, and the member keeps its value through OK unless one is
  // clicked.
  if (m_nType >= 0 && m_nType < 3)
    m_pTypes[m_nType]->setChecked(true);
  m_pStart->setText(Decimal(m_nStart));
  m_pEnd->setText(Decimal(m_nEnd));
  // Widened before subtracting, because the distance between two ints may not fit an int. The sign
  // is dropped: 100 and 350 give 250 in either order.
  m_pRange->setText(Decimal(std::llabs(static_cast<long long>(m_nEnd) - m_nStart)));
  // For an infinite loop the count edit stays empty, which OnCount later takes as the cue to
  // propose 1.
  if (m_nPlayCount == 0) {
    m_pInfinite->setChecked(true);
    m_pCountEdit->setEnabled(false);
  } else {
    m_pCount->setChecked(true);
    m_pCountEdit->setText(Decimal(m_nPlayCount));
  }
  // Notes without a name, such as 200, leave the list without a selection and appear only as
  // hexadecimal text, here "C8".
  if (m_nNote >= 0 && m_nNote < loopnote::kNamedNotes)
    m_pNote->setCurrentIndex(m_nNote);
  else
    m_pNote->setCurrentIndex(-1);
  m_pNoteHex->setText(QString::fromStdString(loopnote::HexText(m_nNote)));
}

void CLoopPropertiesDlg::OnNoteSelected(int index)
{
  if (index < 0)
    return;
  m_nNote = index;
  m_pNoteHex->setText(QString::fromStdString(loopnote::HexText(m_nNote)));
}

void CLoopPropertiesDlg::OnInfinite()
{
  // The edit is disabled but its text is kept, so returning to Count brings the earlier number
  // back.
  m_nPlayCount = 0;
  m_pCountEdit->setEnabled(false);
}

void CLoopPropertiesDlg::OnCount()
{
  // Provisional: OnOK replaces it with the number in the edit. With 5 in the edit, clicking
  // Infinite and then Count still ends with 5.
  m_nPlayCount = 1;
  m_pCountEdit->setEnabled(true);
  if (m_pCountEdit->text().isEmpty())
    m_pCountEdit->setText(Decimal(1));
}

bool CLoopPropertiesDlg::OnOK()
{
  const int start = ReadInt(m_pStart);
  const int end = ReadInt(m_pEnd);
  if (start < 0 || end < 0) {
    AfxMessageBox(QStringLiteral("Value error"), MB_OK);
    return false;
  }
  // Stored before the note and count are checked, so a later refusal leaves the new positions in
  // the members while the dialog stays open.
  m_nStart = start;
  m_nEnd = end;
  // A negative note would be stored as a huge unsigned one.
  const long long note = loopnote::ParseHex(m_pNoteHex->text().toStdString());
  // "FF" is 255 and passes, "100" is 256 and is refused. Text without digits reads as 0 and is
  // accepted.
  if (note < 0 || note > loopnote::kMaxNote) {
    AfxMessageBox(QStringLiteral("Note error"), MB_OK);
    return false;
  }
  m_nNote = static_cast<int>(note);
  // The count is read only in this mode, so text left in the disabled edit cannot block an
  // infinite loop. A typed 0 is accepted and means infinite.
  if (m_pCount->isChecked()) {
    // A negative count would be written as an unsigned one of billions.
    const int count = ReadInt(m_pCountEdit);
    if (count < 0) {
      AfxMessageBox(QStringLiteral("Value error"), MB_OK);
      return false;
    }
    m_nPlayCount = count;
  } else {
    m_nPlayCount = 0;
  }
  return true;
}
