/*
 * Turns a flag word into a QMessageBox and the pressed button back into a result code.
 * AfxMessageBox fills in the caption and picks the thread: on the application's thread it calls
 * ShowOnUiThread directly, from another it queues the call there and blocks until it is done. The
 * hook and the refusal flag are process-wide state consulted on the way.
 */
#include "framework/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <atomic>
#include <vector>

#include "framework/FrameWnd.h"
#include "framework/WinApp.h"

namespace {

MessageBoxHook& Hook()
{
  static MessageBoxHook hook;
  return hook;
}

std::atomic<bool> g_bRefuseWorkers{false};

struct CButton {
  QMessageBox::StandardButton button;
  int result;
};

// The order counts: the default button is chosen by index, and the last entry is the fallback for
// Escape. The list is never empty, as unknown types give OK.
std::vector<CButton> ButtonsOf(unsigned flags)
{
  switch (flags & MB_TYPEMASK) {
  case MB_OKCANCEL:
    return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
  case MB_ABORTRETRYIGNORE:
    return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
  case MB_YESNOCANCEL:
    return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
  case MB_YESNO:
    return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
  case MB_RETRYCANCEL:
    return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
  default:
    return {{QMessageBox::Ok, IDOK}};
  }
}

QMessageBox::Icon IconOf(unsigned flags)
{
  switch (flags & MB_ICONMASK) {
  case MB_ICONHAND:
    return QMessageBox::Critical;
  case MB_ICONQUESTION:
    return QMessageBox::Question;
  case MB_ICONEXCLAMATION:
    return QMessageBox::Warning;
  case MB_ICONASTERISK:
    return QMessageBox::Information;
  default:
    return QMessageBox::NoIcon;
  }
}

int ShowOnUiThread(const CMessageBoxRequest& request, QWidget* owner)
{
  if (Hook())
    return Hook()(request);
  if (!owner)
    owner = AfxGetMainWnd();
  QMessageBox box(IconOf(request.nFlags), request.strCaption, request.strText, QMessageBox::NoButton, owner);
  const std::vector<CButton> buttons = ButtonsOf(request.nFlags);
  for (const CButton& b : buttons)
    box.addButton(b.button);
  // MB_DEFBUTTON2 is 0x100, which shifts down to index 1. An index past the end is clamped:
  // MB_YESNO with MB_DEFBUTTON3 gives 2, cut to 1, the No button.
  const size_t defaultIndex = std::min<size_t>(((request.nFlags & MB_DEFMASK) >> 8), buttons.size() - 1);
  box.setDefaultButton(buttons[defaultIndex].button);
  // Escape gives Cancel when the box has one, else its last button.
  QMessageBox::StandardButton escape = buttons.back().button;
  for (const CButton& b : buttons)
    if (b.result == IDCANCEL)
      escape = b.button;
  box.setEscapeButton(escape);
  box.exec();
  const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
  for (const CButton& b : buttons)
    if (b.button == pressed)
      return b.result;
  // Reached when the box ended without a clicked button, which counts as Escape.
  for (const CButton& b : buttons)
    if (b.button == escape)
      return b.result;
  return IDCANCEL;
}

} // namespace

void SetMessageBoxHook(MessageBoxHook hook)
{
  Hook() = std::move(hook);
}

void RefuseWorkerMessageBoxes(bool refuse)
{
  g_bRefuseWorkers = refuse;
}

int AfxMessageBox(const QString& text, unsigned flags, const QString& caption, QWidget* owner)
{
  CMessageBoxRequest request{text, caption, flags};
  if (request.strCaption.isEmpty())
    request.strCaption = QApplication::applicationName();
  QCoreApplication* application = QCoreApplication::instance();
  // A blocking queued call to the caller's own thread would deadlock, so that case goes direct.
  if (!application || QThread::currentThread() == application->thread())
    return ShowOnUiThread(request, owner);
  if (g_bRefuseWorkers)
    return IDCANCEL;
  int result = IDCANCEL;
  QMetaObject::invokeMethod(
      application,
      [&] {
        // Tested again because the flag may have been set while the call was queued; result then
        // stays IDCANCEL. The locals can be captured by reference because the caller is blocked
        // until this returns.
        if (!g_bRefuseWorkers)
          result = ShowOnUiThread(request, owner);
      },
      Qt::BlockingQueuedConnection);
  return result;
}
