/*
 * Tests the list of extra RIFF chunks: adding, sizes, copying, clearing and the bytes written out.
 */
#include "wave/ChunkList.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/ByteFile.h"

TEST(ChunkList, WritesChunksInOrderWithPadBytes)
{
  CChunkList list;
  const uint8_t five[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(list.Add("abcd", five, 5), 0);
  char version[kVersionChunkSize] = {};
  // The terminator is left out of the copy; the zeroed array pads the text to the fixed chunk
  // size.
  std::memcpy(version, kProgramVersion, sizeof kProgramVersion - 1);
  EXPECT_EQ(list.Add(kVersionChunkId, version, kVersionChunkSize), 1);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetSize(0), 5u);
  EXPECT_EQ(list.GetSize(1), 32u);
  // An index outside the list gives size 0.
  EXPECT_EQ(list.GetSize(2), 0u);
  EXPECT_EQ(list.GetSize(-1), 0u);

  test::TempStream out;
  // The first chunk takes 8 + 5 bytes and one pad byte, the second 8 + 32. The pad byte is written
  // but not counted in the size field, which stays 5.
  EXPECT_EQ(list.WriteAll(out.Get()), 14 + 40);
  test::Bytes expected;
  expected.Id("abcd").U32(5).Raw({1, 2, 3, 4, 5, 0});
  expected.Id("VANE").U32(32).Raw({'1', '.', '3', '.', '0', '.', '0'}).Zeros(25);
  EXPECT_EQ(out.Contents(), expected.Data());
}

TEST(ChunkList, AddCopiesAndRemoveAllEmpties)
{
  CChunkList list;
  uint8_t data[3] = {7, 8, 9};
  list.Add("LIST", data, 3);
  data[0] = 0;
  EXPECT_EQ(list.GetAt(0)->pData[0], 7) << "the list holds its own copy";
  list.Add("none", nullptr, 0);
  EXPECT_EQ(list.GetSize(1), 0u);
  list.RemoveAll();
  EXPECT_EQ(list.GetCount(), 0);
  test::TempStream out;
  EXPECT_EQ(list.WriteAll(out.Get()), 0);
}
