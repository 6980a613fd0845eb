// The processing commands in the whole application: every code through its
// menu id with its range rule, undo kind and History label, Undo back bit
// for bit; the channel conversions and their refusals; the value commands
// on the value dialog; Dirac and Step; and the runner's Cancel, which leaves
// sound, undo stack, History and modified flag as they were.

#include <gtest/gtest.h>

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
#include "dsp/ValueDlg.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"

namespace {

// Frame indexes in the shared sound therefore run from 0 to 999, and the selections and cursor
// positions used on it below have to stay inside that range.
constexpr int kFrames = 1000;

// A fresh application per test, with one stereo sound of kFrames frames open. Samples, Select and
// History act on m_pDocument, not on the active document, so a test that opens another sound must
// either repoint m_pDocument or go through its own pointer.
class DocumentProcess : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_App.StartWithDocuments());
    m_pDocument = OpenSound("sound.wav", 2, kFrames);
    ASSERT_TRUE(m_pDocument);
  }

  // A sound of the given shape whose samples are then set to a float
  // pattern no 16-bit file holds (so that Undo is checked bit for bit).
  CQuorvaneDoc* OpenSound(const std::string& name, int channels, int frames)
  {
    const std::string path = m_App.File(name);
    // The file carries only the shape, as silence at 8000 Hz; the values tests compare are put
    // into the opened wave afterwards.
    if (!test::WriteTestWav(path, channels, 8000, std::vector<float>(static_cast<size_t>(channels) * frames, 0.0f)))
      return nullptr;
    CQuorvaneDoc* document = m_App.Open(path);
    if (!document)
      return nullptr;
    CWave& wave = document->m_Wave;
    // Direct writes instead of a command: the tests count on the undo stack being empty and the
    // modified flag clear afterwards. The channels differ and do not start at zero: frame 0 holds
    // 0.0123456 on channel 0 and 0.1123456 on channel 1. In stereo the values stay below about
    // 0.713, so a written 1.0 and a normalized peak stand out.
    for (int f = 0; f < wave.GetFrameCount(); ++f)
      for (int c = 0; c < wave.GetChannelCount(); ++c)
        wave.SetSample(f, c, static_cast<float>(0.6 * std::sin(0.01 * f * (c + 1)) + 0.1 * c + 0.0123456));
    return document;
  }

  // Returns a copy, so a snapshot keeps its values while commands change the wave. Samples are
  // interleaved: frame f, channel c sits at f * channels + c, so in stereo frame 15, channel 0 is
  // index 30.
  std::vector<float> Samples() const
  {
    const CWave& w = m_pDocument->m_Wave;
    return std::vector<float>(w.m_pSamples, w.m_pSamples + static_cast<size_t>(w.GetFrameCount()) * w.GetChannelCount());
  }

  // Both ends belong to the selection. Equal ends mean an empty selection, and start may lie after
  // stop, as in the fade-out row that runs from 300 to 100.
  void Select(int start, int stop)
  {
    m_pDocument->m_SampleEditor.m_nSelStart = start;
    m_pDocument->m_SampleEditor.m_nSelStop = stop;
  }

  QStringList History() const { return m_pDocument->m_pHistoryDlg->GetLines(); }

  // The value dialog gets play; other dialogs are cancelled.
  void OnValueDialog(std::function<void(CValueDlg&)> play)
  {
    // play is captured by value because the handler runs later, when a command opens its dialog.
    // Locals that play itself refers to must still be alive then.
    m_App.OnDialog([play](QDialog& dialog) -> int {
      auto* value = qobject_cast<CValueDlg*>(&dialog);
      // Rejecting an unexpected dialog lets the command return, so the test fails on its checks
      // instead of waiting in a modal dialog.
      if (!value) {
        dialog.reject();
        return dialog.result();
      }
      play(*value);
      return value->result();
    });
  }

  test::CDocumentApp m_App;
  CQuorvaneDoc* m_pDocument = nullptr;
};

