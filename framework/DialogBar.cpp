/*
 * Builds a tool bar around one form widget, which the derived class fills and which is added only
 * if that succeeds.
 */
#include "framework/DialogBar.h"

CDialogBar::CDialogBar(QWidget* parent) : QToolBar(parent) {}

CDialogBar::~CDialogBar() = default;

bool CDialogBar::Create(QWidget* parent, unsigned templateId)
{
  setParent(parent);
  m_nId = templateId;
  setObjectName(QStringLiteral("Bar%1").arg(templateId));
  auto* form = new QWidget(this);
  if (!OnInitDialogBar(form)) {
    delete form;
    return false;
  }
  // Set only after success, so it never refers to the form deleted above.
  m_pForm = form;
  addWidget(form);
  return true;
}

QWidget* CDialogBar::GetDlgItem(unsigned id) const
{
  return m_pForm ? m_pForm->findChild<QWidget*>(QString::number(id)) : nullptr;
}

void CDialogBar::SetControlId(QWidget* control, unsigned id)
{
  control->setObjectName(QString::number(id));
}
