#pragma once

// CAudioOutRoutingDlg: which channel of the playing sample (or none) each
// output channel of the current driver plays. The caller sets the channel
// count and names, the device name and the routes, runs the dialog and
// reads m_nRoutes back on OK. At most 16 output channels are shown.
//
// Thread: UI only.

#include <array>
#include <string>

#include "framework/Dialog.h"

class QLineEdit;
class QListWidget;

class CAudioOutRoutingDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 165;
  static constexpr unsigned kSampleChannelsId = 1069;
  static constexpr unsigned kDeviceNameId = 1071;
  static constexpr unsigned kOutputChannelsId = 1068;
  static constexpr unsigned kResetId = 3;
  static constexpr int kChannels = 16;
  static constexpr int kNameLength = 256;
  // The last item of the sample channel list.
  static constexpr int kNoneItem = 16;

  explicit CAudioOutRoutingDlg(QWidget* parent = nullptr);
  ~CAudioOutRoutingDlg() override;

  int m_nChannelCount = 0; // output channels shown, at most kChannels
  std::array<std::string, kChannels> m_szChannelNames;
  std::string m_szDeviceName;
  std::array<int, kChannels> m_nRoutes;

  // Every route none, then output 0 plays channel 0 and output 1 channel 1.
  void OnReset();

protected:
  void OnInitDialog() override;

private:
  void ShowRoute();

  QListWidget* m_pSampleChannels;
  QLineEdit* m_pDeviceName;
  QListWidget* m_pOutputChannels;
};