// One command run on one selection with what it must leave behind. pszLabel is null only in the
// row whose nKind is 0, where no History line is expected.
struct CodeCase {
  unsigned nId;
  const char* pszLabel;
  int nSelStart;
  int nSelStop;
  uint32_t nKind;  // 0: no record, nothing changes
};

}  // namespace

// The rows share one document, so each must hand it on as it found it: samples restored, undo
// stack empty, modified flag clear. The row that expects no change relies on this as well.
TEST_F(DocumentProcess, EveryCodeRecordsItsKindAndLabelAndUndoesBitForBit)
{
  // Rows with a non-empty selection expect kind 5 and rows with an empty one kind 1, apart from
  // these: Truncate expects 1 even for 100 to 300, Mute on 200 to 200 expects 5 because it still
  // silences one frame, and a fade on an empty selection does nothing.
  const CodeCase cases[] = {
      {ID_PROCESS_FADE_IN, "Fade in linear", 100, 300, 5},
      {ID_PROCESS_FADE_OUT, "Fade out linear", 300, 100, 5},
      {ID_PROCESS_FADE_IN_EXP, "Fade in exponential", 100, 300, 5},
      {ID_PROCESS_FADE_OUT_EXP, "Fade out exponential", 100, 300, 5},
      {ID_PROCESS_FADE_IN_SINUS, "Fade in sinus", 100, 300, 5},
      {ID_PROCESS_FADE_OUT_SINUS, "Fade out sinus", 100, 300, 5},
      {ID_PROCESS_FADE_IN_SQUARE, "Fade in square", 100, 300, 5},
      {ID_PROCESS_FADE_OUT_SQUARE, "Fade out square", 100, 300, 5},
      {ID_PROCESS_FADE_IN_CUBIC, "Fade in cubic", 100, 300, 5},
      {ID_PROCESS_FADE_OUT_CUBIC, "Fade out cubic", 100, 300, 5},
      {ID_PROCESS_FADE_IN, nullptr, 200, 200, 0},
      {ID_PROCESS_MUTE, "Mute", 100, 300, 5},
      {ID_PROCESS_MUTE, "Mute", 200, 200, 5},
      {ID_PROCESS_REVERSE, "Reverse", 100, 300, 5},
      {ID_PROCESS_REVERSE, "Reverse", 50, 50, 1},
      {ID_PROCESS_INVERT, "Invert", 0, 0, 1},
      {ID_PROCESS_DC_REMOVER, "DC remover", 10, 900, 5},
      {ID_PROCESS_NORMALIZE_0, "Normalize 0 dB", 0, 0, 1},
      {ID_PROCESS_NORMALIZE_03, "Normalize -0.3 dB", 0, 0, 1},
      {ID_PROCESS_NORMALIZE_1, "Normalize -1 dB", 100, 400, 5},
      {ID_PROCESS_NORMALIZE_6, "Normalize -6 dB", 0, 0, 1},
      {ID_PROCESS_VOCAL_REMOVER, "Vocal remover", 0, 0, 1},
      {ID_PROCESS_VOLUME_MINUS_6, "Volume -6 dB", 100, 300, 5},
      {ID_PROCESS_VOLUME_PLUS_6, "Volume +6 dB", 100, 300, 5},
      {ID_PROCESS_TRUNCATE_6, "Truncate -6 dB", 100, 300, 1},
      {ID_PROCESS_TRUNCATE_12, "Truncate -12 dB", 0, 0, 1},
      {ID_PROCESS_INTERPOLATE, "Interpolate", 100, 300, 5},
      {ID_PROCESS_SWAP_CHANNELS, "Swap channel", 100, 300, 5},
      {ID_SYNTH_IMPULSE_TRAIN, "Synthesis: impulse train", 0, 0, 1},
      {ID_SYNTH_SWEEP_EXP, "Synthesis: frequency sweep exp", 0, 0, 1},
      {ID_SYNTH_SWEEP_LINEAR, "Synthesis: frequency sweep linear", 0, 0, 1},
      {ID_SYNTH_DIRAC, "Set dirac at cursor", 0, 0, 1},
      {ID_SYNTH_STEP, "Set step at cursor", 0, 0, 1},
  };
  // Dirac and Step work at the cursor, not on the selection. No sample of the pattern equals 1, so
  // their write at frame 500 is visible.
  m_pDocument->m_SampleEditor.SetCursorPosition(500);
  const std::vector<float> before = Samples();
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.nId);
    Select(c.nSelStart, c.nSelStop);
    // Counted anew for each row, so the check does not depend on what Undo does to the History
    // lines.
    const int lines = static_cast<int>(History().size());
    // Trigger is expected to return true even for the row that changes nothing, so its result says
    // nothing about an effect on the sound.
    ASSERT_TRUE(m_App.Trigger(c.nId));
    if (c.nKind == 0) {
      EXPECT_FALSE(m_pDocument->m_UndoManager.CanUndo());
      EXPECT_EQ(History().size(), lines);
      EXPECT_EQ(Samples(), before);
      EXPECT_FALSE(m_pDocument->IsModified());
      continue;
    }
    // An ASSERT, because the next line dereferences the top record.
    ASSERT_TRUE(m_pDocument->m_UndoManager.CanUndo());
    EXPECT_EQ(m_pDocument->m_UndoManager.GetTop()->nKind, c.nKind);
    ASSERT_EQ(History().size(), lines + 1);
    EXPECT_EQ(History().back(), c.pszLabel);
    EXPECT_TRUE(m_pDocument->IsModified());
    // Without this, a command that did nothing would pass the Undo comparison below.
    EXPECT_NE(Samples(), before) << "the command changed something";
    ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
    // The stack was empty before the command, so being empty after one Undo shows that exactly one
    // record was pushed.
    EXPECT_FALSE(m_pDocument->m_UndoManager.CanUndo());
    EXPECT_EQ(Samples(), before) << "Undo puts every bit back";
    // Otherwise the flag left by this row would satisfy the next row's IsModified check even if
    // its command never set it.
    m_pDocument->SetModifiedFlag(false);
  }
}

