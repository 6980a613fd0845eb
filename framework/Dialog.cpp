#include "framework/Dialog.h"

namespace {

DialogHook& Hook()
{
  static DialogHook hook;
  return hook;
}

} // namespace

void SetDialogHook(DialogHook hook)
{
  Hook() = std::move(hook);
}

int RunModal(QDialog& dialog)
{
  if (Hook())
    return Hook()(dialog);
  return dialog.exec();
}

CDialog::CDialog(QWidget* parent) : QDialog(parent)
{
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

CDialog::~CDialog() = default;

int CDialog::DoModal()
{
  if (!m_bInitialised) {
    m_bInitialised = true;
    OnInitDialog();
  }
  setResult(IDCANCEL);
  const int result = RunModal(*this);
  return result == IDOK ? IDOK : IDCANCEL;
}

QWidget* CDialog::GetDlgItem(unsigned id) const
{
  return findChild<QWidget*>(QString::number(id));
}

void CDialog::SetControlId(QWidget* control, unsigned id)
{
  control->setObjectName(QString::number(id));
}

void CDialog::accept()
{
  if (!OnOK())
    return;
  done(IDOK);
}

void CDialog::reject()
{
  OnCancel();
  done(IDCANCEL);
}
