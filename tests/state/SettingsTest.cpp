/*
 * Exercises the settings that CMainFrameState keeps in its file: the defaults it writes, what it
 * accepts when reading and what survives a round trip. Tests either put text in a temporary file
 * and look at the members that ReadSettingsFile fills, or write a state and compare the text, for
 * a fresh state with a golden copy. A key missing from the file gives the default, while a bad
 * value follows its key's own rule. Writing merges into an existing file, so foreign keys stay.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>

#include "platform/Ini.h"
#include "state/MainFrameState.h"
#include "tests/support/ByteFile.h"

namespace {

std::string ReadText(const std::string& path)
{
  const auto bytes = test::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

void WriteText(const std::string& path, const std::string& text)
{
  ASSERT_TRUE(test::WriteFile(path, std::vector<uint8_t>(text.begin(), text.end())));
}

// Switches the process to a comma-decimal locale for one scope, when one
// is installed.
class CCommaLocale {
public:
  // The current name is copied first, because the string that setlocale returns may be overwritten
  // by the calls below. Locale names differ between systems, so several are tried and the first
  // that works ends the search; if none does, the locale is unchanged and IsActive stays false.
  CCommaLocale()
  {
    m_strOld = std::setlocale(LC_ALL, nullptr);
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"})
      if (std::setlocale(LC_ALL, name)) {
        m_bActive = true;
        break;
      }
  }
  // Runs also when a test skips or an ASSERT returns early, so the comma locale does not leak into
  // later tests.
  ~CCommaLocale() { std::setlocale(LC_ALL, m_strOld.c_str()); }
  bool IsActive() const { return m_bActive; }

private:
  std::string m_strOld;
  bool m_bActive = false;
};

// The settings file a fresh start writes, key by key, without the output
// manager's four keys (the main frame writes those first; the state alone
// does not).
std::string FreshSettings()
{
  std::string text = ReadText(std::string(QUORVANE_SOURCE_DIR) + "/tests/state/golden/quorvane.cfg");
  for (const char* key : {"AudioOutId=", "AudioOutSampleRate=", "AudioOutBitDepth=", "AudioOutBufferSize(sample)="}) {
    // The leading line break ties the match to the start of a line, so the same text inside
    // another key or value is not hit.
    const size_t at = text.find(std::string("\n") + key);
    // Here at is the break before the key, so erasing from at + 1 up to and including the next
    // break removes one whole line. With breaks at 9 and 24, the 15 characters from 10 to 24 go,
    // and the break at 9 still ends the line before.
    if (at != std::string::npos)
      text.erase(at + 1, text.find('\n', at + 1) - at);
  }
  return text;
}

} // namespace

TEST(Settings, AFreshStateWritesEveryKeyWithItsDefaultInOrder)
{
  test::TempDir dir;
  const std::string file = dir.File("quorvane.cfg");
  CMainFrameState state;
  ASSERT_TRUE(state.WriteSettingsFile(file));
  EXPECT_EQ(ReadText(file), FreshSettings());
}

TEST(Settings, NumbersAreWrittenWithAPointInACommaLocale)
{
  test::TempDir dir;
  const std::string file = dir.File("quorvane.cfg");
  // Stays in force to the end of the test, so both the writing and the reading below happen under
  // it.
  CCommaLocale locale;
  if (!locale.IsActive())
    GTEST_SKIP() << "no comma-decimal locale installed";
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
  // Without this check the test could pass in a locale that prints a point and would prove
  // nothing.
  ASSERT_STREQ(buffer, "1,5") << "the locale really uses a comma";
  CMainFrameState state;
  ASSERT_TRUE(state.WriteSettingsFile(file));
  EXPECT_EQ(ReadText(file), FreshSettings());
  // A parser that followed the locale would stop at the point and give 0 and 98.
  WriteText(file, "[General]\nGeneralVolume=0.5\nVSTBPM=98.25\n");
  state.ReadSettingsFile(file);
  EXPECT_FLOAT_EQ(state.m_fGeneralVolume, 0.5f);
  EXPECT_FLOAT_EQ(state.m_fVstBpm, 98.25f);
}

TEST(Settings, AMissingFileKeepsEveryDefault)
{
  test::TempDir dir;
  CMainFrameState state;
  // Reading a file that is not there must leave the defaults alone; writing the state out
  // afterwards checks all its keys at once.
  state.ReadSettingsFile(dir.File("absent.cfg"));
  const std::string file = dir.File("quorvane.cfg");
  ASSERT_TRUE(state.WriteSettingsFile(file));
  EXPECT_EQ(ReadText(file), FreshSettings());
}

// One key, the text given to it and the number expected in the state. The member is a function so
// that int, float and bool members, some of them inside m_Skin, can share one table as doubles.
struct AcceptedCase {
  const char* key;
  const char* value;
  std::function<double(const CMainFrameState&)> member;
  double expected;
};

class SettingsAccepted : public testing::TestWithParam<AcceptedCase> {};

TEST_P(SettingsAccepted, ValuesOutsideTheAcceptedOnesFollowTheKeysRule)
{
  test::TempDir dir;
  const std::string file = dir.File("quorvane.cfg");
  WriteText(file, std::string("[General]\n") + GetParam().key + "=" + GetParam().value + "\n");
  CMainFrameState state;
  state.ReadSettingsFile(file);
  // Exact comparison works for the float members because the expected results, such as 0.25 and
  // -3.5, have exact binary forms.
  EXPECT_DOUBLE_EQ(GetParam().member(state), GetParam().expected)
      << GetParam().key << "=" << GetParam().value;
}

#define MEMBER(expr) [](const CMainFrameState& s) { return static_cast<double>(s.expr); }

// Several numbers out of range are replaced, not cut to the nearest limit: MRUCount keeps 16 but
// gives 4 for both 0 and 17, and a sample rate of 88200 gives 44100. GeneralVolume is cut instead:
// 1.5 becomes 1.0 and -0.2 becomes 0.0. AudioInId keeps even -3. Loop takes 2 as true and
// PlayVolumeAutomation takes -1 as true. Empty text gives 1.0 for GeneralVolume but 0 for Loop,
// and "abc" gives 0.0 for VSTBPM.
INSTANTIATE_TEST_SUITE_P(
    Keys, SettingsAccepted,
    testing::Values(
        AcceptedCase{"AudioInBufferSize(sample)", "0", MEMBER(m_nAudioInBufferSize), 8192},
        AcceptedCase{"AudioInBufferSize(sample)", "10000", MEMBER(m_nAudioInBufferSize), 8192},
        AcceptedCase{"AudioInBufferSize(sample)", "512", MEMBER(m_nAudioInBufferSize), 512},
        AcceptedCase{"AudioInSampleRate", "88200", MEMBER(m_nAudioInSampleRate), 44100},
        AcceptedCase{"AudioInSampleRate", "96000", MEMBER(m_nAudioInSampleRate), 96000},
        AcceptedCase{"AudioInBitDepth", "24", MEMBER(m_nAudioInBitDepth), 24},
        AcceptedCase{"AudioInBitDepth", "12", MEMBER(m_nAudioInBitDepth), 16},
        AcceptedCase{"AudioInId", "-3", MEMBER(m_nAudioInId), -3},
        AcceptedCase{"MRUCount", "0", MEMBER(m_nMRUCount), 4},
        AcceptedCase{"MRUCount", "16", MEMBER(m_nMRUCount), 16},
        AcceptedCase{"MRUCount", "17", MEMBER(m_nMRUCount), 4},
        AcceptedCase{"LastFileOpenedIndex", "0", MEMBER(m_nLastFileOpenedIndex), 12},
        AcceptedCase{"LastFileOpenedIndex", "11", MEMBER(m_nLastFileOpenedIndex), 11},
        AcceptedCase{"LastFileOpenedIndex", "1001", MEMBER(m_nLastFileOpenedIndex), 12},
        AcceptedCase{"SelectionGridLineNumber", "0", MEMBER(m_Skin.m_nSelectionGridLineNumber), 4},
        AcceptedCase{"SelectionGridLineNumber", "1024", MEMBER(m_Skin.m_nSelectionGridLineNumber), 1024},
        AcceptedCase{"ForwardRewindSpeed", "100", MEMBER(m_nForwardRewindSpeed), 4},
        AcceptedCase{"ForwardRewindSpeed", "99", MEMBER(m_nForwardRewindSpeed), 99},
        AcceptedCase{"ChildTimeFormat", "4", MEMBER(m_nChildTimeFormat), 3},
        AcceptedCase{"ChildTimeFormat", "0", MEMBER(m_nChildTimeFormat), 0},
        AcceptedCase{"OutOfWaveSpeed", "2001", MEMBER(m_Skin.m_nOutOfWaveSpeed), 30},
        AcceptedCase{"OutOfWaveSpeed", "1", MEMBER(m_Skin.m_nOutOfWaveSpeed), 1},
        AcceptedCase{"SelectionMultDivFactor", "0", MEMBER(m_fSelectionMultDivFactor), 2.0},
        AcceptedCase{"SelectionMultDivFactor", "-3.5", MEMBER(m_fSelectionMultDivFactor), -3.5},
        AcceptedCase{"GeneralVolume", "", MEMBER(m_fGeneralVolume), 1.0},
        AcceptedCase{"GeneralVolume", "0.25", MEMBER(m_fGeneralVolume), 0.25},
        AcceptedCase{"GeneralVolume", "1.5", MEMBER(m_fGeneralVolume), 1.0},
        AcceptedCase{"GeneralVolume", "-0.2", MEMBER(m_fGeneralVolume), 0.0},
        AcceptedCase{"GeneralVolume", "1e9", MEMBER(m_fGeneralVolume), 1.0},
        AcceptedCase{"VSTBPM", "abc", MEMBER(m_fVstBpm), 0.0}, AcceptedCase{"Loop", "2", MEMBER(m_bLoop), 1},
        AcceptedCase{"Loop", "", MEMBER(m_bLoop), 0},
        AcceptedCase{"ReminderOnClose", "0", MEMBER(m_bReminderOnClose), 0},
        AcceptedCase{"WavPointsLocked", "0", MEMBER(m_Skin.m_bWavPointsLocked), 0},
        AcceptedCase{"Keep recording files (.rec)", "1", MEMBER(m_bKeepRecordingFiles), 1},
        AcceptedCase{"PlayVolumeAutomation", "-1", MEMBER(m_bPlayVolumeAutomation), 1}));

#undef MEMBER

TEST(Settings, AStringKeyPresentWithAnEmptyValueGivesAnEmptyString)
{
  test::TempDir dir;
  const std::string file = dir.File("quorvane.cfg");
  // Three cases in one file: a key with no value empties the path, a key with a value sets it, and
  // the path whose key is absent keeps its default.
  WriteText(file, "[General]\nVSTPathOpen=\nSamplePathOpen=/music/samples/\n");
  CMainFrameState state;
  state.ReadSettingsFile(file);
  EXPECT_EQ(state.m_szVstPathOpen, "");
  EXPECT_EQ(state.m_szSamplePathOpen, "/music/samples/");
  EXPECT_EQ(state.m_szSorPathOpen, "c:\\");
}

TEST(Settings, ALongPathIsCutAtTheBufferSize)
{
  test::TempDir dir;
  const std::string file = dir.File("quorvane.cfg");
  WriteText(file, "[General]\nSkinFileName=/" + std::string(2000, 'a') + "\n");
  CMainFrameState state;
  state.ReadSettingsFile(file);
  // The path has 2001 characters with its slash; kPathBuffer - 1 of them are kept, as in a buffer
  // whose last place holds the terminator.
  EXPECT_EQ(state.m_szSkinFileName.size(), CMainFrameState::kPathBuffer - 1);
}

TEST(Settings, MidiCommandsOutsideAByteKeepTheirNumbersAndRoutingIsReadWithoutARangeCheck)
{
  test::TempDir dir;
  const std::string file = dir.File("quorvane.cfg");
  // 0 and 255 are accepted as command numbers; 256 and 300 lie beyond a byte, so those entries
  // keep 20 and 10. The number in a channel key is the index in m_nRouting: Channel05=3 sets entry
  // 5. The 99 is stored as it stands.
  WriteText(file, "[MidiInCommand]\nMidiCommandStop=300\nmidicommandpan=-7\nMidiCommandPause=255\n"
                  "MidiCommandRecord=0\nMidiCommandRewind=256\n"
                  "[Routing out]\nChannel01=5\nChannel05=3\nChannel15=99\n");
  CMainFrameState state;
  state.ReadSettingsFile(file);
  EXPECT_EQ(state.m_MidiCommands[0].nController, 10);
  EXPECT_EQ(state.m_MidiCommands[1].nController, 11);
  EXPECT_EQ(state.m_MidiCommands[2].nController, 255);
  EXPECT_EQ(state.m_MidiCommands[3].nController, 0);
  EXPECT_EQ(state.m_MidiCommands[4].nController, 20);
  EXPECT_EQ(state.m_MidiCommands[11].nController, 41);
  EXPECT_EQ(state.m_MidiCommands[12].strName, "MidiCommandToggleWindow");
  EXPECT_EQ(state.m_nRouting[0], 0);
  EXPECT_EQ(state.m_nRouting[1], 5);
  EXPECT_EQ(state.m_nRouting[2], -1);
  EXPECT_EQ(state.m_nRouting[5], 3);
  EXPECT_EQ(state.m_nRouting[15], 99);
}

TEST(Settings, EveryValueSurvivesAWriteAndARead)
{
  test::TempDir dir;
  const std::string file = dir.File("quorvane.cfg");
  CMainFrameState a;
  a.m_nLastFileOpenedIndex = 11;
  a.m_szVstPathOpen = "/usr/lib/vst";
  a.m_szSorPathOpen = "/home/me/chains";
  a.m_fVstBpm = 98.5f;
  a.m_szSamplePathOpen = "/home/me/Music/";
  a.m_szSkinFileName = "/home/me/dark.skin";
  a.m_bAsioDriver = true;
  a.m_nAudioInId = 2;
  a.m_nAudioInSampleRate = 48000;
  a.m_nAudioInBitDepth = 24;
  a.m_nAudioInBufferSize = 1024;
  a.m_Skin.m_nSelectionGridLineNumber = 8;
  a.m_nForwardRewindSpeed = 9;
  a.m_Skin.m_nOutOfWaveSpeed = 60;
  a.m_nMRUCount = 10;
  a.m_nChildTimeFormat = 1;
  a.m_bLoop = true;
  a.m_bReminderOnClose = false;
  a.m_bRealTimeResampling = false;
  a.m_Skin.m_bPasteReplace = 0;
  a.m_bAlwaysNewForRecord = false;
  a.m_bKeepRecordingFiles = true;
  a.m_bPopupMenuRightClick = false;
  a.m_Skin.m_bSelectionGridLine = 1;
  a.m_Skin.m_bLoopPointsLocked = 1;
  a.m_Skin.m_bMarkerPointsLocked = 1;
  a.m_bPlayVolumeAutomation = false;
  a.m_bAutoCheckForUpdate = false;
  a.m_Skin.m_bAutomPointsLocked = 1;
  a.m_Skin.m_bWavPointsLocked = 0;
  a.m_bScrollSample = false;
  a.m_bMultimediaKey = false;
  a.m_bDisableProcessAfterApply = true;
  a.m_Skin.m_bSnapToZeroCrossing = 1;
  a.m_bRememberLastFileOpened = false;
  a.m_bMaximizedChild = true;
  a.m_bZoomAtMousePointer = true;
  a.m_fSelectionMultDivFactor = 1.5f;
  a.m_fGeneralVolume = 0.75f;
  a.m_MidiCommands[3].nController = 77;
  a.m_nRouting[0] = 1;
  a.m_nRouting[1] = 0;
  a.m_nRouting[7] = 3;
  ASSERT_TRUE(a.WriteSettingsFile(file));

  CMainFrameState b;
  b.ReadSettingsFile(file);
  const std::string second = dir.File("second.cfg");
  ASSERT_TRUE(b.WriteSettingsFile(second));
  // The second file holds only what b read, so equal texts cover all the written keys at once: a
  // value read wrongly shows up as a different line. The direct checks below also catch a value
  // that neither file holds.
  EXPECT_EQ(ReadText(second), ReadText(file));
  EXPECT_EQ(b.m_szSkinFileName, "/home/me/dark.skin");
  EXPECT_TRUE(b.m_bMaximizedChild);
  EXPECT_FLOAT_EQ(b.m_fSelectionMultDivFactor, 1.5f);
  EXPECT_EQ(b.m_nRouting[7], 3);
  EXPECT_EQ(b.m_MidiCommands[3].nController, 77);
}

TEST(Settings, KeysTheProgramDoesNotKnowStayInTheFile)
{
  test::TempDir dir;
  const std::string file = dir.File("quorvane.cfg");
  WriteText(file, "[General]\nAudioOutId=3\nLoop=1\n[Someone else]\nX=1\n");
  CMainFrameState state;
  state.ReadSettingsFile(file);
  // Writing into an existing file updates the state's own keys and keeps the rest; AudioOutId is
  // among those the state alone does not write.
  ASSERT_TRUE(state.WriteSettingsFile(file));
  platform::CIniDocument document;
  ASSERT_EQ(document.Load(file), platform::CIniDocument::LoadResult::Loaded);
  EXPECT_EQ(document.GetString("General", "AudioOutId").value_or(""), "3");
  EXPECT_EQ(document.GetString("General", "Loop").value_or(""), "1");
  EXPECT_EQ(document.GetString("Someone else", "X").value_or(""), "1");
}

TEST(Settings, APathWithALineBreakIsNotWrittenAndTheFileStaysWhole)
{
  test::TempDir dir;
  const std::string file = dir.File("quorvane.cfg");
  CMainFrameState state;
  // Written as it stands, this value would break into a section line and a Loop=1 line, and the
  // next read would turn looping on.
  state.m_szSamplePathOpen = "/music/\n[General]\nLoop=1";
  // The result is false because of the one refused key, yet the others are written, as the count
  // of 39 below shows.
  EXPECT_FALSE(state.WriteSettingsFile(file));
  CMainFrameState read;
  read.ReadSettingsFile(file);
  EXPECT_FALSE(read.m_bLoop);
  EXPECT_EQ(read.m_szSamplePathOpen, "c:\\") << "the key was refused, not broken into lines";
  platform::CIniDocument document;
  ASSERT_EQ(document.Load(file), platform::CIniDocument::LoadResult::Loaded);
  EXPECT_EQ(document.Keys("General").size(), 39u) << "every other key is there";
}

TEST(Settings, TheVstFolderIsTakenFromAPluginPathAndWritten)
{
  test::TempDir dir;
  CMainFrameState state;
  // SetVstPathOpenFromFile saves to m_strCfgPath at once, so that path has to be set first; the
  // read below needs no WriteSettingsFile call.
  state.m_strCfgPath = dir.File("quorvane.cfg");
  state.SetVstPathOpenFromFile("/usr/lib/vst/reverb.so");
  EXPECT_EQ(state.m_szVstPathOpen, "/usr/lib/vst");
  CMainFrameState read;
  read.ReadSettingsFile(state.m_strCfgPath);
  EXPECT_EQ(read.m_szVstPathOpen, "/usr/lib/vst");
  // With no slash there is no folder to take, so the whole name is kept.
  state.SetVstPathOpenFromFile("reverb.so");
  EXPECT_EQ(state.m_szVstPathOpen, "reverb.so");
}

TEST(Settings, TheConstructorDefaults)
{
  // No file is read here, so these values come from the constructor alone.
  CMainFrameState state;
  EXPECT_FALSE(state.m_bPlaying);
  EXPECT_EQ(state.m_nFastMode, 0);
  EXPECT_FLOAT_EQ(state.m_fPanLeft, 1.0f);
  EXPECT_FLOAT_EQ(state.m_fPanRight, 1.0f);
  EXPECT_EQ(state.m_pPlayingDoc.load(), nullptr);
  EXPECT_EQ(state.m_pActiveDoc, nullptr);
  EXPECT_FALSE(state.m_bVstProcessing);
  EXPECT_FALSE(state.m_bMonitoring);
  EXPECT_EQ(state.m_nAudioInBuffers, 4);
  EXPECT_EQ(state.m_nAudioInChannels, 2);
  EXPECT_EQ(state.m_nIdleThreadState, 0);
  for (bool open : state.m_bMidiInOpen)
    EXPECT_FALSE(open);
}
