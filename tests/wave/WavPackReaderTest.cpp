/*
 * Checks the WavPack reader in two ways. With the real library, files packed by the wavpack tool
 * are loaded and compared with what wvunpack makes of them. With a scripted library put in its
 * place, the tests choose the announced format, the length and the mode, and count how often a
 * file is opened and closed. Library replacements are set before a load and cleared after each
 * test.
 */
#include "wave/WavPackReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/DynamicLibrary.h"
#include "tests/support/ByteFile.h"
#include "tests/wave/CodecFixtures.h"
#include "wave/Wave.h"

namespace {

class WavPackReaderTest : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so the tools are needed even by tests
  // that use the scripted library.
  void SetUp() override
  {
    for (const char* tool : {"wavpack", "wvunpack"})
      ASSERT_TRUE(test::HasTool(tool)) << tool << " is missing: run tools/install-deps";
  }
  // Without this a replacement could carry over into a later test that needs the real library.
  void TearDown() override { platform::ClearLibraryReplacements(); }

  test::TempDir m_Dir;
};

// The reader's value for one stored sample, by the file's bits.
float Expected(int32_t v, int bits)
{
  switch (bits) {
  case 8:
    return static_cast<float>(v / 128.0);
  case 12:
  case 16:
    return static_cast<float>(v / 32767.5);
  case 20:
  case 24:
    return static_cast<float>(v / 32767.5 / 256.0);
  default:
    return static_cast<float>(v / 32767.5 / 32767.5 / 2.0);
  }
}

void Progress(float fraction, void* context)
{
  // The context must point to a vector of floats, as set up in the progress test below.
  static_cast<std::vector<float>*>(context)->push_back(fraction);
}

}  // namespace

