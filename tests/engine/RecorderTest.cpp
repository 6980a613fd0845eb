// The recorder without a device: the lock-free ring, the sample
// conversions of the input, the recording file's name, mode, contents and
// exclusive creation, the level peaks, a write error part-way through (a
// file size limit stands in for a full disk), and the timed-recording
// count.

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/Recorder.h"
#include "engine/WaveIn.h"
#include "platform/ProgramFolder.h"
#include "platform/SpscRing.h"
#include "tests/support/ByteFile.h"

namespace {

// Takes the file back as raw native floats. The division drops bytes at the end that do not fill a
// float, so the copy stays inside both buffers: 4006 bytes give 1001 floats.
std::vector<float> ReadFloats(const std::string& path)
{
  const std::vector<uint8_t> bytes = test::ReadFile(path);
  std::vector<float> floats(bytes.size() / sizeof(float));
  std::memcpy(floats.data(), bytes.data(), floats.size() * sizeof(float));
  return floats;
}

// The index runs over the interleaved samples, not the frames, so neighbouring channels get
// different values too. Swapped channels, a lost frame or a repeated one then show up in a plain
// comparison of the vectors.
std::vector<float> Ramp(int frames, int channels, float start)
{
  std::vector<float> samples(static_cast<size_t>(frames * channels));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = start + static_cast<float>(i) * 1e-4f;
  return samples;
}

TEST(SpscRingTest, WrapsAroundAndPushesAllOrNothing)
{
  // With a capacity of 5, four pushed and three popped leave one value held and four places free,
  // which puts the next write across the end of the storage.
  platform::CSpscRing<int> ring(5);
  EXPECT_EQ(ring.Capacity(), 5u);
  const int first[] = {1, 2, 3, 4};
  ASSERT_TRUE(ring.Push(first, 4));
  int out[8] = {};
  ASSERT_EQ(ring.Pop(out, 3), 3u);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[2], 3);
  // Room for 4 now; the write wraps past the end of the storage.
  const int second[] = {5, 6, 7, 8, 9};
  // Five values against four free places: the push is refused and Available() stays at 1, so no
  // part of it may become visible to the reader.
  EXPECT_FALSE(ring.Push(second, 5)) << "a push that does not fit whole must not push a part";
  EXPECT_EQ(ring.Available(), 1u);
  ASSERT_TRUE(ring.Push(second, 4));
  EXPECT_EQ(ring.Room(), 0u);
  // A pop asks for up to a number of items and returns what it got. Here 8 are asked for and 5
  // come back, the 4 left from the first push ahead of the second push's values; an empty ring
  // gives 0.
  ASSERT_EQ(ring.Pop(out, 8), 5u);
  const int expected[] = {4, 5, 6, 7, 8};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], expected[i]) << i;
  EXPECT_EQ(ring.Pop(out, 8), 0u);
}

// One input format with its samples. The sample count handed to ConvertBlock comes from expected,
// so raw must hold expected.size() * bits / 8 bytes or the conversion would read past it.
struct ConversionCase {
  int bits;
  std::vector<unsigned char> raw;
  std::vector<float> expected;
};

class ConvertBlockTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConvertBlockTest, GivesTheInputScale)
{
  const ConversionCase& c = GetParam();
  // 99 lies outside the range of converted samples, so one that the conversion skips fails the
  // comparison.
  std::vector<float> out(c.expected.size(), 99.0f);
  engine::CWaveIn::ConvertBlock(c.raw.data(), c.bits, out.size(), out.data());
  for (size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i], c.expected[i]) << "sample " << i;
}

