// Resample, the two pitch shifts, the bit depth converter and the auto trim
// in the whole application: their dialogs' refusals, what each does to the
// sound, its record kind and label, and Undo back bit for bit.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "document/HistoryDlg.h"
#include "document/ProgressDlg.h"
#include "document/QuorvaneDoc.h"
#include "dsp/BitDepthConverterDlg.h"
#include "dsp/ChangeSampleRateDlg.h"
#include "dsp/FFTPitchShiftDlg.h"
#include "dsp/PitchShiftDlg.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"

namespace {

// Rate and length are equal, so the fixture's sound lasts one second and frame n lies n / 8000 s
// into it.
constexpr int kRate = 8000;
constexpr int kFrames = 8000;

class DocumentConvert : public testing::Test {
protected:
  // A fatal failure in SetUp makes gtest skip the test body, so the tests can use m_pDocument
  // without checking it again.
  void SetUp() override
  {
    ASSERT_TRUE(m_App.StartWithDocuments());
    const std::string path = m_App.File("tone.wav");
    std::vector<float> samples(2 * kFrames);
    // The second channel runs one radian ahead of the first, so the two differ. The peak of 0.4
    // leaves headroom, which makes a later normalization visible.
    for (int f = 0; f < kFrames; ++f)
      for (int c = 0; c < 2; ++c)
        samples[2 * f + c] = static_cast<float>(0.4 * std::sin(2 * M_PI * 200.0 * f / kRate + c));
    ASSERT_TRUE(test::WriteTestWav(path, 2, kRate, samples));
    m_pDocument = m_App.Open(path);
    ASSERT_TRUE(m_pDocument);
  }

  // Copies the floats out of the document, because the command under test may change or replace
  // the buffer. Comparing two such copies is an exact comparison, without tolerance.
  std::vector<float> Samples() const
  {
    const CWave& w = m_pDocument->m_Wave;
    return std::vector<float>(w.m_pSamples, w.m_pSamples + w.GetSampleCount());
  }

  // Needs at least one line in the History, since back() on an empty list is not allowed. Call it
  // after a command that is expected to log.
  QString LastLine() const { return m_pDocument->m_pHistoryDlg->GetLines().back(); }

  // Dialogs of type T get play; others are cancelled.
  template <typename T>
  void On(std::function<void(T&)> play)
  {
    // The handler runs later, inside Trigger, when On has already returned. That is why play is
    // captured by value; whatever play itself refers to must still be alive at that moment.
    m_App.OnDialog([play](QDialog& dialog) -> int {
      auto* typed = qobject_cast<T*>(&dialog);
      if (!typed) {
        dialog.reject();
        return dialog.result();
      }
      play(*typed);
      return typed->result();
    });
  }

  // What OK with text in field id of a T says: the message, or "" when the
  // dialog closed.
  template <typename T>
  QString Refusal(unsigned command, unsigned id, const char* text)
  {
    // Messages pile up over the whole test and the same text may come several times in a row, so a
    // new one is recognized by the count and not by its wording.
    const size_t before = m_App.MessageTexts().size();
    bool closed = false;
    On<T>([&](T& d) {
      d.template GetDlgItem<QLineEdit>(id)->setText(QString::fromLatin1(text));
      d.ClickOk();
      // A refused OK leaves the dialog open. It is then cancelled, so that the command can return.
      closed = d.result() == IDOK;
      if (!closed)
        d.ClickCancel();
    });
    m_App.Trigger(command);
    if (closed || m_App.MessageTexts().size() == before) {
      // An accepted value has really run the command. It is undone here so that the next call
      // starts from the same sound, as after the two accepted cent values 100 and -100.
      if (closed && m_pDocument->m_UndoManager.CanUndo())
        m_App.Trigger(ID_EDIT_UNDO);
      return QString();
    }
    return m_App.MessageTexts().back();
  }

  test::CDocumentApp m_App;
  CQuorvaneDoc* m_pDocument = nullptr;
};

}  // namespace

