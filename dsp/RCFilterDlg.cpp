/*
 * Lets the user pick one of two filter types and enter a constant, both exchanged through public
 * members. OnInitDialog fills the controls from those members. The type then follows each radio
 * click straight away, while the constant is parsed and stored only when OnOK accepts it.
 */
#include "dsp/RCFilterDlg.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>

#include "dsp/DialogText.h"
#include "res/Strings.h"

using namespace dspdlg;

CRCFilterDlg::CRCFilterDlg(QWidget* parent)
    : CDialog(parent), m_pTypes(new QButtonGroup(this)), m_pConstant(Edit(this, kConstantId))
{
  setWindowTitle(QStringLiteral("RC Filter"));
  SetControlId(this, kTemplateId);
  auto* grid = new QGridLayout(this);
  auto* type = new QGroupBox(QStringLiteral("Type"), this);
  auto* t = new QGridLayout(type);
  t->addWidget(Radio(this, m_pTypes, "Low pass filter", kLowPassId, 0), 0, 0);
  t->addWidget(Radio(this, m_pTypes, "High pass filter", kHighPassId, 1), 1, 0);
  auto* constant = new QGroupBox(QStringLiteral("Time constant"), this);
  auto* c = new QGridLayout(constant);
  c->addWidget(m_pConstant, 0, 0);
  grid->addWidget(type, 0, 0);
  grid->addWidget(constant, 1, 0);
  AddButtons(this, grid, 2, 1);
  connect(m_pTypes, &QButtonGroup::idClicked, this, [this](int id) { m_nType = id; });
}

CRCFilterDlg::~CRCFilterDlg() = default;

void CRCFilterDlg::OnInitDialog()
{
  // Any value but 1 becomes 0, so the button lookup below asks only for an id the constructor gave
  // out; a type of 5 selects the low pass.
  m_nType = m_nType == 1 ? 1 : 0;
  m_pTypes->button(m_nType)->setChecked(true);
  m_pConstant->setText(Format("%3.2f", m_fConstant));
}

bool CRCFilterDlg::OnOK()
{
  double c = 0.0;
  if (!ReadDouble(m_pConstant, c) || c < 0.0 || c > 1.0) {
    Refuse("Constant error");
    return false;
  }
  m_fConstant = static_cast<float>(c);
  return true;
}
