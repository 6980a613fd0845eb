#include "fuzz/ContainerChecksums.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/ByteFile.h"
#include "tests/wave/CodecFixtures.h"

namespace {

// A real file made by the encoder from a short stereo signal.
std::vector<uint8_t> Encoded(const test::TempDir& dir, const std::vector<std::string>& tool, const char* name)
{
  const std::string source = dir.File("source.wav");
  const std::string out = dir.File(name);
  EXPECT_TRUE(test::WriteWav(source, test::MakeSignal(3000, 2, 44100)));
  std::vector<std::string> args = tool;
  for (std::string& a : args)
    a = a == "IN" ? source : a == "OUT" ? out : a;
  EXPECT_EQ(test::RunTool(args), 0) << tool[0];
  return test::ReadFile(out);
}

}  // namespace

TEST(ContainerChecksums, OggCrcOfKnownBytes)
{
  // The Ogg CRC (non-reflected 0x04C11DB7, no initial or final complement)
  // of "123456789" is 0x89A1897F.
  const char* check = "123456789";
  EXPECT_EQ(fuzzsupport::OggCrc(reinterpret_cast<const uint8_t*>(check), 9), 0x89A1897Fu);
  EXPECT_EQ(fuzzsupport::OggCrc(nullptr, 0), 0u);
}

TEST(ContainerChecksums, RepairGivesBackTheEncodersOwnChecksums)
{
  ASSERT_TRUE(test::HasTool("oggenc") && test::HasTool("wavpack")) << "run tools/install-deps";
  test::TempDir dir;
  struct Case {
    const char* name;
    const char* file;
    std::vector<std::string> tool;
    size_t checksumAt;  // a byte of the checksum of the first page or block
    int (*repair)(uint8_t*, size_t);
  };
  const Case cases[] = {
      {"Ogg pages", "encoded.ogg", {"oggenc", "-Q", "-o", "OUT", "IN"}, 22, fuzzsupport::RepairOggPages},
      {"WavPack blocks", "encoded.wv", {"wavpack", "-q", "-y", "IN", "-o", "OUT"}, 0, fuzzsupport::RepairWavPackBlocks},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> real = Encoded(dir, c.tool, c.file);
    ASSERT_GT(real.size(), 100u) << c.name;
    // Every repair of an intact file changes nothing.
    std::vector<uint8_t> copy = real;
    const int units = c.repair(copy.data(), copy.size());
    EXPECT_GE(units, 1) << c.name;
    EXPECT_EQ(copy, real) << c.name;

    // A damaged checksum is rewritten; a changed byte, repaired, gives a
    // checksum other than the original's; changing it back and repairing
    // again gives the original file.
    size_t at = c.checksumAt;
    if (at == 0) {
      // WavPack: the checksum is the last sub-block of the first block.
      const size_t blockBytes = size_t{real[4]} | (size_t{real[5]} << 8) | (size_t{real[6]} << 16);
      at = blockBytes + 8 - 4;
    }
    copy[at] ^= 0x5A;
    EXPECT_EQ(c.repair(copy.data(), copy.size()), units) << c.name;
    EXPECT_EQ(copy, real) << c.name << ": a damaged checksum is rewritten";
    // A byte of the audio data just before the checksum (WavPack) or of
    // the first page's packet (Ogg).
    const size_t data = c.checksumAt == 0 ? at - 10 : 40;
    copy[data] ^= 0x01;
    c.repair(copy.data(), copy.size());
    EXPECT_NE(copy, real) << c.name;
    copy[data] ^= 0x01;
    c.repair(copy.data(), copy.size());
    EXPECT_EQ(copy, real) << c.name;

    // A unit cut short by the end of the data is left alone.
    std::vector<uint8_t> cut(real.begin(), real.begin() + 50);
    cut[22] ^= 0x5A;
    const std::vector<uint8_t> before = cut;
    EXPECT_EQ(c.repair(cut.data(), cut.size()), 0) << c.name;
    EXPECT_EQ(cut, before) << c.name;
  }
}
