#pragma once

// A dialog bar: a dockable bar holding a small form of controls (the help
// bar, the level meter, the master volume ...). Its id is its control id,
// by which the saved bar layout finds it again. A bar that cannot be made
// is simply missing.
//
// Thread: UI only.

#include <QToolBar>

class CDialogBar : public QToolBar {
  Q_OBJECT

public:
  explicit CDialogBar(QWidget* parent = nullptr);
  ~CDialogBar() override;

  // Makes the bar's form and gives the bar its id; false when the form
  // cannot be made.
  bool Create(QWidget* parent, unsigned templateId);
  unsigned GetDlgCtrlID() const { return m_nId; }
  QWidget* GetForm() const { return m_pForm; }
  QWidget* GetDlgItem(unsigned id) const;

protected:
  // Fills the form with the bar's controls; false on failure.
  virtual bool OnInitDialogBar(QWidget* form) = 0;
  static void SetControlId(QWidget* control, unsigned id);

private:
  unsigned m_nId = 0;
  QWidget* m_pForm = nullptr;
};
