#pragma once

// CFrequencyEditorView: the spectrum analysis window's view. It inherits
// the window's state and rules (CFrequencyEditorState) and adds the
// widget: the picture painted into a QImage back buffer through the
// document's device context, redrawn only when dirty and remade after a
// resize; the horizontal scroll bar (0 .. 2000); marker clicks and drags,
// the wheel and the arrow keys; the 50 ms auto-refresh timer; the view's
// commands; and the active document, read through the main frame's
// active-document slot at every computation, so the window follows
// whatever document is active.
//
// Thread: UI only.

#include <QImage>
#include <QWidget>

#include "analysis/FrequencyEditorState.h"
#include "framework/CmdTarget.h"

class CFrequencyEditorFrm;
class CQuorvaneDoc;
class CWave;
class QScrollBar;
class QTimer;

class CFrequencyEditorView : public QWidget, public CCmdTarget, public CFrequencyEditorState {
  Q_OBJECT

public:
  static constexpr int kTimerId = 10158;
  static constexpr int kTimerPeriodMs = 50;

  explicit CFrequencyEditorView(CFrequencyEditorFrm* frame, QWidget* parent = nullptr);
  ~CFrequencyEditorView() override;

  // The main frame's active-document slot; the analysis starts at that
  // document's cursor.
  void SetDocumentLink(CQuorvaneDoc** slot);
  // Called once the frame made the view: settings, band, first spectrum.
  void OnCreate();
  CQuorvaneDoc* GetActiveDoc() const { return m_ppActiveDoc ? *m_ppActiveDoc : nullptr; }
  // The active document's sound, or null.
  CWave* GetWave() const;

  void Analyse();
  void Refresh() { Analyse(); }
  // Marks the back buffer dirty, repaints and updates the scroll bar.
  void Redraw();
  void UpdateScrollBar();
  // The back buffer as last painted (for the frame's tests and screenshot).
  const QImage& BackBuffer() const { return m_BackBuffer; }
  // Paints the back buffer now when it is dirty.
  void RenderNow();
  QScrollBar* ScrollBar() const { return m_pScrollBar; }
  bool IsTimerRunning() const;
  // One auto-refresh tick.
  void OnTimer();

  // Settings through the application profile.
  void SaveSettings() const;

  // The file commands with a given path (the dialogs' second half).
  bool OpenFftFile(const QString& path);
  bool SaveFftFile(const QString& path);
  bool ExportTextFile(const QString& path);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

private:
  void MapCommands();
  void OnScroll(int action);
  void Memorize(int i);
  void OnFileOpen();
  void OnFileSaveAs();
  void OnExportText();
  void DrawAll(QImage& image);
  QString ProposedName() const;

  CFrequencyEditorFrm* m_pFrame;
  CQuorvaneDoc** m_ppActiveDoc = nullptr;
  QScrollBar* m_pScrollBar;
  QTimer* m_pTimer;
  QImage m_BackBuffer;
};