TEST_F(DocumentConvert, ResampleDownFiltersScalesTheSelectionAndUndoes)
{
  const std::vector<float> before = Samples();
  // Both ends must follow the rate: with 4000 / 8000 = 0.5 the selection 1000 to 2000 becomes 500
  // to 1000.
  m_pDocument->m_SampleEditor.m_nSelStart = 1000;
  m_pDocument->m_SampleEditor.m_nSelStop = 2000;
  bool shownFilter = false;
  QString shownCurrent;
  // The current rate and the filter box are read before anything is typed, so they show what the
  // dialog offers by itself.
  On<CChangeSampleRateDlg>([&](CChangeSampleRateDlg& d) {
    shownCurrent = d.GetDlgItem<QLineEdit>(CChangeSampleRateDlg::kCurrentRateId)->text();
    shownFilter = d.GetDlgItem<QCheckBox>(CChangeSampleRateDlg::kFilterId)->isChecked();
    d.GetDlgItem<QLineEdit>(CChangeSampleRateDlg::kNewRateId)->setText("4000");
    d.ClickOk();
  });
  ASSERT_TRUE(m_App.Trigger(ID_PROCESS_RESAMPLE));
  EXPECT_EQ(shownCurrent, "8000");
  EXPECT_TRUE(shownFilter);
  const CWave& wave = m_pDocument->m_Wave;
  EXPECT_EQ(wave.GetSampleRate(), 4000);
  // 8000 frames at half the rate give 4000; one frame of play is left for rounding at the end.
  EXPECT_NEAR(wave.GetFrameCount(), kFrames / 2, 1);
  EXPECT_EQ(m_pDocument->m_SampleEditor.m_nSelStart, 500);
  EXPECT_EQ(m_pDocument->m_SampleEditor.m_nSelStop, 1000);
  EXPECT_EQ(LastLine(), "Resample to 4000 Hz");
  EXPECT_EQ(m_pDocument->m_UndoManager.GetTop()->nKind, 6u);
  // The 200 Hz tone passes the 1960 Hz low pass almost untouched.
  EXPECT_NEAR(wave.GetSample(2000, 0), std::sin(2 * M_PI * 200.0 * 2000 / 4000) * 0.4, 0.02);
  // An accepted rate is also written to the settings file, as text.
  EXPECT_EQ(m_App.ReadIni("quorvane.ini").GetString("Resample", "Frequency").value_or(""), "4000");

  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  EXPECT_EQ(wave.GetSampleRate(), kRate);
  EXPECT_EQ(Samples(), before);
}

TEST_F(DocumentConvert, OnlyTheRateLeavesTheSamples)
{
  const std::vector<float> before = Samples();
  On<CChangeSampleRateDlg>([&](CChangeSampleRateDlg& d) {
    d.GetDlgItem<QAbstractButton>(CChangeSampleRateDlg::kJustFrequencyId)->click();
    // EXPECT and not ASSERT: a failed ASSERT would leave the lambda before ClickOk, and the
    // command would end without the change that the rest of the test looks at.
    EXPECT_FALSE(d.GetDlgItem<QWidget>(CChangeSampleRateDlg::kInterpolationId)->isEnabled());
    EXPECT_FALSE(d.GetDlgItem<QWidget>(CChangeSampleRateDlg::kHighQualityId)->isEnabled());
    d.GetDlgItem<QLineEdit>(CChangeSampleRateDlg::kNewRateId)->setText("48000");
    d.ClickOk();
  });
  ASSERT_TRUE(m_App.Trigger(ID_PROCESS_RESAMPLE));
  EXPECT_EQ(m_pDocument->m_Wave.GetSampleRate(), 48000);
  // The same 8000 frames are now played at 48000 Hz, six times as fast. The buffer must be equal
  // float for float.
  EXPECT_EQ(Samples(), before);
  EXPECT_EQ(LastLine(), "Set sample rate to 48000 Hz");
  // The kind is 8 here and for the float conversion without quantization further down; in both the
  // samples stay equal. Resampling the data itself is expected to give 6.
  EXPECT_EQ(m_pDocument->m_UndoManager.GetTop()->nKind, 8u);
}

