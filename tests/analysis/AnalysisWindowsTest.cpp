/*
 * Drives the sonogram settings dialog, the statistics dialog and the sonogram window without a
 * user. A dialog hook receives the open dialog, edits its controls, clicks a button and returns
 * the result that DoModal or Edit then reports. Message boxes go to a second hook, which records
 * them and answers OK, so a test can count the errors shown. Both hooks are global state, so each
 * test has to clear what it installs, either through Boxes or by hand.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <fstream>
#include <sstream>

#include "analysis/AnalysisLaunch.h"
#include "analysis/AnalysisWindows.h"
#include "analysis/SonogramConfigDlg.h"
#include "analysis/SonogramFrm.h"
#include "analysis/Statistics.h"
#include "analysis/StatisticsDlg.h"
#include "framework/MessageBox.h"
#include "res/CommandIds.h"
#include "tests/analysis/DirectTransform.h"
#include "tests/support/ByteFile.h"

namespace {

using analysis_test::MakeWave;

// Records each message box for the length of a test. The hook captures this object by pointer, so
// it must not stay installed once the object is gone.
class Boxes {
public:
  Boxes()
  {
    SetMessageBoxHook([this](const CMessageBoxRequest& r) {
      texts.push_back(r.strText);
      flags.push_back(r.nFlags);
      return IDOK;
    });
  }
  ~Boxes()
  {
    SetMessageBoxHook({});
    // Dialog hooks are set by the tests themselves, with lambdas that capture their locals by
    // reference; clearing here keeps a later dialog from calling into a finished test.
    SetDialogHook({});
  }
  std::vector<QString> texts;
  std::vector<unsigned> flags;
};

TEST(SonogramConfigDlg, ShowsTheValuesAndTakesThemBack)
{
  Boxes boxes;
  CSonogramConfigDlg dialog;
  dialog.m_nFftSize = 1024;
  dialog.m_nLength = 7;
  dialog.m_nWindow = 3;
  SetDialogHook([&](QDialog& d) {
    auto& c = static_cast<CSonogramConfigDlg&>(d);
    auto* fft = c.GetDlgItem<QComboBox>(CSonogramConfigDlg::kFftSizeId);
    auto* length = c.GetDlgItem<QLineEdit>(CSonogramConfigDlg::kLengthId);
    auto* window = c.GetDlgItem<QComboBox>(CSonogramConfigDlg::kWindowId);
    EXPECT_EQ(fft->count(), 16);
    EXPECT_EQ(fft->itemText(15), "262144");
    EXPECT_EQ(fft->currentText(), "1024");
    // The length is shown with at least two digits, so 7 appears as 07.
    EXPECT_EQ(length->text(), "07");
    EXPECT_EQ(window->count(), 10);
    EXPECT_EQ(window->currentIndex(), 3);
    // A length of 0 is refused and the dialog stays.
    length->setText("0");
    c.ClickOk();
    EXPECT_FALSE(c.result() == QDialog::Accepted);
    // Entry 2 is 8 << 2 = 32, the size expected after the dialog closes.
    fft->setCurrentIndex(2);
    window->setCurrentIndex(9);
    length->setText("300");
    c.ClickOk();
    return c.result();
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // One box for two clicks on OK: the refused 0 raised it and the accepted 300 raised none.
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "Lenght error");
  EXPECT_EQ(dialog.m_nFftSize, 32);
  EXPECT_EQ(dialog.m_nLength, 300);
  EXPECT_EQ(dialog.m_nWindow, 9);
}

TEST(SonogramConfigDlg, EditChangesTheValuesOnlyOnOk)
{
  struct Case {
    const char* what;
    bool ok;
    int fftSize, length, window;
  };
  // Both cases make the same edits, so the expected numbers differ only by the button: OK gives
  // entry 3 (64), length 42 and window 2, and Cancel gives back the starting values.
  const Case cases[] = {
      {"OK", true, 64, 42, 2},
      {"Cancel", false, 1024, 7, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int fftSize = 1024;
    int length = 7;
    int window = 3;
    SetDialogHook([&](QDialog& d) {
      auto& dialog = static_cast<CSonogramConfigDlg&>(d);
      // The dialog opens on the values given.
      EXPECT_EQ(dialog.GetDlgItem<QComboBox>(CSonogramConfigDlg::kFftSizeId)->currentText(), "1024");
      dialog.GetDlgItem<QComboBox>(CSonogramConfigDlg::kFftSizeId)->setCurrentIndex(3);
      dialog.GetDlgItem<QLineEdit>(CSonogramConfigDlg::kLengthId)->setText("42");
      dialog.GetDlgItem<QComboBox>(CSonogramConfigDlg::kWindowId)->setCurrentIndex(2);
      if (c.ok)
        dialog.ClickOk();
      else
        dialog.ClickCancel();
      return dialog.result();
    });
    EXPECT_EQ(CSonogramConfigDlg::Edit(nullptr, fftSize, length, window), c.ok);
    // No Boxes object exists in this test, so the hook, which refers to the loop's locals, is
    // removed by hand before they go out of scope.
    SetDialogHook(nullptr);
    EXPECT_EQ(fftSize, c.fftSize);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(window, c.window);
  }
}

TEST(SonogramConfigDlg, AnFftSizeOutsideTheListIsKept)
{
  Boxes boxes;
  CSonogramConfigDlg dialog;
  // 500 is not a power of two and matches no entry, so the combo opens with nothing selected (-1).
  // OK must then keep the number and not replace it with an entry's size.
  dialog.m_nFftSize = 500;
  SetDialogHook([&](QDialog& d) {
    auto& c = static_cast<CSonogramConfigDlg&>(d);
    EXPECT_EQ(c.GetDlgItem<QComboBox>(CSonogramConfigDlg::kFftSizeId)->currentIndex(), -1);
    c.ClickOk();
    return c.result();
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.m_nFftSize, 500);
}

TEST(StatisticsDlg, ShowsTheReportAndExportsIt)
{
  Boxes boxes;
  test::TempDir dir;
  auto wave = MakeWave(100, 1, [](int, int) { return 0.5f; });
  CStatisticsDlg dialog;
  dialog.m_pWave = wave.get();
  dialog.m_strCaption = "Properties";
  dialog.m_bStatistics = false;
  SetDialogHook([&](QDialog& d) {
    auto& c = static_cast<CStatisticsDlg&>(d);
    EXPECT_EQ(c.windowTitle(), "Properties");
    const QString shown = c.GetDlgItem<QPlainTextEdit>(CStatisticsDlg::kReportId)->toPlainText();
    EXPECT_TRUE(shown.startsWith("General information:\n\tSample name:")) << shown.toStdString();
    // The control holds bare line feeds, while the exported file checked below ends its lines with
    // a carriage return and a line feed.
    EXPECT_FALSE(shown.contains('\r'));
    EXPECT_TRUE(c.ExportTo(QString::fromStdString(dir.File("r.txt"))));
    // The folder does not exist, so this export fails and raises the single message box counted at
    // the end.
    EXPECT_FALSE(c.ExportTo(QString::fromStdString(dir.File("no/such/r.txt"))));
    c.ClickOk();
    return c.result();
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // Binary mode keeps the carriage returns, which a text-mode read could drop on Windows, so the
  // comparison is byte for byte.
  std::ifstream in(dir.File("r.txt"), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().rfind("Quorvane statistics and informations\r\n", 0), 0u);
  EXPECT_EQ(text.str(), statistics::BuildExportText(wave.get(), 0, 0, false));
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "Unable to open file");
}

TEST(SonogramWindow, ShowsThePictureBesideItsAxis)
{
  Boxes boxes;
  // A step of 0.3 radians per frame at 22050 Hz is a steady tone of about 1053 Hz, which should
  // give one narrow horizontal band.
  auto wave = MakeWave(20000, 1, [](int f, int) { return static_cast<float>(std::sin(f * 0.3)); }, 22050);
  wave->SetFileName("tone.wav");
  // The range 0, 0 stands for the whole sound, as the title's 0 to 19999 shows for 20000 frames.
  // QPointer turns null when the window is destroyed, which the end of the test relies on.
  QPointer<CSonogramFrm> frame = analysiswindows::OpenSonogram(*wave, 0, 0);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->windowTitle(), "Sonogram for tone.wav at 0 to 19999");
  CSonogramView* view = frame->GetView();
  view->resize(400, 300);
  const QImage shot = view->GetImage();
  ASSERT_TRUE(view->GetEngine().HasImage());
  // The axis is white with black ticks; the picture holds the tone's
  // bright row on a dark ground.
  EXPECT_EQ(shot.pixelColor(1, 299), QColor(Qt::white));
  // Walks down column 200 and counts the rows whose red and green add up to more than 300. At
  // least one must be bright, but fewer than 60 of the 300, so a picture that is bright all over
  // fails too.
  int bright = 0;
  for (int y = 0; y < 300; ++y)
    if (qRed(shot.pixel(200, y)) + qGreen(shot.pixel(200, y)) > 300) ++bright;
  EXPECT_GT(bright, 0) << qRed(shot.pixel(200, 270)) << " " << qGreen(shot.pixel(200, 270)) << " "
                       << qRed(shot.pixel(200, 150)) << " " << shot.width() << "x" << shot.height();
  EXPECT_LT(bright, 60);

  // Grey mode renders again.
  EXPECT_TRUE(frame->ExecuteCommand(ID_SONOGRAM_BLACK_WHITE));
  EXPECT_TRUE(view->GetEngine().m_bBlackWhite);
  // Called for its effect: the engine's buffer read next must come from a rendering made after the
  // switch to grey.
  view->GetImage();
  const std::vector<uint8_t>& grey = view->GetEngine().GetImage();
  // Pixels are three bytes each, and a grey one has all three equal.
  for (size_t i = 0; i + 2 < grey.size(); i += 3) ASSERT_TRUE(grey[i] == grey[i + 1] && grey[i] == grey[i + 2]);
  // Saturation is a colour-only command.
  EXPECT_FALSE(frame->ExecuteCommand(ID_SONOGRAM_SATURATION_UP));

  EXPECT_EQ(analysiswindows::CountWindowsOf(wave.get()), 1);
  analysiswindows::CloseWindowsOf(wave.get());
  EXPECT_TRUE(frame.isNull());
  EXPECT_EQ(analysiswindows::CountWindowsOf(wave.get()), 0);
  EXPECT_TRUE(boxes.texts.empty());
}

}  // namespace