TEST_F(DocumentProcess, WorkersGetTheRangeTheirRuleGives)
{
  // The commands in this test are not undone, so each works on the result of the one before; the
  // snapshot below describes the sound only up to Reverse.
  CWave& wave = m_pDocument->m_Wave;
  const std::vector<float> before = Samples();

  // Reverse on an empty selection turns the whole sound round.
  Select(40, 40);
  ASSERT_TRUE(m_App.Trigger(ID_PROCESS_REVERSE));
  // Frames change places but channels do not: index 999 * 2 + 1 = 1999 is the last frame's channel
  // 1, which must arrive in frame 0, channel 1.
  EXPECT_EQ(wave.GetSample(0, 1), before[(kFrames - 1) * 2 + 1]);
  EXPECT_EQ(wave.GetSample(kFrames - 1, 0), before[0]);

  // Mute on an empty selection silences the one frame at the selection point.
  Select(40, 40);
  ASSERT_TRUE(m_App.Trigger(ID_PROCESS_MUTE));
  EXPECT_EQ(wave.GetSample(40, 0), 0.0f);
  EXPECT_EQ(wave.GetSample(40, 1), 0.0f);
  // The neighbours on both sides must still sound, which shows that the empty selection was
  // widened to one frame and no further.
  EXPECT_NE(wave.GetSample(41, 0), 0.0f);
  EXPECT_NE(wave.GetSample(39, 1), 0.0f);

  // Normalize -1 dB brings the selection's peak to 10^(-1/20).
  Select(100, 400);
  ASSERT_TRUE(m_App.Trigger(ID_PROCESS_NORMALIZE_1));
  // The peak is taken over both channels and includes frame 400, the selection's last; the
  // expected value is about 0.891.
  float peak = 0.0f;
  for (int f = 100; f <= 400; ++f)
    for (int c = 0; c < 2; ++c)
      peak = std::max(peak, std::fabs(wave.GetSample(f, c)));
  EXPECT_NEAR(peak, std::pow(10.0, -1.0 / 20.0), 1e-6);

  // Interpolate on an empty selection changes nothing but keeps its label.
  const std::vector<float> now = Samples();
  Select(500, 500);
  ASSERT_TRUE(m_App.Trigger(ID_PROCESS_INTERPOLATE));
  EXPECT_EQ(Samples(), now);
  EXPECT_EQ(History().back(), "Interpolate");
}

