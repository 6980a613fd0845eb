#pragma once

// CScanFolderDlg: "Scan folder configuration", asked before a plug-in
// folder scan. The caller sets m_bSubdir, m_bVSTi, m_bAdd and m_strFolder
// (the plug-in folder, VSTPathOpen), runs it and reads them back on OK.
// The folder changes only through "Change", the folder browser; text typed
// into the "Path" edit is not read back.
//
// Thread: UI only.

#include <string>

#include "framework/Dialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

class CScanFolderDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 251;
  static constexpr unsigned kSubdirId = 1150;
  static constexpr unsigned kVstiId = 1151;
  static constexpr unsigned kAddId = 1152;
  static constexpr unsigned kPathId = 1153;
  static constexpr unsigned kChangeId = 1154;

  explicit CScanFolderDlg(QWidget* parent = nullptr);
  ~CScanFolderDlg() override;

  bool m_bSubdir = true;
  bool m_bVSTi = false;
  bool m_bAdd = false;
  std::string m_strFolder;

  // "Change": the folder browser titled "Choose your directory :"; a
  // chosen folder is kept and shown.
  void OnChange();

protected:
  void OnInitDialog() override;

private:
  QCheckBox* m_pSubdir;
  QCheckBox* m_pVsti;
  QCheckBox* m_pAdd;
  QLineEdit* m_pPath;
  QPushButton* m_pChange;
};
