/*
 * Moves the main frame's settings between its members and the settings file. Reading takes one key
 * at a time, checks many of the numbers against a range or a list, and mostly offers the current
 * member as the default, so the members must hold sensible values beforehand. Writing loads the
 * file into one document, sets the keys there and saves once. Key texts appear in both directions
 * and must match, or a value would be written under one name and looked up under another.
 */
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/Ini.h"
#include "platform/Numbers.h"
#include "state/MainFrameState.h"
#include "state/SettingsIni.h"
#include "state/Version.h"

// The settings file quorvane.cfg: sections "General", "MidiInCommand",
// "MidiIn" and "Routing out". The four output keys of "General"
// (AudioOut...) belong to the output manager, which reads and writes them
// itself; the MIDI inputs named in "MidiIn" are opened by the MIDI layer.

namespace {

constexpr const char* kGeneral = "General";
constexpr const char* kMidiIn = "MidiIn";
constexpr const char* kMidiInCommand = "MidiInCommand";
constexpr const char* kRoutingOut = "Routing out";
constexpr const char* kKeepRecordingFiles = "Keep recording files (.rec)";
constexpr const char* kStringDefault = "c:\\";

bool IsOneOf(int value, std::initializer_list<int> accepted)
{
  for (int a : accepted)
    if (value == a)
      return true;
  return false;
}

// Keeps value when it lies in [low, high], else the current member.
void ReadRange(int& member, const char* key, int low, int high, const std::string& file)
{
  // The current member doubles as the default for a missing key, so a missing key and an
  // out-of-range number both leave it as it was.
  const int value = GetIniInt(kGeneral, key, member, file);
  if (value >= low && value <= high)
    member = value;
}

// Like ReadRange, but for settings where only certain values make sense and the numbers between
// them do not. A refused value leaves the member alone rather than moving it to the nearest
// accepted one.
void ReadAccepted(int& member, const char* key, std::initializer_list<int> accepted, const std::string& file)
{
  const int value = GetIniInt(kGeneral, key, member, file);
  if (IsOneOf(value, accepted))
    member = value;
}

// A template because the flags are not confined to one type; the cast gives GetIniBool a plain
// bool as its default.
template <typename Flag> void ReadBool(Flag& member, const char* key, const std::string& file)
{
  member = GetIniBool(kGeneral, key, static_cast<bool>(member), file);
}

void ReadString(std::string& member, const char* key, const std::string& file)
{
  // The default is the fixed kStringDefault and not the current member, so reading again with the
  // key absent resets the path, unlike the numeric helpers.
  member = GetIniString(kGeneral, key, kStringDefault, CMainFrameState::kPathBuffer, file);
}

// Takes and returns a value instead of a reference, so that it also serves an atomic member such
// as m_fGeneralVolume.
float ReadFloat(float current, const char* key, const std::string& file)
{
  return static_cast<float>(GetIniFloat(kGeneral, key, current, file));
}

} // namespace

