/*
 * Builds the parameter dialogs for the moving average, RC, Chebyshev, band and FIR filters from a
 * few shared helpers, and moves their values between public members and controls. OnInitDialog
 * copies the members into the controls, so a caller must set them before running the dialog. Radio
 * buttons write their member at the click, while edit text reaches its member in OnOK, after a
 * range check. A failed check calls Refuse with a message and returns false. No filter runs here:
 * the members are the only result.
 */
#include "dsp/FilterDialogs.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "dsp/DialogText.h"
#include "res/Strings.h"

using dspdlg::Format;
using dspdlg::FormatInt;
using dspdlg::ReadDouble;
using dspdlg::ReadInt;
using dspdlg::Refuse;

namespace {

// OK and Cancel under the controls of dialog.
void AddButtons(CDialog* dialog, QGridLayout* grid, int row, int columns)
{
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  // The object name carries the control id as decimal text, just as Radio and Edit do it, so the
  // standard buttons can be looked up by id like the other controls.
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(IDOK));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(IDCANCEL));
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &CDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &CDialog::reject);
  grid->addWidget(buttons, row, 0, 1, columns);
}

// The code is what idClicked later delivers and what the group's button(code) looks up, so it has
// to agree with the values the dialog's member takes. The id is a separate number that only names
// the widget: the RC dialog's low pass button has id 1096 but code 0.
QRadioButton* Radio(QWidget* parent, QButtonGroup* group, const char* text, unsigned id, int code)
{
  auto* button = new QRadioButton(QString::fromLatin1(text), parent);
  button->setObjectName(QString::number(id));
  group->addButton(button, code);
  return button;
}

// Called from the constructors' initialiser lists, where the CDialog base is already built and can
// serve as the parent. The length cap applies to typed text and to setText alike.
QLineEdit* Edit(QWidget* parent, unsigned id)
{
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::number(id));
  edit->setMaxLength(dspdlg::kMaxText);
  return edit;
}

QLabel* Label(QWidget* parent, const char* text)
{
  return new QLabel(QString::fromLatin1(text), parent);
}

bool AtOrAboveHalf(double hz, int rate)
{
  return rate > 0 && hz >= rate / 2.0;
}

}  // namespace

// --- Moving average ---------------------------------------------------------------

CMovingAverageDlg::CMovingAverageDlg(QWidget* parent) : CDialog(parent), m_pCount(Edit(this, kCountId))
{
  setWindowTitle(QStringLiteral("Moving average filter"));
  SetControlId(this, kTemplateId);
  auto* grid = new QGridLayout(this);
  // The controls start as children of the dialog, and adding them to the group box's layout moves
  // them under the box. Qt's parent tree owns them throughout, which is why the destructor has
  // nothing to delete.
  auto* value = new QGroupBox(QStringLiteral("Value"), this);
  auto* v = new QGridLayout(value);
  v->addWidget(Label(this, "Average on"), 0, 0);
  v->addWidget(m_pCount, 0, 1);
  v->addWidget(Label(this, "Sample"), 0, 2);
  grid->addWidget(value, 0, 0);
  AddButtons(this, grid, 1, 1);
}

CMovingAverageDlg::~CMovingAverageDlg() = default;

void CMovingAverageDlg::OnInitDialog()
{
  m_pCount->setText(FormatInt(m_nCount));
}

// The text is parsed into a local, so a refused entry leaves m_nCount as it was. The range test
// runs only after a successful read, and 1 is the smallest count accepted.
bool CMovingAverageDlg::OnOK()
{
  int count = 0;
  // A count of 0 averages over nothing: the filter would refuse it.
  if (!ReadInt(m_pCount, count) || count < 1) {
    Refuse("Value error");
    return false;
  }
  m_nCount = count;
  return true;
}

// --- RC filter ---------------------------------------------------------------------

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
  // idClicked follows user clicks and not setChecked, so OnInitDialog can preset a button without
  // coming back through here. The type is stored at once, which is why OnOK does not look at the
  // buttons.
  connect(m_pTypes, &QButtonGroup::idClicked, this, [this](int id) { m_nType = id; });
}

CRCFilterDlg::~CRCFilterDlg() = default;

void CRCFilterDlg::OnInitDialog()
{
  // Any value but 1 falls back to low pass, in the member as well. The group has no button for
  // other codes, and button() would return null for the setChecked call below.
  m_nType = m_nType == 1 ? 1 : 0;
  m_pTypes->button(m_nType)->setChecked(true);
  // The text has two decimals and OnOK reads it back, so a constant of 0.333 confirmed without an
  // edit returns as 0.33.
  m_pConstant->setText(Format("%3.2f", m_fConstant));
}

