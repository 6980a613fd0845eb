#pragma once

// Message boxes with the program's flags and results: a button set, an icon
// and a default button in the flags, the pressed button as the result.
// Every message box of the program goes through AfxMessageBox, so a test
// can install a hook that sees each box (text, caption, flags) and answers
// it instead of a user.
//
// Thread: any. From another thread the box is shown on the UI thread while
// the caller waits.

#include <QString>
#include <functional>

class QWidget;

// Buttons.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_TYPEMASK = 0xF;
// Icons.
constexpr unsigned MB_ICONHAND = 0x10;
constexpr unsigned MB_ICONERROR = MB_ICONHAND;
constexpr unsigned MB_ICONSTOP = MB_ICONHAND;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr unsigned MB_ICONASTERISK = 0x40;
constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr unsigned MB_ICONMASK = 0xF0;
// Default button.
constexpr unsigned MB_DEFBUTTON1 = 0x000;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;
constexpr unsigned MB_DEFMASK = 0xF00;

// Results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct CMessageBoxRequest {
  QString strText;
  QString strCaption;
  unsigned nFlags;
};

// Returns the result for the box; it is shown to nobody.
using MessageBoxHook = std::function<int(const CMessageBoxRequest&)>;

// Installs (or, with an empty hook, removes) the hook. Thread: UI only.
void SetMessageBoxHook(MessageBoxHook hook);

// While set, a box asked for from another thread is not shown and answers
// IDCANCEL (also one already waiting for the UI thread): the UI thread
// sets it while it waits for worker threads to end, so neither waits for
// the other. Thread: UI only.
void RefuseWorkerMessageBoxes(bool refuse);

// The caption is the application's name when empty; the owner is the
// main window when null.
int AfxMessageBox(const QString& text, unsigned flags = MB_OK, const QString& caption = QString(),
                  QWidget* owner = nullptr);
