#pragma once

// CProgressDlg: the captionless progress window of long operations (load,
// save, export, conversions). The caller creates it modeless with the main
// window as parent, installs {ProgressCallback, dialog} as the progress
// callback of the object doing the work, and destroys it when the work
// ends. No message loop runs meanwhile, so the bar repaints itself when its
// value changes.
//
// Thread: UI only (the long operations run on the UI thread).

#include <QDialog>
#include <functional>

#include "platform/Progress.h"

class QProgressBar;
class QPushButton;

class CProgressDlg : public QDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 210;
  static constexpr unsigned kBarId = 1117;

  explicit CProgressDlg(QWidget* parent = nullptr);
  ~CProgressDlg() override;

  // Shows the dialog, horizontally centred on its parent with its top edge
  // at the parent's vertical middle, and paints it at once.
  bool Create();
  QProgressBar* GetBar() const { return m_pBar; }
  // A Cancel button under the bar (id IDCANCEL) that calls onCancel and
  // then greys itself; for work that can stop half-way.
  void AddCancel(std::function<void()> onCancel);
  QPushButton* GetCancelButton() const { return m_pCancel; }
  // The pair to install on a CWave or a codec object.
  ::ProgressCallback Callback() { return {&CProgressDlg::ProgressCallback, this}; }

  // Sets the bar of the dialog (context) to fraction x 100, truncated toward
  // zero; the bar keeps the value within 0..100. A fraction that is not a
  // number counts as 0.
  static void ProgressCallback(float fraction, void* context);
  // fraction x 100 truncated toward zero, limited to the int range; 0 for
  // a fraction that is not a number.
  static int PercentOf(float fraction);

private:
  void PlaceOnParent();

  QProgressBar* m_pBar;
  QPushButton* m_pCancel = nullptr;
};
