// The peak levels folded by the WAV reader while it decodes: taken
// over by the editor, the caches must be, value for value, those a rebuild
// from the loaded samples makes, whatever the sample format, channel count,
// length and block size; and a table is never taken for a sound it was not
// built from.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "document/SampleEditor.h"
#include "document/SkinSettings.h"
#include "tests/support/ByteFile.h"
#include "tests/wave/WavFixtures.h"
#include "wave/PeakBlocks.h"
#include "wave/Wave.h"

namespace {

struct Format {
  const char* pszName;
  uint16_t nTag;
  uint16_t nBits;
};

constexpr Format kFormats[] = {
    {"unsigned 8-bit", 1, 8}, {"16-bit", 1, 16}, {"24-bit", 1, 24}, {"32-bit", 1, 32},
    {"64-bit float", 3, 64},  {"A-law", 6, 8},   {"mu-law", 7, 8},
};

// Deterministic sample bytes; the 64-bit floats also hold values beyond
// full scale, NaN, infinities and values that only fit a double, which the
// reader turns into floats the caches must clip.
test::Bytes SampleBytes(const Format& format, int channels, int64_t frames, uint32_t seed)
{
  test::Bytes b;
  uint32_t state = seed;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state;
  };
  const int64_t samples = frames * channels;
  for (int64_t i = 0; i < samples; ++i) {
    const uint32_t r = next();
    if (format.nBits == 64) {
      double v = (static_cast<int32_t>(r >> 8) - (1 << 23)) / static_cast<double>(1 << 23) * 1.5;
      switch (r % 997) {
      case 0:
        v = std::numeric_limits<double>::quiet_NaN();
        break;
      case 1:
        v = std::numeric_limits<double>::infinity();
        break;
      case 2:
        v = -std::numeric_limits<double>::infinity();
        break;
      case 3:
        v = 1e300;
        break;
      }
      b.F64(v);
    } else {
      for (int k = 0; k < format.nBits / 8; ++k)
        b.U8(static_cast<uint8_t>(r >> (8 * k)));
    }
  }
  return b;
}

test::Bytes WavFile(const Format& format, int channels, int64_t frames, uint32_t seed)
{
  return test::Riff({test::Fmt(format.nTag, static_cast<uint16_t>(channels), 44100, format.nBits),
                     test::Chunk("data", SampleBytes(format, channels, frames, seed))});
}

class LoadPeaks : public testing::Test {
protected:
  // Reads a WAV stream of bytes into m_Wave, the reader folding into peaks.
  void Read(const test::Bytes& bytes, CDecodePeaks& peaks) { Read(bytes.Data(), peaks); }
  void Read(const std::vector<uint8_t>& bytes, CDecodePeaks& peaks)
  {
    test::TempStream in(bytes);
    m_Wave.m_pDecodePeaks = &peaks;
    m_nResult = m_Wave.ReadWav(in.Get());
    m_Wave.m_pDecodePeaks = nullptr;
  }

  // The skin's frames per level-1 entry and level-1 entries per level-2
  // entry.
  void UseBlockSize(int blockFrames, int groupEntries = 64)
  {
    m_Skin.m_nPeakBlockSize1 = blockFrames;
    m_Skin.m_nPeakBlockSize2 = groupEntries;
  }

  // Caches of an editor given the table, and of one that built them from
  // the samples; both must hold the same bytes. expectTaken: the table is
  // complete for the sound and the editor's block size, so the first
  // editor takes it over (otherwise it is left as it was).
  void ExpectSameCaches(CDecodePeaks& peaks, bool expectTaken)
  {
    CSampleEditor loaded;
    loaded.m_pWave = &m_Wave;
    loaded.m_pSkin = &m_Skin;
    CSampleEditor rebuilt;
    rebuilt.m_pWave = &m_Wave;
    rebuilt.m_pSkin = &m_Skin;
    auto complete = [&] {
      return peaks.IsCompleteFor(m_Wave.m_pSamples, m_Wave.GetChannelCount(), m_Wave.GetFrameCount());
    };
    const bool before = complete();
    if (expectTaken) {
      EXPECT_TRUE(before);
    }
    loaded.UpdatePeakCache(&peaks);
    rebuilt.UpdatePeakCache();
    // Taken over, the table is the editor's; otherwise it is untouched.
    EXPECT_EQ(complete(), expectTaken ? false : before);
    ASSERT_EQ(loaded.m_nPeakChannels, rebuilt.m_nPeakChannels);
    ASSERT_EQ(loaded.m_nPeak1Size, rebuilt.m_nPeak1Size);
    ASSERT_EQ(loaded.m_nPeak2Size, rebuilt.m_nPeak2Size);
    ASSERT_TRUE(loaded.m_pPeak1 && rebuilt.m_pPeak1);
    ASSERT_TRUE(loaded.m_pPeak2 && rebuilt.m_pPeak2);
    const size_t floats1 = static_cast<size_t>(loaded.m_nPeak1Size) / sizeof(float);
    for (size_t i = 0; i < floats1; ++i)
      ASSERT_EQ(std::memcmp(&loaded.m_pPeak1[i], &rebuilt.m_pPeak1[i], sizeof(float)), 0)
          << "level 1 value " << i << ": " << loaded.m_pPeak1[i] << " against " << rebuilt.m_pPeak1[i];
    EXPECT_EQ(std::memcmp(loaded.m_pPeak2, rebuilt.m_pPeak2, static_cast<size_t>(loaded.m_nPeak2Size)), 0);
  }

