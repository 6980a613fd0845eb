#include "dsp/ValueDlg.h"

#include <QLineEdit>

#include "dsp/DialogText.h"

using namespace dspdlg;

namespace {
// The edit is read up to this many characters.
constexpr int kValueText = 100;
}  // namespace

CValueDlg::CValueDlg(QWidget* parent) : CDialog(parent), m_pValue(Edit(this, kValueId))
{
  setWindowTitle(QStringLiteral("Value"));
  SetControlId(this, kTemplateId);
  m_pValue->setMaxLength(kValueText);
  auto* grid = new QGridLayout(this);
  grid->addWidget(Label(this, "Value:"), 0, 0);
  grid->addWidget(m_pValue, 0, 1);
  grid->addWidget(Label(this, "dB"), 0, 2);
  AddButtons(this, grid, 1, 3);
}

CValueDlg::~CValueDlg() = default;

void CValueDlg::OnInitDialog()
{
  m_pValue->setText(Format("%3.2f", m_fValue));
}

bool CValueDlg::OnOK()
{
  double value = 0.0;
  // Compared as the 32-bit float the caller receives, so that the limits
  // themselves are accepted.
  const bool number = ReadDouble(m_pValue, value);
  const float f = static_cast<float>(value);
  if (!number || !(f >= m_fMinimum && f <= m_fMaximum)) {
    Refuse("Value error");
    return false;
  }
  m_fValue = f;
  return true;
}
