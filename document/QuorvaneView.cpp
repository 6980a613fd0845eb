/*
 * Shows a document's waveform and keeps the scroll bar, time ruler, zoom pane and channel bar in
 * step with it. Zoom, scroll position and selection live in the document's sample editor; the view
 * reads them from there and holds no copy. A command changes the editor or the sound first, then
 * refreshes the bars concerned and requests a repaint, which paintEvent serves later through an
 * off-screen image. Resizing drops that image, and printing scales the last one. Channel edits
 * also take an undo record before they touch the sound and withdraw it if nothing changed.
 */
#include "document/QuorvaneView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <cmath>
#include <mutex>

#include "document/ChildFrame.h"
#include "document/DBBar.h"
#include "document/QuorvaneDoc.h"
#include "document/WaitCursor.h"
#include "framework/Dialog.h"
#include "framework/FrameWnd.h"
#include "framework/MessageBox.h"
#include "framework/WinApp.h"
#include "platform/Numbers.h"
#include "res/CommandIds.h"
#include "res/Strings.h"
#include "state/MainFrameHost.h"

namespace {

// The channel edits of the channel bar's menu: undo kind and History label.
struct CChannelEdit {
  unsigned nId;
  uint32_t nUndoKind;
  const char* pszLabel;
};
// Deleting, inserting and cloning change the number of channels, so their undo covers the format
// too; a swap keeps the number, and the data is enough.
constexpr CChannelEdit kChannelEdits[] = {
    {ID_CHANNEL_DELETE, CUndoManager::kWholeDataAndFormat, "Channel deleted"},
    {ID_CHANNEL_INSERT, CUndoManager::kWholeDataAndFormat, "Channel inserted"},
    {ID_CHANNEL_CLONE, CUndoManager::kWholeDataAndFormat, "Channel cloned"},
    {ID_CHANNEL_SWAP, CUndoManager::kWholeData, "Channel swapped"},
};

// The media keys and the commands they post when MultimediaKey is on.
struct CMediaKey {
  int nKey;
  unsigned nCommand;
};
constexpr CMediaKey kMediaKeys[] = {
    {Qt::Key_MediaNext, ID_NAV_END},
    {Qt::Key_MediaPrevious, ID_NAV_HOME},
    {Qt::Key_MediaStop, ID_TRANSPORT_STOP},
    {Qt::Key_MediaTogglePlayPause, ID_TRANSPORT_PLAY_STOP},
    {Qt::Key_MediaPlay, ID_TRANSPORT_PLAY_STOP},
};

} // namespace

CQuorvaneView::CQuorvaneView() : m_pScrollBar(new QScrollBar(Qt::Horizontal, this))
{
  // The cast gives null when the main window is of another type, so later uses test the pointer
  // first.
  m_pMainFrame = dynamic_cast<CMainFrameHost*>(AfxGetMainWnd());
  if (!m_pMainFrame)
    AfxMessageBox(QStringLiteral("CView MainFrm NULL pointer"));
  // Every pixel comes from the picture: nothing is erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(40, 40);

  // The bar's thumb fills it until the first refresh.
  m_pScrollBar->setRange(0, 0);
  m_pScrollBar->setPageStep(kScrollRange);
  m_pScrollBar->setSingleStep(1);
  // This signal comes from user actions only, so setValue in UpdateScrollBar does not loop back
  // here. Qt emits it before value() changes, which is why sliderPosition() is read.
  connect(m_pScrollBar, &QScrollBar::actionTriggered, this,
          [this](int) { OnHScroll(m_pScrollBar->sliderPosition()); });

  MapCommandRange(ID_CHANNEL_TOGGLE_FIRST, ID_CHANNEL_TOGGLE_LAST,
                  [this](unsigned id) { OnChannelToggle(id); });
  MapCommandRange(ID_CHANNEL_DESELECT, ID_CHANNEL_SELECT_ALL, [this](unsigned id) { OnChannelEnable(id); });
  MapCommandRange(ID_CHANNEL_DELETE, ID_CHANNEL_SWAP, [this](unsigned id) { OnChannelEdit(id); });
  MapCommand(ID_FILE_PRINT, [this] { OnFilePrint(true); });
  MapCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrint(false); });
  MapCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
  MapZoomCommands();
  // Move events then arrive with no button held as well.
  setMouseTracking(true);
}