TEST_F(DocumentConvert, DialogsRefuseWhatCannotBeDone)
{
  using R = CChangeSampleRateDlg;
  // Zero, a word and a number too large for a 32-bit int all end in the same message. The file's
  // own rate, tried last, is a valid number and gets a message of its own.
  EXPECT_EQ(Refusal<R>(ID_PROCESS_RESAMPLE, R::kNewRateId, "0"), "Sample rate error!");
  EXPECT_EQ(Refusal<R>(ID_PROCESS_RESAMPLE, R::kNewRateId, "fast"), "Sample rate error!");
  EXPECT_EQ(Refusal<R>(ID_PROCESS_RESAMPLE, R::kNewRateId, "99999999999"), "Sample rate error!");
  EXPECT_EQ(Refusal<R>(ID_PROCESS_RESAMPLE, R::kNewRateId, "8000"), "Sampling frequency is already 8000 Hz");

  using P = CPitchShiftDlg;
  // The cent limits are inclusive: 100 and -100 pass, 101 and -101 do not. For semitones the test
  // shows that 49 is too far in either direction.
  EXPECT_EQ(Refusal<P>(ID_PITCH_SHIFT_SIMPLE, P::kCentId, "101"), "Cent error!");
  EXPECT_EQ(Refusal<P>(ID_PITCH_SHIFT_SIMPLE, P::kCentId, "-101"), "Cent error!");
  EXPECT_EQ(Refusal<P>(ID_PITCH_SHIFT_SIMPLE, P::kCentId, "100"), "");
  EXPECT_EQ(Refusal<P>(ID_PITCH_SHIFT_SIMPLE, P::kCentId, "-100"), "");
  EXPECT_EQ(Refusal<P>(ID_PITCH_SHIFT_SIMPLE, P::kSemitoneId, "49"), "Semitone error!");
  EXPECT_EQ(Refusal<P>(ID_PITCH_SHIFT_SIMPLE, P::kSemitoneId, "-49"), "Semitone error!");

  // Band-limited only goes down.
  On<R>([&](R& d) {
    // The sound has 8000 Hz, so 16000 would be up sampling, which this mode refuses.
    d.GetDlgItem<QAbstractButton>(R::kBandLimitedId)->click();
    d.GetDlgItem<QLineEdit>(R::kNewRateId)->setText("16000");
    d.ClickOk();
    d.ClickCancel();
  });
  // Trigger returns true although the dialog ended with Cancel. Its result therefore does not tell
  // whether the sound was changed; the message and the checks on the wave do.
  ASSERT_TRUE(m_App.Trigger(ID_PROCESS_RESAMPLE));
  EXPECT_EQ(m_App.MessageTexts().back(), "Band limited is just for down sampling, not for up sampling");

  // The sound's own width and format.
  On<CBitDepthConverterDlg>([&](CBitDepthConverterDlg& d) {
    // The test file is 16-bit PCM, so this choice asks for what the sound already is.
    d.GetDlgItem<QAbstractButton>(CBitDepthConverterDlg::k16BitsId)->click();
    d.ClickOk();
    d.ClickCancel();
  });
  ASSERT_TRUE(m_App.Trigger(ID_PROCESS_BIT_DEPTH));
  EXPECT_EQ(m_App.MessageTexts().back(), "Audio file is already 16 bits PCM");
  // Looks back over the whole test: neither the refusals nor the two pitch shifts that ran and
  // were undone may have left a change in width, rate or length.
  EXPECT_EQ(m_pDocument->m_Wave.GetBitsPerSample(), 16);
  EXPECT_EQ(m_pDocument->m_Wave.GetSampleRate(), kRate);
  EXPECT_EQ(m_pDocument->m_Wave.GetFrameCount(), kFrames);
}

TEST_F(DocumentConvert, PitchShiftsChangeLengthOrPitchAndUndo)
{
  const std::vector<float> before = Samples();
  On<CPitchShiftDlg>([](CPitchShiftDlg& d) {
    // Twelve semitones are a factor of 2^(12/12) = 2, so 8000 frames shrink to about 4000 while
    // the rate stays. Both fields are set so that the result does not hang on what the dialog
    // shows at first.
    d.GetDlgItem<QLineEdit>(CPitchShiftDlg::kSemitoneId)->setText("12");
    d.GetDlgItem<QLineEdit>(CPitchShiftDlg::kCentId)->setText("0");
    d.ClickOk();
  });
  ASSERT_TRUE(m_App.Trigger(ID_PITCH_SHIFT_SIMPLE));
  EXPECT_NEAR(m_pDocument->m_Wave.GetFrameCount(), kFrames / 2, 2) << "an octave up halves the length";
  EXPECT_EQ(m_pDocument->m_Wave.GetSampleRate(), kRate);
  EXPECT_EQ(LastLine(), "Pitch shift 12 semitone 0 cent");
  EXPECT_EQ(m_pDocument->m_UndoManager.GetTop()->nKind, 6u);
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  EXPECT_EQ(Samples(), before);

  // Accepted as it opens, so the 1.20 expected in the History line is the dialog's own default.
  // Unlike the simple shift, this one must keep the frame count.
  On<CFFTPitchShiftDlg>([](CFFTPitchShiftDlg& d) { d.ClickOk(); });
  ASSERT_TRUE(m_App.Trigger(ID_PITCH_SHIFT_FFT));
  EXPECT_EQ(m_pDocument->m_Wave.GetFrameCount(), kFrames);
  // The tone went in with a peak of about 0.4, so a peak of 1 can come only from the normalization
  // and not from the source.
  float peak = 0.0f;
  for (float x : Samples())
    peak = std::max(peak, std::fabs(x));
  EXPECT_NEAR(peak, 1.0f, 1e-6) << "ends normalized to 0 dB";
  EXPECT_EQ(LastLine(), "Pitch shift 1.20");
  EXPECT_EQ(m_pDocument->m_UndoManager.GetTop()->nKind, 1u);
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  EXPECT_EQ(Samples(), before);
}