// The 8-bit samples are unsigned around a middle of 127.5, so 128 becomes 0.5 / 127.5 and both 0
// and 255 reach full scale. The wider formats are signed and divided by 32768 or 8388608: the
// lowest value gives exactly -1, while the highest, 32767 / 32768 for 16 bits, stays just under 1.
INSTANTIATE_TEST_SUITE_P(
    Formats, ConvertBlockTest,
    ::testing::Values(
        ConversionCase{8, {0, 255, 128, 127}, {-1.0f, 1.0f, 0.5f / 127.5f, -0.5f / 127.5f}},
        ConversionCase{16, {0x00, 0x80, 0xff, 0x7f, 0x01, 0x00, 0xff, 0xff},
                       {-1.0f, 32767 / 32768.0f, 1 / 32768.0f, -1 / 32768.0f}},
        // Least significant byte first, placed in the upper 24 bits.
        ConversionCase{24, {0x00, 0x00, 0x80, 0xff, 0xff, 0x7f, 0x01, 0x00, 0x00, 0xff, 0xff, 0xff},
                       {-1.0f, 8388607 / 8388608.0f, 1 / 8388608.0f, -1 / 8388608.0f}}));

TEST(RecordingFileNameTest, DateAndCounter)
{
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so these fields must come out as 202601 in
  // the name, with single digits padded to two.
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 9;
  t.tm_hour = 7;
  t.tm_min = 5;
  t.tm_sec = 3;
  const std::string prefix = platform::ProgramFilePrefix();
  // Counter 0 is the plain name without a suffix; a higher counter is put between the time and the
  // extension.
  EXPECT_EQ(engine::RecordingFileName(t, 0), prefix + "20260109070503.rec");
  EXPECT_EQ(engine::RecordingFileName(t, 2), prefix + "20260109070503_2.rec");
  long pid = 0;
  // The owner is found from the name alone, so the name has to carry the process id in a form that
  // ProgramFileOwner can read back, also when a counter follows.
  ASSERT_TRUE(platform::ProgramFileOwner(engine::RecordingFileName(t, 1), pid));
  EXPECT_EQ(pid, static_cast<long>(getpid())) << "the exit sweep must see the file as this process's";
}

// 54 * 2048 = 110592 frames, and 110592 / 44100 = 2.508, shown as 2.5.
TEST(RecordHistoryTextTest, SecondsWithOneDecimal)
{
  // 54 blocks of 2048 frames at 44100 Hz.
  EXPECT_EQ(engine::RecordHistoryText(110592, 44100), "Record : 2.5 seconds");
  EXPECT_EQ(engine::RecordHistoryText(0, 48000), "Record : 0.0 seconds");
  // A rate of 0 must give zero seconds instead of a division by zero.
  EXPECT_EQ(engine::RecordHistoryText(100, 0), "Record : 0.0 seconds");
}

TEST(RecorderTest, WritesEveryBlockAsFloatsToAPrivateFile)
{
  test::TempDir dir;
  engine::CRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.Start(8000, 2, error, dir.Path(), 1)) << error;
  const std::string path = recorder.GetFileName();
  // rfind with position 0 can match only at the very start, so this checks that the path begins
  // with the folder and the prefix.
  EXPECT_EQ(path.rfind(dir.Path() + "/" + platform::ProgramFilePrefix(), 0), 0u) << path;
  EXPECT_EQ(path.substr(path.size() - 4), ".rec");
  struct stat st{};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // Only the owner may read or write the recording; group and others get no access.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  std::vector<float> expected;
  // More than the one-second ring holds, so the writer must drain it
  // while blocks keep coming.
  for (int block = 0; block < 20; ++block) {
    const std::vector<float> samples = Ramp(1000, 2, static_cast<float>(block) * -0.01f);
    // A block handed over while the recorder is not recording would be missing from the file but
    // present in expected.
    while (!recorder.IsRecording()) {}
    recorder.OnBlock(samples.data(), 1000, 2);
    expected.insert(expected.end(), samples.begin(), samples.end());
    // The file grows while recording goes on (waiting keeps a loaded
    // machine from overfilling the small ring).
    for (int wait = 0; wait < 5000 && recorder.GetRecordedFrames() < (block + 1) * 1000; ++wait) usleep(1000);
    ASSERT_EQ(recorder.GetRecordedFrames(), (block + 1) * 1000) << "block " << block;
  }
  recorder.Stop();
  EXPECT_FALSE(recorder.IsRecording());
  EXPECT_EQ(recorder.GetDroppedBlocks(), 0);
  EXPECT_EQ(recorder.GetRecordedFrames(), 20000);
  // An exact comparison is right here because the samples are stored as the same floats, with no
  // conversion on the way.
  EXPECT_EQ(ReadFloats(path), expected);
  // Blocks after the stop go nowhere.
  const std::vector<float> late = Ramp(10, 2, 0.5f);
  recorder.OnBlock(late.data(), 10, 2);
  EXPECT_EQ(ReadFloats(path).size(), expected.size());
  recorder.Stop(); // a second stop is harmless
}

