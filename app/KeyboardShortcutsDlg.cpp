/*
 * Edits the keys of commands in an accelerator table and moves such tables between the frame and
 * the key file. The dialog works directly on the table it was given: a change of selection fills
 * the fields from the command's entry, and a captured key or a click on a modifier box writes them
 * back through ApplyKey. Key events reaching the dialog or its controls pass through Capture
 * first. The two CAccelerator functions at the end work on a copy of the frame's table and hand it
 * back once it is accepted.
 */
#include "app/KeyboardShortcutsDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "framework/FrameWnd.h"
#include "framework/KeyMap.h"
#include "platform/Numbers.h"
#include "state/SettingsIni.h"

namespace {

// The range is tested before the cast to 16 bits: 0x10041 would otherwise be cut to 0x41 and
// judged as that key.
bool IsKnownKeyCode(int code)
{
  return code > 0 && code <= 0xFFFF && VirtualKeyToQtKey(static_cast<uint16_t>(code)) != Qt::Key_unknown;
}

QString Format(const char* format, int value)
{
  return QString::fromStdString(platform::FormatC(format, value));
}

} // namespace

// The table is held by reference and changed while the dialog is open, even if the user cancels
// later. The caller therefore passes a working copy that outlives the dialog.
CKeyboardShortcutsDlg::CKeyboardShortcutsDlg(std::vector<CShortcutCommand> commands, std::vector<res::ACCEL>& table,
                                             QWidget* parent)
    : CDialog(parent), m_Commands(std::move(commands)), m_Table(table), m_pList(new QListWidget(this)),
      m_pAlt(new QCheckBox(QStringLiteral("Alt"), this)), m_pControl(new QCheckBox(QStringLiteral("Control"), this)),
      m_pShift(new QCheckBox(QStringLiteral("Shift"), this)), m_pChar(new QLineEdit(this)),
      m_pHex(new QLineEdit(this)), m_pDecimal(new QLineEdit(this)),
      m_pCapture(new QPushButton(QStringLiteral("Next key\ntyped"), this))
{
  setWindowTitle(QStringLiteral("Keyboard shorcuts"));
  SetControlId(this, kTemplateId);
  SetControlId(m_pList, kListId);
  SetControlId(m_pAlt, kAltId);
  SetControlId(m_pControl, kControlId);
  SetControlId(m_pShift, kShiftId);
  SetControlId(m_pChar, kCharId);
  SetControlId(m_pHex, kHexId);
  SetControlId(m_pDecimal, kDecimalId);
  SetControlId(m_pCapture, kCaptureId);
  m_pChar->setReadOnly(true);
  m_pHex->setReadOnly(true);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  SetControlId(ok, IDOK);
  SetControlId(cancel, IDCANCEL);
  connect(ok, &QPushButton::clicked, this, &CKeyboardShortcutsDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CKeyboardShortcutsDlg::reject);
  connect(m_pList, &QListWidget::currentRowChanged, this, [this] { ShowSelection(); });
  // Connected to clicked, which setChecked does not emit, so ShowSelection can set the boxes
  // without writing back to the table.
  for (QCheckBox* box : {m_pAlt, m_pControl, m_pShift})
    connect(box, &QCheckBox::clicked, this, [this] { ApplyKey(); });
  // Arms one capture. Disabling the focused button would pass the focus to another control, so the
  // dialog takes it itself; that needs the focus policy set below.
  connect(m_pCapture, &QPushButton::clicked, this, [this] {
    m_bCapture = true;
    m_pCapture->setEnabled(false);
    setFocus(Qt::OtherFocusReason);
  });
  setFocusPolicy(Qt::StrongFocus);

  auto* grid = new QGridLayout(this);
  grid->addWidget(m_pList, 0, 0, 7, 1);
  grid->addWidget(m_pAlt, 0, 1);
  grid->addWidget(m_pControl, 1, 1);
  grid->addWidget(m_pShift, 2, 1);
  grid->addWidget(m_pChar, 3, 1);
  grid->addWidget(m_pHex, 3, 2);
  grid->addWidget(new QLabel(QStringLiteral("Decimal"), this), 4, 1);
  grid->addWidget(m_pDecimal, 4, 2);
  grid->addWidget(m_pCapture, 5, 1, 1, 2);
  grid->addWidget(ok, 6, 1);
  grid->addWidget(cancel, 6, 2);
  // A key typed while a control has the focus is captured too.
  for (QWidget* child : findChildren<QWidget*>())
    child->installEventFilter(this);
}

void CKeyboardShortcutsDlg::OnInitDialog()
{
  for (const CShortcutCommand& command : m_Commands)
    m_pList->addItem(QString::fromUtf8(command.pszName));
  m_pList->setCurrentRow(0);
  // Called directly too, because with an empty list the current row does not change and no signal
  // would reset the fields.
  ShowSelection();
}

