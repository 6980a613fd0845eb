#pragma once

// The whole application in this process, for the benches that measure it:
// Qt's offscreen platform unless one was chosen, the program's folders at
// folder, the main window at 1600 x 900 and shown once.

#include <QApplication>
#include <cstdlib>
#include <string>

#include "app/MainFrame.h"
#include "app/QuorvaneApp.h"
#include "document/DocumentTemplate.h"
#include "platform/ProgramFolder.h"

class CBenchApplication {
public:
  CBenchApplication(const std::string& folder, int& argc, char** argv)
      : m_Qt((ChoosePlatform(), argc), argv),
        m_App((platform::SetProgramFolders(platform::CProgramFolders{folder, folder}),
               platform::CProgramFolders{folder, folder}),
              {}, MakeDocumentTemplate)
  {
    m_bStarted = m_App.InitInstance();
    if (m_bStarted) {
      m_App.GetMainFrame()->resize(1600, 900);
      QApplication::processEvents();
    }
  }
  bool Started() const { return m_bStarted; }
  CQuorvaneApp& App() { return m_App; }

private:
  static void ChoosePlatform()
  {
    if (!std::getenv("QT_QPA_PLATFORM"))
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }

  QApplication m_Qt;
  CQuorvaneApp m_App;
  bool m_bStarted = false;
};
