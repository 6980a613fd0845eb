// Recording in the whole application: Record > Start, Monitor input and
// Record during on real ALSA capture devices. A per-suite copy of the test
// configuration adds two listed inputs: one reading the raw bytes of
// $QUORVANE_TEST_PCM_IN at CPU speed, one recording in real time from the
// JACK feeder of a private JACK server. What the program makes of a
// recording (a new "record.wav" or the active document, the history
// label, the recording file, a failed import) is checked against the
// bytes the device was given.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/MainFrame.h"
#include "app/RecordDuringDlg.h"
#include "app/VuMeterBar.h"
#include "document/HistoryDlg.h"
#include "document/QuorvaneDoc.h"
#include "platform/PcmInput.h"
#include "platform/ProgramFolder.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"
#include "tests/support/AlsaTestDevices.h"
#include "tests/support/JackFeeder.h"
#include "tests/support/JackServer.h"
#include "wave/Wave.h"

namespace {

constexpr const char* kFileInput = "quorvane_rec_file";
constexpr const char* kPacedInput = "quorvane_rec_paced";
// Frames in one captured block. Recordings are expected to be whole blocks, so many length checks
// below take a remainder by this number.
constexpr int kBlock = 2048;

// A small deterministic generator for the raw input bytes.
uint32_t NextRandom(uint32_t& state)
{
  // Unsigned arithmetic wraps at 32 bits, which is well defined and gives the same sequence on
  // each run. The low bits of such a generator repeat after short cycles, so the lowest eight are
  // dropped and 24 bits are returned, enough for the widest sample made here.
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// Raw interleaved stereo bytes of the given width and the floats the
// capture conversion must make of them.
struct RawInput {
  // Holds one sample after another, left then right, low byte first; expected has one float for
  // each sample, so frame f and channel c stand at index f * 2 + c.
  std::vector<uint8_t> bytes;
  std::vector<float> expected;
};

// Builds both lists in one pass, so they cannot get out of step. The same seed gives the same
// input again; the tests compare the floats with == and not with a tolerance, so the formulas
// below have to match the capture conversion exactly.
RawInput MakeRawInput(int bits, int frames, uint32_t seed)
{
  RawInput input;
  uint32_t state = seed;
  for (int i = 0; i < frames * 2; ++i) {
    const uint32_t r = NextRandom(state);
    if (bits == 8) {
      const uint8_t b = static_cast<uint8_t>(r);
      input.bytes.push_back(b);
      // Eight-bit samples are unsigned and centred between two values: 0 gives -1, 255 gives 1,
      // and 127 and 128 lie just below and above zero. No byte gives exactly 0.
      input.expected.push_back(static_cast<float>((b - 127.5) / 127.5));
    } else if (bits == 16) {
      const int16_t v = static_cast<int16_t>(r);
      input.bytes.push_back(static_cast<uint8_t>(v & 0xFF));
      input.bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
      // Dividing by 32768 makes -32768 exactly -1, while the largest value, 32767, stays just
      // below 1.
      input.expected.push_back(static_cast<float>(v / 32768.0));
    } else {
      const uint32_t v = r & 0xFFFFFF;
      input.bytes.push_back(static_cast<uint8_t>(v));
      input.bytes.push_back(static_cast<uint8_t>(v >> 8));
      input.bytes.push_back(static_cast<uint8_t>(v >> 16));
      // Moving the 24 bits to the top of a 32-bit word puts their sign bit in the word's sign bit.
      // For example 0x800000 becomes -2147483648, which divided by 2147483648 gives -1.
      const int32_t word = static_cast<int32_t>(v << 8);
      input.expected.push_back(static_cast<float>(word / 2147483648.0));
    }
  }
  return input;
}

// Processes events until done() or the time is up; false on time-out.
bool PumpUntil(const std::function<bool()>& done, int ms)
{
  QElapsedTimer timer;
  timer.start();
  // The condition is tested before the clock and before any event is processed, so one that
  // already holds returns true at once, without running a timer or a queued call.
  while (!done()) {
    if (timer.elapsed() > ms)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void Pump(int ms)
{
  // The condition never holds, so this handles events for the full time and the time-out is the
  // normal way out.
  PumpUntil([] { return false; }, ms);
}

// The names in folder that start with prefix and end with ".rec".
std::vector<std::string> RecFiles(const std::string& folder, std::string_view prefix)
{
  std::vector<std::string> names;
  // A folder that cannot be opened gives an empty list, the same result as a folder without a
  // match.
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string_view name = entry->d_name;
      // The length test comes before the subtraction: for a name of three characters size() - 4
      // would wrap around and substr would throw.
      if (name.substr(0, prefix.size()) == prefix && name.size() > 4 &&
          name.substr(name.size() - 4) == ".rec")
        names.emplace_back(name);
    }
    closedir(dir);
  }
  return names;
}

long long FileSize(const std::string& path)
{
  struct stat st {};
  // Gives -1 for a missing file, so a result of 0 or more also tells that the file exists.
  return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Starts a fresh application for each test and points it at one of the two inputs. The usual path
// is: choose an input, trigger the record command, pump events until enough frames are counted,
// trigger the command again, then look at the document, the messages and the folder of recording
// files. The configuration is shared by the suite, while the environment variable and the memory
// hook are put back after each test.
class Record : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    // The file input has a null slave, so nothing paces it, and the environment variable names its
    // data. The paced input wraps the JACK plug-in, which works in floats, in an lfloat converter,
    // so the program can ask for integer samples. The hint entries make both devices show up in
    // ALSA's device list, where the fixture looks them up by name.
    s_strConf = test::ExtendAlsaTestConfig(
        "record",
        std::string("pcm.") + kFileInput +
            " { type file  slave.pcm null  file \"/dev/null\"  format raw\n"
            "  infile { @func getenv vars [ QUORVANE_TEST_PCM_IN ] default \"/dev/zero\" }\n"
            "  hint { show on description \"Recording file input\" } }\n" +
            "pcm." + kPacedInput +
            " { type lfloat  slave { pcm { type jack\n"
            "    capture_ports { 0 quorvane-feed:out_1 1 quorvane-feed:out_2 } }  format FLOAT_LE }\n"
            "  hint { show on description \"Recording paced input\" } }\n");
    ASSERT_FALSE(s_strConf.empty());
  }
  static void TearDownTestSuite() { std::remove(s_strConf.c_str()); }

  void SetUp() override
  {
    // Saved before the application starts, because a test may replace this static hook, and a
    // replacement left behind would reach the tests that follow.
    m_pfnMemory = CQuorvaneDoc::s_pfnAvailableMemory;
    ASSERT_TRUE(m_App.StartWithDocuments());
  }
  void TearDown() override
  {
    CQuorvaneDoc::s_pfnAvailableMemory = m_pfnMemory;
    unsetenv("QUORVANE_TEST_PCM_IN");
  }

  CMainFrame& Frame() { return *m_App.Frame(); }

  static int InputIndex(const std::string& name)
  {
    // The frame selects its input by position in this list, not by name, so the position is looked
    // up again for each use. A name that is not listed gives -1, which the callers report as a
    // failure.
    const auto inputs = platform::ListPcmInputs(64);
    for (size_t i = 0; i < inputs.size(); ++i)
      if (inputs[i].strName == name)
        return static_cast<int>(i);
    return -1;
  }

  // The file input reads bytes; the frame records from it with bits at rate.
  void UseFileInput(const std::vector<uint8_t>& bytes, int bits, int rate = 44100)
  {
    const std::string path = m_App.File("input.raw");
    test::WriteFile(path, bytes);
    // Has to be set before the input is opened, because ALSA evaluates the getenv entry of the
    // configuration then; without the variable the input would read zeros.
    setenv("QUORVANE_TEST_PCM_IN", path.c_str(), 1);
    Frame().m_nAudioInId = InputIndex(kFileInput);
    ASSERT_GE(Frame().m_nAudioInId, 0) << "the file input is listed";
    Frame().m_nAudioInBitDepth = bits;
    Frame().m_nAudioInSampleRate = rate;
  }

  void UsePacedInput()
  {
    Frame().m_nAudioInId = InputIndex(kPacedInput);
    ASSERT_GE(Frame().m_nAudioInId, 0) << "the paced input is listed";
    Frame().m_nAudioInBitDepth = 16;
    Frame().m_nAudioInSampleRate = 48000;
  }

  // Records from the file input until at least frames are in the file,
  // then stops.
  void RecordAtLeast(long frames)
  {
    // The same command starts and stops a recording, so the flag is checked after both triggers. A
    // start that failed unnoticed would turn the second trigger into a start.
    ASSERT_TRUE(m_App.Trigger(ID_RECORD_START));
    ASSERT_TRUE(Frame().m_bRecording) << "recording started";
    // The frame count is a lower bound only: the file input runs ahead of the pumping, so the
    // recording usually holds more blocks than asked for. Callers compare the frames they supplied
    // and treat the total length as open.
    ASSERT_TRUE(PumpUntil([&] { return Frame().GetRecorder().GetRecordedFrames() >= frames; }, 20000));
    ASSERT_TRUE(m_App.Trigger(ID_RECORD_START));
    ASSERT_FALSE(Frame().m_bRecording);
    m_App.ProcessEvents();
  }

  CQuorvaneDoc* RecordDocument()
  {
    // Found by its title, so nullptr means that no recording became a new document, which some of
    // the tests expect.
    for (CQuorvaneDoc* d : m_App.Documents())
      if (d->GetTitle() == "record.wav")
        return d;
    return nullptr;
  }

  std::vector<std::string> ProgramRecFiles() const
  {
    return RecFiles(platform::GetProgramFolders().strTemporary, platform::kProgramFileStem);
  }

  static std::string s_strConf;
  test::CDocumentApp m_App;
  // The hook as it was before the test; TearDown puts it back.
  int64_t (*m_pfnMemory)() = nullptr;
};

std::string Record::s_strConf;

// --- Bringing a recording in --------------------------------------------------------

class RecordFormat : public Record, public testing::WithParamInterface<int> {};

TEST_P(RecordFormat, NewDocumentHoldsTheDeviceSamplesFromTheFirstBlock)
{
  const int bits = GetParam();
  // Deliberately no whole number of blocks: 5 * 2048 + 77 = 10317 frames need at least six blocks,
  // so the shortest document has 12288 + 1 frames.
  constexpr int kFrames = 5 * kBlock + 77;
  // Adding the width to the seed gives each of the three formats its own sample sequence.
  const RawInput input = MakeRawInput(bits, kFrames, 0x1234u + static_cast<uint32_t>(bits));
  UseFileInput(input.bytes, bits);
  RecordAtLeast(kFrames);
  CQuorvaneDoc* d = RecordDocument();
  ASSERT_NE(d, nullptr) << "a new document \"record.wav\"";
  EXPECT_STREQ(d->m_Wave.GetFileName(), "record.wav");
  EXPECT_EQ(d->m_Wave.GetChannelCount(), 2);
  EXPECT_EQ(d->m_Wave.GetSampleRate(), 44100);
  EXPECT_EQ(d->m_Wave.GetBitsPerSample(), bits);
  const int frames = d->m_Wave.GetFrameCount();
  ASSERT_GE(frames, kFrames + 1);
  EXPECT_EQ((frames - 1) % kBlock, 0) << "whole blocks and the document's first silent frame";
  int mismatches = 0;
  // Compares just the frames supplied, as what follows them in the last blocks is not part of the
  // input. The loop gives up after about five mismatches, so that a shifted recording does not
  // print thousands of lines.
  for (int f = 0; f < kFrames && mismatches < 5; ++f)
    for (int c = 0; c < 2; ++c)
      if (d->m_Wave.GetSample(f, c) != input.expected[static_cast<size_t>(f) * 2 + c]) {
        ADD_FAILURE() << "frame " << f << " channel " << c << ": " << d->m_Wave.GetSample(f, c)
                      << " instead of " << input.expected[static_cast<size_t>(f) * 2 + c];
        ++mismatches;
      }
  EXPECT_EQ(d->m_Wave.GetSample(frames - 1, 0), 0.0f) << "the initial frame follows the recording";
  ASSERT_FALSE(d->m_pHistoryDlg->GetLines().isEmpty());
  // The label counts the recorded frames only, so the silent frame that the new document began
  // with is taken off.
  EXPECT_EQ(d->m_pHistoryDlg->GetLines().back().toStdString(), engine::RecordHistoryText(frames - 1, 44100));
  EXPECT_TRUE(d->IsModified());
  EXPECT_TRUE(ProgramRecFiles().empty()) << "the recording file is deleted once taken in";
  EXPECT_FALSE(Frame().IsAudioInOpen()) << "the input closes with the recording";
}

INSTANTIATE_TEST_SUITE_P(Bits, RecordFormat, testing::Values(8, 16, 24));

TEST_F(Record, IntoAMonoActiveDocumentAtAMarkerAndUndoneBitForBit)
{
  constexpr int kOriginal = 1000;
  std::vector<float> samples;
  for (int f = 0; f < kOriginal; ++f)
    samples.push_back(static_cast<float>((f % 200) - 100) / 128.0f);
  const std::string path = m_App.File("mono.wav");
  ASSERT_TRUE(test::WriteTestWav(path, 1, 22050, samples));
  CQuorvaneDoc* d = m_App.Open(path);
  ASSERT_NE(d, nullptr);
  Frame().m_pActiveDoc = d;
  // A copy, because the import changes the length and the channels of the wave, so its sample
  // buffer cannot serve as the reference later. Both the import and the undo are compared with it.
  const std::vector<float> before(d->m_Wave.m_pSamples, d->m_Wave.m_pSamples + kOriginal);
  const int bitsBefore = d->m_Wave.GetBitsPerSample();
  ASSERT_EQ(bitsBefore, 16);

  constexpr int kFrames = 3 * kBlock;
  // One block more than is asked for, so the input does not run dry exactly at the last frame
  // compared.
  const RawInput input = MakeRawInput(24, kFrames + kBlock, 99);
  UseFileInput(input.bytes, 24);
  // With this switch off the active document may take the recording; otherwise a new one would be
  // made.
  Frame().m_bAlwaysNewForRecord = false;
  RecordAtLeast(kFrames);
  EXPECT_EQ(m_App.Documents().size(), 1u) << "no new document";
  ASSERT_EQ(d->m_Wave.GetChannelCount(), 2) << "mono became stereo";
  // The original frames stay in the document, so the rest of the length is the recording.
  const int recorded = d->m_Wave.GetFrameCount() - kOriginal;
  ASSERT_GE(recorded, kFrames);
  EXPECT_EQ(recorded % kBlock, 0);
  ASSERT_EQ(d->m_Wave.m_Markers.GetCount(), 1);
  EXPECT_EQ(d->m_Wave.m_Markers.GetPosition(0), kOriginal - 1) << "the marker where the recording begins";
  EXPECT_EQ(d->m_Wave.GetSampleRate(), 44100) << "the input's rate";
  EXPECT_EQ(d->m_Wave.GetBitsPerSample(), 24) << "the input's bits";
  // The import goes in before the last original frame: frames 0 to 998 stay in place, the
  // recording begins at 999, and old frame 999 moves to the end. Channel 1 is checked because it
  // did not exist before and has to be a copy of the mono channel.
  for (int f = 0; f < kOriginal - 1; ++f)
    ASSERT_EQ(d->m_Wave.GetSample(f, 1), before[static_cast<size_t>(f)]) << f;
  for (int f = 0; f < kFrames; ++f)
    for (int c = 0; c < 2; ++c)
      ASSERT_EQ(d->m_Wave.GetSample(kOriginal - 1 + f, c), input.expected[static_cast<size_t>(f) * 2 + c])
          << "recorded frame " << f;
  const int last = d->m_Wave.GetFrameCount() - 1;
  EXPECT_EQ(d->m_Wave.GetSample(last, 0), before.back()) << "the old last frame follows the recording";
  EXPECT_EQ(d->m_Wave.GetSample(last, 1), before.back());
  EXPECT_EQ(d->m_pHistoryDlg->GetLines().back().toStdString(), engine::RecordHistoryText(recorded, 44100));

  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  EXPECT_EQ(d->m_Wave.GetChannelCount(), 1);
  // Asserted rather than expected, since the memcmp below reads this many samples from the
  // document.
  ASSERT_EQ(d->m_Wave.GetFrameCount(), kOriginal);
  EXPECT_EQ(d->m_Wave.GetSampleRate(), 22050);
  EXPECT_EQ(d->m_Wave.GetBitsPerSample(), bitsBefore);
  EXPECT_EQ(d->m_Wave.m_Markers.GetCount(), 0);
  EXPECT_EQ(std::memcmp(d->m_Wave.m_pSamples, before.data(), before.size() * sizeof(float)), 0)
      << "Undo restores every sample bit for bit";
}

TEST_F(Record, ADocumentOfMoreThanTwoChannelsGetsANewRecording)
{
  // Four channels of 100 frames. The constant value is enough here, because the test looks at the
  // document's shape and its undo state.
  std::vector<float> samples(4 * 100, 0.125f);
  const std::string path = m_App.File("quad.wav");
  ASSERT_TRUE(test::WriteTestWav(path, 4, 44100, samples));
  CQuorvaneDoc* quad = m_App.Open(path);
  ASSERT_NE(quad, nullptr);
  ASSERT_EQ(quad->m_Wave.GetChannelCount(), 4);
  Frame().m_pActiveDoc = quad;
  Frame().m_bAlwaysNewForRecord = false;
  const RawInput input = MakeRawInput(16, 2 * kBlock, 5);
  UseFileInput(input.bytes, 16);
  RecordAtLeast(kBlock);
  EXPECT_EQ(quad->m_Wave.GetChannelCount(), 4);
  EXPECT_EQ(quad->m_Wave.GetFrameCount(), 100) << "the four-channel document is untouched";
  EXPECT_FALSE(quad->m_UndoManager.CanUndo());
  CQuorvaneDoc* d = RecordDocument();
  ASSERT_NE(d, nullptr);
  // The first sample shows that the new document holds the device's data and was not just created
  // empty.
  EXPECT_EQ(d->m_Wave.GetSample(0, 0), input.expected[0]);
}

TEST_F(Record, KeptRecordingFilesSurviveTheStopAndTheExit)
{
  Frame().m_bKeepRecordingFiles = true;
  const RawInput input = MakeRawInput(16, 2 * kBlock, 7);
  UseFileInput(input.bytes, 16);
  RecordAtLeast(kBlock);
  ASSERT_NE(RecordDocument(), nullptr);
  const std::string folder = platform::GetProgramFolders().strTemporary;
  const auto files = ProgramRecFiles();
  ASSERT_EQ(files.size(), 1u) << "kept after it was taken in";
  const std::string kept = platform::JoinPath(folder, files.front());
  // The file holds stereo floats, 2 * 4 = 8 bytes a frame, without a header. The document has one
  // frame more, its initial silent one.
  EXPECT_EQ(FileSize(kept), static_cast<long long>(RecordDocument()->m_Wave.GetFrameCount() - 1) * 8);
  // With the modified state cleared, closing has no unsaved changes to ask about.
  RecordDocument()->SetModifiedFlag(false);
  ASSERT_TRUE(m_App.Close());
  EXPECT_GE(FileSize(kept), 0) << "the exit sweep keeps it";
  // The program leaves a kept file in place, so the test has to remove it.
  std::remove(kept.c_str());
}

TEST_F(Record, QuittingWhileRecordingAbandonsTheRecording)
{
  const RawInput input = MakeRawInput(16, 2 * kBlock, 13);
  UseFileInput(input.bytes, 16);
  ASSERT_TRUE(m_App.Trigger(ID_RECORD_START));
  ASSERT_TRUE(PumpUntil([&] { return Frame().GetRecorder().GetRecordedFrames() >= kBlock; }, 20000));
  ASSERT_EQ(ProgramRecFiles().size(), 1u);
  // The first attempt to close is refused and the second accepted, so both outcomes are tried on
  // the same running recording.
  m_App.AnswerMessageBoxes({IDNO});
  ASSERT_FALSE(m_App.Close()) << "No keeps the program open";
  EXPECT_TRUE(Frame().m_bRecording) << "and recording";
  m_App.AnswerMessageBoxes({IDYES});
  ASSERT_TRUE(m_App.Close());
  const auto texts = m_App.MessageTexts();
  ASSERT_EQ(texts.size(), 2u) << "only the two questions";
  EXPECT_EQ(texts[1], QStringLiteral("Recording: do you want to quit?"));
  EXPECT_TRUE(ProgramRecFiles().empty()) << "the exit sweep took the recording file";
}

TEST_F(Record, FailedImportKeepsTheFileUnderANameTheExitSweepSkips)
{
  // Reporting no free memory makes the import fail after the recording itself has gone well, which
  // is the case where the samples exist only in the file.
  CQuorvaneDoc::s_pfnAvailableMemory = [] { return int64_t{0}; };
  const RawInput input = MakeRawInput(16, 2 * kBlock, 11);
  UseFileInput(input.bytes, 16);
  ASSERT_TRUE(m_App.Trigger(ID_RECORD_START));
  ASSERT_TRUE(PumpUntil([&] { return Frame().GetRecorder().GetRecordedFrames() >= kBlock; }, 20000));
  // Triggered directly instead of through RecordAtLeast, as this test looks at the failure that
  // the stop brings.
  ASSERT_TRUE(m_App.Trigger(ID_RECORD_START));
  EXPECT_EQ(RecordDocument(), nullptr) << "no document";
  EXPECT_TRUE(ProgramRecFiles().empty()) << "the file left the sweep's pattern";
  const auto texts = m_App.MessageTexts();
  ASSERT_FALSE(texts.empty());
  const QString prefix = QStringLiteral("Error importing recorded file:\r\n");
  ASSERT_TRUE(texts.back().startsWith(prefix)) << texts.back().toStdString();
  const QString rest = texts.back().mid(prefix.size());
  // The message holds the file's path on its second line; cutting at the next line break gives the
  // name the user is told.
  const std::string kept = rest.left(rest.indexOf(QStringLiteral("\r\n"))).toStdString();
  EXPECT_TRUE(rest.endsWith(QStringLiteral("\r\nThe file has been saved and kept\n")));
  const std::string folder = platform::GetProgramFolders().strTemporary;
  EXPECT_EQ(kept.substr(0, folder.size() + 1), folder + "/");
  // The names the sweep looks for begin with a tilde, so a file without one is left alone when the
  // program exits.
  EXPECT_NE(kept.substr(folder.size() + 1, 1), "~");
  const long long size = FileSize(kept);
  ASSERT_GT(size, 0) << kept;
  // One block takes 2048 * 8 = 16384 bytes; a remainder would mean that the last block was cut
  // off.
  EXPECT_EQ(size % (kBlock * 8), 0) << "the whole recording";
  // What it holds is the recording.
  std::ifstream in(kept, std::ios::binary);
  float first[2] = {};
  in.read(reinterpret_cast<char*>(first), sizeof first);
  EXPECT_EQ(first[0], input.expected[0]);
  EXPECT_EQ(first[1], input.expected[1]);
  ASSERT_TRUE(m_App.Close());
  EXPECT_EQ(FileSize(kept), size) << "it survives the exit sweep";
  std::remove(kept.c_str());
}

TEST_F(Record, AFullDiskEndsTheRecordingWithWhatWasWritten)
{
  const RawInput input = MakeRawInput(16, 8 * kBlock, 31);
  UseFileInput(input.bytes, 16);
  // A file size limit makes write(2) fail with EFBIG once the recording
  // file has reached it, as a full disk would.
  constexpr long kFit = 3 * kBlock;
  // The default action of SIGXFSZ ends the process. Ignoring it makes the write return an error,
  // which the program can then handle.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit limited = old;
  // Three blocks take 49152 bytes and the limit is 49156, so half a frame more fits. That odd half
  // must not become a frame of the document.
  limited.rlim_cur = kFit * 8 + 4;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool triggered = m_App.Trigger(ID_RECORD_START);
  const bool started = Frame().m_bRecording;
  const bool stopped = PumpUntil([&] { return !Frame().m_bRecording; }, 10000);
  // Limit and handler are put back before the first assertion about the recording, because a
  // failed assertion returns at once and would leave the limit on for later tests and the test
  // log.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  ASSERT_TRUE(triggered && started);
  ASSERT_TRUE(stopped) << "the failed writer ends the recording";
  m_App.ProcessEvents();
  const auto texts = m_App.MessageTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], QStringLiteral("Unable to write recording file: the recording ends here"));
  EXPECT_FALSE(Frame().IsAudioInOpen());
  CQuorvaneDoc* d = RecordDocument();
  ASSERT_NE(d, nullptr) << "what was written becomes the document";
  // Three blocks, 6144 frames, and the silent first frame of the new document make 6145.
  ASSERT_EQ(d->m_Wave.GetFrameCount(), kFit + 1) << "the whole frames that fit";
  for (int f = 0; f < kFit; ++f)
    for (int c = 0; c < 2; ++c)
      ASSERT_EQ(d->m_Wave.GetSample(f, c), input.expected[static_cast<size_t>(f) * 2 + c]) << f;
}

