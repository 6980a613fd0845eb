/*
 * Shows the cutoff, type and quality of the FIR filter and stores the choices in public members.
 * Clicks write type and tap count at once; the cutoff is read from its edit when OnOK runs.
 */
#include "dsp/HighPerformanceFilterDlg.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>

#include "dsp/DialogText.h"

using namespace dspdlg;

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
  AddEditRow(p, this, 0, "Frequency", m_pFrequency, "Hz");
  p->addWidget(Label(this, "Type"), 1, 0);
  p->addWidget(Radio(this, m_pTypes, "Low pass", kLowPassId, 0), 1, 1);
  p->addWidget(Radio(this, m_pTypes, "High pass", kHighPassId, 1), 2, 1);
  auto* quality = new QGroupBox(QStringLiteral("Quality"), this);
  auto* q = new QGridLayout(quality);
  // The group codes 100, 200 and 500 are the tap counts, stored unchanged by the click handler and
  // used again for the lookup in OnInitDialog.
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
  // Presets between the steps select the lower one, so 300 shows Medium, and those under 100 show
  // Low. A button is therefore found for every value.
  m_pQualities->button(m_nPrecision < 200 ? 100 : (m_nPrecision < 500 ? 200 : 500))->setChecked(true);
  m_pFrequency->setText(Format("%.2f", m_dFrequency));
}

bool CHighPerformanceFilterDlg::OnOK()
{
  // Type and quality need no work here, since their handlers have already stored them.
  return ReadFrequency(m_pFrequency, m_nSampleRate, m_dFrequency);
}
