// The main of the Qt tests: one QApplication for the whole run, on the
// offscreen platform unless the test command chose another (the x11 tests
// run under Xvfb with the xcb platform).

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv)
{
  testing::InitGoogleTest(&argc, argv);
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const char* display = std::getenv("DISPLAY");
  if (!platform || !*platform || (std::string_view(platform) == "xcb" && (!display || !*display)))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
