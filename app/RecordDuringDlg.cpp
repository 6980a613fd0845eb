/*
 * Builds the dialog and carries the duration between m_nDuration and the line edit. OnInitDialog
 * writes the number as text; OnOK parses the text and stores the result only after it has passed
 * the range check, so a refused entry leaves m_nDuration as it was.
 */
#include "app/RecordDuringDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/MessageBox.h"
#include "platform/Numbers.h"

CRecordDuringDlg::CRecordDuringDlg(QWidget* parent) : CDialog(parent), m_pDuration(new QLineEdit(this))
{
  setWindowTitle(QStringLiteral("Record during"));
  SetControlId(this, kTemplateId);
  SetControlId(m_pDuration, kDurationId);

  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Duration:"), this));
  row->addWidget(m_pDuration);
  row->addWidget(new QLabel(QStringLiteral("seconds"), this));

  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  SetControlId(box->button(QDialogButtonBox::Ok), IDOK);
  SetControlId(box->button(QDialogButtonBox::Cancel), IDCANCEL);
  connect(box, &QDialogButtonBox::accepted, this, &CRecordDuringDlg::accept);
  connect(box, &QDialogButtonBox::rejected, this, &CRecordDuringDlg::reject);

  // The row was made without a parent; addLayout hands it over to this layout.
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(box);
}

CRecordDuringDlg::~CRecordDuringDlg() = default;

void CRecordDuringDlg::OnInitDialog()
{
  m_pDuration->setText(QString::fromStdString(platform::FormatC("%d", m_nDuration)));
}

bool CRecordDuringDlg::OnOK()
{
  // Read as atoi reads: leading digits count, no number is 0.
  const int duration = platform::ToInt(m_pDuration->text().toStdString());
  // "90 s" reads as 90 and passes, while "abc" and an empty text read as 0 and are refused.
  // Returning false keeps the dialog open for another try.
  if (duration < 1) {
    AfxMessageBox(QStringLiteral("Value error"), MB_OK);
    return false;
  }
  m_nDuration = duration;
  return true;
}
