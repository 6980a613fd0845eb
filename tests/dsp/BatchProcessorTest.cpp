// The batch walker on real folder trees: a sox-made WAV, a lame-made MP3,
// a text file, a WAV cut inside its header, a folder named like a sound and
// a subfolder; the exact log, the outputs, the sources left as they were;
// Normalize against sox; Stop after one file; the folder checks, the output
// names and a second source with the first one's output name.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dsp/BatchProcessor.h"
#include "tests/support/ByteFile.h"
#include "wave/Mp3Encoder.h"
#include "wave/Wave.h"

namespace fs = std::filesystem;

namespace {

// True only when the shell started, ended by itself and returned 0. WIFEXITED comes before
// WEXITSTATUS because the exit code has a meaning only after a normal exit; a command killed by a
// signal counts as failed.
bool Shell(const std::string& command)
{
  const int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class BatchProcessor : public testing::Test {
protected:
  // Builds the source tree afresh for each test, so sox and lame must be on the path. A failed
  // ASSERT here is fatal, and gtest then skips the test body instead of running it on a partial
  // tree.
  void SetUp() override
  {
    m_Src = m_Dir.File("src");
    m_Dst = m_Dir.File("dst");
    fs::create_directories(m_Src + "/x");
    fs::create_directories(m_Src + "/e.wav");
    fs::create_directories(m_Dst);
    // 0.5 s at 8000 Hz gives the 4000 frames checked later. -D turns sox's dither off, so no
    // random noise enters the samples.
    ASSERT_TRUE(Shell("sox -D -n -b 16 -r 8000 -c 2 '" + m_Src + "/b.wav' synth 0.5 sine 300 sine 500 gain -3"));
    ASSERT_TRUE(Shell("sox -D -n -b 16 -r 8000 -c 1 '" + m_Src + "/x/y.wav' synth 0.25 sine 440"));
    // The tone stays outside m_Src, so the walk meets only the MP3 made from it. Its 0.5 s at
    // 44100 Hz is 22050 frames, the lower bound for the decoded length.
    ASSERT_TRUE(Shell("sox -D -n -b 16 -r 44100 -c 2 '" + m_Dir.File("tone.wav") + "' synth 0.5 sine 1000 gain -6"));
    ASSERT_TRUE(Shell("lame --quiet -b 128 '" + m_Dir.File("tone.wav") + "' '" + m_Src + "/a.mp3'"));
    ASSERT_TRUE(test::WriteFile(m_Src + "/c.txt", {'h', 'e', 'l', 'l', 'o'}));
    std::vector<uint8_t> cut = test::ReadFile(m_Src + "/b.wav");
    cut.resize(30);  // inside the "fmt " chunk
    ASSERT_TRUE(test::WriteFile(m_Src + "/d.wav", cut));
  }

  // Runs one batch to its end and returns the log pieces joined in the order they came. The
  // callback holds a reference to the local string, which is sound because the batch object is
  // gone before the string is.
  std::string RunBatch(int operation, bool subfolders)
  {
    CBatchProcessor batch;
    batch.m_strSource = m_Src;
    batch.m_strDestination = m_Dst;
    batch.m_nOperation = operation;
    batch.m_bSubfolders = subfolders;
    // Set by the caller before Run; clearing it from the log callback is how the Stop test ends
    // the walk.
    batch.m_bRunning = true;
    std::string log;
    batch.m_Log = [&](const std::string& text) { log += text; };
    batch.Run();
    return log;
  }

  // Every regular file under folder with its bytes.
  static std::vector<std::pair<std::string, std::vector<uint8_t>>> Tree(const std::string& folder)
  {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      if (e.is_regular_file())
        files.emplace_back(fs::relative(e.path(), folder).string(), test::ReadFile(e.path().string()));
    // Directory iteration has no defined order, so two snapshots of the same tree compare equal
    // only once sorted.
    std::sort(files.begin(), files.end());
    return files;
  }

  // Unlike Tree, this keeps folders too, so a mirrored but empty folder shows up in the
  // comparison.
  static std::vector<std::string> Names(const std::string& folder)
  {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      names.push_back(fs::relative(e.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TempDir m_Dir;
  std::string m_Src;
  std::string m_Dst;
};

}  // namespace

TEST_F(BatchProcessor, ConvertsTheTreeWithTheExactLogAndLeavesTheSources)
{
  const auto sources = Tree(m_Src);
  const std::string log = RunBatch(28, true);
  // Log lines carry the bare file name, y.wav rather than x/y.wav, and the folders e.wav and x get
  // no line of their own.
  EXPECT_EQ(log,
            "a.mp3\tExtract ok\tEffect ok\r\n"
            "b.wav\tExtract ok\tEffect ok\r\n"
            "c.txt\tFormat not supported : file ignored\r\n"
            "d.wav\tFormat not supported : file ignored\r\n"
            "y.wav\tExtract ok\tEffect ok\r\n");
  // The ignored c.txt and d.wav leave nothing behind, while the empty folder e.wav is still
  // created.
  EXPECT_EQ(Names(m_Dst), (std::vector<std::string>{"a.wav", "b.wav", "e.wav", "x", "x/y.wav"}));
  EXPECT_TRUE(fs::is_directory(m_Dst + "/e.wav")) << "the folder is mirrored, not written as a file";
  EXPECT_EQ(Tree(m_Src), sources) << "no source file changed";

  CWave b;
  ASSERT_EQ(b.ReadWav((m_Dst + "/b.wav").c_str()), 0);
  EXPECT_EQ(b.GetFrameCount(), 4000);
  EXPECT_EQ(b.GetChannelCount(), 2);
  CWave a;
  ASSERT_EQ(a.ReadWav((m_Dst + "/a.wav").c_str()), 0);
  EXPECT_EQ(a.GetSampleRate(), 44100);
  // The decoded MP3: the tone plus the encoder's delay and padding frames.
  EXPECT_GE(a.GetFrameCount(), 22050);
  // MP3 frames hold 1152 samples here, so four spare ones allow 22050 + 4608 = 26658 frames at
  // most.
  EXPECT_LE(a.GetFrameCount(), 22050 + 4 * 1152);
}

TEST_F(BatchProcessor, WithoutSubfoldersAFolderIsOfferedAsAFile)
{
  const std::string log = RunBatch(28, false);
  EXPECT_NE(log.find("e.wav\tFormat not supported : file ignored\r\n"), std::string::npos);
  // The match cannot come from c.txt by accident: that name ends in "t" before the tab, so only
  // the folder x gives "x" followed by a tab.
  EXPECT_NE(log.find("x\tFormat not supported : file ignored\r\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(m_Dst + "/x"));
}

TEST_F(BatchProcessor, NormalizeMinusOneDbMatchesSox)
{
  RunBatch(2, true);
  ASSERT_TRUE(Shell("sox -D '" + m_Src + "/b.wav' '" + m_Dir.File("sox.wav") + "' gain -n -1"));
  CWave ours;
  CWave theirs;
  ASSERT_EQ(ours.ReadWav((m_Dst + "/b.wav").c_str()), 0);
  ASSERT_EQ(theirs.ReadWav(m_Dir.File("sox.wav").c_str()), 0);
  // The loop below indexes both buffers with one counter, so unequal lengths must end the test
  // first.
  ASSERT_EQ(ours.GetSampleCount(), theirs.GetSampleCount());
  // Compared as the 16-bit codes in the two files. Our 16-bit reader and
  // writer scale by 32767, sox by 32768, so our peak lands a few codes
  // below sox's (the closer goal is open); a wrong level or a sample out of
  // place is far outside this.
  for (int64_t i = 0; i < ours.GetSampleCount(); ++i) {
    // Each side is multiplied by its own scale to get back to integer codes. A peak of -1 dB is
    // about 0.8913, near code 29204, and a level wrong by just 0.1 dB would move it by some 330
    // codes, against the 3 allowed.
    const long code = std::lround(ours.m_pSamples[i] * 32767.0);
    const long soxCode = std::lround(theirs.m_pSamples[i] * 32768.0);
    ASSERT_LE(std::labs(code - soxCode), 3) << i;
  }
}

TEST_F(BatchProcessor, StopEndsTheWalkAfterTheFileInHand)
{
  CBatchProcessor batch;
  batch.m_strSource = m_Src;
  batch.m_strDestination = m_Dst;
  batch.m_nOperation = 13;
  batch.m_bSubfolders = true;
  batch.m_bRunning = true;
  std::string log;
  batch.m_Log = [&](const std::string& text) {
    log += text;
    // The exact comparison works because this text arrives as a callback of its own, apart from
    // the file name and the result.
    if (text == "\tExtract ok")
      batch.m_bRunning = false;  // Stop while the first file is being worked on
  };
  batch.Run();
  // The flag was cleared between the two messages, yet "Effect ok" follows: the file in hand is
  // finished and saved, and b.wav is never begun.
  EXPECT_EQ(log, "a.mp3\tExtract ok\tEffect ok\r\n");
  EXPECT_EQ(Names(m_Dst), (std::vector<std::string>{"a.wav"}));
}

TEST_F(BatchProcessor, ASecondSourceWithTheSameOutputNameIsSkipped)
{
  // Both a.mp3 and a.wav map to the output a.wav. The 8000 Hz rate differs from the MP3's 44100
  // Hz, so the rate of the output tells which source it came from.
  ASSERT_TRUE(Shell("sox -D -n -b 16 -r 8000 -c 1 '" + m_Src + "/a.wav' synth 0.1 sine 100"));
  const std::string log = RunBatch(28, false);
  // A search rather than a full comparison, since without subfolders the log holds other lines as
  // well. Having both lines in one string also proves that they are adjacent and in this order.
  EXPECT_NE(log.find("a.mp3\tExtract ok\tEffect ok\r\na.wav\tExtract ok\tOutput name already used : file skipped\r\n"),
            std::string::npos)
      << log;
  CWave a;
  ASSERT_EQ(a.ReadWav((m_Dst + "/a.wav").c_str()), 0);
  EXPECT_EQ(a.GetSampleRate(), 44100) << "the first source's result stays";
}

TEST_F(BatchProcessor, AFailedSaveIsLoggedAndLeavesNoFile)
{
  // With the destination gone the save has nowhere to write. The last check shows that Run does
  // not create the folder again.
  fs::remove_all(m_Dst);
  CBatchProcessor batch;
  batch.m_strSource = m_Src + "/x";
  batch.m_strDestination = m_Dst;
  batch.m_nOperation = 28;
  batch.m_bRunning = true;
  std::string log;
  batch.m_Log = [&](const std::string& text) { log += text; };
  batch.Run();
  EXPECT_EQ(log, "y.wav\tExtract ok\tUnable to save file " + m_Dst + "/y.wav\r\n");
  EXPECT_FALSE(fs::exists(m_Dst));
}

TEST_F(BatchProcessor, FolderChecksAndOutputNames)
{
  using F = CBatchProcessor::EFolders;
  EXPECT_EQ(CBatchProcessor::CheckFolders(m_Src, m_Dst), F::kOk);
  EXPECT_EQ(CBatchProcessor::CheckFolders(m_Src, m_Src + "/x"), F::kInside);
  // The path leads back to the source under another spelling, so comparing the raw strings would
  // miss it.
  EXPECT_EQ(CBatchProcessor::CheckFolders(m_Src, m_Src + "/x/.."), F::kSame);
  EXPECT_EQ(CBatchProcessor::CheckFolders(m_Src, m_Dir.File("gone")), F::kMissing);
  EXPECT_EQ(CBatchProcessor::CheckFolders("", m_Dst), F::kMissing);
  EXPECT_EQ(CBatchProcessor::CheckFolders(m_Src + "/x", m_Src), F::kOk) << "the source inside the destination";

  // Only the last extension is replaced, and a name without one gets it appended.
  EXPECT_EQ(CBatchProcessor::OutputName("song.flac.mp3", 28), "song.flac.wav");
  EXPECT_EQ(CBatchProcessor::OutputName("noext", 28), "noext.wav");
  EXPECT_EQ(CBatchProcessor::OutputName("b.wav", 30), "b.mp3");
}

TEST_F(BatchProcessor, OperationsOnALoadedSound)
{
  CWave wave;
  // The rate is odd on purpose for the count below: half of 44101 is 22050.5, which is cut to
  // 22050, so 100 frames become 22150.
  ASSERT_TRUE(wave.Create(44101, 1, 16, 100, 1));
  CBatchProcessor batch;
  ASSERT_TRUE(batch.Apply(5, wave));
  EXPECT_EQ(wave.GetFrameCount(), 100 + 22050) << "half a second of a 44101 Hz sound";
  // The refusal must also leave the sound as it was, hence the channel count check after it.
  EXPECT_FALSE(batch.Apply(8, wave)) << "a mono sound has no left to keep";
  EXPECT_EQ(wave.GetChannelCount(), 1);
  ASSERT_TRUE(batch.Apply(26, wave));
  EXPECT_EQ(wave.GetBitsPerSample(), 32);
  // Format tag 3 is IEEE float in the WAV format, so the 32 bits are float and not integer
  // samples.
  EXPECT_EQ(wave.GetFormatTag(), 3);
  ASSERT_TRUE(batch.Apply(32, wave));
  EXPECT_TRUE(wave.m_Loops.HasLoops());
  // Depends on the step before: it shows a removal only because operation 32 has just put loops
  // in.
  ASSERT_TRUE(batch.Apply(33, wave));
  EXPECT_FALSE(wave.m_Loops.HasLoops());
  // Starts at 0, a rate no sound here has, so a hook that is never called fails the check too.
  int chained = 0;
  batch.m_VstChain = [&](CWave& w) { chained = w.GetSampleRate(); };
  batch.Apply(CBatchProcessor::kVstChain, wave);
  EXPECT_EQ(chained, 44101) << "the chain gets the file's rate";
}

// A two-stage gain chain (x0.5 at position 0, x3 at position 3) on full
// blocks and a short rest; every channel, enabled or not, goes through.
TEST(BatchVstChain, TwoGainStagesOnFullBlocksAndTheRest)
{
  CWave wave;
  // With kChainBlock at 2048 this is 5000 frames: two full blocks and a rest of 904.
  ASSERT_TRUE(wave.Create(44100, 2, 16, 2 * CBatchProcessor::kChainBlock + 904, 1));
  for (int f = 0; f < wave.GetFrameCount(); ++f)
    for (int c = 0; c < 2; ++c)
      wave.SetSample(f, c, static_cast<float>(((f * 7 + c * 3) % 101) / 101.0 - 0.5));
  wave.SetChannelEnable(2, 1);
  // The chain works in place, so the input must be copied before the call.
  const std::vector<float> before(wave.m_pSamples, wave.m_pSamples + wave.GetSampleCount());
  std::vector<int> blockSizes;
  // Maps a chain position to a plug-in slot, with -1 for an empty position. The gap at positions 1
  // and 2 checks that an empty place does not end the chain.
  const auto activeAt = [](int position) { return position == 0 ? 5 : (position == 3 ? 7 : -1); };
  const auto process = [&](int slot, float** in, float** out, int channels, int frames) {
    const float gain = slot == 5 ? 0.5f : 3.0f;
    // Recorded in the first stage only, so each block is counted once and not once per stage.
    if (slot == 5)
      blockSizes.push_back(frames);
    for (int c = 0; c < channels; ++c)
      for (int k = 0; k < frames; ++k)
        out[c][k] = in[c][k] * gain;
  };
  ASSERT_TRUE(CBatchProcessor::ProcessVstChain(wave, activeAt, process));
  EXPECT_EQ(blockSizes, (std::vector<int>{2048, 2048, 904}));
  // Runs over the interleaved samples of both channels, so a channel left out because of the
  // enable setting would fail here.
  for (int64_t i = 0; i < wave.GetSampleCount(); ++i)
    ASSERT_FLOAT_EQ(wave.m_pSamples[i], before[i] * 0.5f * 3.0f) << i;
}

TEST(BatchVstChain, AStageThatDoesNotProcessHandsSilenceOn)
{
  CWave wave;
  ASSERT_TRUE(wave.Create(8000, 1, 16, 100, 1));
  for (int f = 0; f < 100; ++f)
    wave.SetSample(f, 0, 0.5f);
  // The callback leaves its output buffer untouched. Zeros in the result mean that neither the 0.5
  // input nor stale buffer contents are passed on.
  ASSERT_TRUE(CBatchProcessor::ProcessVstChain(
      wave, [](int position) { return position == 0 ? 1 : -1; }, [](int, float**, float**, int, int) {}));
  for (int f = 0; f < 100; ++f)
    ASSERT_EQ(wave.GetSample(f, 0), 0.0f);
}

// MP3 encodes run several at once; the log and the outputs are those of
// files done one by one, also when two sources give one output name (the
// second waits for the first's result) and when a save fails.
TEST_F(BatchProcessor, ParallelMp3EncodesKeepTheLogInOrder)
{
  // Numbering from 10 to 21 keeps two digits, so alphabetical order equals numeric order; t2 would
  // sort after t10 and break the expected log.
  for (int i = 0; i < 12; ++i)
    ASSERT_TRUE(Shell("sox -D -n -b 16 -r 44100 -c 2 '" + m_Src + "/x/t" + std::to_string(10 + i) +
                      ".wav' synth 0.3 sine " + std::to_string(200 + 50 * i)));
  ASSERT_TRUE(Shell("sox -D -n -b 16 -r 8000 -c 1 '" + m_Src + "/a.wav' synth 0.1 sine 100"));
  const auto sources = Tree(m_Src);
  const std::string log = RunBatch(29, true);
  std::string expected =
      "a.mp3\tExtract ok\tEffect ok\r\n"
      "a.wav\tExtract ok\tOutput name already used : file skipped\r\n"
      "b.wav\tExtract ok\tEffect ok\r\n"
      "c.txt\tFormat not supported : file ignored\r\n"
      "d.wav\tFormat not supported : file ignored\r\n";
  for (int i = 0; i < 12; ++i)
    expected += "t" + std::to_string(10 + i) + ".wav\tExtract ok\tEffect ok\r\n";
  expected += "y.wav\tExtract ok\tEffect ok\r\n";
  EXPECT_EQ(log, expected);
  EXPECT_EQ(Tree(m_Src), sources);
  std::vector<std::string> names = {"a.mp3", "b.mp3", "e.wav", "x"};
  for (int i = 0; i < 12; ++i)
    names.push_back("x/t" + std::to_string(10 + i) + ".mp3");
  names.push_back("x/y.mp3");
  // Compares the whole tree, so a leftover working file from any of the encodes would appear as an
  // extra name.
  EXPECT_EQ(Names(m_Dst), names) << "no temporary file is left";
  // Each output is a whole encode: 0.3 s at 44100 Hz decoded back.
  for (int i = 0; i < 12; ++i) {
    CWave decoded;
    ASSERT_TRUE(CBatchProcessor::Load(m_Dst + "/x/t" + std::to_string(10 + i) + ".mp3", "t.mp3", decoded));
    EXPECT_EQ(decoded.GetSampleRate(), 44100);
    // 0.3 s at 44100 Hz is 13230 frames; with the same four spare MP3 frames the upper bound is
    // 17838.
    EXPECT_GE(decoded.GetFrameCount(), 13230);
    EXPECT_LE(decoded.GetFrameCount(), 13230 + 4 * 1152);
  }
  CWave first;
  ASSERT_TRUE(CBatchProcessor::Load(m_Dst + "/a.mp3", "a.mp3", first));
  EXPECT_EQ(first.GetSampleRate(), 44100) << "the first source's result stays";
  // Byte for byte what one encode on its own writes: the same settings.
  for (int i : {0, 7, 11}) {
    const std::string name = "t" + std::to_string(10 + i);
    CWave source;
    ASSERT_TRUE(CBatchProcessor::Load(m_Src + "/x/" + name + ".wav", name + ".wav", source));
    CMP3Encoder alone;
    // Must equal the bitrate operation 29 uses, or the byte comparison fails although both encodes
    // are sound.
    alone.SetBitrate(128);
    ASSERT_EQ(alone.Encode(m_Dir.File(name + ".mp3").c_str(), &source), 0);
    EXPECT_EQ(test::ReadFile(m_Dst + "/x/" + name + ".mp3"), test::ReadFile(m_Dir.File(name + ".mp3"))) << name;
  }
}

TEST_F(BatchProcessor, AFailedMp3SaveIsLoggedAfterTheFilesBeforeIt)
{
  fs::remove_all(m_Dst);
  CBatchProcessor batch;
  batch.m_strSource = m_Src + "/x";
  batch.m_strDestination = m_Dst;
  batch.m_nOperation = 30;
  batch.m_bRunning = true;
  std::string log;
  batch.m_Log = [&](const std::string& text) { log += text; };
  batch.Run();
  // The log is complete as soon as Run returns, so a save that fails in an encode is reported
  // before then, on its own file's line.
  EXPECT_EQ(log, "y.wav\tExtract ok\tUnable to save file " + m_Dst + "/y.mp3\r\n");
  EXPECT_FALSE(fs::exists(m_Dst));
}
