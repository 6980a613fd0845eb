/*
 * Makes documents with their frames and views from three factories and keeps the list of open
 * ones. OpenDocumentFile creates document, frame and view, then loads or initialises the content
 * and shows the frame last; when a step after the document's creation fails, it closes the
 * document and returns null.
 */
#include "framework/DocTemplate.h"

#include <QApplication>

#include "framework/Document.h"
#include "framework/MDIChildWnd.h"
#include "framework/MDIFrameWnd.h"
#include "framework/View.h"
#include "framework/WinApp.h"

CDocTemplate::CDocTemplate(unsigned resourceId, std::string strings, DocumentFactory document,
                           FrameFactory frame, ViewFactory view)
    : m_nResourceId(resourceId), m_strDocStrings(std::move(strings)), m_MakeDocument(std::move(document)),
      m_MakeFrame(std::move(frame)), m_MakeView(std::move(view))
{
}

CDocTemplate::~CDocTemplate()
{
  CloseAllDocuments();
}

std::string CDocTemplate::GetDocString(EDocString index) const
{
  // Fields are separated by line feeds and counted from 0. For "a\nb\nc" and index 1, start moves
  // to 2 and end is 3, giving "b"; an index past the last field gives an empty string.
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    start = m_strDocStrings.find('\n', start);
    if (start == std::string::npos)
      return {};
    ++start;
  }
  const size_t end = m_strDocStrings.find('\n', start);
  return m_strDocStrings.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

CDocument* CDocTemplate::CreateNewDocument()
{
  CDocument* document = m_MakeDocument ? m_MakeDocument() : nullptr;
  if (document)
    AddDocument(document);
  return document;
}

CMDIChildWnd* CDocTemplate::CreateNewFrame(CDocument* document)
{
  auto* main = qobject_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  // Tested before anything is made, so a refusal leaves no frame or view behind.
  if (!main || !m_MakeFrame || !m_MakeView)
    return nullptr;
  CMDIChildWnd* frame = m_MakeFrame();
  CView* view = m_MakeView();
  document->AddView(view);
  frame->SetView(view);
  main->AddChild(frame);
  frame->OnUpdateFrameTitle();
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CMDIChildWnd* frame, CDocument* document, bool makeVisible)
{
  if (CView* view = frame->GetActiveView())
    view->OnInitialUpdate();
  frame->OnUpdateFrameTitle();
  if (!makeVisible)
    return;
  frame->ActivateFrame();
  if (auto* main = qobject_cast<CMDIFrameWnd*>(AfxGetMainWnd()))
    main->MDIActivate(frame);
  (void)document;
}

CDocument* CDocTemplate::OpenDocumentFile(const std::string& path, bool makeVisible)
{
  CDocument* document = CreateNewDocument();
  if (!document)
    return nullptr;
  CMDIChildWnd* frame = CreateNewFrame(document);
  if (!frame) {
    document->OnCloseDocument();
    return nullptr;
  }
  if (path.empty()) {
    const std::string name = GetDocString(docName);
    // With no name in the strings the first title is "Untitled1". The number also goes up when
    // OnNewDocument then fails.
    document->SetTitle((name.empty() ? std::string("Untitled") : name) + std::to_string(++m_nUntitledCount));
    if (!document->OnNewDocument()) {
      document->OnCloseDocument();
      return nullptr;
    }
  } else {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool opened = document->OnOpenDocument(path);
    // Qt stacks override cursors, so this one is taken off before the result is looked at, on
    // success and failure alike.
    QApplication::restoreOverrideCursor();
    if (!opened) {
      document->OnCloseDocument();
      return nullptr;
    }
    document->SetPathName(path);
  }
  InitialUpdateFrame(frame, document, makeVisible);
  return document;
}

void CDocTemplate::AddDocument(CDocument* document)
{
  if (document->m_pDocTemplate == this)
    return;
  m_Documents.push_back(document);
  document->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* document)
{
  std::erase(m_Documents, document);
  // Cleared only while it still points here, as another template may have added the document
  // since.
  if (document->m_pDocTemplate == this)
    document->m_pDocTemplate = nullptr;
}

void CDocTemplate::CloseAllDocuments()
{
  // Works on a copy, because closing a document may take it out of m_Documents during the loop.
  const std::vector<CDocument*> documents = m_Documents;
  for (CDocument* document : documents)
    document->OnCloseDocument();
}

bool CDocTemplate::SaveAllModified()
{
  const std::vector<CDocument*> documents = m_Documents;
  for (CDocument* document : documents)
    if (!document->SaveModified())
      return false;
  return true;
}
