#pragma once

// CChildFrame: the MDI child window of one document. Around the waveform
// view it carries the time ruler across its top, the channel (dB) bar down
// its left side and a status bar of eight panes describing the sound and
// the editor: the message pane (load and save times, History labels), bits,
// channels, rate, the selection, its length, the cursor and the zoom. Times
// are formatted by the time ruler's formatter at the frame's sample rate in
// the user's time format, negative values by their absolute value.
//
// Activating (or deactivating) the frame makes its document the main
// frame's active document. With the MaximizedChild option on, a new frame
// is shown maximized.
//
// Thread: UI only.

#include <array>
#include <cstdint>

#include "framework/MDIChildWnd.h"

class CDBBar;
class CMainFrameHost;
class CQuorvaneDoc;
class CQuorvaneView;
class CTimeRulerBar;
class QLabel;
class QStatusBar;

class CChildFrame : public CMDIChildWnd {
  Q_OBJECT

public:
  static constexpr int kPanes = 8;
  // The panes' indicator texts: each sets its pane's width.
  static constexpr std::array<const char*, kPanes> kIndicators = {"",
                                                                  "16 bit",
                                                                  "MONO    ",
                                                                  "44100 Hz  ",
                                                                  "000000000000000000000000",
                                                                  "00000000000000",
                                                                  "000000000000",
                                                                  "0000000000"};
  static constexpr unsigned kTimeRulerId = 139;
  static constexpr unsigned kDBBarId = 0xE805;
  static constexpr unsigned kStatusBarId = 0xE801;

  CChildFrame();
  ~CChildFrame() override;

  // Puts the view between the bars.
  void SetView(CView* view) override;
  void ActivateFrame(int showCommand = -1) override;

  // A hidden frame is laid out only when it is shown; the loader needs the
  // view's size before that.
  void LayOutBeforeShow();

  CQuorvaneView* GetQuorvaneView() const;
  CQuorvaneDoc* GetQuorvaneDocument() const;

  // --- Status panes ------------------------------------------------------------
  // Sets a pane's text (nothing when the status bar or the pane is missing).
  void SetPaneText(int pane, const QString& text);
  QString GetPaneText(int pane) const;
  void SetBitsPane(int bits);
  void SetChannelsPane(int channels);
  // Also the rate every time text of this frame uses.
  void SetRatePane(int rate);
  void SetSelectionPane(int start, int stop);
  void SetPositionPane(int frame);
  void SetZoomPane(int zoom);
  // A frame count or position as the panes show it.
  QString FormatTime(int64_t frames) const;

  // --- Bars ------------------------------------------------------------------------
  void SetChannelBarInfo(int channels, int viewHeight, int ampZoom);
  void SetTimeRulerRange(int selStart, int selStop, int frames, int firstFrame, int zoom, int viewWidth);
  CDBBar* GetDBBar() const { return m_wndDBBar; }
  CTimeRulerBar* GetTimeRuler() const { return m_wndTimeRuler; }
  QStatusBar* GetStatusBar() const { return m_wndStatusBar; }

  // --- Fields ---------------------------------------------------------------------
  CDBBar* m_wndDBBar = nullptr;
  QStatusBar* m_wndStatusBar = nullptr;
  CTimeRulerBar* m_wndTimeRuler = nullptr;
  CMainFrameHost* m_pMainFrame = nullptr;
  int32_t m_nSampleRate = 44100;

private:
  void OnActivationChanged();
  // The channel bar's right click: its menu, on this frame's view.
  void OnChannelMenu(const QPoint& globalPosition);

  std::array<QLabel*, kPanes> m_Panes{};
};
