/*
 * Lets the user edit a pair of frame numbers as text and hands them back through two public
 * fields. The fields are put in ascending order and shown when the dialog opens, then parsed and
 * checked on OK. They are overwritten only when both numbers pass, so a refused entry leaves the
 * earlier pair in place.
 */
#include "document/SetSelectionRangeDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

#include "platform/Numbers.h"

// Both edits, the button box and the labels are children of the dialog, so Qt deletes them with it
// and the destructor has nothing to free.
CSetSelectionRangeDlg::CSetSelectionRangeDlg(QWidget* parent)
    : CDialog(parent), m_pStart(new QLineEdit(this)), m_pStop(new QLineEdit(this))
{
  setWindowTitle(QStringLiteral("Set selection range"));
  SetControlId(this, kTemplateId);
  SetControlId(m_pStart, kStartId);
  SetControlId(m_pStop, kStopId);
  m_pStart->setMaxLength(kMaxText);
  m_pStop->setMaxLength(kMaxText);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  SetControlId(buttons->button(QDialogButtonBox::Ok), IDOK);
  SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
  connect(buttons, &QDialogButtonBox::accepted, this, &CSetSelectionRangeDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CSetSelectionRangeDlg::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Selection start:"), this), 0, 0);
  grid->addWidget(m_pStart, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("sample"), this), 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Selection end:"), this), 1, 0);
  grid->addWidget(m_pStop, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("sample"), this), 1, 2);
  grid->addWidget(buttons, 2, 0, 1, 3);
}

CSetSelectionRangeDlg::~CSetSelectionRangeDlg() = default;

void CSetSelectionRangeDlg::OnInitDialog()
{
  // Swaps the fields themselves, not just the text: 500 and 200 are shown as 200 and 500, and stay
  // swapped even after Cancel.
  if (m_nStart > m_nStop)
    std::swap(m_nStart, m_nStop);
  m_pStart->setText(QString::fromStdString(platform::FormatC("%d", m_nStart)));
  m_pStop->setText(QString::fromStdString(platform::FormatC("%d", m_nStop)));
}

bool CSetSelectionRangeDlg::OnOK()
{
  const int start = platform::ToInt(m_pStart->text().left(kMaxText).toStdString());
  const int stop = platform::ToInt(m_pStop->text().left(kMaxText).toStdString());
  // Zero passes, and equal or reversed numbers do too: 500 and 200 typed here are stored in that
  // order, since the swap is done only at opening.
  if (start < 0 || stop < 0) {
    AfxMessageBox(QStringLiteral("Value error"), MB_OK);
    return false;
  }
  m_nStart = start;
  m_nStop = stop;
  return true;
}