TEST(RecorderTest, TakenNameGetsACounterAndIsNotTouched)
{
  test::TempDir dir;
  // Occupy the names of this second and the next two with files of
  // another owner's content.
  const std::time_t now = std::time(nullptr);
  std::vector<std::string> taken;
  for (int s = 0; s < 3; ++s) {
    std::tm local{};
    const std::time_t when = now + s;
    localtime_r(&when, &local);
    taken.push_back(dir.File(engine::RecordingFileName(local, 0)));
    ASSERT_TRUE(test::WriteFile(taken.back(), {1, 2, 3}));
  }
  engine::CRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.Start(8000, 2, error, dir.Path(), 1)) << error;
  const std::string path = recorder.GetFileName();
  // Only the names with counter 0 are taken, so the first free one has counter 1.
  EXPECT_NE(path.find("_1.rec"), std::string::npos) << path;
  const std::vector<float> samples = Ramp(4, 2, 0.25f);
  recorder.OnBlock(samples.data(), 4, 2);
  // Nothing waits for the writer between the block and the stop, so Stop has to write out what the
  // ring still holds before the file is complete.
  recorder.Stop();
  for (const std::string& other : taken) EXPECT_EQ(test::ReadFile(other), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(ReadFloats(path), samples);
}

TEST(RecorderTest, TwoRecordersAtOnceWriteTheirOwnFiles)
{
  test::TempDir dir;
  engine::CRecorder first;
  engine::CRecorder second;
  std::string error;
  ASSERT_TRUE(first.Start(8000, 2, error, dir.Path(), 1)) << error;
  ASSERT_TRUE(second.Start(8000, 2, error, dir.Path(), 1)) << error;
  ASSERT_NE(first.GetFileName(), second.GetFileName()) << "the second name of the same second gets a counter";
  const std::vector<float> a = Ramp(300, 2, 0.125f);
  const std::vector<float> b = Ramp(200, 2, -0.5f);
  // The blocks alternate between the recorders, so a ring or file shared by both would mix a into
  // b.
  first.OnBlock(a.data(), 300, 2);
  second.OnBlock(b.data(), 200, 2);
  first.OnBlock(a.data(), 300, 2);
  first.Stop();
  second.Stop();
  std::vector<float> twice = a;
  twice.insert(twice.end(), a.begin(), a.end());
  EXPECT_EQ(ReadFloats(first.GetFileName()), twice);
  EXPECT_EQ(ReadFloats(second.GetFileName()), b);
}

TEST(RecorderTest, MissingFolderIsAnError)
{
  engine::CRecorder recorder;
  std::string error;
  // A failed Start must leave a message, no recording state and no file name, so that a caller
  // cannot take an earlier or half-made name for a recording.
  EXPECT_FALSE(recorder.Start(44100, 2, error, "/nonexistent-folder-of-quorvane"));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(recorder.IsRecording());
  EXPECT_TRUE(recorder.GetFileName().empty());
}

