// The transport, navigation and selection commands in the running
// application: the transport reaches the host the document is given (a
// fake here; the audio output later) and is disabled without one; Home,
// End and the other moves keep cursor, play cursor and play position in
// step; the selection commands and their dialog; and every key of the
// accelerator table reaching its command on a one-minute and a one-hour
// sound, zoomed in and fitted.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "document/QuorvaneDoc.h"
#include "document/QuorvaneView.h"
#include "document/SetSelectionRangeDlg.h"
#include "res/CommandIds.h"
#include "state/TransportHost.h"
#include "tests/document/DocumentFixtures.h"

namespace {

// Stands in for the audio output: each call is logged by name and sets the playing state that
// IsPlaying reports. Commands that depend on that state, such as the toggle on the space bar,
// therefore behave as they would during real playback, and a test can check both the calls and
// their order.
class CFakeTransport : public CTransportHost {
public:
  void Play() override { Record("Play", true); }
  void PlayFromStart() override { Record("PlayFromStart", true); }
  void Stop() override { Record("Stop", false); }
  // Pause toggles, so the state it leaves depends on the call before it; the other calls set a
  // fixed state.
  void Pause() override { Record("Pause", !m_bPlaying); }
  void Rewind() override { Record("Rewind", true); }
  void FastForward() override { Record("FastForward", true); }
  bool IsPlaying() const override { return m_bPlaying; }

  std::vector<std::string> m_Calls;
  bool m_bPlaying = false;

private:
  void Record(const char* call, bool playing)
  {
    m_Calls.emplace_back(call);
    m_bPlaying = playing;
  }
};

// The positions the commands move, compared whole.
struct Positions {
  int nSelStart;
  int nSelStop;
  int nCursor;
  int nPlayCursor;
  double dPlayPosition;
  // The first visible frame belongs to the set so that the key tests also notice a difference in
  // scrolling.
  int nFirst;

  // The braces fill the members by position, so this list must keep the order of the declarations
  // above.
  static Positions Of(const CQuorvaneDoc& d)
  {
    return {d.m_SampleEditor.m_nSelStart,
            d.m_SampleEditor.m_nSelStop,
            d.m_SampleEditor.GetCursorPosition(),
            d.GetPlayCursor(),
            d.GetPlayPosition(),
            d.m_SampleEditor.m_nFirstFrame};
  }
  // Writes the values as given, without ordering the selection edges, so a test can start with
  // start above stop. The zoom is not part of the set and stays as the test left it.
  void ApplyTo(CQuorvaneDoc& d) const
  {
    d.m_SampleEditor.m_nSelStart = nSelStart;
    d.m_SampleEditor.m_nSelStop = nSelStop;
    d.m_SampleEditor.SetCursorPosition(nCursor);
    d.SetPlayCursor(nPlayCursor);
    d.SetPlayPosition(dPlayPosition);
    d.m_SampleEditor.m_nFirstFrame = nFirst;
  }
  bool operator==(const Positions&) const = default;
};

// googletest finds this operator through the type's namespace and uses it to print both sides of a
// failed comparison.
std::ostream& operator<<(std::ostream& out, const Positions& p)
{
  return out << "sel " << p.nSelStart << ".." << p.nSelStop << " cursor " << p.nCursor << " play cursor "
             << p.nPlayCursor << " position " << p.dPlayPosition << " first " << p.nFirst;
}

class DocumentNavigate : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(m_App.StartWithDocuments()); }

  // EXPECT is used because ASSERT returns without a value and does not compile here. Callers
  // therefore have to check the pointer themselves before using it.
  CQuorvaneDoc* New(int frames, int channels = 1)
  {
    CQuorvaneDoc* document = m_App.App()->NewDocument(44100, channels, 16, frames, 1);
    EXPECT_TRUE(document);
    return document;
  }
  // Keeps the current first frame, so placing the cursor does not scroll the view.
  void Place(CQuorvaneDoc* d, int start, int stop, int cursor, int playCursor = 0, double position = 0.0)
  {
    Positions{start, stop, cursor, playCursor, position, d->m_SampleEditor.m_nFirstFrame}.ApplyTo(*d);
  }

  test::CDocumentApp m_App;
};