CQuorvaneView::~CQuorvaneView() = default;

CQuorvaneDoc* CQuorvaneView::GetDocument() const
{
  return dynamic_cast<CQuorvaneDoc*>(CView::GetDocument());
}

CChildFrame* CQuorvaneView::GetChildFrame() const
{
  return qobject_cast<CChildFrame*>(GetParentFrame());
}

QRect CQuorvaneView::GetClientRect() const
{
  // Before the view is shown its child bar does not report itself visible either, so the bar's
  // height is reserved then too and the area stays the same once shown. Only a bar hidden in a
  // visible view gives its height back: 300 pixels with a 16 pixel bar leave 284.
  const int bar = m_pScrollBar->isVisible() || !isVisible() ? m_pScrollBar->sizeHint().height() : 0;
  return QRect(0, 0, width(), std::max(height() - bar, 0));
}

void CQuorvaneView::OnInitialUpdate()
{
  CView::OnInitialUpdate();
}

void CQuorvaneView::OnUpdate(CView*)
{
  update();
}

void CQuorvaneView::PostRefresh()
{
  // The queued call runs in the view's own thread, and Qt discards it if the view is destroyed
  // first.
  QMetaObject::invokeMethod(
      this, [this] { update(); }, Qt::QueuedConnection);
}

// --- Painting ---------------------------------------------------------------------

void CQuorvaneView::paintEvent(QPaintEvent*)
{
  CQuorvaneDoc* document = GetDocument();
  const QRect client = GetClientRect();
  if (!document || client.isEmpty()) {
    // The whole widget is filled, because with the opaque attribute Qt clears nothing beforehand.
    QPainter(this).fillRect(rect(), Qt::white);
    return;
  }
  CSampleEditor& editor = document->m_SampleEditor;
  CChildFrame* frame = GetChildFrame();
  if (frame)
    frame->SetPositionPane(editor.GetCursorPosition());

  const qreal ratio = devicePixelRatioF();
  // The image is missing after a resize, and its ratio differs once the window moves to a screen
  // with another scale.
  if (!m_pBackBuffer || m_pBackBuffer->devicePixelRatio() != ratio) {
    // Sized in device pixels: a 400 x 200 area at ratio 2 gets 800 x 400. With the ratio set on
    // the image, drawing still uses the 400 x 200 coordinates.
    m_pBackBuffer = std::make_unique<QImage>((QSizeF(client.size()) * ratio).toSize(), QImage::Format_RGB32);
    m_pBackBuffer->setDevicePixelRatio(ratio);
    m_pBackBuffer->fill(Qt::white);
    editor.SetClientRect({0, 0, client.width(), client.height()});
    editor.UpdateDisplayPeaks();
  }

  // Following playback: the play position stays in the middle of the view.
  if (m_pMainFrame && m_pMainFrame->m_bPlaying && m_pMainFrame->m_bScrollSample &&
      m_pMainFrame->m_pPlayingDoc.load() == document && editor.GetVisibleFraction() != 1.0f &&
      editor.m_nSelStart == editor.m_nSelStop) {
    // Reached only when part of the sound is out of view and no range is selected, so a selection
    // is never scrolled away. The bar and the ruler follow at once, as the first visible frame may
    // have moved.
    editor.CenterOnCursor();
    UpdateScrollBar();
    UpdateTimeRuler();
  }
  // Read after the centring and held in a variable, so the line is drawn for one position however
  // long the picture takes.
  const int cursor = editor.GetCursorPosition();
  // An image that could not be allocated is null and cannot be painted on.
  if (!m_pBackBuffer->isNull()) {
    // The braces end this painter before the image is copied to the screen.
    QPainter buffer(m_pBackBuffer.get());
    editor.Draw(buffer);
  }
  QPainter screen(this);
  screen.drawImage(0, 0, *m_pBackBuffer);
  editor.DrawPlayCursor(screen, cursor);
}

