/*
 * Exercises CLoopChunk, which holds sampler loops together with the header fields of a "smpl"
 * chunk. One group of tests edits loops in memory: setting, clearing, deleting frames, scaling,
 * clamping and copying. The other writes chunks and reads them back, or reads damaged images,
 * where the number of loops kept and the stream position matter. ReadSmpl starts at the size
 * field, after the id, whereas WriteSmpl writes the id too.
 */
#include "wave/LoopChunk.h"

#include <gtest/gtest.h>

#include "tests/support/ByteFile.h"

namespace {

struct Loop {
  int start, end;
};

Loop First(const CLoopChunk& loops)
{
  // The expected positions are all 0 or more, so a value GetFirstLoop does not set shows up as a
  // mismatch.
  Loop l{-1, -1};
  loops.GetFirstLoop(l.start, l.end);
  return l;
}

// A "smpl" chunk image (without id) announcing `announced` loops and holding
// `held` records, with `extra` bytes of sampler data at the end.
test::Bytes SmplBody(uint32_t announced, uint32_t held, uint32_t extra = 0)
{
  test::Bytes body;
  // The header is nine 32-bit fields, 36 bytes, and each record below takes 24. The announced
  // count is independent of the records held, while the size field is taken from the real body.
  body.U32(1).U32(2).U32(22675).U32(61).U32(0).U32(0).U32(0).U32(announced).U32(extra);
  for (uint32_t i = 0; i < held; ++i)
    body.U32(i).U32(0).U32(100 * i).U32(100 * i + 50).U32(0).U32(i % 2);
  body.Zeros(extra);
  return test::Bytes().U32(static_cast<uint32_t>(body.Size())).Append(body);
}

}  // namespace

TEST(LoopChunk, SingleLoopIsCreatedOrderedAndMoved)
{
  CLoopChunk loops;
  // The ends are given in reverse to show that they are stored in ascending order.
  ASSERT_TRUE(loops.SetSingleLoop(900, 100));
  ASSERT_EQ(loops.GetLoopCount(), 1);
  int start, end, type, count;
  loops.GetLoop(0, start, end, type, count);
  EXPECT_EQ(start, 100);
  EXPECT_EQ(end, 900);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(loops.m_pLoops[0]->dwIdentifier, 0u);
  EXPECT_EQ(loops.m_dwUnityNote, 60u);
  loops.m_dwUnityNote = 72;
  // A loop exists now, so this call moves it and must not reset the note to the 60 that a new
  // chunk starts with.
  ASSERT_TRUE(loops.SetSingleLoop(5, 10));
  EXPECT_EQ(First(loops).start, 5);
  EXPECT_EQ(First(loops).end, 10);
  EXPECT_EQ(loops.m_dwUnityNote, 72u) << "moving loop 0 keeps the note";
}

TEST(LoopChunk, ClearKeepsTheHeaderAndTheUnityNote)
{
  CLoopChunk loops;
  loops.SetSingleLoop(1, 2);
  loops.m_dwUnityNote = 48;
  loops.m_dwManufacturer = 7;
  loops.Clear();
  EXPECT_FALSE(loops.HasLoops());
  // The slots themselves must be null, not just the count 0, so that no pointer to a removed loop
  // remains.
  for (SampleLoop* slot : loops.m_pLoops)
    EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(loops.m_dwUnityNote, 48u);
  EXPECT_EQ(loops.m_dwManufacturer, 7u);
}

TEST(LoopChunk, WrittenChunkHasTheExactBytes)
{
  CLoopChunk loops;
  loops.SetSingleLoop(100, 900);
  loops.m_dwSamplePeriod = 22675;
  test::TempStream out;
  // 68 = 8 for id and size + 36 of header + 24 for one loop.
  EXPECT_EQ(loops.WriteSmpl(out.Get()), 68);
  const auto expected = test::Bytes()
                            .Id("smpl")
                            .U32(60)
                            .U32(0)
                            .U32(0)
                            .U32(22675)
                            .U32(60)  // unity note
                            .U32(0)
                            .U32(0)
                            .U32(0)
                            .U32(1)  // loops
                            .U32(0)  // sampler data
                            .U32(0)
                            .U32(0)
                            .U32(100)
                            .U32(900)
                            .U32(0)
                            .U32(0);
  EXPECT_EQ(out.Contents(), expected.Data());
}

TEST(LoopChunk, TwoLoopsRoundTripThroughTheChunk)
{
  CLoopChunk loops;
  loops.SetSingleLoop(10, 20);
  // The record is identifier, type, start, end, fraction, count. The slot is filled directly, so
  // the loop count has to be raised along with it.
  loops.m_pLoops[1] = new SampleLoop{5, 1, 30, 40, 7, 3};
  loops.m_nLoopCount = 2;
  loops.m_dwManufacturer = 0x41;
  loops.m_dwSmpteOffset = 99;
  test::TempStream out;
  ASSERT_EQ(loops.WriteSmpl(out.Get()), 8 + 84);
  // Skips the id, as ReadSmpl expects, and gives the repositioning that C requires between writing
  // and reading one stream.
  std::fseek(out.Get(), 4, SEEK_SET);
  CLoopChunk back;
  ASSERT_TRUE(back.ReadSmpl(out.Get()));
  EXPECT_EQ(out.Tell(), 92);
  ASSERT_EQ(back.GetLoopCount(), 2);
  EXPECT_EQ(back.m_dwManufacturer, 0x41u);
  EXPECT_EQ(back.m_dwSmpteOffset, 99u);
  EXPECT_EQ(back.m_dwUnityNote, 60u);
  int start, end, type, count;
  back.GetLoop(1, start, end, type, count);
  EXPECT_EQ(start, 30);
  EXPECT_EQ(end, 40);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(back.m_pLoops[1]->dwIdentifier, 5u);
  EXPECT_EQ(back.m_pLoops[1]->dwFraction, 7u);
}

