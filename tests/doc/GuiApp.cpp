/*
 * Builds one QApplication on the first call and returns it ever after; argc and argv are static
 * because Qt keeps referring to them.
 */
#include "GuiApp.h"

#include <QApplication>

namespace test {

QApplication& GuiApp()
{
  static int argc = 1;
  static char name[] = "doc_gui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

} // namespace test
