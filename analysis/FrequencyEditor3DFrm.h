#pragma once

// The 3D spectrum window: C3DFrequencyEditorWnd draws the engine's surfaces
// with OpenGL 1.1 vertex arrays on a QOpenGLWidget (compatibility profile,
// RGBA 8-8-8, depth 16, double buffer), turned with the mouse and moved
// with the wheel and the toolbar; C3DFrequencyEditorFrm holds it with menu
// 148, toolbar 228 and a status bar showing the distance ("1:%1.1f").
// Thread: UI only.

#include <QOpenGLWidget>

#include "analysis/Spectrum3D.h"
#include "framework/CmdTarget.h"
#include "framework/FrameWnd.h"

class QLabel;
class QSurfaceFormat;

class C3DFrequencyEditorWnd : public QOpenGLWidget, public CCmdTarget {
  Q_OBJECT

public:
  static QSurfaceFormat GetGLFormat();
  // True when a context of that format can be made current here; the
  // launcher asks before it builds a window.
  static bool CanCreateContext();

  explicit C3DFrequencyEditorWnd(QWidget* parent = nullptr);
  ~C3DFrequencyEditorWnd() override;

  bool SetSource(CWave* wave, int start, int end) { return m_Engine.SetSource(wave, start, end); }
  // Heights and surfaces again; "Memory allocation error" keeps the old.
  void ComputeSpectra();
  void LoadSettings();
  void SaveSettings() const;
  void OnConfiguration();
  C3DSpectrum& GetEngine() { return m_Engine; }
  const Spectrum3DMesh& GetMesh() const { return m_Mesh; }
  // Draws each strip with glBegin/glEnd instead of the arrays: the same
  // picture, much slower; kept to check the arrays against.
  void SetImmediateMode(bool on)
  {
    m_bImmediate = on;
    update();
  }

signals:
  void distanceChanged(float distance);

protected:
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void DrawScene();
  void DrawImmediate();
  bool m_bImmediate = false;
  C3DSpectrum m_Engine;
  Spectrum3DMesh m_Mesh;
};

class C3DFrequencyEditorFrm : public CFrameWnd {
  Q_OBJECT

public:
  explicit C3DFrequencyEditorFrm(QWidget* parent = nullptr);
  ~C3DFrequencyEditorFrm() override;

  C3DFrequencyEditorWnd* GetView() const { return m_pView; }
  bool LoadFrame();
  void SetStatusDistance(float distance);
  QString GetStatusText() const;
  bool OnCmdMsg(unsigned id, EPhase phase, CCmdUI* pCmdUI) override;

private:
  C3DFrequencyEditorWnd* m_pView;
  QLabel* m_pDistance = nullptr;
};
