// The main frame's MIDI remote control: the 16 inputs, opened from the
// settings once the window exists and from the configuration dialog, the
// handler that turns Control Changes into posted commands and the master
// volume, and closing at shut-down.

#include <QMdiArea>
#include <QMetaObject>
#include <QString>
#include <exception>

#include "app/MainFrame.h"
#include "app/MidiConfigurationDlg.h"
#include "framework/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/Trace.h"
#include "res/CommandIds.h"
#include "res/Strings.h"
#include "state/SettingsIni.h"

namespace {

constexpr const char* kMidiInSection = "MidiIn";

} // namespace

void CMainFrame::MapMidiCommands()
{
  MapCommand(ID_OPTIONS_MIDI_CONFIGURATION, [this] { OnMidiConfiguration(); });
}

template <typename Work> void CMainFrame::PostMidiWork(Work work)
{
  QMetaObject::invokeMethod(
      this,
      [this, work] {
        if (m_bMidiCommandsLive)
          work();
      },
      Qt::QueuedConnection);
}

void CMainFrame::OnMidiIn(void* context, uint8_t* status, uint8_t* data1, uint8_t* data2, uint32_t*)
{
  auto* frame = static_cast<CMainFrame*>(context);
  if (!frame || !status || !data1 || !data2)
    return;
  try {
    std::array<engine::MidiDispatch, engine::kMidiCommandCount> actions{};
    const size_t count = frame->m_MidiMap.Map(*status, *data1, *data2, actions);
    for (size_t i = 0; i < count; ++i) {
      const engine::MidiDispatch& action = actions[i];
      switch (action.action) {
      case engine::MidiAction::Volume:
        // The render routine reads the gain at its next block; the bar
        // follows on the UI thread.
        frame->m_fGeneralVolume.store(action.fValue);
        frame->PostMidiWork([frame] { frame->OnMasterVolumeChanged(); });
        break;
      case engine::MidiAction::Pan:
        break;
      case engine::MidiAction::ToggleWindow:
        // Posted, not waited for: a UI thread busy in a dialog must not
        // hold the MIDI thread.
        frame->PostMidiWork([frame] {
          if (QMdiArea* area = frame->GetMdiArea())
            area->activateNextSubWindow();
        });
        break;
      default: {
        const unsigned id = static_cast<unsigned>(action.nCommandId);
        frame->PostMidiWork([frame, id] { frame->ExecuteCommand(id); });
        break;
      }
      }
    }
  } catch (const std::exception& e) {
    platform::Trace("MIDI command: %s\n", e.what());
  } catch (...) {
    platform::Trace("MIDI command: unknown failure\n");
  }
}

void CMainFrame::OpenMidiInputs()
{
  for (int row = 0; row < kMidiCommands; ++row)
    m_MidiMap.SetController(row, m_MidiCommands[static_cast<size_t>(row)].nController);
  m_bMidiCommandsLive = true;
  for (int slot = 0; slot < kMidiInputs; ++slot) {
    const int device =
        GetIniInt(kMidiInSection, platform::FormatC("MidiInOpen%2.2d", slot), -1, m_strCfgPath);
    // Only devices 0..15 exist here; anything else is ignored.
    if (device < 0 || device >= kMidiInputs)
      continue;
    platform::CMidiIn& input = m_MidiIn[static_cast<size_t>(device)];
    input.Close();
    if (input.Open(device)) {
      AfxMessageBox(QString::fromUtf8(res::LoadString(res::IDS_MIDI_IN_FAILED)));
      continue;
    }
    input.SetCallback(&CMainFrame::OnMidiIn, this);
    input.Start();
    m_bMidiInOpen[static_cast<size_t>(device)] = true;
  }
}

void CMainFrame::CloseMidiInputs()
{
  for (platform::CMidiIn& input : m_MidiIn) {
    input.Stop();
    input.Close();
  }
  m_bMidiCommandsLive = false;
}

void CMainFrame::OnMidiConfiguration()
{
  CMidiConfigurationDlg dialog(this);
  // One listing for every name (each listing asks both MIDI systems).
  const std::vector<std::string> names = platform::ListMidiInputs();
  dialog.m_nDeviceCount = std::min(static_cast<int>(names.size()), CMidiConfigurationDlg::kDevices);
  for (int i = 0; i < dialog.m_nDeviceCount; ++i) {
    dialog.m_szDeviceNames[static_cast<size_t>(i)] = names[static_cast<size_t>(i)];
    dialog.m_bOpen[static_cast<size_t>(i)] = m_bMidiInOpen[static_cast<size_t>(i)];
  }
  for (const CMidiCommand& command : m_MidiCommands)
    dialog.AddCommand(command.strName.c_str(), command.nController);
  if (dialog.DoModal() != IDOK)
    return;

  m_bMidiCommandsLive = true;
  for (int i = 0; i < kMidiInputs; ++i) {
    const auto slot = static_cast<size_t>(i);
    platform::CMidiIn& input = m_MidiIn[slot];
    if (!dialog.m_bOpen[slot]) {
      input.Close();
      m_bMidiInOpen[slot] = false;
      continue;
    }
    input.Close();
    if (input.Open(i)) {
      // The flag keeps what it was, so a source that is away for now is
      // still asked for at the next start.
      const std::string name = i < static_cast<int>(names.size()) ? names[slot] : std::string();
      AfxMessageBox(
          QString::fromStdString(platform::FormatC("Unable to start midi %d: %s", i, name.c_str())));
      continue;
    }
    input.SetCallback(&CMainFrame::OnMidiIn, this);
    input.Start();
    m_bMidiInOpen[slot] = true;
  }
  for (int row = 0; row < kMidiCommands && row < dialog.GetCommandCount(); ++row) {
    const int number = dialog.GetCommandNumber(row);
    m_MidiCommands[static_cast<size_t>(row)].nController = number;
    m_MidiMap.SetController(row, number);
  }
  SaveSettingsOrSay();
}