// --- Monitoring, failures and the timers ----------------------------------------------

TEST_F(Record, MonitoringKeepsTheInputOpenAcrossARecording)
{
  const RawInput input = MakeRawInput(16, 4 * kBlock, 3);
  UseFileInput(input.bytes, 16);
  ASSERT_TRUE(m_App.Trigger(ID_RECORD_MONITOR));
  EXPECT_TRUE(Frame().m_bMonitoring);
  EXPECT_EQ(m_App.CheckState(ID_RECORD_MONITOR), 1);
  EXPECT_EQ(m_App.CheckState(ID_RECORD_START), 0);
  EXPECT_TRUE(Frame().IsAudioInOpen());
  // The level meter's peaks and the input oscilloscope's tap get the blocks.
  CBlockRing::Block block;
  // Front only looks at the oldest block and leaves it in the ring, so this is the first block the
  // device delivered and can be compared with the start of the input.
  ASSERT_TRUE(PumpUntil([&] { return Frame().m_InputTap.Front(block); }, 5000));
  EXPECT_EQ(block.frames, kBlock);
  EXPECT_EQ(block.channels, 2);
  EXPECT_EQ(block.Channel(0)[0], input.expected[0]);
  EXPECT_EQ(block.Channel(1)[0], input.expected[1]);
  float highest = 0;
  // Steps over two values at a time, so only left samples are measured, to match the peak of
  // channel 0 below.
  for (int i = 0; i < kBlock * 2; i += 2)
    highest = std::max(highest, std::fabs(input.expected[static_cast<size_t>(i)]));
  // The meter's own timer, run by the pumping above, may have taken the
  // peak first: it then lit its clip light, the block being that loud.
  ASSERT_GT(highest, engine::CVuMeter::kClipLevel);
  // Takes the peak and resets it in one atomic step, so a value stored by the capture side in
  // between is not lost.
  const float peak = Frame().m_fInputPeaks[0].exchange(-100.0f);
  EXPECT_TRUE(peak >= highest || Frame().GetVuMeterBar()->GetMeter().m_bClip[0])
      << peak << " against " << highest;

  // Both triggers of the recording happen while monitoring is on, so the stop must end the
  // recording without closing the input they share.
  RecordAtLeast(kBlock);
  EXPECT_TRUE(Frame().m_bMonitoring) << "monitoring goes on";
  EXPECT_TRUE(Frame().IsAudioInOpen()) << "the input stays open for it";
  EXPECT_NE(RecordDocument(), nullptr);
  ASSERT_TRUE(m_App.Trigger(ID_RECORD_MONITOR));
  EXPECT_FALSE(Frame().m_bMonitoring);
  EXPECT_FALSE(Frame().IsAudioInOpen());
  EXPECT_EQ(m_App.CheckState(ID_RECORD_MONITOR), 0);
}

