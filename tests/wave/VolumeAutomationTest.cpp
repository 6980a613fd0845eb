/*
 * Exercises the gain envelope of a sound: a length and, per channel, points in rising position,
 * each with a stored value and the curve of the segment it opens. A stored value v plays as gain
 * 2v, so 0.5 is unity, 0 is silence and 1.0 doubles. The tests build an envelope with MakeReset,
 * edit it, then look at it through PointPositions, GainAt, a multiplied buffer or the bytes of its
 * otom chunk. MakeReset sets the length before it adds channels, because the closing point of a
 * channel sits at length - 1.
 */
#include "wave/VolumeAutomation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/ByteFile.h"

namespace {

// A one-channel envelope of the given length, reset (two unity points).
void MakeReset(CVolumeAutomation& automation, int length, int channels = 1)
{
  automation.SetLength(length);
  // A failed ASSERT returns from this helper, not from the test that called it.
  for (int c = 0; c < channels; ++c)
    ASSERT_TRUE(automation.AddChannel());
}

std::vector<int> PointPositions(const CVolumeAutomation& automation, int channel)
{
  std::vector<int> out;
  for (int i = 0; i < automation.GetPointCount(channel); ++i)
    out.push_back(automation.GetPointPosition(i, channel));
  return out;
}

// Size field and body head; the chunk id is left to the caller. The size counts what follows it:
// the 24 bytes written here, 14 for each channel record and 10 for each point. One reset channel
// therefore needs 24 + 14 + 2 x 10 = 58.
test::Bytes OtomHeader(uint32_t size)
{
  return test::Bytes().U32(size).U32(0).Id("QUOR").Id("VANE").U32(0).U32(0).U32(0);
}

}  // namespace

