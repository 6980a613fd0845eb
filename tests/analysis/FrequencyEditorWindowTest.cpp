// The spectrum analysis window in the running application, on sox-made
// files: opened from Tools > Spectrum analysis, following the active
// document and its cursor, its commands, dialogs, files and messages, and
// closed with the main frame.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRadioButton>
#include <cmath>

#include "analysis/FftFile.h"
#include "analysis/FrequencyEditorConfigDlg.h"
#include "analysis/FrequencyEditorFrm.h"
#include "analysis/FrequencyEditorView.h"
#include "dsp/ValueDlg.h"
#include "app/MainFrame.h"
#include "document/QuorvaneDoc.h"
#include "framework/MessageBox.h"
#include "platform/Numbers.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"

namespace {

// Finds the analysis windows by type among the application's top-level widgets. Their order is not
// defined, so front() is meaningful only when there is exactly one.
std::vector<CFrequencyEditorFrm*> SpectrumWindows()
{
  std::vector<CFrequencyEditorFrm*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<CFrequencyEditorFrm*>(w))
      out.push_back(f);
  return out;
}

// Starts the application, opens a three second stereo file with 1 kHz on the left and 3 kHz on the
// right, and opens one analysis window on it. A failed ASSERT in SetUp skips the test body, so the
// tests can use the pointers without checking them.
class SpectrumWindow : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(app.StartWithDocuments());
    path = app.File("t.wav");
    ASSERT_TRUE(test::RunSox({"-n", "-r", "44100", "-b", "16", "-c", "2", path, "synth", "3", "sine", "1000", "sine",
                              "3000"}));
    doc = app.Open(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(app.Trigger(ID_TOOLS_SPECTRUM));
    ASSERT_EQ(SpectrumWindows().size(), 1u);
    frame = SpectrumWindows().front();
    view = frame->GetView();
    frame->resize(1040, 600);
    // The resize reaches the view through the event loop; the pixel and axis checks need the final
    // size.
    test::CAppHarness::ProcessEvents();
  }
  void TearDown() override
  {
    // The list is a copy, so deleting a window does not disturb the loop. It also covers a second
    // window opened by a test.
    for (CFrequencyEditorFrm* f : SpectrumWindows())
      delete f;
  }
  // Sends the command straight to the analysis frame; the tests take a nonzero result as handled.
  int Command(unsigned id) { return frame->ExecuteCommand(id); }

  test::CDocumentApp app;
  std::string path;
  CQuorvaneDoc* doc = nullptr;
  CFrequencyEditorFrm* frame = nullptr;
  CFrequencyEditorView* view = nullptr;
};

}  // namespace

TEST_F(SpectrumWindow, OpensOnTheActiveDocumentWithItsSpectrum)
{
  EXPECT_EQ(frame->windowTitle().toStdString(), "Spectrum analysis of " + path + " at 0");
  const SpectrumRecord& rec = view->m_records[0];
  ASSERT_EQ(rec.bins, 8192);  // the setting's default
  EXPECT_EQ(rec.channels, 2);
  EXPECT_EQ(view->m_dViewStart, 10.0);
  EXPECT_EQ(view->m_dViewStop, 22050.0);
  EXPECT_EQ(view->m_nDftStopFreq, 22050);
  // The right channel (3 kHz) decides the peak.
  ASSERT_TRUE(Command(ID_SPECTRUM_FIND_PEAK));
  // One bin is 22050 / 8192, about 2.7 Hz wide, and the peak may be off by no more than that.
  EXPECT_NEAR(view->m_dMarkerFreq, 3000.0, 22050.0 / 8192);
  // The picture: the record's colour at the 1 kHz column of the left lane
  // and the grid's at its -10 dB line.
  view->RenderNow();
  // Every repaint of the picture shows the marker in the status pane.
  EXPECT_EQ(frame->StatusFrequencyText().toStdString(), platform::FormatC("%2.2f Hz", view->m_dMarkerFreq));
  const QImage& image = view->BackBuffer();
  const int x = view->FreqToX(1000.0);
  bool red = false;
  // The curve's column may differ by a pixel from rounding, so three columns are searched, and
  // only in the upper half, where the left channel is drawn.
  for (int dx = -1; dx <= 1; ++dx)
    for (int y = 0; y < image.height() / 2; ++y)
      red = red || image.pixelColor(x + dx, y) == QColor(150, 0, 0);
  EXPECT_TRUE(red);
  const int laneArea = view->GetClientBottom() - 20;
  // Two lanes share the area and each spans 150 dB, so 10 dB take area / 150 / 2 * 10 pixels: with
  // an area of 480 that is 16.
  const int y10 = static_cast<int>(laneArea / 150.0 / 2 * 10.0);
  EXPECT_EQ(image.pixelColor(view->GetClientRight() - 3, y10), QColor(180, 180, 180));
}

