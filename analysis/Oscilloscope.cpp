/*
 * Runs the oscilloscope window on a timer tick: each tick empties the tap, lets the state object
 * compute the current display and draws it into a back buffer, which the client widget later
 * copies to the screen. The sonogram takes its own path, adding one column per tick to a scrolling
 * image that is then copied over the back buffer. A client resize drops both images, and the next
 * tick builds them again.
 */
#include "analysis/Oscilloscope.h"

#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include "analysis/LiveRaster.h"
#include "analysis/LiveTap.h"
#include "res/CommandIds.h"
#include "res/Resource.h"

COscilloscope::COscilloscope(bool output, CLiveTap& tap, std::function<bool()> sourceOpen, QWidget* parent)
    : CFrameWnd(parent), m_State(output), m_Tap(tap), m_SourceOpen(std::move(sourceOpen))
{
  setObjectName(QStringLiteral("COscilloscope"));
  // Closing the window deletes this object, so a pointer to it must not be used after that.
  setAttribute(Qt::WA_DeleteOnClose);
  m_pClient = new COscilloscopeClient(*this);
  setCentralWidget(m_pClient);
  MapCommands();
}

COscilloscope::~COscilloscope() = default;

// If the menu fails to load, no timer exists and the window never draws.
bool COscilloscope::Create(const QString& caption)
{
  if (!LoadMenu(IDR_OSCILLOSCOPE_FRAME))
    return false;
  setWindowTitle(caption);
  SetClientSize(COscilloscopeState::kClientWidth, COscilloscopeState::kClientHeight);
  m_pTimer = new QTimer(this);
  m_pTimer->setObjectName(QString::number(COscilloscopeState::kTimerId));
  m_pTimer->setInterval(COscilloscopeState::kTimerMs);
  connect(m_pTimer, &QTimer::timeout, this, &COscilloscope::OnTimer);
  m_pTimer->start();
  return true;
}

QWidget* COscilloscope::GetClient() const
{
  return m_pClient;
}

void COscilloscope::SetClientSize(int w, int h)
{
  // The frame's menu bar and margins are the window system's; correct by
  // what the client really got.
  resize(w, h + (menuBar() ? menuBar()->sizeHint().height() : 0));
  // Activating the layout now makes the client's size current, so the difference measured next is
  // real. A client 190 high where 200 was asked makes the frame 10 higher.
  if (layout())
    layout()->activate();
  const int dw = w - m_pClient->width(), dh = h - m_pClient->height();
  if (dw != 0 || dh != 0)
    resize(width() + dw, height() + dh);
  if (layout())
    layout()->activate();
}

void COscilloscope::MapCommands()
{
  // These ids must equal the kCmd values of COscilloscopeState, because OnCommand ignores an id it
  // doesn't know.
  for (unsigned id : {ID_SCOPE_PERSISTENCE, ID_SCOPE_TYPE_SAMPLE, ID_SCOPE_TYPE_PANNING, ID_SCOPE_TYPE_FFT,
                      ID_SCOPE_TYPE_FLOWER, ID_SCOPE_TYPE_SONOGRAM_BW, ID_SCOPE_TYPE_SONOGRAM_COLOR}) {
    MapCommand(id, [this, id] { m_State.OnCommand(static_cast<int>(id)); });
    MapUpdate(id, [this](CCmdUI* ui) {
      ui->Enable();
      ui->SetCheck(m_State.IsChecked(static_cast<int>(ui->m_nID)) ? 1 : 0);
    });
  }
}

void COscilloscope::DropBitmaps()
{
  m_BackBuffer = QImage();
  m_Sonogram.Resize(0, 0);
}

void COscilloscope::OnMouseWheel(int delta)
{
  m_State.OnMouseWheel(delta);
}

void COscilloscope::OnTimer()
{
  // Drained even while the source is closed, so that old blocks don't pile up in the ring. The
  // result is not needed: Latest keeps the newest block for ticks on which none came.
  m_Tap.Drain();
  const OscilloscopeBlock* block = m_SourceOpen && m_SourceOpen() ? m_Tap.Latest() : nullptr;
  const QSize client = m_pClient->size();
  if (m_BackBuffer.size() != client || m_BackBuffer.isNull()) {
    m_BackBuffer = QImage(client, QImage::Format_RGB32);
    live::Fill(m_BackBuffer, COscilloscopeState::kWhite);
  }
  if (m_State.ClearsEachTick())
    live::Fill(m_BackBuffer, COscilloscopeState::kWhite);
  if (m_State.GetType() == OscilloscopeType::Sonogram)
    DrawSonogram(block);
  else
    live::DrawPicture(m_BackBuffer, m_State.Draw(block, m_BackBuffer.width(), m_BackBuffer.height()));
  ++m_nTicks;
  m_pClient->update();
}

// A closed input counts as two silent channels and keeps scrolling; an output with nothing playing
// stops here and adds no column.
void COscilloscope::DrawSonogram(const OscilloscopeBlock* block)
{
  const int channels = block ? block->channels : (IsOutput() ? 0 : 2);
  if (channels == 0)
    return;
  // One band of rows per channel for one or two channels: the window
  // grows or shrinks to hold them (the bitmaps are rebuilt at that size).
  const int height = COscilloscopeState::SonogramClientHeight(channels);
  // One channel wants 256 rows, two want 512. The resize can leave the back buffer null, so it is
  // made again before its rows are written; the sonogram's history is lost.
  if (height > 0 && m_pClient->height() != height) {
    SetClientSize(COscilloscopeState::kClientWidth, height);
    DropBitmaps();
    m_BackBuffer = QImage(m_pClient->size(), QImage::Format_RGB32);
    live::Fill(m_BackBuffer, COscilloscopeState::kWhite);
  }
  const int w = m_BackBuffer.width(), h = m_BackBuffer.height();
  if (m_Sonogram.GetWidth() != w || m_Sonogram.GetHeight() != h)
    m_Sonogram.Resize(w, h);
  // The image moves left one pixel per tick, so a client 400 wide holds the last 20 seconds. The
  // loop below overwrites the whole back buffer, so persistence has no effect here.
  m_Sonogram.AddColumn(m_State.SonogramColumn(block, w, h));
  for (int y = 0; y < h; ++y) {
    const uint32_t* from = m_Sonogram.Row(y);
    auto* to = reinterpret_cast<uint32_t*>(m_BackBuffer.scanLine(y));
    for (int x = 0; x < w; ++x)
      to[x] = 0xFF000000u | from[x];
  }
}

COscilloscopeClient::COscilloscopeClient(COscilloscope& frame) : QWidget(&frame), m_Frame(frame)
{
  // Qt no longer erases the background, so paintEvent must cover the whole client itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize COscilloscopeClient::sizeHint() const
{
  return {COscilloscopeState::kClientWidth, COscilloscopeState::kClientHeight};
}

void COscilloscopeClient::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  const QImage& image = m_Frame.GetBackBuffer();
  if (image.isNull())
    painter.fillRect(rect(), Qt::white);
  else
    painter.drawImage(0, 0, image);
}

void COscilloscopeClient::resizeEvent(QResizeEvent* event)
{
  m_Frame.DropBitmaps();
  QWidget::resizeEvent(event);
}

void COscilloscopeClient::wheelEvent(QWheelEvent* event)
{
  m_Frame.OnMouseWheel(event->angleDelta().y());
  QWidget::wheelEvent(event);
}
