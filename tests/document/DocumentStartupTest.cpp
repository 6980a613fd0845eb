// Real documents across start-up and shut-down: the previous run's
// documents with their selection, zoom and window placement, the command
// line, File > Open with several files, the active and the playing
// document; and the document's small dialogs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QProgressBar>

#include "app/MainFrame.h"
#include "document/ChildFrame.h"
#include "document/DBBar.h"
#include "document/HistoryDlg.h"
#include "document/ProgressDlg.h"
#include "document/QuorvaneDoc.h"
#include "document/SetSelectionRangeDlg.h"
#include "document/TimeRulerBar.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"

namespace {

// Each test gets its own application and two mono files of 100000 frames, so the valid frame
// indexes in every test here run from 0 to 99999.
class DocumentStartup : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_App.StartWithDocuments());
    for (const char* name : {"a.wav", "b.wav"}) {
      std::vector<float> samples(100000);
      // The ramp repeats every 100 frames and runs from 0 to 99/200 = 0.495; frame 150, for
      // example, holds 50/200 = 0.25.
      for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(i % 100) / 200.0f;
      // A fatal failure in SetUp makes gtest skip the test body, so no test runs without both
      // files.
      ASSERT_TRUE(test::WriteTestWav(m_App.File(name), 1, 44100, samples));
    }
  }

  test::CDocumentApp m_App;
};

TEST_F(DocumentStartup, ThePreviousRunsDocumentsComeBackWithSelectionZoomAndPlacement)
{
  // The order of opening matters: after the restart the first document is expected to be a.wav and
  // the second b.wav.
  CQuorvaneDoc* a = m_App.Open(m_App.File("a.wav"));
  CQuorvaneDoc* b = m_App.Open(m_App.File("b.wav"));
  ASSERT_TRUE(a && b);
  CSampleEditor& editor = a->m_SampleEditor;
  editor.m_nSelStart = 1000;
  editor.m_nSelStop = 5000;
  editor.SetCursorPosition(3000);
  editor.m_nFirstFrame = 512;
  editor.m_nZoom = 16;
  editor.m_nAmpZoom = 4;
  test::FrameOf(a)->SetPlacement(QRect(10, 20, 500, 300), 1);
  test::FrameOf(b)->SetPlacement(QRect(40, 50, 450, 280), 1);
  test::CAppHarness::ProcessEvents();

  // The pointers and the editor reference taken above belong to the run that ends here, so
  // everything below goes through the list fetched after the restart.
  ASSERT_TRUE(m_App.RestartWithDocuments());
  const std::vector<CQuorvaneDoc*> documents = m_App.Documents();
  ASSERT_EQ(documents.size(), 2u);
  CQuorvaneDoc* again = documents[0];
  EXPECT_STREQ(again->m_Wave.GetFileName(), m_App.File("a.wav").c_str());
  EXPECT_EQ(again->m_SampleEditor.m_nSelStart, 1000);
  EXPECT_EQ(again->m_SampleEditor.m_nSelStop, 5000);
  EXPECT_EQ(again->m_SampleEditor.GetCursorPosition(), 3000);
  // One stored cursor position must reach three places: the editor's cursor, the play cursor and
  // the play position.
  EXPECT_EQ(again->GetPlayCursor(), 3000);
  EXPECT_EQ(again->GetPlayPosition(), 3000.0);
  EXPECT_EQ(again->m_SampleEditor.m_nFirstFrame, 512);
  EXPECT_EQ(again->m_SampleEditor.m_nZoom, 16);
  EXPECT_EQ(again->m_SampleEditor.m_nAmpZoom, 4);
  EXPECT_EQ(test::FrameOf(again)->geometry(), QRect(10, 20, 500, 300));
  EXPECT_EQ(test::FrameOf(documents[1])->geometry(), QRect(40, 50, 450, 280));
  EXPECT_EQ(test::FrameOf(again)->GetPaneText(7), "1:16") << "the panes show the restored state";
  EXPECT_EQ(test::FrameOf(again)->GetDBBar()->m_nAmpZoom, 4);
  EXPECT_EQ(test::FrameOf(again)->GetTimeRuler()->m_nFirstFrame, 512);
  // The display peaks are those of the restored view.
  EXPECT_EQ(again->m_SampleEditor.m_nDisplayPeakCount, again->m_SampleEditor.m_nWidth * 2);
}

