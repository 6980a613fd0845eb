#include <QApplication>
#include <string>
#include <vector>

#include "app/QuorvaneApp.h"
#include "document/DocumentTemplate.h"
#include "platform/ProgramFolder.h"

int main(int argc, char** argv)
{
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
