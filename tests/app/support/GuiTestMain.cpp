// The main of the Qt tests: one QApplication for the whole run, on the
// offscreen platform unless the test command chose another (the x11 tests
// run under Xvfb with the xcb platform).

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// The offscreen platform and a missing runtime folder say so on every
// window; the tests do not need to hear it.
void DropPlatformNoise(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
  if (message.contains(QLatin1String("propagateSizeHints")) ||
      message.contains(QLatin1String("does not support raise()")) ||
      message.contains(QLatin1String("XDG_RUNTIME_DIR")))
    return;
  const QByteArray text = qFormatLogMessage(type, context, message).toLocal8Bit();
  std::fprintf(stderr, "%s\n", text.constData());
}

} // namespace

int main(int argc, char** argv)
{
  testing::InitGoogleTest(&argc, argv);
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const char* display = std::getenv("DISPLAY");
  if (!platform || !*platform || (std::string_view(platform) == "xcb" && (!display || !*display)))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler(DropPlatformNoise);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