TEST(RecorderTest, PeaksAreHighestAbsoluteAndResetOnRead)
{
  engine::CRecorder recorder; // monitoring: no file
  // Interleaved, so channel 0 has 0.1, -0.7 and 0.4 and channel 1 has -0.2, 0.3 and 0.05. The
  // highest absolute values are 0.7, from a negative sample, and 0.3.
  const float block[] = {0.1f, -0.2f, -0.7f, 0.3f, 0.4f, 0.05f};
  recorder.OnBlock(block, 3, 2);
  EXPECT_FLOAT_EQ(recorder.ExchangePeak(0), 0.7f);
  EXPECT_FLOAT_EQ(recorder.ExchangePeak(1), 0.3f);
  EXPECT_FLOAT_EQ(recorder.ExchangePeak(0), engine::CRecorder::kPeakReset);
  const float quiet[] = {0.01f, 0.0f};
  recorder.OnBlock(quiet, 1, 2);
  EXPECT_FLOAT_EQ(recorder.ExchangePeak(0), 0.01f) << "a lower level after a read must show";
  // A channel index out of range answers with the reset value instead of reading outside the
  // peaks.
  EXPECT_FLOAT_EQ(recorder.ExchangePeak(99), engine::CRecorder::kPeakReset);
}

TEST(RecorderTest, WriteErrorKeepsWholeFramesWritten)
{
  test::TempDir dir;
  // A file size limit makes write(2) fail with EFBIG once the file has
  // reached it, as a full disk would.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit limited = old;
  // A frame is 2 channels of 4 bytes, so 4006 bytes hold 500 frames and 6 bytes over. Only the
  // soft limit is lowered, which lets the test raise it again afterwards.
  limited.rlim_cur = 4 * 1000 + 6; // 500 frames and a part of the next
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

  engine::CRecorder recorder;
  std::string error;
  const bool started = recorder.Start(8000, 2, error, dir.Path(), 1);
  // Each block takes 800 bytes: five fill 4000, and the sixth meets the limit after 6 bytes. The
  // sleep gives the writer time to take the blocks one by one.
  for (int block = 0; started && block < 10; ++block) {
    const std::vector<float> samples = Ramp(100, 2, static_cast<float>(block));
    recorder.OnBlock(samples.data(), 100, 2);
    usleep(15000);
  }
  recorder.Stop();
  // The limit and the signal handler belong to the whole process. They are put back before the
  // assertions on the result, because a failing ASSERT returns at once and later tests would
  // inherit them.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  ASSERT_TRUE(started) << error;
  EXPECT_TRUE(recorder.HasWriteFailed());
  const long frames = recorder.GetRecordedFrames();
  EXPECT_EQ(frames, 500) << "every whole frame that fit counts";
  const std::vector<float> written = ReadFloats(recorder.GetFileName());
  // The 6 bytes of the cut frame would read back as one more float, 1001 instead of 1000, so they
  // must be gone from the file as well as from the count.
  EXPECT_EQ(static_cast<long>(written.size()), frames * 2) << "the count must match the file";
  std::vector<float> expected;
  for (int block = 0; block < 5; ++block) {
    const std::vector<float> samples = Ramp(100, 2, static_cast<float>(block));
    expected.insert(expected.end(), samples.begin(), samples.end());
  }
  EXPECT_EQ(written, expected);
}

TEST(RecordDuringTest, StopsAtTheTickPastTheDuration)
{
  engine::CRecordDuring during;
  // Tick answers true once the count exceeds the duration, so 3 gives three false answers and then
  // true. That tick also sets the elapsed count back to 0, and a duration of 0 stops at the first
  // tick.
  during.Start(3);
  EXPECT_FALSE(during.Tick());
  EXPECT_FALSE(during.Tick());
  EXPECT_FALSE(during.Tick());
  EXPECT_TRUE(during.Tick()) << "a duration of 3 stops at the fourth tick";
  EXPECT_EQ(during.GetElapsed(), 0);
  during.Start(0);
  EXPECT_TRUE(during.Tick());
}

} // namespace
