// The analysis commands of a document in the whole application: Statistics
// and Properties show the report of the document's sound and selection;
// Sonogram opens its window on the sound, and the window goes when the
// document closes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>

#include "analysis/AnalysisWindows.h"
#include "analysis/SonogramFrm.h"
#include "analysis/StatisticsDlg.h"
#include "document/QuorvaneDoc.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"

namespace {

// Each test starts with one open document: 800 mono samples, all 0.5, so the expected levels can
// be worked out by hand.
class DocumentAnalysis : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_App.StartWithDocuments());
    m_strPath = m_App.File("half.wav");
    ASSERT_TRUE(test::WriteTestWav(m_strPath, 1, 8000, std::vector<float>(800, 0.5f)));
    m_pDocument = m_App.Open(m_strPath);
    ASSERT_TRUE(m_pDocument);
  }

  // The report and caption of the next statistics dialog.
  void Capture(QString& caption, QString& report)
  {
    // The handler writes through the caller's references, so both strings must outlive the command
    // that opens the dialog. If another kind of dialog comes up, they stay empty and the caption
    // check fails.
    m_App.OnDialog([&](QDialog& dialog) -> int {
      auto* stats = qobject_cast<CStatisticsDlg*>(&dialog);
      if (stats) {
        caption = stats->windowTitle();
        report = stats->GetDlgItem<QPlainTextEdit>(CStatisticsDlg::kReportId)->toPlainText();
      }
      dialog.reject();
      return dialog.result();
    });
  }

  test::CDocumentApp m_App;
  std::string m_strPath;
  CQuorvaneDoc* m_pDocument = nullptr;
};

TEST_F(DocumentAnalysis, StatisticsReportTheSelection)
{
  m_pDocument->m_SampleEditor.m_nSelStart = 100;
  // Both ends count: 100 to 199 is 100 samples, the Delta in the report. The sample number still
  // covers the whole sound, 800.
  m_pDocument->m_SampleEditor.m_nSelStop = 199;
  QString caption, report;
  Capture(caption, report);
  ASSERT_TRUE(m_App.Trigger(ID_TOOLS_STATISTICS));
  EXPECT_EQ(caption, "Statistics");
  // The RMS of a constant 0.5 is 0.5, that is 50%, and 20 * log10(0.5) is -6.02 dB.
  EXPECT_TRUE(report.startsWith("Statistics:\n\tRMS power :\t\t50.00%\t(-6.02 dB)\n")) << report.toStdString();
  EXPECT_TRUE(report.contains("\tDelta:\t\t\t100\n"));
  EXPECT_TRUE(report.contains("\tSample number:\t\t800\n"));
}

TEST_F(DocumentAnalysis, PropertiesLeaveTheStatisticsOut)
{
  QString caption, report;
  Capture(caption, report);
  ASSERT_TRUE(m_App.Trigger(ID_FILE_PROPERTIES));
  EXPECT_EQ(caption, "Properties");
  EXPECT_TRUE(report.startsWith("General information:\n")) << report.toStdString();
  EXPECT_FALSE(report.contains("RMS"));
}

TEST_F(DocumentAnalysis, TheSonogramWindowClosesWithItsDocument)
{
  ASSERT_TRUE(m_App.Trigger(ID_TOOLS_SONOGRAM));
  // A QPointer turns null when its widget is destroyed, so the last check can look at the frame
  // without touching freed memory.
  QPointer<CSonogramFrm> frame;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<CSonogramFrm*>(w)) frame = f;
  ASSERT_TRUE(frame);
  // With nothing selected the window covers the whole sound, samples 0 to 799.
  EXPECT_EQ(frame->windowTitle().toStdString(), "Sonogram for " + m_strPath + " at 0 to 799");
  EXPECT_EQ(analysiswindows::CountWindowsOf(&m_pDocument->m_Wave), 1);
  ASSERT_TRUE(m_App.Trigger(ID_FILE_CLOSE));
  // The frame may be deleted later through the event loop; ProcessEvents runs such deferred
  // deletions too. m_pDocument must not be used after the close.
  test::CAppHarness::ProcessEvents();
  EXPECT_TRUE(frame.isNull());
}

}  // namespace