TEST_F(DocumentProcess, DiracAndStepAtTheCursorTouchOnlyEnabledChannels)
{
  CWave& wave = m_pDocument->m_Wave;
  // Leaves channel 0 enabled and channel 1 disabled. Channel 1 at frame 300 is about -0.055,
  // neither 0 nor 1, so a stray write by either command would show.
  wave.SetChannelEnable(2, 1);
  const float right = wave.GetSample(300, 1);
  m_pDocument->m_SampleEditor.SetCursorPosition(300);
  ASSERT_TRUE(m_App.Trigger(ID_SYNTH_DIRAC));
  EXPECT_EQ(wave.GetSample(300, 0), 1.0f);
  EXPECT_NE(wave.GetSample(299, 0), 1.0f);
  EXPECT_EQ(wave.GetSample(300, 1), right);

  // Step runs on what Dirac left, where frame 300 is already 1. The proof that Step worked is
  // therefore the 0 just before the cursor and the 1 in the last frame.
  ASSERT_TRUE(m_App.Trigger(ID_SYNTH_STEP));
  EXPECT_EQ(wave.GetSample(299, 0), 0.0f);
  EXPECT_EQ(wave.GetSample(300, 0), 1.0f);
  EXPECT_EQ(wave.GetSample(kFrames - 1, 0), 1.0f);
  EXPECT_EQ(wave.GetSample(300, 1), right);

  // At frame 0 every sample of the enabled channels becomes 1.
  m_pDocument->m_SampleEditor.SetCursorPosition(0);
  ASSERT_TRUE(m_App.Trigger(ID_SYNTH_STEP));
  for (int f = 0; f < kFrames; ++f)
    ASSERT_EQ(wave.GetSample(f, 0), 1.0f) << f;
}

