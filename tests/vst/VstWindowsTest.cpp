// The subsystem's Qt side: the scan folder dialog, and the main frame's
// host with its idle timer, in the whole application on Qt's offscreen
// platform.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include "app/MainFrame.h"
#include "tests/app/support/AppHarness.h"
#include "tests/vst/VstFixtures.h"
#include "vst/ScanFolderDlg.h"
#include "vst/VstHost.h"
#include "vst/VstScan.h"

using vsttest::FixtureApi;
using vsttest::FixturePath;

namespace {

// Runs the dialog with hook as the user, and the folder browser (when
// "Change" opens it) with browse.
int RunScanDialog(CScanFolderDlg& dialog, const std::function<void(CScanFolderDlg&)>& user,
                  const std::function<int(QFileDialog&)>& browse)
{
  // One hook serves both dialogs: DoModal below reaches it with the scan dialog, and a click on
  // "Change" made by user reaches it again, nested, with the folder browser.
  SetDialogHook([&](QDialog& shown) {
    if (auto* files = qobject_cast<QFileDialog*>(&shown))
      return browse(*files);
    // Whatever is not a QFileDialog is taken to be the scan dialog, so a test that brings up a
    // third kind of dialog would break this cast.
    auto& scan = static_cast<CScanFolderDlg&>(shown);
    user(scan);
    scan.ClickOk();
    // The result is read back from the dialog, so an OK click that did not accept it comes out as
    // IDCANCEL.
    return scan.result() == QDialog::Accepted ? IDOK : IDCANCEL;
  });
  const int result = dialog.DoModal();
  // The hook holds references to this call's arguments, so it has to be removed before they go out
  // of scope.
  SetDialogHook(nullptr);
  return result;
}

} // namespace

TEST(ScanFolderDlg, ShowsAndTogglesTheThreeOptions)
{
  // The options start off, on, off and must end on, off, on, which tests both directions of the
  // transfer between members and check boxes.
  CScanFolderDlg dialog;
  dialog.m_bSubdir = false;
  dialog.m_bVSTi = true;
  dialog.m_bAdd = false;
  dialog.m_strFolder = "/some/folder";
  bool shown[3] = {};
  QString path;
  const int result = RunScanDialog(
      dialog,
      [&](CScanFolderDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Scan folder configuration");
        auto* subdir = d.GetDlgItem<QCheckBox>(CScanFolderDlg::kSubdirId);
        auto* vsti = d.GetDlgItem<QCheckBox>(CScanFolderDlg::kVstiId);
        auto* add = d.GetDlgItem<QCheckBox>(CScanFolderDlg::kAddId);
        // A failed ASSERT leaves only this lambda. ClickOk still runs, and shown[1] stays false,
        // so the checks after the dialog fail too.
        ASSERT_TRUE(subdir && vsti && add);
        EXPECT_EQ(subdir->text(), "Scan subdirectories");
        EXPECT_EQ(vsti->text(), "Add VST instruments (VSTi)");
        EXPECT_EQ(add->text(), "Add to current list");
        // The states are copied here because the clicks below flip them.
        shown[0] = subdir->isChecked();
        shown[1] = vsti->isChecked();
        shown[2] = add->isChecked();
        path = d.GetDlgItem<QLineEdit>(CScanFolderDlg::kPathId)->text();
        subdir->click();
        vsti->click();
        add->click();
        // Typed text is not taken: only "Change" sets the folder.
        d.GetDlgItem<QLineEdit>(CScanFolderDlg::kPathId)->setText("/typed");
      },
      [](QFileDialog&) { return 0; });
  EXPECT_EQ(result, IDOK);
  EXPECT_FALSE(shown[0]);
  EXPECT_TRUE(shown[1]);
  EXPECT_FALSE(shown[2]);
  EXPECT_EQ(path, "/some/folder");
  EXPECT_TRUE(dialog.m_bSubdir);
  EXPECT_FALSE(dialog.m_bVSTi);
  EXPECT_TRUE(dialog.m_bAdd);
  EXPECT_EQ(dialog.m_strFolder, "/some/folder");
}