void CMainFrameState::ReadSettingsFile(const std::string& file)
{
  ReadRange(m_nLastFileOpenedIndex, "LastFileOpenedIndex", 1, 1000, file);
  ReadString(m_szVstPathOpen, "VSTPathOpen", file);
  ReadString(m_szSorPathOpen, "SorPathOpen", file);
  m_fVstBpm = ReadFloat(m_fVstBpm, "VSTBPM", file);
  ReadString(m_szSamplePathOpen, "SamplePathOpen", file);
  ReadString(m_szSkinFileName, "SkinFileName", file);
  // A rate outside the list, say 32000, leaves the current one in place; the order within the list
  // does not matter.
  ReadAccepted(m_nAudioInSampleRate, "AudioInSampleRate", {11025, 22050, 44100, 96000, 48000, 192000}, file);
  ReadAccepted(m_nAudioInBitDepth, "AudioInBitDepth", {8, 16, 24}, file);
  m_nAudioInId = GetIniInt(kGeneral, "AudioInId", m_nAudioInId, file);
  const int inputFrames = GetIniInt(kGeneral, "AudioInBufferSize(sample)", m_nAudioInBufferSize, file);
  // Here a bad value is not ignored but replaced by the upper limit: 2048 stays 2048, while 0 and
  // 9000 both become 8192.
  m_nAudioInBufferSize = (inputFrames >= 1 && inputFrames <= 8192) ? inputFrames : 8192;
  // ReadRange needs an int reference, so the value passes through a local int and is stored back
  // after the check. The rewind speed and the out-of-wave speed below take the same route.
  int gridLines = m_Skin.m_nSelectionGridLineNumber;
  ReadRange(gridLines, "SelectionGridLineNumber", 1, 1024, file);
  m_Skin.m_nSelectionGridLineNumber = gridLines;
  int speed = m_nForwardRewindSpeed;
  ReadRange(speed, "ForwardRewindSpeed", 1, 99, file);
  m_nForwardRewindSpeed = speed;
  ReadRange(m_nMRUCount, "MRUCount", 1, 16, file);
  ReadRange(m_nChildTimeFormat, "ChildTimeFormat", 0, 3, file);
  int outOfWave = m_Skin.m_nOutOfWaveSpeed;
  ReadRange(outOfWave, "OutOfWaveSpeed", 1, 2000, file);
  m_Skin.m_nOutOfWaveSpeed = outOfWave;
  m_bLoop = GetIniBool(kGeneral, "Loop", m_bLoop, file);
  ReadBool(m_bAsioDriver, "ASIODriver", file);
  ReadBool(m_bReminderOnClose, "ReminderOnClose", file);
  m_bRealTimeResampling = GetIniBool(kGeneral, "RealTimeResampling", m_bRealTimeResampling, file);
  ReadBool(m_Skin.m_bPasteReplace, "PasteReplace", file);
  ReadBool(m_bAlwaysNewForRecord, "AlwaysNewForRecord", file);
  ReadBool(m_bKeepRecordingFiles, kKeepRecordingFiles, file);
  ReadBool(m_bPopupMenuRightClick, "PopupMenuRightClick", file);
  m_bPlayVolumeAutomation = GetIniBool(kGeneral, "PlayVolumeAutomation", m_bPlayVolumeAutomation, file);
  ReadBool(m_bAutoCheckForUpdate, "AutoCheckForUpdate", file);
  ReadBool(m_Skin.m_bSelectionGridLine, "SelectionGridLine", file);
  ReadBool(m_Skin.m_bLoopPointsLocked, "LoopPointsLocked", file);
  ReadBool(m_Skin.m_bMarkerPointsLocked, "MarkerPointsLocked", file);
  ReadBool(m_Skin.m_bAutomPointsLocked, "AutomPointsLocked", file);
  ReadBool(m_Skin.m_bWavPointsLocked, "WavPointsLocked", file);
  ReadBool(m_bScrollSample, "ScrollSample", file);
  ReadBool(m_bMultimediaKey, "MultimediaKey", file);
  ReadBool(m_bDisableProcessAfterApply, "DisableProcessAfterApply", file);
  ReadBool(m_Skin.m_bSnapToZeroCrossing, "SnapToZeroCrossing", file);
  ReadBool(m_bRememberLastFileOpened, "RememberLastFileOpened", file);
  ReadBool(m_bMaximizedChild, "MaximizedChild", file);
  ReadBool(m_bZoomAtMousePointer, "ZoomAtMousePointer", file);
  m_fSelectionMultDivFactor = ReadFloat(m_fSelectionMultDivFactor, "SelectionMultDivFactor", file);
  // Zero is no usable factor for dividing, so it falls back to 2, the same value the member starts
  // with.
  if (m_fSelectionMultDivFactor == 0.0f)
    m_fSelectionMultDivFactor = 2.0f;
  // The master gain is a factor of 0..1; a damaged value must not reach the
  // render routine as NaN or as a boost.
  const float volume = ReadFloat(m_fGeneralVolume, "GeneralVolume", file);
  // NaN needs its own test because its comparisons are false, so clamp would hand it through
  // unchanged. Thus 1.7 becomes 1, -0.2 becomes 0 and NaN becomes 1.
  m_fGeneralVolume = std::isnan(volume) ? 1.0f : std::clamp(volume, 0.0f, 1.0f);

  // A controller number is 0..255 (the configuration dialog's rule); any
  // other number in the file keeps the current one.
  for (CMidiCommand& command : m_MidiCommands) {
    // The command's name is the key, so renaming a command in the table would lose the number
    // stored under the old name.
    const int controller = GetIniInt(kMidiInCommand, command.strName, command.nController, file);
    if (controller >= 0 && controller <= 255)
      command.nController = controller;
  }

  // The defaults repeat the constructor's routing instead of the current one: with no keys
  // present, outputs 0 and 1 get channels 0 and 1, and outputs 2 to 15 get -1.
  for (int i = 0; i < kChannels; ++i)
    m_nRouting[static_cast<size_t>(i)] =
        GetIniInt(kRoutingOut, platform::FormatC("Channel%2.2d", i), i < 2 ? i : -1, file);
}

