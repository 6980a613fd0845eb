/*
 * Builds a vertical slider with a dB and a percent readout and keeps them in step with a shared
 * atomic gain. A user's move goes from the slider through OnSliderMoved into the gain, and the
 * labels are then read back from the gain. A gain changed elsewhere comes in through
 * UpdateFromGain, which moves the slider without writing the gain again.
 */
#include "app/MasterVolumeBar.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSlider>
#include <QVBoxLayout>

#include "engine/MasterVolume.h"
#include "framework/MDIFrameWnd.h"

CMasterVolumeBar::CMasterVolumeBar(QWidget* parent) : CDialogBar(parent)
{
  setWindowTitle(QStringLiteral("Output volume"));
}

CMasterVolumeBar::~CMasterVolumeBar() = default;

bool CMasterVolumeBar::OnInitDialogBar(QWidget* form)
{
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* title = new QLabel(QStringLiteral("Master:"), form);
  m_pDb = new QLabel(form);
  m_pPercent = new QLabel(form);
  m_pSlider = new QSlider(Qt::Vertical, form);
  SetControlId(m_pDb, kDbLabelId);
  SetControlId(m_pPercent, kPercentLabelId);
  SetControlId(m_pSlider, kSliderId);
  for (QLabel* label : {title, m_pDb, m_pPercent})
    label->setAlignment(Qt::AlignCenter);
  // Room for the widest readouts ("-inf dB", "100.0%").
  const int readout = m_pDb->fontMetrics().horizontalAdvance(QStringLiteral("-40.0 dB")) + 4;
  m_pDb->setMinimumWidth(readout);
  m_pPercent->setMinimumWidth(readout);
  m_pSlider->setRange(engine::kMasterVolumeMin, engine::kMasterVolumeMax);
  m_pSlider->setTickInterval(5);
  m_pSlider->setTickPosition(QSlider::TicksBothSides);
  m_pSlider->setPageStep(5);
  // Position 0 at the top: the top is full gain.
  m_pSlider->setInvertedAppearance(true);
  // Keys and wheel are turned round to match: Up lowers the value, which moves the handle towards
  // the top and full gain.
  m_pSlider->setInvertedControls(true);
  // Short enough that the docked bar never sets the window's height.
  m_pSlider->setMinimumHeight(20);
  layout->addWidget(title);
  layout->addWidget(m_pDb);
  layout->addWidget(m_pSlider, 1, Qt::AlignHCenter);
  layout->addWidget(m_pPercent);
  connect(m_pSlider, &QSlider::valueChanged, this, [this](int position) {
    if (!m_bUpdating)
      OnSliderMoved(position);
  });
  UpdateFromGain();
  return true;
}

// Does nothing until OnInitDialogBar has made the slider. That method ends with this call, so a
// gain set earlier still shows.
void CMasterVolumeBar::UpdateFromGain()
{
  if (!m_pSlider)
    return;
  // setValue emits valueChanged, and the flag keeps that from reaching OnSliderMoved. Otherwise a
  // gain lying between two slider positions would be replaced by the position's own gain, and the
  // focus would move.
  m_bUpdating = true;
  m_pSlider->setValue(m_pGain ? engine::MasterVolumePosition(m_pGain->load()) : engine::kMasterVolumeMax);
  m_bUpdating = false;
  UpdateLabels();
}

void CMasterVolumeBar::UpdateLabels()
{
  if (!m_pDb || !m_pPercent)
    return;
  if (!m_pGain) {
    m_pDb->setText(QStringLiteral(" "));
    m_pPercent->setText(QStringLiteral(" "));
    return;
  }
  const float gain = m_pGain->load();
  m_pDb->setText(QString::fromStdString(engine::MasterVolumeDbText(gain)));
  m_pPercent->setText(QString::fromStdString(engine::MasterVolumePercentText(gain)));
}

void CMasterVolumeBar::OnSliderMoved(int position)
{
  if (m_pGain)
    m_pGain->store(engine::MasterVolumeGain(position));
  UpdateLabels();
  // The keyboard goes back to the documents, so their shortcuts keep
  // working.
  if (auto* frame = dynamic_cast<CMDIFrameWnd*>(window()))
    if (QMdiSubWindow* active = frame->GetMdiArea() ? frame->GetMdiArea()->activeSubWindow() : nullptr)
      active->setFocus();
}
