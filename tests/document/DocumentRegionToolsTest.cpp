// The region, marker and silence tools in the whole application: markers
// at silences and on a tempo grid, N regions, the scramble's refusal and
// its Undo, the silence remover's view reset, and the dialogs' limits.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <functional>

#include "document/HistoryDlg.h"
#include "document/QuorvaneDoc.h"
#include "dsp/RegionDialogs.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"

namespace {

// Runs the region, marker and silence commands of a started application on a small generated
// sound, then checks the markers, samples, history text and undo entries they leave. A test opens
// its sound with OpenGapped, registers a handler if the command shows a dialog, and triggers the
// command by its id. The handler must be registered before the trigger, because it answers while
// the command is running. Markers and LastLine read the document that OpenGapped stored, so they
// need it to have succeeded.
class DocumentRegionTools : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(m_App.StartWithDocuments()); }

  // 1 s at 8000 Hz: tone, then 0.5 s of silence in the middle, then tone.
  CQuorvaneDoc* OpenGapped(int frames = 16000)
  {
    const std::string path = m_App.File("gapped.wav");
    std::vector<float> samples(frames);
    // The tone is a square wave that changes sign every 4 frames, so outside the gap no sample is
    // zero. With 16000 frames the gap covers 4000 to 7999, which is 0.5 s at 8000 Hz. With 800
    // frames the gap is never reached and the sound is tone alone.
    for (int f = 0; f < frames; ++f)
      samples[f] = (f >= 4000 && f < 8000) ? 0.0f : ((f / 4) % 2 ? 0.5f : -0.5f);
    if (!test::WriteTestWav(path, 1, 8000, samples))
      return nullptr;
    m_pDocument = m_App.Open(path);
    return m_pDocument;
  }

  // Keeps the order of the list and does not sort, so comparing with an expected vector checks the
  // order as well.
  std::vector<int> Markers() const
  {
    std::vector<int> positions;
    const CMarkerList& list = m_pDocument->m_Wave.m_Markers;
    for (int i = 0; i < list.GetCount(); ++i)
      positions.push_back(list.GetPosition(i));
    return positions;
  }

  QString LastLine() const { return m_pDocument->m_pHistoryDlg->GetLines().back(); }

  // Lets play act only on a dialog of type T; another dialog is rejected, so the command gets a
  // cancel. play has to close the dialog itself, for example with ClickOk, because the handler
  // merely passes on the result.
  template <typename T>
  void On(std::function<void(T&)> play)
  {
    // play is captured by copy because the handler runs after On has returned.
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

  test::CDocumentApp m_App;
  // Null until OpenGapped succeeds; Markers and LastLine dereference it without a check.
  CQuorvaneDoc* m_pDocument = nullptr;
};

}  // namespace

TEST_F(DocumentRegionTools, AutoDetectMarksTheSilenceAndKeepsItsLabelWhenThereIsNone)
{
  ASSERT_TRUE(OpenGapped());
  ASSERT_TRUE(m_App.Trigger(ID_REGION_AUTO_DETECT_50));  // 0.5 s at -50 dB: the gap is exactly that
  const std::vector<int> markers = Markers();
  ASSERT_EQ(markers.size(), 1u);
  // The gap runs from 4000 up to 8000, so its middle is (4000 + 8000) / 2 = 6000.
  EXPECT_NEAR(markers[0], 6000, 2) << "in the middle of the gap";
  EXPECT_EQ(LastLine(), "Auto detect region");
  EXPECT_EQ(m_pDocument->m_UndoManager.GetTop()->nKind, 8u);

  ASSERT_TRUE(m_App.Trigger(ID_REGION_AUTO_DETECT_60));  // 1 s: too long for the gap
  EXPECT_EQ(Markers().size(), 1u);
  EXPECT_EQ(LastLine(), "Auto detect region");
}

