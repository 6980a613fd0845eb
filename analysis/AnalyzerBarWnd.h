#pragma once

// The four live analysis bars of the main window as dialog bars (RMS 263,
// spectrum 264, scope 265, panning 266). Each holds its computing half
// (analysis/AnalyzerBars.h) and paints it: a back buffer of the client
// size, rebuilt when the size changes, filled with the background colour
// and framed, the bar's picture drawn through the device context in the
// Tahoma 8-point font, then copied to the window in one operation.
//
// The bars get their blocks on the UI thread: the main frame's timer runs
// Process over the analysis ring (FeedAnalyzerBars) and then asks each bar
// to Refresh, which repaints a bar whose picture data changed. Docked, a
// bar always asks for its width × height.
//
// Thread: UI only.

#include <QImage>
#include <QWidget>
#include <memory>

#include "analysis/AnalyzerBars.h"
#include "framework/DialogBar.h"

class CAnalyzerBarView;

class CAnalyzerBarWnd : public CDialogBar {
  Q_OBJECT

public:
  // The bar of a template (263 to 266), or null for another id.
  static CAnalyzerBarWnd* Make(unsigned templateId, QWidget* parent = nullptr);
  CAnalyzerBarWnd(std::unique_ptr<CAnalyzerBar> bar, const QString& title, QWidget* parent = nullptr);
  ~CAnalyzerBarWnd() override;

  CAnalyzerBar& GetBar() { return *m_pBar; }
  const CAnalyzerBar& GetBar() const { return *m_pBar; }
  void SetSampleRate(int rate) { m_pBar->SetSampleRate(rate); }
  // Repaints when the bar refreshed since the last call; true then.
  bool Refresh();
  // The drawing area (the bar's width × height).
  QWidget* GetView() const;
  // The back buffer as the last paint left it (null before the first).
  const QImage& GetBackBuffer() const;
  // Paints the bar's picture for a client of w × h into image, as the
  // paint does. Thread: UI only
  static void PaintBar(const CAnalyzerBar& bar, QImage& image);
  // Paints so far.
  uint64_t GetPaintCount() const;

protected:
  bool OnInitDialogBar(QWidget* form) override;

private:
  std::unique_ptr<CAnalyzerBar> m_pBar;
  CAnalyzerBarView* m_pView = nullptr;
  uint64_t m_nShownUpdate = 0;
};

// The drawing area of a bar.
class CAnalyzerBarView : public QWidget {
  Q_OBJECT

public:
  static constexpr int kMinimumWidth = 16;
  CAnalyzerBarView(const CAnalyzerBar& bar, QWidget* parent);
  QSize sizeHint() const override;
  const QImage& GetBackBuffer() const { return m_BackBuffer; }
  uint64_t GetPaintCount() const { return m_nPaints; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  const CAnalyzerBar& m_Bar;
  QImage m_BackBuffer;
  uint64_t m_nPaints = 0;
};
