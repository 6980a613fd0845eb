/*
 * Drives the application through a test harness with plain text documents and checks how
 * documents, child frames, menus and the recent file list stay in step. The fixture starts the
 * application before each of its tests; a test then writes files, opens them, triggers menu
 * commands, and reads the outcome from the application, the main frame and the recorded message
 * boxes. Answers to message boxes and dialogs have to be set up before the command that shows
 * them. The last tests check the recent file list by itself and its size as read from the
 * settings.
 */
#include "framework/Document.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDropEvent>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include "app/MainFrame.h"
#include "framework/DocTemplate.h"
#include "framework/MDIChildWnd.h"
#include "framework/RecentFileList.h"
#include "framework/View.h"
#include "res/CommandIds.h"
#include "tests/app/support/AppHarness.h"
#include "tests/app/support/TestDocument.h"

namespace {

QMenu* TopMenu(CMainFrame* frame, const QString& title)
{
  for (QAction* action : frame->menuBar()->actions())
    if (action->text() == title)
      return action->menu();
  return nullptr;
}

// Hidden actions and separators are left out, so the result is what a user would read in the menu.
QStringList Texts(QMenu* menu)
{
  QStringList texts;
  for (QAction* action : menu->actions())
    if (action->isVisible() && !action->isSeparator())
      texts << action->text();
  return texts;
}

class Documents : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(m_App.Start({}, test::MakeTestTemplate)); }

  // Writes the file before opening it, so every call replaces the content on disk. Pending events
  // are handled before the return, which lets the new frame settle before a test looks at it.
  CDocument* Open(const std::string& name, const std::string& text = "sound")
  {
    m_App.WriteText(name, text);
    CDocument* document = m_App.App()->OpenDocumentFile(m_App.File(name));
    test::CAppHarness::ProcessEvents();
    return document;
  }

  size_t Frames() const { return m_App.Frame()->GetChildFrames().size(); }

  test::CAppHarness m_App;
};

} // namespace

TEST_F(Documents, OpeningAFileMakesADocumentInItsOwnChildFrame)
{
  CDocument* document = Open("song.txt", "la la");
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(static_cast<test::CTestDocument*>(document)->m_strContent, "la la");
  EXPECT_EQ(document->GetTitle(), "song.txt");
  EXPECT_EQ(document->GetPathName(), m_App.File("song.txt"));
  ASSERT_EQ(Frames(), 1u);
  CMDIChildWnd* frame = m_App.Frame()->GetChildFrames().front();
  EXPECT_EQ(frame->windowTitle(), "song.txt");
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->GetActiveDocument(), document);
  EXPECT_EQ(m_App.Frame()->MDIGetActive(), frame);
  EXPECT_EQ(m_App.App()->GetRecentFileList()->GetFile(0), m_App.File("song.txt"));
}

TEST_F(Documents, AFileThatCannotBeOpenedLeavesNothingBehind)
{
  // The file is never written, so the load fails. The checks then cover each trace it could leave:
  // a frame, a live document, an entry in the document list and one in the recent files.
  EXPECT_EQ(m_App.App()->OpenDocumentFile(m_App.File("missing.txt")), nullptr);
  test::CAppHarness::ProcessEvents();
  EXPECT_EQ(Frames(), 0u);
  EXPECT_EQ(test::CTestDocument::LiveCount(), 0);
  EXPECT_TRUE(m_App.App()->GetDocuments().empty());
  ASSERT_EQ(m_App.MessageBoxes().size(), 1u);
  EXPECT_TRUE(m_App.MessageBoxes()[0].strText.startsWith("Unable to load file"));
  EXPECT_EQ(m_App.App()->GetRecentFileList()->GetCount(), 0);
}

TEST_F(Documents, OpeningAnOpenFileAgainActivatesIt)
{
  CDocument* a = Open("a.txt");
  Open("b.txt");
  // Calls the application directly, since Open would write the file again. Getting the same
  // pointer back with still two frames shows that no second document was made.
  EXPECT_EQ(m_App.App()->OpenDocumentFile(m_App.File("a.txt")), a);
  EXPECT_EQ(Frames(), 2u);
  EXPECT_EQ(m_App.Frame()->GetActiveDocument(), a);
}

