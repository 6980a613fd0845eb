#pragma once

// The About box: the program's icon and name, its version, a notice and a
// link to the project's web page.
//
// Thread: UI only.

#include "framework/Dialog.h"

class CHyperlinkStatic;
class QLabel;

class CAboutDlg : public CDialog {
  Q_OBJECT

public:
  explicit CAboutDlg(QWidget* parent = nullptr);
  ~CAboutDlg() override;

  CHyperlinkStatic* GetLink() const { return m_pLink; }

protected:
  void OnInitDialog() override;

private:
  CHyperlinkStatic* m_pLink;
  QLabel* m_pVersion;
  QLabel* m_pNotice;
};
