/*
 * Derives musical timings from typed numbers, in one dialog from a selection's length and in the
 * other from a tempo. In both, textChanged drives the calculation, and input that cannot be used
 * leaves the last results standing. On opening, each fills its edit from the public member and
 * also calls the calculation directly, because setText emits nothing when the text is unchanged.
 */
#include "dsp/CalculatorDialogs.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <cstdlib>

#include "dsp/DialogText.h"

using namespace dspdlg;

// dFactor is 60 times the length in beats, so dividing it by the tempo gives seconds. At 120 BPM
// the 1X row gives 60 / 120 = 0.5 s, shown as 500.00 ms, and 120 / 60 = 2.00 Hz; the 1/3 row gives
// 166.67 ms and 6.00 Hz.
const std::array<CDelayCalculatorDlg::CRow, CDelayCalculatorDlg::kRows> CDelayCalculatorDlg::kRowTable = {{
    {"2X", 120.0, 1136, 1143},
    {"1X", 60.0, 1137, 1144},
    {"1/2", 30.0, 1138, 1145},
    {"1/3", 20.0, 1150, 1151},
    {"1/4", 15.0, 1139, 1146},
    {"1/6", 10.0, 1154, 1155},
    {"1/8", 7.5, 1140, 1147},
    {"1/12", 5.0, 1156, 1157},
    {"1/16", 3.75, 1141, 1148},
    {"1/24", 2.5, 1158, 1159},
    {"1/32", 1.875, 1142, 1149},
}};

CBpmCalculatorDlg::CBpmCalculatorDlg(QWidget* parent)
    : CDialog(parent), m_pBeats(Edit(this, kBeatsId)), m_pDuration(Label(this, "")), m_pBpm(Label(this, ""))
{
  setWindowTitle(QStringLiteral("BPM Calculator"));
  SetControlId(this, kTemplateId);
  SetControlId(m_pDuration, kDurationId);
  SetControlId(m_pBpm, kBpmId);
  auto* grid = new QGridLayout(this);
  grid->addWidget(Label(this, "Number of beats in selection:"), 0, 0);
  grid->addWidget(m_pBeats, 0, 1);
  grid->addWidget(Label(this, "Beat duration:"), 1, 0);
  grid->addWidget(m_pDuration, 1, 1);
  grid->addWidget(Label(this, "BPM:"), 2, 0);
  grid->addWidget(m_pBpm, 2, 1);
  connect(m_pBeats, &QLineEdit::textChanged, this, [this] {
    int beats = 0;
    if (ReadInt(m_pBeats, beats) && beats > 0) {
      m_nBeats = beats;
      UpdateResults();
    }
  });
}

CBpmCalculatorDlg::~CBpmCalculatorDlg() = default;

void CBpmCalculatorDlg::OnInitDialog()
{
  if (m_nBeats < 1)
    m_nBeats = 4;
  UpdateResults();
  m_pBeats->setText(FormatInt(m_nBeats));
}

void CBpmCalculatorDlg::UpdateResults()
{
  // Converting before subtracting keeps the difference from overflowing int, and std::abs accepts
  // a selection whose end lies before its start.
  const double frames = std::abs(static_cast<double>(m_nSelStart) - m_nSelEnd);
  if (m_nSampleRate <= 0 || m_nBeats <= 0 || frames <= 0.0)
    return;
  // 88200 frames at 44100 Hz with 4 beats make 2 s / 4 = 0.5 s, shown as 500.00 (ms) and 120.00
  // BPM.
  const double duration = frames / m_nSampleRate / m_nBeats;
  m_pDuration->setText(Format("%2.2f (ms)", duration * 1000.0));
  m_pBpm->setText(Format("%2.2f", 60.0 / duration));
}

CDelayCalculatorDlg::CDelayCalculatorDlg(QWidget* parent) : CDialog(parent), m_pBpm(Edit(this, kBpmId))
{
  setWindowTitle(QStringLiteral("Delay calculator"));
  SetControlId(this, kTemplateId);
  auto* grid = new QGridLayout(this);
  grid->addWidget(Label(this, "BPM:"), 0, 0);
  grid->addWidget(m_pBpm, 0, 1);
  for (int i = 0; i < kRows; ++i) {
    const CRow& row = kRowTable[static_cast<size_t>(i)];
    m_Delays[static_cast<size_t>(i)] = Edit(this, row.nDelayId);
    m_Rates[static_cast<size_t>(i)] = Edit(this, row.nRateId);
    m_Delays[static_cast<size_t>(i)]->setReadOnly(true);
    m_Rates[static_cast<size_t>(i)]->setReadOnly(true);
    grid->addWidget(Label(this, row.pszLabel), i + 1, 0);
    grid->addWidget(m_Delays[static_cast<size_t>(i)], i + 1, 1);
    grid->addWidget(Label(this, "ms"), i + 1, 2);
    grid->addWidget(m_Rates[static_cast<size_t>(i)], i + 1, 3);
    grid->addWidget(Label(this, "Hz"), i + 1, 4);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(IDOK));
  connect(buttons, &QDialogButtonBox::accepted, this, &CDialog::accept);
  grid->addWidget(buttons, kRows + 1, 0, 1, 5);
  connect(m_pBpm, &QLineEdit::textChanged, this, &CDelayCalculatorDlg::OnBpmChanged);
}

CDelayCalculatorDlg::~CDelayCalculatorDlg() = default;

void CDelayCalculatorDlg::OnInitDialog()
{
  // The two decimals shown are what gets read back, so an m_dBpm of 93.456 becomes 93.46.
  m_pBpm->setText(Format("%2.2f", m_dBpm));
  OnBpmChanged();
}

void CDelayCalculatorDlg::OnBpmChanged()
{
  double bpm = 0.0;
  // Written as !(bpm > 0.0) so that a NaN is refused along with zero and negative values.
  if (!ReadDouble(m_pBpm, bpm) || !(bpm > 0.0))
    return;
  m_dBpm = bpm;
  for (size_t i = 0; i < kRowTable.size(); ++i) {
    m_Delays[i]->setText(Format("%2.2f", kRowTable[i].dFactor / bpm * 1000.0));
    m_Rates[i]->setText(Format("%2.2f", bpm / kRowTable[i].dFactor));
  }
}