// QTest has no text for the media keys: they are sent as key events.
void MediaKey(QWidget* view, int key)
{
  // Sent straight to the view, press and then release. Callers run the event loop before they look
  // at the result.
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(view, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(view, &release);
}

constexpr unsigned kTransportIds[] = {
    ID_TRANSPORT_PLAY,  ID_TRANSPORT_PLAY_STOP, ID_TRANSPORT_STOP,        ID_TRANSPORT_PLAY_FROM_START,
    ID_TRANSPORT_PAUSE, ID_TRANSPORT_REWIND,    ID_TRANSPORT_FAST_FORWARD};

TEST_F(DocumentNavigate, TransportIsTheMainFramesOnceTheOutputExists)
{
  CQuorvaneDoc* d = New(1000);
  ASSERT_TRUE(d);
  // The main frame is itself the host, seen through its CTransportHost base.
  ASSERT_EQ(d->GetTransportHost(), static_cast<CTransportHost*>(m_App.Frame()));
  for (unsigned id : kTransportIds)
    EXPECT_TRUE(m_App.IsEnabled(id)) << id;
  EXPECT_EQ(m_App.CheckState(ID_TRANSPORT_PLAY), 0);
}

TEST_F(DocumentNavigate, TransportCommandsReachTheHost)
{
  CQuorvaneDoc* d = New(1000);
  ASSERT_TRUE(d);
  CFakeTransport transport;
  // The document keeps this pointer and outlives the local fake, since m_App belongs to the
  // fixture. The test sets the host to null at its end for that reason.
  d->SetTransportHost(&transport);
  for (unsigned id : kTransportIds)
    EXPECT_TRUE(m_App.IsEnabled(id)) << id;

  EXPECT_EQ(m_App.CheckState(ID_TRANSPORT_PLAY), 0);
  // The space bar toggles: the first press finds the host stopped and calls Play, the second finds
  // it playing and calls Stop.
  QTest::keyClick(test::ViewOf(d), Qt::Key_Space);
  EXPECT_TRUE(transport.m_bPlaying);
  EXPECT_EQ(m_App.CheckState(ID_TRANSPORT_PLAY), 1) << "Play shows pressed while playing";
  QTest::keyClick(test::ViewOf(d), Qt::Key_Space);
  EXPECT_FALSE(transport.m_bPlaying);
  EXPECT_EQ(m_App.CheckState(ID_TRANSPORT_PLAY), 0);

  for (unsigned id : {ID_TRANSPORT_PLAY, ID_TRANSPORT_STOP, ID_TRANSPORT_PLAY_FROM_START, ID_TRANSPORT_PAUSE,
                      ID_TRANSPORT_REWIND, ID_TRANSPORT_FAST_FORWARD})
    EXPECT_TRUE(m_App.Trigger(id)) << id;
  // The first Play and Stop come from the two space presses, the other six from the loop, in its
  // order.
  const std::vector<std::string> expected = {"Play",          "Stop",  "Play",   "Stop",
                                             "PlayFromStart", "Pause", "Rewind", "FastForward"};
  EXPECT_EQ(transport.m_Calls, expected);

  // The media keys reach the same commands through the view.
  transport.m_Calls.clear();
  // FastForward left the fake playing. Without this reset the play/pause key would call Stop
  // first.
  transport.m_bPlaying = false;
  MediaKey(test::ViewOf(d), Qt::Key_MediaTogglePlayPause);
  test::CAppHarness::ProcessEvents();
  MediaKey(test::ViewOf(d), Qt::Key_MediaStop);
  test::CAppHarness::ProcessEvents();
  EXPECT_EQ(transport.m_Calls, (std::vector<std::string>{"Play", "Stop"}));
  // An empty selection in the middle of the sound lets both following keys show a move: Next to
  // the last frame, 999, and Previous to 0.
  d->m_SampleEditor.m_nSelStart = d->m_SampleEditor.m_nSelStop = 500;
  d->m_SampleEditor.SetCursorPosition(500);
  MediaKey(test::ViewOf(d), Qt::Key_MediaNext);
  test::CAppHarness::ProcessEvents();
  EXPECT_EQ(d->m_SampleEditor.GetCursorPosition(), 999);
  MediaKey(test::ViewOf(d), Qt::Key_MediaPrevious);
  test::CAppHarness::ProcessEvents();
  EXPECT_EQ(d->m_SampleEditor.GetCursorPosition(), 0);

  // Without a host the media keys are refused like every transport command.
  d->SetTransportHost(nullptr);
  MediaKey(test::ViewOf(d), Qt::Key_MediaTogglePlayPause);
  test::CAppHarness::ProcessEvents();
  // The count stays at the two calls logged since the list was cleared, so the refused key reached
  // nothing.
  EXPECT_EQ(transport.m_Calls.size(), 2u);
}

struct NavigateCase {
  const char* name;
  unsigned id;
  // Positions set before the command runs. The unusual play cursor 7 shows whether a command moved
  // it or left it alone.
  Positions before;
  // Only the fields that the command sets are compared; first frame is not.
  int nSelStart, nSelStop, nCursor, nPlayCursor;
  double dPlayPosition;
};

TEST_F(DocumentNavigate, JumpsSetAllThreePositionsAndStepsLeaveThePlayPosition)
{
  CQuorvaneDoc* d = New(1000);
  ASSERT_TRUE(d);
  // One frame per pixel. The expected steps depend on it: here an arrow key moves one frame and a
  // page 20, from 300 to 280 or 320.
  d->m_SampleEditor.m_nZoom = 1;
  // With a selection, Home and End go to its lower and upper edge and keep it; with an empty one
  // they go to the ends of the sound and take the selection along. Right likewise moves the cursor
  // alone while a selection exists, as in the row from 300 to 301.
  const NavigateCase cases[] = {
      {"Home, start above stop", ID_NAV_HOME, {400, 100, 250, 7, 333.0, 0}, 400, 100, 100, 100, 100.0},
      {"Home, empty", ID_NAV_HOME, {300, 300, 300, 7, 333.0, 0}, 0, 0, 0, 0, 0.0},
      {"End, selection", ID_NAV_END, {100, 400, 250, 7, 333.0, 0}, 100, 400, 400, 400, 400.0},
      {"End, empty: the play position stays",
       ID_NAV_END,
       {300, 300, 300, 7, 333.0, 0},
       999,
       999,
       999,
       999,
       333.0},
      {"Left", ID_NAV_LEFT, {300, 300, 300, 7, 333.0, 0}, 299, 299, 299, 299, 333.0},
      {"Right", ID_NAV_RIGHT, {100, 400, 300, 7, 333.0, 0}, 100, 400, 301, 301, 333.0},
      {"Page up", ID_NAV_PAGE_UP, {300, 300, 300, 7, 333.0, 0}, 280, 280, 280, 280, 333.0},
      {"Page down", ID_NAV_PAGE_DOWN, {300, 300, 300, 7, 333.0, 0}, 320, 320, 320, 320, 333.0},
      {"Back to start", ID_NAV_BACK_TO_START, {100, 400, 300, 7, 333.0, 0}, 0, 0, 0, 0, 0.0},
      {"Go to end", ID_NAV_GO_TO_END, {100, 400, 300, 7, 333.0, 0}, 999, 999, 999, 999, 333.0},
  };
  for (const NavigateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row starts from its own positions, so rows can be added or reordered freely.
    c.before.ApplyTo(*d);
    ASSERT_TRUE(m_App.Trigger(c.id));
    const Positions after = Positions::Of(*d);
    EXPECT_EQ(after.nSelStart, c.nSelStart);
    EXPECT_EQ(after.nSelStop, c.nSelStop);
    EXPECT_EQ(after.nCursor, c.nCursor);
    EXPECT_EQ(after.nPlayCursor, c.nPlayCursor);
    EXPECT_EQ(after.dPlayPosition, c.dPlayPosition);
  }
}

TEST_F(DocumentNavigate, HomeCentresTheViewOnTheCursor)
{
  CQuorvaneDoc* d = New(100000);
  ASSERT_TRUE(d);
  d->m_SampleEditor.m_nZoom = 1;
  const int half = d->m_SampleEditor.m_nWidth / 2;
  ASSERT_GT(half, 0);
  // The start edge lies above the stop edge, so Home must pick 50000. The sound is long enough on
  // both sides that centring is not cut off at an end.
  Place(d, 60000, 50000, 55000);
  ASSERT_TRUE(m_App.Trigger(ID_NAV_HOME));
  EXPECT_EQ(d->m_SampleEditor.m_nFirstFrame, 50000 - half);
}

TEST_F(DocumentNavigate, SelectionCommands)
{
  CQuorvaneDoc* d = New(1000);
  ASSERT_TRUE(d);
  d->m_SampleEditor.m_nZoom = 1;
  // Set here so that the expected numbers do not depend on a stored setting.
  m_App.Frame()->m_fSelectionMultDivFactor = 2.0f;
  // Increase and Decrease scale the length and keep the start: 100 frames times 2 end at 300, 200
  // frames divided by 2 end at 200. Select to home covers 0 up to the old start, Select to end
  // runs from the old stop to the last frame. Select none collapses onto the cursor, 250.
  const NavigateCase cases[] = {
      {"Select all", ID_SELECT_ALL, {300, 300, 300, 7, 33.0, 0}, 0, 999, 300, 7, 33.0},
      {"Select none", ID_SELECT_NONE, {100, 400, 250, 7, 33.0, 0}, 250, 250, 250, 250, 250.0},
      {"Select to home", ID_SELECT_TO_HOME, {100, 400, 400, 7, 33.0, 0}, 0, 100, 0, 0, 0.0},
      {"Select to end", ID_SELECT_TO_END, {100, 400, 100, 7, 33.0, 0}, 400, 999, 999, 999, 999.0},
      {"Increase", ID_SELECT_MULT, {100, 200, 100, 7, 33.0, 0}, 100, 300, 300, 7, 33.0},
      {"Decrease", ID_SELECT_DIVIDE, {100, 300, 100, 7, 33.0, 0}, 100, 200, 200, 7, 33.0},
      {"Extend right", ID_SELECT_EXTEND_RIGHT, {100, 400, 400, 7, 33.0, 0}, 100, 401, 401, 7, 33.0},
      {"Extend left", ID_SELECT_EXTEND_LEFT, {100, 400, 100, 7, 33.0, 0}, 99, 400, 99, 7, 33.0},
  };
  for (const NavigateCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.before.ApplyTo(*d);
    ASSERT_TRUE(m_App.Trigger(c.id));
    const Positions after = Positions::Of(*d);
    EXPECT_EQ(after.nSelStart, c.nSelStart);
    EXPECT_EQ(after.nSelStop, c.nSelStop);
    EXPECT_EQ(after.nCursor, c.nCursor);
    EXPECT_EQ(after.nPlayCursor, c.nPlayCursor);
    EXPECT_EQ(after.dPlayPosition, c.dPlayPosition);
  }
}

TEST_F(DocumentNavigate, DecreaseWithAFactorBelowOneStopsAtTheLastFrame)
{
  CQuorvaneDoc* d = New(1000);
  ASSERT_TRUE(d);
  // Dividing by 0.25 lengthens the selection: 300 frames become 1200, which would end at 1300. The
  // stop edge is held at the last frame, 999.
  m_App.Frame()->m_fSelectionMultDivFactor = 0.25f;
  Place(d, 100, 400, 100);
  ASSERT_TRUE(m_App.Trigger(ID_SELECT_DIVIDE));
  EXPECT_EQ(d->m_SampleEditor.m_nSelStop, 999);
  EXPECT_EQ(d->m_SampleEditor.GetCursorPosition(), 999);
}

TEST_F(DocumentNavigate, NoPositionGoesBelowZeroOnASoundWithoutFrames)
{
  // With no frames, the usual last position of frame count minus one would be -1, which must not
  // reach a cursor or a selection edge.
  CQuorvaneDoc* d = New(0);
  ASSERT_TRUE(d);
  ASSERT_EQ(d->m_Wave.GetFrameCount(), 0);
  for (unsigned id :
       {ID_NAV_END, ID_SELECT_TO_END, ID_NAV_GO_TO_END, ID_SELECT_ALL, ID_SELECT_TO_HOME, ID_SELECT_MULT,
        ID_SELECT_DIVIDE, ID_SELECT_EXTEND_RIGHT, ID_NAV_PAGE_DOWN, ID_NAV_RIGHT}) {
    ASSERT_TRUE(m_App.Trigger(id)) << id;
    // The positions are not reset between commands. Each one has to leave zeros, which are also
    // the starting point of the next.
    EXPECT_EQ(Positions::Of(*d), (Positions{0, 0, 0, 0, 0.0, 0})) << id;
  }
  // Nothing to loop, nothing to mark: no record, no History line.
  ASSERT_TRUE(m_App.Trigger(ID_LOOP_CREATE));
  ASSERT_TRUE(m_App.Trigger(ID_MARKER_CREATE));
  EXPECT_FALSE(d->m_Wave.m_Loops.HasLoops());
  EXPECT_EQ(d->m_Wave.m_Markers.GetCount(), 0);
  EXPECT_FALSE(d->m_UndoManager.CanUndo());
}

TEST_F(DocumentNavigate, SetSelectionRangeOrdersAndLimitsTheValues)
{
  CQuorvaneDoc* d = New(1000);
  ASSERT_TRUE(d);
  struct Case {
    const char* start;
    const char* stop;
    int selStart, selStop;
  };
  // The first pair is given in reverse and comes back ordered. The second lies wholly past the
  // end, so both edges land on 999 and the selection is empty.
  for (const Case& c :
       {Case{"50", "20", 20, 50}, Case{"5000", "7000", 999, 999}, Case{"10", "999", 10, 999}}) {
    SCOPED_TRACE(c.start);
    // Installed before the command is triggered, because the dialog is answered while Trigger is
    // still running.
    m_App.OnDialog([&](QDialog& dialog) {
      // Any other dialog is cancelled, so an unexpected one ends in a failed check below and not
      // in a wrong cast.
      auto* range = qobject_cast<CSetSelectionRangeDlg*>(&dialog);
      if (!range)
        return static_cast<int>(IDCANCEL);
      range->GetDlgItem<QLineEdit>(CSetSelectionRangeDlg::kStartId)->setText(QString::fromLatin1(c.start));
      range->GetDlgItem<QLineEdit>(CSetSelectionRangeDlg::kStopId)->setText(QString::fromLatin1(c.stop));
      range->ClickOk();
      return range->result();
    });
    ASSERT_TRUE(m_App.Trigger(ID_EDIT_SET_SELECTION_RANGE));
    EXPECT_EQ(d->m_SampleEditor.m_nSelStart, c.selStart);
    EXPECT_EQ(d->m_SampleEditor.m_nSelStop, c.selStop);
    // The cursor and the play cursor go to the lower edge, whichever field it was typed into.
    EXPECT_EQ(d->m_SampleEditor.GetCursorPosition(), c.selStart);
    EXPECT_EQ(d->GetPlayCursor(), c.selStart);
  }
  // Cancel changes nothing.
  m_App.OnDialog([](QDialog&) { return static_cast<int>(IDCANCEL); });
  // Four different values, so a field that changed or was swapped on Cancel can be told apart.
  Place(d, 3, 4, 5, 6);
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_SET_SELECTION_RANGE));
  EXPECT_EQ(Positions::Of(*d).nSelStart, 3);
  EXPECT_EQ(Positions::Of(*d).nPlayCursor, 6);
}

