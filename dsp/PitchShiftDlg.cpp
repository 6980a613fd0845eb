/*
 * Shows a semitone count, a cent count and an interpolation switch, and hands them back through
 * public members. OnInitDialog copies the members into the controls, so a caller sets them before
 * the dialog runs. OnOK parses and range-checks the two texts in turn; the switch is not read
 * there, because its click handler keeps the member current.
 */
#include "dsp/PitchShiftDlg.h"

#include <QCheckBox>
#include <QGroupBox>

#include "dsp/DialogText.h"

using namespace dspdlg;

CPitchShiftDlg::CPitchShiftDlg(QWidget* parent)
    : CDialog(parent),
      m_pSemitone(Edit(this, kSemitoneId)),
      m_pCent(Edit(this, kCentId)),
      m_pInterpolation(new QCheckBox(QStringLiteral("Apply interpolation"), this))
{
  setWindowTitle(QStringLiteral("Pitch shift"));
  SetControlId(this, kTemplateId);
  SetControlId(m_pInterpolation, kInterpolationId);
  auto* grid = new QGridLayout(this);
  auto* custom = new QGroupBox(QStringLiteral("Custom values"), this);
  auto* c = new QGridLayout(custom);
  c->addWidget(Label(this, "Semitone:"), 0, 0);
  c->addWidget(m_pSemitone, 0, 1);
  c->addWidget(Label(this, "Cent:"), 1, 0);
  c->addWidget(m_pCent, 1, 1);
  c->addWidget(m_pInterpolation, 2, 0, 1, 2);
  grid->addWidget(custom, 0, 0);
  AddButtons(this, grid, 1, 1);
  // Only a user's click emits clicked, so the setChecked call in OnInitDialog does not come back
  // here.
  connect(m_pInterpolation, &QCheckBox::clicked, this, [this](bool on) { m_bInterpolation = on; });
}

CPitchShiftDlg::~CPitchShiftDlg() = default;

void CPitchShiftDlg::OnInitDialog()
{
  m_pSemitone->setText(FormatInt(m_nSemitones));
  m_pCent->setText(FormatInt(m_nCents));
  m_pInterpolation->setChecked(m_bInterpolation);
}

bool CPitchShiftDlg::OnOK()
{
  int semitones = 0;
  if (!ReadInt(m_pSemitone, semitones) || semitones < -kMaxSemitones || semitones > kMaxSemitones) {
    Refuse("Semitone error!");
    return false;
  }
  // Stored before the cents are checked, so a refused cent value still leaves the new semitones in
  // place.
  m_nSemitones = semitones;
  int cents = 0;
  if (!ReadInt(m_pCent, cents) || cents < -100 || cents > 100) {
    Refuse("Cent error!");
    return false;
  }
  m_nCents = cents;
  return true;
}
