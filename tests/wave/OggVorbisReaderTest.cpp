/*
 * Tests the Ogg Vorbis reader in two ways. With real files, oggenc encodes a generated signal and
 * the reader's samples are compared with oggdec's decode of the same file. With a scripted library
 * put in place of libvorbisfile, the tests choose the channel count, the announced length and the
 * result of each read call, then check the stored samples and count the calls. The replacement is
 * state shared with the reader through the platform layer, so it has to be set before a read and
 * cleared after the test.
 */
#include "wave/OggVorbisReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DynamicLibrary.h"
#include "tests/support/ByteFile.h"
#include "tests/wave/CodecFixtures.h"
#include "wave/Wave.h"

namespace {

class OggVorbisReaderTest : public ::testing::Test {
protected:
  // A fatal failure here makes gtest skip the test body, so the scripted tests need the two tools
  // installed as well.
  void SetUp() override
  {
    for (const char* tool : {"oggenc", "oggdec"})
      ASSERT_TRUE(test::HasTool(tool)) << tool << " is missing: run tools/install-deps";
  }
  // Without this, a replacement set by one test would still be in force when the next one in the
  // same process reads a real file.
  void TearDown() override { platform::ClearLibraryReplacements(); }

  // Checks with EXPECT because gtest's ASSERT macros need a function returning void; after a
  // failure the path is returned all the same and the caller's read fails too.
  std::string Encode(const test::Pcm& pcm, const std::string& name)
  {
    const std::string source = m_Dir.File(name + ".wav");
    const std::string encoded = m_Dir.File(name + ".ogg");
    EXPECT_TRUE(test::WriteWav(source, pcm));
    EXPECT_EQ(test::RunTool({"oggenc", "-Q", "-q", "5", "-o", encoded, source}), 0);
    return encoded;
  }

  test::TempDir m_Dir;
};

// The context is the address of the caller's vector, which therefore has to outlive the read.
void Progress(float fraction, void* context)
{
  static_cast<std::vector<float>*>(context)->push_back(fraction);
}

}  // namespace

TEST_F(OggVorbisReaderTest, ReadsRealFilesAsTheReferenceDecoderDoes)
{
  struct Case {
    int channels;
    int rate;
    int frames;
  };
  for (const Case& c :
       {Case{1, 44100, 30011}, Case{2, 44100, 44100}, Case{2, 22050, 9000}, Case{2, 48000, 1000}}) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate);
    const std::string encoded = Encode(test::MakeSignal(c.frames, c.channels, c.rate), "signal");
    const std::string reference = m_Dir.File("reference.wav");
    ASSERT_EQ(test::RunTool({"oggdec", "-Q", "-o", reference, encoded}), 0);

    std::vector<float> fractions;
    CWave wave;
    COggVorbisReader reader;
    reader.m_Progress = {Progress, &fractions};
    ASSERT_EQ(reader.Read(encoded.c_str(), &wave), COggVorbisReader::kOk);
    EXPECT_EQ(wave.GetChannelCount(), c.channels);
    EXPECT_EQ(wave.GetSampleRate(), c.rate);
    EXPECT_EQ(wave.GetFrameCount(), c.frames);
    EXPECT_EQ(wave.GetBitsPerSample(), 16);
    EXPECT_EQ(wave.GetFormatTag(), 1);
    EXPECT_STREQ(wave.GetFileName(), encoded.c_str());
    ASSERT_FALSE(fractions.empty());
    // The upper bound lies just above 1 to leave room for float rounding.
    EXPECT_LT(fractions.back(), 1.0001f);
    EXPECT_GT(fractions.back(), 0.99f) << "the last block reports the whole stream";

    test::Pcm decoded;
    ASSERT_TRUE(test::ReadWav(reference, decoded));
    ASSERT_EQ(decoded.Frames(), c.frames);
    EXPECT_EQ(test::BestLag(decoded.samples, test::SamplesOf(wave), c.channels, 100), 0);
    EXPECT_GT(test::SnrDb(decoded.samples, test::SamplesOf(wave), c.channels, 0), 60.0);
    // Both go through the library's 16-bit output: the values agree exactly.
    size_t mismatches = 0;
    // The reader stores a 16-bit code as code / 32767.5. The factor 32768 turns a reference sample
    // of code / 32768 back into its code first: 16384 is 0.5 in the reference and about 0.500008
    // in the container.
    for (size_t i = 0; i < decoded.samples.size(); ++i)
      mismatches += wave.m_pSamples[i] != static_cast<float>(decoded.samples[i] * 32768.0 / 32767.5);
    EXPECT_EQ(mismatches, 0u);
  }
}

