/*
 * Checks CMarkerList from the outside: markers are added, searched, shifted, scaled and copied,
 * and the results are read back by index. Positions flattens a list into a vector, so that one
 * comparison covers count, order and values. The cue tests go through a temporary stream: ReadCue
 * expects it just past the four-byte id, at the size field, which is why CueChunk writes no id and
 * the round trip seeks to 4.
 */
#include "wave/MarkerList.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/ByteFile.h"

namespace {

std::vector<int> Positions(const CMarkerList& list)
{
  std::vector<int> out;
  for (int i = 0; i < list.GetCount(); ++i)
    out.push_back(list.GetPosition(i));
  return out;
}

// Lets the size, the announced count and the records present disagree. A record takes 24 bytes, so
// a consistent chunk of two has size 4 + 24 * 2 = 52.
test::Bytes CueChunk(uint32_t size, uint32_t points, uint32_t held)
{
  test::Bytes chunk;
  chunk.U32(size).U32(points);
  for (uint32_t i = 0; i < held; ++i)
    chunk.U32(i + 1).U32(10 * (i + 1)).Id("data").U32(0).U32(0).U32(10 * (i + 1));
  return chunk;
}

}  // namespace

TEST(MarkerList, AddNumbersInOrderAndFindsNeighbours)
{
  CMarkerList list;
  ASSERT_TRUE(list.AddAt(500));
  ASSERT_TRUE(list.AddAt(100));
  ASSERT_TRUE(list.AddAt(300));
  EXPECT_EQ(list.GetIdentifier(0), 1u);
  EXPECT_EQ(list.GetIdentifier(1), 2u);
  EXPECT_EQ(list.GetIdentifier(2), 3u);
  int position = 0, index = 0;
  // Both searches exclude the position they are given: from 100 the next marker is 300, and
  // nothing lies before 100. Indices follow the order of adding, so 300 has index 2 although it is
  // second by position.
  ASSERT_TRUE(list.FindNext(100, position, index));
  EXPECT_EQ(position, 300);
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(list.FindPrevious(100, position, index));
  ASSERT_TRUE(list.FindPrevious(501, position, index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(list.Add(-1, nullptr));
  EXPECT_EQ(list.GetCount(), 3);
}

TEST(MarkerList, EqualPositionsFindTheEarlierMarker)
{
  CMarkerList list;
  list.AddAt(300);
  list.AddAt(300);
  int position = 0, index = -1;
  ASSERT_TRUE(list.FindNext(200, position, index));
  EXPECT_EQ(index, 0);
  ASSERT_TRUE(list.FindPrevious(400, position, index));
  EXPECT_EQ(index, 0);
}

TEST(MarkerList, DeleteRemovesInsideAndMovesAfter)
{
  CMarkerList list;
  list.AddAt(50);
  list.AddAt(150);
  list.AddAt(400);
  list.AddAt(199);
  // The bounds come in reversed and both count as inside: 150 and 199 go, and 400 moves down by
  // the 100 frames from 100 to 199, to 300.
  list.AdjustForDelete(199, 100);
  EXPECT_EQ(Positions(list), (std::vector<int>{50, 300}));
}

TEST(MarkerList, NamesAreCopiedAndIdentifiersRenumbered)
{
  CMarkerList list;
  list.Add(10, "intro");
  list.Add(20, nullptr);
  list.Add(30, "end");
  list.RemoveAt(1);
  CMarkerList copy;
  list.CopyTo(copy);
  ASSERT_EQ(copy.GetCount(), 2);
  EXPECT_EQ(copy.GetIdentifier(1), 2u);
  EXPECT_STREQ(copy.GetName(1), "end");
  EXPECT_NE(copy.GetName(0), list.GetName(0)) << "names are copies";
  CMarkerList range;
  // Positions in the copy count from the lower bound: with 5 to 25, marker 10 lands on 10 - 5 = 5,
  // and 30 falls outside.
  list.CopyRangeTo(range, 25, 5);
  EXPECT_EQ(Positions(range), std::vector<int>{5});
  EXPECT_STREQ(range.GetName(0), "intro");
  copy.SetName(0, nullptr);
  EXPECT_EQ(copy.GetName(0), nullptr);
  range.AddOffset(list, 100);
  EXPECT_EQ(Positions(range), (std::vector<int>{5, 110, 130}));
}

TEST(MarkerList, GrowsToThousandsAndEmptiesCleanly)
{
  CMarkerList list;
  for (int i = 0; i < 20000; ++i)
    ASSERT_TRUE(list.AddAt(i * 3));
  EXPECT_EQ(list.GetPosition(19999), 59997);
  while (list.GetCount() > 0)
    list.RemoveAt(list.GetCount() - 1);
  EXPECT_EQ(list.GetPosition(0), -1);
  EXPECT_TRUE(list.AddAt(4)) << "usable again after the last marker went";
  EXPECT_EQ(list.GetIdentifier(0), 1u);
}

TEST(MarkerList, ScaleAndClamp)
{
  CMarkerList list;
  list.AddAt(101);
  list.AddAt(5000);
  // The factor divides: 101 / 0.5 = 202, and in the next call 202 / 3 = 67.3 is stored as 67.
  list.Scale(0.5);
  EXPECT_EQ(Positions(list), (std::vector<int>{202, 10000}));
  list.Scale(3.0);
  EXPECT_EQ(Positions(list), (std::vector<int>{67, 3333}));
  list.ClampToFrame(999);
  EXPECT_EQ(Positions(list), (std::vector<int>{67, 999}));
}

TEST(MarkerList, WrittenChunkHasTheExactBytesAndReadsBack)
{
  CMarkerList list;
  list.AddAt(10);
  list.AddAt(20);
  test::TempStream out;
  // The result includes the eight header bytes: 8 + 52 = 60, where 52 is the count field and two
  // records of 24.
  EXPECT_EQ(list.WriteCue(out.Get()), 60);
  const auto expected = test::Bytes()
                            .Id("cue ")
                            .U32(52)
                            .U32(2)
                            .U32(1).U32(10).Id("data").U32(0).U32(0).U32(10)
                            .U32(2).U32(20).Id("data").U32(0).U32(0).U32(20);
  EXPECT_EQ(out.Contents(), expected.Data());
  std::fseek(out.Get(), 4, SEEK_SET);
  CMarkerList back;
  ASSERT_TRUE(back.ReadCue(out.Get()));
  EXPECT_EQ(Positions(back), (std::vector<int>{10, 20}));
  EXPECT_EQ(back.GetIdentifier(1), 2u);
  CMarkerList empty;
  EXPECT_EQ(empty.WriteCue(out.Get()), 0);
}

TEST(MarkerList, MalformedCueChunksStayInsideTheirBody)
{
  struct Case {
    const char* name;
    test::Bytes chunk;
    std::vector<int> positions;
  };
  // Three unused bytes bring the body to 7, and the eighth is the pad byte that keeps chunks on
  // even offsets. ReadCue has to pass it too, or the id read afterwards is not "next".
  test::Bytes zeroOdd = test::Bytes().U32(7).U32(0).Zeros(3).U8(0);
  test::Bytes bigCount = CueChunk(4 + 24 * 2, 0x7FFFFFFF, 2);
  test::Bytes shortCount = CueChunk(4 + 24 * 3, 1, 3);  // body holds more than announced
  // Multiplied by 24, this count no longer fits in 32 bits, so the limit has to come from the body
  // size.
  test::Bytes hugeCount = CueChunk(4, 0xFFFFFFFF, 0);
  const Case cases[] = {
      {"zero points, odd body", zeroOdd, {}},
      {"count larger than the body", bigCount, {10, 20}},
      {"body larger than the count", shortCount, {10}},
      {"count with no records at all", hugeCount, {}},
  };
  for (const Case& c : cases) {
    test::Bytes file = c.chunk;
    file.Id("next");
    test::TempStream in(file);
    CMarkerList list;
    list.AddAt(1);
    list.RemoveAll();
    EXPECT_TRUE(list.ReadCue(in.Get())) << c.name;
    EXPECT_EQ(Positions(list), c.positions) << c.name;
    char id[4] = {};
    ASSERT_TRUE(platform::ReadId(in.Get(), id)) << c.name;
    EXPECT_EQ(std::string(id, 4), "next") << c.name;
  }
}
