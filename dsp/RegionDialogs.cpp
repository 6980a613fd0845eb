/*
 * Three small dialogs that collect the numbers for region and marker tools. OnInitDialog writes
 * the public members into the edits, and OnOK parses the edits in a fixed order, stopping at the
 * first bad one with a message and false. A value that passed before a later refusal stays stored,
 * so the members are a consistent set only after OnOK returns true.
 */
#include "dsp/RegionDialogs.h"

#include <QGroupBox>

#include "dsp/DialogText.h"

using namespace dspdlg;

CAutoDetectRegionDlg::CAutoDetectRegionDlg(QWidget* parent)
    : CDialog(parent),
      m_pLevel(Edit(this, kLevelId)),
      m_pDuration(Edit(this, kDurationId)),
      m_pPositions(new QButtonGroup(this))
{
  SetControlId(this, kTemplateId);
  auto* grid = new QGridLayout(this);
  grid->addWidget(Label(this, "Detect region under 'level' and >=  'duration'"), 0, 0);
  auto* custom = new QGroupBox(QStringLiteral("Custom values"), this);
  auto* c = new QGridLayout(custom);
  c->addWidget(Label(this, "Level:"), 0, 0);
  c->addWidget(m_pLevel, 0, 1);
  c->addWidget(Label(this, "dB"), 0, 2);
  c->addWidget(Label(this, "Duration:"), 1, 0);
  c->addWidget(m_pDuration, 1, 1);
  c->addWidget(Label(this, "seconds"), 1, 2);
  grid->addWidget(custom, 1, 0);
  auto* position = new QGroupBox(QStringLiteral("Position"), this);
  auto* p = new QGridLayout(position);
  p->addWidget(Radio(this, m_pPositions, "Set marker at middle", kMiddleId, 0), 0, 0);
  p->addWidget(Radio(this, m_pPositions, "Set marker at start", kStartId, 1), 1, 0);
  p->addWidget(Radio(this, m_pPositions, "Set marker at end", kEndId, 2), 2, 0);
  p->addWidget(Radio(this, m_pPositions, "Set marker at start and end", kStartAndEndId, 3), 3, 0);
  grid->addWidget(position, 2, 0);
  AddButtons(this, grid, 3, 1);
  // The button ids 0 to 3 double as the m_nPosition codes, written on each click rather than on
  // OK.
  connect(m_pPositions, &QButtonGroup::idClicked, this, [this](int code) { m_nPosition = code; });
}

CAutoDetectRegionDlg::~CAutoDetectRegionDlg() = default;

void CAutoDetectRegionDlg::OnInitDialog()
{
  // The edits show two decimals and OnOK reads that text back, so a finer value is rounded even
  // when left untouched: 0.333 comes back as 0.33.
  m_pDuration->setText(Format("%3.2f", m_fDuration));
  m_pLevel->setText(Format("%3.2f", m_fLevel));
  // Set here and not in the constructor, because the caller can replace m_strCaption after
  // construction.
  setWindowTitle(m_strCaption);
  // A code outside 0 to 3 has no button: nothing is checked then, and m_nPosition keeps its value
  // until the user clicks one.
  if (QAbstractButton* button = m_pPositions->button(m_nPosition))
    button->setChecked(true);
}

bool CAutoDetectRegionDlg::OnOK()
{
  double value = 0.0;
  // The range test is negated so that NaN, which fails every comparison, is refused too.
  if (!ReadDouble(m_pLevel, value) || !(value >= -120.0 && value <= 10.0)) {
    Refuse("Level error");
    return false;
  }
  m_fLevel = static_cast<float>(value);
  if (!ReadDouble(m_pDuration, value) || !(value > 0.0 && value <= 100.0)) {
    Refuse("Duration error");
    return false;
  }
  m_fDuration = static_cast<float>(value);
  return true;
}

CSetMarkerBpmDlg::CSetMarkerBpmDlg(QWidget* parent)
    : CDialog(parent), m_pBpm(Edit(this, kBpmId)), m_pMeasure(Edit(this, kMeasureId))
{
  setWindowTitle(QStringLiteral("Set marker as BPM"));
  SetControlId(this, kTemplateId);
  auto* grid = new QGridLayout(this);
  grid->addWidget(Label(this, "BPM"), 0, 0);
  grid->addWidget(m_pBpm, 0, 1);
  grid->addWidget(Label(this, "Mesure"), 1, 0);
  grid->addWidget(m_pMeasure, 1, 1);
  AddButtons(this, grid, 2, 2);
}

CSetMarkerBpmDlg::~CSetMarkerBpmDlg() = default;

void CSetMarkerBpmDlg::OnInitDialog()
{
  m_pBpm->setText(Format("%3.2f", m_fBpm));
  m_pMeasure->setText(Format("%3.2f", m_fMeasure));
}

bool CSetMarkerBpmDlg::OnOK()
{
  double bpm = 0.0;
  if (!ReadDouble(m_pBpm, bpm) || !(bpm > 0.0 && bpm <= 310.0)) {
    Refuse("Value error");
    return false;
  }
  // The tempo stays changed even if the measure or the marker count is refused below.
  m_fBpm = static_cast<float>(bpm);
  double measure = 0.0;
  if (!ReadDouble(m_pMeasure, measure) || !(measure > 0.0 && measure <= 129.0)) {
    Refuse("Value error");
    return false;
  }
  // A grid finer than the marker list can sensibly hold is refused before
  // it is laid.
  if (m_nFrames > 0 && m_nSampleRate > 0) {
    // Frames from one marker to the next. 44100 Hz, 125 BPM and a measure of 1 give 44100 x 60 /
    // 125 = 21168. At 310 BPM and a measure of 0.01 it is about 85, so 10,000,000 frames would
    // need some 117,000 markers and are refused. The range checks above keep both inputs over 0,
    // so the division by bpm is defined.
    const double period = m_nSampleRate * 60.0 / bpm * measure;
    if (static_cast<double>(m_nFrames) / period > kMaxMarkers) {
      Refuse("Value error");
      return false;
    }
  }
  m_fMeasure = static_cast<float>(measure);
  return true;
}

CSetNRegionsDlg::CSetNRegionsDlg(QWidget* parent) : CDialog(parent), m_pCount(Edit(this, kCountId))
{
  setWindowTitle(QStringLiteral("Set N regions"));
  SetControlId(this, kTemplateId);
  auto* grid = new QGridLayout(this);
  grid->addWidget(Label(this, "Region number:"), 0, 0);
  grid->addWidget(m_pCount, 0, 1);
  AddButtons(this, grid, 1, 2);
}

CSetNRegionsDlg::~CSetNRegionsDlg() = default;

void CSetNRegionsDlg::OnInitDialog()
{
  m_pCount->setText(FormatInt(m_nCount));
}

bool CSetNRegionsDlg::OnOK()
{
  int count = 0;
  // m_nCount changes only to a value from 1 to 255; on a refusal it keeps the old one.
  if (!ReadInt(m_pCount, count) || count <= 0 || count >= 256) {
    Refuse("Region number error: from 1 to 255");
    return false;
  }
  m_nCount = count;
  return true;
}
