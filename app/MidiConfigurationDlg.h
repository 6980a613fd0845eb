#pragma once

// CMidiConfigurationDlg (template 164 "Midi configuration"): which MIDI
// sources are open and which controller number drives each command. The
// caller fills the device names and open flags and adds the command rows,
// runs the dialog and, on OK, reads the flags and the numbers back. OK
// refuses a number outside 0..255 with a message and selects its row.
//
// Thread: UI only.

#include <array>
#include <string>
#include <vector>

#include "framework/Dialog.h"

class QComboBox;
class QLineEdit;
class QListWidget;

class CMidiConfigurationDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 164;
  static constexpr unsigned kDeviceListId = 1067;
  static constexpr unsigned kCommandComboId = 1121;
  static constexpr unsigned kCodeEditId = 1120;
  static constexpr unsigned kResetId = 3;
  static constexpr int kDevices = 16;
  static constexpr int kNameLength = 256;
  static constexpr int kMaxCommands = 256;

  explicit CMidiConfigurationDlg(QWidget* parent = nullptr);
  ~CMidiConfigurationDlg() override;

  std::array<std::string, kDevices> m_szDeviceNames;
  std::array<bool, kDevices> m_bOpen{};
  int m_nDeviceCount = 0;

  // False when 256 rows exist, the name is null or the number negative.
  bool AddCommand(const char* name, int number);
  // The row's number, 0 outside the rows.
  int GetCommandNumber(int k) const;
  int GetCommandCount() const { return static_cast<int>(m_Commands.size()); }

  // Every device deselected, the numbers back to their defaults, row 0
  // selected.
  void OnReset();

protected:
  void OnInitDialog() override;
  bool OnOK() override;

private:
  struct Row {
    int nNumber;
    std::string strName;
  };
  // "%d" of the selected row's number, "?" without a selection.
  void UpdateCodeEdit();
  void SelectRow(int k);

  std::vector<Row> m_Commands;
  QListWidget* m_pDevices;
  QComboBox* m_pCommands;
  QLineEdit* m_pCode;
  bool m_bShowingCode = false;
};