TEST_F(SpectrumWindow, AutoRefreshFollowsTheCursorAndTheActiveDocument)
{
  // The command is a toggle: the same id starts the timer here and stops it at the end. OnTimer is
  // called by hand, so the test does not wait for the clock.
  ASSERT_TRUE(Command(ID_SPECTRUM_AUTO_REFRESH));
  EXPECT_TRUE(view->IsTimerRunning());
  doc->m_SampleEditor.SetCursorPosition(44100);
  view->OnTimer();
  EXPECT_EQ(view->m_nAnalysisPos, 44100);
  EXPECT_EQ(frame->windowTitle().toStdString(), "Spectrum analysis of " + path + " at 44100");
  // A second document becomes active: the window follows it.
  const std::string other = app.File("b.wav");
  // The rate and channel count differ from the first file's, so the record itself shows which
  // document was analysed.
  ASSERT_TRUE(test::RunSox({"-n", "-r", "48000", "-b", "16", "-c", "1", other, "synth", "1", "sine", "500"}));
  ASSERT_NE(app.Open(other), nullptr);
  view->OnTimer();
  EXPECT_EQ(view->m_records[0].channels, 1);
  EXPECT_EQ(view->m_records[0].sampleRate, 48000.0);
  EXPECT_NE(frame->windowTitle().toStdString().find("b.wav"), std::string::npos);
  ASSERT_TRUE(Command(ID_SPECTRUM_AUTO_REFRESH));
  EXPECT_FALSE(view->IsTimerRunning());
}

TEST_F(SpectrumWindow, WithoutADocumentRefreshSaysSoAndKeepsTheSpectrum)
{
  // Only the main frame's pointer is cleared; the document stays open, and the pointer is put back
  // at the end, before TearDown.
  app.Frame()->m_pActiveDoc = nullptr;
  const double before = view->m_records[0].values[100];
  ASSERT_TRUE(Command(ID_SPECTRUM_REFRESH));
  ASSERT_FALSE(app.MessageBoxes().empty());
  EXPECT_EQ(app.MessageBoxes().back().strText, "Audio file closed");
  EXPECT_EQ(app.MessageBoxes().back().strCaption, "Quorvane");
  // The flags can also hold the choice of buttons, so the mask picks out the icon bits before
  // comparing.
  EXPECT_EQ(app.MessageBoxes().back().nFlags & MB_ICONMASK, MB_ICONEXCLAMATION);
  EXPECT_EQ(view->m_records[0].values[100], before);
  // Up in wave file and the timer do nothing.
  const size_t boxes = app.MessageBoxes().size();
  Command(ID_SPECTRUM_UP);
  view->OnTimer();
  EXPECT_EQ(app.MessageBoxes().size(), boxes);
  app.Frame()->m_pActiveDoc = doc;
}