TEST_F(DocumentRegionTools, SilenceRemoverCutsTheGapAndResetsTheView)
{
  ASSERT_TRUE(OpenGapped());
  // Selection and cursor start away from zero, so the zeros expected below must come from the
  // command. The selection also lies behind the gap, which shows that it does not limit where
  // silence is removed.
  m_pDocument->m_SampleEditor.m_nSelStart = 9000;
  m_pDocument->m_SampleEditor.m_nSelStop = 15000;
  m_pDocument->m_SampleEditor.SetCursorPosition(12000);
  ASSERT_TRUE(m_App.Trigger(ID_SILENCE_REMOVER_50));
  const CWave& wave = m_pDocument->m_Wave;
  // 16000 frames less the gap of 4000 leaves 12000. Up to 99 frames of silence may remain, but no
  // frame of the tone may be lost.
  EXPECT_LT(wave.GetFrameCount(), 12100);
  EXPECT_GE(wave.GetFrameCount(), 12000);
  EXPECT_EQ(m_pDocument->m_SampleEditor.m_nSelStart, 0);
  EXPECT_EQ(m_pDocument->m_SampleEditor.m_nSelStop, 0);
  EXPECT_EQ(m_pDocument->m_SampleEditor.GetCursorPosition(), 0);
  EXPECT_EQ(m_pDocument->m_SampleEditor.m_nFirstFrame, 0);
  EXPECT_EQ(LastLine(), "Silence remover");
  EXPECT_EQ(m_pDocument->m_UndoManager.GetTop()->nKind, 6u);
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  EXPECT_EQ(wave.GetFrameCount(), 16000);
}

TEST_F(DocumentRegionTools, SetNRegionsReplacesTheMarkers)
{
  ASSERT_TRUE(OpenGapped(800));
  On<CSetNRegionsDlg>([](CSetNRegionsDlg& d) { d.ClickOk(); });  // the default 8
  ASSERT_TRUE(m_App.Trigger(ID_REGION_SET_N));
  // 800 / 8 = 100 frames a region. Eight regions take nine markers, and the last one sits on the
  // last valid frame, 799, not on 800.
  EXPECT_EQ(Markers(), (std::vector<int>{0, 100, 200, 300, 400, 500, 600, 700, 799}));
  EXPECT_EQ(LastLine(), "Set region");

  On<CSetNRegionsDlg>([](CSetNRegionsDlg& d) {
    d.GetDlgItem<QLineEdit>(CSetNRegionsDlg::kCountId)->setText("1");
    d.ClickOk();
  });
  ASSERT_TRUE(m_App.Trigger(ID_REGION_SET_N));
  // A single region needs no borders, so the nine markers from before are removed and none
  // replaces them.
  EXPECT_TRUE(Markers().empty());
  EXPECT_EQ(m_App.ReadIni("quorvane.ini").GetString("Region number", "number").value_or(""), "1");
}

TEST_F(DocumentRegionTools, MarkersAtBpmOnTheWholeSoundWithoutASelection)
{
  ASSERT_TRUE(OpenGapped());
  On<CSetMarkerBpmDlg>([](CSetMarkerBpmDlg& d) {
    d.GetDlgItem<QLineEdit>(CSetMarkerBpmDlg::kBpmId)->setText("120");
    d.ClickOk();
  });
  // No selection is made, so the grid starts at 0 and covers the sound. The next step after 12000
  // would be 16000, one past the last frame, and gets no marker.
  ASSERT_TRUE(m_App.Trigger(ID_REGION_MARKER_AT_BPM));
  // 8000 x 60 / 120 = 4000 frames apart.
  EXPECT_EQ(Markers(), (std::vector<int>{0, 4000, 8000, 12000}));
  EXPECT_EQ(LastLine(), "Set marker as bpm");
}

TEST_F(DocumentRegionTools, ScrambleNeedsMarkersAndUndoes)
{
  ASSERT_TRUE(OpenGapped());
  // The command itself runs, so Trigger is true; the refusal shows only in the message and in the
  // undo list staying empty.
  ASSERT_TRUE(m_App.Trigger(ID_REGION_SCRAMBLE));
  EXPECT_EQ(m_App.MessageTexts().back(), "Create marker/region first");
  EXPECT_FALSE(m_pDocument->m_UndoManager.CanUndo());

  On<CSetNRegionsDlg>([](CSetNRegionsDlg& d) { d.ClickOk(); });
  ASSERT_TRUE(m_App.Trigger(ID_REGION_SET_N));
  const CWave& wave = m_pDocument->m_Wave;
  // A copy, since wave refers to the live document. After Undo the sample pointer is read afresh,
  // so the comparison does not rely on the buffer staying at the same address.
  const std::vector<float> before(wave.m_pSamples, wave.m_pSamples + wave.GetSampleCount());
  ASSERT_TRUE(m_App.Trigger(ID_REGION_SCRAMBLE));
  EXPECT_EQ(LastLine(), "Scramble region");
  EXPECT_EQ(wave.GetFrameCount(), 16000);
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  EXPECT_EQ(std::vector<float>(wave.m_pSamples, wave.m_pSamples + wave.GetSampleCount()), before);
}