void CQuorvaneView::resizeEvent(QResizeEvent* event)
{
  CView::resizeEvent(event);
  // The same size hint that GetClientRect subtracts, so the waveform ends where the bar begins.
  const int bar = m_pScrollBar->sizeHint().height();
  m_pScrollBar->setGeometry(0, std::max(height() - bar, 0), width(), bar);
  OnSize();
}

void CQuorvaneView::OnSize()
{
  // Makes the next repaint build an image of the new size.
  m_pBackBuffer.reset();
  CQuorvaneDoc* document = GetDocument();
  if (!document)
    return;
  const QRect client = GetClientRect();
  // The editor must know the new size before the zoom is limited to it, and the refreshes below
  // show the zoom that results.
  document->m_SampleEditor.SetClientRect({0, 0, client.width(), client.height()});
  document->m_SampleEditor.LimitZoomToFit();
  UpdateScrollBar();
  UpdateTimeRuler();
  UpdateZoomPane();
  UpdateChannelBar();
}

// --- Refreshes ----------------------------------------------------------------------

void CQuorvaneView::UpdateScrollBar()
{
  CQuorvaneDoc* document = GetDocument();
  if (!document)
    return;
  const CSampleEditor& editor = document->m_SampleEditor;
  // The page is the visible share of the range: a quarter of the sound gives 500 of 2000. The
  // minimum of 1 keeps a usable page at deep zoom, where the product falls below 1.
  const int page = std::max(static_cast<int>(kScrollRange * editor.GetVisibleFraction()), 1);
  int position = static_cast<int>(kScrollRange * editor.GetScrollFraction());
  // Overshoot is sent to the end of the range and Qt then clamps it: with a page of 500, a
  // position of 1600 becomes 2000 and finally 1500.
  if (position + page > kScrollRange)
    position = kScrollRange;
  if (position < 0)
    position = 0;
  // Keeps the value and range signals of these programmatic changes from reaching any listener.
  const QSignalBlocker quiet(m_pScrollBar);
  m_pScrollBar->setPageStep(page);
  // The range goes in before the value, which Qt clamps to the range in force at that moment.
  m_pScrollBar->setRange(0, kScrollRange - page);
  m_pScrollBar->setValue(position);
}

void CQuorvaneView::OnHScroll(int position)
{
  CQuorvaneDoc* document = GetDocument();
  if (!document)
    return;
  position = std::clamp(position, 0, kScrollRange);
  // The reverse of the scaling in UpdateScrollBar: position 500 becomes the fraction 0.25.
  document->m_SampleEditor.ScrollToFraction(static_cast<float>(position) / kScrollRange);
  UpdateTimeRuler();
  update();
}

void CQuorvaneView::UpdateTimeRuler()
{
  CQuorvaneDoc* document = GetDocument();
  CChildFrame* frame = GetChildFrame();
  if (!document || !frame)
    return;
  const CSampleEditor& editor = document->m_SampleEditor;
  frame->SetTimeRulerRange(editor.m_nSelStart, editor.m_nSelStop, document->m_Wave.GetFrameCount(),
                           editor.m_nFirstFrame, editor.m_nZoom, GetClientRect().width());
}

void CQuorvaneView::UpdateZoomPane()
{
  CQuorvaneDoc* document = GetDocument();
  if (CChildFrame* frame = GetChildFrame(); frame && document)
    frame->SetZoomPane(document->m_SampleEditor.m_nZoom);
}

void CQuorvaneView::UpdateChannelBar()
{
  CQuorvaneDoc* document = GetDocument();
  CChildFrame* frame = GetChildFrame();
  if (!document || !frame)
    return;
  const CWave& wave = document->m_Wave;
  // Goes over every channel the bar can show, not just those of the sound, so indicators left from
  // a larger channel count are refreshed too.
  if (CDBBar* bar = frame->GetDBBar())
    for (int c = 0; c < CDBBar::kMaxChannels; ++c)
      bar->SetChannelOn(c, wave.IsChannelEnabled(c));
  frame->SetChannelBarInfo(wave.GetChannelCount(), GetClientRect().height(),
                           document->m_SampleEditor.m_nAmpZoom);
}