TEST_F(Record, AnInputThatDoesNotOpenStartsNothing)
{
  // An index with no listed input behind it, so opening fails before any data flows. Both commands
  // are tried and each has to report once.
  Frame().m_nAudioInId = 999;
  ASSERT_TRUE(m_App.Trigger(ID_RECORD_START));
  EXPECT_FALSE(Frame().m_bRecording);
  ASSERT_TRUE(m_App.Trigger(ID_RECORD_MONITOR));
  EXPECT_FALSE(Frame().m_bMonitoring);
  const auto texts = m_App.MessageTexts();
  ASSERT_EQ(texts.size(), 2u);
  for (const QString& text : texts)
    EXPECT_TRUE(text.startsWith(QStringLiteral("Unable to start audio driver in"))) << text.toStdString();
  EXPECT_TRUE(ProgramRecFiles().empty()) << "no recording file stays behind";
  EXPECT_FALSE(Frame().IsAudioInOpen());
}

TEST_F(Record, ARecordingFileThatCannotBeMadeLeavesTheInputClosed)
{
  const RawInput input = MakeRawInput(16, kBlock, 3);
  UseFileInput(input.bytes, 16);
  const platform::CProgramFolders folders = platform::GetProgramFolders();
  // Only the temporary folder is replaced, by one that does not exist, so the input can open but
  // its recording file cannot be created.
  platform::SetProgramFolders({folders.strSettings, m_App.File("no such folder")});
  ASSERT_TRUE(m_App.Trigger(ID_RECORD_START));
  // Put back right after the trigger, before any check can return early, because the folders are
  // shared by the whole process.
  platform::SetProgramFolders(folders);
  EXPECT_FALSE(Frame().m_bRecording);
  EXPECT_FALSE(Frame().IsAudioInOpen());
  const auto texts = m_App.MessageTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Unable to create recording file")))
      << texts[0].toStdString();
}

