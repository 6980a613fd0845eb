/*
 * Brings the application up and routes its file commands. The constructor sets the program folders
 * and maps the commands; InitInstance then prepares the profile, the template, the main frame and
 * the documents, in an order where later steps rely on earlier ones. m_pDocTemplate decides
 * whether New, Open and Import are enabled. The command line, the previous run and the File Open
 * dialog all open their files through OpenDocumentFile.
 */
#include "app/QuorvaneApp.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QMdiArea>

#include "app/AboutDlg.h"
#include "app/Accelerator.h"
#include "app/CommandLine.h"
#include "app/MainFrame.h"
#include "framework/Dialog.h"
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/MDIChildWnd.h"
#include "framework/RecentFileList.h"
#include "framework/View.h"
#include "res/CommandIds.h"
#include "res/Resource.h"
#include "state/LastOpened.h"

// The icons live in a static library, whose resource registration the
// linker would drop unless it is called.
static void RegisterIcons()
{
  Q_INIT_RESOURCE(icons);
}

namespace {

// The File Open filters: description, then the patterns ("*.*" is every
// file).
struct CFilter {
  const char* pszDescription;
  const char* pszPatterns;
};
// The order matters: the frame remembers a filter by its position, so inserting or moving an entry
// changes what a remembered index selects. The descriptions must stay distinct too, because
// OnFileOpen finds the chosen filter by its text and three entries share the pattern "*.*".
constexpr CFilter kOpenFilters[] = {
    {"Sample (*.wav)", "*.wav"},
    {"Aiff (*.aif)", "*.aif"},
    {"Amiga sample (*.iff)", "*.iff"},
    {"Sun/Next sound (*.au,*.snd)", "*.au;*.snd"},
    {"Dialogic 4bit ADPCM (*.vox)", "*.vox"},
    {"Creative sound file(*.voc)", "*.voc"},
    {"S1000 sample (*.*)", "*.*"},
    {"Mp3 file (*.mp3)", "*.mp3"},
    {"Ogg Vorbis (*.ogg)", "*.ogg"},
    {"Wavpack (*.wv)", "*.wv"},
    {"Raw (*.*)", "*.*"},
    {"All known media files", "*.wav;*.aif;*.aiff;*.iff;*.mp3;*.au;*.snd;*.vox;*.voc;*.ogg;*.wv"},
    {"All Files (*.*)", "*.*"},
};

// "Sample (*.wav)" in the form the file dialog reads: the description
// with its patterns in parentheses at the end, blank-separated.
std::string QtFilter(const CFilter& filter)
{
  // Splits the patterns at the semicolons and joins them with blanks: "*.au;*.snd" becomes "*.au
  // *.snd".
  std::string patterns;
  for (const char* p = filter.pszPatterns; *p;) {
    const char* end = p;
    while (*end && *end != ';')
      ++end;
    std::string pattern(p, static_cast<size_t>(end - p));
    // As a wildcard "*.*" asks for a dot in the name, while "*" also matches names without an
    // extension.
    if (pattern == "*.*")
      pattern = "*";
    if (!patterns.empty())
      patterns += ' ';
    patterns += pattern;
    // Steps over a semicolon but stays on the terminating zero, which ends the loop.
    p = *end ? end + 1 : end;
  }
  std::string description = filter.pszDescription;
  // A closing parenthesis group is replaced, not doubled: "Sun/Next sound (*.au,*.snd)" becomes
  // "Sun/Next sound (*.au *.snd)". "All known media files" has no group and gets its patterns
  // appended.
  const size_t open = description.rfind('(');
  if (open != std::string::npos && description.back() == ')')
    return description.substr(0, open) + "(" + patterns + ")";
  return description + " (" + patterns + ")";
}

} // namespace