TEST_F(DocumentProcess, ChannelConversionsAndTheirRefusals)
{
  // A refusal names its message and has no label; a conversion has a label and no message.
  // nChannelsAfter equals nChannels for refusals.
  struct Case {
    int nChannels;
    unsigned nId;
    const char* pszMessage;  // null: converted
    int nChannelsAfter;
    const char* pszLabel;
  };
  const Case cases[] = {
      {1, ID_PROCESS_MONO_MIX_ALL, "File is already MONO", 1, nullptr},
      {2, ID_PROCESS_MONO_BACK_LEFT, "Channel error", 2, nullptr},
      {2, ID_PROCESS_TO_STEREO, "Conversion only for MONO file", 2, nullptr},
      {16, ID_PROCESS_INSERT_CHANNEL, "Channel number exceeded", 16, nullptr},
      {2, ID_PROCESS_MONO_MIX_ALL, nullptr, 1, "Convert to mono: mix all channels"},
      {2, ID_PROCESS_MONO_RIGHT, nullptr, 1, "Convert to mono: right only"},
      {1, ID_PROCESS_TO_STEREO, nullptr, 2, "Convert to stereo"},
      {1, ID_PROCESS_INSERT_CHANNEL, nullptr, 2, "Channel insertion"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nId);
    // Each case gets its own file name and document, and opening it makes it the one the command
    // acts on. m_pDocument still points at the fixture's sound, so the checks below use document.
    CQuorvaneDoc* document = OpenSound("conv" + std::to_string(n++) + ".wav", c.nChannels, 64);
    ASSERT_TRUE(document);
    const CWave& wave = document->m_Wave;
    // Read before the command, because wave refers to the live sound. The guards keep mono cases
    // from reading a second channel. In stereo, frame 10 holds about 0.0722 and 0.2315, so the
    // mean is about 0.1519.
    const float right = wave.GetChannelCount() > 1 ? wave.GetSample(10, 1) : 0.0f;
    const float mean = wave.GetChannelCount() > 1 ? (wave.GetSample(10, 0) + wave.GetSample(10, 1)) / 2 : 0.0f;
    // Messages pile up over the cases, so only the growth in their number is checked.
    const size_t messages = m_App.MessageTexts().size();
    ASSERT_TRUE(m_App.Trigger(c.nId));
    EXPECT_EQ(wave.GetChannelCount(), c.nChannelsAfter);
    if (c.pszMessage) {
      ASSERT_EQ(m_App.MessageTexts().size(), messages + 1);
      EXPECT_EQ(m_App.MessageTexts().back(), c.pszMessage);
      EXPECT_FALSE(document->m_UndoManager.CanUndo());
      EXPECT_FALSE(document->IsModified());
      continue;
    }
    EXPECT_EQ(m_App.MessageTexts().size(), messages);
    EXPECT_EQ(document->m_pHistoryDlg->GetLines().back(), c.pszLabel);
    ASSERT_TRUE(document->m_UndoManager.CanUndo());
    // The channel count changes, so the record has to hold the format along with the whole data; a
    // record of samples alone could not bring the old layout back.
    EXPECT_EQ(document->m_UndoManager.GetTop()->nKind, 6u);
    if (c.nId == ID_PROCESS_MONO_RIGHT) {
      EXPECT_EQ(wave.GetSample(10, 0), right);
    }
    if (c.nId == ID_PROCESS_MONO_MIX_ALL) {
      EXPECT_NEAR(wave.GetSample(10, 0), mean, 1e-7);
    }
    ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
    EXPECT_EQ(wave.GetChannelCount(), c.nChannels);
  }
}

TEST_F(DocumentProcess, SwapAndCrossfadeRefuseWithTheirMessages)
{
  // Opening a sound makes it the target of the next command, so the order of opens and triggers
  // here fixes the order of the three messages. The four-channel sound serves two refusals: too
  // many channels to swap, and no loop points to crossfade.
  CQuorvaneDoc* mono = OpenSound("mono.wav", 1, 64);
  ASSERT_TRUE(mono);
  ASSERT_TRUE(m_App.Trigger(ID_PROCESS_SWAP_CHANNELS));
  CQuorvaneDoc* four = OpenSound("four.wav", 4, 64);
  ASSERT_TRUE(four);
  ASSERT_TRUE(m_App.Trigger(ID_PROCESS_SWAP_CHANNELS));
  ASSERT_TRUE(m_App.Trigger(ID_LOOP_CROSSFADE_100));
  const std::vector<QString> texts = m_App.MessageTexts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "Unable to swap MONO file");
  EXPECT_EQ(texts[1], "Unable to swap multichannel file");
  EXPECT_EQ(texts[2], "No loop point detected: create loop points first!");
  EXPECT_FALSE(mono->IsModified());
  EXPECT_FALSE(four->IsModified());
}