// --- Channel commands --------------------------------------------------------------

int CQuorvaneView::GetClickedChannel() const
{
  CQuorvaneDoc* document = GetDocument();
  CChildFrame* frame = GetChildFrame();
  if (!document || !frame || !frame->GetDBBar())
    return -1;
  return frame->GetDBBar()->GetClickedChannel(document->m_Wave.GetChannelCount());
}

void CQuorvaneView::OnChannelToggle(unsigned id)
{
  CQuorvaneDoc* document = GetDocument();
  if (!document)
    return;
  // A channel the sound does not have is left alone by the container.
  document->m_Wave.SetChannelEnable(4, static_cast<int>(id - ID_CHANNEL_TOGGLE_FIRST));
  // Without this flag the repaint would copy the old picture to the screen.
  document->m_SampleEditor.m_bRedraw = 1;
  UpdateScrollBar();
  UpdateTimeRuler();
  UpdateZoomPane();
  UpdateChannelBar();
  update();
}

void CQuorvaneView::OnChannelEnable(unsigned id)
{
  CQuorvaneDoc* document = GetDocument();
  const int channel = GetClickedChannel();
  if (!document || channel < 0)
    return;
  // The number is the mode SetChannelEnable expects. Ids without a case of their own,
  // ID_CHANNEL_SELECT_ALL among them, get 0; OnChannelToggle uses mode 4.
  int mode = 0;
  switch (id) {
  case ID_CHANNEL_DESELECT:
    mode = 2;
    break;
  case ID_CHANNEL_SELECT:
    mode = 3;
    break;
  case ID_CHANNEL_SOLO:
    mode = 1;
    break;
  default:
    mode = 0;
    break;
  }
  document->m_Wave.SetChannelEnable(mode, channel);
  UpdateChannelBar();
  document->m_SampleEditor.m_bRedraw = 1;
  update();
}

