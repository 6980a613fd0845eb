/*
 * Draws the engine's 3D spectrum surfaces in an OpenGL widget and wraps it in a frame with a menu,
 * a toolbar and a distance readout. View angles, offsets, distance and settings live in m_Engine,
 * while m_Mesh is a snapshot built from it. Changed heights or colours therefore need BuildMesh
 * before a repaint shows them, whereas turning and zooming only alter the matrices set in paintGL.
 * Zoom changes reach the status bar through distanceChanged.
 */
#include "analysis/FrequencyEditor3DFrm.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QStatusBar>
#include <QSurfaceFormat>
#include <QWheelEvent>

#include "analysis/AnalysisSettings.h"
#include "analysis/SonogramConfigDlg.h"
#include "framework/MessageBox.h"
#include "framework/WinApp.h"
#include "platform/Numbers.h"
#include "res/CommandIds.h"
#include "res/Resource.h"

QSurfaceFormat C3DFrequencyEditorWnd::GetGLFormat()
{
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  // The drawing here uses matrix stacks, glBegin and client arrays, which a core profile does not
  // have.
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setRedBufferSize(8);
  format.setGreenBufferSize(8);
  format.setBlueBufferSize(8);
  format.setDepthBufferSize(16);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  return format;
}

// Tries a throwaway context on an off-screen surface with the widget's own format, because only
// making it current shows that the format works. The surface has to be created on the GUI thread.
bool C3DFrequencyEditorWnd::CanCreateContext()
{
  QOffscreenSurface surface;
  surface.setFormat(GetGLFormat());
  surface.create();
  if (!surface.isValid()) return false;
  QOpenGLContext context;
  context.setFormat(GetGLFormat());
  if (!context.create()) return false;
  const bool current = context.makeCurrent(&surface);
  if (current) context.doneCurrent();
  return current;
}

C3DFrequencyEditorWnd::C3DFrequencyEditorWnd(QWidget* parent) : QOpenGLWidget(parent)
{
  // Has to come before the widget is first shown, as its context is created then.
  setFormat(GetGLFormat());
  setFocusPolicy(Qt::StrongFocus);
  // Moves arrive without a button held as well; mouseMoveEvent passes them on with left false.
  setMouseTracking(true);
  setMinimumSize(160, 120);
  // Zooming leaves the mesh as it is, so a repaint is enough; the signal keeps the status text in
  // step.
  MapCommand(ID_3D_FARTHER, [this] {
    m_Engine.ZoomOut();
    update();
    emit distanceChanged(m_Engine.m_fDistance);
  });
  MapCommand(ID_3D_CLOSER, [this] {
    m_Engine.ZoomIn();
    update();
    emit distanceChanged(m_Engine.m_fDistance);
  });
  // Colours are stored per vertex in the mesh, so switching them rebuilds it, but the spectra need
  // no new computation.
  MapCommand(ID_3D_BLACK_WHITE, [this] {
    m_Engine.m_bBlackWhite = true;
    SaveSettings();
    m_Mesh = m_Engine.BuildMesh();
    update();
  });
  // This and the colour entry read the same flag in opposite senses, so exactly one of them is
  // checked.
  MapUpdate(ID_3D_BLACK_WHITE, [this](CCmdUI* ui) {
    ui->Enable();
    ui->SetCheck(m_Engine.m_bBlackWhite ? 1 : 0);
  });
  MapCommand(ID_3D_COLOR, [this] {
    m_Engine.m_bBlackWhite = false;
    SaveSettings();
    m_Mesh = m_Engine.BuildMesh();
    update();
  });
  MapUpdate(ID_3D_COLOR, [this](CCmdUI* ui) {
    ui->Enable();
    ui->SetCheck(m_Engine.m_bBlackWhite ? 0 : 1);
  });
}

C3DFrequencyEditorWnd::~C3DFrequencyEditorWnd() = default;

void C3DFrequencyEditorWnd::LoadSettings()
{
  if (CWinApp* app = AfxGetApp()) m_Engine.LoadSettings(app->GetProfile());
}

void C3DFrequencyEditorWnd::SaveSettings() const
{
  if (CWinApp* app = AfxGetApp()) m_Engine.SaveSettings(app->GetProfile());
}