TEST_F(Record, RecordDuringAsksTheDurationAndStopsAtTheTickPastIt)
{
  const RawInput input = MakeRawInput(16, 2 * kBlock, 21);
  UseFileInput(input.bytes, 16);
  QString shown;
  // Zero and text that is no number are refused with a message each and leave the dialog open; the
  // third answer is accepted and ends the loop.
  std::vector<QString> answers = {QStringLiteral("0"), QStringLiteral("abc"), QStringLiteral("3")};
  m_App.OnDialog([&](QDialog& dialog) {
    auto* during = dynamic_cast<CRecordDuringDlg*>(&dialog);
    if (!during)
      return static_cast<int>(IDCANCEL);
    auto* edit = during->GetDlgItem<QLineEdit>(CRecordDuringDlg::kDurationId);
    shown = edit->text();
    for (const QString& answer : answers) {
      edit->setText(answer);
      during->ClickOk();
      if (dialog.result() == IDOK)
        break;
    }
    return dialog.result();
  });
  const QString title = Frame().windowTitle();
  ASSERT_TRUE(m_App.Trigger(ID_RECORD_DURING));
  EXPECT_EQ(shown, QStringLiteral("60")) << "the profile's default";
  const auto texts = m_App.MessageTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], QStringLiteral("Value error"));
  EXPECT_EQ(texts[1], QStringLiteral("Value error"));
  EXPECT_EQ(m_App.App()->GetProfileInt("Record", "Duration", 0), 3);
  ASSERT_TRUE(Frame().m_bRecording);
  EXPECT_EQ(Frame().GetStatusText(), QStringLiteral("Recording during : 3 seconds"));
  EXPECT_TRUE(Frame().IsRecordTimerActive(CMainFrame::kRecordDuringTimer));
  EXPECT_TRUE(Frame().IsRecordTimerActive(CMainFrame::kRecordBlinkTimer));
  EXPECT_EQ(m_App.CheckState(ID_RECORD_START), 1);

  // Starting it again while recording only says so.
  const int dialogs = m_App.DialogCount();
  // The dialog count must not change: the command has to refuse before it asks for a duration.
  ASSERT_TRUE(m_App.Trigger(ID_RECORD_DURING));
  EXPECT_EQ(m_App.DialogCount(), dialogs);
  EXPECT_EQ(m_App.MessageTexts().back(),
            QStringLiteral("Still recording, stop the current capture first..."));

  // The ticks, driven here: the caption and the button blink in turn.
  Frame().OnRecordTimer(CMainFrame::kRecordBlinkTimer);
  // The state after the first tick is recorded and not assumed, since the real timer may already
  // have ticked. What counts is that the next tick reverses it, and the two captions are then
  // sorted by which one was lit.
  const bool firstLit = Frame().IsRecordButtonHighlighted();
  const QString firstTitle = Frame().windowTitle();
  Frame().OnRecordTimer(CMainFrame::kRecordBlinkTimer);
  EXPECT_NE(Frame().IsRecordButtonHighlighted(), firstLit) << "the button blinks";
  const QString lit = firstLit ? firstTitle : Frame().windowTitle();
  const QString plain = firstLit ? Frame().windowTitle() : firstTitle;
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Recording : \\d+ seconds$")).match(lit).hasMatch())
      << lit.toStdString();
  EXPECT_EQ(plain, title) << "with the frame's own caption in between";
  // A duration of 3 stops at the fourth count tick.
  while (Frame().GetRecordElapsed() < 3) {
    ASSERT_TRUE(Frame().m_bRecording) << "elapsed " << Frame().GetRecordElapsed();
    Frame().OnRecordTimer(CMainFrame::kRecordDuringTimer);
  }
  ASSERT_TRUE(Frame().m_bRecording) << "the third tick does not stop";
  Frame().OnRecordTimer(CMainFrame::kRecordDuringTimer);
  EXPECT_FALSE(Frame().m_bRecording) << "the fourth tick stops";
  EXPECT_FALSE(Frame().IsRecordTimerActive(CMainFrame::kRecordDuringTimer));
  EXPECT_FALSE(Frame().IsRecordTimerActive(CMainFrame::kRecordBlinkTimer));
  EXPECT_FALSE(Frame().IsRecordButtonHighlighted());
  EXPECT_EQ(Frame().windowTitle(), title + QStringLiteral(" - record.wav"))
      << "the caption is the frame's own again, with the new document's";
  m_App.ProcessEvents();
  EXPECT_NE(RecordDocument(), nullptr);
}