CQuorvaneApp::CQuorvaneApp(const platform::CProgramFolders& folders, std::vector<std::string> arguments,
                           DocTemplateFactory makeTemplate)
    : CWinApp(QStringLiteral("Quorvane")), m_Arguments(std::move(arguments)),
      m_MakeTemplate(std::move(makeTemplate))
{
  // Must come before InitInstance, which takes the settings folder from here for the profile path.
  platform::SetProgramFolders(folders);
  RegisterIcons();

  // The commands that make documents need the document template.
  MapCommand(ID_FILE_NEW, [this] { OnFileNew(); });
  // The update handlers read m_pDocTemplate each time they run, so mapping them before
  // InitInstance sets the template is fine.
  MapUpdate(ID_FILE_NEW, [this](CCmdUI* ui) { ui->Enable(m_pDocTemplate != nullptr); });
  MapCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
  MapUpdate(ID_FILE_OPEN, [this](CCmdUI* ui) { ui->Enable(m_pDocTemplate != nullptr); });
  MapCommand(ID_FILE_IMPORT_BINARY, [this] { OnImportBinary(); });
  MapUpdate(ID_FILE_IMPORT_BINARY, [this](CCmdUI* ui) { ui->Enable(m_pDocTemplate != nullptr); });
  MapCommand(ID_WINDOW_CLOSE_ALL, [this] { OnCloseAll(); });
  MapCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
  MapCommand(ID_OPTIONS_KEYBOARD_SHORTCUTS, [this] {
    if (CMainFrame* frame = GetMainFrame())
      CAccelerator().EditShortcuts(*frame);
  });
}

CQuorvaneApp::~CQuorvaneApp() = default;

CMainFrame* CQuorvaneApp::GetMainFrame() const
{
  // Null while there is no main window or when it is of another class.
  return qobject_cast<CMainFrame*>(GetMainWnd());
}

bool CQuorvaneApp::InitInstance()
{
  // The profile path comes first, as the recent files, the "Maximized" flag and the list of last
  // documents are read from that profile.
  SetProfilePath(platform::JoinPath(platform::GetProgramFolders().strSettings, "quorvane.ini"));
  LoadStdProfileSettings(kInitialRecentFiles);

  // With no factory, or one that returns null, start-up goes on and m_pDocTemplate stays null,
  // which keeps the document commands disabled.
  if (m_MakeTemplate)
    if (std::unique_ptr<CDocTemplate> docTemplate = m_MakeTemplate()) {
      // The plain pointer is taken before the move, which leaves docTemplate empty.
      m_pDocTemplate = docTemplate.get();
      AddDocTemplate(std::move(docTemplate));
    }

  auto* frame = new CMainFrame;
  SetMainWnd(frame);
  if (!frame->LoadFrame(IDR_MAINFRAME)) {
    // Cleared before the delete, so that GetMainFrame cannot return a destroyed frame.
    SetMainWnd(nullptr);
    delete frame;
    return false;
  }

  const bool maximized = GetProfileBool("Start", "Maximized", false);
  // Writing back the value just read puts the key into the profile at a first start too, with the
  // default false.
  WriteProfileBool("Start", "Maximized", maximized);
  if (maximized || frame->GetStartShowCommand() == SW_SHOWMAXIMIZED)
    frame->showMaximized();
  else
    frame->show();
  frame->UpdateFrameWindow();

  OpenStartDocuments();
  CAccelerator().LoadKeys(*frame);
  return true;
}

int CQuorvaneApp::ExitInstance()
{
  return CWinApp::ExitInstance();
}

void CQuorvaneApp::OpenStartDocuments()
{
  // One argument of whatever kind is enough to keep the previous documents closed, even if
  // CommandLineFiles finds no file name in it.
  if (m_Arguments.empty()) {
    if (ReadLastOpenedOk(GetProfile()))
      ReopenLastDocuments();
    return;
  }
  for (const std::string& name : CommandLineFiles(m_Arguments))
    OpenDocumentFile(name);
}

