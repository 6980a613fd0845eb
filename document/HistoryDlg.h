#pragma once

// CHistoryDlg: the modeless History window of one document, listing every
// label its commands have added, in order. It has no parent; the document
// creates it hidden, shows it on F5 and destroys it with itself. Closing
// the window only hides it. The list is never cleared.
//
// Thread: UI only.

#include <QDialog>

class QListWidget;

class CHistoryDlg : public QDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 220;
  static constexpr unsigned kListId = 1132;

  CHistoryDlg();
  ~CHistoryDlg() override;

  // Appends one line at the end of the list.
  void AddLine(const QString& text);
  QListWidget* GetList() const { return m_pList; }
  QStringList GetLines() const;
  // Hides and shows the window again, which brings it to the front.
  void ShowToFront();

private:
  QListWidget* m_pList;
};
