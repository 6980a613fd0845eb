// WAV files made by ffmpeg (a writer other than sox and our own): every
// PCM width, float and G.711, each with ffmpeg's LIST chunk before the
// data and an odd-sized chunk planted beside it. The samples read must be
// ffmpeg's own decode of the same file, exactly, once the readers' scale
// (v / 32767 for 8 and 16 bits and G.711, v / 2^31 for 24 and 32 bits,
// where ffmpeg divides by 2^(bits - 1)) is applied to ffmpeg's integers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Endian.h"
#include "tests/support/ByteFile.h"
#include "tests/wave/CodecFixtures.h"
#include "wave/Wave.h"

namespace {

enum class Reference { Int32, Float32, Float64 };

struct FfmpegCase {
  const char* codec;
  int bits;       // in the file
  Reference ref;  // ffmpeg's decode the samples are compared with
  float (*expected)(int32_t value);  // the reader's value for one Int32 reference value
};

float Scale8(int32_t v)
{
  return static_cast<float>((v >> 24) / 127.0);
}
float Scale16(int32_t v)
{
  return static_cast<float>((v >> 16) / 32767.0);
}
float Scale32(int32_t v)
{
  return static_cast<float>(v / 2147483648.0);
}

const FfmpegCase kCases[] = {
    {"pcm_u8", 8, Reference::Int32, Scale8},         {"pcm_s16le", 16, Reference::Int32, Scale16},
    {"pcm_s24le", 24, Reference::Int32, Scale32},    {"pcm_s32le", 32, Reference::Int32, Scale32},
    {"pcm_f32le", 32, Reference::Float32, nullptr},  {"pcm_f64le", 64, Reference::Float64, nullptr},
    {"pcm_mulaw", 8, Reference::Int32, Scale16},     {"pcm_alaw", 8, Reference::Int32, Scale16},
};

// The ids of the top-level chunks of a RIFF file, in order.
std::vector<std::string> ChunkIds(const std::vector<uint8_t>& file)
{
  std::vector<std::string> ids;
  size_t pos = 12;
  while (pos + 8 <= file.size()) {
    ids.emplace_back(reinterpret_cast<const char*>(file.data() + pos), 4);
    const uint32_t size = platform::LoadLE<uint32_t>(file.data() + pos + 4);
    pos += 8 + size + (size & 1);
  }
  return ids;
}

// Inserts a 5-byte chunk (and its pad byte) before "data" and fixes the
// RIFF size; false when there is no "data" chunk.
bool InsertOddChunkBeforeData(std::vector<uint8_t>& file)
{
  size_t pos = 12;
  while (pos + 8 <= file.size()) {
    if (std::memcmp(file.data() + pos, "data", 4) == 0) {
      const uint8_t odd[] = {'o', 'd', 'd', ' ', 5, 0, 0, 0, 1, 2, 3, 4, 5, 0};
      file.insert(file.begin() + static_cast<std::ptrdiff_t>(pos), odd, odd + sizeof odd);
      platform::StoreLE<uint32_t>(file.data() + 4, static_cast<uint32_t>(file.size() - 8));
      return true;
    }
    const uint32_t size = platform::LoadLE<uint32_t>(file.data() + pos + 4);
    pos += 8 + size + (size & 1);
  }
  return false;
}

// Expected, actual and their difference, one line per sample, for a look
// at a mismatch.
void WriteMismatch(const std::string& name, const std::vector<float>& expected, const CWave& wave)
{
  const std::string path = std::string(QUORVANE_TEST_DATA_DIR) + "/ffmpeg-" + name + "-mismatch.txt";
  FILE* fp = std::fopen(path.c_str(), "w");
  if (!fp)
    return;
  for (size_t i = 0; i < expected.size(); ++i) {
    const float actual = wave.m_pSamples[i];
    std::fprintf(fp, "%zu %.9g %.9g %.9g\n", i, static_cast<double>(expected[i]), static_cast<double>(actual),
                 static_cast<double>(actual - expected[i]));
  }
  std::fclose(fp);
}

}  // namespace

TEST(FfmpegFiles, ReadTheSamplesFfmpegDecodesFromThem)
{
  ASSERT_TRUE(test::HasTool("ffmpeg")) << "ffmpeg is missing: run tools/install-deps";
  test::TempDir dir;
  // A float source: every width gets its full precision from ffmpeg.
  test::Pcm source = test::MakeSignal(1001, 2, 44100);
  source.isFloat = true;
  source.bits = 32;
  const std::string sourcePath = dir.File("source.wav");
  ASSERT_TRUE(test::WriteWav(sourcePath, source));

  for (const FfmpegCase& c : kCases) {
    SCOPED_TRACE(c.codec);
    const std::string made = dir.File(std::string(c.codec) + ".wav");
    ASSERT_EQ(test::RunTool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", sourcePath, "-c:a", c.codec,
                             "-metadata", "title=odd", made}),
              0);
    std::vector<uint8_t> file = test::ReadFile(made);
    std::vector<std::string> ids = ChunkIds(file);
    ASSERT_NE(std::find(ids.begin(), ids.end(), "LIST"), ids.end()) << "ffmpeg writes its LIST chunk";
    ASSERT_LT(std::find(ids.begin(), ids.end(), "LIST"), std::find(ids.begin(), ids.end(), "data"));
    ASSERT_TRUE(InsertOddChunkBeforeData(file));
    ASSERT_TRUE(test::WriteFile(made, file));

    // ffmpeg's decode of the very file read, as raw values.
    const char* format = c.ref == Reference::Int32 ? "s32le" : c.ref == Reference::Float32 ? "f32le" : "f64le";
    const std::string raw = dir.File(std::string(c.codec) + ".raw");
    ASSERT_EQ(test::RunTool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", made, "-f", format, "-c:a",
                             std::string("pcm_") + format, raw}),
              0);
    const std::vector<uint8_t> decoded = test::ReadFile(raw);
    const size_t width = c.ref == Reference::Float64 ? 8 : 4;
    ASSERT_EQ(decoded.size(), 1001u * 2 * width);
    std::vector<float> expected(decoded.size() / width);
    for (size_t i = 0; i < expected.size(); ++i) {
      const uint8_t* p = decoded.data() + i * width;
      switch (c.ref) {
      case Reference::Int32:
        expected[i] = c.expected(platform::LoadLE<int32_t>(p));
        break;
      case Reference::Float32:
        expected[i] = platform::LoadLE<float>(p);
        break;
      case Reference::Float64:
        expected[i] = static_cast<float>(platform::LoadLE<double>(p));
        break;
      }
    }

    CWave wave;
    ASSERT_EQ(wave.ReadWav(made.c_str()), 0);
    EXPECT_EQ(wave.GetBitsPerSample(), c.bits);
    ASSERT_EQ(wave.GetChannelCount(), 2);
    ASSERT_EQ(wave.GetFrameCount(), 1001);
    size_t mismatches = 0;
    size_t first = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
      if (wave.m_pSamples[i] != expected[i] && mismatches++ == 0)
        first = i;
    }
    if (mismatches > 0)
      WriteMismatch(c.codec, expected, wave);
    EXPECT_EQ(mismatches, 0u) << "first at value " << first << ": read " << wave.m_pSamples[first]
                              << ", ffmpeg " << expected[first];
  }
}