TEST_F(Documents, ClosingTheFrameAsksAboutAModifiedDocument)
{
  CDocument* document = Open("a.txt");
  document->SetModifiedFlag();
  // A QPointer turns null when its object is destroyed, so it tells a refused close from a
  // completed one without touching a dead frame.
  QPointer<CMDIChildWnd> frame = m_App.Frame()->GetChildFrames().front();
  m_App.AnswerMessageBoxes({IDCANCEL});
  frame->close();
  test::CAppHarness::ProcessEvents();
  ASSERT_FALSE(frame.isNull());
  EXPECT_EQ(test::CTestDocument::LiveCount(), 1);
  ASSERT_EQ(m_App.MessageBoxes().size(), 1u);
  EXPECT_EQ(m_App.MessageBoxes()[0].strText, "Save changes to a.txt?");
  // The mask keeps only the button set, so icon or default-button flags don't affect the
  // comparison.
  EXPECT_EQ(m_App.MessageBoxes()[0].nFlags & MB_TYPEMASK, MB_YESNOCANCEL);
  m_App.AnswerMessageBoxes({IDNO});
  frame->close();
  test::CAppHarness::ProcessEvents();
  EXPECT_TRUE(frame.isNull());
  EXPECT_EQ(test::CTestDocument::LiveCount(), 0);
  EXPECT_TRUE(m_App.App()->GetDocuments().empty());
}

TEST_F(Documents, YesSavesTheDocumentBeforeItCloses)
{
  auto* document = static_cast<test::CTestDocument*>(Open("a.txt", "old"));
  // The file still holds "old" here, so reading "new" at the end can only come from a save during
  // the close.
  document->m_strContent = "new";
  document->SetModifiedFlag();
  m_App.AnswerMessageBoxes({IDYES});
  ASSERT_TRUE(m_App.Trigger(ID_FILE_CLOSE));
  EXPECT_EQ(test::CTestDocument::LiveCount(), 0);
  EXPECT_EQ(m_App.ReadText("a.txt"), "new");
}

TEST_F(Documents, CloseAllClosesEveryDocumentWithoutAsking)
{
  // Both documents are modified, so a close that asked would leave an entry in MessageBoxes().
  Open("a.txt")->SetModifiedFlag();
  Open("b.txt")->SetModifiedFlag();
  ASSERT_TRUE(m_App.Trigger(ID_WINDOW_CLOSE_ALL));
  EXPECT_TRUE(m_App.MessageBoxes().empty());
  EXPECT_EQ(test::CTestDocument::LiveCount(), 0);
  EXPECT_EQ(Frames(), 0u);
}

TEST_F(Documents, TheWindowMenuListsTheChildFrames)
{
  Open("a.txt");
  Open("b.txt");
  QMenu* window = TopMenu(m_App.Frame(), "Window");
  ASSERT_NE(window, nullptr);
  // The menu is never opened on screen, so the signal that makes it refresh its window list is
  // sent by hand.
  emit window->aboutToShow();
  const QStringList texts = Texts(window);
  EXPECT_EQ(texts, (QStringList{"Cascade", "Tile", "Close all", "&1 a.txt", "&2 b.txt"}));
  QAction* first = nullptr;
  for (QAction* action : window->actions())
    if (action->text() == "&1 a.txt")
      first = action;
  ASSERT_NE(first, nullptr);
  // b.txt was opened last and is the active one, so the entry for a.txt carries no check mark
  // until it is triggered.
  EXPECT_FALSE(first->isChecked());
  first->trigger();
  EXPECT_EQ(m_App.Frame()->GetActiveDocument()->GetTitle(), "a.txt");
  emit window->aboutToShow();
  // Three fixed commands and two windows make 5; appending the windows a second time would give 7.
  EXPECT_EQ(Texts(window).size(), 5) << "the list is rebuilt, not added to";
}

TEST_F(Documents, TheRecentFilesShowInTheFileMenuAndOpenAgain)
{
  Open("a.txt");
  Open("b.txt");
  m_App.Trigger(ID_WINDOW_CLOSE_ALL);
  QMenu* file = TopMenu(m_App.Frame(), "File");
  emit file->aboutToShow();
  const QStringList texts = Texts(file);
  EXPECT_FALSE(texts.contains("Recent File"));
  // The harness folder decides how long the paths are, so the expected labels go through the same
  // shortening to 30 characters. b.txt was opened last and therefore comes first.
  const QString b = QString::fromStdString(CRecentFileList::AbbreviatePath(m_App.File("b.txt"), 30));
  const QString a = QString::fromStdString(CRecentFileList::AbbreviatePath(m_App.File("a.txt"), 30));
  EXPECT_TRUE(texts.contains("&1 " + b)) << texts.join(" | ").toStdString();
  EXPECT_TRUE(texts.contains("&2 " + a)) << texts.join(" | ").toStdString();
  // The command ids count from the first entry, so adding 1 picks the second one, a.txt. Opening
  // it moves it to index 0.
  ASSERT_TRUE(m_App.Trigger(ID_FILE_MRU_FILE1 + 1));
  ASSERT_EQ(m_App.App()->GetDocuments().size(), 1u);
  EXPECT_EQ(m_App.App()->GetDocuments().front()->GetTitle(), "a.txt");
  EXPECT_EQ(m_App.App()->GetRecentFileList()->GetFile(0), m_App.File("a.txt"));
}

