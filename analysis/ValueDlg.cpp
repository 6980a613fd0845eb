/*
 * Edits one float as text: OnInitDialog writes m_fValue into the field, and OnOK reads it back and
 * checks it against the two limits. The caller's member changes only once the text has passed, so
 * after a refused entry or Cancel it still holds the value it came with.
 */
#include "analysis/ValueDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "platform/Numbers.h"

CValueDlg::CValueDlg(QWidget* parent) : CDialog(parent), m_pValue(new QLineEdit(this))
{
  setWindowTitle(QStringLiteral("Value"));
  SetControlId(this, kTemplateId);
  SetControlId(m_pValue, kValueId);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Value:"), this));
  row->addWidget(m_pValue);
  row->addWidget(new QLabel(QStringLiteral("dB"), this));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  SetControlId(buttons->button(QDialogButtonBox::Ok), IDOK);
  SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
  connect(buttons, &QDialogButtonBox::accepted, this, &CValueDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CValueDlg::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
}

CValueDlg::~CValueDlg() = default;

void CValueDlg::OnInitDialog()
{
  // "%g" gives up to six significant digits without trailing zeros: 3.0 shows as "3", and 0.1f as
  // "0.1" rather than its longer double expansion.
  m_pValue->setText(QString::fromStdString(platform::FormatC("%g", static_cast<double>(m_fValue))));
}

bool CValueDlg::OnOK()
{
  double value = 0.0;
  const std::string text = m_pValue->text().toStdString();
  // Both limits are themselves allowed: with the defaults, -120 and 40 pass and 40.5 is refused.
  // The comparison is made in double, before the value is narrowed to float.
  if (!platform::ParseDouble(text, value) || value < m_fMinimum || value > m_fMaximum) {
    AfxMessageBox(QString::fromStdString(platform::FormatC("Enter a number between %g and %g.",
                                                           static_cast<double>(m_fMinimum),
                                                           static_cast<double>(m_fMaximum))),
                  MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  m_fValue = static_cast<float>(value);
  return true;
}