// --- Keys --------------------------------------------------------------------------------

struct KeyRow {
  const char* name;
  int key;
  Qt::KeyboardModifiers modifiers;
  unsigned id;
};

// Shift+Tab is listed as Key_Backtab because that is the key Qt reports for it.
constexpr KeyRow kKeyRows[] = {
    {"Home", Qt::Key_Home, Qt::NoModifier, ID_NAV_HOME},
    {"End", Qt::Key_End, Qt::NoModifier, ID_NAV_END},
    {"Left", Qt::Key_Left, Qt::NoModifier, ID_NAV_LEFT},
    {"Right", Qt::Key_Right, Qt::NoModifier, ID_NAV_RIGHT},
    {"Page up", Qt::Key_PageUp, Qt::NoModifier, ID_NAV_PAGE_UP},
    {"Page down", Qt::Key_PageDown, Qt::NoModifier, ID_NAV_PAGE_DOWN},
    {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, ID_SELECT_ALL},
    {"Shift+Ctrl+A", Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, ID_SELECT_NONE},
    {"Shift+Home", Qt::Key_Home, Qt::ShiftModifier, ID_SELECT_TO_HOME},
    {"Shift+End", Qt::Key_End, Qt::ShiftModifier, ID_SELECT_TO_END},
    {"Ctrl+Right", Qt::Key_Right, Qt::ControlModifier, ID_SELECT_MULT},
    {"Ctrl+Left", Qt::Key_Left, Qt::ControlModifier, ID_SELECT_DIVIDE},
    {"Shift+Right", Qt::Key_Right, Qt::ShiftModifier, ID_SELECT_EXTEND_RIGHT},
    {"Shift+Left", Qt::Key_Left, Qt::ShiftModifier, ID_SELECT_EXTEND_LEFT},
    {"Tab", Qt::Key_Tab, Qt::NoModifier, ID_MARKER_NEXT},
    {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, ID_MARKER_PREVIOUS},
};

