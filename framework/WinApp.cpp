/*
 * Publishes the application object through g_pApp, turns key presses into frame commands, keeps
 * the recent-file menu, and opens, saves and closes documents through the templates. A recent file
 * travels from its menu entry to the frame's ExecuteCommand under an id of the ID_FILE_MRU range,
 * and OnOpenRecentFile turns that id back into a slot for OpenDocumentFile. The profile path must
 * be set before LoadStdProfileSettings, which reads the list at once; ExitInstance writes it back.
 */
#include "framework/WinApp.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrinter>
#include <filesystem>

#include "framework/Dialog.h"
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/FrameWnd.h"
#include "framework/KeyMap.h"
#include "framework/MDIChildWnd.h"
#include "framework/MDIFrameWnd.h"
#include "framework/RecentFileList.h"
#include "framework/View.h"
#include "res/CommandIds.h"

namespace {

CWinApp* g_pApp = nullptr;

constexpr const char* kRecentEntryProperty = "quorvaneRecentEntry";

// Turns key presses in a frame (or its bars and views, not in a dialog)
// into the commands of the frame's accelerator table.
class CAcceleratorFilter : public QObject {
public:
  using QObject::QObject;

protected:
  // Installed on the application, the filter sees the events of objects of many kinds; for one
  // that is not a widget the parent walk is empty and the event passes through. Returning true
  // keeps the key from the widget, which happens only when the frame's TranslateAccelerator
  // returns true.
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() != QEvent::KeyPress)
      return false;
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
      return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    CFrameWnd* frame = nullptr;
    for (QWidget* w = widget; w; w = w->parentWidget()) {
      // Tested before the frame, because a dialog's parents can lead up to a frame, which would
      // otherwise take keys typed in the dialog.
      if (qobject_cast<QDialog*>(w))
        return false;
      if ((frame = qobject_cast<CFrameWnd*>(w)))
        break;
    }
    if (!frame)
      return false;
    uint8_t flags = 0;
    uint16_t key = 0;
    if (!KeyEventToAccel(*static_cast<QKeyEvent*>(event), flags, key))
      return false;
    return frame->TranslateAccelerator(flags, key);
  }
};

} // namespace

CWinApp* AfxGetApp()
{
  return g_pApp;
}

CFrameWnd* AfxGetMainWnd()
{
  return g_pApp ? g_pApp->GetMainWnd() : nullptr;
}

CWinApp::CWinApp(QString appName) : m_strAppName(std::move(appName))
{
  g_pApp = this;
  if (QCoreApplication* application = QCoreApplication::instance()) {
    m_pAcceleratorFilter = new CAcceleratorFilter(application);
    application->installEventFilter(m_pAcceleratorFilter);
    QCoreApplication::setApplicationName(m_strAppName);
  }

  MapCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, [this](unsigned id) { OnOpenRecentFile(id); });
  MapUpdateRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, [this](CCmdUI* ui) {
    const int index = static_cast<int>(ui->m_nID - ID_FILE_MRU_FILE1);
    // GetFile does not check its index, so the size is tested first.
    ui->Enable(m_pRecentFileList && index < m_pRecentFileList->GetSize() &&
               !m_pRecentFileList->GetFile(index).empty());
  });
  MapCommand(ID_APP_EXIT, [this] {
    // Closing goes through the window's close event, which can still refuse.
    if (m_pMainWnd)
      m_pMainWnd->close();
  });
  MapCommand(ID_FILE_PRINT_SETUP, [this] {
    QPageSetupDialog dialog(GetPrinter(), m_pMainWnd);
    RunModal(dialog);
  });
}

CWinApp::~CWinApp()
{
  // The documents go before the main window, and g_pApp is cleared last, so AfxGetApp still
  // answers while they are destroyed. m_pMainWnd is a QPointer and reads null if the window was
  // deleted earlier, which rules out a second delete.
  RemoveDocTemplates();
  if (m_pMainWnd)
    delete m_pMainWnd.data();
  delete m_pAcceleratorFilter;
  // A newer application object may have taken over the global, which must then stay.
  if (g_pApp == this)
    g_pApp = nullptr;
}

int CWinApp::ExitInstance()
{
  SaveStdProfileSettings();
  return 0;
}

CFrameWnd* CWinApp::GetMainWnd() const
{
  return m_pMainWnd.data();
}

void CWinApp::SetMainWnd(CFrameWnd* frame)
{
  m_pMainWnd = frame;
}

void CWinApp::LoadStdProfileSettings(int mruCount)
{
  m_pRecentFileList = std::make_unique<CRecentFileList>(kRecentFileSection, kRecentFileEntry, mruCount,
                                                        kRecentFileDisplayLength);
  m_pRecentFileList->ReadList(m_Profile);
}

void CWinApp::SaveStdProfileSettings()
{
  if (m_pRecentFileList)
    m_pRecentFileList->WriteList(m_Profile);
}

