/*
 * Lets the user set the frequency of periodic gaps, an optional stop frequency, and the shape and
 * percentages of the fades. OnInitDialog loads the controls from the public members. Clicks on the
 * fade type and the stop box update their members at once, while the four edits are checked and
 * stored in order by OnOK. The fade type is shifted by one between member and button group, so
 * both directions of that shift must stay in step.
 */
#include "dsp/GapperDlg.h"

#include <QCheckBox>
#include <QGroupBox>

#include "dsp/DialogText.h"

using namespace dspdlg;

namespace {

// Shared by the start and stop frequencies, and itself still accepted.
constexpr double kMaxFrequency = 10000.0;

// The button group ids are type + 1 (a group id of -1 means "none").
constexpr int GroupId(int type) { return type + 1; }

}  // namespace

CGapperDlg::CGapperDlg(QWidget* parent)
    : CDialog(parent),
      m_pStart(Edit(this, kStartId)),
      m_pStopPresent(new QCheckBox(QStringLiteral("Frequency stop"), this)),
      m_pStop(Edit(this, kStopId)),
      m_pTypes(new QButtonGroup(this)),
      m_pFadeIn(Edit(this, kFadeInId)),
      m_pFadeOut(Edit(this, kFadeOutId))
{
  setWindowTitle(QStringLiteral("Gapper: create periodical gap with custom fade"));
  SetControlId(this, kTemplateId);
  SetControlId(m_pStopPresent, kStopPresentId);
  auto* grid = new QGridLayout(this);
  auto* properties = new QGroupBox(QStringLiteral("Properties"), this);
  auto* p = new QGridLayout(properties);
  p->addWidget(Label(this, "Frequency"), 0, 0);
  p->addWidget(m_pStart, 0, 1);
  p->addWidget(Label(this, "Hz"), 0, 2);
  p->addWidget(m_pStopPresent, 1, 0);
  p->addWidget(m_pStop, 1, 1);
  p->addWidget(Label(this, "Hz"), 1, 2);
  grid->addWidget(properties, 0, 0);

  auto* fade = new QGroupBox(QStringLiteral("Fade"), this);
  auto* f = new QGridLayout(fade);
  f->addWidget(Radio(this, m_pTypes, "None", kNoneId, GroupId(-1)), 0, 0);
  f->addWidget(Radio(this, m_pTypes, "Linear", kLinearId, GroupId(0)), 1, 0);
  f->addWidget(Radio(this, m_pTypes, "Exponential", kExponentialId, GroupId(1)), 2, 0);
  f->addWidget(Radio(this, m_pTypes, "Sinus", kSinusId, GroupId(2)), 3, 0);
  f->addWidget(Radio(this, m_pTypes, "Square", kSquareId, GroupId(3)), 4, 0);
  f->addWidget(Radio(this, m_pTypes, "Cubic", kCubicId, GroupId(4)), 5, 0);
  f->addWidget(Label(this, "Purcent of fade in"), 0, 1);
  f->addWidget(m_pFadeIn, 0, 2);
  f->addWidget(Label(this, "%"), 0, 3);
  f->addWidget(Label(this, "Purcent of fade out"), 1, 1);
  f->addWidget(m_pFadeOut, 1, 2);
  f->addWidget(Label(this, "%"), 1, 3);
  grid->addWidget(fade, 1, 0);
  AddButtons(this, grid, 2, 1);

  // Undoes GroupId: the Exponential button has group id 2 and stores type 1, and None has id 0 and
  // stores -1.
  connect(m_pTypes, &QButtonGroup::idClicked, this, [this](int id) { m_nType = id - 1; });
  // clicked follows the user and not setChecked, so OnInitDialog has to set the stop edit's
  // enabled state itself.
  connect(m_pStopPresent, &QCheckBox::clicked, this, [this](bool on) {
    m_bStopPresent = on;
    m_pStop->setEnabled(on);
  });
}

CGapperDlg::~CGapperDlg() = default;

void CGapperDlg::OnInitDialog()
{
  // A type outside -1 .. 4 has no button, and the null test then leaves the choice unmarked and
  // the member unchanged.
  if (QAbstractButton* type = m_pTypes->button(GroupId(m_nType)))
    type->setChecked(true);
  m_pStopPresent->setChecked(m_bStopPresent);
  m_pStart->setText(Format("%3.2f", m_fStartFrequency));
  m_pStop->setText(Format("%3.2f", m_fStopFrequency));
  m_pFadeIn->setText(Format("%3.2f", m_fFadeIn));
  m_pFadeOut->setText(Format("%3.2f", m_fFadeOut));
  m_pStop->setEnabled(m_bStopPresent);
}

bool CGapperDlg::OnOK()
{
  double value = 0.0;
  // Written as a negated range so that a NaN, for which both comparisons are false, is refused
  // too.
  if (!ReadDouble(m_pStart, value) || !(value > 0.0 && value <= kMaxFrequency)) {
    Refuse("Frequency error");
    return false;
  }
  m_fStartFrequency = static_cast<float>(value);
  // The stop text is checked whether or not its box is ticked, so the preset must be in range even
  // when the edit is disabled.
  if (!ReadDouble(m_pStop, value) || !(value > 0.0 && value <= kMaxFrequency)) {
    Refuse("Frequency stop error");
    return false;
  }
  m_fStopFrequency = static_cast<float>(value);
  // Pairs each edit with its member so both fades share one check and one message. With 20 and 120
  // entered, the first pass stores 20 before the second refuses. Both 0 and 100 are accepted.
  for (auto [edit, field] : {std::pair{m_pFadeIn, &m_fFadeIn}, std::pair{m_pFadeOut, &m_fFadeOut}}) {
    if (!ReadDouble(edit, value) || !(value >= 0.0 && value <= 100.0)) {
      Refuse("Fade percent error");
      return false;
    }
    *field = static_cast<float>(value);
  }
  return true;
}