TEST_F(SpectrumWindow, StepsThroughTheFileAndMemoriesAsk)
{
  // One step is the record's length, 8192 samples, and the Left key takes the same step back to 0.
  ASSERT_TRUE(Command(ID_SPECTRUM_UP));
  EXPECT_EQ(view->m_nAnalysisPos, 8192);
  QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  QApplication::sendEvent(view, &left);
  EXPECT_EQ(view->m_nAnalysisPos, 0);
  const double width = view->m_dViewStop - view->m_dViewStart;
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(view, &down);
  // The view already covers nearly the whole band, so zooming out has almost no room: the width
  // may stay the same but must not shrink.
  EXPECT_GT(view->m_dViewStop - view->m_dViewStart, width - 1e-9);

  const size_t boxes = app.MessageBoxes().size();
  ASSERT_TRUE(Command(ID_SPECTRUM_MEMORIZE_1));
  EXPECT_EQ(app.MessageBoxes().size(), boxes);  // empty: no question
  EXPECT_TRUE(view->m_records[1].visible);
  EXPECT_EQ(app.CheckState(ID_SPECTRUM_SHOW_MEM1), -1);  // the main frame does not route it
  // Moving the cursor makes the current spectrum differ from the memory, so that the next checks
  // can tell a kept memory from an overwritten one.
  doc->m_SampleEditor.SetCursorPosition(20000);
  view->OnTimer();
  const double kept = view->m_records[1].values[10];
  // The answer is queued before the command, because the question is asked and answered while the
  // command runs.
  app.AnswerMessageBoxes({IDNO});
  ASSERT_TRUE(Command(ID_SPECTRUM_MEMORIZE_1));
  ASSERT_EQ(app.MessageBoxes().size(), boxes + 1);
  EXPECT_EQ(app.MessageBoxes().back().strText, "Memory used: to you want to re write ?");
  EXPECT_EQ(view->m_records[1].values[10], kept);
  app.AnswerMessageBoxes({IDYES});
  ASSERT_TRUE(Command(ID_SPECTRUM_MEMORIZE_1));
  EXPECT_EQ(view->m_records[1].values[10], view->m_records[0].values[10]);
  ASSERT_TRUE(Command(ID_SPECTRUM_CLEAR_ALL));
  EXPECT_FALSE(view->MemoryUsed(1));
}

TEST_F(SpectrumWindow, SaveOpenAndExportFiles)
{
  const QString fft = QString::fromStdString(app.File("out.fft"));
  app.AnswerFileDialogs({fft});
  ASSERT_TRUE(Command(ID_SPECTRUM_SAVE));
  ASSERT_FALSE(app.ProposedNames().empty());
  // The proposed name comes from the document's: t.wav with its dot replaced by an underscore,
  // then the .fft ending.
  EXPECT_EQ(app.ProposedNames().back(), "t_wav.fft");
  ASSERT_TRUE(QFile::exists(fft));
  // Copied out, since the record is about to be overwritten. Its two channels of 8192 bins make
  // 16384 values.
  const std::vector<double> saved(view->m_records[0].values, view->m_records[0].values + 2 * 8192);
  // Reloaded after a different spectrum was computed: the same values.
  doc->m_SampleEditor.SetCursorPosition(30000);
  view->OnTimer();
  app.AnswerFileDialogs({fft});
  ASSERT_TRUE(Command(ID_SPECTRUM_OPEN));
  // The odd step samples about 170 of them, in both channels.
  for (int i = 0; i < 2 * 8192; i += 97)
    EXPECT_NEAR(view->m_records[0].values[i], saved[i], 1e-11) << i;
  // Opening a file sets the view to the file's band, which starts at 0.001 and not at the 10 Hz
  // the window opened with.
  EXPECT_NEAR(view->m_dViewStart, 0.001, 1e-9);
  EXPECT_EQ(view->m_dViewStop, 22050.0);

  // A damaged file: the message, nothing changed.
  app.WriteText("bad.fft", "version=2\r\n");
  app.AnswerFileDialogs({QString::fromStdString(app.File("bad.fft"))});
  ASSERT_TRUE(Command(ID_SPECTRUM_OPEN));
  EXPECT_EQ(app.MessageBoxes().back().strText, "Unable to open file");
  EXPECT_NEAR(view->m_records[0].values[97], saved[97], 1e-11);

  const QString txt = QString::fromStdString(app.File("values.txt"));
  app.AnswerFileDialogs({txt});
  ASSERT_TRUE(Command(ID_SPECTRUM_EXPORT_TEXT));
  const std::string text = app.ReadText("values.txt");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3 + 2 * 8192);
  EXPECT_EQ(text.rfind("------------------\r\nQuorvane DFT value\r\n", 0), 0u);

  // A folder that does not exist: the message, not silence.
  const size_t boxes = app.MessageBoxes().size();
  app.AnswerFileDialogs({QString::fromStdString(app.File("missing/x.fft"))});
  ASSERT_TRUE(Command(ID_SPECTRUM_SAVE));
  ASSERT_EQ(app.MessageBoxes().size(), boxes + 1);
  EXPECT_EQ(app.MessageBoxes().back().strText, "Unable to open file");
}

