/*
 * Gives the framework tests a document, a view and a child frame whose command handlers append a
 * word to one shared log, so a test can read from it which level took a command. The document also
 * loads and saves its text whole, and hands back the last-opened state it was given.
 * MakeTestTemplate joins the three classes into the template that a harness start needs. The log
 * and the count of live documents belong to the process, not to an application instance, and
 * nothing here clears the log between tests.
 */
#include "tests/app/support/TestDocument.h"

#include <QString>
#include <fstream>
#include <sstream>

#include "framework/DocTemplate.h"
#include "framework/MessageBox.h"
#include "res/CommandIds.h"
#include "res/Strings.h"

namespace test {

namespace {

int g_nLiveDocuments = 0;

} // namespace

std::vector<std::string>& HandledLog()
{
  static std::vector<std::string> log;
  return log;
}

CTestDocument::CTestDocument()
{
  ++g_nLiveDocuments;
  MapCommand(ID_TEST_VIEW_DOC_FRAME, [] { HandledLog().push_back("document"); });
  MapCommand(ID_TEST_DOC_FRAME, [] { HandledLog().push_back("document"); });
  MapUpdate(ID_TEST_DISABLED_BY_DOC, [](CCmdUI* ui) { ui->Enable(false); });
  // A document command that the main frame also handles: the document,
  // earlier on the route, takes it.
  MapCommand(ID_VIEW_STATUS_BAR, [] { HandledLog().push_back("document:status bar"); });
}

CTestDocument::~CTestDocument()
{
  --g_nLiveDocuments;
}

int CTestDocument::LiveCount()
{
  return g_nLiveDocuments;
}

bool CTestDocument::OnOpenDocument(const std::string& path)
{
  std::ifstream file(path);
  if (!file) {
    AfxMessageBox(QString::fromUtf8(res::LoadString(res::IDS_UNABLE_TO_LOAD)) + QStringLiteral(" ") +
                  QString::fromStdString(path));
    return false;
  }
  std::stringstream text;
  text << file.rdbuf();
  // For an empty file the insertion above sets the fail bit on text, but str() still returns an
  // empty string, so the file opens as an empty document.
  m_strContent = text.str();
  return true;
}

bool CTestDocument::OnSaveDocument(const std::string& path)
{
  std::ofstream file(path);
  file << m_strContent;
  return static_cast<bool>(file);
}

void CTestDocument::GetLastOpenedState(CLastOpenedDocument& state) const
{
  // Assigning m_State overwrites the whole struct, so the caller's position and flag are copied
  // first and put back afterwards. The file name comes from the document's current path, not from
  // the stored state.
  const CLastOpenedDocument keep = state;
  state = m_State;
  state.strFileName = GetPathName();
  state.nTop = keep.nTop;
  state.nBottom = keep.nBottom;
  state.nLeft = keep.nLeft;
  state.nRight = keep.nRight;
  state.nFlag = keep.nFlag;
}

void CTestDocument::SetLastOpenedState(const CLastOpenedDocument& state)
{
  m_State = state;
  m_bRestored = true;
}

void CTestDocument::RedrawAllViews()
{
  ++m_nRedraws;
  CDocument::RedrawAllViews();
}

CTestView::CTestView()
{
  MapCommand(ID_TEST_VIEW_DOC_FRAME, [] { HandledLog().push_back("view"); });
  MapCommand(ID_TEST_DISABLED_BY_DOC, [] { HandledLog().push_back("view"); });
}

CTestChildFrame::CTestChildFrame()
{
  MapCommand(ID_TEST_VIEW_DOC_FRAME, [] { HandledLog().push_back("frame"); });
  MapCommand(ID_TEST_DOC_FRAME, [] { HandledLog().push_back("frame"); });
  MapCommand(ID_TEST_FRAME, [] { HandledLog().push_back("frame"); });
  // An application command the child frame takes over.
  MapCommand(ID_APP_ABOUT, [] { HandledLog().push_back("frame:about"); });
}

std::unique_ptr<CDocTemplate> MakeTestTemplate()
{
  return std::make_unique<CDocTemplate>(
      128, res::LoadString(res::IDS_DOC_TEMPLATE), [] { return new CTestDocument; },
      [] { return new CTestChildFrame; }, [] { return new CTestView; });
}

} // namespace test
