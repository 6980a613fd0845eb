#pragma once

// The sonogram window: CSonogramView shows the engine's picture scaled
// smoothly beside its frequency axis; CSonogramFrm holds it with menu 147,
// toolbar 239 and a status bar. The picture renders only when it is
// missing (opening, configuration, saturation, mode or strip change);
// resizing only scales it.
// Thread: UI only.

#include <QWidget>

#include "analysis/Sonogram.h"
#include "framework/CmdTarget.h"
#include "framework/FrameWnd.h"

class CSonogramView : public QWidget, public CCmdTarget {
  Q_OBJECT

public:
  explicit CSonogramView(QWidget* parent = nullptr);
  ~CSonogramView() override;

  bool SetSample(CWave* wave, int start, int end) { return m_Engine.SetSample(wave, start, end); }
  // Drops the picture, sets the frame's title and repaints.
  void Rebuild();
  void LoadSettings();
  void SaveSettings() const;
  void OnConfiguration();

  CSonogram& GetEngine() { return m_Engine; }
  // The picture as shown (axis and scaled image), for tests.
  QImage GetImage() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void EnsureImage();
  CSonogram m_Engine;
  QImage m_Image;
  bool m_bReported = false;
};

class CSonogramFrm : public CFrameWnd {
  Q_OBJECT

public:
  explicit CSonogramFrm(QWidget* parent = nullptr);
  ~CSonogramFrm() override;

  CSonogramView* GetView() const { return m_pView; }
  // Menu, toolbar, status bar; the view's settings and first render.
  bool LoadFrame();
  bool OnCmdMsg(unsigned id, EPhase phase, CCmdUI* pCmdUI) override;

private:
  CSonogramView* m_pView;
};
