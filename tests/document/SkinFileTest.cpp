/*
 * Checks the byte layout of skin files and how CSkinSettings writes them, reads them and takes a
 * picture out of them. A file is a 32-byte header followed by blocks, each made of a
 * four-character tag, a length in bytes and the data. Small builders put such files together in
 * memory, including short and damaged ones, and a temporary stream or folder hands them to the
 * reader. A file with a wrong header must leave the settings alone, while a valid header without
 * colour blocks gives the default colours.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "document/SkinSettings.h"
#include "tests/support/ByteFile.h"

namespace {

using test::Bytes;

// Three tags of 4 bytes and 20 zero bytes make the 32 bytes that come before the first block.
Bytes Header()
{
  Bytes b;
  b.Id("QUOR").Id("VANE").Id("SKIN").Zeros(20);
  return b;
}

// A colour block of count colours, colour i = base + i.
Bytes Block(const char* tag, int count, uint32_t base, uint32_t declared = 0)
{
  Bytes b;
  b.Id(tag).U32(declared ? declared : static_cast<uint32_t>(4 * count));
  for (int i = 0; i < count; ++i)
    b.U32(base + static_cast<uint32_t>(i));
  return b;
}

// The two bases lie far apart, so base + i shows which block a colour came from and its place in
// it.
constexpr uint32_t kFirst = 0x00101000;
constexpr uint32_t kSecond = 0x00202000;

} // namespace

TEST(SkinFile, DefaultSkinIsThe320ByteLayout)
{
  CSkinSettings skin;
  test::TempStream stream;
  ASSERT_TRUE(skin.WriteSkin(stream.Get()));
  const std::vector<uint8_t> bytes = stream.Contents();
  // 32 bytes of header, 8 + 52 * 4 = 216 for the first block and 8 + 16 * 4 = 72 for the second
  // add up to 320. This also gives the offsets used below: the second block starts at 32 + 216 =
  // 248.
  ASSERT_EQ(bytes.size(), 320u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 12), "QUORVANESKIN");
  for (size_t i = 12; i < 32; ++i)
    EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(std::string(bytes.begin() + 32, bytes.begin() + 36), "SKV1");
  EXPECT_EQ(bytes[36], 208);
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 40, bytes.begin() + 44)),
            (std::vector<uint8_t>{0xC8, 0xC8, 0xC8, 0x00}));
  EXPECT_EQ(std::string(bytes.begin() + 248, bytes.begin() + 252), "SKV2");
  EXPECT_EQ(bytes[252], 64);
  // The last colour: VolumeAutomation15 = 100,100,150.
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 316, bytes.end())),
            (std::vector<uint8_t>{100, 100, 150, 0}));
}

TEST(SkinFile, WrittenColoursReadBack)
{
  test::TempDir dir;
  CSkinSettings written;
  for (int i = 0; i < CSkinSettings::kColorCount; ++i)
    written.SetColor(i, 0x00010203u * static_cast<uint32_t>(i + 1) & 0x00FFFFFFu);
  ASSERT_TRUE(written.WriteSkin(dir.File("a.skin")));
  CSkinSettings read;
  ASSERT_TRUE(read.ReadSkin(dir.File("a.skin")));
  EXPECT_EQ(read.m_Colors, written.m_Colors);
  // This field is no entry of the colour table. Reading has to set it from the loop background, so
  // comparing m_Colors alone would not cover it.
  EXPECT_EQ(read.m_crLoopTextBack, written.GetColor(CSkinSettings::kLoopBkGround));
}

TEST(SkinFile, WriteIntoAMissingFolderFailsAndLeavesNothing)
{
  test::TempDir dir;
  CSkinSettings skin;
  EXPECT_FALSE(skin.WriteSkin(dir.File("no/such.skin")));
  struct stat info {};
  // The missing parent folder must not be created along the way either.
  EXPECT_NE(stat(dir.File("no").c_str(), &info), 0);
}

TEST(SkinFile, FailedWriteKeepsTheOldFile)
{
  // Root is not bound by the permission bits, so the write would succeed and the test would prove
  // nothing.
  if (geteuid() == 0)
    GTEST_SKIP() << "root writes into a read-only folder";
  test::TempDir dir;
  const std::string path = dir.File("keep.skin");
  ASSERT_TRUE(test::WriteFile(path, {1, 2, 3}));
  // This stops files from being created or renamed in the folder, but the old file itself stays
  // writable. A writer that opened it in place would therefore succeed and destroy its contents.
  chmod(dir.Path().c_str(), 0500);
  CSkinSettings skin;
  const bool written = skin.WriteSkin(path);
  // Write permission comes back before the checks, so the folder can be emptied and removed again.
  chmod(dir.Path().c_str(), 0700);
  EXPECT_FALSE(written);
  EXPECT_EQ(test::ReadFile(path), (std::vector<uint8_t>{1, 2, 3}));
}

struct ReadCase {
  const char* name;
  Bytes file;
  bool accepted;
  // Expected colours 0, 51, 52 and 67.
  uint32_t c0, c51, c52, c67;
};

class SkinRead : public testing::TestWithParam<ReadCase> {};

TEST_P(SkinRead, ColoursComeFromTheBlocksOrTheirDefaults)
{
  const ReadCase& c = GetParam();
  CSkinSettings skin;
  // A colour set before reading shows whether a refused file changed it.
  skin.SetColor(0, 0x123456);
  skin.SetColor(67, 0x654321);
  test::TempStream stream(c.file);
  EXPECT_EQ(skin.ReadSkin(stream.Get()), c.accepted) << c.name;
  EXPECT_EQ(skin.GetColor(0), c.c0) << c.name;
  EXPECT_EQ(skin.GetColor(51), c.c51) << c.name;
  EXPECT_EQ(skin.GetColor(52), c.c52) << c.name;
  EXPECT_EQ(skin.GetColor(67), c.c67) << c.name;
}

constexpr uint32_t kDefault0 = CSkinSettings::Rgb(200, 200, 200);
constexpr uint32_t kDefault51 = CSkinSettings::Rgb(0, 0, 200);
constexpr uint32_t kDefault52 = CSkinSettings::Rgb(100, 100, 150);

// An accepted file replaces the two preset colours even if it has no colour block, so the row with
// just a header expects defaults. In the picture row the length 12 covers a complete small block:
// 4 bytes of tag, 4 of length and one colour. In the row with the oversized length, 40 +
// 0xFFFFFFF0 would wrap to 24 in 32 bits and lead the walk backwards, so the position needs a
// wider type or a check against the file size.
INSTANTIATE_TEST_SUITE_P(
    Files, SkinRead,
    testing::Values(
        ReadCase{"both blocks", Header().Append(Block("SKV1", 52, kFirst)).Append(Block("SKV2", 16, kSecond)),
                 true, kFirst, kFirst + 51, kSecond, kSecond + 15},
        ReadCase{"second block only", Header().Append(Block("SKV2", 16, kSecond)), true, kDefault0, kDefault51,
                 kSecond, kSecond + 15},
        ReadCase{"header only", Header(), true, kDefault0, kDefault51, kDefault52, kDefault52},
        ReadCase{"eighth byte differs", Bytes().Id("QUOR").Id("VANX").Id("SKIN").Zeros(20), false, 0x123456,
                 kDefault51, kDefault52, 0x654321},
        ReadCase{"shorter than the header", Bytes().Id("QUOR").Id("VANE"), false, 0x123456, kDefault51,
                 kDefault52, 0x654321},
        ReadCase{"empty", Bytes(), false, 0x123456, kDefault51, kDefault52, 0x654321},
        // Colours past the end of the file keep their defaults.
        ReadCase{"file ends inside the first block",
                 Header().Id("SKV1").U32(208).U32(kFirst).U32(kFirst + 1), true, kFirst, kDefault51, kDefault52,
                 kDefault52},
        // A picture block is skipped by its length, whatever its bytes
        // look like, so a tag inside it is not read as a block.
        ReadCase{"picture block before the colours",
                 Header()
                     .Id("BMP ")
                     .U32(12)
                     .Append(Block("SKV2", 1, 0x00777777, 4))
                     .Append(Block("SKV1", 52, kFirst)),
                 true, kFirst, kFirst + 51, kDefault52, kDefault52},
        // A block longer than the file stops the walk at the end.
        ReadCase{"unknown block longer than the file", Header().Id("XXXX").U32(0xFFFFFFF0u).Zeros(8), true,
                 kDefault0, kDefault51, kDefault52, kDefault52},
        // A shorter colour block gives only the colours it holds and the
        // next block follows it.
        ReadCase{"short colour block", Header().Append(Block("SKV1", 1, kFirst)).Append(Block("SKV2", 16, kSecond)),
                 true, kFirst, kDefault51, kSecond, kSecond + 15}));

TEST(SkinFile, PathThatIsNoRegularFileIsRefused)
{
  test::TempDir dir;
  CSkinSettings skin;
  skin.SetColor(0, 0x010203);
  // On Linux a folder can be opened for reading although reading from it fails, and /dev/null
  // opens and is simply empty. A successful open alone therefore does not show that there is a
  // file to read.
  EXPECT_FALSE(skin.ReadSkin(dir.Path()));
  EXPECT_FALSE(skin.ReadSkin(dir.File("missing.skin")));
  EXPECT_FALSE(skin.ReadSkin("/dev/null"));
  EXPECT_EQ(skin.GetColor(0), 0x010203u);
  std::vector<uint8_t> bitmap;
  EXPECT_FALSE(CSkinSettings::ExtractBitmap(dir.Path(), bitmap));
}

TEST(SkinFile, ExtractBitmapGivesTheLastPictureBlock)
{
  // The first picture is 3 bytes long and the next tag follows at once, so blocks are not padded
  // to an even length. The two pictures differ in size and content, which shows which one was
  // returned.
  const Bytes file = Header()
                         .Append(Block("SKV1", 52, kFirst))
                         .Id("BMP ")
                         .U32(3)
                         .Raw({1, 2, 3})
                         .Id("BMP ")
                         .U32(4)
                         .Raw({'B', 'M', 9, 8});
  test::TempStream stream(file);
  std::vector<uint8_t> bitmap;
  ASSERT_TRUE(CSkinSettings::ExtractBitmap(stream.Get(), bitmap));
  EXPECT_EQ(bitmap, (std::vector<uint8_t>{'B', 'M', 9, 8}));
}

TEST(SkinFile, ExtractBitmapClampsThePictureToTheFile)
{
  // The block declares 1000 bytes but 3 are present, so the size of the result must come from the
  // file and not from the length field.
  test::TempStream stream(Header().Id("BMP ").U32(1000).Raw({'B', 'M', 7}));
  std::vector<uint8_t> bitmap;
  ASSERT_TRUE(CSkinSettings::ExtractBitmap(stream.Get(), bitmap));
  EXPECT_EQ(bitmap, (std::vector<uint8_t>{'B', 'M', 7}));
}

TEST(SkinFile, ExtractBitmapWithoutPictureOrHeaderFails)
{
  std::vector<uint8_t> bitmap{42};
  test::TempStream plain(Header().Append(Block("SKV1", 52, kFirst)).Append(Block("SKV2", 16, kSecond)));
  EXPECT_FALSE(CSkinSettings::ExtractBitmap(plain.Get(), bitmap));
  // This file does hold a picture block, but the third tag of the header differs, so the search
  // must not even begin.
  test::TempStream wrong(Bytes().Id("QUOR").Id("VANE").Id("SKIX").Zeros(20).Id("BMP ").U32(1).Raw({1}));
  EXPECT_FALSE(CSkinSettings::ExtractBitmap(wrong.Get(), bitmap));
  // The old content survives both failures, so the output may be written only once a picture has
  // been found.
  EXPECT_EQ(bitmap, std::vector<uint8_t>{42});
}
