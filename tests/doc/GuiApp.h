#pragma once

// The QApplication of the doc gui tests, made on first use. Qt's offscreen
// platform is chosen unless the environment names another, so the tests
// need no display.

class QApplication;

namespace test {

QApplication& GuiApp();

// A fixture member that makes the application before the members after it
// (widgets) are constructed.
struct GuiAppMember {
  GuiAppMember() { GuiApp(); }
};

} // namespace test