TEST_F(SpectrumWindow, ConfigurationDialogChecksAndAppliesTheBandDft)
{
  int shown = 0;
  // The handler runs while the command is showing the dialog, so it drives the controls itself and
  // returns the dialog's result. Dialogs of another type are cancelled.
  app.OnDialog([&](QDialog& d) {
    auto* dlg = qobject_cast<CFrequencyEditorConfigDlg*>(&d);
    if (!dlg)
      return static_cast<int>(IDCANCEL);
    ++shown;
    EXPECT_EQ(dlg->GetDlgItem<QLineEdit>(CFrequencyEditorConfigDlg::kViewStartId)->text(), "10.00");
    EXPECT_EQ(dlg->GetDlgItem<QComboBox>(CFrequencyEditorConfigDlg::kFftSizeId)->currentText(), "8192");
    // The DFT fields follow the radio button: disabled in FFT mode, enabled once DFT is chosen.
    EXPECT_FALSE(dlg->GetDlgItem<QLineEdit>(CFrequencyEditorConfigDlg::kDftSizeId)->isEnabled());
    dlg->GetDlgItem<QRadioButton>(CFrequencyEditorConfigDlg::kDftRadioId)->click();
    EXPECT_TRUE(dlg->GetDlgItem<QLineEdit>(CFrequencyEditorConfigDlg::kDftSizeId)->isEnabled());
    dlg->GetDlgItem<QLineEdit>(CFrequencyEditorConfigDlg::kDftStartId)->setText("0");
    dlg->ClickOk();  // refused: the dialog stays
    EXPECT_EQ(app.MessageBoxes().back().strText, "Start frequency error");
    dlg->GetDlgItem<QLineEdit>(CFrequencyEditorConfigDlg::kDftStartId)->setText("900");
    // 30000 passes the dialog's checks; the limit of half the rate is applied afterwards and gives
    // 22050.
    dlg->GetDlgItem<QLineEdit>(CFrequencyEditorConfigDlg::kDftStopId)->setText("30000");
    dlg->GetDlgItem<QLineEdit>(CFrequencyEditorConfigDlg::kDftSizeId)->setText("200");
    dlg->GetDlgItem<QLineEdit>(CFrequencyEditorConfigDlg::kDataSizeId)->setText("2000");
    dlg->GetDlgItem<QLineEdit>(CFrequencyEditorConfigDlg::kViewStopId)->setText("5000.5");
    dlg->ClickOk();
    return dlg->result();
  });
  ASSERT_TRUE(Command(ID_SPECTRUM_CONFIGURATION));
  // The refused OK kept the same dialog open, so one is counted, not two.
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(view->m_bComputeFft);
  EXPECT_EQ(view->m_nDftStartFreq, 900);
  EXPECT_EQ(view->m_nDftStopFreq, 22050);  // half the rate at most
  EXPECT_EQ(view->m_dViewStop, 5000.5);
  const SpectrumRecord& rec = view->m_records[0];
  // Applying the configuration recomputed the spectrum: a DFT of 200 bins starting at 900 Hz.
  EXPECT_FALSE(rec.isFft);
  EXPECT_EQ(rec.bins, 200);
  EXPECT_EQ(rec.freqStart, 900.0);
  // The settings are in the ini file as soon as the configuration is applied, while the window is
  // still open.
  const platform::CIniDocument ini = app.ReadIni("quorvane.ini");
  EXPECT_EQ(ini.GetString("Frequency Editor", "Compute FFT").value_or(""), "0");
  EXPECT_EQ(ini.GetString("Frequency Editor", "DFT size").value_or(""), "200");
  EXPECT_EQ(ini.GetString("Frequency Editor", "DFT data size").value_or(""), "2000");
}