TEST_F(Documents, ARecentFileThatIsGoneLeavesTheList)
{
  Open("a.txt");
  m_App.Trigger(ID_WINDOW_CLOSE_ALL);
  // The file is deleted only after its document is closed, so the list still names it when the
  // command runs. The failed open must then drop the entry and leave the command disabled.
  std::remove(m_App.File("a.txt").c_str());
  ASSERT_TRUE(m_App.Trigger(ID_FILE_MRU_FILE1));
  EXPECT_EQ(m_App.App()->GetRecentFileList()->GetCount(), 0);
  EXPECT_FALSE(m_App.IsEnabled(ID_FILE_MRU_FILE1));
}

TEST_F(Documents, TheRecentFileListSurvivesARestart)
{
  Open("a.txt");
  ASSERT_TRUE(m_App.Restart({"-"}, test::MakeTestTemplate));
  EXPECT_EQ(m_App.App()->GetRecentFileList()->GetFile(0), m_App.File("a.txt"));
  const platform::CIniDocument ini = m_App.ReadIni("quorvane.ini");
  // The stored keys count from 1, so File1 is the entry at index 0.
  EXPECT_EQ(ini.GetString("Recent File List", "File1").value_or(""), m_App.File("a.txt"));
}

TEST_F(Documents, FileOpenOpensEveryChosenFileAndRemembersTheFolderAndFilter)
{
  m_App.WriteText("a.txt", "1");
  m_App.WriteText("b.txt", "2");
  QStringList filters;
  // The handler runs while the dialog is up, so it only copies the filter names out; their checks
  // follow once the command has returned.
  m_App.OnDialog([&](QDialog& dialog) {
    auto* files = qobject_cast<QFileDialog*>(&dialog);
    if (!files)
      return 0;
    filters = files->nameFilters();
    // The remembered index counts from 1 and the list from 0: index 12 is filters[11]. Choosing
    // filters[10] below must therefore be remembered as 11.
    EXPECT_EQ(files->selectedNameFilter(), filters.value(11)) << "the remembered filter, counted from 1";
    files->selectNameFilter(filters.value(10));
    files->setDirectory(QString::fromStdString(m_App.Folder()));
    // Several names go into the dialog as one string, each in double quotes.
    files->selectFile("\"a.txt\" \"b.txt\"");
    // QFileDialog makes accept() protected, while it is public in QDialog. The call is virtual, so
    // the file dialog's own accept() still runs.
    static_cast<QDialog*>(files)->accept();
    return files->result();
  });
  ASSERT_TRUE(m_App.IsEnabled(ID_FILE_OPEN));
  ASSERT_TRUE(m_App.Trigger(ID_FILE_OPEN));
  ASSERT_EQ(filters.size(), 13);
  EXPECT_EQ(filters[0], "Sample (*.wav)");
  EXPECT_EQ(filters[3], "Sun/Next sound (*.au *.snd)");
  EXPECT_EQ(filters[10], "Raw (*)");
  EXPECT_EQ(filters[11],
            "All known media files (*.wav *.aif *.aiff *.iff *.mp3 *.au *.snd *.vox *.voc *.ogg *.wv)");
  EXPECT_EQ(m_App.App()->GetDocuments().size(), 2u);
  EXPECT_EQ(m_App.Frame()->m_nLastFileOpenedIndex, 11);
  EXPECT_EQ(m_App.Frame()->m_szSamplePathOpen, m_App.Folder() + "/");
}

TEST_F(Documents, CancellingFileOpenOpensNothing)
{
  // No dialog handler is set here. The dialog is still counted, but it yields no files and the
  // remembered filter index stays 12.
  ASSERT_TRUE(m_App.Trigger(ID_FILE_OPEN));
  EXPECT_EQ(m_App.DialogCount(), 1);
  EXPECT_TRUE(m_App.App()->GetDocuments().empty());
  EXPECT_EQ(m_App.Frame()->m_nLastFileOpenedIndex, 12);
}