TEST_F(DocumentProcess, ValueDialogLimitsAndTheCustomCommands)
{
  // The limits themselves are accepted, a hair past them and text that is
  // no number are refused with the dialog kept open.
  struct Case {
    const char* pszText;
    bool bAccepted;
  };
  const Case cases[] = {{"-120", true}, {"40", true}, {"-120.01", false}, {"40.01", false}, {"loud", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszText);
    // A new dialog per case, preset to 1.5, a value no case enters, so a refused entry shows by
    // m_fValue staying at 1.5.
    CValueDlg dialog;
    dialog.m_fValue = 1.5f;
    bool accepted = false;
    size_t messages = m_App.MessageTexts().size();
    m_App.OnDialog([&](QDialog& d) -> int {
      auto& value = static_cast<CValueDlg&>(d);
      value.GetDlgItem<QLineEdit>(CValueDlg::kValueId)->setText(c.pszText);
      value.ClickOk();
      accepted = value.result() == IDOK;
      // A refused OK leaves the dialog open, so it has to be cancelled here or DoModal would not
      // return.
      if (!accepted)
        value.ClickCancel();
      return value.result();
    });
    dialog.DoModal();
    EXPECT_EQ(accepted, c.bAccepted);
    EXPECT_EQ(m_App.MessageTexts().size(), messages + (c.bAccepted ? 0 : 1));
    const float expected = c.bAccepted ? static_cast<float>(std::atof(c.pszText)) : 1.5f;
    EXPECT_EQ(dialog.m_fValue, expected);
  }

  // Custom truncate: the profile default shown, the label with the value
  // truncated toward zero, the level written back.
  QString shown;
  OnValueDialog([&](CValueDlg& d) {
    shown = d.GetDlgItem<QLineEdit>(CValueDlg::kValueId)->text();
    d.GetDlgItem<QLineEdit>(CValueDlg::kValueId)->setText("-3.5");
    d.ClickOk();
  });
  ASSERT_TRUE(m_App.Trigger(ID_TRUNCATE_CUSTOM));
  EXPECT_EQ(shown, "-3.00");
  EXPECT_EQ(History().back(), "Truncate -3dB");
  EXPECT_EQ(m_pDocument->m_UndoManager.GetTop()->nKind, 1u);
  // About 0.668. The pattern's channel 1 reaches about 0.712, so there are samples to cut.
  const float limit = static_cast<float>(std::pow(10.0, -3.5 / 20.0));
  for (float x : Samples())
    ASSERT_LE(std::fabs(x), limit + 1e-7f);
  EXPECT_EQ(m_App.ReadIni("quorvane.ini").GetString("Truncate", "Level").value_or(""), "-3.500000");

  // Custom volume on the selection as it is.
  const std::vector<float> before = Samples();
  Select(10, 20);
  OnValueDialog([&](CValueDlg& d) {
    shown = d.GetDlgItem<QLineEdit>(CValueDlg::kValueId)->text();
    d.GetDlgItem<QLineEdit>(CValueDlg::kValueId)->setText("-6.0206");
    d.ClickOk();
  });
  ASSERT_TRUE(m_App.Trigger(ID_VOLUME_CUSTOM));
  EXPECT_EQ(shown, "3.00");
  EXPECT_EQ(History().back(), "Volume -6.02dB");
  // -6.0206 dB is a factor of 0.5, and before[30] is frame 15, channel 0. Frame 21, index 42, lies
  // just past the inclusive end at 20 and must be exactly unchanged.
  EXPECT_NEAR(m_pDocument->m_Wave.GetSample(15, 0), before[30] * 0.5f, 1e-6);
  EXPECT_EQ(m_pDocument->m_Wave.GetSample(21, 0), before[42]);

  // Custom normalize without a selection works on the whole sound; Cancel
  // in the dialog changes nothing.
  Select(0, 0);
  OnValueDialog([&](CValueDlg& d) {
    d.GetDlgItem<QLineEdit>(CValueDlg::kValueId)->setText("-2");
    d.ClickOk();
  });
  ASSERT_TRUE(m_App.Trigger(ID_PROCESS_NORMALIZE_CUSTOM));
  EXPECT_EQ(History().back(), "Normalize -2.00dB");
  EXPECT_EQ(m_pDocument->m_UndoManager.GetTop()->nKind, 1u);
  float peak = 0.0f;
  for (float x : Samples())
    peak = std::max(peak, std::fabs(x));
  EXPECT_NEAR(peak, std::pow(10.0, -2.0 / 20.0), 1e-6);
  const int lines = static_cast<int>(History().size());
  OnValueDialog([](CValueDlg& d) { d.ClickCancel(); });
  ASSERT_TRUE(m_App.Trigger(ID_PROCESS_NORMALIZE_CUSTOM));
  EXPECT_EQ(History().size(), lines);
}