TEST(ScanFolderDlg, ChangeTakesTheChosenFolderAndCancelKeepsTheOld)
{
  test::TempDir dir;
  CScanFolderDlg dialog;
  dialog.m_strFolder = "c:\\";
  QString title;
  bool foldersOnly = false;
  QString shownAfter;
  bool choose = false;
  // Since choose is captured by reference, the same lambda plays a user who cancels in the first
  // run and one who picks the folder in the second.
  const auto browse = [&](QFileDialog& files) {
    title = files.windowTitle();
    foldersOnly = files.fileMode() == QFileDialog::Directory && files.testOption(QFileDialog::ShowDirsOnly);
    if (!choose)
      return static_cast<int>(QDialog::Rejected);
    files.setDirectory(QString::fromStdString(dir.Path()));
    files.selectFile(QString::fromStdString(dir.Path()));
    // QFileDialog declares accept() protected. Calling it through the base class gets past that,
    // and virtual dispatch still runs the file dialog's own version.
    static_cast<QDialog&>(files).accept();
    return files.result();
  };
  const auto clickChange = [&](CScanFolderDlg& d) {
    // click() returns only after the browser has closed, so the path read next already shows the
    // outcome.
    d.GetDlgItem<QPushButton>(CScanFolderDlg::kChangeId)->click();
    shownAfter = d.GetDlgItem<QLineEdit>(CScanFolderDlg::kPathId)->text();
  };
  ASSERT_EQ(RunScanDialog(dialog, clickChange, browse), IDOK);
  EXPECT_EQ(title, "Choose your directory :");
  EXPECT_TRUE(foldersOnly);
  EXPECT_EQ(dialog.m_strFolder, "c:\\");
  EXPECT_EQ(shownAfter, "c:\\");
  choose = true;
  ASSERT_EQ(RunScanDialog(dialog, clickChange, browse), IDOK);
  EXPECT_EQ(dialog.m_strFolder, dir.Path());
  EXPECT_EQ(shownAfter.toStdString(), dir.Path());
}

TEST(VstMainFrame, TheFrameOwnsTheHostFromStartToShutDown)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  // This pointer is good only until app.Close(), which deletes the host. The checks after that use
  // api and the instance number instead.
  CVstHost* host = app.Frame()->m_pVstHost;
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(CVstHost::Instance(), host);
  EXPECT_EQ(host->GetBlockSize(), 4096);
  EXPECT_EQ(host->GetProductString(), "Quorvane");
  EXPECT_EQ(host->GetVendorString(), "Quorvane Team");
  EXPECT_EQ(host->GetTempo(), 125.0);
  vstscan::SetScannerPath(QUORVANE_VST_SCANNER);
  FixtureApi api("VstGain");
  ASSERT_EQ(host->LoadPlugin(FixturePath("VstGain")), 0);
  // The number is taken while the effect is loaded, as it is the key to the plug-in's log once the
  // host is gone.
  const int instance = api.InstanceNumber(host->GetEffect(0)->GetAEffect());
  ASSERT_EQ(host->EditOpen(0, nullptr), 1);
  ASSERT_TRUE(host->SetNeedIdle(0));

  // The timer gives the editor and the plug-in their idle calls.
  api.ClearLog();
  // The timer can fire only while events are processed. The loop gives it up to 500 rounds of 10
  // ms, about five seconds, and stops early once four opcodes are logged.
  for (int round = 0; round < 500 && api.OpcodesOf(instance).size() < 4; ++round) {
    test::CAppHarness::ProcessEvents();
    QThread::msleep(10);
  }
  const std::vector<int> sent = api.OpcodesOf(instance);
  ASSERT_GE(sent.size(), 4u);
  // The log was cleared outside event processing, so it begins with a whole tick: the editor's
  // idle call first, then the plug-in's.
  EXPECT_EQ(sent[0], effEditIdle);
  EXPECT_EQ(sent[1], effIdle);

  // Shut-down empties the host (the editor closed, the plug-in suspended
  // and closed) and deletes it.
  ASSERT_TRUE(app.Close());
  EXPECT_EQ(CVstHost::Instance(), nullptr);
  const std::vector<int> last = api.OpcodesOf(instance);
  ASSERT_GE(last.size(), 3u);
  // Only the last three opcodes count, since further idle calls may have been logged before
  // shut-down. The size check above keeps end() - 3 inside the vector.
  EXPECT_EQ(std::vector<int>(last.end() - 3, last.end()),
            (std::vector<int>{effEditClose, effMainsChanged, effClose}));
}
