/*
 * Gives a plug-in editor a native X11 child window to draw in and keeps the dialog exactly as
 * large as that child. The caller passes NativeParent to the editor and sets its size through
 * ResizeClient.
 */
#include "vst/VstEditorDlg.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QVBoxLayout>
#include <cstdint>

CVstEditorDlg::CVstEditorDlg(QWidget* parent) : QDialog(parent), m_pClient(new QWidget(this))
{
  setObjectName(QString::number(kTemplateId));
  setModal(false);
  m_pClient->setObjectName(QStringLiteral("editorClient"));
  // A window of its own, so the plug-in can make its X11 window a child.
  m_pClient->setAttribute(Qt::WA_NativeWindow);
  m_pClient->setAttribute(Qt::WA_DontCreateNativeAncestors);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Ties the dialog to the layout's size hint, so fixing the client's size also decides the
  // window's.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(m_pClient);
}

CVstEditorDlg::~CVstEditorDlg() = default;

bool CVstEditorDlg::CanHostEditors()
{
  return QGuiApplication::platformName() == QStringLiteral("xcb");
}

void* CVstEditorDlg::NativeParent()
{
  return reinterpret_cast<void*>(static_cast<uintptr_t>(m_pClient->winId()));
}

bool CVstEditorDlg::ResizeClient(int width, int height)
{
  // Both sides must lie in 1 to 16384; otherwise the old size stays.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
    return false;
  m_pClient->setFixedSize(width, height);
  adjustSize();
  return m_pClient->size() == QSize(width, height);
}

void CVstEditorDlg::SetTitle(const std::string& title)
{
  setWindowTitle(QString::fromStdString(title));
}

void CVstEditorDlg::ShowFront()
{
  hide();
  show();
  raise();
  activateWindow();
}

void CVstEditorDlg::closeEvent(QCloseEvent* event)
{
  // Ignoring the event keeps the dialog and its native client alive for the editor.
  event->ignore();
  hide();
}