TEST_F(DocumentStartup, ValuesThatNoLongerFitTheFileAreBroughtIntoRange)
{
  CQuorvaneDoc* a = m_App.Open(m_App.File("a.wav"));
  ASSERT_TRUE(a);
  // The application is closed before the profile is written, so that the state it saves on
  // shut-down cannot replace the values made up here.
  ASSERT_TRUE(m_App.Close());
  // With 100000 frames in the file, -50 has to become 0 and each 999999 the last frame, 99999.
  // Zoom 100 drops to 64, the largest power of two not above it. Amplitude zoom 3 ends at 1, not
  // at the nearer 2.
  m_App.WriteText("quorvane.ini",
                  "[Last Opened]\nOk=1\nNumber=1\nFileName#00=" + m_App.File("a.wav") +
                      "\nSelStart#00=-50\nSelStop#00=999999\nPlayBar#00=999999\nFirst#00=999999\n"
                      "Zoom#00=100\nAmpZoom#00=3\nFlag00=1\n");
  ASSERT_TRUE(m_App.StartWithDocuments());
  ASSERT_EQ(m_App.Documents().size(), 1u);
  const CSampleEditor& editor = m_App.Documents()[0]->m_SampleEditor;
  EXPECT_EQ(editor.m_nSelStart, 0);
  EXPECT_EQ(editor.m_nSelStop, 99999);
  EXPECT_EQ(editor.GetCursorPosition(), 99999);
  EXPECT_EQ(editor.m_nFirstFrame, 99999);
  EXPECT_EQ(editor.m_nZoom, 64) << "a power of two";
  EXPECT_EQ(editor.m_nAmpZoom, 1);
}

TEST_F(DocumentStartup, TheCommandLineOpensItsFilesInsteadOfThePreviousRun)
{
  // This document gives the previous run something to restore; the single b.wav after the restart
  // then shows that the command line took its place.
  ASSERT_TRUE(m_App.Open(m_App.File("a.wav")));
  ASSERT_TRUE(m_App.RestartWithDocuments({m_App.File("b.wav")}));
  ASSERT_EQ(m_App.Documents().size(), 1u);
  EXPECT_STREQ(m_App.Documents()[0]->m_Wave.GetFileName(), m_App.File("b.wav").c_str());
  // Both paths travel in one argument, each in its own quotes, so a count of two shows that the
  // quoted names are split.
  ASSERT_TRUE(
      m_App.RestartWithDocuments({"\"" + m_App.File("a.wav") + "\" \"" + m_App.File("b.wav") + "\""}));
  EXPECT_EQ(m_App.Documents().size(), 2u);
}

TEST_F(DocumentStartup, FileOpenOpensEveryChosenFile)
{
  // The handler has to be in place before the command is triggered, because it plays the user
  // while the dialog is open.
  m_App.OnDialog([&](QDialog& dialog) {
    auto* files = qobject_cast<QFileDialog*>(&dialog);
    EXPECT_EQ(files->fileMode(), QFileDialog::ExistingFiles);
    files->setDirectory(QString::fromStdString(m_App.Folder()));
    // Several names are given to the file dialog as one text, each name quoted and separated by a
    // space.
    files->selectFile("\"a.wav\" \"b.wav\"");
    // QFileDialog declares accept() protected while QDialog has it public; the call is virtual, so
    // the cast still reaches the file dialog's own version.
    static_cast<QDialog*>(files)->accept();
    return files->result();
  });
  ASSERT_TRUE(m_App.Trigger(ID_FILE_OPEN));
  ASSERT_EQ(m_App.Documents().size(), 2u);
  EXPECT_EQ(m_App.Documents()[0]->m_nFileType, kFileWav);
  EXPECT_EQ(m_App.Documents()[1]->m_Wave.GetFrameCount(), 100000);
}

