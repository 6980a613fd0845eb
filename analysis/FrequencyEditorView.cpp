/*
 * Connects the inherited analysis state to Qt: menu commands, keys, mouse, wheel, scroll bar and
 * timer call the state's rules and then Redraw. Analyse reads the active document's wave into the
 * current record; Redraw marks the back buffer dirty and brings the scroll bar into line, and the
 * next paint event draws the picture. Changes that need new spectrum data go through Analyse,
 * while those affecting just the display go straight to Redraw. The frame should call
 * SetDocumentLink before OnCreate, since OnCreate takes the band and the first spectrum from the
 * linked document.
 */
#include "analysis/FrequencyEditorView.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>

#include "analysis/FftFile.h"
#include "analysis/FrequencyEditorFrm.h"
#include "analysis/SpectrumPainter.h"
#include "document/QuorvaneDoc.h"
#include "framework/Dialog.h"
#include "framework/MessageBox.h"
#include "framework/WinApp.h"
#include "platform/Numbers.h"
#include "platform/SafeFile.h"
#include "res/CommandIds.h"
#include "res/Strings.h"

namespace {

const QString kCaption = QStringLiteral("Quorvane");
const char* const kFftFilter = "Fft file (*.fft)";
const char* const kTextFilter = "Text file (*.txt)";

// type is the number stored under "Windowing" in the profile and passed to the spectrum
// computation. It does not follow the order of the table, so moving an entry must not renumber it.
// SetWindow ignores numbers outside 0 to 9.
struct WindowCommand {
  unsigned id;
  int type;
};
const WindowCommand kWindows[] = {
    {ID_SPECTRUM_WINDOW_RECTANGULAR, 0}, {ID_SPECTRUM_WINDOW_BARTLETT, 1},        {ID_SPECTRUM_WINDOW_HANNING, 4},
    {ID_SPECTRUM_WINDOW_HAMMING, 2},     {ID_SPECTRUM_WINDOW_BLACKMANN, 3},       {ID_SPECTRUM_WINDOW_BLACKMANN_HARRIS, 5},
    {ID_SPECTRUM_WINDOW_GAUSSIAN_2_5, 6}, {ID_SPECTRUM_WINDOW_PAPOULIS, 9},       {ID_SPECTRUM_WINDOW_GAUSSIAN_5, 7},
    {ID_SPECTRUM_WINDOW_GAUSSIAN_10, 8},
};

// Without an application object both functions stay empty, and ReadSettings and WriteSettings then
// return at once. The lambdas hold a plain pointer to the application's profile, so the result is
// meant for immediate use and must not outlive the application.
CFrequencyEditorProfile AppProfile()
{
  CFrequencyEditorProfile p;
  if (CWinApp* app = AfxGetApp()) {
    const CProfile* profile = &app->GetProfile();
    p.getInt = [profile](const char* key, int def) {
      return profile->GetProfileInt(CFrequencyEditorState::kSection, key, def);
    };
    p.writeInt = [profile](const char* key, int value) {
      profile->WriteProfileInt(CFrequencyEditorState::kSection, key, value);
    };
  }
  return p;
}

// Writes through a temporary file renamed over path on success.
bool WriteFile(const QString& path, bool (*write)(const SpectrumRecord&, FILE*), const SpectrumRecord& rec)
{
  platform::CSafeFileWriter writer;
  if (!writer.Open(path.toStdString()))
    return false;
  // The writer's false return selects Abort over Commit, so a write callback has to report its
  // errors for the replacement to be held back.
  if (!write(rec, writer.GetFile())) {
    writer.Abort();
    return false;
  }
  return writer.Commit();
}

// Returns an empty string when the user cancels or declines to replace an existing file, so
// callers need just one test.
QString RunFileDialog(QWidget* owner, bool save, const char* filter, const QString& suffix, const QString& name)
{
  QFileDialog dialog(owner);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Qt's own overwrite question is turned off because the one below takes its place; otherwise the
  // user would be asked twice.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setNameFilters({QString::fromLatin1(filter), QStringLiteral("All Files (*)")});
  dialog.setDefaultSuffix(suffix);
  if (!name.isEmpty())
    dialog.selectFile(name);
  if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  const QString path = dialog.selectedFiles().front();
  // Asked after the default suffix has been added, so the check is on the name that will really be
  // written.
  if (save && QFileInfo::exists(path) &&
      AfxMessageBox(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(path),
                    MB_YESNO | MB_ICONWARNING) != IDYES)
    return {};
  return path;
}

void UnableToOpen()
{
  AfxMessageBox(QString::fromLatin1(res::LoadString(res::IDS_UNABLE_TO_OPEN)), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

CFrequencyEditorView::CFrequencyEditorView(CFrequencyEditorFrm* frame, QWidget* parent)
    : QWidget(parent), m_pFrame(frame), m_pScrollBar(new QScrollBar(Qt::Horizontal, this)), m_pTimer(new QTimer(this))
{
  setObjectName(QStringLiteral("FrequencyEditorView"));
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt sends move events just while a button is held, and the cursor could not
  // change when it hovers near the marker.
  setMouseTracking(true);
  // Tells Qt not to erase the background first, since paintEvent copies a full picture over it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_pScrollBar->setRange(0, kScrollRange);
  m_pScrollBar->setPageStep(kScrollRange);
  // actionTriggered comes from user actions and not from setValue, so UpdateScrollBar can move the
  // bar without scrolling the view again.
  connect(m_pScrollBar, &QScrollBar::actionTriggered, this, [this](int action) { OnScroll(action); });
  m_pTimer->setInterval(kTimerPeriodMs);
  connect(m_pTimer, &QTimer::timeout, this, [this] { OnTimer(); });
  MapCommands();
}

CFrequencyEditorView::~CFrequencyEditorView() = default;

// Keeps the address of the slot rather than the document in it, so a later change of active
// document is picked up by GetActiveDoc. The slot has to outlive the view.
void CFrequencyEditorView::SetDocumentLink(CQuorvaneDoc** slot)
{
  m_ppActiveDoc = slot;
  if (CQuorvaneDoc* doc = GetActiveDoc())
    m_nAnalysisPos = doc->m_SampleEditor.GetCursorPosition();
}

CWave* CFrequencyEditorView::GetWave() const
{
  CQuorvaneDoc* doc = GetActiveDoc();
  return doc ? &doc->m_Wave : nullptr;
}

void CFrequencyEditorView::OnCreate()
{
  // Settings come first because the analysis at the end uses them. InitFromSound then sets the
  // band and view from the document, neither of which is kept in the profile.
  ReadSettings(AppProfile());
  if (CQuorvaneDoc* doc = GetActiveDoc())
    InitFromSound(doc->m_Wave.GetSampleRate(), doc->m_SampleEditor.GetCursorPosition());
  Refresh();
}

void CFrequencyEditorView::SaveSettings() const
{
  WriteSettings(AppProfile());
}

void CFrequencyEditorView::Analyse()
{
  CQuorvaneDoc* doc = GetActiveDoc();
  if (!doc) {
    AfxMessageBox(QStringLiteral("Audio file closed"), MB_OK | MB_ICONEXCLAMATION, kCaption);
    return;
  }
  if (!AnalyseWave(doc->m_Wave))
    AfxMessageBox(QString::fromLatin1(res::LoadString(res::IDS_MEMORY_ERROR)), MB_OK | MB_ICONEXCLAMATION);
  // The cast matches %lld on platforms where int64_t is not long long.
  m_pFrame->setWindowTitle(QString::fromStdString(platform::FormatC(
      "Spectrum analysis of %s at %lld", doc->m_Wave.GetFileName(), static_cast<long long>(m_nAnalysisPos))));
  Redraw();
}

// update() queues a paint instead of painting, so commands that call both Analyse and Redraw still
// paint once. RenderNow does the drawing.
void CFrequencyEditorView::Redraw()
{
  m_bDirty = true;
  update();
  UpdateScrollBar();
}

void CFrequencyEditorView::UpdateScrollBar()
{
  // Keeps the range and value changes below from being signalled as if the bar had been moved.
  const QSignalBlocker block(m_pScrollBar);
  const int page = ScrollPage();
  // Qt's maximum is the last position the page allows: 2001 - page.
  m_pScrollBar->setRange(0, std::max(ScrollLimit(), 0));
  m_pScrollBar->setPageStep(page);
  m_pScrollBar->setValue(ScrollPosition());
}

// Works out the target from the state's own position, moves the view, and lets Redraw write the
// resulting position back to the bar. With a 20000 Hz band, a page of 500 and position 200, one
// page step leads to 700, so the view starts at 7000 Hz.
void CFrequencyEditorView::OnScroll(int action)
{
  const int limit = std::max(ScrollLimit(), 0);
  int pos = m_pScrollBar->value();
  switch (action) {
  case QAbstractSlider::SliderSingleStepAdd:
    pos = ScrollPosition() + 1;
    break;
  case QAbstractSlider::SliderSingleStepSub:
    pos = ScrollPosition() - 1;
    break;
  case QAbstractSlider::SliderPageStepAdd:
    pos = ScrollPosition() + ScrollPage();
    break;
  case QAbstractSlider::SliderPageStepSub:
    pos = ScrollPosition() - ScrollPage();
    break;
  case QAbstractSlider::SliderToMinimum:
    pos = 0;
    break;
  case QAbstractSlider::SliderToMaximum:
    pos = limit;
    break;
  default:
    // Dragging the handle: Qt has already moved sliderPosition when the action is signalled, but
    // value() still holds the old position.
    pos = m_pScrollBar->sliderPosition();
    break;
  }
  ScrollTo(std::clamp(pos, 0, limit));
  Redraw();
}

bool CFrequencyEditorView::IsTimerRunning() const
{
  return m_pTimer->isActive();
}

void CFrequencyEditorView::OnTimer()
{
  CQuorvaneDoc* doc = GetActiveDoc();
  // Returns quietly, because Analyse would show its "Audio file closed" message on a timer tick.
  if (!doc)
    return;
  m_nAnalysisPos = doc->m_SampleEditor.GetCursorPosition();
  Analyse();
}

void CFrequencyEditorView::Memorize(int i)
{
  if (MemoryUsed(i) && AfxMessageBox(QStringLiteral("Memory used: to you want to re write ?"),
                                     MB_YESNO | MB_ICONQUESTION, kCaption) != IDYES)
    return;
  // The qualifier is needed: this method hides the inherited one, and a plain call would recurse.
  CFrequencyEditorState::Memorize(i);
  Redraw();
}

// Binds each command id to its action and, for checkable items, to an update that reads the
// current state when asked. The lambdas copy loop values and table entries, since they run long
// after the loops and local tables are gone.
void CFrequencyEditorView::MapCommands()
{
  MapCommand(ID_SPECTRUM_OPEN, [this] { OnFileOpen(); });
  MapCommand(ID_SPECTRUM_SAVE, [this] { OnFileSaveAs(); });
  MapCommand(ID_SPECTRUM_EXPORT_TEXT, [this] { OnExportText(); });
  // The position in this array defines the style number: line is 1, rectangle 2 and filled 3.
  const unsigned styles[] = {ID_SPECTRUM_DISPLAY_LINE, ID_SPECTRUM_DISPLAY_RECTANGLE, ID_SPECTRUM_DISPLAY_FILLED};
  for (int s = 0; s < 3; ++s) {
    MapCommand(styles[s], [this, s] {
      SetDisplayStyle(s + 1);
      SaveSettings();
      Redraw();
    });
    MapUpdate(styles[s], [this, s](CCmdUI* ui) {
      ui->Enable();
      ui->SetCheck(m_nDisplayStyle == s + 1);
    });
  }
  for (const WindowCommand& w : kWindows) {
    const int type = w.type;
    // Windowing is part of the computation, so a change needs a new analysis. Display style, level
    // and axis scale just redraw the existing record.
    MapCommand(w.id, [this, type] {
      SetWindow(type);
      SaveSettings();
      Refresh();
    });
    MapUpdate(w.id, [this, type](CCmdUI* ui) {
      ui->Enable();
      ui->SetCheck(m_nWindow == type);
    });
  }
  // The same four values are listed in IsCustomLevel; change both together.
  const struct {
    unsigned id;
    int level;
  } levels[] = {{ID_SPECTRUM_LEVEL_60, 60}, {ID_SPECTRUM_LEVEL_100, 100}, {ID_SPECTRUM_LEVEL_150, 150},
                {ID_SPECTRUM_LEVEL_200, 200}};
  for (const auto& l : levels) {
    const int level = l.level;
    MapCommand(l.id, [this, level] {
      SetLevel(level);
      SaveSettings();
      Redraw();
    });
    MapUpdate(l.id, [this, level](CCmdUI* ui) {
      ui->Enable();
      ui->SetCheck(m_nLevel == level);
    });
  }
  MapCommand(ID_SPECTRUM_XLOG, [this] {
    m_bXLog = !m_bXLog;
    SaveSettings();
    Redraw();
  });
  MapUpdate(ID_SPECTRUM_XLOG, [this](CCmdUI* ui) {
    ui->Enable();
    ui->SetCheck(m_bXLog);
  });
  MapCommand(ID_SPECTRUM_REFRESH, [this] { Refresh(); });
  // Auto-refresh is not among the saved settings, so this handler does not call SaveSettings.
  MapCommand(ID_SPECTRUM_AUTO_REFRESH, [this] {
    m_bAutoRefresh = !m_bAutoRefresh;
    if (m_bAutoRefresh)
      m_pTimer->start();
    else
      m_pTimer->stop();
  });
  MapUpdate(ID_SPECTRUM_AUTO_REFRESH, [this](CCmdUI* ui) {
    ui->Enable();
    ui->SetCheck(m_bAutoRefresh);
  });
  MapCommand(ID_SPECTRUM_MEMORIZE_1, [this] { Memorize(1); });
  MapCommand(ID_SPECTRUM_MEMORIZE_2, [this] { Memorize(2); });
  MapCommand(ID_SPECTRUM_CLEAR_1, [this] {
    ClearMemory(1);
    Redraw();
  });
  MapCommand(ID_SPECTRUM_CLEAR_2, [this] {
    ClearMemory(2);
    Redraw();
  });
  MapCommand(ID_SPECTRUM_CLEAR_ALL, [this] {
    ClearMemory(1);
    ClearMemory(2);
    Redraw();
  });
  // Memories are numbered from 1 because record 0 is the current spectrum, hence shows[i - 1].
  const unsigned shows[] = {ID_SPECTRUM_SHOW_MEM1, ID_SPECTRUM_SHOW_MEM2};
  for (int i = 1; i <= 2; ++i) {
    MapCommand(shows[i - 1], [this, i] {
      ToggleMemory(i);
      Redraw();
    });
    MapUpdate(shows[i - 1], [this, i](CCmdUI* ui) {
      // Showing an empty memory makes no sense, so the item is enabled once the memory holds
      // values.
      ui->Enable(MemoryUsed(i));
      ui->SetCheck(m_records[i].visible);
    });
  }
  MapCommand(ID_SPECTRUM_FIND_PEAK, [this] {
    FindPeakMarker();
    Redraw();
  });
  MapCommand(ID_SPECTRUM_BACK, [this] {
    StepBack();
    Analyse();
    Redraw();
  });
  MapCommand(ID_SPECTRUM_UP, [this] {
    CQuorvaneDoc* doc = GetActiveDoc();
    if (!doc)
      return;
    // The document is needed here for its length. At the end of the file StepUp leaves the
    // position alone and the same place is analysed again.
    StepUp(doc->m_Wave.GetFrameCount());
    Analyse();
    Redraw();
  });
  MapCommand(ID_SPECTRUM_ZOOM_IN, [this] {
    if (ZoomIn())
      Redraw();
  });
  MapCommand(ID_SPECTRUM_ZOOM_OUT, [this] {
    ZoomOut();
    Redraw();
  });
  MapCommand(ID_SPECTRUM_NOTES_GRID, [this] {
    m_bNotesGrid = !m_bNotesGrid;
    Redraw();
  });
  MapUpdate(ID_SPECTRUM_NOTES_GRID, [this](CCmdUI* ui) {
    ui->Enable();
    ui->SetCheck(m_bNotesGrid);
  });
}

// Turns the last dot into an underscore so the old extension does not pass for the file's suffix:
// "song.wav" becomes "song_wav", and the dialog then adds "fft" or "txt". Empty without an active
// document.
QString CFrequencyEditorView::ProposedName() const
{
  CWave* wave = GetWave();
  if (!wave)
    return {};
  QString name = QFileInfo(QString::fromLocal8Bit(wave->GetFileName())).fileName();
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0)
    name[dot] = QLatin1Char('_');
  return name;
}

// Loads the file into the current record, so it takes the place of the last analysis, and the next
// analysis replaces it in turn.
bool CFrequencyEditorView::OpenFftFile(const QString& path)
{
  FILE* fp = std::fopen(path.toLocal8Bit().constData(), "rb");
  const bool ok = fp && LoadFft(m_records[kCurrent], fp);
  if (fp)
    std::fclose(fp);
  if (!ok) {
    UnableToOpen();
    return false;
  }
  // The view is set to the whole band of the loaded file. The limits are applied afterwards
  // because the file may hold values outside them: a start of 0, for example, becomes 0.001.
  m_dViewStart = m_records[kCurrent].freqStart;
  m_dViewStop = m_records[kCurrent].freqStop;
  ClampViewRange();
  Redraw();
  return true;
}

bool CFrequencyEditorView::SaveFftFile(const QString& path)
{
  // Failing to open, write or commit leads to the same message and a false return.
  if (!WriteFile(path, SaveFft, m_records[kCurrent])) {
    UnableToOpen();
    return false;
  }
  return true;
}

bool CFrequencyEditorView::ExportTextFile(const QString& path)
{
  if (!WriteFile(path, ExportSpectrumText, m_records[kCurrent])) {
    UnableToOpen();
    return false;
  }
  return true;
}

void CFrequencyEditorView::OnFileOpen()
{
  const QString path = RunFileDialog(this, false, kFftFilter, QStringLiteral("fft"), {});
  if (!path.isEmpty())
    OpenFftFile(path);
}

void CFrequencyEditorView::OnFileSaveAs()
{
  if (!GetActiveDoc())
    return;
  const QString path = RunFileDialog(this, true, kFftFilter, QStringLiteral("fft"), ProposedName());
  if (!path.isEmpty())
    SaveFftFile(path);
}

void CFrequencyEditorView::OnExportText()
{
  if (!GetActiveDoc())
    return;
  const QString path = RunFileDialog(this, true, kTextFilter, QStringLiteral("txt"), ProposedName());
  if (!path.isEmpty())
    ExportTextFile(path);
}

// --- Painting ------------------------------------------------------------------

void CFrequencyEditorView::DrawAll(QImage& image)
{
  PaintSpectrumPicture(image, *this);
  // Set along with the picture, so a marker moved by Find Peak also reaches the status display.
  m_pFrame->SetStatusFrequency(m_dMarkerFreq);
}

void CFrequencyEditorView::RenderNow()
{
  // At least one pixel each way, since a QImage with a zero dimension is null and cannot be
  // painted on. A 600 by 400 widget with a 15 pixel scroll bar gives 600 by 385.
  const int w = std::max(width(), 1);
  const int h = std::max(height() - m_pScrollBar->height(), 1);
  if (m_BackBuffer.size() != QSize(w, h)) {
    m_BackBuffer = QImage(w, h, QImage::Format_RGB32);
    m_bDirty = true;
  }
  // Must come before DrawAll, because the frequency mapping is based on the client size.
  SetClientSize(w, h);
  if (m_bDirty)
    DrawAll(m_BackBuffer);
  m_bDirty = false;
}

void CFrequencyEditorView::paintEvent(QPaintEvent*)
{
  RenderNow();
  QPainter painter(this);
  painter.drawImage(0, 0, m_BackBuffer);
}

void CFrequencyEditorView::resizeEvent(QResizeEvent*)
{
  const int h = m_pScrollBar->sizeHint().height();
  m_pScrollBar->setGeometry(0, height() - h, width(), h);
  // Dropping the image makes the size test in RenderNow fail, so the next paint allocates a new
  // one.
  m_BackBuffer = QImage();
  // Set here as well as in RenderNow so that mouse positions map correctly before the next paint.
  SetClientSize(width(), height() - h);
  m_bDirty = true;
}

// --- Input -----------------------------------------------------------------------

void CFrequencyEditorView::mousePressEvent(QMouseEvent* event)
{
  if (event->button() != Qt::LeftButton)
    return;
  const int x = static_cast<int>(event->position().x());
  SetMarkerAt(x);
  m_pFrame->SetStatusFrequency(m_dMarkerFreq);
  Redraw();
  const int markerX = FreqToX(m_dMarkerFreq);
  // The marker is mapped back to a pixel, and dragging starts if that is close to the click. For a
  // marker at 440 this means x from 436 to 445. A click far left of a linear axis can give a
  // frequency below 0, which maps to pixel 0 and starts no drag.
  m_bDragging = NearMarker(x, markerX);
}

void CFrequencyEditorView::mouseMoveEvent(QMouseEvent* event)
{
  const int x = static_cast<int>(event->position().x());
  const int markerX = FreqToX(m_dMarkerFreq);
  // Needs the left button alone and no modifier key. Pressing another button suspends the drag
  // without ending it; a release of any button ends it.
  if (event->buttons() == Qt::LeftButton && event->modifiers() == Qt::NoModifier && m_bDragging) {
    SetMarkerAt(x);
    // On a linear axis, dragging into the left margin extrapolates below 0 Hz, which cannot be
    // mapped to a pixel position.
    if (m_dMarkerFreq < 0.0)
      m_dMarkerFreq = 0.001;
    Redraw();
  }
  setCursor(NearMarker(x, markerX) ? Qt::SizeHorCursor : Qt::ArrowCursor);
}

void CFrequencyEditorView::mouseReleaseEvent(QMouseEvent*)
{
  m_bDragging = false;
}

void CFrequencyEditorView::wheelEvent(QWheelEvent* event)
{
  if (event->angleDelta().y() < 1) {
    ZoomOut();
    // Zooming centres on the marker, not on the mouse pointer. ZoomIn returns false when the view
    // is already too narrow, and nothing needs drawing then.
    Redraw();
  } else if (ZoomIn()) {
    Redraw();
  }
}

bool CFrequencyEditorView::event(QEvent* event)
{
  // Every key goes to the view: no shortcut or accelerator acts while it
  // has the focus.
  if (event->type() == QEvent::ShortcutOverride) {
    // Accepting the override makes Qt deliver the key as a normal press, which keyPressEvent then
    // handles.
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

void CFrequencyEditorView::keyPressEvent(QKeyEvent* event)
{
  unsigned id = 0;
  switch (event->key()) {
  case Qt::Key_Left:
    id = ID_SPECTRUM_BACK;
    break;
  case Qt::Key_Up:
    id = ID_SPECTRUM_ZOOM_IN;
    break;
  case Qt::Key_Right:
    id = ID_SPECTRUM_UP;
    break;
  case Qt::Key_Down:
    id = ID_SPECTRUM_ZOOM_OUT;
    break;
  default:
    break;
  }
  // Arrow keys go through the command map, so they run the same handlers as the menu: left and
  // right move through the sound, up and down zoom.
  if (id)
    OnCmdMsg(id, EPhase::Execute, nullptr);
  // Accepted even when no command matches, so unused keys do not travel on to the parent widget.
  event->accept();
}