TEST_F(DocumentConvert, BitDepthWithAndWithoutQuantization)
{
  const std::vector<float> before = Samples();
  On<CBitDepthConverterDlg>([](CBitDepthConverterDlg& d) {
    d.GetDlgItem<QAbstractButton>(CBitDepthConverterDlg::k32BitsFloatId)->click();
    auto* quantize = d.GetDlgItem<QCheckBox>(CBitDepthConverterDlg::kQuantizationId);
    // click() toggles the box, so it is clicked only when its state is the wrong one. This keeps
    // the test independent of the default.
    if (quantize->isChecked())
      quantize->click();
    EXPECT_FALSE(d.GetDlgItem<QWidget>(CBitDepthConverterDlg::kDitheringId)->isEnabled());
    d.ClickOk();
  });
  ASSERT_TRUE(m_App.Trigger(ID_PROCESS_BIT_DEPTH));
  EXPECT_EQ(m_pDocument->m_Wave.GetBitsPerSample(), 32);
  // 3 is the WAV format tag for IEEE float. The samples are held as floats anyway, so the change
  // of width leaves them equal.
  EXPECT_EQ(m_pDocument->m_Wave.GetFormatTag(), 3);
  EXPECT_EQ(Samples(), before);
  EXPECT_EQ(m_pDocument->m_UndoManager.GetTop()->nKind, 8u);
  EXPECT_EQ(LastLine(), "Bit depth convertion");

  // 8 bits with quantization and no dither: every sample on the 8-bit grid.
  On<CBitDepthConverterDlg>([](CBitDepthConverterDlg& d) {
    d.GetDlgItem<QAbstractButton>(CBitDepthConverterDlg::k8BitsId)->click();
    auto* quantize = d.GetDlgItem<QCheckBox>(CBitDepthConverterDlg::kQuantizationId);
    if (!quantize->isChecked())
      quantize->click();
    auto* dither = d.GetDlgItem<QCheckBox>(CBitDepthConverterDlg::kDitheringId);
    if (dither->isChecked())
      dither->click();
    d.ClickOk();
  });
  ASSERT_TRUE(m_App.Trigger(ID_PROCESS_BIT_DEPTH));
  EXPECT_EQ(m_pDocument->m_Wave.GetBitsPerSample(), 8);
  EXPECT_EQ(m_pDocument->m_UndoManager.GetTop()->nKind, 6u);
  // An original value of 0.4 is 50.8 steps of 1/127 and would fail; after quantization it must sit
  // on a whole step. The tolerance covers float rounding, and ASSERT stops at the first miss
  // instead of printing thousands.
  for (float x : Samples()) {
    const double steps = static_cast<double>(x) * 127.0;
    ASSERT_NEAR(steps, std::round(steps), 1e-3) << x;
  }
  // One Undo takes back the 8-bit conversion alone. The samples still match the original because
  // the float conversion before it did not touch them.
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  EXPECT_EQ(Samples(), before);
}

TEST_F(DocumentConvert, AutoTrimCutsTheQuietEnds)
{
  // The wave is changed directly and not through a command, so no undo record exists for it. The
  // Undo below returns to this prepared sound: 1000 faint frames, 6000 of tone, 1000 of zeros.
  CWave& wave = m_pDocument->m_Wave;
  for (int f = 0; f < kFrames; ++f)
    if (f < 1000 || f >= 7000)
      for (int c = 0; c < 2; ++c)
        wave.SetSample(f, c, f < 1000 ? 0.001f : 0.0f);  // -60 dB, then silence
  ASSERT_TRUE(m_App.Trigger(ID_AUTO_TRIM_50));
  // Both ends go, which leaves at most the 6000 frames of tone. The lower bound allows for some
  // quiet frames at its edges.
  EXPECT_LE(wave.GetFrameCount(), 6000);
  EXPECT_GT(wave.GetFrameCount(), 5900);
  EXPECT_EQ(LastLine(), "Auto trim");
  EXPECT_EQ(m_pDocument->m_SampleEditor.m_nSelStop, 0);
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  EXPECT_EQ(wave.GetFrameCount(), kFrames);
  // At -Inf dB the -60 dB head stays: only the exact zeros go.
  ASSERT_TRUE(m_App.Trigger(ID_AUTO_TRIM_INF));
  // The faint head of 1000 frames and the tone of 6000 make 7000; the 1000 zeros at the end are
  // gone.
  EXPECT_GT(wave.GetFrameCount(), 6900);
  EXPECT_LE(wave.GetFrameCount(), 7000);
}