TEST_F(DocumentStartup, TheActiveChildFrameNamesTheActiveDocument)
{
  CQuorvaneDoc* a = m_App.Open(m_App.File("a.wav"));
  CQuorvaneDoc* b = m_App.Open(m_App.File("b.wav"));
  ASSERT_TRUE(a && b);
  // The document opened last is the active one until another frame is activated.
  EXPECT_EQ(m_App.Frame()->m_pActiveDoc, b);
  m_App.Frame()->MDIActivate(test::FrameOf(a));
  test::CAppHarness::ProcessEvents();
  EXPECT_EQ(m_App.Frame()->m_pActiveDoc, a);
  // Closing the active frame hands the role to the remaining document; closing that one too must
  // leave a null pointer rather than a stale one.
  test::FrameOf(a)->close();
  test::CAppHarness::ProcessEvents();
  EXPECT_EQ(m_App.Frame()->m_pActiveDoc, b);
  test::FrameOf(b)->close();
  test::CAppHarness::ProcessEvents();
  EXPECT_EQ(m_App.Frame()->m_pActiveDoc, nullptr);
}

TEST_F(DocumentStartup, ClosingThePlayingDocumentStopsPlaybackAndClosingAnotherDoesNot)
{
  CQuorvaneDoc* a = m_App.Open(m_App.File("a.wav"));
  CQuorvaneDoc* b = m_App.Open(m_App.File("b.wav"));
  ASSERT_TRUE(a && b);
  // The playing state is set by hand, without starting playback. The playing document is a while
  // b, opened last, is the active one, so the test tells the two roles apart.
  m_App.Frame()->m_pPlayingDoc = a;
  m_App.Frame()->m_bPlaying = true;
  test::FrameOf(b)->close();
  test::CAppHarness::ProcessEvents();
  EXPECT_TRUE(m_App.Frame()->m_bPlaying);
  EXPECT_EQ(m_App.Frame()->m_pPlayingDoc.load(), a);
  test::FrameOf(a)->close();
  test::CAppHarness::ProcessEvents();
  EXPECT_FALSE(m_App.Frame()->m_bPlaying);
  EXPECT_EQ(m_App.Frame()->m_pPlayingDoc.load(), nullptr);
}

TEST_F(DocumentStartup, AMaximizedChildOptionShowsNewFramesMaximized)
{
  m_App.Frame()->m_bMaximizedChild = true;
  CQuorvaneDoc* a = m_App.Open(m_App.File("a.wav"));
  ASSERT_TRUE(a);
  EXPECT_TRUE(test::FrameOf(a)->isMaximized());
}

TEST_F(DocumentStartup, F5ShowsTheHistoryWithEveryLineAgainAfterItWasClosed)
{
  CQuorvaneDoc* a = m_App.Open(m_App.File("a.wav"));
  ASSERT_TRUE(a);
  // The document keeps ownership of the dialog. The same pointer is used after close(), so closing
  // may only hide the window, not delete it.
  CHistoryDlg* history = a->m_pHistoryDlg.get();
  EXPECT_FALSE(history->isVisible()) << "created hidden";
  a->AddHistory("First");
  a->AddHistory("Second");
  EXPECT_EQ(a->GetStatusText(), "Second") << "a label is also the status text";
  ASSERT_TRUE(m_App.Trigger(ID_HISTORY));
  EXPECT_TRUE(history->isVisible());
  history->close();
  EXPECT_FALSE(history->isVisible());
  ASSERT_TRUE(m_App.Trigger(ID_HISTORY));
  EXPECT_TRUE(history->isVisible());
  EXPECT_EQ(history->GetLines(), (QStringList{"First", "Second"}));
  EXPECT_EQ(history->GetList()->objectName(), "1132");
}