bool CMainFrameState::WriteSettingsFile(const std::string& file) const
{
  // One load and one save for all keys; the bytes are those the keys
  // written one by one would give. A file that exists but cannot be read
  // is not replaced.
  platform::CIniDocument document;
  // Leaves before any key is set or saved, so after a failed load the file on disk keeps its
  // contents.
  if (document.Load(file) == platform::CIniDocument::LoadResult::Failed)
    return false;
  bool ok = true;
  // The result is gathered with &= and not used to stop, so one refused key makes the final answer
  // false while the remaining keys are still set.
  auto put = [&](std::string_view section, std::string_view key, const std::string& value) {
    ok &= document.SetString(section, key, value);
  };
  auto str = [&](const char* key, const std::string& value) { put(kGeneral, key, value); };
  auto num = [&](const char* key, int value) { put(kGeneral, key, platform::FormatC("%d", value)); };
  auto flag = [&](const char* key, bool value) { put(kGeneral, key, value ? "1" : "0"); };
  // Writes seven decimals, so 125 becomes "125.0000000". The cast spells out the double that a
  // printf-style %f expects.
  auto real = [&](const char* key, float value) {
    put(kGeneral, key, platform::FormatC("%7.7f", static_cast<double>(value)));
  };

  num("LastFileOpenedIndex", m_nLastFileOpenedIndex);
  str("VSTPathOpen", m_szVstPathOpen);
  str("SorPathOpen", m_szSorPathOpen);
  real("VSTBPM", m_fVstBpm);
  str("SamplePathOpen", m_szSamplePathOpen);
  str("SkinFileName", m_szSkinFileName);
  // Written for information: ReadSettingsFile does not read this key back.
  str("QuorvaneVersion", kQuorvaneVersion);
  flag("ASIODriver", m_bAsioDriver);
  num("AudioInId", m_nAudioInId);
  num("AudioInSampleRate", m_nAudioInSampleRate);
  num("AudioInBitDepth", m_nAudioInBitDepth);
  num("AudioInBufferSize(sample)", m_nAudioInBufferSize);
  num("SelectionGridLineNumber", m_Skin.m_nSelectionGridLineNumber);
  num("ForwardRewindSpeed", m_nForwardRewindSpeed);
  num("OutOfWaveSpeed", m_Skin.m_nOutOfWaveSpeed);
  num("MRUCount", m_nMRUCount);
  num("ChildTimeFormat", m_nChildTimeFormat);
  flag("Loop", m_bLoop);
  flag("ReminderOnClose", m_bReminderOnClose);
  flag("RealTimeResampling", m_bRealTimeResampling);
  // The skin flags are compared with 1 to get a bool, so a member holding any other number is
  // stored as "0".
  flag("PasteReplace", m_Skin.m_bPasteReplace == 1);
  flag("AlwaysNewForRecord", m_bAlwaysNewForRecord);
  flag(kKeepRecordingFiles, m_bKeepRecordingFiles);
  flag("PopupMenuRightClick", m_bPopupMenuRightClick);
  flag("SelectionGridLine", m_Skin.m_bSelectionGridLine == 1);
  flag("LoopPointsLocked", m_Skin.m_bLoopPointsLocked == 1);
  flag("MarkerPointsLocked", m_Skin.m_bMarkerPointsLocked == 1);
  flag("PlayVolumeAutomation", m_bPlayVolumeAutomation);
  flag("AutoCheckForUpdate", m_bAutoCheckForUpdate);
  flag("AutomPointsLocked", m_Skin.m_bAutomPointsLocked == 1);
  flag("WavPointsLocked", m_Skin.m_bWavPointsLocked == 1);
  flag("ScrollSample", m_bScrollSample);
  flag("MultimediaKey", m_bMultimediaKey);
  flag("DisableProcessAfterApply", m_bDisableProcessAfterApply);
  flag("SnapToZeroCrossing", m_Skin.m_bSnapToZeroCrossing == 1);
  flag("RememberLastFileOpened", m_bRememberLastFileOpened);
  flag("MaximizedChild", m_bMaximizedChild);
  flag("ZoomAtMousePointer", m_bZoomAtMousePointer);
  real("SelectionMultDivFactor", m_fSelectionMultDivFactor);
  real("GeneralVolume", m_fGeneralVolume);

  for (const CMidiCommand& command : m_MidiCommands)
    put(kMidiInCommand, command.strName, platform::FormatC("%d", command.nController));
  // An open input stores its own index and a closed one stores -1: with input 3 open,
  // "MidiInOpen03" holds 3. ReadSettingsFile does not restore these flags.
  for (int i = 0; i < kMidiInputs; ++i)
    put(kMidiIn, platform::FormatC("MidiInOpen%2.2d", i),
        platform::FormatC("%d", m_bMidiInOpen[static_cast<size_t>(i)] ? i : -1));
  // The routing entries are atomics, which cannot be copied into a format argument, hence the
  // explicit load to a plain int.
  for (int i = 0; i < kChannels; ++i)
    put(kRoutingOut, platform::FormatC("Channel%2.2d", i), platform::FormatC("%d", m_nRouting[static_cast<size_t>(i)].load()));
  // Save stands first so that it runs even when a key was refused; with the operands swapped, one
  // bad key would keep the others from reaching the disk.
  return document.Save(file) && ok;
}