// A long Normalize stopped at its first progress report: the sound, the
// undo stack, the History and the modified flag are as before.
TEST_F(DocumentProcess, CancelAtTheFirstProgressReportLeavesNoTrace)
{
  // The sound is this long so that the worker reports progress at least once before it is done; a
  // cancel can only be requested from such a report.
  CQuorvaneDoc* document = OpenSound("long.wav", 2, 600000);
  ASSERT_TRUE(document);
  // Samples and History must read the long sound, not the one SetUp opened.
  m_pDocument = document;
  const std::vector<float> before = Samples();
  const int lines = static_cast<int>(History().size());
  int reports = 0;
  // The first report asks for the cancel and later ones are only counted. The counter is a local
  // captured by reference, so it must outlive the work.
  document->m_WorkerProbe = [&](float) {
    if (reports++ == 0)
      document->RequestCancel();
  };
  ASSERT_TRUE(m_App.Trigger(ID_PROCESS_NORMALIZE_0));
  EXPECT_GE(reports, 1);
  EXPECT_EQ(Samples(), before);
  EXPECT_FALSE(document->m_UndoManager.CanUndo());
  EXPECT_EQ(History().size(), lines);
  EXPECT_FALSE(document->IsModified());
  // Trigger returns only after the worker has ended, so the document must no longer count as busy.
  EXPECT_FALSE(document->IsWorking());
}

// A worker that takes longer than 0.3 s gets the progress window; its
// Cancel button stops the work, the document commands are greyed meanwhile.
TEST_F(DocumentProcess, TheProgressWindowsCancelButtonStopsTheWork)
{
  CQuorvaneDoc* document = OpenSound("slow.wav", 2, 600000);
  ASSERT_TRUE(document);
  m_pDocument = document;
  const std::vector<float> before = Samples();
  // Atomic because the UI thread sets it while the worker polls it in the probe.
  std::atomic<bool> clicked{false};
  // Holding the worker here carries it past the delay after which the window appears. The limit of
  // 1000 waits of 10 ms makes a missing window a failed check instead of a hang.
  document->m_WorkerProbe = [&](float) {
    // Hold the worker until the UI thread has clicked Cancel (at most 10 s).
    for (int i = 0; i < 1000 && !clicked; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  bool greyed = false;
  bool sawWindow = false;
  // The timer can fire only because Trigger keeps processing events while the worker runs; the
  // poll then finds the window among the top-level widgets.
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* progress = qobject_cast<CProgressDlg*>(w);
      if (!progress || !progress->isVisible() || !progress->GetCancelButton() || clicked)
        continue;
      sawWindow = true;
      // Read before the click, since the commands become available again once the work has
      // stopped.
      greyed = !m_App.IsEnabled(ID_PROCESS_INVERT);
      progress->GetCancelButton()->click();
      // Set after the click, so the worker is released only when the cancel has been requested.
      // Set earlier, it could let the worker run on uncancelled. It also stops later ticks from
      // clicking again.
      clicked = true;
    }
  });
  poll.start();
  ASSERT_TRUE(m_App.Trigger(ID_PROCESS_INVERT));
  poll.stop();
  EXPECT_TRUE(sawWindow);
  EXPECT_TRUE(greyed);
  EXPECT_EQ(Samples(), before);
  EXPECT_FALSE(document->m_UndoManager.CanUndo());
  EXPECT_FALSE(document->IsModified());
  // Afterwards the commands run again.
  document->m_WorkerProbe = nullptr;
  EXPECT_TRUE(m_App.IsEnabled(ID_PROCESS_INVERT));
  ASSERT_TRUE(m_App.Trigger(ID_PROCESS_INVERT));
  // before[15] is frame 7, channel 1. The snapshot predates the cancelled run, so a single sign
  // change also shows that run left no inverted sample here.
  EXPECT_EQ(document->m_Wave.GetSample(7, 1), -before[15]);
}
