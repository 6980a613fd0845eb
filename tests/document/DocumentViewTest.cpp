// The waveform view of real documents: a minute of sox stereo rendered
// whole and zoomed in, the scroll bar, the status panes and bars, the
// channel commands of the channel bar's menu and printing.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QScrollBar>
#include <cmath>
#include <filesystem>
#include <memory>

#include "app/MainFrame.h"
#include "document/ChildFrame.h"
#include "document/DBBar.h"
#include "document/QuorvaneDoc.h"
#include "document/QuorvaneView.h"
#include "document/TimeRulerBar.h"
#include "framework/FrameWnd.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"

namespace {

constexpr int kBackGround = 0;
constexpr int kBackGroundSample = 1;
constexpr int kSample00 = 20;

class DocumentView : public testing::Test {
protected:
  // A failed start is a fatal assertion, and googletest then skips the test body, so the tests use
  // m_App without checking it again. The frame gets its size before a document is opened, and the
  // events are processed so that the resize has taken effect when the first view is laid out.
  void SetUp() override
  {
    ASSERT_TRUE(m_App.StartWithDocuments());
    m_App.Frame()->resize(1100, 760);
    test::CAppHarness::ProcessEvents();
  }
  // The hook is set through a free function and so outlives the fixture. A test's lambda captures
  // its locals by reference and must not be called after that test has ended.
  void TearDown() override { SetPopupMenuHook({}); }

  // Returns null when the file cannot be written, so callers assert the pointer before they use
  // the document.
  CQuorvaneDoc* OpenMinute()
  {
    const std::string path = m_App.File("minute.wav");
    if (!test::MakeMinuteWav(path))
      return nullptr;
    return m_App.Open(path);
  }

  // A sound whose every sample of channel c is (c + 1) / 10.
  CQuorvaneDoc* OpenChannels(int channels, int frames = 1000, const std::string& name = "channels.wav")
  {
    // The cast comes before the multiplication, so the product is computed in size_t and not in
    // int.
    std::vector<float> samples(static_cast<size_t>(channels) * frames);
    // The samples are interleaved, so i % channels is the channel. With 4 channels, sample 6 is
    // channel 2 of frame 1 and gets 0.3. All frames are equal, which lets the tests read any frame
    // to tell which channel ended up where.
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<float>(i % channels + 1) / 10.0f;
    const std::string path = m_App.File(name);
    if (!test::WriteTestWav(path, channels, 44100, samples))
      return nullptr;
    return m_App.Open(path);
  }

  // Makes the channel bar remember a right click in the middle of lane c.
  static void ClickLane(CQuorvaneDoc* document, int c)
  {
    // Writes the bar's remembered click directly, without a mouse event or a menu. The channel
    // commands triggered afterwards read it. Call it again once the channel count has changed,
    // because the lanes then have other heights.
    CDBBar* bar = test::FrameOf(document)->GetDBBar();
    const int channels = document->m_Wave.GetChannelCount();
    bar->m_nClickHeight = bar->height();
    // Multiplying first keeps the rounding small. For lane 1 of 4 on a bar 400 high this gives 3 *
    // 400 / 8 = 150, the middle of rows 100 to 199.
    bar->m_nClickY = (2 * c + 1) * bar->height() / (2 * channels);
  }