TEST_F(OggVorbisReaderTest, RefusesFilesThatAreNotOggVorbis)
{
  const std::string wav = m_Dir.File("plain.wav");
  ASSERT_TRUE(test::WriteWav(wav, test::MakeSignal(1000, 2, 44100)));
  const std::string empty = m_Dir.File("empty.ogg");
  ASSERT_TRUE(test::MakeEmptyFile(empty));
  for (const std::string& path : {wav, empty}) {
    CWave wave;
    COggVorbisReader reader;
    EXPECT_EQ(reader.Read(path.c_str(), &wave), COggVorbisReader::kNotOggVorbis) << path;
    // A refusal is told apart from an empty read by this count: 4410 frames here, against 0 when a
    // stream opens but yields no sound.
    EXPECT_EQ(wave.GetFrameCount(), 4410);
  }
  CWave wave;
  COggVorbisReader reader;
  EXPECT_EQ(reader.Read(m_Dir.File("missing.ogg").c_str(), &wave), COggVorbisReader::kFileNotOpened);
  // The file is a WAV, yet the result is not kNotOggVorbis: a null container takes precedence over
  // the format.
  EXPECT_EQ(reader.Read(wav.c_str(), nullptr), COggVorbisReader::kNoContainer);
}

TEST_F(OggVorbisReaderTest, ATruncatedFileKeepsWhatDecoded)
{
  const std::string encoded = Encode(test::MakeSignal(44100, 2, 44100), "whole");
  std::vector<uint8_t> bytes = test::ReadFile(encoded);
  bytes.resize(bytes.size() / 2);
  const std::string cut = m_Dir.File("cut.ogg");
  ASSERT_TRUE(test::WriteFile(cut, bytes));
  CWave whole;
  CWave wave;
  COggVorbisReader reader;
  ASSERT_EQ(reader.Read(encoded.c_str(), &whole), COggVorbisReader::kOk);
  // The length comes from the last page there is; the frames up to it are
  // those of the whole file.
  ASSERT_EQ(reader.Read(cut.c_str(), &wave), COggVorbisReader::kOk);
  // More than 4096 frames also keeps the comparison below from running over an empty or negative
  // range.
  EXPECT_GT(wave.GetFrameCount(), 4096);
  EXPECT_LT(wave.GetFrameCount(), 44100);
  size_t mismatches = 0;
  // The last 2048 frames before the cut are left out, and the factor 2 counts both interleaved
  // channels: 20000 frames would give 2 x 17952 = 35904 compared values.
  for (int64_t i = 0; i < 2 * (wave.GetFrameCount() - 2048); ++i)
    mismatches += wave.m_pSamples[i] != whole.m_pSamples[i];
  EXPECT_EQ(mismatches, 0u);
}

TEST_F(OggVorbisReaderTest, AMissingLibraryIsReportedWithoutOpeningTheFile)
{
  for (const char* replacement : {"libquorvane-missing.so.3", QUORVANE_FAKE_EMPTY_LIBRARY}) {
    platform::SetLibraryReplacement(COggVorbisReader::kLibraryName, replacement);
    CWave wave;
    COggVorbisReader reader;
    // A missing file would give kFileNotOpened if the file were tried first.
    EXPECT_EQ(reader.Read(m_Dir.File("missing.ogg").c_str(), &wave), COggVorbisReader::kLibraryMissing)
        << replacement;
  }
  EXPECT_STREQ(COggVorbisReader::kLibraryMissingText, "Unable to find libvorbisfile.so.3");
  EXPECT_STREQ(COggVorbisReader::kNotOggVorbisText, "Unable to load libvorbisfile.so.3");
}

namespace {

// The scripted libvorbisfile, loaded by the test as well so that its
// counters can be read between reads.
class FakeVorbisFile {
public:
  FakeVorbisFile(const std::string& path)
  {
    // Reader and test open the same path, so they share one loaded copy: the script set through
    // this object governs the reader's calls, and the counters show them.
    platform::SetLibraryReplacement(COggVorbisReader::kLibraryName, QUORVANE_FAKE_VORBISFILE);
    m_Library.Open(QUORVANE_FAKE_VORBISFILE);
    m_Library.Resolve("FakeVorbisSetScript", m_SetScript);
    m_Library.Resolve("FakeVorbisReads", m_Reads);
    m_Library.Resolve("FakeVorbisClears", m_Clears);
    test::WriteFile(path, {1, 2, 3});  // the reader opens the file itself
  }
  // The constructor does not look at the results of opening and resolving, so each test asserts
  // this first; the methods below call through the pointers unchecked.
  bool IsReady() const { return m_SetScript && m_Reads && m_Clears; }
  // Positive script entries are byte counts, negative ones library errors, and 0 ends the stream.
  // With a null script, each read returns the repeat value. The counters start afresh with each
  // call, which lets one object serve several cases.
  void SetScript(int channels, int64_t total, const long* script, long repeat)
  {
    m_SetScript(channels, total, script, repeat);
  }
  int Reads() const { return m_Reads(); }
  int Clears() const { return m_Clears(); }

private:
  platform::CDynamicLibrary m_Library;
  void (*m_SetScript)(int, int64_t, const long*, long) = nullptr;
  int (*m_Reads)() = nullptr;
  int (*m_Clears)() = nullptr;
};

}  // namespace

