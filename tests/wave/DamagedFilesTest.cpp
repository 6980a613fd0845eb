// Damaged files that fuzzing found: each row is one such file (built here
// from a real encoder's output with the damage planted and the container's
// checksums repaired, or kept under fuzz/regressions when only the fuzzer
// could make it) and what the reader must make of it: load what it can or
// refuse it, never crash, hang or allocate for what the file only claims.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fuzz/ContainerChecksums.h"
#include "platform/Endian.h"
#include "tests/support/ByteFile.h"
#include "tests/wave/CodecFixtures.h"
#include "tests/wave/WavFixtures.h"
#include "wave/OggVorbisReader.h"
#include "wave/WavPackReader.h"
#include "wave/Wave.h"

using test::Bytes;

namespace {

// The offsets of the pages of an Ogg file (complete pages only).
std::vector<size_t> OggPages(const std::vector<uint8_t>& file)
{
  std::vector<size_t> pages;
  size_t pos = 0;
  while (pos + 27 <= file.size() && std::memcmp(file.data() + pos, "OggS", 4) == 0) {
    const size_t segments = file[pos + 26];
    if (pos + 27 + segments > file.size())
      break;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i)
      body += file[pos + 27 + i];
    pages.push_back(pos);
    pos += 27 + segments + body;
  }
  return pages;
}

int64_t Granule(const std::vector<uint8_t>& file, size_t page)
{
  return platform::LoadLE<int64_t>(file.data() + page + 6);
}

class DamagedFiles : public ::testing::Test {
protected:
  void SetUp() override
  {
    for (const char* tool : {"oggenc", "wavpack"})
      ASSERT_TRUE(test::HasTool(tool)) << tool << " is missing: run tools/install-deps";
  }

  // A real file made by the tool from a short signal.
  std::vector<uint8_t> Encode(const std::vector<std::string>& tool, const std::string& name, int64_t frames)
  {
    const std::string source = m_Dir.File(name + ".wav");
    const std::string encoded = m_Dir.File(name + ".enc");
    EXPECT_TRUE(test::WriteWav(source, test::MakeSignal(frames, 2, 44100)));
    std::vector<std::string> args = tool;
    for (std::string& a : args) {
      if (a == "IN")
        a = source;
      else if (a == "OUT")
        a = encoded;
    }
    EXPECT_EQ(test::RunTool(args), 0) << tool[0];
    return test::ReadFile(encoded);
  }

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
  {
    const std::string path = m_Dir.File(name);
    EXPECT_TRUE(test::WriteFile(path, bytes));
    return path;
  }

  test::TempDir m_Dir;
};

}  // namespace

TEST_F(DamagedFiles, OggVorbisLengthsAreWhatDecodesNotWhatTheLastPageClaims)
{
  const std::vector<uint8_t> real = Encode({"oggenc", "-Q", "-q", "0", "-o", "OUT", "IN"}, "tone", 4410);
  const std::vector<size_t> pages = OggPages(real);
  ASSERT_GE(pages.size(), 3u);
  size_t headerEnd = 0;  // the end of the last page without audio
  size_t lastHeaderPage = 0;
  for (size_t i = 0; i < pages.size() && Granule(real, pages[i]) == 0; ++i) {
    lastHeaderPage = pages[i];
    headerEnd = i + 1 < pages.size() ? pages[i + 1] : real.size();
  }
  ASSERT_GT(headerEnd, 0u);

  struct Case {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
    int frames;  // what the reader must give
  };
  const Case cases[] = {
      {"only the identification and setup pages, the setup page claiming 352,321,536 frames",
       [&] {
         std::vector<uint8_t> f(real.begin(), real.begin() + static_cast<std::ptrdiff_t>(headerEnd));
         platform::StoreLE<int64_t>(f.data() + lastHeaderPage + 6, 352321536);
         f[lastHeaderPage + 5] |= 0x04;  // the end of the stream
         fuzzsupport::RepairOggPages(f.data(), f.size());
         return f;
       },
       0},
      {"a whole file whose last page claims 2^31 - 2 frames",
       [&] {
         std::vector<uint8_t> f = real;
         platform::StoreLE<int64_t>(f.data() + pages.back() + 6, 0x7FFFFFFE);
         fuzzsupport::RepairOggPages(f.data(), f.size());
         return f;
       },
       -1},  // the decoded frames: the reference read below
  };
  CWave reference;
  ASSERT_EQ(COggVorbisReader().Read(Write("real.ogg", real).c_str(), &reference), COggVorbisReader::kOk);
  ASSERT_EQ(reference.GetFrameCount(), 4410);
  for (const Case& c : cases) {
    CWave wave;
    COggVorbisReader reader;
    ASSERT_EQ(reader.Read(Write("damaged.ogg", c.make()).c_str(), &wave), COggVorbisReader::kOk) << c.name;
    if (c.frames >= 0) {
      EXPECT_EQ(wave.GetFrameCount(), c.frames) << c.name;
    } else {
      // The decoded frames, at most what the audio pages hold: a page
      // claiming more than its packets give ends with them.
      EXPECT_GE(wave.GetFrameCount(), 4410 - 2048) << c.name;
      EXPECT_LE(wave.GetFrameCount(), 4410 + 2048) << c.name;
      const int common = std::min(wave.GetFrameCount(), 4410);
      for (int f = 0; f < common; f += 97)
        EXPECT_EQ(wave.GetSample(f, 1), reference.GetSample(f, 1)) << c.name << " frame " << f;
    }
    EXPECT_LE(wave.GetSampleCount(), 2 * (4410 + 2048)) << c.name << ": the block holds only what decoded";
  }
}

