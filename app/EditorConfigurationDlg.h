#pragma once

// CEditorConfigurationDlg (Options > Editor configuration): the default
// folders, the shown skin file, twelve switches and four numbers. The
// caller fills the members, runs the dialog and on IDOK copies them back;
// OK checks the four numbers and keeps the dialog open with its message
// when one is out of range. The folders change only through their "..."
// buttons; their edits are read-only.
//
// Thread: UI only.

#include <array>
#include <cstdint>
#include <string>

#include "framework/Dialog.h"

class QCheckBox;
class QLineEdit;

class CEditorConfigurationDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 181;
  static constexpr unsigned kResetId = 3;
  static constexpr unsigned kVstBrowseId = 1010;
  static constexpr unsigned kSoundBrowseId = 1011;
  static constexpr unsigned kSorBrowseId = 1012;
  static constexpr unsigned kSoundPathId = 1084;
  static constexpr unsigned kVstPathId = 1085;
  static constexpr unsigned kGridLineId = 1086;
  static constexpr unsigned kOutOfWaveId = 1087;
  static constexpr unsigned kForwardRewindId = 1088;
  static constexpr unsigned kSorPathId = 1089;
  static constexpr unsigned kSkinPathId = 1090;
  static constexpr unsigned kVstTempoId = 1091;
  // Numbers are read from at most this many characters.
  static constexpr int kMaxText = 256;

  explicit CEditorConfigurationDlg(QWidget* parent = nullptr);

  // Shows the members in the controls.
  void ShowValues();
  // The folder picker; true with the chosen folder in path.
  bool BrowseFolder(std::string& path);

  std::string m_szVstPath = "c:\\";
  std::string m_szSorPath = "c:\\";
  std::string m_szSoundPath = "c:\\";
  std::string m_szSkinPath = "c:\\";
  uint8_t m_bReminderOnClose = 1;
  uint8_t m_bAlwaysNewForRecord = 0;
  uint8_t m_bPopupMenuRightClick = 0;
  int32_t m_nForwardRewindSpeed = 4;
  int32_t m_nOutOfWaveSpeed = 20;
  int32_t m_nGridLineNumber = 4;
  uint8_t m_bScrollSample = 1;
  uint8_t m_bMultimediaKey = 1;
  uint8_t m_bMaximized = 0;
  uint8_t m_bDisableProcessAfterApply = 0;
  uint8_t m_bSnapToZeroCrossing = 0;
  uint8_t m_bLastOpenedFiles = 1;
  uint8_t m_bPasteReplace = 1;
  uint8_t m_bZoomAtMousePointer = 0;
  float m_fVstTempo = 125.0f;
  uint8_t m_bAutoCheckForUpdate = 1;
  uint8_t m_bKeepRecFiles = 0;

protected:
  void OnInitDialog() override;
  bool OnOK() override;

private:
  struct CSwitch {
    unsigned nId;
    uint8_t CEditorConfigurationDlg::*pMember;
    const char* pszText;
    // Clicks toggle the member, or (false) set it to the box's state.
    bool bToggles;
  };
  static const std::array<CSwitch, 13> kSwitches;

  void OnReset();
  QLineEdit* Edit(unsigned id) const;
};
