/*
 * Checks reading and writing of numbers in a stated byte order, both through a FILE stream and
 * directly in memory. Each read moves the stream on by the width of its type, so fields are read
 * in the order they were written. The skip tests check that a stream is never moved past its end.
 */
#include "platform/Endian.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/ByteFile.h"

using platform::ByteOrder;

namespace {

// Writes value in one byte order, checks the exact bytes, reads it back.
template <ByteOrder Order, typename T>
void ExpectRoundTrip(T value, std::vector<uint8_t> expected)
{
  test::TempStream stream;
  ASSERT_TRUE(platform::Write<Order>(stream.Get(), value));
  EXPECT_EQ(stream.Contents(), expected);
  // Besides going back to the first byte, this is the repositioning that C requires between
  // writing to a stream and reading from it.
  std::rewind(stream.Get());
  T back{};
  ASSERT_TRUE(platform::Read<Order>(stream.Get(), back));
  EXPECT_EQ(back, value);
  // Load and Store use the same byte layout in memory, with no stream involved.
  const T loaded = platform::Load<Order, T>(expected.data());
  EXPECT_EQ(loaded, value);
  std::vector<uint8_t> stored(sizeof(T));
  platform::Store<Order>(stored.data(), value);
  EXPECT_EQ(stored, expected);
}

}  // namespace

TEST(Endian, EveryWidthHasTheDocumentedBytesInBothOrders)
{
  ExpectRoundTrip<ByteOrder::Little, uint8_t>(0xAB, {0xAB});
  ExpectRoundTrip<ByteOrder::Big, uint8_t>(0xAB, {0xAB});
  ExpectRoundTrip<ByteOrder::Little, uint16_t>(0x1234, {0x34, 0x12});
  ExpectRoundTrip<ByteOrder::Big, uint16_t>(0x1234, {0x12, 0x34});
  ExpectRoundTrip<ByteOrder::Little, int16_t>(-2, {0xFE, 0xFF});
  ExpectRoundTrip<ByteOrder::Big, int16_t>(-2, {0xFF, 0xFE});
  ExpectRoundTrip<ByteOrder::Little, uint32_t>(0x12345678u, {0x78, 0x56, 0x34, 0x12});
  ExpectRoundTrip<ByteOrder::Big, uint32_t>(0x12345678u, {0x12, 0x34, 0x56, 0x78});
  // The lowest int is written as a subtraction because 2147483648 does not fit in an int. Its bit
  // pattern is 0x80000000, so the 0x80 byte comes last in little-endian order.
  ExpectRoundTrip<ByteOrder::Little, int32_t>(-2147483647 - 1, {0x00, 0x00, 0x00, 0x80});
  ExpectRoundTrip<ByteOrder::Big, int32_t>(-3, {0xFF, 0xFF, 0xFF, 0xFD});
  ExpectRoundTrip<ByteOrder::Little, float>(1.0f, {0x00, 0x00, 0x80, 0x3F});
  ExpectRoundTrip<ByteOrder::Big, float>(-2.5f, {0xC0, 0x20, 0x00, 0x00});
  ExpectRoundTrip<ByteOrder::Little, double>(1.0, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
  ExpectRoundTrip<ByteOrder::Big, double>(-0.5, {0xBF, 0xE0, 0, 0, 0, 0, 0, 0});
}

TEST(Endian, ShortReadFailsAndGivesZero)
{
  test::TempStream stream(test::Bytes().Raw({0x01, 0x02, 0x03}));
  // A start value other than zero shows that the failed read cleared it; three bytes are one too
  // few for a uint32_t.
  uint32_t value = 77;
  EXPECT_FALSE(platform::ReadLE(stream.Get(), value));
  EXPECT_EQ(value, 0u);
}

TEST(Endian, FieldsAreReadOneAfterAnother)
{
  test::TempStream stream(test::Bytes().Id("RIFF").U32(36).U16(1).U16Be(2));
  char id[4];
  uint32_t size = 0;
  uint16_t a = 0, b = 0;
  ASSERT_TRUE(platform::ReadId(stream.Get(), id));
  ASSERT_TRUE(platform::ReadLE(stream.Get(), size));
  ASSERT_TRUE(platform::ReadLE(stream.Get(), a));
  // Only this field is big-endian: its bytes are 00 02, which would read as 512 in the other
  // order.
  ASSERT_TRUE(platform::ReadBE(stream.Get(), b));
  // ReadId fills four characters with no terminator, so the length has to be given.
  EXPECT_EQ(std::string(id, 4), "RIFF");
  EXPECT_EQ(size, 36u);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
}

TEST(Endian, SkipForwardRefusesToPassTheEnd)
{
  test::TempStream stream(test::Bytes().Zeros(100));
  ASSERT_EQ(std::fseek(stream.Get(), 10, SEEK_SET), 0);
  EXPECT_EQ(platform::BytesLeft(stream.Get()), 90);
  EXPECT_FALSE(platform::SkipForward(stream.Get(), 91));
  EXPECT_EQ(stream.Tell(), 10) << "a refused skip leaves the position";
  // This count needs 40 bits; cut down to a signed 32-bit number it would become -1, a step
  // backwards.
  EXPECT_FALSE(platform::SkipForward(stream.Get(), 0xFFFFFFFFFFull));
  EXPECT_TRUE(platform::SkipForward(stream.Get(), 90));
  EXPECT_EQ(stream.Tell(), 100);
  EXPECT_TRUE(platform::SkipForward(stream.Get(), 0));
}

TEST(Endian, SkipForwardWorksOnMemoryStreams)
{
  char buffer[16] = {};
  // A memory stream has no file descriptor to ask for a size, so the bytes left must be found
  // through the stream itself.
  FILE* fp = fmemopen(buffer, sizeof buffer, "rb");
  ASSERT_NE(fp, nullptr);
  EXPECT_TRUE(platform::SkipForward(fp, 16));
  EXPECT_FALSE(platform::SkipForward(fp, 1));
  std::fclose(fp);
}