TEST_F(WavPackReaderTest, ReadsRealFilesAsTheReferenceDecoderDoes)
{
  struct Case {
    const char* name;
    int channels;
    int bits;
    bool isFloat;
    int containerBits;
  };
  const Case cases[] = {
      {"mono 16-bit", 1, 16, false, 16},   {"stereo 16-bit", 2, 16, false, 16},
      {"stereo 8-bit", 2, 8, false, 8},    {"mono 12-bit", 1, 12, false, 16},
      {"stereo 20-bit", 2, 20, false, 24}, {"stereo 24-bit", 2, 24, false, 24},
      {"3-ch 24-bit", 3, 24, false, 24},   {"stereo 32-bit", 2, 32, false, 32},
      {"stereo float", 2, 32, true, 32},   {"mono float", 1, 32, true, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 5003 isn't a multiple of the 512 stereo frames in a block: nine blocks leave 395 frames, so
    // a short last block is covered too.
    test::Pcm pcm = test::MakeSignal(5003, c.channels, 44100);
    pcm.bits = c.bits;
    pcm.isFloat = c.isFloat;
    const std::string source = m_Dir.File("source.wav");
    const std::string packed = m_Dir.File("packed.wv");
    const std::string reference = m_Dir.File("reference.wav");
    ASSERT_TRUE(test::WriteWav(source, pcm));
    ASSERT_EQ(test::RunTool({"wavpack", "-q", "-y", source, "-o", packed}), 0);
    // The reference comes from the separate unpacking tool, so the reader isn't measured against
    // itself.
    ASSERT_EQ(test::RunTool({"wvunpack", "-q", "-y", packed, "-o", reference}), 0);

    CWave wave;
    CWavPackReader reader;
    ASSERT_EQ(reader.Load(packed.c_str(), &wave), CWavPackReader::kOk);
    EXPECT_EQ(wave.GetChannelCount(), c.channels);
    EXPECT_EQ(wave.GetSampleRate(), 44100);
    EXPECT_EQ(wave.GetFrameCount(), 5003);
    EXPECT_EQ(wave.GetBitsPerSample(), c.containerBits);
    EXPECT_EQ(wave.GetFormatTag(), c.isFloat ? 3 : 1);
    EXPECT_STREQ(wave.GetFileName(), packed.c_str());

    test::Pcm decoded;
    ASSERT_TRUE(test::ReadWav(reference, decoded));
    ASSERT_EQ(decoded.samples.size(), static_cast<size_t>(wave.GetSampleCount()));
    // A rough check first: a wrong scale or channel order shows here as a poor ratio, before the
    // exact comparison.
    EXPECT_GT(test::SnrDb(decoded.samples, test::SamplesOf(wave), c.channels, 0), 60.0);
    // Lossless: every value is the stored one, scaled as documented.
    size_t mismatches = 0;
    // Mismatches are counted, so a broken decoder gives one failure per case and not thousands.
    // Float values are compared directly, integers after scaling by Expected.
    if (c.isFloat) {
      for (size_t i = 0; i < decoded.samples.size(); ++i)
        mismatches += wave.m_pSamples[i] != static_cast<float>(decoded.samples[i]);
    } else {
      std::vector<int32_t> values;
      int channels = 0;
      int bits = 0;
      ASSERT_TRUE(test::ReadWavIntegers(reference, values, channels, bits));
      ASSERT_EQ(values.size(), decoded.samples.size());
      for (size_t i = 0; i < values.size(); ++i)
        mismatches += wave.m_pSamples[i] != Expected(values[i], c.bits);
    }
    EXPECT_EQ(mismatches, 0u);
  }
}

TEST_F(WavPackReaderTest, RefusesFilesThatAreNotWavPack)
{
  const std::string wav = m_Dir.File("plain.wav");
  ASSERT_TRUE(test::WriteWav(wav, test::MakeSignal(1000, 2, 44100)));
  const std::string empty = m_Dir.File("empty.wv");
  ASSERT_TRUE(test::MakeEmptyFile(empty));
  for (const std::string& path : {wav, empty, m_Dir.File("missing.wv")}) {
    CWave wave;
    CWavPackReader reader;
    EXPECT_EQ(reader.Load(path.c_str(), &wave), CWavPackReader::kNotOpened) << path;
    // 4410 frames is the length of a new CWave.
    EXPECT_EQ(wave.GetFrameCount(), 4410) << "the container is untouched";
  }
  CWavPackReader reader;
  // The file isn't WavPack either, yet the missing container is what gets reported, so that check
  // takes precedence.
  EXPECT_EQ(reader.Load(wav.c_str(), nullptr), CWavPackReader::kNoContainer);
}

TEST_F(WavPackReaderTest, AMissingLibraryOrFunctionIsReportedAsMissing)
{
  const std::string packed = m_Dir.File("packed.wv");
  const std::string source = m_Dir.File("source.wav");
  ASSERT_TRUE(test::WriteWav(source, test::MakeSignal(1000, 1, 44100)));
  // A properly packed file, so that the library is the one thing wrong.
  ASSERT_EQ(test::RunTool({"wavpack", "-q", "-y", source, "-o", packed}), 0);
  // A library that can't be opened and one without the needed functions end in the same result.
  for (const char* replacement : {"libquorvane-missing.so.1", QUORVANE_FAKE_EMPTY_LIBRARY}) {
    platform::SetLibraryReplacement(CWavPackReader::kLibraryName, replacement);
    CWave wave;
    CWavPackReader reader;
    EXPECT_EQ(reader.Load(packed.c_str(), &wave), CWavPackReader::kLibraryMissing) << replacement;
    EXPECT_EQ(wave.GetFrameCount(), 4410);
  }
  EXPECT_STREQ(CWavPackReader::kLibraryMissingText, "Unable to find libwavpack.so.1");
  EXPECT_STREQ(CWavPackReader::kNotOpenedText, "Unable to load libwavpack.so.1");
}

namespace {

// The scripted libwavpack, loaded by the test as well so that its counters
// can be read between loads.
class FakeWavPack {
public:
  explicit FakeWavPack(std::string path) : m_strPath(std::move(path))
  {
    test::WriteFile(m_strPath, {1, 2, 3});  // the reader checks the file before the library opens it
    platform::SetLibraryReplacement(CWavPackReader::kLibraryName, QUORVANE_FAKE_WAVPACK);
    // The same library that the reader will load, so both sides see one set of counters. The
    // function pointers below are valid while m_Library keeps it open.
    m_Library.Open(QUORVANE_FAKE_WAVPACK);
    m_Library.Resolve("FakeWavPackSetFile", m_SetFile);
    m_Library.Resolve("FakeWavPackOpens", m_Opens);
    m_Library.Resolve("FakeWavPackCloses", m_Closes);
  }
  // Has to be checked before SetFile, Opens or Closes, which call through the pointers without a
  // test of their own.
  bool IsReady() const { return m_SetFile && m_Opens && m_Closes; }
  // frames is the length the file announces, actual the number it really unpacks. The call also
  // restarts both counters, since the table test expects one open and one close after each
  // SetFile.
  void SetFile(int bits, int channels, uint32_t frames, uint32_t actual, int mode)
  {
    m_SetFile(bits, channels, frames, actual, mode);
  }
  int Opens() const { return m_Opens(); }
  int Closes() const { return m_Closes(); }
  const char* Path() const { return m_strPath.c_str(); }

private:
  std::string m_strPath;
  platform::CDynamicLibrary m_Library;
  void (*m_SetFile)(int, int, uint32_t, uint32_t, int) = nullptr;
  int (*m_Opens)() = nullptr;
  int (*m_Closes)() = nullptr;
};

}  // namespace

TEST_F(WavPackReaderTest, ClosesTheFileContextOnEveryPath)
{
  FakeWavPack fake(m_Dir.File("fake.wv"));
  ASSERT_TRUE(fake.IsReady());
  struct Case {
    const char* name;
    int bits, channels;
    uint32_t frames;
    int result;
  };
  // 0x80000000 is one more than a signed 32-bit frame count can hold. The refused rows also expect
  // one open, so refusal comes after opening and has to close the file on its way out.
  const Case cases[] = {
      {"read", 16, 2, 100, CWavPackReader::kOk},
      {"length unknown", 16, 2, 0xFFFFFFFFu, CWavPackReader::kNoContainer},
      {"length beyond the container", 16, 2, 0x80000000u, CWavPackReader::kNoContainer},
      {"18 bits", 18, 2, 100, CWavPackReader::kNoContainer},
      {"17 channels", 16, 17, 100, CWavPackReader::kNoContainer},
      {"no channels", 16, 0, 100, CWavPackReader::kNoContainer},
  };
  for (const Case& c : cases) {
    fake.SetFile(c.bits, c.channels, c.frames, 100, 0);
    CWave wave;
    CWavPackReader reader;
    EXPECT_EQ(reader.Load(fake.Path(), &wave), c.result) << c.name;
    EXPECT_EQ(fake.Opens(), 1) << c.name;
    EXPECT_EQ(fake.Closes(), 1) << c.name;
    if (c.result != CWavPackReader::kOk) {
      EXPECT_EQ(wave.GetFrameCount(), 4410) << c.name;
    }
  }
}

TEST_F(WavPackReaderTest, NeverStoresBeyondTheAnnouncedLength)
{
  FakeWavPack fake(m_Dir.File("fake.wv"));
  ASSERT_TRUE(fake.IsReady());
  // 700 frames end inside the second block of 512, so that block must be cut at 188 frames.
  fake.SetFile(16, 2, 700, 1500, 0);  // unpacks more than it announced
  CWave wave;
  CWavPackReader reader;
  ASSERT_EQ(reader.Load(fake.Path(), &wave), CWavPackReader::kOk);
  ASSERT_EQ(wave.GetFrameCount(), 700);
  EXPECT_EQ(wave.GetSample(0, 0), static_cast<float>(1 / 32767.5));
  // The scripted samples count up from 1 across both channels: frame 699, channel 1 is index 1399
  // and holds 1400.
  EXPECT_EQ(wave.GetSample(699, 1), static_cast<float>(1400 / 32767.5));
}

TEST_F(WavPackReaderTest, ReportsProgressBeforeEachBlock)
{
  FakeWavPack fake(m_Dir.File("fake.wv"));
  ASSERT_TRUE(fake.IsReady());
  fake.SetFile(24, 2, 2048, 2048, 0);  // 512 stereo frames a block
  std::vector<float> fractions;
  CWave wave;
  CWavPackReader reader;
  // The vector has to outlive the load, because the reader is handed its address.
  reader.m_Progress = {Progress, &fractions};
  ASSERT_EQ(reader.Load(fake.Path(), &wave), CWavPackReader::kOk);
  // 2048 frames make four blocks, reported at 0, 512, 1024 and 1536 frames. Nothing is reported
  // after the last block, so 1.0 doesn't appear.
  EXPECT_EQ(fractions, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
  EXPECT_EQ(wave.GetSample(2047, 1), static_cast<float>(4096 / 32767.5 / 256.0));
}

TEST_F(WavPackReaderTest, FloatModeTakesTheValuesAsFloats)
{
  FakeWavPack fake(m_Dir.File("fake.wv"));
  ASSERT_TRUE(fake.IsReady());
  fake.SetFile(32, 1, 3, 3, 0x8);
  CWave wave;
  CWavPackReader reader;
  ASSERT_EQ(reader.Load(fake.Path(), &wave), CWavPackReader::kOk);
  EXPECT_EQ(wave.GetFormatTag(), 3);
  float expected;
  // The second scripted sample is the integer 2. In float mode its bits are taken as a float, a
  // tiny denormal, and not converted or scaled; memcpy builds the same value here.
  const int32_t bits = 2;
  std::memcpy(&expected, &bits, sizeof expected);
  EXPECT_EQ(wave.GetSample(1, 0), expected);
}