TEST_F(Record, AudioConfigurationEndsRecordingAndMonitoringBeforeItsDialog)
{
  const RawInput input = MakeRawInput(16, 2 * kBlock, 8);
  UseFileInput(input.bytes, 16);
  ASSERT_TRUE(m_App.Trigger(ID_RECORD_MONITOR));
  ASSERT_TRUE(m_App.Trigger(ID_RECORD_START));
  ASSERT_TRUE(PumpUntil([&] { return Frame().GetRecorder().GetRecordedFrames() >= kBlock; }, 20000));
  // All three begin as true, so a dialog handler that is never called makes the checks below fail.
  bool recording = true, monitoring = true, open = true;
  m_App.AnswerMessageBoxes({IDYES});
  m_App.OnDialog([&](QDialog&) {
    recording = Frame().m_bRecording;
    monitoring = Frame().m_bMonitoring;
    open = Frame().IsAudioInOpen();
    return static_cast<int>(IDCANCEL);
  });
  // The question is answered with yes, so the stop and the import come first and the dialog opens
  // after them.
  ASSERT_TRUE(m_App.Trigger(ID_OPTIONS_AUDIO_CONFIGURATION));
  EXPECT_EQ(m_App.MessageTexts().front(), QStringLiteral("Recording: do you want to stop?"));
  EXPECT_EQ(m_App.DialogCount(), 1);
  EXPECT_FALSE(recording);
  EXPECT_FALSE(monitoring);
  EXPECT_FALSE(open);
  EXPECT_NE(RecordDocument(), nullptr) << "what was recorded is taken in";
}

