#pragma once

// CFrequencyEditorFrm: the spectrum analysis window, a top-level frame
// (menu 143, toolbar 234, a status bar with the marker frequency) around
// one CFrequencyEditorView. Every command goes to the view first, then to
// the frame (configuration, custom level, close). The frame deletes itself
// when closed, and is closed with the main frame: it is never left
// pointing at a main frame that no longer exists.
//
// Open(host) is what the document's Tools > Spectrum analysis does.
//
// Thread: UI only.

#include "framework/FrameWnd.h"

class CFrequencyEditorView;
class CMainFrameHost;
class CQuorvaneDoc;
class QLabel;

class CFrequencyEditorFrm : public CFrameWnd {
  Q_OBJECT

public:
  CFrequencyEditorFrm();
  ~CFrequencyEditorFrm() override;

  // A new window on the main frame's active-document slot, shown.
  static CFrequencyEditorFrm* Open(CMainFrameHost* host);

  CFrequencyEditorView* GetView() const { return m_pView; }
  // Pane 1: "%2.2f Hz".
  void SetStatusFrequency(double hz);
  QString StatusFrequencyText() const;

  bool OnCmdMsg(unsigned id, EPhase phase, CCmdUI* pCmdUI) override;

  // The frame commands.
  void OnConfiguration();
  void OnCustomLevel();

protected:
  void focusInEvent(QFocusEvent* event) override;

private:
  CFrequencyEditorView* m_pView;
  QLabel* m_pFrequencyPane;
};