// Only kDone replaces the mesh and the title. A memory error shows its message, any other result
// is silent, and in both cases the old mesh is drawn again.
void C3DFrequencyEditorWnd::ComputeSpectra()
{
  const C3DSpectrum::ComputeResult result = m_Engine.ComputeSpectra();
  if (result == C3DSpectrum::ComputeResult::kMemoryError) {
    AfxMessageBox(QString::fromUtf8(analysis::kMemoryError));
  } else if (result == C3DSpectrum::ComputeResult::kDone) {
    m_Mesh = m_Engine.BuildMesh();
    if (QWidget* frame = window()) frame->setWindowTitle(QString::fromStdString(m_Engine.GetTitle()));
  }
  update();
}

// The dialog works on the engine's own fields. They are saved before computing, so the choice is
// kept even if the computation runs out of memory.
void C3DFrequencyEditorWnd::OnConfiguration()
{
  if (!CSonogramConfigDlg::Edit(this, m_Engine.m_nFftSize, m_Engine.m_nSlices, m_Engine.m_nWindow)) return;
  SaveSettings();
  ComputeSpectra();
}

void C3DFrequencyEditorWnd::initializeGL()
{
  glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  glLineWidth(2.0f);
  glPointSize(3.0f);
}

void C3DFrequencyEditorWnd::resizeGL(int w, int h)
{
  // An empty size would divide by zero in the aspect ratio below.
  if (w < 1 || h < 1) return;
  const qreal ratio = devicePixelRatio();
  // Qt passes logical sizes, but the viewport counts device pixels: 640 x 480 at ratio 2 becomes
  // 1280 x 960. The aspect ratio is the same in either unit.
  glViewport(0, 0, static_cast<GLint>(w * ratio), static_cast<GLint>(h * ratio));
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, static_cast<double>(w) / static_cast<double>(h), 0.01, 1000.0);
  glMatrixMode(GL_MODELVIEW);
}

// Each call multiplies on the right, so the last one acts on the vertices first: the turn by
// m_fAngleY, then m_fAngleZ, then the two fixed turns, and finally the shift away from the eye.
// With both angles 0, the fixed turns make model z point up, y to the right and x towards the
// viewer. Changing the order changes the axes the mouse turns about.
void C3DFrequencyEditorWnd::paintGL()
{
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(m_Engine.m_fOffsetX, -m_Engine.m_fOffsetY, -m_Engine.m_fDistance);
  glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
  glRotatef(-90.0f, 0.0f, 0.0f, 1.0f);
  glRotatef(m_Engine.m_fAngleZ, 0.0f, 0.0f, 1.0f);
  glRotatef(m_Engine.m_fAngleY, 0.0f, 1.0f, 0.0f);
  DrawScene();
}