// --- On a real-time input -------------------------------------------------------------

TEST_F(Record, RecordDuringTwoSecondsFromThePacedInputEqualsTheFile)
{
  test::JackServer server;
  ASSERT_TRUE(server.Start());
  server.MakeDefault();
  const std::string wav = m_App.File("r.wav");
  // Different tones on the left and right make swapped channels show up. Three seconds outlast the
  // two asked for, as the recording stops at its third tick.
  ASSERT_TRUE(test::RunSox(
      {"-n", "-r", "48000", "-c", "2", "-b", "16", wav, "synth", "3", "sine", "440", "sine", "660"}));
  // The file's own 16-bit values, each / 32768 as the capture converts them.
  const std::string raw = m_App.File("r.raw");
  ASSERT_TRUE(test::RunSox({wav, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", raw}));
  const std::vector<uint8_t> bytes = test::ReadFile(raw);
  // Two channels of two bytes each make four bytes a frame, so three seconds give 576000 bytes and
  // 144000 frames.
  const int sourceFrames = static_cast<int>(bytes.size() / 4);
  ASSERT_EQ(sourceFrames, 3 * 48000);
  std::vector<float> file(static_cast<size_t>(sourceFrames) * 2);
  // The bytes are joined low byte first and the cast restores the sign: 0x00 0x80 gives 0x8000,
  // which is -32768 and becomes -1.
  for (size_t i = 0; i < file.size(); ++i)
    file[i] = static_cast<float>(static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)) / 32768.0);
  test::JackFeeder feeder;
  ASSERT_TRUE(feeder.Open(file));
  UsePacedInput();
  m_App.OnDialog([&](QDialog& dialog) {
    auto* during = dynamic_cast<CRecordDuringDlg*>(&dialog);
    if (!during)
      return static_cast<int>(IDCANCEL);
    // Set before ClickOk, which reads the field; a duration of 2 stops at the third tick, so the
    // label may show between 2 and 3 seconds.
    during->GetDlgItem<QLineEdit>(CRecordDuringDlg::kDurationId)->setText(QStringLiteral("2"));
    during->ClickOk();
    return dialog.result();
  });
  ASSERT_TRUE(m_App.Trigger(ID_RECORD_DURING));
  ASSERT_TRUE(Frame().m_bRecording) << (m_App.MessageTexts().empty()
                                            ? ""
                                            : m_App.MessageTexts().back().toStdString());
  EXPECT_EQ(Frame().GetStatusText(), QStringLiteral("Recording during : 2 seconds"));
  // Overruns of the capture device (a loaded machine), seen while it is open.
  int overruns = 0;
  ASSERT_TRUE(PumpUntil(
      [&] {
        if (Frame().m_bRecording)
          overruns = std::max(overruns, Frame().GetWaveIn().GetOverrunCount());
        return !Frame().m_bRecording;
      },
      15000))
      << "the third tick stops it";
  m_App.ProcessEvents();
  EXPECT_TRUE(m_App.MessageTexts().empty());

  CQuorvaneDoc* d = RecordDocument();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->m_Wave.GetSampleRate(), 48000);
  const int frames = d->m_Wave.GetFrameCount();
  EXPECT_EQ((frames - 1) % kBlock, 0) << "whole blocks and the initial frame";
  const QString label = d->m_pHistoryDlg->GetLines().back();
  EXPECT_EQ(label.toStdString(), engine::RecordHistoryText(frames - 1, 48000));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Record : [23]\\.\\d seconds$")).match(label).hasMatch())
      << label.toStdString();

  // The recording is silence until the feeder starts, then the file.
  const float* recorded = d->m_Wave.m_pSamples;
  int start = 0;
  // Both channels must be zero to count as silence. Zero frames at the head of the file are
  // skipped as well, so the position found next need not be 0.
  while (start < frames - 1 && recorded[start * 2] == 0.0f && recorded[start * 2 + 1] == 0.0f)
    ++start;
  ASSERT_LT(start, frames - 1) << "the feeder's sound arrived";
  // Where 32 frames of the recording from frame f stand in the file, at
  // or after from; -1 when nowhere.
  auto find = [&](int f, int from, int to) {
    for (int k = std::max(from, 0); k < to && k + 32 <= sourceFrames; ++k)
      if (f + 32 <= frames &&
          std::memcmp(recorded + static_cast<size_t>(f) * 2, file.data() + static_cast<size_t>(k) * 2,
                      32 * 2 * sizeof(float)) == 0)
        return k;
    return -1;
  };
  int at = find(start, 0, sourceFrames);
  ASSERT_GE(at, 0) << "the file's frames are in the recording";
  // Every frame is the file's, exactly. On a loaded machine a JACK client
  // now and then misses a cycle of the dummy server (a tests/support
  // catcher on the feeder's ports sees the same): the recording then goes
  // on a period (256 frames) later in the file, or, when the feeder was the
  // late one, reads its port's last period again. The comparison finds the
  // file again after such a skip or a repeat of at most a few periods;
  // anything else (a jump that is no whole period, a repeat of one of the
  // program's own blocks, a wrong value) is a failure. After an overrun
  // of the capture device, the JACK plug-in's buffer restarts and may hand
  // over an older period of the file: then a jump of whole periods to
  // anywhere in the file is the device's, not the program's.
  constexpr int kJackPeriod = 256;
  constexpr int kJackRepeat = 4 * kJackPeriod;
  static_assert(kJackRepeat < kBlock, "a repeated program block stays a failure");
  long matched = 0;
  for (int f = start; f < frames - 1;) {
    // Past the end of the file silence is expected, and the position keeps counting.
    const bool inFile = at < sourceFrames;
    const float left = inFile ? file[static_cast<size_t>(at) * 2] : 0.0f;
    const float right = inFile ? file[static_cast<size_t>(at) * 2 + 1] : 0.0f;
    if (recorded[static_cast<size_t>(f) * 2] == left && recorded[static_cast<size_t>(f) * 2 + 1] == right) {
      ++matched;
      ++f;
      ++at;
      continue;
    }
    // Tries the likeliest cause first: a skip of up to a second ahead, then a repeat of at most
    // 1024 frames back, and a search of the whole file only after an overrun.
    int next = find(f, at + 1, at + 48000);
    if (next < 0)
      next = find(f, at - kJackRepeat, at);
    if (next < 0 && overruns > 0)
      next = find(f, 0, sourceFrames);
    // From file frame 1000, a resume at 1256 is one period on and one at 744 a period back, and
    // both pass; 1300 is 300 frames on and fails. The remainder of a negative distance is also 0
    // only for whole periods.
    if (next < 0 || (next - at) % kJackPeriod != 0) {
      ADD_FAILURE() << "frame " << f << ": " << recorded[static_cast<size_t>(f) * 2] << ", "
                    << recorded[static_cast<size_t>(f) * 2 + 1] << " instead of file frame " << at << ": "
                    << left << ", " << right << "; these frames stand at file frame "
                    << find(f, 0, sourceFrames) << "; " << overruns << " overruns";
      break;
    }
    std::fprintf(stderr, "the file resumes at recorded frame %d: file frame %d, %d frames on\n", f, next,
                 next - at);
    // The recorded frame is not advanced: the next pass compares it again at the new position. The
    // 32 frames just found match there, so the loop moves on.
    at = next;
  }
  // The jumps allowed above could hide a recording in pieces, so nine tenths of the frames have to
  // match as well.
  EXPECT_GE(matched, static_cast<long>(frames - 1 - start) * 9 / 10) << "the recording is the file";
  EXPECT_EQ(Frame().GetRecorder().GetDroppedBlocks(), 0) << "the program lost no block";
  // At least 72000 frames, a second and a half, so that a feeder heard only at the very end does
  // not pass.
  EXPECT_GT(frames - 1 - start, 48000 * 3 / 2) << "most of the recording is the file";
  EXPECT_TRUE(ProgramRecFiles().empty());
}

