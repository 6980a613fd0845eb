/*
 * Sets the start values of the main frame's shared state and keeps the VST folder in step with the
 * settings file. The constructor fills the routing and MIDI tables, which ReadSettingsFile can
 * then override. SetVstPathOpenFromFile passes through SetVstPathOpen, which stores the folder and
 * calls the virtual SaveSettings, so a derived class's override runs too.
 */
#include "state/MainFrameState.h"

#include "wave/Wave.h"

namespace {

// The MIDI command table's names and default controller numbers.
const CMidiCommand kDefaultMidiCommands[CMainFrameState::kMidiCommands] = {
    {10, "MidiCommandPlay"},         {11, "MidiCommandStop"},       {12, "MidiCommandPause"},
    {13, "MidiCommandRecord"},       {20, "MidiCommandRewind"},     {21, "MidiCommandForward"},
    {22, "MidiCommandBackToStart"},  {30, "MidiCommandNextMarker"}, {31, "MidiCommandPreviousMarker"},
    {32, "MidiCommandAddMarker"},    {40, "MidiCommandVolume"},     {41, "MidiCommandPan"},
    {50, "MidiCommandToggleWindow"},
};

} // namespace

CMainFrameState::CMainFrameState()
{
  // Routing: every output silent except the first two, which play the
  // document's first two channels.
  for (auto& entry : m_nRouting)
    entry = -1;
  m_nRouting[0] = 0;
  m_nRouting[1] = 1;
  for (int i = 0; i < kMidiCommands; ++i)
    m_MidiCommands[static_cast<size_t>(i)] = kDefaultMidiCommands[i];
}

CMainFrameState::~CMainFrameState() = default;

void CMainFrameState::SetVstPathOpen(const std::string& folder)
{
  // Keeps at most 1023 characters, leaving room for a terminator in a buffer of kPathBuffer.
  m_szVstPathOpen = folder.substr(0, kPathBuffer - 1);
  SaveSettings();
}

void CMainFrameState::SetVstPathOpenFromFile(const std::string& path)
{
  const size_t slash = path.rfind('/');
  SetVstPathOpen(slash == std::string::npos ? path : path.substr(0, slash));
}

bool CMainFrameState::SaveSettings()
{
  return WriteSettingsFile(m_strCfgPath);
}
