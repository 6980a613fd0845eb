/*
 * Builds the bar's row of controls and turns each click into a call of m_Command with that
 * control's id. OnInitDialogBar creates the widgets as children of the form and must run before
 * SetProcessing can have an effect, because m_pProcessing is null until then.
 */
#include "vst/VstBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

CVstBar::CVstBar(QWidget* parent, unsigned rackId, unsigned processingId, unsigned applyId,
                 std::function<void(unsigned command)> command)
    : CDialogBar(parent), m_nRackId(rackId), m_nProcessingId(processingId), m_nApplyId(applyId),
      m_Command(std::move(command))
{
  setWindowTitle(QStringLiteral("VST"));
}

CVstBar::~CVstBar() = default;

bool CVstBar::OnInitDialogBar(QWidget* form)
{
  auto* layout = new QHBoxLayout(form);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(new QLabel(QStringLiteral("VST:"), form));
  auto* rack = new QPushButton(QStringLiteral("Rack"), form);
  m_pProcessing = new QCheckBox(QStringLiteral("Processing"), form);
  auto* apply = new QPushButton(QStringLiteral("Apply"), form);
  SetControlId(rack, m_nRackId);
  SetControlId(m_pProcessing, m_nProcessingId);
  SetControlId(apply, m_nApplyId);
  layout->addWidget(rack);
  layout->addWidget(m_pProcessing);
  layout->addWidget(apply);
  connect(rack, &QPushButton::clicked, this, [this] { m_Command(m_nRackId); });
  // The signal is clicked rather than toggled, so setChecked from SetProcessing cannot come back
  // as a command.
  connect(m_pProcessing, &QCheckBox::clicked, this, [this] { m_Command(m_nProcessingId); });
  connect(apply, &QPushButton::clicked, this, [this] { m_Command(m_nApplyId); });
  return true;
}

void CVstBar::SetProcessing(bool on)
{
  if (!m_pProcessing)
    return;
  // setChecked emits toggled when the state changes; the blocker keeps that from listeners until
  // the method returns.
  const QSignalBlocker block(m_pProcessing);
  m_pProcessing->setChecked(on);
}