TEST(LoopChunk, MalformedChunksAreReadWithinTheirBody)
{
  struct Case {
    const char* name;
    test::Bytes chunk;
    int loopsKept;
  };
  // 36 + 24 + 3 = 63 bytes, an odd size, so a pad byte follows that the size does not count.
  test::Bytes oddBody = SmplBody(1, 1, 3);
  oddBody.U8(0);  // pad byte
  test::Bytes countTooLarge;
  {
    // announces 1000 loops but holds 2
    countTooLarge = SmplBody(1000, 2);
  }
  test::Bytes shortBody = test::Bytes().U32(8).U32(1).U32(2);
  // The body size limits the loops, not the announced count: 84 - 36 leaves 48 bytes, which is 2
  // records although 1000 are announced. Of twelve loops the last two are dropped, but their 48
  // bytes must still be skipped to reach the next chunk.
  const Case cases[] = {
      {"twelve loops keep ten", SmplBody(12, 12), 10},
      {"odd body with pad byte", oddBody, 1},
      {"count larger than the body", countTooLarge, 2},
      {"body shorter than the header", shortBody, 0},
  };
  for (const Case& c : cases) {
    test::Bytes file = c.chunk;
    file.Id("next");
    test::TempStream in(file);
    CLoopChunk loops;
    EXPECT_TRUE(loops.ReadSmpl(in.Get())) << c.name;
    EXPECT_EQ(loops.GetLoopCount(), c.loopsKept) << c.name;
    char id[4] = {};
    ASSERT_TRUE(platform::ReadId(in.Get(), id)) << c.name;
    EXPECT_EQ(std::string(id, 4), "next") << c.name << ": the stream stands at the next chunk";
  }
}

TEST(LoopChunk, AChunkRunningPastTheFileKeepsWhatItHolds)
{
  // Three whole records, but the size field claims far more than the file has.
  std::vector<uint8_t> bytes = SmplBody(3, 3).Data();
  platform::StoreLE<uint32_t>(bytes.data(), 0x7FFFFFF0u);
  test::TempStream in(bytes);
  CLoopChunk loops;
  // False does not mean empty here: the complete records read before the end of the file stay in
  // the object.
  EXPECT_FALSE(loops.ReadSmpl(in.Get())) << "the file ends inside the chunk";
  EXPECT_EQ(loops.GetLoopCount(), 3);
}

TEST(LoopChunk, DeletingFramesMovesOrRemovesLoopZero)
{
  struct Case {
    int a, b;
    bool kept;
    int start, end;
  };
  // Both ends of the deleted range are included: 50 to 60 is 11 frames, so 100 and 200 become 89
  // and 189. Deleting 90 to 100 takes the start frame itself, which removes the loop.
  const Case cases[] = {
      {50, 60, true, 89, 189},   // before the loop
      {160, 150, true, 100, 189}, // inside, either order
      {90, 100, false, 0, 0},    // start deleted
      {200, 210, false, 0, 0},   // end deleted
      {300, 400, true, 100, 200}, // after the loop
  };
  for (const Case& c : cases) {
    CLoopChunk loops;
    loops.SetSingleLoop(100, 200);
    loops.AdjustForDelete(c.a, c.b);
    ASSERT_EQ(loops.HasLoops(), c.kept) << c.a << "-" << c.b;
    if (c.kept) {
      EXPECT_EQ(First(loops).start, c.start) << c.a << "-" << c.b;
      EXPECT_EQ(First(loops).end, c.end) << c.a << "-" << c.b;
    }
  }
}

TEST(LoopChunk, ScaleClampAndRangeCopy)
{
  CLoopChunk loops;
  loops.SetSingleLoop(100, 301);
  // The factor divides positions: 100 becomes 50, and 301 / 2 = 150.5 is stored as 150.
  loops.Scale(2.0);
  EXPECT_EQ(First(loops).start, 50);
  EXPECT_EQ(First(loops).end, 150);
  loops.ClampToFrame(120);
  EXPECT_EQ(First(loops).end, 120);

  CLoopChunk range;
  // Positions in the copy count from the start of the range: 50 - 40 = 10 and 120 - 40 = 80.
  loops.CopyRangeTo(range, 40, 130);
  ASSERT_TRUE(range.HasLoops());
  EXPECT_EQ(First(range).start, 10);
  EXPECT_EQ(First(range).end, 80);
  CLoopChunk outside;
  // The loop starts at 50, before 60, so it is left out whole although its end at 120 is inside
  // the range.
  loops.CopyRangeTo(outside, 60, 130);
  EXPECT_FALSE(outside.HasLoops()) << "a loop that starts before the range is not copied";
}

TEST(LoopChunk, CopyToTakesHeaderAndEveryLoopOnlyWhenThereAreLoops)
{
  CLoopChunk source;
  CLoopChunk destination;
  destination.m_dwProduct = 5;
  source.CopyTo(destination);
  EXPECT_EQ(destination.m_dwProduct, 5u) << "no loops: the destination's header stays";
  source.SetSingleLoop(1, 9);
  source.m_dwProduct = 11;
  source.CopyTo(destination);
  EXPECT_EQ(destination.m_dwProduct, 11u);
  EXPECT_EQ(First(destination).end, 9);
  // With separate records, moving or clearing the loops of one object cannot change the other.
  EXPECT_NE(destination.m_pLoops[0], source.m_pLoops[0]) << "a deep copy";
}