TEST_F(SpectrumWindow, CustomLevelThroughTheValueDialog)
{
  app.OnDialog([&](QDialog& d) {
    auto* dlg = qobject_cast<CValueDlg*>(&d);
    if (!dlg)
      return static_cast<int>(IDCANCEL);
    // The dialog shows the level with a minus sign while the view keeps it positive: 150 appears
    // as -150.00.
    EXPECT_EQ(dlg->GetDlgItem<QLineEdit>(CValueDlg::kValueId)->text(), "-150.00");
    dlg->GetDlgItem<QLineEdit>(CValueDlg::kValueId)->setText("-5");
    dlg->ClickOk();  // outside -300 .. -10: refused
    dlg->GetDlgItem<QLineEdit>(CValueDlg::kValueId)->setText("-10.5");
    dlg->ClickOk();
    return dlg->result();
  });
  ASSERT_TRUE(Command(ID_SPECTRUM_LEVEL_CUSTOM));
  EXPECT_EQ(app.MessageBoxes().back().strText, "Value error");
  // -10.5 is within the range and loses its fraction on the way to the view, leaving level 10.
  EXPECT_EQ(view->m_nLevel, 10);
  EXPECT_EQ(app.ReadIni("quorvane.ini").GetString("Frequency Editor", "Level").value_or(""), "10");
}

TEST_F(SpectrumWindow, ClosedWithTheMainFrame)
{
  // A QPointer becomes null when its object is destroyed, so it can be asked after the close, when
  // the plain frame pointer must no longer be used.
  QPointer<CFrequencyEditorFrm> alive(frame);
  ASSERT_TRUE(app.Close());
  test::CAppHarness::ProcessEvents();
  EXPECT_TRUE(alive.isNull());
}

TEST_F(SpectrumWindow, MarkerClickDragAndWheel)
{
  view->RenderNow();
  const int x = view->FreqToX(1000.0);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, 50), QPointF(x, 50), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(view, &press);
  // Pixels are whole numbers, so the marker is compared with the frequency of pixel x and not with
  // 1000 Hz.
  EXPECT_NEAR(view->m_dMarkerFreq, view->XToFreq(x), 1e-9);
  EXPECT_TRUE(view->m_bDragging);
  EXPECT_EQ(frame->StatusFrequencyText().toStdString(), platform::FormatC("%2.2f Hz", view->m_dMarkerFreq));
  // In a move event the first button argument is empty and the second says what is held down;
  // dragging depends on the second, as the hover event below shows.
  QMouseEvent move(QEvent::MouseMove, QPointF(x + 4, 50), QPointF(x + 4, 50), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(view, &move);
  EXPECT_NEAR(view->m_dMarkerFreq, view->XToFreq(x + 4), 1e-9);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(x + 4, 50), QPointF(x + 4, 50), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view, &release);
  EXPECT_FALSE(view->m_bDragging);
  // A move without the button does not drag.
  QMouseEvent hover(QEvent::MouseMove, QPointF(x + 200, 50), QPointF(x + 200, 50), Qt::NoButton, Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(view, &hover);
  EXPECT_NEAR(view->m_dMarkerFreq, view->XToFreq(x + 4), 1e-9);

  // The wheel zooms around the marker: forward in, backward out (in a view
  // far from the limits).
  view->m_dViewStart = 900.0;
  view->m_dViewStop = 1200.0;
  const double marker = view->m_dMarkerFreq;
  const double width = view->m_dViewStop - view->m_dViewStart;
  // One wheel notch is an angle of 120. This one halves the width of 300 to 150.
  QWheelEvent forward(QPointF(x, 50), QPointF(x, 50), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &forward);
  EXPECT_NEAR(view->m_dViewStop - view->m_dViewStart, width / 2, 1e-6);
  EXPECT_NEAR((view->m_dViewStart + view->m_dViewStop) / 2, marker, 1e-6);
  QWheelEvent backward(QPointF(x, 50), QPointF(x, 50), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &backward);
  // Zooming out triples the width of 150 to 450, which is 1.5 times the 300 at the start.
  EXPECT_NEAR(view->m_dViewStop - view->m_dViewStart, 1.5 * width, 1e-6);
}

