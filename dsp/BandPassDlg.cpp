/*
 * Fills the band filter dialog from its public members and copies the edits back when the user
 * confirms. OnInitDialog shows the values, and OnOK checks the frequency before the bandwidth, so
 * a refused bandwidth leaves the new frequency already stored.
 */
#include "dsp/BandPassDlg.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>

#include "dsp/DialogText.h"

using namespace dspdlg;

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
  AddEditRow(p, this, 0, "Frequency", m_pFrequency, "Hz");
  AddEditRow(p, this, 1, "Bandwidth", m_pBandwidth, "%");
  auto* type = new QGroupBox(QStringLiteral("Filter type"), this);
  auto* t = new QGridLayout(type);
  t->addWidget(Radio(this, m_pTypes, "Band pass", kPassId, 1), 0, 0);
  t->addWidget(Radio(this, m_pTypes, "Band reject (notch)", kRejectId, 0), 1, 0);
  grid->addWidget(properties, 0, 0);
  grid->addWidget(type, 1, 0);
  AddButtons(this, grid, 2, 1);
  // The button ids are 1 for pass and 0 for reject, matching OnInitDialog. The choice is stored at
  // the click, not in OnOK.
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
  if (!ReadFrequency(m_pFrequency, m_nSampleRate, m_dFrequency))
    return false;
  // Parsed into a local, so a refused entry leaves m_dBandwidth as it was; 33.3 itself is refused,
  // 33.29 accepted.
  double width = 0.0;
  if (!ReadDouble(m_pBandwidth, width) || width < 0.0 || width >= kMaxBandwidth) {
    Refuse("Bandwidth error");
    return false;
  }
  m_dBandwidth = width;
  return true;
}