// Each key, pressed on the view, does what its command does from the same
// positions: the two runs are compared whole, view scroll included.
void CheckEveryKey(test::CDocumentApp& app, CQuorvaneDoc* d, const Positions& start)
{
  CQuorvaneView* view = test::ViewOf(d);
  for (const KeyRow& row : kKeyRows) {
    SCOPED_TRACE(row.name);
    // The command runs first and its result becomes the expectation; the same start is then
    // restored for the key press. No positions are written down here, so the check works for any
    // sound length and zoom.
    start.ApplyTo(*d);
    ASSERT_TRUE(app.Trigger(row.id));
    const Positions expected = Positions::Of(*d);
    start.ApplyTo(*d);
    QTest::keyClick(view, static_cast<Qt::Key>(row.key), row.modifiers);
    test::CAppHarness::ProcessEvents();
    EXPECT_EQ(Positions::Of(*d), expected);
    // If a command changed nothing from this start, a dead key would pass the comparison above.
    // This check shows that the start positions are good enough for every row.
    EXPECT_NE(expected, start) << "the start positions let every key show its effect";
  }
}

TEST_F(DocumentNavigate, EveryNavigationKeyReachesItsCommandOnAMinute)
{
  const std::string path = m_App.File("minute.wav");
  ASSERT_TRUE(test::MakeMinuteWav(path));
  CQuorvaneDoc* d = m_App.Open(path);
  ASSERT_TRUE(d);
  // Tab and Shift+Tab need a marker on either side of the cursor to move to.
  for (int marker : {100000, 1000000, 2000000})
    d->m_Wave.m_Markers.AddAt(marker);
  const int middle = test::kMinuteFrames / 2;
  // The closest zoom and the whole sound in view, since the size of a step may depend on the zoom.
  for (int zoom : {-64, d->m_SampleEditor.GetFitZoom()}) {
    SCOPED_TRACE(zoom);
    d->m_SampleEditor.m_nZoom = zoom;
    // The cursor sits on the stop edge, clear of both ends of the sound, so moves in either
    // direction have room. The play cursor and position of 17 lie far from any place a command
    // would set.
    CheckEveryKey(m_App, d, {middle - 5000, middle + 5000, middle + 5000, 17, 17.0, middle - 100});
  }
}

