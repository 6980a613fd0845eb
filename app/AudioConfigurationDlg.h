#pragma once

// CAudioConfigurationDlg: the output driver (ALSA wave-out or the JACK
// driver), output device, block length and rate, real-time resampling, and
// the input device, block length and rate. The caller fills the members
// and the two name lists, runs the dialog and reads the members back on OK.
//
// The output list shows the JACK names while "ASIO Driver" is checked,
// else the wave-out devices the system lists now; both device lists are
// refreshed every second (timer 123854) while the dialog is open, so a
// device that appears or goes away shows within a tick. What a combo
// shows is what OK stores: a block length not offered shows and stores
// "2048" (output) or "8192" (input).
//
// Thread: UI only.

#include <functional>
#include <string>
#include <vector>

#include "framework/Dialog.h"

class QCheckBox;
class QComboBox;
class QListWidget;

class CAudioConfigurationDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 137;
  static constexpr unsigned kInputRateId = 1027;
  static constexpr unsigned kInputBlockId = 1026;
  static constexpr unsigned kOutputRateId = 1025;
  static constexpr unsigned kInputListId = 1015;
  static constexpr unsigned kOutputBlockId = 1024;
  static constexpr unsigned kOutputListId = 1013;
  static constexpr unsigned kAsioId = 1073;
  static constexpr unsigned kResamplingId = 1004;
  static constexpr int kTimerId = 123854;
  static constexpr int kTimerMs = 1000;
  static constexpr int kMaxNames = 64;
  // Name lists of AddDeviceName.
  static constexpr int kWaveOutList = 0;
  static constexpr int kAsioList = 2;

  explicit CAudioConfigurationDlg(QWidget* parent = nullptr);
  ~CAudioConfigurationDlg() override;

  // False for an empty name, a full list or a list other than 0 and 2.
  bool AddDeviceName(int list, const char* name);

  int m_nOutputNameCount = 0;
  int m_nAsioNameCount = 0;
  int m_nOutputDevice = 0;
  int m_nInputDevice = 0;
  int m_nOutputBlock = 512;
  int m_nOutputRate = 44100;
  int m_nInputRate = 44100;
  int m_nInputBlock = 512;
  bool m_bRealTimeResampling = true;
  bool m_bAsio = false;

  // Where the refreshes take the device names from; by default the system's
  // wave-out devices (a temporary CWaveOut) and capture devices.
  std::function<std::vector<std::string>()> m_OutputDevices;
  std::function<std::vector<std::string>()> m_InputDevices;

  // The timer tick's work (any timer id); public for tests.
  void OnTimerTick();
  void RefreshInputDevices();
  void RefreshOutputDevices();

protected:
  void OnInitDialog() override;
  void timerEvent(QTimerEvent* event) override;
  void done(int result) override;

private:
  void FillOutputList();

  std::vector<std::string> m_WaveOutNames;
  std::vector<std::string> m_AsioNames;
  QListWidget* m_pOutputList;
  QListWidget* m_pInputList;
  QComboBox* m_pOutputBlock;
  QComboBox* m_pOutputRate;
  QComboBox* m_pInputBlock;
  QComboBox* m_pInputRate;
  QCheckBox* m_pAsio;
  QCheckBox* m_pResampling;
  int m_nTimer = 0;
};

// The input rate OK keeps: rate when the capture device takes it, else
// 44100, or the device's nearest rate when it refuses 44100 too. *warning
// gets the message to show ("" when the rate is kept).
int CheckInputRate(const std::string& device, int rate, std::string* warning);