void CQuorvaneView::OnChannelEdit(unsigned id)
{
  CQuorvaneDoc* document = GetDocument();
  const int channel = GetClickedChannel();
  if (!document || channel < 0)
    return;
  CWave& wave = document->m_Wave;
  const int channels = wave.GetChannelCount();
  // A swap needs a partner and a deletion must leave a channel behind; inserting and cloning work
  // from a single channel.
  if ((id == ID_CHANNEL_SWAP || id == ID_CHANNEL_DELETE) && channels < 2) {
    AfxMessageBox(QStringLiteral("Channel number must be > 1"));
    return;
  }
  if (id == ID_CHANNEL_DELETE) {
    const QString question =
        QString::fromStdString(platform::FormatC(res::LoadString(res::IDS_CONFIRM_CHANNEL_DELETE), channel));
    if (AfxMessageBox(question, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
      return;
  }
  const CChannelEdit* edit = nullptr;
  for (const CChannelEdit& entry : kChannelEdits)
    if (entry.nId == id)
      edit = &entry;
  if (!edit)
    return;

  CWaitCursor wait;
  // Has to precede the edit to hold the former state. The result is kept because, without a record
  // of its own, a failed edit must not remove the last one, which would belong to an earlier
  // command.
  const bool recorded = document->SaveUndo(static_cast<int>(edit->nUndoKind));
  bool done = false;
  {
    // Held for the edit alone, which may replace sample data the render routine is reading; undo
    // record and refreshes stay outside.
    std::lock_guard lock(document->GetSampleLock());
    switch (id) {
    case ID_CHANNEL_DELETE:
      done = wave.RemoveChannel(channel);
      break;
    case ID_CHANNEL_INSERT:
      done = wave.InsertChannel(channel);
      break;
    case ID_CHANNEL_CLONE:
      done = wave.DuplicateChannel(channel);
      break;
    case ID_CHANNEL_SWAP:
      // Swaps with the next channel and wraps at the end: of six channels, 2 pairs with 3, and 5
      // pairs with 0.
      done = wave.SwapChannels(channel, channel + 1 < channels ? channel + 1 : 0);
      break;
    }
  }
  if (!done) {
    // The layout did not change (sixteen channels already, no memory): no
    // record, no History line, nothing modified.
    if (recorded)
      document->m_UndoManager.RemoveLast();
    return;
  }
  UpdateChannelBar();
  if (CChildFrame* frame = GetChildFrame())
    frame->SetChannelsPane(wave.GetChannelCount());
  // Cached peaks still describe the former channels, so they are rebuilt before the display peaks,
  // in the same order as in WriteWavFile.
  document->m_SampleEditor.UpdatePeakCache();
  document->m_SampleEditor.UpdateDisplayPeaks();
  update();
  document->AddHistory(QString::fromLatin1(edit->pszLabel));
  document->SetModifiedFlag(true);
}

// --- Keys ----------------------------------------------------------------------------

void CQuorvaneView::keyPressEvent(QKeyEvent* event)
{
  if (m_pMainFrame && m_pMainFrame->m_bMultimediaKey)
    for (const CMediaKey& key : kMediaKeys)
      if (event->key() == key.nKey) {
        const unsigned command = key.nCommand;
        // Queued, so the command runs after this handler has returned; its id is captured by value
        // because the handler's variables are gone by then.
        QMetaObject::invokeMethod(
            this, [this, command] { ::ExecuteCommand(*this, command); }, Qt::QueuedConnection);
      }
  // Runs for a media key handled above as well, so the base class sees every key.
  CView::keyPressEvent(event);
}

// --- Printing ---------------------------------------------------------------------------

QRect CQuorvaneView::PrintPlacement(int pageWidth, int pageHeight, int bw, int bh)
{
  if (bw < 1 || bh < 1 || pageWidth < 1 || pageHeight < 1)
    return {};
  // Whole-number division: a page 2000 wide and a picture 600 wide give 3. A 400 pixel high
  // picture becomes 1200, and on a 2800 high page it starts at 800. The width is the full 2000,
  // not 1800. A factor of 0 gives a height of 0, hence an empty rectangle.
  const int s = pageWidth / bw;
  if (pageHeight >= bh * s)
    return QRect(0, (pageHeight - bh * s) / 2, pageWidth, bh * s);
  // On a page of 2000 x 1000 the same 600 x 400 picture would be 1200 high, so the factor becomes
  // 1000 / 400 = 2. It is then 1200 wide, starts at x = 400 and fills the full height.
  const int s2 = pageHeight / bh;
  return QRect((pageWidth - bw * s2) / 2, 0, bw * s2, pageHeight);
}

void CQuorvaneView::PrintTo(QPrinter& printer)
{
  QPainter painter(&printer);
  // The painter is inactive when the printer could not be started, and there is no image before
  // the first repaint or just after a resize; nothing is drawn then.
  if (painter.isActive() && m_pBackBuffer && !m_pBackBuffer->isNull()) {
    // Only the size of the printable area is used: unless full-page mode is on, the painter's
    // origin is already its corner.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect target =
        PrintPlacement(page.width(), page.height(), m_pBackBuffer->width(), m_pBackBuffer->height());
    if (!target.isEmpty()) {
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(target, *m_pBackBuffer);
    }
  }
  update();
}

void CQuorvaneView::OnFilePrint(bool withDialog)
{
  CWinApp* app = AfxGetApp();
  if (!app)
    return;
  QPrinter* printer = app->GetPrinter();
  if (withDialog) {
    // Accepted choices are written into the printer object that PrintTo then draws on; a direct
    // print uses it as it stands.
    QPrintDialog dialog(printer, this);
    if (RunModal(dialog) != QDialog::Accepted)
      return;
  }
  PrintTo(*printer);
}

void CQuorvaneView::OnFilePrintPreview()
{
  CWinApp* app = AfxGetApp();
  if (!app)
    return;
  QPrintPreviewDialog preview(app->GetPrinter(), this);
  // The preview may ask for its page repeatedly, for instance after a change of paper or
  // orientation, and PrintTo computes the placement anew each time.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this,
          [this](QPrinter* printer) { PrintTo(*printer); });
  RunModal(preview);
}
