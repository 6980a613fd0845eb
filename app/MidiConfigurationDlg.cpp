/*
 * Lets the user pick MIDI input devices and give each command a controller number. OnInitDialog
 * fills the widgets from the members; from then on a changed selection or typed digit goes back
 * into m_bOpen or m_Commands at once, not at OK. A caller must therefore take the values only when
 * the dialog ends with OK. One edit serves all the rows, so SelectRow and UpdateCodeEdit reload it
 * whenever the row changes.
 */
#include "app/MidiConfigurationDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <climits>

#include "engine/MidiCommands.h"
#include "framework/MessageBox.h"
#include "platform/Numbers.h"

namespace {

// The text's leading integer, as the C library's atoi reads it (0 when it
// does not start with one), saturated to an int.
int ReadInteger(const std::string& text)
{
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+'))
    negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // No overflow is possible: value is at most INT_MAX before each step, and the test below stops
    // at the first digit that passes it. " -12x" gives -12, an empty text 0, and "9999999999"
    // gives INT_MAX at its tenth digit.
    value = value * 10 + (text[i] - '0');
    if (value > INT_MAX)
      return negative ? INT_MIN : INT_MAX;
  }
  return static_cast<int>(negative ? -value : value);
}

} // namespace

CMidiConfigurationDlg::CMidiConfigurationDlg(QWidget* parent)
    : CDialog(parent), m_pDevices(new QListWidget(this)), m_pCommands(new QComboBox(this)),
      m_pCode(new QLineEdit(this))
{
  setWindowTitle(QStringLiteral("Midi configuration"));
  SetControlId(this, kTemplateId);
  SetControlId(m_pDevices, kDeviceListId);
  SetControlId(m_pCommands, kCommandComboId);
  SetControlId(m_pCode, kCodeEditId);
  m_pDevices->setSelectionMode(QAbstractItemView::MultiSelection);

  auto* devices = new QGroupBox(QStringLiteral("Midi in devices"), this);
  auto* devicesLayout = new QVBoxLayout(devices);
  devicesLayout->addWidget(m_pDevices);
  auto* commands = new QGroupBox(QStringLiteral("Midi in command"), this);
  auto* commandsLayout = new QHBoxLayout(commands);
  commandsLayout->addWidget(m_pCommands, 1);
  commandsLayout->addWidget(new QLabel(QStringLiteral("Midi code (decimal)"), this));
  commandsLayout->addWidget(m_pCode);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* reset = buttons->addButton(QStringLiteral("Reset"), QDialogButtonBox::ResetRole);
  SetControlId(reset, kResetId);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CDialog::reject);
  connect(reset, &QPushButton::clicked, this, [this] { OnReset(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(devices);
  layout->addWidget(commands);
  layout->addWidget(buttons);
}

CMidiConfigurationDlg::~CMidiConfigurationDlg() = default;

// A row's index is its order of adding. OnReset uses that index to look up the engine's default,
// so rows must be added in the engine's command order. Numbers above 255 are taken here and
// refused only by OnOK.
bool CMidiConfigurationDlg::AddCommand(const char* name, int number)
{
  if (static_cast<int>(m_Commands.size()) >= kMaxCommands || !name || number < 0)
    return false;
  m_Commands.push_back({number, name});
  return true;
}

// 0 is also a valid number, so only GetCommandCount tells a missing row from a row set to 0.
int CMidiConfigurationDlg::GetCommandNumber(int k) const
{
  if (k < 0 || k >= static_cast<int>(m_Commands.size()))
    return 0;
  return m_Commands[static_cast<size_t>(k)].nNumber;
}

void CMidiConfigurationDlg::OnInitDialog()
{
  // A count of 20 is read as 16 and -1 as 0, which keeps the index inside both arrays.
  const int count = std::clamp(m_nDeviceCount, 0, kDevices);
  for (int i = 0; i < count; ++i) {
    const std::string& name = m_szDeviceNames[static_cast<size_t>(i)];
    m_pDevices->addItem(QString::fromStdString(name.substr(0, kNameLength - 1)));
    m_pDevices->item(i)->setSelected(m_bOpen[static_cast<size_t>(i)]);
  }
  for (const Row& row : m_Commands)
    m_pCommands->addItem(QString::fromStdString(row.strName));
  // The signals are connected below, after the filling, so none of the handlers runs while the
  // widgets are being set up.
  SelectRow(0);

  connect(m_pDevices, &QListWidget::itemSelectionChanged, this, [this] {
    for (int i = 0; i < m_pDevices->count() && i < kDevices; ++i)
      m_bOpen[static_cast<size_t>(i)] = m_pDevices->item(i)->isSelected();
  });
  connect(m_pCommands, &QComboBox::currentIndexChanged, this, [this](int) { UpdateCodeEdit(); });
  // textChanged fires for setText as well as for typing, and m_bShowingCode marks the text the
  // dialog puts there itself. An emptied edit stores 0.
  connect(m_pCode, &QLineEdit::textChanged, this, [this](const QString& text) {
    const int k = m_pCommands->currentIndex();
    if (m_bShowingCode || k < 0 || k >= static_cast<int>(m_Commands.size()))
      return;
    m_Commands[static_cast<size_t>(k)].nNumber = ReadInteger(text.toStdString());
  });
}

// The explicit UpdateCodeEdit is needed because setCurrentIndex emits nothing when the index stays
// the same, as when OnReset changes the number of a row 0 already selected. Without any rows the
// index becomes -1 and the edit shows "?".
void CMidiConfigurationDlg::SelectRow(int k)
{
  m_bShowingCode = true;
  m_pCommands->setCurrentIndex(k < m_pCommands->count() ? k : -1);
  m_bShowingCode = false;
  UpdateCodeEdit();
}

void CMidiConfigurationDlg::UpdateCodeEdit()
{
  const int k = m_pCommands->currentIndex();
  m_bShowingCode = true;
  if (k < 0 || k >= static_cast<int>(m_Commands.size()))
    m_pCode->setText(QStringLiteral("?"));
  else
    m_pCode->setText(QString::number(m_Commands[static_cast<size_t>(k)].nNumber));
  m_bShowingCode = false;
}

void CMidiConfigurationDlg::OnReset()
{
  m_pDevices->clearSelection();
  // Clears the flags beyond the listed devices too, which the selection handler does not reach.
  m_bOpen.fill(false);
  for (int k = 0; k < engine::kMidiCommandCount && k < static_cast<int>(m_Commands.size()); ++k)
    m_Commands[static_cast<size_t>(k)].nNumber = engine::CMidiCommandMap::GetDefault(k);
  SelectRow(0);
}

// Checks every row, since edits to rows no longer selected are kept as well. The first bad one is
// selected: with 300 in row 4, the edit shows 300 again for correction.
bool CMidiConfigurationDlg::OnOK()
{
  for (size_t k = 0; k < m_Commands.size(); ++k) {
    const Row& row = m_Commands[k];
    if (row.nNumber >= 0 && row.nNumber <= 255)
      continue;
    AfxMessageBox(QString::fromStdString(
        platform::FormatC("Midi command : %s, must be between 0 and 255", row.strName.c_str())));
    SelectRow(static_cast<int>(k));
    return false;
  }
  return true;
}