  CWave m_Wave;
  CSkinSettings m_Skin;
  int m_nResult = -2;
};

TEST_F(LoadPeaks, TheTableFoldedWhileDecodingEqualsARebuildForEveryFormatShapeAndBlockSize)
{
  // Lengths around a block, and an odd one that runs over several of the
  // reader's runs (65536 frames of mono 8-bit, fewer for wider frames) with
  // a partial last block; block sizes that divide the reader's runs and
  // ones that straddle them.
  const int channelCounts[] = {1, 2, 3, 16};
  const int64_t lengths[] = {1, 63, 64, 65, 70001};
  struct Blocks {
    int frames;
    int entries;
  };
  const Blocks blockSizes[] = {{64, 64}, {100, 3}, {7, 50}};
  for (const Format& format : kFormats)
    for (int channels : channelCounts)
      for (int64_t frames : lengths)
        for (const Blocks& block : blockSizes) {
          if (channels == 16 && frames > 100 && block.frames != 64)
            continue; // the widest files once per length are enough
          SCOPED_TRACE(testing::Message()
                       << format.pszName << ", " << channels << " channels, " << frames << " frames, "
                       << block.frames << " and " << block.entries << " per entry");
          UseBlockSize(block.frames, block.entries);
          CDecodePeaks peaks(block.frames, block.entries);
          Read(WavFile(format, channels, frames, static_cast<uint32_t>(frames * 131 + channels)), peaks);
          ASSERT_EQ(m_nResult, 0);
          ASSERT_EQ(m_Wave.GetFrameCount(), frames);
          ExpectSameCaches(peaks, true);
        }
}

TEST_F(LoadPeaks, ALongSoundFoldedBesideTheReaderEqualsARebuild)
{
  // Long enough for the fold to run beside the reader on a thread of its
  // own, whole and cut short inside a frame (the reader's last run then
  // announces every frame at once).
  struct Case {
    Format format;
    int channels;
    int64_t frames;
    int block;
    int group;
    size_t cut;
  };
  const Case cases[] = {
      {{"16-bit", 1, 16}, 2, (int64_t{1} << 20) + 6437, 64, 64, 0},
      {{"16-bit", 1, 16}, 2, (int64_t{1} << 20) + 6437, 64, 64, 4 * 3000 + 1},
      {{"unsigned 8-bit", 1, 8}, 1, 200001, 7, 5, 0},
      {{"24-bit", 1, 24}, 3, (int64_t{1} << 20) + 5, 100, 64, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format.pszName << ", " << c.channels << " channels, " << c.frames
                                    << " frames, " << c.block << " and " << c.group << " per entry, " << c.cut
                                    << " bytes cut");
    std::vector<uint8_t> bytes = WavFile(c.format, c.channels, c.frames, 11).Data();
    bytes.resize(bytes.size() - c.cut);
    UseBlockSize(c.block, c.group);
    CDecodePeaks peaks(c.block, c.group);
    Read(bytes, peaks);
    ASSERT_EQ(m_nResult, 0);
    ExpectSameCaches(peaks, true);
  }
}

TEST_F(LoadPeaks, ATruncatedDataChunkGivesTheTableOfTheFramesPresentWithTheLastOneCompletedBySilence)
{
  const Format format{"16-bit", 1, 16};
  for (const size_t cut : {size_t{0}, size_t{1}, size_t{3}, size_t{4096 * 3 + 1}}) {
    SCOPED_TRACE(testing::Message() << cut << " bytes cut");
    // Stereo: a cut of an odd byte count leaves a partial last frame.
    std::vector<uint8_t> bytes = WavFile(format, 2, 20000, 5).Data();
    bytes.resize(bytes.size() - cut);
    CDecodePeaks peaks(64, 64);
    UseBlockSize(64);
    Read(bytes, peaks);
    ASSERT_EQ(m_nResult, 0);
    ExpectSameCaches(peaks, true);
  }
}

