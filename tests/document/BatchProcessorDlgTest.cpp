// The batch window from Tools > Batch processor: its profile section, the
// refusals at Start, a run on a small tree with the log posted to the
// window and the closing banner, and Escape and closing refused meanwhile.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <chrono>
#include <filesystem>
#include <thread>

#include "dsp/BatchProcessorDlg.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a source folder holding one short mono file (800 frames at 8000 Hz, 0.1 s) and an
// empty destination beside it, neither inside the other.
class BatchProcessorWindow : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_App.StartWithDocuments());
    m_Src = m_App.File("src");
    m_Dst = m_App.File("dst");
    fs::create_directories(m_Src);
    fs::create_directories(m_Dst);
    ASSERT_TRUE(test::WriteTestWav(m_Src + "/b.wav", 1, 8000, std::vector<float>(800, 0.25f)));
  }

  // The window as Tools > Batch processor opens it gets play.
  void Open(std::function<void(CBatchProcessorDlg&)> play)
  {
    // play is copied into the handler, which stays installed after Open returns. The locals that
    // play captures by reference are therefore only good for the dialog opened by the Trigger
    // below. A dialog of another kind is rejected without running play, so the caller's variables
    // keep their initial values.
    m_App.OnDialog([play](QDialog& dialog) -> int {
      auto* batch = qobject_cast<CBatchProcessorDlg*>(&dialog);
      if (!batch) {
        dialog.reject();
        return dialog.result();
      }
      play(*batch);
      return IDCANCEL;
    });
    ASSERT_TRUE(m_App.Trigger(ID_TOOLS_BATCH_PROCESSOR));
  }

  test::CDocumentApp m_App;
  std::string m_Src;
  std::string m_Dst;
};

}  // namespace

TEST_F(BatchProcessorWindow, RunsOnTheTreeAndKeepsItsChoicesInTheProfile)
{
  std::string shownSource;
  QString log;
  bool stopShown = false;
  bool escapeRefused = false;
  Open([&](CBatchProcessorDlg& d) {
    shownSource = d.m_strSource;
    d.m_strSource = m_Src;
    d.m_strDestination = m_Dst;
    // The list row is the operation number: the profile check at the end expects the same 28 under
    // "Function".
    d.findChild<QListWidget*>()->setCurrentRow(28);
    d.OnStart();
    stopShown = d.IsRunning();
    // Neither Escape nor a close ends the dialog while the walker runs.
    d.setResult(42);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&d, &escape);
    d.ClickCancel();
    // 42 is neither Rejected (0) nor Accepted (1), so it is still there only if neither the key
    // press nor the cancel click ended the dialog.
    escapeRefused = d.result() == 42;
    d.WaitForWorker();
    // The worker has ended, but its log lines are posted to the window and arrive only when events
    // are processed. The loop gives them up to 100 rounds of 10 ms and stops early once the banner
    // is in.
    for (int i = 0; i < 100 && !d.GetLog().contains("finished"); ++i) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    log = d.GetLog();
  });
  // An unset and an empty HOME both lead to the root folder.
  const char* home = std::getenv("HOME");
  EXPECT_EQ(shownSource, home && *home ? home : "/") << "a fresh profile starts in the home folder";
  EXPECT_TRUE(stopShown);
  EXPECT_TRUE(escapeRefused);
  EXPECT_EQ(log,
            "b.wav\tExtract ok\tEffect ok\r\n"
            "\r\n\r\n*******************************\r\nBatch processing finished\r\n*******************************\r\n");
  EXPECT_TRUE(fs::exists(m_Dst + "/b.wav"));
  const platform::CIniDocument ini = m_App.ReadIni("quorvane.ini");
  EXPECT_EQ(ini.GetString("Batch Processor", "Input directory").value_or(""), m_Src);
  EXPECT_EQ(ini.GetString("Batch Processor", "Function").value_or(""), "28");
}

TEST_F(BatchProcessorWindow, StartRefusesWhatCannotRun)
{
  struct Case {
    int nOperation;
    std::string strSource;
    std::string strDestination;
    const char* pszMessage;
  };
  const Case cases[] = {
      {0, m_App.File("gone"), m_Dst, "Select directories first"},
      {0, m_Src, m_Src + "/inner", "The destination folder is inside the source folder"},
      {CBatchProcessor::kVstChain, m_Src, m_Dst, "VST Rack empty, insert VST effect first"},
  };
  // The nested destination has to exist, so that its case is refused for lying inside the source
  // and not for being missing.
  fs::create_directories(m_Src + "/inner");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszMessage);
    // Starts as true so that the check below also fails when the batch window never opened and
    // play did not run.
    bool ran = true;
    Open([&](CBatchProcessorDlg& d) {
      d.m_strSource = c.strSource;
      d.m_strDestination = c.strDestination;
      d.m_nOperation = c.nOperation;
      d.OnStart();
      ran = d.IsRunning();
    });
    EXPECT_FALSE(ran);
    // Message texts pile up over the cases, so the last one belongs to this case.
    EXPECT_EQ(m_App.MessageTexts().back(), c.pszMessage);
  }
  // Checked once after the loop: none of the refused starts may have left a file in the
  // destination.
  EXPECT_TRUE(fs::is_empty(m_Dst));
}