// What runs when the server dies: monitoring, recording or both.
struct LostInputCase {
  // The two flags say which commands are triggered before the kill, and the same flags are the
  // expected state of the frame after it.
  bool bMonitor;
  bool bRecord;
};

class LostInput : public Record, public testing::WithParamInterface<LostInputCase> {};

TEST_P(LostInput, AKilledServerEndsWhatRanExactlyOnce)
{
  const LostInputCase c = GetParam();
  test::JackServer server;
  ASSERT_TRUE(server.Start());
  server.MakeDefault();
  test::JackFeeder feeder;
  // A constant level is enough here, since the test asks only whether captured sound is kept up to
  // its last frame.
  ASSERT_TRUE(feeder.Open(std::vector<float>(2 * 4800, 0.25f), true));
  UsePacedInput();
  if (c.bMonitor) {
    ASSERT_TRUE(m_App.Trigger(ID_RECORD_MONITOR));
  }
  if (c.bRecord) {
    ASSERT_TRUE(m_App.Trigger(ID_RECORD_START));
  }
  // Checked before the kill, because a command that never started would otherwise look like one
  // that ended correctly.
  ASSERT_EQ(Frame().m_bRecording, c.bRecord);
  ASSERT_EQ(Frame().m_bMonitoring, c.bMonitor);
  CBlockRing::Block block;
  ASSERT_TRUE(PumpUntil(
      [&] {
        // Empties the tap on each pass, as the test takes the place of its reader here.
        while (Frame().m_InputTap.Front(block))
          Frame().m_InputTap.Pop();
        return Frame().GetWaveIn().GetBlockCount() >= 2;
      },
      10000))
      << "the input delivers";

  server.Kill();
  QElapsedTimer timer;
  timer.start();
  // Both flags have to go down in one wait, so a recording that stops while monitoring hangs still
  // fails.
  ASSERT_TRUE(PumpUntil([&] { return !Frame().m_bRecording && !Frame().m_bMonitoring; }, 10000))
      << "what ran ends";
  // About a second without data plus an idle pass; the bound only shows
  // that nothing hangs on a loaded machine.
  EXPECT_LE(timer.elapsed(), 4000);
  // Later passes of the idle thread start nothing again.
  Pump(500);
  EXPECT_FALSE(Frame().m_bRecording);
  EXPECT_FALSE(Frame().m_bMonitoring);
  EXPECT_FALSE(Frame().IsAudioInOpen());
  EXPECT_TRUE(m_App.MessageTexts().empty()) << "no failed start and no second stop";
  // A stop makes one document from a recording and none from monitoring alone, so a second stop
  // would show up in this count.
  ASSERT_EQ(m_App.Documents().size(), c.bRecord ? 1u : 0u) << "exactly one stop";
  if (!c.bRecord)
    return;
  CQuorvaneDoc* d = RecordDocument();
  ASSERT_NE(d, nullptr);
  const int frames = d->m_Wave.GetFrameCount();
  ASSERT_GE(frames - 1, 2 * kBlock) << "what was captured";
  // The last frame is the document's own silent one, so the last captured frame is the one before
  // it.
  EXPECT_EQ(d->m_Wave.GetSample(frames - 2, 0), 0.25f);
}

// The case with neither flag is left out, as nothing would open the input and the wait for blocks
// could not succeed.
INSTANTIATE_TEST_SUITE_P(Running, LostInput,
                         testing::Values(LostInputCase{true, false}, LostInputCase{false, true},
                                         LostInputCase{true, true}));

} // namespace
