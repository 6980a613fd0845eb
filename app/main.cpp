#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/QuorvaneApp.h"
#include "document/DocumentTemplate.h"
#include "platform/ProgramFolder.h"

int main(int argc, char** argv)
{
  // Plug-in editors are X11 windows made children of ours, so X11 is asked
  // for when the user chose no platform (with Wayland as the fallback).
  bool platformChosen = std::getenv("QT_QPA_PLATFORM") != nullptr;
  for (int i = 1; i < argc; ++i)
    platformChosen |= std::strcmp(argv[i], "-platform") == 0;
  if (!platformChosen && std::getenv("DISPLAY"))
    setenv("QT_QPA_PLATFORM", "xcb;wayland", 0);
  QApplication application(argc, argv);
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i)
    arguments.emplace_back(argv[i]);

  int result = 1;
  {
    CQuorvaneApp app(platform::ResolveProgramFolders(platform::GetExecutableFolder()), arguments,
                     MakeDocumentTemplate);
    if (app.InitInstance()) {
      QApplication::exec();
      result = app.ExitInstance();
    }
  }
  return result;
}