bool CRCFilterDlg::OnOK()
{
  double c = 0.0;
  // Both ends are accepted, matching the range [0, 1] that CFilter::RcFilter documents for its
  // time constant.
  if (!ReadDouble(m_pConstant, c) || c < 0.0 || c > 1.0) {
    Refuse("Constant error");
    return false;
  }
  m_fConstant = static_cast<float>(c);
  return true;
}

// --- Chebyshev filter --------------------------------------------------------------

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
  p->addWidget(Label(this, "Frequency"), 0, 0);
  p->addWidget(m_pFrequency, 0, 1);
  p->addWidget(Label(this, "Hz"), 0, 2);
  p->addWidget(Label(this, "Pole"), 1, 0);
  p->addWidget(m_pPoles, 1, 1);
  p->addWidget(Label(this, "Ripple"), 2, 0);
  p->addWidget(m_pRipple, 2, 1);
  p->addWidget(Label(this, "%"), 2, 2);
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
  // As in the RC dialog, an unknown type becomes 0 before the lookup: a preset of 2 would select
  // Low pass and leave 0 in the member.
  m_nType = m_nType == 1 ? 1 : 0;
  m_pTypes->button(m_nType)->setChecked(true);
  m_pFrequency->setText(Format("%3.2f", m_fFrequency));
  m_pRipple->setText(Format("%3.2f", m_fRipple));
  m_pPoles->setText(FormatInt(m_nPoles));
}

bool CChebyshevFilterDlg::OnOK()
{
  double frequency = 0.0;
  // Two upper limits work together. The fixed 100000 Hz holds even when no rate is set, while a
  // known rate usually bites first: at 44100, 30000 passes the fixed limit but fails the half-rate
  // test.
  if (!ReadDouble(m_pFrequency, frequency) || frequency < 0.0 || frequency > 100000.0 ||
      AtOrAboveHalf(frequency, m_nSampleRate)) {
    Refuse(res::LoadString(res::IDS_FREQUENCY_ERROR));
    return false;
  }
  // Stored before the ripple and poles are looked at. With 500 Hz, ripple 0.5 and 17 poles, the
  // call returns false but the frequency and ripple members already hold the new values.
  m_fFrequency = static_cast<float>(frequency);
  double ripple = 0.0;
  // The limit is much tighter than the filter's own, which takes percentages below 100 where the
  // design is real. The value stays in percent, so 0.5 means half a percent.
  if (!ReadDouble(m_pRipple, ripple) || ripple < 0.0 || ripple > 1.0) {
    Refuse("Ripple error");
    return false;
  }
  m_fRipple = static_cast<float>(ripple);
  int poles = 0;
  // Odd counts are let through, since the filter designs the lower even half: 5 poles run as 4.
  // The dialog stops at 16 although ChebyshevDesign has room for 20.
  if (!ReadInt(m_pPoles, poles) || poles < 0 || poles > 16) {
    Refuse("Pole error");
    return false;
  }
  m_nPoles = poles;
  return true;
}

// --- Band pass and band reject -------------------------------------------------------

CBandPassDlg::CBandPassDlg(QWidget* parent)
    : CDialog(parent),
      m_pTypes(new QButtonGroup(this)),
      m_pFrequency(Edit(this, kFrequencyId)),
      m_pBandwidth(Edit(this, kBandwidthId))
{
  setWindowTitle(QStringLiteral("Band pass, stop band filter"));
  SetControlId(this, kTemplateId);
  auto* grid = new QGridLayout(this);
  auto* properties = new QGroupBox(QStringLiteral("Properties"), this);
  auto* p = new QGridLayout(properties);
  p->addWidget(Label(this, "Frequency"), 0, 0);
  p->addWidget(m_pFrequency, 0, 1);
  p->addWidget(Label(this, "Hz"), 0, 2);
  p->addWidget(Label(this, "Bandwidth"), 1, 0);
  p->addWidget(m_pBandwidth, 1, 1);
  p->addWidget(Label(this, "%"), 1, 2);
  auto* type = new QGroupBox(QStringLiteral("Filter type"), this);
  auto* t = new QGridLayout(type);
  t->addWidget(Radio(this, m_pTypes, "Band pass", kPassId, 1), 0, 0);
  t->addWidget(Radio(this, m_pTypes, "Band reject (notch)", kRejectId, 0), 1, 0);
  grid->addWidget(properties, 0, 0);
  grid->addWidget(type, 1, 0);
  AddButtons(this, grid, 2, 1);
  // The codes mirror the bool, 1 for pass and 0 for reject, so this test and the lookup in
  // OnInitDialog must change together if the codes ever do.
  connect(m_pTypes, &QButtonGroup::idClicked, this, [this](int id) { m_bPass = id == 1; });
}

