#pragma once

// A small document kind for the framework's tests: it "loads" a text file,
// keeps a view state for the next run, and handles a few test commands at
// each level of the command route, so tests can see who got a command.

#include <memory>
#include <string>
#include <vector>

#include "framework/Document.h"
#include "framework/MDIChildWnd.h"
#include "framework/View.h"
#include "state/LastOpened.h"

class CDocTemplate;

namespace test {

// Test command ids (outside the program's ranges).
constexpr unsigned ID_TEST_VIEW_DOC_FRAME = 61001;  // handled by the view, the document and the frame
constexpr unsigned ID_TEST_DOC_FRAME = 61002;       // handled by the document and the frame
constexpr unsigned ID_TEST_FRAME = 61003;           // handled by the child frame only
constexpr unsigned ID_TEST_DISABLED_BY_DOC = 61004; // the view handles it, the document's update disables it
constexpr unsigned ID_TEST_NOBODY = 61005;          // no handler anywhere

// Who ran the last test command: "view", "document", "frame", or the id
// of a program command the test document took over.
std::vector<std::string>& HandledLog();

class CTestDocument : public CDocument, public CLastOpenedState {
public:
  CTestDocument();
  ~CTestDocument() override;
  static int LiveCount();

  bool OnOpenDocument(const std::string& path) override;
  bool OnSaveDocument(const std::string& path) override;
  void GetLastOpenedState(CLastOpenedDocument& state) const override;
  void SetLastOpenedState(const CLastOpenedDocument& state) override;

  std::string m_strContent;
  CLastOpenedDocument m_State;
  bool m_bRestored = false;
  int m_nRedraws = 0;
  void RedrawAllViews() override;
};

class CTestView : public CView {
  Q_OBJECT

public:
  CTestView();
};

class CTestChildFrame : public CMDIChildWnd {
  Q_OBJECT

public:
  CTestChildFrame();
};

std::unique_ptr<CDocTemplate> MakeTestTemplate();

} // namespace test
