/*
 * Shows a growing list of text lines whose only storage is the list widget, so GetLines rebuilds
 * them from its items, top to bottom, on each call.
 */
#include "document/HistoryDlg.h"

#include <QListWidget>
#include <QVBoxLayout>

// The list is a child of the window, so Qt deletes it together with the window.
CHistoryDlg::CHistoryDlg() : QDialog(nullptr), m_pList(new QListWidget(this))
{
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(QStringLiteral("History"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  m_pList->setObjectName(QString::number(kListId));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(m_pList);
  resize(220, 300);
}

CHistoryDlg::~CHistoryDlg() = default;

void CHistoryDlg::AddLine(const QString& text)
{
  m_pList->addItem(text);
}

QStringList CHistoryDlg::GetLines() const
{
  QStringList lines;
  for (int i = 0; i < m_pList->count(); ++i)
    lines << m_pList->item(i)->text();
  return lines;
}

void CHistoryDlg::ShowToFront()
{
  hide();
  show();
  raise();
  activateWindow();
}