// Treats each entry on its own: an empty name or a file that does not open is skipped and the
// remaining ones still get their turn.
void CQuorvaneApp::ReopenLastDocuments()
{
  const int count = ReadLastOpenedCount(GetProfile());
  for (int i = 0; i < count; ++i) {
    CLastOpenedDocument entry = ReadLastOpenedEntry(GetProfile(), i);
    if (entry.strFileName.empty())
      continue;
    CDocument* document = OpenDocumentFile(entry.strFileName);
    if (!document)
      continue;
    // Cleans the entry before its values reach the document and the window; the file name has
    // already been used as it was read.
    SanitizeLastOpened(entry);
    // A document that does not implement CLastOpenedState skips this step but still gets its
    // window placement.
    if (auto* state = dynamic_cast<CLastOpenedState*>(document))
      state->SetLastOpenedState(entry);
    if (CView* view = document->GetFirstView())
      if (CMDIChildWnd* frame = view->GetParentFrame())
        frame->SetPlacement(
            QRect(entry.nLeft, entry.nTop, entry.nRight - entry.nLeft, entry.nBottom - entry.nTop),
            entry.nFlag);
  }
}

bool CQuorvaneApp::ResizeRecentFileList(int size)
{
  CRecentFileList* old = GetRecentFileList();
  // Has to happen before ReadList below, which fills the new list from the profile and would
  // otherwise miss changes held only in memory.
  if (old)
    old->WriteList(GetProfile());
  // Section and entry format come from the old list, so that ReadList looks where WriteList has
  // just written; the constants serve only when there was no list.
  auto list = std::make_unique<CRecentFileList>(old ? old->GetSection() : kRecentFileSection,
                                                old ? old->GetEntryFormat() : kRecentFileEntry, size,
                                                kRecentFileDisplayLength);
  list->ReadList(GetProfile());
  SetRecentFileList(std::move(list));
  return GetRecentFileList() != nullptr;
}

bool CQuorvaneApp::GetProfileBool(std::string_view section, std::string_view key, bool defaultValue) const
{
  return GetProfile().GetProfileBool(section, key, defaultValue);
}

bool CQuorvaneApp::WriteProfileBool(std::string_view section, std::string_view key, bool value) const
{
  return GetProfile().WriteProfileBool(section, key, value);
}

float CQuorvaneApp::GetProfileFloat(std::string_view section, std::string_view key, float defaultValue) const
{
  return GetProfile().GetProfileFloat(section, key, defaultValue);
}

bool CQuorvaneApp::WriteProfileFloat(std::string_view section, std::string_view key, float value) const
{
  return GetProfile().WriteProfileFloat(section, key, value);
}

std::vector<std::string> CQuorvaneApp::FileOpenFilters()
{
  std::vector<std::string> filters;
  for (const CFilter& filter : kOpenFilters)
    filters.push_back(QtFilter(filter));
  return filters;
}

void CQuorvaneApp::OnFileOpen()
{
  CMainFrame* frame = GetMainFrame();
  if (!frame || !m_pDocTemplate)
    return;
  QStringList filters;
  for (const std::string& filter : FileOpenFilters())
    filters << QString::fromStdString(filter);
  QFileDialog dialog(frame);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setNameFilters(filters);
  dialog.setDirectory(QString::fromStdString(frame->m_szSamplePathOpen));
  // Counted from 1, so 4 selects filters[3], the Sun/Next entry. An index outside the list leaves
  // the dialog's own initial filter.
  const int index = frame->m_nLastFileOpenedIndex;
  if (index >= 1 && index <= filters.size())
    dialog.selectNameFilter(filters[index - 1]);
  // Cancel returns before the remembered filter and folder are changed.
  if (RunModal(dialog) != QDialog::Accepted)
    return;
  // indexOf gives -1 for a text not in the list; the old index is kept then.
  const int chosen = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  if (chosen >= 0)
    frame->m_nLastFileOpenedIndex = chosen + 1;
  frame->m_szSamplePathOpen = (dialog.directory().absolutePath() + QLatin1Char('/')).toStdString();
  for (const QString& file : dialog.selectedFiles())
    OpenDocumentFile(file.toStdString());
}

void CQuorvaneApp::OnCloseAll()
{
  CloseAllDocuments();
}

void CQuorvaneApp::OnAppAbout()
{
  CAboutDlg dialog(GetMainFrame());
  dialog.DoModal();
}
