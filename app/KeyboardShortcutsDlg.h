#pragma once

// CKeyboardShortcutsDlg (Options > Keyboard shortcuts, caption "Keyboard
// shorcuts"): the 49 commands whose key may change, and the key and Alt,
// Control and Shift of the selected one's first entry in a working copy of
// the frame's accelerator table. "Next key typed" captures the next key
// press (Escape, Return, Tab and Shift+Tab too; a modifier alone is not a
// key). The key shown in the decimal field and the checked modifiers are
// applied to the entry after each capture and each check box click; a
// number typed there that is no key code is not applied.
//
// Thread: UI only.

#include <vector>

#include "app/Accelerator.h"
#include "framework/Dialog.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class CKeyboardShortcutsDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 260;
  static constexpr unsigned kAltId = 1195;
  static constexpr unsigned kControlId = 1196;
  static constexpr unsigned kShiftId = 1197;
  static constexpr unsigned kDecimalId = 1198;
  static constexpr unsigned kListId = 1199;
  static constexpr unsigned kCaptureId = 1200;
  static constexpr unsigned kCharId = 1201;
  static constexpr unsigned kHexId = 1203;

  CKeyboardShortcutsDlg(std::vector<CShortcutCommand> commands, std::vector<res::ACCEL>& table,
                        QWidget* parent = nullptr);

  bool IsCapturing() const { return m_bCapture; }
  // Shows the selected command's first entry.
  void ShowSelection();
  // Applies the decimal field and the check boxes to the selected entry.
  void ApplyKey();

  std::vector<CShortcutCommand> m_Commands;
  std::vector<res::ACCEL>& m_Table;

protected:
  void OnInitDialog() override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Takes a key press while capture is armed; true when it was taken.
  bool Capture(QEvent* event);
  void ShowKey(int key);
  int SelectedEntry() const;

  bool m_bCapture = false;
  QListWidget* m_pList;
  QCheckBox* m_pAlt;
  QCheckBox* m_pControl;
  QCheckBox* m_pShift;
  QLineEdit* m_pChar;
  QLineEdit* m_pHex;
  QLineEdit* m_pDecimal;
  QPushButton* m_pCapture;
};