// Ten minutes resampled up, stopped with the progress window's Cancel while
// the conversion is half-way through its first run: sound, rate, undo
// stack, History and modified flag as before.
TEST_F(DocumentConvert, CancelInTheProgressWindowStopsALongResample)
{
  const std::string path = m_App.File("ten.wav");
  // 4.8 million frames, which become 9.6 million at the doubled rate: long enough for the progress
  // window to appear and be used.
  constexpr int kLongFrames = 10 * 60 * kRate;
  std::vector<float> samples(kLongFrames);
  for (int f = 0; f < kLongFrames; ++f)
    samples[f] = static_cast<float>(0.3 * std::sin(2 * M_PI * 300.0 * f / kRate));
  ASSERT_TRUE(test::WriteTestWav(path, 1, kRate, samples));
  // From here on the fixture's pointer, and with it Samples(), refers to the long sound instead of
  // the one opened in SetUp.
  m_pDocument = m_App.Open(path);
  ASSERT_TRUE(m_pDocument);
  ASSERT_FALSE(m_pDocument->IsModified());
  const std::vector<float> before = Samples();
  const int lines = static_cast<int>(m_pDocument->m_pHistoryDlg->GetLines().size());

  // The worker holds at its first report until Cancel has been clicked, so
  // that the click lands inside the conversion and not after it.
  std::atomic<bool> clicked{false};
  // Counted in the probe on the worker's side and read by the test, hence atomic.
  std::atomic<int> reports{0};
  m_pDocument->m_WorkerProbe = [&](float) {
    // Later reports pass without waiting, so a conversion that ignored Cancel would run on at full
    // speed and fail the checks below.
    if (reports++ != 0)
      return;
    // The deadline lets the test fail instead of hanging when no window ever appears.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!clicked.load() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  bool sawWindow = false;
  QTimer clicker;
  // The timer needs a running event loop, which it gets while Trigger waits for the worker. It
  // looks for the window again at each tick, because the window does not exist yet when the timer
  // starts.
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* progress = qobject_cast<CProgressDlg*>(widget);
      if (!progress || !progress->isVisible() || !progress->GetCancelButton() || clicked.load())
        continue;
      sawWindow = true;
      progress->GetCancelButton()->click();
      // Set after click() has returned, so the worker is released only once the button's handlers
      // have run. Set earlier, the conversion could go on before the cancel request was made.
      clicked = true;
    }
  });
  clicker.start(20);
  On<CChangeSampleRateDlg>([&](CChangeSampleRateDlg& d) {
    d.GetDlgItem<QLineEdit>(CChangeSampleRateDlg::kNewRateId)->setText("16000");
    d.ClickOk();
  });
  ASSERT_TRUE(m_App.Trigger(ID_PROCESS_RESAMPLE));
  clicker.stop();
  // The probe refers to locals of this test, while the document lives on until the fixture is
  // taken down.
  m_pDocument->m_WorkerProbe = {};

  EXPECT_TRUE(sawWindow);
  EXPECT_TRUE(clicked.load());
  EXPECT_GE(reports.load(), 1);
  // Stopped after the first run of frames, long before the 9.6 million.
  EXPECT_LT(reports.load(), 100000);
  const CWave& wave = m_pDocument->m_Wave;
  EXPECT_EQ(wave.GetSampleRate(), kRate);
  EXPECT_EQ(wave.GetFrameCount(), kLongFrames);
  EXPECT_EQ(Samples(), before);
  EXPECT_FALSE(m_pDocument->m_UndoManager.CanUndo());
  EXPECT_EQ(static_cast<int>(m_pDocument->m_pHistoryDlg->GetLines().size()), lines);
  EXPECT_FALSE(m_pDocument->IsModified());
  // Cancel must not surface as a rate error. The empty check comes first because back() needs an
  // element.
  EXPECT_TRUE(m_App.MessageTexts().empty() || m_App.MessageTexts().back() != "Sample rate error!");
}
