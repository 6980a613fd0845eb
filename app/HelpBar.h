#pragma once

// The help bar: a dialog bar at the bottom of the main window holding a
// link to the project's web page.
//
// Thread: UI only.

#include "framework/DialogBar.h"

class CHyperlinkStatic;

class CHelpBar : public CDialogBar {
  Q_OBJECT

public:
  explicit CHelpBar(QWidget* parent = nullptr);
  ~CHelpBar() override;

  CHyperlinkStatic* GetLink() const { return m_pLink; }

protected:
  bool OnInitDialogBar(QWidget* form) override;

private:
  CHyperlinkStatic* m_pLink = nullptr;
};
