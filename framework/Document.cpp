/*
 * Keeps a document and its views linked both ways and runs the steps that load, save and close it.
 * Closing can start from the file-close command, from a frame or from the loss of the last view,
 * and all three meet in OnCloseDocument. The first two ask SaveModified beforehand; the last does
 * not. The closing flag keeps those paths from entering one another, and title changes are passed
 * on to the child frames and the main frame.
 */
#include "framework/Document.h"

#include <QString>
#include <cstdio>

#include "framework/DocTemplate.h"
#include "framework/MDIChildWnd.h"
#include "framework/MDIFrameWnd.h"
#include "framework/MessageBox.h"
#include "framework/View.h"
#include "framework/WinApp.h"
#include "platform/RegularFile.h"
#include "res/CommandIds.h"

CDocument::CDocument()
{
  MapCommand(ID_FILE_CLOSE, [this] {
    if (SaveModified())
      OnCloseDocument();
  });
}

// Views may outlive the document, so their back pointers are cleared, and the template drops it
// from its list of open documents.
CDocument::~CDocument()
{
  for (CView* view : m_Views)
    view->m_pDocument = nullptr;
  if (m_pDocTemplate)
    m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetPathName(const std::string& path, bool addToRecentFiles)
{
  m_strPathName = path;
  // For "/home/a/b.txt" the title is "b.txt"; a path without a slash is used whole.
  const size_t slash = path.rfind('/');
  SetTitle(slash == std::string::npos ? path : path.substr(slash + 1));
  if (addToRecentFiles)
    if (CWinApp* app = AfxGetApp())
      app->AddToRecentFileList(path);
}

void CDocument::SetTitle(const std::string& title)
{
  m_strTitle = title;
  for (CView* view : m_Views)
    if (CMDIChildWnd* frame = view->GetParentFrame())
      frame->OnUpdateFrameTitle();
  if (auto* main = qobject_cast<CMDIFrameWnd*>(AfxGetMainWnd()))
    main->OnUpdateFrameTitle();
}

void CDocument::SetModifiedFlag(bool modified)
{
  m_bModified = modified;
}

void CDocument::AddView(CView* view)
{
  // Adding a view twice is harmless, so the list holds it once.
  if (view->m_pDocument == this)
    return;
  m_Views.push_back(view);
  view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view)
{
  std::erase(m_Views, view);
  view->m_pDocument = nullptr;
  // While OnCloseDocument runs, the flag keeps a departing view from starting a second close.
  if (m_Views.empty() && m_bAutoDelete && !m_bClosing)
    OnCloseDocument();
}

void CDocument::UpdateAllViews(CView* sender)
{
  for (CView* view : m_Views)
    if (view != sender)
      view->OnUpdate(sender);
}

void CDocument::RedrawAllViews()
{
  for (CView* view : m_Views)
    view->update();
}

bool CDocument::OnNewDocument()
{
  DeleteContents();
  m_strPathName.clear();
  SetModifiedFlag(false);
  return true;
}

bool CDocument::OnOpenDocument(const std::string& path)
{
  // A FIFO or a device named by the user never blocks the program here.
  FILE* file = platform::OpenRegularFile(path.c_str());
  if (!file) {
    AfxMessageBox(QStringLiteral("Cannot open the file %1.").arg(QString::fromStdString(path)),
                  MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  std::fclose(file);
  // The old contents go only once the file has proved openable; a failed open leaves them as they
  // were.
  DeleteContents();
  SetModifiedFlag(false);
  return true;
}

bool CDocument::OnSaveDocument(const std::string&)
{
  return false;
}

void CDocument::OnCloseDocument()
{
  if (m_bClosing)
    return;
  m_bClosing = true;
  // The frames go after this event; the views no longer point here.
  std::vector<CView*> views = m_Views;
  // The loop below walks the copy, so the member list can be emptied before the first frame is
  // destroyed.
  m_Views.clear();
  for (CView* view : views) {
    view->m_pDocument = nullptr;
    if (CMDIChildWnd* frame = view->GetParentFrame())
      frame->DestroyFrame();
  }
  DeleteContents();
  // Must stay the last step, as no member may be touched after the delete. A document that stays
  // alive clears the flag so it can be closed again later.
  if (m_bAutoDelete)
    delete this;
  else
    m_bClosing = false;
}

bool CDocument::SaveModified()
{
  if (!IsModified())
    return true;
  const QString name = QString::fromStdString(m_strTitle.empty() ? m_strPathName : m_strTitle);
  switch (
      AfxMessageBox(QStringLiteral("Save changes to %1?").arg(name), MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
  case IDCANCEL:
    return false;
  case IDYES:
    return DoFileSave();
  // No lets the close go on while the document is still marked modified.
  default:
    return true;
  }
}

bool CDocument::CanCloseFrame(CMDIChildWnd* frame)
{
  for (CView* view : m_Views)
    if (view->GetParentFrame() != frame)
      return true; // another frame keeps showing the document
  return SaveModified();
}

bool CDocument::DoFileSave()
{
  // A false result here makes SaveModified answer false as well, so a failed save or a missing
  // path stops the close instead of losing the changes.
  if (m_strPathName.empty() || !OnSaveDocument(m_strPathName))
    return false;
  SetModifiedFlag(false);
  return true;
}

bool CDocument::OnCmdMsg(unsigned id, EPhase phase, CCmdUI* pCmdUI)
{
  if (CCmdTarget::OnCmdMsg(id, phase, pCmdUI))
    return true;
  return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(id, phase, pCmdUI);
}