TEST_F(SpectrumWindow, KeysStayInTheWindow)
{
  // F would open another window from the main frame; in the view it does
  // nothing.
  view->setFocus();
  QKeyEvent f(QEvent::KeyPress, Qt::Key_F, Qt::NoModifier, QStringLiteral("f"));
  QApplication::sendEvent(view, &f);
  test::CAppHarness::ProcessEvents();
  EXPECT_EQ(SpectrumWindows().size(), 1u);
  // Right steps forward by one record, the counterpart of Left; Up below zooms in, as Down zooms
  // out.
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(view, &right);
  EXPECT_EQ(view->m_nAnalysisPos, 8192);
  const double width = view->m_dViewStop - view->m_dViewStart;
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QApplication::sendEvent(view, &up);
  EXPECT_LT(view->m_dViewStop - view->m_dViewStart, width);
}

TEST_F(SpectrumWindow, SettingCommandsTickAndWriteTheProfile)
{
  // The order of the rows matters: each leaves its setting behind, and the checks after the loop
  // expect the last style (2), level (200) and window (0). The log scale command is a toggle, so
  // from the default 1 it goes to 0 and loses its tick.
  struct Case {
    unsigned id;
    const char* key;
    const char* value;
  } cases[] = {
      {ID_SPECTRUM_DISPLAY_FILLED, "Display style", "3"},    {ID_SPECTRUM_DISPLAY_RECTANGLE, "Display style", "2"},
      {ID_SPECTRUM_LEVEL_60, "Level", "60"},                 {ID_SPECTRUM_LEVEL_200, "Level", "200"},
      {ID_SPECTRUM_WINDOW_PAPOULIS, "Windowing", "9"},       {ID_SPECTRUM_WINDOW_BLACKMANN_HARRIS, "Windowing", "5"},
      {ID_SPECTRUM_WINDOW_RECTANGULAR, "Windowing", "0"},    {ID_SPECTRUM_XLOG, "XLog scale", "0"},
  };
  // Bin of 1.5 kHz, between the two sines: Hann's leakage there is far
  // below the rectangular window's.
  const int bin = static_cast<int>(1500.0 / 22050.0 * 8192);
  // Read before the loop, while the spectrum still comes from the default windowing.
  const double hann = view->m_records[0].Value(bin, 0);
  for (const Case& c : cases) {
    ASSERT_TRUE(Command(c.id)) << c.id;
    EXPECT_EQ(app.ReadIni("quorvane.ini").GetString("Frequency Editor", c.key).value_or(""), c.value) << c.id;
    CCmdUI ui(c.id);
    frame->UpdateCommandUI(ui);
    EXPECT_EQ(ui.m_nCheck, c.id == ID_SPECTRUM_XLOG ? 0 : 1) << c.id;
  }
  // All eight keys are written together.
  const platform::CIniDocument ini = app.ReadIni("quorvane.ini");
  // No command in the table changes these four, so their presence shows that the whole set was
  // written.
  for (const char* key : {"Compute FFT", "FFT size", "DFT size", "DFT data size"})
    EXPECT_TRUE(ini.GetString("Frequency Editor", key).has_value()) << key;
  EXPECT_EQ(view->m_nWindow, 0);
  EXPECT_GT(view->m_records[0].Value(bin, 0), 100.0 * hann);  // recomputed with the new window
  CCmdUI custom(ID_SPECTRUM_LEVEL_CUSTOM);
  frame->UpdateCommandUI(custom);
  EXPECT_EQ(custom.m_nCheck, 0);  // 200 is a listed level
  // The memories' show commands are enabled only while they hold values.
  CCmdUI show(ID_SPECTRUM_SHOW_MEM2);
  frame->UpdateCommandUI(show);
  EXPECT_FALSE(show.m_bEnabled);
  ASSERT_TRUE(Command(ID_SPECTRUM_MEMORIZE_2));
  CCmdUI shown(ID_SPECTRUM_SHOW_MEM2);
  frame->UpdateCommandUI(shown);
  EXPECT_TRUE(shown.m_bEnabled);
  // Memorizing also makes the memory visible, so its show command is ticked at once.
  EXPECT_EQ(shown.m_nCheck, 1);
  // A new window reads what this one wrote.
  ASSERT_TRUE(app.Trigger(ID_TOOLS_SPECTRUM));
  ASSERT_EQ(SpectrumWindows().size(), 2u);
  for (CFrequencyEditorFrm* f : SpectrumWindows()) {
    EXPECT_EQ(f->GetView()->m_nDisplayStyle, 2);
    EXPECT_EQ(f->GetView()->m_nLevel, 200);
    EXPECT_FALSE(f->GetView()->m_bXLog);
  }
}

