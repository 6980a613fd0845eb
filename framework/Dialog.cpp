/*
 * Runs modal dialogs through RunModal, where a hook can stand in for the user. DoModal fills the
 * controls on its first call and runs the dialog; accept closes it only if OnOK agrees, while
 * reject calls OnCancel and closes.
 */
#include "framework/Dialog.h"

#include <QDialogButtonBox>
#include <QPushButton>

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
  // Clears the result of an earlier run, which a hook could otherwise read back.
  setResult(IDCANCEL);
  const int result = RunModal(*this);
  // Any answer other than IDOK, such as a hook's 0, counts as Cancel.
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

QDialogButtonBox* CDialog::MakeOkCancelButtons()
{
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  SetControlId(buttons->button(QDialogButtonBox::Ok), IDOK);
  SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CDialog::reject);
  return buttons;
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