TEST_F(DocumentNavigate, EveryNavigationKeyReachesItsCommandOnAnHourOfStereo)
{
  const int frames = 3600 * 44100;
  CQuorvaneDoc* d = New(frames, 2);
  ASSERT_TRUE(d);
  // The outer two lie close to the ends. The cursor, at the middle plus 500000, falls between the
  // marker at one third and the last one.
  for (int marker : {1000, frames / 3, frames - 1000})
    d->m_Wave.m_Markers.AddAt(marker);
  const int middle = frames / 2;
  for (int zoom : {-64, d->m_SampleEditor.GetFitZoom()}) {
    SCOPED_TRACE(zoom);
    d->m_SampleEditor.m_nZoom = zoom;
    // The offsets are 100 times those of the one-minute test, because at fit a single pixel covers
    // a great many frames of an hour.
    CheckEveryKey(m_App, d, {middle - 500000, middle + 500000, middle + 500000, 17, 17.0, middle - 100});
    // The end of an hour is reached exactly.
    Positions{5, 5, 5, 0, 0.0, 0}.ApplyTo(*d);
    QTest::keyClick(test::ViewOf(d), Qt::Key_End);
    // The last frame is 158759999. A 32-bit float cannot hold it and would round it to 158760000,
    // one past the end, so positions have to pass through int or double.
    EXPECT_EQ(d->m_SampleEditor.GetCursorPosition(), frames - 1);
    EXPECT_EQ(d->GetPlayCursor(), frames - 1);
  }
}

} // namespace