void C3DFrequencyEditorWnd::DrawScene()
{
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Three blue axis lines leave the corner (1, 0, 0): back to x = -1, across to y = 1 and up to z
  // = 1.
  glColor3f(0.0f, 0.0f, 1.0f);
  glBegin(GL_LINES);
  glVertex3f(1.0f, 0.0f, 0.0f);
  glVertex3f(-1.0f, 0.0f, 0.0f);
  glVertex3f(1.0f, 0.0f, 0.0f);
  glVertex3f(1.0f, 1.0f, 0.0f);
  glVertex3f(1.0f, 0.0f, 0.0f);
  glVertex3f(1.0f, 0.0f, 1.0f);
  glEnd();
  if (m_Mesh.vertices.empty()) return;  // axes only without heights
  if (m_bImmediate) {
    DrawImmediate();
    return;
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  // The arrays are read during glDrawArrays, so m_Mesh must not change before that call returns.
  // Stride 0 means tightly packed triples, and colours must hold as many floats as vertices.
  glVertexPointer(3, GL_FLOAT, 0, m_Mesh.vertices.data());
  glColorPointer(3, GL_FLOAT, 0, m_Mesh.colours.data());
  glDrawArrays(GL_TRIANGLES, 0, m_Mesh.GetVertexCount());
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void C3DFrequencyEditorWnd::DrawImmediate()
{
  // One four-vertex strip per cell, from the arrays' triangles (0 1 2)
  // and (2 1 3): corners 0, 1, 2 and 5.
  const std::vector<float>& v = m_Mesh.vertices;
  const std::vector<float>& c = m_Mesh.colours;
  // Two triangles of three xyz vertices take 18 floats, so 36 floats make cells 0 and 1, and
  // corner 5 starts at float 15 of its cell. The colour comes from the first vertex only, so the
  // picture matches the arrays when a cell's vertices share one colour.
  for (size_t cell = 0; cell * 18 < v.size(); ++cell) {
    const float* p = v.data() + cell * 18;
    glColor3f(c[cell * 18], c[cell * 18 + 1], c[cell * 18 + 2]);
    glBegin(GL_TRIANGLE_STRIP);
    for (int corner : {0, 1, 2, 5}) glVertex3f(p[corner * 3], p[corner * 3 + 1], p[corner * 3 + 2]);
    glEnd();
  }
}

void C3DFrequencyEditorWnd::mousePressEvent(QMouseEvent* event)
{
  // Gives the engine the position with the button down at once, before the pointer moves.
  mouseMoveEvent(event);
}

void C3DFrequencyEditorWnd::mouseMoveEvent(QMouseEvent* event)
{
  const bool left = event->buttons() & Qt::LeftButton;
  const QPoint p = event->position().toPoint();
  // Tracking sends moves constantly, so the old angles are kept to repaint only when one has
  // changed.
  const float z = m_Engine.m_fAngleZ, y = m_Engine.m_fAngleY;
  m_Engine.MouseMove(p.x(), p.y(), left);
  if (z != m_Engine.m_fAngleZ || y != m_Engine.m_fAngleY) update();
}

void C3DFrequencyEditorWnd::wheelEvent(QWheelEvent* event)
{
  m_Engine.Wheel(event->angleDelta().y());
  update();
  emit distanceChanged(m_Engine.m_fDistance);
  event->accept();
}

void C3DFrequencyEditorWnd::keyPressEvent(QKeyEvent* event)
{
  event->accept();  // the keyboard does nothing here
}

// Closing deletes the frame, so it must be created with new. The view is its child and goes with
// it.
C3DFrequencyEditorFrm::C3DFrequencyEditorFrm(QWidget* parent) : CFrameWnd(parent), m_pView(new C3DFrequencyEditorWnd(this))
{
  setObjectName(QStringLiteral("C3DFrequencyEditorFrm"));
  setAttribute(Qt::WA_DeleteOnClose);
  setCentralWidget(m_pView);
  resize(640, 480);
  connect(m_pView, &C3DFrequencyEditorWnd::distanceChanged, this, &C3DFrequencyEditorFrm::SetStatusDistance);
  MapCommand(ID_3D_CONFIGURATION, [this] { m_pView->OnConfiguration(); });
}

C3DFrequencyEditorFrm::~C3DFrequencyEditorFrm() = default;

// The settings are loaded before computing so that the first picture uses them. Neither step emits
// distanceChanged, so the status text is set by hand afterwards.
bool C3DFrequencyEditorFrm::LoadFrame()
{
  LoadMenu(IDR_3D_SPECTRUM_FRAME);
  if (QToolBar* bar = CreateToolBarFromResource(IDR_3D_SPECTRUM_TOOLBAR)) addToolBar(bar);
  m_pDistance = new QLabel(this);
  m_pDistance->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
  statusBar()->addPermanentWidget(m_pDistance);
  m_pView->LoadSettings();
  m_pView->ComputeSpectra();
  SetStatusDistance(m_pView->GetEngine().m_fDistance);
  m_pView->setFocus();
  return true;
}

void C3DFrequencyEditorFrm::SetStatusDistance(float distance)
{
  // The label does not exist before LoadFrame. A distance of 2.5 shows as "1:2.5".
  if (m_pDistance) m_pDistance->setText(QString::fromStdString(platform::FormatC("1:%1.1f", distance)));
}

QString C3DFrequencyEditorFrm::GetStatusText() const { return m_pDistance ? m_pDistance->text() : QString(); }

// The view's own command map is asked first, which is how the zoom and colour entries in the
// frame's menu and toolbar reach it.
bool C3DFrequencyEditorFrm::OnCmdMsg(unsigned id, EPhase phase, CCmdUI* pCmdUI)
{
  if (m_pView->CCmdTarget::OnCmdMsg(id, phase, pCmdUI)) return true;
  return CFrameWnd::OnCmdMsg(id, phase, pCmdUI);
}
