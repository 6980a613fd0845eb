/*
 * Collects a target rate and the way to resample to it. The boxes and radio buttons write their
 * members at each click, while the rate is read from its edit when OK is pressed. The button ids
 * are the very values stored in m_nType and m_nQuality, so no table translates them.
 * ApplyEnableRules derives the greying from the three flags and has to run after a change to one
 * of them, which is why the box handlers and OnInitDialog end with it.
 */
#include "dsp/ChangeSampleRateDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <climits>

#include "dsp/DialogText.h"
#include "platform/Numbers.h"

using namespace dspdlg;

namespace {

// Check box counterpart of Radio and Edit: the id goes into the object name, and the checked state
// is left to OnInitDialog.
QCheckBox* Check(QWidget* parent, const char* text, unsigned id)
{
  auto* box = new QCheckBox(QString::fromLatin1(text), parent);
  box->setObjectName(QString::number(id));
  return box;
}

}  // namespace

CChangeSampleRateDlg::CChangeSampleRateDlg(QWidget* parent)
    : CDialog(parent),
      m_pNewRate(Edit(this, kNewRateId)),
      m_pCurrentRate(Edit(this, kCurrentRateId)),
      m_pJust(Check(this, "Change only the sample rate without processing", kJustFrequencyId)),
      m_pInterpolation(Check(this, "Apply interpolation", kInterpolationId)),
      m_pFilter(Check(this, "Apply anti aliasing filter (down sampling)", kFilterId)),
      m_pTypes(new QButtonGroup(this)),
      m_pQualities(new QButtonGroup(this))
{
  setWindowTitle(QStringLiteral("Change sample rate"));
  SetControlId(this, kTemplateId);
  m_pCurrentRate->setReadOnly(true);
  auto* grid = new QGridLayout(this);
  grid->addWidget(Label(this, "Current sample rate:"), 0, 0);
  grid->addWidget(m_pCurrentRate, 0, 1);
  grid->addWidget(Label(this, "Hz"), 0, 2);
  grid->addWidget(Label(this, "Change to:"), 1, 0);
  grid->addWidget(m_pNewRate, 1, 1);
  grid->addWidget(Label(this, "Hz"), 1, 2);
  grid->addWidget(m_pJust, 2, 0, 1, 3);

  auto* interpolation = new QGroupBox(QStringLiteral("Interpolation"), this);
  auto* i = new QGridLayout(interpolation);
  i->addWidget(m_pInterpolation, 0, 0);
  i->addWidget(Radio(this, m_pTypes, "Linear", kLinearId, 0), 1, 0);
  i->addWidget(Radio(this, m_pTypes, "Spline", kSplineId, 1), 2, 0);
  i->addWidget(Radio(this, m_pTypes, "Polynome 2nd degrees", kSecondId, 2), 3, 0);
  i->addWidget(Radio(this, m_pTypes, "Polynome 3th degrees", kThirdId, 3), 4, 0);
  i->addWidget(Radio(this, m_pTypes, "Polynome 4th degrees", kFourthId, 4), 5, 0);
  // The ids run from 0 to 4 and then jump to 10; OnOK tests for 10 to recognise this type, so the
  // two must change together.
  i->addWidget(Radio(this, m_pTypes, "Band limited", kBandLimitedId, 10), 6, 0);
  grid->addWidget(interpolation, 3, 0, 1, 3);

  auto* filter = new QGroupBox(QStringLiteral("Filter"), this);
  auto* f = new QGridLayout(filter);
  f->addWidget(m_pFilter, 0, 0);
  f->addWidget(Radio(this, m_pQualities, "Low quality", kLowQualityId, 100), 1, 0);
  f->addWidget(Radio(this, m_pQualities, "Medium quality", kMediumQualityId, 250), 2, 0);
  f->addWidget(Radio(this, m_pQualities, "High quality", kHighQualityId, 500), 3, 0);
  grid->addWidget(filter, 4, 0, 1, 3);
  AddButtons(this, grid, 5, 3);

  connect(m_pJust, &QCheckBox::clicked, this, [this](bool on) {
    m_bJustFrequency = on;
    ApplyEnableRules();
  });
  connect(m_pInterpolation, &QCheckBox::clicked, this, [this](bool on) {
    m_bInterpolation = on;
    ApplyEnableRules();
  });
  connect(m_pFilter, &QCheckBox::clicked, this, [this](bool on) {
    m_bFilter = on;
    ApplyEnableRules();
  });
  connect(m_pTypes, &QButtonGroup::idClicked, this, [this](int type) { m_nType = type; });
  connect(m_pQualities, &QButtonGroup::idClicked, this, [this](int quality) { m_nQuality = quality; });
}

CChangeSampleRateDlg::~CChangeSampleRateDlg() = default;

void CChangeSampleRateDlg::OnInitDialog()
{
  m_pNewRate->setText(FormatInt(m_nNewRate));
  m_pCurrentRate->setText(FormatInt(m_nCurrentRate));
  m_pJust->setChecked(m_bJustFrequency);
  m_pInterpolation->setChecked(m_bInterpolation);
  m_pFilter->setChecked(m_bFilter);
  // button() returns null for a value that no button has; then no type is checked here and m_nType
  // keeps its value.
  if (QAbstractButton* type = m_pTypes->button(m_nType))
    type->setChecked(true);
  if (QAbstractButton* quality = m_pQualities->button(m_nQuality))
    quality->setChecked(true);
  ApplyEnableRules();
}

// Greyed choices keep their checks and their members, so clearing m_bJustFrequency brings them
// back as they were.
void CChangeSampleRateDlg::ApplyEnableRules()
{
  m_pInterpolation->setEnabled(!m_bJustFrequency);
  m_pFilter->setEnabled(!m_bJustFrequency);
  for (QAbstractButton* b : m_pTypes->buttons())
    b->setEnabled(!m_bJustFrequency && m_bInterpolation);
  for (QAbstractButton* b : m_pQualities->buttons())
    b->setEnabled(!m_bJustFrequency && m_bFilter);
}

bool CChangeSampleRateDlg::OnOK()
{
  // Parsed as long long rather than with ReadInt, which clamps: 3000000000 would come back as
  // 2147483647 and pass for a rate, whereas here it is refused.
  long long rate = 0;
  // Text that is no number, and a rate no sound can carry, are refused.
  if (!platform::ParseInt(m_pNewRate->text().left(kMaxText).toStdString(), rate) || rate <= 0 ||
      rate > INT_MAX) {
    Refuse("Sample rate error!");
    return false;
  }
  // Stored ahead of the two checks below, so m_nNewRate holds the typed rate even when one of them
  // refuses it.
  m_nNewRate = static_cast<int>(rate);
  if (m_nNewRate == m_nCurrentRate) {
    AfxMessageBox(QString::fromStdString(platform::FormatC("Sampling frequency is already %d Hz", m_nNewRate)),
                  MB_OK);
    return false;
  }
  // From a current rate of 44100, band limited to 48000 is refused; to 22050 it passes, as does
  // 48000 with the interpolation box off.
  if (m_nNewRate > m_nCurrentRate && m_nType == 10 && m_bInterpolation) {
    Refuse("Band limited is just for down sampling, not for up sampling");
    return false;
  }
  return true;
}