void CWinApp::SetRecentFileList(std::unique_ptr<CRecentFileList> list)
{
  m_pRecentFileList = std::move(list);
}

void CWinApp::AddToRecentFileList(const std::string& path)
{
  if (m_pRecentFileList)
    m_pRecentFileList->Add(path);
}

void CWinApp::UpdateRecentFileMenu(QMenu* menu, CFrameWnd* frame)
{
  QAction* placeholder = nullptr;
  for (QAction* action : menu->actions()) {
    // The property marks entries made by an earlier call. deleteLater puts off their deletion
    // until control is back in the event loop.
    if (action->property(kRecentEntryProperty).isValid()) {
      menu->removeAction(action);
      action->deleteLater();
    } else if (CFrameWnd::CommandOf(action) == ID_FILE_MRU_FILE1) {
      placeholder = action;
    }
  }
  if (!placeholder)
    return;
  const int count = m_pRecentFileList ? m_pRecentFileList->GetCount() : 0;
  // The placeholder is only hidden, not removed, because the next call needs it to recognise the
  // menu and to know where to insert.
  placeholder->setVisible(count == 0);
  if (count == 0) {
    placeholder->setEnabled(false);
    return;
  }
  for (int i = 0; i < m_pRecentFileList->GetSize(); ++i) {
    if (m_pRecentFileList->GetFile(i).empty())
      continue;
    QString name = QString::fromStdString(m_pRecentFileList->GetDisplayName(i));
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(name), menu);
    action->setProperty(kRecentEntryProperty, i);
    action->setStatusTip(QString::fromStdString(m_pRecentFileList->GetFile(i)));
    // Label and id follow the slot, not the number of entries shown: slot 2 gets the label 3 and
    // ID_FILE_MRU_FILE1 + 2 even if slot 1 is empty.
    const unsigned id = ID_FILE_MRU_FILE1 + static_cast<unsigned>(i);
    QObject::connect(action, &QAction::triggered, frame, [frame, id] { frame->ExecuteCommand(id); });
    menu->insertAction(placeholder, action);
  }
}

void CWinApp::OnOpenRecentFile(unsigned id)
{
  if (!m_pRecentFileList)
    return;
  const int index = static_cast<int>(id - ID_FILE_MRU_FILE1);
  if (index >= m_pRecentFileList->GetSize())
    return;
  // A copy, because an Add during the opening would shift the strings that a reference points to.
  const std::string path = m_pRecentFileList->GetFile(index);
  if (!OpenDocumentFile(path))
    m_pRecentFileList->Remove(index);
}

void CWinApp::AddDocTemplate(std::unique_ptr<CDocTemplate> docTemplate)
{
  m_DocTemplates.push_back(std::move(docTemplate));
}

std::vector<CDocument*> CWinApp::GetDocuments() const
{
  std::vector<CDocument*> documents;
  for (const auto& t : m_DocTemplates)
    documents.insert(documents.end(), t->GetDocuments().begin(), t->GetDocuments().end());
  return documents;
}

CDocument* CWinApp::OpenDocumentFile(const std::string& path)
{
  if (m_DocTemplates.empty())
    return nullptr;
  std::error_code error;
  // Resolves links and dot segments, so /data/x/../a.txt matches an open /data/a.txt. On an error
  // no document is compared and the template gets the path as it came.
  const auto wanted = std::filesystem::weakly_canonical(path, error);
  for (CDocument* document : GetDocuments()) {
    std::error_code other;
    if (!error && !document->GetPathName().empty() &&
        std::filesystem::weakly_canonical(document->GetPathName(), other) == wanted && !other) {
      if (CView* view = document->GetFirstView())
        if (CMDIChildWnd* frame = view->GetParentFrame())
          if (auto* main = qobject_cast<CMDIFrameWnd*>(m_pMainWnd.data()))
            main->MDIActivate(frame);
      return document;
    }
  }
  return m_DocTemplates.front()->OpenDocumentFile(path);
}

void CWinApp::CloseAllDocuments()
{
  // Changes are kept only if SaveAllModified has run before.
  for (const auto& t : m_DocTemplates)
    t->CloseAllDocuments();
}

bool CWinApp::SaveAllModified()
{
  // The first template to return false ends the round, and the later ones are not asked.
  for (const auto& t : m_DocTemplates)
    if (!t->SaveAllModified())
      return false;
  return true;
}

void CWinApp::RemoveDocTemplates()
{
  m_DocTemplates.clear();
}

QPrinter* CWinApp::GetPrinter()
{
  // Made at first use and then kept, so choices from the page setup dialog hold for later callers.
  // The application object keeps ownership.
  if (!m_pPrinter)
    m_pPrinter = std::make_unique<QPrinter>();
  return m_pPrinter.get();
}