  test::CDocumentApp m_App;
};

// The horizontal strip of the view that belongs to one channel, in client pixels. All divisions
// are integer ones, so a height of 101 has a half of 50.
struct Lane {
  int top;
  int height;
  int Centre() const { return top + height / 2; }
  int Half() const { return height / 2; }
};

// The lane tops are scaled before they are divided. A view 301 high with 2 channels gives tops 0
// and 150 and heights of 150, and the last row belongs to no lane.
Lane LaneOf(const CQuorvaneView* view, int c, int channels)
{
  const int h = view->GetClientRect().height();
  return {c * h / channels, h / channels};
}

TEST_F(DocumentView, AMinuteOfSoxStereoIsDrawnWholeWithItsToneSilenceAndEnd)
{
  CQuorvaneDoc* document = OpenMinute();
  ASSERT_TRUE(document);
  EXPECT_EQ(document->m_nFileType, kFileWav);
  ASSERT_EQ(document->m_Wave.GetFrameCount(), test::kMinuteFrames);
  ASSERT_EQ(document->m_Wave.GetChannelCount(), 2);
  CQuorvaneView* view = test::ViewOf(document);
  const CSampleEditor& editor = document->m_SampleEditor;
  const QRect client = view->GetClientRect();
  // The columns probed below keep a few pixels away from the edges of the tone and the silence,
  // which needs a view of reasonable width.
  ASSERT_GT(client.width(), 300);
  EXPECT_EQ(editor.m_nWidth, client.width());
  EXPECT_EQ(editor.m_nHeight, client.height());
  // The whole sound fits the view, and the first power of two does.
  const int zoom = editor.m_nZoom;
  EXPECT_EQ(zoom, editor.GetFitZoom());
  EXPECT_LT(static_cast<int64_t>(test::kMinuteFrames) / zoom, client.width());
  EXPECT_GE(static_cast<int64_t>(test::kMinuteFrames) / (zoom / 2), client.width());

  const QImage image = test::Render(view);
  // Equal widths mean one image pixel for each widget pixel, so the columns and rows worked out
  // below can index the image directly.
  ASSERT_EQ(image.width(), view->width());
  const QColor inside = test::SkinColor(document, kBackGroundSample);
  const QColor outside = test::SkinColor(document, kBackGround);
  // Frame f falls into column f / zoom, so this is the column of the tone's last frame, which may
  // also hold the first silent ones.
  const int toneEnd = (test::kToneFrames - 1) / zoom;
  const int soundEnd = (test::kMinuteFrames - 1) / zoom;
  for (int c = 0; c < 2; ++c) {
    const Lane lane = LaneOf(view, c, 2);
    const QColor wave = test::SkinColor(document, kSample00 + c);
    // With a half-height of 100 the tone covers about 50 rows each way. A probe 30 rows from the
    // centre must hit the waveform and one 70 rows away the background, which leaves about 20 rows
    // for rounding. The last column stays 3 short of the mixed one.
    for (int x : {toneEnd / 4, toneEnd / 2, toneEnd - 3}) {
      // The tone's band reaches half the lane's half-height on both sides.
      EXPECT_EQ(image.pixelColor(x, lane.Centre() - lane.Half() * 3 / 10), wave) << c << " at " << x;
      EXPECT_EQ(image.pixelColor(x, lane.Centre() + lane.Half() * 3 / 10), wave) << c << " at " << x;
      EXPECT_EQ(image.pixelColor(x, lane.Centre() - lane.Half() * 7 / 10), inside) << c << " at " << x;
      EXPECT_EQ(image.pixelColor(x, lane.Centre() + lane.Half() * 7 / 10), inside) << c << " at " << x;
    }
    // Starts 3 columns after the tone so that no column shared with it is probed, and stops one
    // column before the sound's last.
    for (int x : {toneEnd + 3, (toneEnd + soundEnd) / 2, soundEnd - 1}) {
      // Silence: one pixel on the centre line and nothing around it.
      EXPECT_EQ(image.pixelColor(x, lane.Centre()), wave) << c << " at " << x;
      EXPECT_EQ(image.pixelColor(x, lane.Centre() - lane.Half() * 3 / 10), inside) << c << " at " << x;
    }
    // The fit only promises that the sound is narrower than the view. It may end in the last
    // columns, and then there is no outside area to probe.
    if (soundEnd + 3 < client.width()) {
      EXPECT_EQ(image.pixelColor(soundEnd + 3, lane.Centre() - lane.Half() * 3 / 10), outside) << c;
    }
  }
  // The play cursor at frame 0 is drawn over the picture, not into it.
  const QColor playbar = test::SkinColor(document, 9);
  // At 7/10 of the half-height the tone does not reach, so column 0 shows the cursor here and no
  // waveform can be mistaken for it.
  EXPECT_EQ(image.pixelColor(0, LaneOf(view, 0, 2).Centre() - LaneOf(view, 0, 2).Half() * 7 / 10), playbar);
  ASSERT_TRUE(view->GetBackBuffer());
  EXPECT_NE(
      view->GetBackBuffer()->pixelColor(0, LaneOf(view, 0, 2).Centre() - LaneOf(view, 0, 2).Half() * 7 / 10),
      playbar);
}

TEST_F(DocumentView, ZoomedInEverySampleIsASquareOnTheCurve)
{
  CQuorvaneDoc* document = OpenMinute();
  ASSERT_TRUE(document);
  CQuorvaneView* view = test::ViewOf(document);
  CSampleEditor& editor = document->m_SampleEditor;
  constexpr int kPixelsPerFrame = 4;
  // A negative zoom counts pixels per frame, a positive one frames per pixel. -4 spreads each
  // frame over 4 columns and reads "4:1" in the pane.
  editor.m_nZoom = -kPixelsPerFrame;
  editor.m_nFirstFrame = 0;
  // The zoom and the first frame were written straight into the fields, so the peaks and the pane
  // have to be brought up to date by hand before the view is rendered.
  editor.UpdateDisplayPeaks();
  document->UpdateFrameInfo(CQuorvaneDoc::kInfoZoom);
  EXPECT_EQ(test::FrameOf(document)->GetPaneText(7), "4:1");

  const QImage image = test::Render(view);
  const int columns = view->GetClientRect().width();
  int checked = 0;
  for (int c = 0; c < 2; ++c) {
    const Lane lane = LaneOf(view, c, 2);
    const QColor wave = test::SkinColor(document, kSample00 + c);
    // Frame 0 lies at x = 0, where the probe at x - 1 would leave the image. The upper bound keeps
    // x + 1 inside the client area.
    for (int f = 1; f * kPixelsPerFrame + 2 < columns; ++f) {
      const float sample = document->m_Wave.GetSample(f, c);
      // The sample's height above the centre in rows, truncated towards zero. In a lane 300 high,
      // 0.5 gives 75, and y below becomes top + 150 - 75, since rows count downwards.
      const int v = static_cast<int>(sample * (lane.height / 2.0));
      if (std::abs(v) < lane.Half() / 4)
        continue; // near the centre line the far side is too close
      const int x = f * kPixelsPerFrame;
      const int y = lane.top + lane.Half() - v;
      // The square's corners are the channel's colour; the mirror point on
      // the other side of the centre holds no waveform (at most a grid line).
      ASSERT_EQ(image.pixelColor(x - 1, y - 1), wave) << "channel " << c << " frame " << f;
      ASSERT_EQ(image.pixelColor(x + 1, y + 1), wave) << "channel " << c << " frame " << f;
      ASSERT_NE(image.pixelColor(x, lane.top + lane.Half() + v), wave) << "channel " << c << " frame " << f;
      ++checked;
    }
  }
  // Samples near the centre are skipped, so without this count the test could pass without having
  // compared anything.
  EXPECT_GT(checked, 100);
}

TEST_F(DocumentView, TheScrollBarShowsTheVisibleShareAndMovesTheView)
{
  CQuorvaneDoc* document = OpenMinute();
  ASSERT_TRUE(document);
  CQuorvaneView* view = test::ViewOf(document);
  QScrollBar* bar = view->GetScrollBar();
  // The whole sound is visible: the thumb fills the bar.
  EXPECT_EQ(bar->pageStep(), CQuorvaneView::kScrollRange);
  // A maximum of 0 leaves the thumb no travel, so a sound that fits cannot be scrolled.
  EXPECT_EQ(bar->maximum(), 0);

  CSampleEditor& editor = document->m_SampleEditor;
  editor.m_nZoom = 64;
  editor.UpdateDisplayPeaks();
  document->UpdateFrameInfo(CQuorvaneDoc::kInfoScrollBar | CQuorvaneDoc::kInfoTimeRuler);
  // The page is the visible share of the range, truncated to a whole unit, and the maximum is what
  // remains. On a range of 2000 a quarter in view gives a page of 500 and a maximum of 1500.
  const int page = static_cast<int>(CQuorvaneView::kScrollRange * editor.GetVisibleFraction());
  EXPECT_EQ(bar->pageStep(), page);
  EXPECT_EQ(bar->maximum(), CQuorvaneView::kScrollRange - page);
  EXPECT_EQ(bar->value(), 0);

  // Qt limits the position to the bar's maximum, so the zoom chosen above must leave at least 1000
  // units of travel. Position 1000 stands for half of the last frame's index.
  bar->setSliderPosition(1000);
  EXPECT_EQ(editor.m_nFirstFrame, (test::kMinuteFrames - 1) / 2);
  EXPECT_EQ(test::FrameOf(document)->GetTimeRuler()->m_nFirstFrame, editor.m_nFirstFrame);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // One step leads to position 1001. The expected frame is computed in float and truncated,
  // because the same product in double could land on a neighbouring frame.
  EXPECT_EQ(editor.m_nFirstFrame, static_cast<int>((test::kMinuteFrames - 1) * (1001.0f / 2000.0f)));
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(editor.m_nFirstFrame, 0);
}

TEST_F(DocumentView, AResizeKeepsTheViewFromShowingMoreThanTheSound)
{
  CQuorvaneDoc* document = OpenMinute();
  ASSERT_TRUE(document);
  CQuorvaneView* view = test::ViewOf(document);
  CSampleEditor& editor = document->m_SampleEditor;
  // Far coarser than the fit: a minute at 44100 Hz would shrink to about three columns. Nothing is
  // refreshed here, so it is the resize that has to bring the zoom back to the fit.
  editor.m_nZoom = 1 << 20;
  CChildFrame* frame = test::FrameOf(document);
  frame->resize(frame->width() - 50, frame->height() - 20);
  // The new sizes may only be read after the events of the resize have been handled.
  test::CAppHarness::ProcessEvents();
  EXPECT_EQ(editor.m_nWidth, view->GetClientRect().width());
  EXPECT_EQ(editor.m_nZoom, editor.GetFitZoom());
  EXPECT_EQ(test::Render(view).width(), view->width());
  ASSERT_TRUE(view->GetBackBuffer());
  EXPECT_EQ(view->GetBackBuffer()->size(), view->GetClientRect().size());
}

TEST_F(DocumentView, TheStatusPanesDescribeTheSoundAndTheEditor)
{
  CQuorvaneDoc* document = OpenMinute();
  ASSERT_TRUE(document);
  CChildFrame* frame = test::FrameOf(document);
  // The panes by index: 0 message, 1 sample width, 2 channels, 3 rate, 4 selection, 5 its length,
  // 6 cursor, 7 zoom.
  EXPECT_TRUE(frame->GetPaneText(0).startsWith("File loaded in ")) << frame->GetPaneText(0).toStdString();
  EXPECT_TRUE(frame->GetPaneText(0).endsWith("s!"));
  EXPECT_EQ(frame->GetPaneText(1), "16 bit");
  EXPECT_EQ(frame->GetPaneText(2), "STEREO");
  EXPECT_EQ(frame->GetPaneText(3), "44100 Hz");
  EXPECT_EQ(frame->GetPaneText(4), "00:00:00:000 - 00:00:00:000");
  EXPECT_EQ(frame->GetPaneText(5), "d=00:00:00:000");
  EXPECT_EQ(frame->GetPaneText(7), QString("1:%1").arg(document->m_SampleEditor.m_nZoom));
  test::Render(test::ViewOf(document));
  EXPECT_EQ(frame->GetPaneText(6), "00:00:00:000") << "every repaint shows the cursor";

  // Frames as the time format: the selection runs from its smaller end.
  m_App.Frame()->SetSampleDisplay(0);
  // The start lies after the stop on purpose; the pane has to order the two ends itself.
  document->m_SampleEditor.m_nSelStart = 44100;
  document->m_SampleEditor.m_nSelStop = 0;
  document->UpdateFrameInfo(CQuorvaneDoc::kInfoSelection);
  EXPECT_EQ(frame->GetPaneText(4), "0 - 44100");
  // Both ends count: 44100 - 0 + 1 = 44101 frames.
  EXPECT_EQ(frame->GetPaneText(5), "d=44101");
  // Format 1 shows seconds, so frame 44100 at 44100 Hz reads 1.000000. No UpdateFrameInfo call
  // follows, since the switch itself has to refresh the child's panes.
  m_App.Frame()->SetSampleDisplay(1);
  EXPECT_EQ(frame->GetPaneText(4), "0.000000 - 1.000000") << "a new format refreshes the panes";
  // The setters are called directly, so these values need no document in that state. A zoom of 1
  // belongs to the frames-per-pixel side.
  for (const auto& [zoom, text] :
       std::vector<std::pair<int, QString>>{{-8, "8:1"}, {512, "1:512"}, {1, "1:1"}}) {
    frame->SetZoomPane(zoom);
    EXPECT_EQ(frame->GetPaneText(7), text);
  }
  // Only one and two channels have names; other counts are written as a number.
  for (const auto& [channels, text] :
       std::vector<std::pair<int, QString>>{{1, "MONO"}, {2, "STEREO"}, {6, "6 CH"}, {16, "16 CH"}}) {
    frame->SetChannelsPane(channels);
    EXPECT_EQ(frame->GetPaneText(2), text);
  }
}

TEST_F(DocumentView, TheTimeFormatIsTheMainFramesAndItsMenuSwitchesIt)
{
  CQuorvaneDoc* document = OpenMinute();
  ASSERT_TRUE(document);
  EXPECT_EQ(CTimeRulerBar::GetTimeFormat(), 3);
  EXPECT_EQ(m_App.CheckState(ID_SAMPLE_DISPLAY_TIME), 1);
  ASSERT_TRUE(m_App.Trigger(ID_SAMPLE_DISPLAY_MINUTES));
  EXPECT_EQ(m_App.Frame()->m_nChildTimeFormat, 2);
  EXPECT_EQ(CTimeRulerBar::GetTimeFormat(), 2);
  EXPECT_EQ(m_App.CheckState(ID_SAMPLE_DISPLAY_MINUTES), 1);
  EXPECT_EQ(m_App.CheckState(ID_SAMPLE_DISPLAY_TIME), 0);
  EXPECT_EQ(test::FrameOf(document)->GetPaneText(4), "00:00:000 - 00:00:000");
  // The time ruler's own menu goes through the same command.
  std::unique_ptr<QMenu> menu(test::FrameOf(document)->GetTimeRuler()->CreateTimeMenu(nullptr));
  // The actions carry their command id as data. If no entry matched, nothing would be triggered,
  // the format would stay at 2 and the check below would fail.
  for (QAction* action : menu->actions())
    if (action->data().toUInt() == ID_SAMPLE_DISPLAY_SAMPLE)
      action->trigger();
  EXPECT_EQ(m_App.Frame()->m_nChildTimeFormat, 0);
  EXPECT_EQ(test::FrameOf(document)->GetPaneText(4), "0 - 0");
}

TEST_F(DocumentView, TheBarsFollowTheSound)
{
  // 48000 frames at 44100 Hz: the two numbers differ, so a ruler that mixed up length and rate
  // would be caught.
  CQuorvaneDoc* document = OpenChannels(4, 48000, "four.wav");
  ASSERT_TRUE(document);
  CChildFrame* frame = test::FrameOf(document);
  CQuorvaneView* view = test::ViewOf(document);
  EXPECT_EQ(frame->GetDBBar()->m_nChannels, 4);
  EXPECT_EQ(frame->GetDBBar()->m_nViewHeight, view->GetClientRect().height());
  EXPECT_EQ(frame->GetDBBar()->m_nAmpZoom, 1);
  CTimeRulerBar* ruler = frame->GetTimeRuler();
  EXPECT_EQ(ruler->m_nFrames, 48000);
  EXPECT_EQ(ruler->m_nZoom, document->m_SampleEditor.m_nZoom);
  EXPECT_EQ(ruler->m_nViewWidth, view->GetClientRect().width());
  EXPECT_EQ(ruler->m_nSampleRate, 44100);
  EXPECT_EQ(frame->GetPaneText(2), "4 CH");
}

TEST_F(DocumentView, TheTimeTextsOfAFreshLoadUseItsOwnRate)
{
  std::vector<float> samples(48000, 0.0f);
  // The rate differs from the 44100 Hz of the other test sounds, so a value not taken from this
  // file would show.
  ASSERT_TRUE(test::WriteTestWav(m_App.File("rate.wav"), 1, 48000, samples));
  CQuorvaneDoc* document = m_App.Open(m_App.File("rate.wav"));
  ASSERT_TRUE(document);
  CChildFrame* frame = test::FrameOf(document);
  EXPECT_EQ(frame->m_nSampleRate, 48000);
  EXPECT_EQ(frame->GetTimeRuler()->m_nSampleRate, 48000) << "the ruler of the load itself";
  EXPECT_EQ(frame->GetPaneText(3), "48000 Hz");
}

TEST_F(DocumentView, TheChannelBarsMenuRunsOnTheLaneThatWasClicked)
{
  CQuorvaneDoc* document = OpenChannels(4);
  ASSERT_TRUE(document);
  CDBBar* bar = test::FrameOf(document)->GetDBBar();
  unsigned shown = 0;
  // The hook takes the place of the user: it receives the filled menu and returns the id of the
  // command to run. It captures shown by reference, which is why TearDown clears it.
  SetPopupMenuHook([&](QMenu& menu) {
    shown = static_cast<unsigned>(menu.actions().size());
    return ID_CHANNEL_SOLO;
  });
  // On a bar 400 high this is y = 250, the middle of rows 200 to 299.
  const QPointF at(5, 2.5 * bar->height() / 4); // lane 2
  QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(bar, &press);
  test::CAppHarness::ProcessEvents();
  EXPECT_EQ(shown, 9u) << "eight commands and a separator";
  for (int c = 0; c < 4; ++c)
    EXPECT_EQ(document->m_Wave.IsChannelEnabled(c), c == 2) << c;
  // The bar holds its own copy of the flags for drawing, which has to follow the wave's.
  EXPECT_EQ(bar->m_bChannelOn[2], 1);
  EXPECT_EQ(bar->m_bChannelOn[0], 0);
}

TEST_F(DocumentView, ChannelEnableCommandsSetTheFlagsOfTheClickedChannel)
{
  CQuorvaneDoc* document = OpenChannels(4);
  ASSERT_TRUE(document);
  // One click serves all the commands down to the select-all, because the bar keeps the remembered
  // position. The solo therefore acts on channel 1 and turns channel 0 off.
  ClickLane(document, 1);
  ASSERT_TRUE(m_App.Trigger(ID_CHANNEL_DESELECT));
  EXPECT_FALSE(document->m_Wave.IsChannelEnabled(1));
  EXPECT_TRUE(document->m_Wave.IsChannelEnabled(0));
  ASSERT_TRUE(m_App.Trigger(ID_CHANNEL_SELECT));
  EXPECT_TRUE(document->m_Wave.IsChannelEnabled(1));
  ASSERT_TRUE(m_App.Trigger(ID_CHANNEL_SOLO));
  EXPECT_FALSE(document->m_Wave.IsChannelEnabled(0));
  ASSERT_TRUE(m_App.Trigger(ID_CHANNEL_SELECT_ALL));
  for (int c = 0; c < 4; ++c)
    EXPECT_TRUE(document->m_Wave.IsChannelEnabled(c));
  EXPECT_FALSE(document->IsModified()) << "the flags are the view's, not the sound's";

  // A click below the last lane hits no channel: nothing happens.
  CDBBar* bar = test::FrameOf(document)->GetDBBar();
  bar->m_nClickHeight = 100;
  // Lanes cover rows 0 to 99 here, so row 100 would belong to lane 100 * 4 / 100 = 4, one past the
  // last.
  bar->m_nClickY = 100;
  ASSERT_TRUE(m_App.Trigger(ID_CHANNEL_DESELECT));
  for (int c = 0; c < 4; ++c)
    EXPECT_TRUE(document->m_Wave.IsChannelEnabled(c));
}

TEST_F(DocumentView, TheNumberKeysToggleOnlyChannelsTheSoundHas)
{
  CQuorvaneDoc* document = OpenChannels(2);
  ASSERT_TRUE(document);
  ASSERT_TRUE(m_App.Trigger(ID_CHANNEL_TOGGLE_FIRST));
  EXPECT_FALSE(document->m_Wave.IsChannelEnabled(0));
  EXPECT_EQ(test::FrameOf(document)->GetDBBar()->m_bChannelOn[0], 0);
  // The ids run on from the first, one per channel, so this asks for channel 2 of a stereo sound.
  // The command still runs, but it may change no flag, not even the one beyond the sound's
  // channels.
  ASSERT_TRUE(m_App.Trigger(ID_CHANNEL_TOGGLE_FIRST + 2));
  EXPECT_FALSE(document->m_Wave.IsChannelEnabled(0));
  EXPECT_TRUE(document->m_Wave.IsChannelEnabled(1));
  EXPECT_FALSE(document->m_Wave.IsChannelEnabled(2));
  ASSERT_TRUE(m_App.Trigger(ID_CHANNEL_TOGGLE_FIRST));
  EXPECT_TRUE(document->m_Wave.IsChannelEnabled(0));
}

TEST_F(DocumentView, SwappingTheLastOfFourChannelsSwapsItWithTheFirst)
{
  CQuorvaneDoc* document = OpenChannels(4);
  ASSERT_TRUE(document);
  // A swap exchanges the clicked channel with the next one, and after the last it wraps round: (3
  // + 1) % 4 = 0. Channel 1 must keep its 0.2.
  ClickLane(document, 3);
  ASSERT_TRUE(m_App.Trigger(ID_CHANNEL_SWAP));
  EXPECT_NEAR(document->m_Wave.GetSample(10, 0), 0.4f, 1e-3);
  EXPECT_NEAR(document->m_Wave.GetSample(10, 3), 0.1f, 1e-3);
  EXPECT_NEAR(document->m_Wave.GetSample(10, 1), 0.2f, 1e-3);
  EXPECT_TRUE(document->IsModified());
  EXPECT_EQ(document->GetStatusText(), "Channel swapped");
  // The channel count stays the same, so the undo record needs the data only. An insertion changes
  // the layout and records the format too.
  EXPECT_EQ(document->m_UndoManager.GetTop()->nKind, CUndoManager::kWholeData);
}

TEST_F(DocumentView, AMonoSoundRefusesDeleteAndSwapButTakesAnInsertedChannel)
{
  CQuorvaneDoc* document = OpenChannels(1);
  ASSERT_TRUE(document);
  ClickLane(document, 0);
  for (unsigned id : {ID_CHANNEL_DELETE, ID_CHANNEL_SWAP}) {
    ASSERT_TRUE(m_App.Trigger(id));
    // Calling back() on an empty list is undefined, so the test must stop here if no message was
    // shown.
    ASSERT_FALSE(m_App.MessageTexts().empty());
    EXPECT_EQ(m_App.MessageTexts().back(), "Channel number must be > 1");
  }
  EXPECT_FALSE(document->IsModified());
  EXPECT_FALSE(document->m_UndoManager.CanUndo());

  // The new channel takes the clicked index and the old one moves up from 0 to 1.
  ASSERT_TRUE(m_App.Trigger(ID_CHANNEL_INSERT));
  EXPECT_EQ(document->m_Wave.GetChannelCount(), 2);
  EXPECT_NEAR(document->m_Wave.GetSample(5, 0), 0.0f, 1e-3) << "a silent channel at the clicked one";
  EXPECT_NEAR(document->m_Wave.GetSample(5, 1), 0.1f, 1e-3);
  EXPECT_EQ(test::FrameOf(document)->GetPaneText(2), "STEREO");
  EXPECT_EQ(test::FrameOf(document)->GetDBBar()->m_nChannels, 2);
  EXPECT_EQ(document->m_SampleEditor.m_nPeakChannels, 2) << "the peaks are rebuilt for the new layout";
  EXPECT_TRUE(document->IsModified());
  EXPECT_EQ(document->m_UndoManager.GetTop()->nKind, CUndoManager::kWholeDataAndFormat);
}

TEST_F(DocumentView, DeletingAChannelAsksFirst)
{
  CQuorvaneDoc* document = OpenChannels(3);
  ASSERT_TRUE(document);
  ClickLane(document, 1);
  // The answer has to be queued before the command runs, since the question is asked inside it.
  m_App.AnswerMessageBoxes({IDCANCEL});
  ASSERT_TRUE(m_App.Trigger(ID_CHANNEL_DELETE));
  ASSERT_EQ(m_App.MessageBoxes().size(), 1u);
  // The text counts channels from 0, so the second lane is called channel 1.
  EXPECT_EQ(m_App.MessageBoxes()[0].strText, "Are you sure, the channel 1 will be suppressed?");
  EXPECT_EQ(m_App.MessageBoxes()[0].nFlags, MB_OKCANCEL | MB_ICONQUESTION);
  EXPECT_EQ(document->m_Wave.GetChannelCount(), 3);
  // The undo record is written only after the question has been confirmed, so a cancelled deletion
  // leaves nothing to undo.
  EXPECT_FALSE(document->m_UndoManager.CanUndo());

  m_App.AnswerMessageBoxes({IDOK});
  ASSERT_TRUE(m_App.Trigger(ID_CHANNEL_DELETE));
  EXPECT_EQ(document->m_Wave.GetChannelCount(), 2);
  // Channel 1 with its 0.2 is gone and the 0.3 of channel 2 has moved down into its place.
  EXPECT_NEAR(document->m_Wave.GetSample(0, 1), 0.3f, 1e-3);
  EXPECT_EQ(document->GetStatusText(), "Channel deleted");

  // Two lanes are left, so the click has to be worked out anew. The clone goes in right after its
  // source: index 1, which held 0.3, now reads 0.1.
  ClickLane(document, 0);
  ASSERT_TRUE(m_App.Trigger(ID_CHANNEL_CLONE));
  EXPECT_EQ(document->m_Wave.GetChannelCount(), 3);
  EXPECT_NEAR(document->m_Wave.GetSample(0, 1), 0.1f, 1e-3);
  EXPECT_EQ(document->GetStatusText(), "Channel cloned");
}

TEST_F(DocumentView, AnInsertIntoSixteenChannelsChangesNothingAndSaysNothingHappened)
{
  CQuorvaneDoc* document = OpenChannels(16, 100);
  ASSERT_TRUE(document);
  ClickLane(document, 0);
  // The command itself succeeds although sixteen channels leave no room for another, so the
  // refusal shows only in the unchanged state below.
  ASSERT_TRUE(m_App.Trigger(ID_CHANNEL_INSERT));
  EXPECT_EQ(document->m_Wave.GetChannelCount(), 16);
  EXPECT_FALSE(document->IsModified());
  EXPECT_FALSE(document->m_UndoManager.CanUndo());
  EXPECT_NE(document->GetStatusText(), "Channel inserted");

  // An earlier record stays when this one could not even be written.
  ASSERT_TRUE(document->SaveUndo(CUndoManager::kMarkersOnly));
  // The folder is changed after the first record was saved, so that one exists and only the next
  // write can fail.
  document->m_UndoManager.SetTempFolder(m_App.File("no-such-folder"));
  ASSERT_TRUE(m_App.Trigger(ID_CHANNEL_INSERT));
  EXPECT_TRUE(document->m_UndoManager.CanUndo());
  // Undoing a failed step must not remove the record of an earlier one, so the markers' record is
  // still on top.
  EXPECT_EQ(document->m_UndoManager.GetTop()->nKind, CUndoManager::kMarkersOnly);
}

TEST(ViewPrinting, ThePictureFillsThePageWidthByAWholeFactor)
{
  struct Case {
    int wp, hp, bw, bh;
    QRect expected;
  };
  // The factor is the whole part of the page width over the picture's: 1000 / 400 = 2 gives a
  // height of 600 and a top of (2000 - 600) / 2 = 700. In the second case 600 exceeds 500, so 500
  // / 300 = 1 is used, with a left edge of (1000 - 400) / 2 = 300. A page smaller than the picture
  // gives a factor of 0 and an empty rectangle.
  const Case cases[] = {
      {1000, 2000, 400, 300, QRect(0, 700, 1000, 600)}, // s = 2, centred vertically
      {1000, 500, 400, 300, QRect(300, 0, 400, 500)},   // too tall at s = 2: s2 = 1
      {300, 2000, 400, 300, QRect(0, 1000, 300, 0)},    // narrower than the picture: nothing
      {1000, 200, 400, 300, QRect(500, 0, 0, 200)},     // lower than the picture: nothing
  };
  for (const Case& c : cases)
    EXPECT_EQ(CQuorvaneView::PrintPlacement(c.wp, c.hp, c.bw, c.bh), c.expected) << c.wp << "x" << c.hp;
}

TEST_F(DocumentView, PrintingPutsTheLastPictureOnThePage)
{
  CQuorvaneDoc* document = OpenMinute();
  ASSERT_TRUE(document);
  // Printing uses the picture of the last paint, so the view has to be rendered before the command
  // is triggered.
  test::Render(test::ViewOf(document));
  QPrinter* printer = m_App.App()->GetPrinter();
  const QString pdf = QString::fromStdString(m_App.File("printed.pdf"));
  // Output to a PDF file needs no real printer and leaves bytes that can be checked.
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(pdf);
  ASSERT_TRUE(m_App.IsEnabled(ID_FILE_PRINT));
  ASSERT_TRUE(m_App.IsEnabled(ID_FILE_PRINT_PREVIEW));
  ASSERT_TRUE(m_App.Trigger(ID_FILE_PRINT_DIRECT));
  const std::vector<uint8_t> bytes = test::ReadFile(pdf.toStdString());
  ASSERT_GT(bytes.size(), 1000u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "%PDF");
  // The print dialog and the preview run modally; cancelled, they print nothing.
  std::filesystem::remove(pdf.toStdString());
  ASSERT_TRUE(m_App.Trigger(ID_FILE_PRINT));
  ASSERT_TRUE(m_App.Trigger(ID_FILE_PRINT_PREVIEW));
  // Both commands must have opened their dialog. Without this count, the missing file below could
  // also mean that they never ran.
  EXPECT_EQ(m_App.DialogCount(), 2);
  EXPECT_FALSE(std::filesystem::exists(pdf.toStdString()));
}

} // namespace