TEST_F(LoadPeaks, ALaterDataChunkReplacesTheTableWithItsOwn)
{
  const Format format{"24-bit", 1, 24};
  const test::Bytes file =
      test::Riff({test::Fmt(1, 2, 44100, 24), test::Chunk("data", SampleBytes(format, 2, 5000, 1)),
                  test::Chunk("data", SampleBytes(format, 2, 3001, 2))});
  UseBlockSize(64);
  CDecodePeaks peaks(64, 64);
  Read(file, peaks);
  ASSERT_EQ(m_nResult, 0);
  ASSERT_EQ(m_Wave.GetFrameCount(), 3001);
  ExpectSameCaches(peaks, true);
}

TEST_F(LoadPeaks, AFailedReadLeavesNoTableBehind)
{
  UseBlockSize(64);
  CDecodePeaks peaks(64, 64);
  Read(WavFile(kFormats[1], 2, 3000, 9), peaks);
  ASSERT_EQ(m_nResult, 0);
  ASSERT_TRUE(peaks.IsCompleteFor(m_Wave.m_pSamples, 2, 3000));
  // The container keeps its sound after a refused file (no "data" chunk,
  // then a format without a decoder), but the table is dropped.
  const test::Bytes refused[] = {
      test::Riff({test::Fmt(1, 2, 44100, 16)}),
      test::Riff({test::Fmt(0x55, 2, 44100, 16), test::Chunk("data", SampleBytes(kFormats[1], 2, 3000, 9))}),
  };
  for (const test::Bytes& file : refused) {
    Read(WavFile(kFormats[1], 2, 3000, 9), peaks);
    ASSERT_TRUE(peaks.IsCompleteFor(m_Wave.m_pSamples, 2, 3000));
    Read(file, peaks);
    EXPECT_NE(m_nResult, 0);
    EXPECT_EQ(m_Wave.GetFrameCount(), 3000);
    EXPECT_FALSE(peaks.IsCompleteFor(m_Wave.m_pSamples, 2, 3000));
    ExpectSameCaches(peaks, false);
  }
}

TEST_F(LoadPeaks, ATableIsNeverTakenForAnotherSoundOrBlockSize)
{
  UseBlockSize(64);
  CDecodePeaks peaks(64, 64);
  Read(WavFile(kFormats[1], 2, 3000, 9), peaks);
  ASSERT_EQ(m_nResult, 0);

  // Another sample block of the same shape (as after an edit that
  // reallocated the samples).
  CWave other;
  ASSERT_TRUE(other.Create(44100, 2, 16, 3000, 1));
  for (int f = 0; f < 3000; ++f)
    other.SetSample(f, 0, 0.5f);
  EXPECT_FALSE(peaks.IsCompleteFor(other.m_pSamples, 2, 3000));
  float* level1 = nullptr;
  float* level2 = nullptr;
  int64_t bytes1 = 1;
  int64_t bytes2 = 1;
  EXPECT_FALSE(peaks.Release(other.m_pSamples, 2, 3000, level1, bytes1, level2, bytes2));
  EXPECT_TRUE(level1 == nullptr && level2 == nullptr);
  EXPECT_EQ(bytes1 + bytes2, 0);
  // Another shape of the same block.
  EXPECT_FALSE(peaks.IsCompleteFor(m_Wave.m_pSamples, 1, 6000));
  EXPECT_FALSE(peaks.IsCompleteFor(m_Wave.m_pSamples, 2, 2999));

  // An editor of other block sizes builds its own and leaves the tables.
  for (const int group : {64, 16}) {
    UseBlockSize(group == 64 ? 32 : 64, group);
    ExpectSameCaches(peaks, false);
    EXPECT_TRUE(peaks.IsCompleteFor(m_Wave.m_pSamples, 2, 3000));
  }
}

TEST_F(LoadPeaks, AFileTheCodecsCannotStreamLeavesTheTableIncompleteAndTheEditorBuildsItsOwn)
{
  // 32-bit float is read in one piece, and 4-bit ADPCM byte by byte; an
  // empty "data" chunk has no sample block to fold: the table is never
  // complete, and the caches come from the samples.
  test::Bytes floats;
  for (int i = 0; i < 2 * 3001; ++i)
    floats.F32(std::sin(static_cast<float>(i) * 0.01f) * 1.25f);
  const test::Bytes files[] = {
      test::Riff({test::Fmt(3, 2, 44100, 32), test::Chunk("data", floats)}),
      test::Riff({test::Fmt(2, 1, 8000, 4), test::Chunk("data", SampleBytes(kFormats[0], 1, 999, 3))}),
      test::Riff({test::Fmt(1, 2, 44100, 16), test::Chunk("data", test::Bytes{})}),
  };
  for (const test::Bytes& file : files) {
    UseBlockSize(64);
    CDecodePeaks peaks(64, 64);
    Read(file, peaks);
    ASSERT_EQ(m_nResult, 0);
    ExpectSameCaches(peaks, false);
  }
}

} // namespace