TEST_F(DamagedFiles, WavPackLengthsAreWhatDecodesNotWhatTheHeaderClaims)
{
  const std::vector<uint8_t> real = Encode({"wavpack", "-q", "-y", "IN", "-o", "OUT"}, "tone", 220);
  ASSERT_GE(real.size(), 64u);
  ASSERT_EQ(std::memcmp(real.data(), "wvpk", 4), 0);
  struct Case {
    const char* name;
    uint32_t claimed;  // the header's total sample count
  };
  // 1,904,214,416 is the count of the 328-byte file fuzzing found: it
  // opened as 74 hours of silence.
  for (const Case& c : {Case{"74 hours claimed", 1904214416u}, Case{"one frame more than there is", 221},
                        Case{"2^31 - 1 claimed", 0x7FFFFFFFu}}) {
    std::vector<uint8_t> f = real;
    platform::StoreLE<uint32_t>(f.data() + 12, c.claimed);
    ASSERT_EQ(fuzzsupport::RepairWavPackBlocks(f.data(), f.size()), 1) << c.name;
    CWave wave;
    CWavPackReader reader;
    ASSERT_EQ(reader.Load(Write("damaged.wv", f).c_str(), &wave), CWavPackReader::kOk) << c.name;
    EXPECT_EQ(wave.GetFrameCount(), 220) << c.name;
    EXPECT_EQ(wave.GetChannelCount(), 2) << c.name;
  }
}

TEST_F(DamagedFiles, KeptFuzzerInputsLoadWhatTheyCanOrAreRefused)
{
  struct Case {
    const char* name;
    const char* file;  // under fuzz/regressions
    std::function<void(const std::string&)> check;
  };
  const Case cases[] = {
      {"a chained Ogg file whose second link is cut short", "ogg_vorbis/chained-link-cut-short.ogg",
       [](const std::string& path) {
#if defined(__SANITIZE_ADDRESS__)
         // libvorbisfile itself loses 8 bytes on this file (the fuzz
         // harness suppresses exactly that leak); here it would fail the
         // sanitizer build's leak check for a fault that is not ours.
         (void)path;
         GTEST_SKIP() << "libvorbisfile leaks on this file";
#else
         // The library's open fails part-way through the links: the file
         // is refused and the container keeps what it held.
         CWave wave;
         test::FillWithSomething(wave);
         EXPECT_EQ(COggVorbisReader().Read(path.c_str(), &wave), COggVorbisReader::kNotOggVorbis);
         test::ExpectUnchanged(wave, "refused chained file");
#endif
       }},
      {"an Ogg file on which the library's open loses memory", "ogg_vorbis/open-callbacks-leak.ogg",
       [](const std::string& path) {
#if defined(__SANITIZE_ADDRESS__)
         (void)path;
         GTEST_SKIP() << "libvorbisfile leaks on this file";
#else
         CWave wave;
         test::FillWithSomething(wave);
         EXPECT_EQ(COggVorbisReader().Read(path.c_str(), &wave), COggVorbisReader::kNotOggVorbis);
         test::ExpectUnchanged(wave, "refused file");
#endif
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(std::string(QUORVANE_FUZZ_REGRESSIONS) + "/" + c.file);
  }
}