TEST(ProgressDialog, TheBarShowsTheFractionTruncatedWithinItsRange)
{
  // The parent is declared first so that it is destroyed after the dialog that refers to it.
  QWidget parent;
  parent.setGeometry(100, 100, 600, 400);
  CProgressDlg dialog(&parent);
  dialog.Create();
  struct Case {
    float fFraction;
    int nBar;
  };
  // Fractions are cut, not rounded: 0.999 gives 99 and 0.256 gives 25. Values outside 0 to 1 stop
  // at the ends of the bar, and NaN counts as 0.
  const Case cases[] = {{0.5f, 50},
                        {0.999f, 99},
                        {0.0f, 0},
                        {1.0f, 100},
                        {1.5f, 100},
                        {-0.2f, 0},
                        {std::numeric_limits<float>::quiet_NaN(), 0},
                        {0.256f, 25}};
  for (const Case& c : cases) {
    CProgressDlg::ProgressCallback(c.fFraction, &dialog);
    EXPECT_EQ(dialog.GetBar()->value(), c.nBar) << c.fFraction;
  }
  EXPECT_EQ(CProgressDlg::PercentOf(0.999f), 99);
  // PercentOf does not limit its result to 100; a value too large for an int, whose plain
  // conversion would be undefined, saturates at the maximum. The limit of 100 seen above is
  // applied after it.
  EXPECT_EQ(CProgressDlg::PercentOf(1e30f), std::numeric_limits<int>::max());
  EXPECT_EQ(dialog.GetBar()->objectName(), "1117");
}

TEST(ProgressDialog, ItSitsCentredOnItsParentFromItsMiddleDown)
{
  QWidget parent;
  parent.setGeometry(100, 100, 600, 400);
  parent.show();
  CProgressDlg dialog(&parent);
  dialog.Create();
  const QRect owner = parent.frameGeometry();
  const QRect self = dialog.frameGeometry();
  // Without a window frame the parent's centre is (100 + 100 + 600) / 2 = 400, and half the
  // dialog's width is taken off that.
  EXPECT_EQ(self.left(), (owner.left() + owner.left() + owner.width()) / 2 - self.width() / 2);
  // Half the height is not subtracted here: the dialog's top edge lies on the parent's middle,
  // (100 + 100 + 400) / 2 = 300 without a frame.
  EXPECT_EQ(self.top(), (owner.top() + owner.top() + owner.height()) / 2);
}

TEST(SelectionRangeDialog, BothValuesMustBeZeroOrMore)
{
  test::CAppHarness harness;
  ASSERT_TRUE(harness.Start());
  struct Case {
    const char* pszStart;
    const char* pszStop;
    bool bAccepted;
    int nStart;
    int nStop;
  };
  // The leading number of a text counts: "12abc" is 12, " 30" is 30 and "x" is 0. The pair 50 and
  // 20 comes back unchanged, so entered values are not put in order, unlike the initial ones.
  const Case cases[] = {{"50", "20", true, 50, 20},
                        {"-5", "20", false, 0, 0},
                        {"7", "-1", false, 0, 0},
                        {"12abc", " 30", true, 12, 30},
                        {"x", "0", true, 0, 0}};
  for (const Case& c : cases) {
    CSetSelectionRangeDlg dialog;
    dialog.m_nStart = 300;
    dialog.m_nStop = 100;
    bool opened = false;
    harness.OnDialog([&](QDialog& shown) {
      auto* range = static_cast<CSetSelectionRangeDlg*>(&shown);
      auto* start = range->GetDlgItem<QLineEdit>(CSetSelectionRangeDlg::kStartId);
      auto* stop = range->GetDlgItem<QLineEdit>(CSetSelectionRangeDlg::kStopId);
      opened = start->text() == "100" && stop->text() == "300";
      start->setText(c.pszStart);
      stop->setText(c.pszStop);
      range->ClickOk();
      // A refused OK leaves the dialog without an IDOK result, so it is cancelled to let DoModal
      // return.
      if (range->result() != IDOK)
        range->ClickCancel();
      return range->result();
    });
    // The harness keeps its message boxes from case to case, so a refusal is recognised by one
    // more than before the dialog.
    const size_t boxes = harness.MessageBoxes().size();
    const int result = dialog.DoModal();
    EXPECT_TRUE(opened) << "the ends are exchanged when start is above stop";
    EXPECT_EQ(result == IDOK, c.bAccepted) << c.pszStart << " " << c.pszStop;
    if (c.bAccepted) {
      EXPECT_EQ(dialog.m_nStart, c.nStart);
      EXPECT_EQ(dialog.m_nStop, c.nStop);
    } else {
      ASSERT_EQ(harness.MessageBoxes().size(), boxes + 1);
      EXPECT_EQ(harness.MessageBoxes().back().strText, "Value error");
    }
  }
}

} // namespace