TEST_F(SpectrumWindow, ResizeRemakesTheBackBuffer)
{
  view->RenderNow();
  // The size is taken before the resize, because the buffer is replaced afterwards.
  const QSize before = view->BackBuffer().size();
  frame->resize(700, 400);
  test::CAppHarness::ProcessEvents();
  view->RenderNow();
  EXPECT_NE(view->BackBuffer().size(), before);
  // The picture is exactly as wide as the view, so a column from FreqToX can be used in it
  // directly.
  EXPECT_EQ(view->BackBuffer().width(), view->width());
  EXPECT_EQ(view->GetClientRight(), view->width());
}

TEST_F(SpectrumWindow, MenusListTheWindowsInTheirOrder)
{
  QMenu* windowing = nullptr;
  // Walks from the menu bar through Setup to Windowing by their texts. If a title is missing,
  // windowing stays null and the ASSERT ends the test before it is used.
  for (QAction* top : frame->menuBar()->actions())
    if (top->text() == "Setup" && top->menu())
      for (QAction* sub : top->menu()->actions())
        if (sub->text() == "Windowing")
          windowing = sub->menu();
  ASSERT_NE(windowing, nullptr);
  QStringList texts;
  for (QAction* a : windowing->actions())
    texts << a->text();
  // The menu order is not the order of the stored numbers: Papoulis is third here but stored as 9,
  // and Blackmann-Harris is seventh but stored as 5.
  EXPECT_EQ(texts, (QStringList{"Rectangular", "Bartlett", "Papoulis", "Hanning", "Hamming", "Blackmann",
                                "Blackmann-Harris", "Gaussian 2.5", "Gaussian 5.0", "Gaussian 10.0"}));
  QStringList tops;
  for (QAction* top : frame->menuBar()->actions())
    tops << top->text();
  EXPECT_EQ(tops, (QStringList{"File", "Setup", "Level", "X Log scale", "Display", "Memory", "Tools"}));
}