// Rows match indexes in m_Commands because OnInitDialog adds the names in that order. Callers take
// a negative result as nothing to show or change, whether no row is selected or the command has no
// entry.
int CKeyboardShortcutsDlg::SelectedEntry() const
{
  const int row = m_pList->currentRow();
  if (row < 0 || row >= static_cast<int>(m_Commands.size()))
    return -1;
  return CAccelerator::FindCommand(m_Commands[static_cast<size_t>(row)].nCommand, m_Table.data(),
                                   static_cast<int>(m_Table.size()));
}

void CKeyboardShortcutsDlg::ShowKey(int key)
{
  // Code 65 shows "A", 0x41 and 65; code 13 is not printable and shows an empty character field,
  // 0x0D and 13.
  m_pChar->setText(key >= 0x20 && key < 0x7F ? QString(QChar(key)) : QString());
  m_pHex->setText(Format("0x%2.2X", key));
  m_pDecimal->setText(Format("%d", key));
}

void CKeyboardShortcutsDlg::ShowSelection()
{
  // Everything is reset first, so a command without an entry shows "Unknown" and clear boxes
  // instead of the values of the previous one.
  m_pDecimal->setText(QStringLiteral("Unknown"));
  m_pChar->clear();
  m_pHex->clear();
  for (QCheckBox* box : {m_pAlt, m_pControl, m_pShift})
    box->setChecked(false);
  const int index = SelectedEntry();
  if (index < 0)
    return;
  const res::ACCEL& entry = m_Table[static_cast<size_t>(index)];
  ShowKey(entry.key);
  m_pAlt->setChecked(entry.fVirt & res::FALT);
  m_pShift->setChecked(entry.fVirt & res::FSHIFT);
  m_pControl->setChecked(entry.fVirt & res::FCONTROL);
}

void CKeyboardShortcutsDlg::ApplyKey()
{
  const int index = SelectedEntry();
  if (index < 0)
    return;
  // Read from the field rather than from the captured key, so a number typed by hand takes effect
  // at the next click on a modifier box.
  const int key = platform::ToInt(m_pDecimal->text().toStdString());
  if (!IsKnownKeyCode(key))
    return;
  res::ACCEL& entry = m_Table[static_cast<size_t>(index)];
  entry.key = static_cast<uint16_t>(key);
  entry.fVirt = CAccelerator::MakeFlags(m_pAlt->isChecked(), m_pControl->isChecked(), m_pShift->isChecked(), true);
}

// Hooked at event() because QWidget::event turns Tab into a focus change before keyPressEvent
// would see it.
bool CKeyboardShortcutsDlg::event(QEvent* event)
{
  return Capture(event) || CDialog::event(event);
}

bool CKeyboardShortcutsDlg::eventFilter(QObject* watched, QEvent* event)
{
  return Capture(event) || CDialog::eventFilter(watched, event);
}

bool CKeyboardShortcutsDlg::Capture(QEvent* event)
{
  // Taken before focus moves (Tab) or the dialog closes (Escape, Return).
  if (m_bCapture && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Qt sends ShortcutOverride before the key press. Accepting it keeps the key from firing a
    // shortcut, so it comes back as a normal KeyPress, which is the one recorded.
    event->accept();
    if (event->type() == QEvent::ShortcutOverride)
      return true;
    const uint16_t code = QtKeyToVirtualKey(key->key(), key->modifiers());
    if (code == 0)
      return true; // a modifier alone, or a key without a code
    ShowKey(code);
    m_pCapture->setEnabled(true);
    m_bCapture = false;
    // The modifiers stored are those of the check boxes, not those held during the press: Ctrl+K
    // typed with just Alt checked stores Alt and K.
    ApplyKey();
    return true;
  }
  return false;
}

void CAccelerator::LoadKeys(CFrameWnd& frame)
{
  // The file is applied to a copy, so the frame keeps its present table when the file cannot be
  // read. Dropped entries bring up a message, but the resulting table is still installed.
  std::vector<res::ACCEL> table = frame.GetAccelerators();
  const CIniFile file("quorvane.keys");
  const CApplyResult result = ApplyKeyFile(file.GetPath(), table, IsKnownKeyCode);
  if (!result.bFileRead)
    return;
  if (result.nDropped > 0)
    AfxMessageBox(QStringLiteral("Double entry for shortcuts"), MB_OK);
  frame.SetAccelerators(std::move(table));
}

void CAccelerator::EditShortcuts(CFrameWnd& frame)
{
  std::vector<res::ACCEL> table = frame.GetAccelerators();
  const auto commands = Commands();
  CKeyboardShortcutsDlg dialog({commands.begin(), commands.end()}, table, &frame);
  if (dialog.DoModal() != IDOK)
    return;
  // A double entry discards all edits of this session: neither the frame nor the file is changed.
  if (HasDuplicates(table.data(), static_cast<int>(table.size()))) {
    AfxMessageBox(QStringLiteral("Double entry for shortcuts"), MB_OK);
    return;
  }
  // Installed before saving, so the new keys work in the running program even when the file cannot
  // be written.
  frame.SetAccelerators(table);
  if (!StoreKeyFile(CIniFile("quorvane.keys").GetPath(), table))
    AfxMessageBox(QStringLiteral("Unable to save file"), MB_OK);
}
