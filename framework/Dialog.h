#pragma once

// Modal dialogs. The caller sets a dialog's public members, runs it with
// DoModal and reads the members back when it returns IDOK. OnInitDialog
// fills the controls from the members; OnOK checks and takes the values
// back, and may refuse (the dialog stays open with its message).
//
// Every modal dialog of the program, including the file and page-setup
// dialogs, runs through RunModal, so a test can install a hook that
// receives the dialog instead of a user: it may look at and change the
// controls, and returns the result (for a CDialog usually after calling
// ClickOk or ClickCancel).
//
// Controls carry their numeric id as object name, so GetDlgItem finds them.
//
// Thread: UI only.

#include <QDialog>
#include <functional>

#include "framework/MessageBox.h"

class QDialogButtonBox;

using DialogHook = std::function<int(QDialog&)>;

void SetDialogHook(DialogHook hook);
// exec() of the dialog, or the hook's answer. For a QDialog that is not a
// CDialog the result is QDialog::Accepted or QDialog::Rejected.
int RunModal(QDialog& dialog);

class CDialog : public QDialog {
  Q_OBJECT

public:
  explicit CDialog(QWidget* parent = nullptr);
  ~CDialog() override;

  // IDOK or IDCANCEL.
  int DoModal();

  QWidget* GetDlgItem(unsigned id) const;
  template <typename T> T* GetDlgItem(unsigned id) const { return qobject_cast<T*>(GetDlgItem(id)); }

  // What the OK and Cancel buttons do; for tests and hooks.
  void ClickOk() { accept(); }
  void ClickCancel() { reject(); }

  void accept() override;
  void reject() override;

  // New OK and Cancel buttons (ids IDOK and IDCANCEL) that accept and
  // reject this dialog; the caller puts the box in its layout.
  QDialogButtonBox* MakeOkCancelButtons();

protected:
  // Called once, before the dialog shows.
  virtual void OnInitDialog() {}
  // False keeps the dialog open.
  virtual bool OnOK() { return true; }
  virtual void OnCancel() {}

  // Gives a control its id.
  static void SetControlId(QWidget* control, unsigned id);

private:
  bool m_bInitialised = false;
};