TEST_F(Documents, FilesDroppedOnTheMainWindowAreOpened)
{
  m_App.WriteText("dropped.txt", "x");
  EXPECT_TRUE(m_App.Frame()->acceptDrops());
  // Calls the drop handler with a path list instead of building a drop event; acceptDrops() is
  // checked separately for that reason.
  m_App.Frame()->OnDropFiles({m_App.File("dropped.txt")});
  ASSERT_EQ(m_App.App()->GetDocuments().size(), 1u);
  EXPECT_EQ(m_App.App()->GetDocuments().front()->GetTitle(), "dropped.txt");
}

TEST_F(Documents, RedrawAllDocumentsRedrawsEachOne)
{
  auto* a = static_cast<test::CTestDocument*>(Open("a.txt"));
  auto* b = static_cast<test::CTestDocument*>(Open("b.txt"));
  m_App.Frame()->RedrawAllDocuments();
  EXPECT_EQ(a->m_nRedraws, 1);
  EXPECT_EQ(b->m_nRedraws, 1);
}

TEST(RecentFiles, NamesAreShortenedToTheirLastFolders)
{
  EXPECT_EQ(CRecentFileList::AbbreviatePath("/short/name.wav", 30), "/short/name.wav");
  // The full path has 35 characters. Leading folders are replaced by "/..." until it fits: with
  // "/user" kept it would be 34, without it 29.
  EXPECT_EQ(CRecentFileList::AbbreviatePath("/home/user/music/very/long/file.wav", 30),
            "/.../music/very/long/file.wav");
  // The name alone has 44 characters, over the limit of 30. It is still returned whole, only
  // without its folder.
  EXPECT_EQ(CRecentFileList::AbbreviatePath("/a/" + std::string(40, 'n') + ".wav", 30),
            std::string(40, 'n') + ".wav");
}

TEST(RecentFiles, AddingAFileAgainMovesItFirst)
{
  // The list holds three entries, newest first. After a, b, c and a again it reads a, c, b; adding
  // d pushes out b and leaves d, a, c.
  CRecentFileList list("Recent File List", "File%d", 3, 30);
  list.Add("/a.wav");
  list.Add("/b.wav");
  list.Add("/c.wav");
  list.Add("/a.wav");
  EXPECT_EQ(list.GetFile(0), "/a.wav");
  EXPECT_EQ(list.GetFile(1), "/c.wav");
  EXPECT_EQ(list.GetFile(2), "/b.wav");
  list.Add("/d.wav");
  EXPECT_EQ(list.GetFile(2), "/c.wav") << "the oldest falls off";
  list.Remove(0);
  EXPECT_EQ(list.GetFile(0), "/a.wav");
  EXPECT_EQ(list.GetCount(), 2);
}

TEST(RecentFiles, TheListIsResizedFromTheSettingsAndKeepsItsFiles)
{
  test::CAppHarness app;
  // Both files must exist before Start(), which reads the size from one and the entries from the
  // other.
  app.WriteText("quorvane.cfg", "[General]\nMRUCount=16\n");
  app.WriteText("quorvane.ini", "[Recent File List]\nFile1=/a.wav\nFile2=/b.wav\n");
  ASSERT_TRUE(app.Start());
  CRecentFileList* list = app.App()->GetRecentFileList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetSize(), 16);
  EXPECT_EQ(list->GetFile(0), "/a.wav");
  EXPECT_EQ(list->GetFile(1), "/b.wav");
  ASSERT_TRUE(app.App()->ResizeRecentFileList(1));
  // The list is fetched again after the resize, so the test doesn't depend on the old pointer
  // staying valid. Shrinking to one entry keeps the newest.
  EXPECT_EQ(app.App()->GetRecentFileList()->GetSize(), 1);
  EXPECT_EQ(app.App()->GetRecentFileList()->GetFile(0), "/a.wav");
}

TEST(RecentFiles, AnOutOfRangeCountKeepsFourEntries)
{
  test::CAppHarness app;
  app.WriteText("quorvane.cfg", "[General]\nMRUCount=0\n");
  ASSERT_TRUE(app.Start());
  EXPECT_EQ(app.App()->GetRecentFileList()->GetSize(), 4);
}
