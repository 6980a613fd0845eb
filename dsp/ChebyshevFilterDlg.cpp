/*
 * Shows the filter settings as text and reads them back one by one when OK is pressed; the first
 * field refused ends the pass with false. The type takes no part in that pass, being stored at the
 * click itself.
 */
#include "dsp/ChebyshevFilterDlg.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>

#include "dsp/DialogText.h"

using namespace dspdlg;

CChebyshevFilterDlg::CChebyshevFilterDlg(QWidget* parent)
    : CDialog(parent),
      m_pTypes(new QButtonGroup(this)),
      m_pFrequency(Edit(this, kFrequencyId)),
      m_pRipple(Edit(this, kRippleId)),
      m_pPoles(Edit(this, kPolesId))
{
  setWindowTitle(QStringLiteral("Chebyshev filter"));
  SetControlId(this, kTemplateId);
  auto* grid = new QGridLayout(this);
  auto* properties = new QGroupBox(QStringLiteral("Properties"), this);
  auto* p = new QGridLayout(properties);
  AddEditRow(p, this, 0, "Frequency", m_pFrequency, "Hz");
  AddEditRow(p, this, 1, "Pole", m_pPoles);
  AddEditRow(p, this, 2, "Ripple", m_pRipple, "%");
  p->addWidget(Label(this, "Type"), 3, 0);
  p->addWidget(Radio(this, m_pTypes, "Low pass", kLowPassId, 0), 3, 1);
  p->addWidget(Radio(this, m_pTypes, "High pass", kHighPassId, 1), 4, 1);
  grid->addWidget(properties, 0, 0);
  AddButtons(this, grid, 1, 1);
  connect(m_pTypes, &QButtonGroup::idClicked, this, [this](int id) { m_nType = id; });
}

CChebyshevFilterDlg::~CChebyshevFilterDlg() = default;

void CChebyshevFilterDlg::OnInitDialog()
{
  // Folding any value but 1 to 0 guarantees that button() finds a button, as 0 and 1 are the only
  // ids in the group.
  m_nType = m_nType == 1 ? 1 : 0;
  m_pTypes->button(m_nType)->setChecked(true);
  m_pFrequency->setText(Format("%3.2f", m_fFrequency));
  m_pRipple->setText(Format("%3.2f", m_fRipple));
  m_pPoles->setText(FormatInt(m_nPoles));
}

bool CChebyshevFilterDlg::OnOK()
{
  double frequency = 0.0;
  // With m_nSampleRate at 44100, 22050 Hz is refused and 22049 Hz accepted; with 0 the upper limit
  // is 100000 Hz alone.
  if (!ReadFrequency(m_pFrequency, m_nSampleRate, frequency, 100000.0))
    return false;
  m_fFrequency = static_cast<float>(frequency);
  double ripple = 0.0;
  if (!ReadDouble(m_pRipple, ripple) || ripple < 0.0 || ripple > 1.0) {
    Refuse("Ripple error");
    return false;
  }
  m_fRipple = static_cast<float>(ripple);
  int poles = 0;
  // ReadInt clamps a value beyond int to the limits of int, which still fall outside 0 to 16.
  if (!ReadInt(m_pPoles, poles) || poles < 0 || poles > 16) {
    Refuse("Pole error");
    return false;
  }
  m_nPoles = poles;
  return true;
}