CBandPassDlg::~CBandPassDlg() = default;

void CBandPassDlg::OnInitDialog()
{
  m_pTypes->button(m_bPass ? 1 : 0)->setChecked(true);
  m_pFrequency->setText(Format("%2.2f", m_dFrequency));
  m_pBandwidth->setText(Format("%2.2f", m_dBandwidth));
}

bool CBandPassDlg::OnOK()
{
  double frequency = 0.0;
  // There is no fixed ceiling here as in the Chebyshev dialog: without a sample rate, only
  // negative or unreadable entries are refused.
  if (!ReadDouble(m_pFrequency, frequency) || frequency < 0.0 || AtOrAboveHalf(frequency, m_nSampleRate)) {
    Refuse(res::LoadString(res::IDS_FREQUENCY_ERROR));
    return false;
  }
  m_dFrequency = frequency;
  double width = 0.0;
  // The upper end is excluded, so 33.3 is refused and 33.2 accepted. As a fraction 33.3 percent is
  // 0.333, just under the third of the rate at which CFilter::BandPass stops accepting widths.
  if (!ReadDouble(m_pBandwidth, width) || width < 0.0 || width >= kMaxBandwidth) {
    Refuse("Bandwidth error");
    return false;
  }
  m_dBandwidth = width;
  return true;
}

// --- High-performance FIR filter -------------------------------------------------------

CHighPerformanceFilterDlg::CHighPerformanceFilterDlg(QWidget* parent)
    : CDialog(parent),
      m_pTypes(new QButtonGroup(this)),
      m_pQualities(new QButtonGroup(this)),
      m_pFrequency(Edit(this, kFrequencyId))
{
  setWindowTitle(QStringLiteral("High performance filter"));
  SetControlId(this, kTemplateId);
  auto* grid = new QGridLayout(this);
  auto* properties = new QGroupBox(QStringLiteral("Properties"), this);
  auto* p = new QGridLayout(properties);
  p->addWidget(Label(this, "Frequency"), 0, 0);
  p->addWidget(m_pFrequency, 0, 1);
  p->addWidget(Label(this, "Hz"), 0, 2);
  p->addWidget(Label(this, "Type"), 1, 0);
  p->addWidget(Radio(this, m_pTypes, "Low pass", kLowPassId, 0), 1, 1);
  p->addWidget(Radio(this, m_pTypes, "High pass", kHighPassId, 1), 2, 1);
  auto* quality = new QGroupBox(QStringLiteral("Quality"), this);
  auto* q = new QGridLayout(quality);
  // The group codes are the tap counts themselves, so the click handler can store the code in
  // m_nPrecision without a table. OnInitDialog looks the buttons up by the same 100, 200 and 500,
  // and a changed code must be changed there too.
  q->addWidget(Radio(this, m_pQualities, "Low (less computation)", kLowQualityId, 100), 0, 0);
  q->addWidget(Radio(this, m_pQualities, "Medium", kMediumQualityId, 200), 1, 0);
  q->addWidget(Radio(this, m_pQualities, "High (more computation)", kHighQualityId, 500), 2, 0);
  grid->addWidget(properties, 0, 0);
  grid->addWidget(quality, 1, 0);
  AddButtons(this, grid, 2, 1);
  connect(m_pTypes, &QButtonGroup::idClicked, this, [this](int id) { m_nType = id; });
  connect(m_pQualities, &QButtonGroup::idClicked, this, [this](int taps) { m_nPrecision = taps; });
}

CHighPerformanceFilterDlg::~CHighPerformanceFilterDlg() = default;

void CHighPerformanceFilterDlg::OnInitDialog()
{
  m_pTypes->button(m_nType != 0 ? 1 : 0)->setChecked(true);
  // Rounds the preset down to a tap count that has a button, with 100 as the floor: 150 selects
  // 100, 300 selects 200 and 800 selects 500. This keeps button() from returning null.
  m_pQualities->button(m_nPrecision < 200 ? 100 : (m_nPrecision < 500 ? 200 : 500))->setChecked(true);
  m_pFrequency->setText(Format("%.2f", m_dFrequency));
}

bool CHighPerformanceFilterDlg::OnOK()
{
  double frequency = 0.0;
  // Only the frequency needs checking, because type and tap count can come only from the buttons'
  // fixed codes once the user has clicked.
  if (!ReadDouble(m_pFrequency, frequency) || frequency < 0.0 || AtOrAboveHalf(frequency, m_nSampleRate)) {
    Refuse(res::LoadString(res::IDS_FREQUENCY_ERROR));
    return false;
  }
  m_dFrequency = frequency;
  return true;
}
