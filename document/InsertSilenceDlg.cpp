/*
 * Asks for a length in seconds and one of three insertion places. OnInitDialog copies the members
 * into the controls. A radio click writes m_nPositionType immediately, but m_fLength changes only
 * after OnOK has accepted the text.
 */
#include "document/InsertSilenceDlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "framework/MessageBox.h"
#include "platform/Numbers.h"

CInsertSilenceDlg::CInsertSilenceDlg(QWidget* parent) : CDialog(parent), m_pLength(new QLineEdit(this))
{
  setWindowTitle(QStringLiteral("Insert silence"));
  SetControlId(this, kTemplateId);
  SetControlId(m_pLength, kLengthId);
  m_pLength->setMaxLength(kMaxText);

  auto* group = new QGroupBox(QStringLiteral("Properties"), this);
  auto* grid = new QGridLayout(group);
  grid->addWidget(new QLabel(QStringLiteral("Length"), group), 0, 0);
  grid->addWidget(m_pLength, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("seconds"), group), 0, 2);
  // The index joins both tables to m_pTypes and is also the value stored in m_nPositionType, so
  // reordering the entries changes what the caller reads.
  static constexpr const char* kTexts[3] = {"Insert at start", "Insert at end", "Insert at cursor"};
  static constexpr unsigned kIds[3] = {kAtStartId, kAtEndId, kAtCursorId};
  auto* buttons = new QButtonGroup(this);
  for (int i = 0; i < 3; ++i) {
    m_pTypes[i] = new QRadioButton(QString::fromLatin1(kTexts[i]), group);
    SetControlId(m_pTypes[i], kIds[i]);
    buttons->addButton(m_pTypes[i], i);
    grid->addWidget(m_pTypes[i], 1 + i, 0, 1, 3);
    // A click sets the type at once.
    connect(m_pTypes[i], &QRadioButton::clicked, this, [this, i] { m_nPositionType = i; });
  }

  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  SetControlId(box->button(QDialogButtonBox::Ok), IDOK);
  SetControlId(box->button(QDialogButtonBox::Cancel), IDCANCEL);
  connect(box, &QDialogButtonBox::accepted, this, &CInsertSilenceDlg::accept);
  connect(box, &QDialogButtonBox::rejected, this, &CInsertSilenceDlg::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(box);
}

CInsertSilenceDlg::~CInsertSilenceDlg() = default;

void CInsertSilenceDlg::OnInitDialog()
{
  // Two decimals are shown and OnOK reads this text back, so 1.234 becomes 1.23 even if the user
  // types nothing.
  m_pLength->setText(QString::fromStdString(platform::FormatC("%3.2f", static_cast<double>(m_fLength))));
  // A type outside 0 to 2 checks no button and stays in the member until one is clicked.
  if (m_nPositionType >= 0 && m_nPositionType < 3)
    m_pTypes[m_nPositionType]->setChecked(true);
}

bool CInsertSilenceDlg::OnOK()
{
  const QString text = m_pLength->text().left(kMaxText);
  const double value = platform::ToDouble(text.toStdString());
  // The C conversion reads "nan" and "inf" as numbers outside every range;
  // the locale-free one reads them as no number (0), so they are caught
  // here before they could pass as a length of 0.
  QString word = text.trimmed().toLower();
  // One leading sign is dropped so that "-inf" and "+nan" are recognised like the bare words.
  if (word.startsWith(QLatin1Char('+')) || word.startsWith(QLatin1Char('-')))
    word.remove(0, 1);
  // Testing the beginning also catches longer spellings such as "infinity" and "nan(1)".
  const bool notFinite = word.startsWith(QStringLiteral("nan")) || word.startsWith(QStringLiteral("inf"));
  // The range test is negated so that a NaN, which fails both comparisons, would be refused as
  // well. Both limits, 0 and 10000, are accepted.
  if (notFinite || !(value >= 0.0 && value <= kMostSeconds)) {
    AfxMessageBox(QStringLiteral("Value error"), MB_OK);
    return false;
  }
  m_fLength = static_cast<float>(value);
  return true;
}