TEST(VolumeAutomation, InactiveMeansUnityInsideTheLength)
{
  CVolumeAutomation automation;
  automation.SetLength(100);
  EXPECT_FALSE(automation.IsActive());
  EXPECT_FLOAT_EQ(automation.GainAt(0, 0), 1.0f);
  // No channel was added, so channel 3 is as good as channel 0 here.
  EXPECT_FLOAT_EQ(automation.GainAt(99, 3), 1.0f);
  EXPECT_FLOAT_EQ(automation.GainAt(100, 0), 1.0f) << "inactive: unity everywhere";
  float samples[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  EXPECT_FALSE(automation.ApplyToBuffer(samples));
}

TEST(VolumeAutomation, LinearSegmentGains)
{
  CVolumeAutomation automation;
  MakeReset(automation, 1000);
  ASSERT_TRUE(automation.InsertPoint(500, 0.0f, 0, CVolumeAutomation::Linear));
  EXPECT_FLOAT_EQ(automation.GainAt(0, 0), 1.0f);
  // Halfway from stored 0.5 to stored 0.0 is 0.25, which plays as gain 0.5.
  EXPECT_FLOAT_EQ(automation.GainAt(250, 0), 0.5f);
  EXPECT_FLOAT_EQ(automation.GainAt(500, 0), 0.0f);
  EXPECT_FLOAT_EQ(automation.GainAt(999, 0), 1.0f);
  // With a channel present, the frame at the length is outside and silent, whereas the inactive
  // envelope above still answers 1.
  EXPECT_FLOAT_EQ(automation.GainAt(1000, 0), 0.0f) << "at the length";
}

TEST(VolumeAutomation, InsertRefusals)
{
  CVolumeAutomation automation;
  MakeReset(automation, 1000);
  // The calls at 300 are wrong in one respect each, since 300 is free and inside the length.
  // Frames 0 and 999 are taken by the two reset points.
  ASSERT_TRUE(automation.InsertPoint(500, 0.2f, 0, 0));
  EXPECT_FALSE(automation.InsertPoint(500, 0.3f, 0, 0)) << "second point at 500";
  EXPECT_FALSE(automation.InsertPoint(0, 0.3f, 0, 0)) << "at frame 0";
  EXPECT_FALSE(automation.InsertPoint(999, 0.3f, 0, 0)) << "on the last point";
  EXPECT_FALSE(automation.InsertPoint(300, 0.3f, 0, 4)) << "curve 4";
  EXPECT_FALSE(automation.InsertPoint(300, 0.3f, 1, 0)) << "no such channel";
  EXPECT_FALSE(automation.InsertPoint(1000, 0.3f, 0, 0)) << "past the end";
  CVolumeAutomation none;
  none.SetLength(1000);
  EXPECT_FALSE(none.InsertPoint(300, 0.3f, 0, 0)) << "no channels at all";
}

TEST(VolumeAutomation, CurveShapes)
{
  struct Case {
    int curve;
    int frame;
    float gain;
  };
  // The segment from 0 to 100 rises from gain 1 to gain 2. At frame 50 Linear and Smooth both
  // reach 1.5, Power gives 1 + 0.5 x 0.5 = 1.25, and Hold keeps 1 up to frame 99, just before the
  // next point.
  const Case cases[] = {
      {CVolumeAutomation::Smooth, 50, 1.5f}, {CVolumeAutomation::Smooth, 0, 1.0f},
      {CVolumeAutomation::Hold, 99, 1.0f},   {CVolumeAutomation::Power, 50, 1.25f},
      {CVolumeAutomation::Linear, 50, 1.5f},
  };
  for (const Case& c : cases) {
    CVolumeAutomation automation;
    MakeReset(automation, 1000);
    ASSERT_TRUE(automation.InsertPoint(100, 1.0f, 0, 0));
    // A segment takes its curve from the point at its start, so point 0 is changed and not the
    // inserted one.
    automation.SetPointCurve(0, 0, c.curve);
    EXPECT_NEAR(automation.GainAt(c.frame, 0), c.gain, 1e-6) << "curve " << c.curve << " at " << c.frame;
  }
}

TEST(VolumeAutomation, DeleteRemovesInnerPointsAndShortens)
{
  CVolumeAutomation automation;
  MakeReset(automation, 1000);
  automation.InsertPoint(150, 0.1f, 0, 0);
  automation.InsertPoint(300, 0.2f, 0, 0);
  // Both ends are inclusive, so 100 frames go. The point at 150 lies in the range and vanishes;
  // 300 moves to 200 and the closing point from 999 to 899.
  automation.AdjustForDelete(100, 199);
  EXPECT_EQ(PointPositions(automation, 0), (std::vector<int>{0, 200, 899}));
  EXPECT_EQ(automation.GetLength(), 900);
}

TEST(VolumeAutomation, DeletingToTheEndNeverLeavesPointsOnTopOfEachOther)
{
  CVolumeAutomation automation;
  MakeReset(automation, 1000);
  automation.InsertPoint(99, 0.1f, 0, 0);
  // The new length is 100, which puts the closing point at 99, where a point already stands. One
  // of the two has to go, or positions would no longer rise strictly.
  automation.AdjustForDelete(100, 999);
  EXPECT_EQ(PointPositions(automation, 0), (std::vector<int>{0, 99}));
  EXPECT_EQ(automation.GetLength(), 100);
}

TEST(VolumeAutomation, FitScaleAndShiftKeepFirstAndLastPoints)
{
  CVolumeAutomation automation;
  MakeReset(automation, 1000);
  automation.InsertPoint(400, 0.1f, 0, 0);
  automation.InsertPoint(800, 0.2f, 0, 0);
  // 800 is beyond the new length and is dropped, 400 stays, and the closing point moves to 599.
  automation.FitToLength(600);
  EXPECT_EQ(PointPositions(automation, 0), (std::vector<int>{0, 400, 599}));
  automation.SetLength(300);
  // Positions are divided by the factor: 400 / 2 = 200. The new length is set beforehand, and the
  // closing point ends at 299.
  automation.Scale(2.0);
  EXPECT_EQ(PointPositions(automation, 0), (std::vector<int>{0, 200, 299}));
  automation.SetLength(310);
  // The point at 200 lies after 100 and moves by 10; the first point stays at 0.
  automation.ShiftAfter(100, 10);
  EXPECT_EQ(PointPositions(automation, 0), (std::vector<int>{0, 210, 309}));
}

TEST(VolumeAutomation, ApplyToBufferMultipliesEachChannelByItsEnvelope)
{
  CVolumeAutomation automation;
  MakeReset(automation, 5, 2);
  automation.InsertPoint(2, 0.0f, 1, 0);
  std::vector<float> samples(10, 1.0f);
  ASSERT_TRUE(automation.ApplyToBuffer(samples.data()));
  // Samples are interleaved, so the odd entries are channel 1. Its points at 0, 2 and 4 give gains
  // 1, 0.5, 0, 0.5, 1, while channel 0 stays at unity.
  const std::vector<float> expected = {1, 1, 1, 0.5f, 1, 0, 1, 0.5f, 1, 1};
  for (size_t i = 0; i < samples.size(); ++i)
    EXPECT_FLOAT_EQ(samples[i], expected[i]) << i;
}

TEST(VolumeAutomation, ChannelOperations)
{
  CVolumeAutomation automation;
  MakeReset(automation, 100, 3);
  automation.InsertPoint(50, 0.0f, 1, 0);
  // Point counts tell the channels apart: 2, 3, 2 before the swap and 3, 2, 2 after it.
  automation.SwapChannels(0, 1);
  EXPECT_EQ(automation.GetPointCount(0), 3);
  // The destination comes first: channel 2 receives channel 0, giving 3, 2, 3.
  automation.CopyChannel(2, 0);
  EXPECT_EQ(automation.GetPointCount(2), 3);
  automation.RemoveChannel(0);
  EXPECT_EQ(automation.GetChannelCount(), 2);
  EXPECT_EQ(automation.GetPointCount(0), 2);
  EXPECT_TRUE(automation.CopyChannelToAll(1));
  EXPECT_EQ(automation.GetPointCount(0), 3);
  // Inverting turns a stored value v into 1 - v, so the silent middle point becomes 1.0.
  automation.InvertChannel(0);
  EXPECT_FLOAT_EQ(automation.GetPointValue(1, 0), 1.0f);
  EXPECT_TRUE(automation.DeletePoint(1, 0));
  EXPECT_FALSE(automation.DeletePoint(0, 0)) << "the first point stays";
  // After the deletion above, index 1 is the closing point.
  EXPECT_FALSE(automation.DeletePoint(1, 0)) << "the last point stays";
  CVolumeAutomation copy;
  automation.CopyTo(copy);
  EXPECT_EQ(copy.GetChannelCount(), 2);
  EXPECT_EQ(copy.GetLength(), 100);
  EXPECT_EQ(copy.GetPointCount(1), 3);
  automation.RemoveChannel(0);
  automation.RemoveChannel(0);
  EXPECT_FALSE(automation.IsActive());
}

TEST(VolumeAutomation, WrittenChunkHasTheExactBytesAndReadsBack)
{
  CVolumeAutomation automation;
  MakeReset(automation, 1000, 2);
  test::TempStream reset;
  // The return value counts the id and the size field as well: 8 + 24 + 2 x 34 = 100. A further
  // point adds 10.
  EXPECT_EQ(automation.WriteOtom(reset.Get()), 100) << "body 24 + 2 x 34";
  automation.InsertPoint(500, 0.25f, 1, CVolumeAutomation::Smooth);
  test::TempStream out;
  ASSERT_EQ(automation.WriteOtom(out.Get()), 110);
  test::Bytes expected;
  expected.Id("otom").Append(OtomHeader(102));
  // A channel record is the mark, the channel index, the point count and six more bytes, followed
  // by its points: position, stored value, curve and a zero byte.
  expected.Raw({'C', 'H'}).U16(0).I32(2).U8(1).U8(0).U32(0);
  expected.I32(0).F32(0.5f).U8(0).U8(0).I32(999).F32(0.5f).U8(0).U8(0);
  expected.Raw({'C', 'H'}).U16(1).I32(3).U8(1).U8(0).U32(0);
  expected.I32(0).F32(0.5f).U8(0).U8(0).I32(500).F32(0.25f).U8(1).U8(0).I32(999).F32(0.5f).U8(0).U8(0);
  EXPECT_EQ(out.Contents(), expected.Data());

  // ReadOtom starts at the size field, so the four id bytes are skipped first.
  std::fseek(out.Get(), 4, SEEK_SET);
  CVolumeAutomation back;
  ASSERT_TRUE(back.ReadOtom(out.Get(), 2, 1000));
  EXPECT_EQ(PointPositions(back, 1), (std::vector<int>{0, 500, 999}));
  EXPECT_EQ(back.GetPointCurve(1, 1), CVolumeAutomation::Smooth);
  EXPECT_FLOAT_EQ(back.GetPointValue(1, 1), 0.25f);
}

TEST(VolumeAutomation, ValuesFromAFileAreClampedAndPointsMadeValid)
{
  // Values 1.5 and -0.2 and NaN; positions out of order, one outside the
  // sound; a curve that does not exist.
  test::Bytes chunk;
  const float nan = std::nanf("");
  chunk.Append(OtomHeader(24 + 14 + 50));
  chunk.Raw({'C', 'H'}).U16(0).I32(5).U8(1).U8(0).U32(0);
  chunk.I32(0).F32(1.5f).U8(0).U8(0);
  chunk.I32(700).F32(-0.2f).U8(9).U8(0);
  chunk.I32(300).F32(nan).U8(0).U8(0);
  chunk.I32(5000).F32(0.5f).U8(0).U8(0);
  chunk.I32(999).F32(0.5f).U8(0).U8(0);
  chunk.Id("next");
  test::TempStream in(chunk);
  CVolumeAutomation automation;
  ASSERT_TRUE(automation.ReadOtom(in.Get(), 1, 1000));
  // The points come back sorted and 5000 is gone, being outside 1000 frames. Value checks below
  // use the sorted order: index 1 is the NaN at 300, index 2 the -0.2 at 700.
  EXPECT_EQ(PointPositions(automation, 0), (std::vector<int>{0, 300, 700, 999}));
  EXPECT_FLOAT_EQ(automation.GetPointValue(0, 0), 1.0f);
  EXPECT_FLOAT_EQ(automation.GetPointValue(1, 0), 0.0f);
  EXPECT_FLOAT_EQ(automation.GetPointValue(2, 0), 0.0f);
  EXPECT_EQ(automation.GetPointCurve(2, 0), CVolumeAutomation::Linear);
  char id[4];
  // The reader must stop exactly at the end of the body, or the next chunk would be misread.
  ASSERT_TRUE(platform::ReadId(in.Get(), id));
  EXPECT_EQ(std::string(id, 4), "next");
}

TEST(VolumeAutomation, ChunksThatCannotBeMadeValidAreDropped)
{
  struct Case {
    const char* name;
    test::Bytes chunk;
    int channels;
  };
  test::Bytes tooFewChannels;
  tooFewChannels.Append(OtomHeader(24 + 34));
  tooFewChannels.Raw({'C', 'H'}).U16(0).I32(2).U8(1).U8(0).U32(0);
  tooFewChannels.I32(0).F32(0.5f).U8(0).U8(0).I32(99).F32(0.5f).U8(0).U8(0);
  // The count claims far more points than the 20 bytes left in the body can hold, so it must be
  // checked before it is used for a size or a loop.
  test::Bytes hugeCount;
  hugeCount.Append(OtomHeader(24 + 14 + 20));
  hugeCount.Raw({'C', 'H'}).U16(0).I32(0x7FFFFFFF).U8(1).U8(0).U32(0).Zeros(20);
  // An envelope needs separate first and last points, which one point can't supply.
  test::Bytes onePoint;
  onePoint.Append(OtomHeader(24 + 14 + 10));
  onePoint.Raw({'C', 'H'}).U16(0).I32(1).U8(1).U8(0).U32(0).I32(0).F32(0.5f).U8(0).U8(0);
  const Case cases[] = {
      {"fewer channel records than channels", tooFewChannels, 2},
      {"point count beyond the body", hugeCount, 1},
      {"a single point", onePoint, 1},
  };
  for (const Case& c : cases) {
    test::Bytes file = c.chunk;
    file.Id("next");
    test::TempStream in(file);
    CVolumeAutomation automation;
    // A dropped chunk is still a successful read: the result is true, the envelope stays inactive
    // and the stream stands after the body.
    EXPECT_TRUE(automation.ReadOtom(in.Get(), c.channels, 100)) << c.name;
    EXPECT_FALSE(automation.IsActive()) << c.name;
    char id[4] = {};
    ASSERT_TRUE(platform::ReadId(in.Get(), id)) << c.name;
    EXPECT_EQ(std::string(id, 4), "next") << c.name;
  }
}