TEST_F(OggVorbisReaderTest, ReportsProgressOncePerBlockAndSkipsHoles)
{
  const std::string path = m_Dir.File("fake.ogg");
  FakeVorbisFile fake(path);
  ASSERT_TRUE(fake.IsReady());
  // 1000 stereo frames: 512 of them, a hole, the other 488.
  static const long script[] = {2048, -3, 1952, 0};
  // A stereo frame of 16-bit samples takes 4 bytes, so 2048 bytes are 512 frames and 1952 are 488.
  fake.SetScript(2, 1000, script, 0);
  std::vector<float> fractions;
  CWave wave;
  COggVorbisReader reader;
  reader.m_Progress = {Progress, &fractions};
  ASSERT_EQ(reader.Read(path.c_str(), &wave), COggVorbisReader::kOk);
  // The hole and the closing 0 each cost a read but report no progress: four reads, two fractions.
  EXPECT_EQ(fake.Reads(), 4);
  EXPECT_EQ(fake.Clears(), 1);
  EXPECT_EQ(fractions, (std::vector<float>{512 / 1000.0f, 1000 / 1000.0f}));
  ASSERT_EQ(wave.GetFrameCount(), 1000);
  EXPECT_EQ(wave.GetSample(0, 0), static_cast<float>(1 / 32767.5));
  // The samples of a block count up from 1, so frame 511, channel 1 is the value at index 2 x 511
  // + 1 = 1023, which is 1024.
  EXPECT_EQ(wave.GetSample(511, 1), static_cast<float>(1024 / 32767.5));
  // Each block starts again at 1 and is stored after the one before.
  EXPECT_EQ(wave.GetSample(512, 0), static_cast<float>(1 / 32767.5));
  // Frame 999 is frame 487 of the second block: index 2 x 487 + 1 = 975, value 976.
  EXPECT_EQ(wave.GetSample(999, 1), static_cast<float>(976 / 32767.5));
}

TEST_F(OggVorbisReaderTest, StoresNothingBeyondTheAnnouncedLength)
{
  const std::string path = m_Dir.File("fake.ogg");
  FakeVorbisFile fake(path);
  ASSERT_TRUE(fake.IsReady());
  // Each block holds 1024 stereo frames, so the first one alone runs 24 past the announced 1000.
  static const long script[] = {4096, 4096, 4096, 0};
  fake.SetScript(2, 1000, script, 0);
  CWave wave;
  COggVorbisReader reader;
  ASSERT_EQ(reader.Read(path.c_str(), &wave), COggVorbisReader::kOk);
  ASSERT_EQ(wave.GetFrameCount(), 1000);
  // Value 2000 is at index 1999 of the first block, so the later blocks have not overwritten the
  // end.
  EXPECT_EQ(wave.GetSample(999, 1), static_cast<float>(2000 / 32767.5));
}

TEST_F(OggVorbisReaderTest, RepeatedErrorsEndTheRead)
{
  const std::string path = m_Dir.File("fake.ogg");
  FakeVorbisFile fake(path);
  ASSERT_TRUE(fake.IsReady());
  struct Case {
    const char* name;
    long result;
    int reads;
  };
  // A library stuck on one result would otherwise keep the reader forever.
  for (const Case& c : {Case{"bad link", -137, 1}, Case{"read error", -128, 1}, Case{"invalid", -131, 1},
                        Case{"holes without data", -3, 1025}}) {
    // Errors other than a hole end the read at once. Holes are skipped, but the 1025th read
    // without data gives up.
    fake.SetScript(2, 1000, nullptr, c.result);
    CWave wave;
    COggVorbisReader reader;
    EXPECT_EQ(reader.Read(path.c_str(), &wave), COggVorbisReader::kOk) << c.name;
    EXPECT_EQ(fake.Reads(), c.reads) << c.name;
    EXPECT_EQ(fake.Clears(), 1) << c.name;
    EXPECT_EQ(wave.GetFrameCount(), 0) << c.name << ": the frames decoded, not the length announced";
  }
}

TEST_F(OggVorbisReaderTest, RefusesLengthsTheContainerCannotHold)
{
  const std::string path = m_Dir.File("fake.ogg");
  FakeVorbisFile fake(path);
  ASSERT_TRUE(fake.IsReady());
  struct Case {
    const char* name;
    int channels;
    int64_t total;
  };
  // Cut to 32 bits, the second length would become a plausible 5, so it has to be checked at full
  // width. The negative length is an error code.
  for (const Case& c :
       {Case{"error for a length", 2, -131}, Case{"beyond 32 bits", 2, (int64_t{1} << 32) + 5},
        Case{"17 channels", 17, 1000}, Case{"no channels", 0, 1000}}) {
    fake.SetScript(c.channels, c.total, nullptr, 0);
    CWave wave;
    COggVorbisReader reader;
    EXPECT_EQ(reader.Read(path.c_str(), &wave), COggVorbisReader::kNoContainer) << c.name;
    // The stream is already open when its length is refused, so this path has to close it too.
    EXPECT_EQ(fake.Clears(), 1) << c.name;
    EXPECT_EQ(wave.GetFrameCount(), 4410) << c.name;
  }
}
