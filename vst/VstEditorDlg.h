#pragma once

// CVstEditorDlg: the modeless window one plug-in's editor lives in. Its
// client is a native child widget whose X11 window is the parent the
// editor opens into; the rack sizes the client to the editor's rectangle.
// The close box only hides the window ("View" shows it again); the rack
// closes the editor before it deletes the window.
//
// Thread: UI only.

#include <QDialog>

#include "vst/RackModel.h"

class CVstEditorDlg : public QDialog, public IVstEditorWindow {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 130;
  static constexpr unsigned kIconId = 148;

  explicit CVstEditorDlg(QWidget* parent = nullptr);
  ~CVstEditorDlg() override;

  // True when editors can be shown on this window system (X11 only).
  static bool CanHostEditors();

  QWidget* Client() const { return m_pClient; }

  void* NativeParent() override;
  bool ResizeClient(int width, int height) override;
  void SetTitle(const std::string& title) override;
  void ShowFront() override;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  QWidget* m_pClient;
};
