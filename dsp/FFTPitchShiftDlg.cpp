/*
 * Lets the user pick an FFT frame size, an overlap and a pitch, with the public members carrying
 * values both in and out. OnInitDialog first brings those members into range, then sets the
 * controls from them. The two combo boxes are read only in OnOK, while each slider move writes the
 * pitch at once, so OnOK has no pitch to collect.
 */
#include "dsp/FFTPitchShiftDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dsp/DialogText.h"

namespace {

// Combo box indices are used directly as indices into these arrays, so items must be added in the
// same order. Every overlap divides every size, as CFftPitchShifter::PitchShift demands of its
// arguments.
constexpr int kSizes[] = {64, 128, 256, 512, 1024, 2048, 4096};
constexpr int kOverlaps[] = {8, 16, 32};

// The index of the choice nearest to value (the lower one on a tie).
template <size_t N>
int Nearest(const int (&choices)[N], int value)
{
  int best = 0;
  // The strict comparison keeps the earlier choice on a tie: 384 is 128 away from both 256 and 512
  // and gives 256. Widening to long long keeps the subtraction from overflowing for extreme
  // values.
  for (int i = 1; i < static_cast<int>(N); ++i)
    if (std::abs(static_cast<long long>(choices[i]) - value) < std::abs(static_cast<long long>(choices[best]) - value))
      best = i;
  return best;
}

}  // namespace

CFFTPitchShiftDlg::CFFTPitchShiftDlg(QWidget* parent)
    : CDialog(parent),
      m_pFftSize(new QComboBox(this)),
      m_pOverlap(new QComboBox(this)),
      m_pSlider(new QSlider(Qt::Horizontal, this)),
      m_pPitch(new QLabel(this))
{
  setWindowTitle(QStringLiteral("FFT Pitch shift"));
  SetControlId(this, kTemplateId);
  SetControlId(m_pFftSize, kFftSizeId);
  SetControlId(m_pOverlap, kOverlapId);
  SetControlId(m_pSlider, kSliderId);
  SetControlId(m_pPitch, kPitchTextId);
  for (int size : kSizes)
    m_pFftSize->addItem(dspdlg::FormatInt(size));
  for (int overlap : kOverlaps)
    m_pOverlap->addItem(dspdlg::FormatInt(overlap));

  auto* properties = new QGroupBox(QStringLiteral("Properties"), this);
  auto* p = new QGridLayout(properties);
  p->addWidget(new QLabel(QStringLiteral("FFT Size"), this), 0, 0);
  p->addWidget(m_pFftSize, 0, 1);
  p->addWidget(new QLabel(QStringLiteral("samples"), this), 0, 2);
  p->addWidget(new QLabel(QStringLiteral("Overlapping"), this), 1, 0);
  p->addWidget(m_pOverlap, 1, 1);
  p->addWidget(new QLabel(QStringLiteral("samples"), this), 1, 2);
  auto* value = new QGroupBox(QStringLiteral("Pitch value"), this);
  auto* v = new QGridLayout(value);
  v->addWidget(m_pSlider, 0, 0);
  v->addWidget(m_pPitch, 0, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  SetControlId(buttons->button(QDialogButtonBox::Ok), IDOK);
  SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
  connect(buttons, &QDialogButtonBox::accepted, this, &CFFTPitchShiftDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CFFTPitchShiftDlg::reject);
  // Only a move of the slider changes the pitch.
  connect(m_pSlider, &QSlider::valueChanged, this, [this](int position) {
    m_dPitch = PitchAt(position);
    ShowPitch();
  });

  auto* grid = new QGridLayout(this);
  grid->addWidget(properties, 0, 0);
  grid->addWidget(value, 1, 0);
  grid->addWidget(buttons, 2, 0);
}

CFFTPitchShiftDlg::~CFFTPitchShiftDlg() = default;

// Inverse of PitchAt up to truncation: 1.8 gives 90 and back 1.8, but 1.234 gives 61 and back
// 1.22. The pitch must be finite and of moderate size, since the cast to int comes before the
// clamp.
int CFFTPitchShiftDlg::SliderPosition(double pitch)
{
  const double position = pitch >= 1.0 ? (pitch - 1.0) * 50.0 + 50.0 : (pitch - 0.5) * 100.0;
  // Truncated, with a little room for the binary value of a decimal pitch
  // (1.2 x 50 is 59.99...).
  return std::clamp(static_cast<int>(position + 1e-9), 0, 100);
}

double CFFTPitchShiftDlg::PitchAt(int position)
{
  return position < 51 ? position / 100.0 + 0.5 : 2.0 * position / 100.0;
}

void CFFTPitchShiftDlg::OnInitDialog()
{
  // NaN would pass through the clamp, so non-finite values become 1.0 first.
  m_dPitch = std::isfinite(m_dPitch) ? std::clamp(m_dPitch, 0.5, 2.0) : 1.0;
  m_nFftSize = kSizes[Nearest(kSizes, m_nFftSize)];
  m_nOverlapping = kOverlaps[Nearest(kOverlaps, m_nOverlapping)];
  m_pFftSize->setCurrentIndex(Nearest(kSizes, m_nFftSize));
  m_pOverlap->setCurrentIndex(Nearest(kOverlaps, m_nOverlapping));
  // The range comes before the value, because the slider's default maximum of 99 would cut off
  // position 100.
  m_pSlider->setRange(0, 100);
  {
    // Without the block, setValue would run the valueChanged handler and replace the caller's
    // exact pitch with the slider's rounded one.
    const QSignalBlocker block(m_pSlider);
    m_pSlider->setValue(SliderPosition(m_dPitch));
  }
  ShowPitch();
}

void CFFTPitchShiftDlg::ShowPitch()
{
  m_pPitch->setText(dspdlg::Format("%2.2f", m_dPitch));
}

bool CFFTPitchShiftDlg::OnOK()
{
  // An empty selection has index -1 and falls to the first choice. The upper bounds 6 and 2 are
  // the last indices of the arrays and must follow their lengths.
  m_nFftSize = kSizes[std::clamp(m_pFftSize->currentIndex(), 0, 6)];
  m_nOverlapping = kOverlaps[std::clamp(m_pOverlap->currentIndex(), 0, 2)];
  return true;
}