TEST_F(DocumentRegionTools, DialogLimits)
{
  ASSERT_TRUE(OpenGapped());
  struct Case {
    unsigned nCommand;
    unsigned nField;
    const char* pszText;
    const char* pszMessage;  // null: accepted
  };
  // The rows run in order on one application and one document, so what an accepted row leaves
  // behind is there for the rows after it. Limits are tested from both sides where possible: 255
  // regions pass, 256 and 0 do not.
  const Case cases[] = {
      {ID_REGION_AUTO_DETECT_CUSTOM, CAutoDetectRegionDlg::kLevelId, "10", nullptr},
      {ID_REGION_AUTO_DETECT_CUSTOM, CAutoDetectRegionDlg::kLevelId, "-120", nullptr},
      {ID_REGION_AUTO_DETECT_CUSTOM, CAutoDetectRegionDlg::kLevelId, "10.5", "Level error"},
      {ID_REGION_AUTO_DETECT_CUSTOM, CAutoDetectRegionDlg::kDurationId, "100", nullptr},
      {ID_REGION_AUTO_DETECT_CUSTOM, CAutoDetectRegionDlg::kDurationId, "0", "Duration error"},
      {ID_SILENCE_REMOVER_CUSTOM, CAutoDetectRegionDlg::kDurationId, "x", "Duration error"},
      {ID_REGION_MARKER_AT_BPM, CSetMarkerBpmDlg::kBpmId, "310", nullptr},
      {ID_REGION_MARKER_AT_BPM, CSetMarkerBpmDlg::kBpmId, "0", "Value error"},
      {ID_REGION_MARKER_AT_BPM, CSetMarkerBpmDlg::kMeasureId, "129", nullptr},
      {ID_REGION_MARKER_AT_BPM, CSetMarkerBpmDlg::kMeasureId, "0", "Value error"},
      // 310 BPM in 1/100 measures: 2.5 million markers on this sound.
      {ID_REGION_MARKER_AT_BPM, CSetMarkerBpmDlg::kMeasureId, "0.0001", "Value error"},
      {ID_REGION_SET_N, CSetNRegionsDlg::kCountId, "255", nullptr},
      {ID_REGION_SET_N, CSetNRegionsDlg::kCountId, "256", "Region number error: from 1 to 255"},
      {ID_REGION_SET_N, CSetNRegionsDlg::kCountId, "0", "Region number error: from 1 to 255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszText);
    // Messages pile up over the rows, so a refused row is checked by the growth of exactly one.
    const size_t messages = m_App.MessageTexts().size();
    bool accepted = false;
    QString caption;
    m_App.OnDialog([&](QDialog& dialog) -> int {
      auto& d = static_cast<CDialog&>(dialog);
      caption = d.windowTitle();
      d.GetDlgItem<QLineEdit>(c.nField)->setText(c.pszText);
      d.ClickOk();
      // Read before ClickCancel, which would overwrite the result. A refused OK leaves the dialog
      // open, and it must be closed for the command to end.
      accepted = d.result() == IDOK;
      if (!accepted)
        d.ClickCancel();
      return d.result();
    });
    ASSERT_TRUE(m_App.Trigger(c.nCommand));
    // This command uses the field ids of the auto detect dialog, so the caption is what tells the
    // two uses apart.
    if (c.nCommand == ID_SILENCE_REMOVER_CUSTOM) {
      EXPECT_EQ(caption, "Silence remover");
    }
    EXPECT_EQ(accepted, c.pszMessage == nullptr);
    if (c.pszMessage) {
      ASSERT_EQ(m_App.MessageTexts().size(), messages + 1);
      EXPECT_EQ(m_App.MessageTexts().back(), c.pszMessage);
    }
  }
}
