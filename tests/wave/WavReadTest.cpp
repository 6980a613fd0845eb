/*
 * Builds small WAV images in memory, has CWave read them and compares what the container then
 * holds with values worked out by hand. The table tests pass each image to one runner, which fills
 * the container with other content first, so that leftovers show after a good read and changes
 * show after a refused one. Chunk bodies and their declared sizes can be set apart, which lets a
 * case claim more bytes than it holds. The last tests use file paths and the header probe instead,
 * where the name, the progress calls and the stream position matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "tests/support/ByteFile.h"
#include "tests/wave/WavFixtures.h"
#include "wave/Wave.h"

using test::Bytes;
using test::Chunk;
using test::Fmt;
using test::Riff;

namespace {

Bytes Pcm16(std::initializer_list<int16_t> values)
{
  Bytes b;
  for (int16_t v : values)
    b.I16(v);
  return b;
}

// Each point takes 24 bytes after the 4-byte count, so one point gives a body of 28 bytes. The
// position goes into both the second and the last field of a record, so the expected markers do
// not depend on which of the two is read.
Bytes CueBody(std::initializer_list<std::pair<uint32_t, uint32_t>> points)
{
  Bytes b;
  b.U32(static_cast<uint32_t>(points.size()));
  for (const auto& [id, position] : points)
    b.U32(id).U32(position).Id("data").U32(0).U32(0).U32(position);
  return b;
}

// Nine header fields make 36 bytes and the single loop record adds 24, 60 in all; the eighth
// header field is the loop count. The ends are written just as given, because some cases need an
// end before its start or beyond the data.
Bytes SmplBody(uint32_t start, uint32_t end)
{
  Bytes b;
  b.U32(0).U32(0).U32(22676).U32(60).U32(0).U32(0).U32(0).U32(1).U32(0);
  b.U32(7).U32(0).U32(start).U32(end).U32(0).U32(0);
  return b;
}

// An "otom" body with one reset channel record per channel.
Bytes OtomBody(int channels, int frames)
{
  Bytes b;
  // The header takes 24 bytes. Each channel adds 14 for its record and 10 for each of its two
  // points, so two channels give 24 + 2 * 34 = 92 bytes.
  b.U32(0).Id("QUOR").Id("VANE").Zeros(12);
  for (int c = 0; c < channels; ++c) {
    b.Raw({'C', 'H'}).U16(static_cast<uint16_t>(c)).I32(2).U8(1).U8(0).U32(0);
    // The two points carry different values, 0.5 on frame 0 and 0.25 on the last frame, so a test
    // can tell which one it got back.
    b.I32(0).F32(0.5f).U8(0).U8(0);
    b.I32(frames - 1).F32(0.25f).U8(0).U8(0);
  }
  return b;
}

// One image and what reading it must give. The four counts are compared only when the result is 0,
// so refused cases leave them at their defaults; the optional check runs last, for anything beyond
// those counts.
struct ReadCase {
  const char* name;
  Bytes file;
  int result;
  int frames = 0, channels = 0, bits = 0, tag = 0;
  std::function<void(const CWave&)> check = nullptr;
};

// Reads the image into a container that already holds a sound, an extra chunk and a cleared
// channel flag. The chunk and flag checks come before the result is looked at because they hold
// for good and refused reads alike. A refused read must then leave the earlier content as it was,
// so the expected counts of the case do not apply to it.
void RunReadCase(const ReadCase& c)
{
  CWave wave;
  test::FillWithSomething(wave);
  wave.AddChunk("VANE", "1.3.0.0", 8);
  wave.m_ChannelEnable[1] = 0;
  test::TempStream in(c.file);
  EXPECT_EQ(wave.ReadWav(in.Get()), c.result) << c.name;
  EXPECT_EQ(wave.m_Chunks.GetCount(), 1) << c.name << ": extra chunks are never touched";
  EXPECT_EQ(wave.m_ChannelEnable[1], 0) << c.name << ": nor are the channel flags";
  if (c.result != 0) {
    test::ExpectUnchanged(wave, c.name);
    return;
  }
  EXPECT_EQ(wave.GetFrameCount(), c.frames) << c.name;
  EXPECT_EQ(wave.GetChannelCount(), c.channels) << c.name;
  EXPECT_EQ(wave.GetBitsPerSample(), c.bits) << c.name;
  EXPECT_EQ(wave.GetFormatTag(), c.tag) << c.name;
  EXPECT_STREQ(wave.GetFileName(), "before.wav") << c.name << ": the stream reader leaves the name";
  if (c.check)
    c.check(wave);
}

} // namespace

TEST(WavRead, ReadsEveryDecodableFormat)
{
  Bytes u8;
  // 8-bit samples are unsigned around 128 and scaled by 127: 0 gives -128/127, 128 gives silence
  // and 255 gives exactly 1.
  u8.Raw({0, 128, 255, 1});
  Bytes s24;
  // Little-endian triples for the largest and the smallest 24-bit value, 0x7FFFFF and 0x800000.
  s24.Raw({0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80});
  Bytes s32;
  s32.I32(INT32_MIN).I32(1 << 30);
  Bytes f32;
  f32.F32(1.5f).F32(-0.125f);
  Bytes f64;
  f64.F64(0.1).F64(-2.0);
  Bytes law;
  // The same four bytes serve both companding laws. The mu-law case looks at the first two, the
  // A-law case at the last two, which differ only in sign once decoded.
  law.Raw({0xFF, 0x00, 0xD5, 0x55});
  Bytes adpcm;
  // The 4-bit codes are 7, 7, 0, 0. The first 7 at step size 16 adds 2 + 16 + 8 + 4 = 30. It also
  // raises the step to 34, so the second adds 4 + 34 + 17 + 8 = 63 and reaches 93, on a scale of
  // 2048.
  adpcm.Raw({0x77, 0x00});
  const ReadCase cases[] = {
      {"16-bit stereo", Riff({Fmt(1, 2, 44100, 16), Chunk("data", Pcm16({32767, -32768, 0, 16383}))}), 0, 2,
       2, 16, 1,
       [](const CWave& w) {
         EXPECT_EQ(w.GetSample(0, 0), 1.0f);
         // Scaling by 32767 puts the lowest 16-bit code slightly below -1.0, and reading keeps it
         // there without clipping.
         EXPECT_FLOAT_EQ(w.GetSample(0, 1), -32768.0f / 32767.0f);
         EXPECT_FLOAT_EQ(w.GetSample(1, 1), 16383.0f / 32767.0f);
         EXPECT_EQ(w.GetSampleRate(), 44100);
       }},
      {"8-bit unsigned", Riff({Fmt(1, 1, 8000, 8), Chunk("data", u8)}), 0, 4, 1, 8, 1,
       [](const CWave& w) {
         EXPECT_FLOAT_EQ(w.GetSample(0, 0), -128.0f / 127.0f);
         EXPECT_EQ(w.GetSample(1, 0), 0.0f);
         EXPECT_EQ(w.GetSample(2, 0), 1.0f);
       }},
      {"24-bit", Riff({Fmt(1, 1, 48000, 24), Chunk("data", s24)}), 0, 2, 1, 24, 1,
       [](const CWave& w) {
         // The value sits in the top 24 bits of a 32-bit integer: 8388607 * 256 = 2147483392,
         // divided by 2^31. That is just short of 1, while the lowest code is exactly -1.
         EXPECT_FLOAT_EQ(w.GetSample(0, 0), 2147483392.0f / 2147483648.0f);
         EXPECT_EQ(w.GetSample(1, 0), -1.0f);
       }},
      {"32-bit integer", Riff({Fmt(1, 1, 48000, 32), Chunk("data", s32)}), 0, 2, 1, 32, 1,
       [](const CWave& w) {
         EXPECT_EQ(w.GetSample(0, 0), -1.0f);
         EXPECT_EQ(w.GetSample(1, 0), 0.5f);
       }},
      {"32-bit float is copied unclipped", Riff({Fmt(3, 1, 48000, 32), Chunk("data", f32)}), 0, 2, 1, 32, 3,
       [](const CWave& w) { EXPECT_EQ(w.GetSample(0, 0), 1.5f); }},
      {"64-bit float", Riff({Fmt(3, 2, 48000, 64), Chunk("data", f64)}), 0, 1, 2, 64, 3,
       [](const CWave& w) {
         // The double is narrowed to float, so the comparison is with 0.1f and not with 0.1.
         EXPECT_EQ(w.GetSample(0, 0), 0.1f);
         EXPECT_EQ(w.GetSample(0, 1), -2.0f);
       }},
      {"mu-law", Riff({Fmt(7, 1, 8000, 8), Chunk("data", law)}), 0, 4, 1, 8, 7,
       [](const CWave& w) {
         EXPECT_EQ(w.GetSample(0, 0), 0.0f);
         EXPECT_FLOAT_EQ(w.GetSample(1, 0), -32124.0f / 32767.0f);
       }},
      {"A-law", Riff({Fmt(6, 1, 8000, 8), Chunk("data", law)}), 0, 4, 1, 8, 6,
       [](const CWave& w) {
         EXPECT_FLOAT_EQ(w.GetSample(2, 0), 8.0f / 32767.0f);
         EXPECT_FLOAT_EQ(w.GetSample(3, 0), -8.0f / 32767.0f);
       }},
      {"Dialogic ADPCM, two frames per byte", Riff({Fmt(2, 1, 8000, 4), Chunk("data", adpcm)}), 0, 4, 1, 4, 2,
       [](const CWave& w) {
         EXPECT_FLOAT_EQ(w.GetSample(0, 0), 30.0f / 2048.0f);
         EXPECT_FLOAT_EQ(w.GetSample(1, 0), 93.0f / 2048.0f);
       }},
  };
  for (const ReadCase& c : cases)
    RunReadCase(c);
}

// Each case puts optional, odd-sized or damaged chunks around the samples. Once the data has been
// read, a later chunk that is cut short or claims too much does not turn the read into a failure;
// a data chunk of zero bytes is a good read of 0 frames.
TEST(WavRead, WalksTheChunksAndKeepsLoopsMarkersAndAutomation)
{
  Bytes list;
  // Seven bytes, so the next chunk starts after a pad byte. A walk that forgot the pad would look
  // for the data chunk one byte too early.
  list.Raw({'a', 'b', 'c', 'd', 'e', 'f', 'g'});
  Bytes odd8;
  odd8.Raw({128, 255, 1});
  Bytes fmtWithExtra = test::FmtBody(1, 1, 44100, 16);
  // Two more bytes, an extension size of 0, make the 18-byte form of the body.
  fmtWithExtra.U16(0);
  const ReadCase cases[] = {
      {"odd LIST skipped with its pad byte, then data and smpl",
       Riff({Fmt(1, 1, 44100, 16), Chunk("LIST", list), Chunk("data", Pcm16({1, 2, 3, 4})),
             Chunk("smpl", SmplBody(1, 2))}),
       0, 4, 1, 16, 1,
       [](const CWave& w) {
         ASSERT_EQ(w.m_Loops.GetLoopCount(), 1);
         EXPECT_EQ(w.m_Loops.GetLoopStart(0), 1);
         EXPECT_EQ(w.m_Loops.GetLoopEnd(0), 2);
         EXPECT_EQ(w.m_Markers.GetCount(), 0) << "the old markers are gone";
         EXPECT_FALSE(w.m_Automation.IsActive()) << "and so is the old automation";
       }},
      {"odd data size with its pad byte before the cue chunk",
       Riff({Fmt(1, 1, 8000, 8), Chunk("data", odd8), Chunk("cue ", CueBody({{5, 1}, {9, 2}}))}), 0, 3, 1, 8, 1,
       [](const CWave& w) {
         ASSERT_EQ(w.m_Markers.GetCount(), 2);
         EXPECT_EQ(w.m_Markers.GetIdentifier(1), 9u) << "identifiers come from the file";
         EXPECT_EQ(w.m_Markers.GetPosition(1), 2);
       }},
      {"18-byte fmt body", Riff({Chunk("fmt ", fmtWithExtra), Chunk("data", Pcm16({5}))}), 0, 1, 1, 16, 1},
      {"markers and loops beyond the data land on the last frame",
       Riff({Fmt(1, 1, 44100, 16), Chunk("data", Pcm16({1, 2, 3})), Chunk("cue ", CueBody({{1, 50}})),
             Chunk("smpl", SmplBody(1, 900))}),
       0, 3, 1, 16, 1,
       [](const CWave& w) {
         // Three frames were read, so the last is frame 2; marker position 50 and loop end 900
         // both come down to it.
         EXPECT_EQ(w.m_Markers.GetPosition(0), 2);
         EXPECT_EQ(w.m_Loops.GetLoopEnd(0), 2);
       }},
      {"a loop whose end comes before its start (found by fuzzing) has its ends in order",
       Riff({Fmt(1, 1, 44100, 16), Chunk("data", Pcm16({1, 2, 3, 4})), Chunk("smpl", SmplBody(0x7FFC4372, 1))}),
       0, 4, 1, 16, 1,
       [](const CWave& w) {
         ASSERT_EQ(w.m_Loops.GetLoopCount(), 1);
         EXPECT_EQ(w.m_Loops.GetLoopStart(0), 1);
         EXPECT_EQ(w.m_Loops.GetLoopEnd(0), 3) << "the huge start, now the end, lands on the last frame";
       }},
      {"otom after the data", Riff({Fmt(1, 2, 44100, 16), Chunk("data", Pcm16({1, 2, 3, 4, 5, 6})),
                                    Chunk("otom", OtomBody(2, 3))}),
       0, 3, 2, 16, 1,
       [](const CWave& w) {
         ASSERT_TRUE(w.m_Automation.IsActive());
         EXPECT_EQ(w.m_Automation.GetChannelCount(), 2);
         EXPECT_FLOAT_EQ(w.m_Automation.GetPointValue(1, 1), 0.25f);
       }},
      {"otom before the data is fitted once the samples are in",
       Riff({Fmt(1, 2, 44100, 16), Chunk("otom", OtomBody(2, 5)), Chunk("data", Pcm16({1, 2, 3, 4, 5, 6}))}),
       0, 3, 2, 16, 1,
       [](const CWave& w) {
         ASSERT_TRUE(w.m_Automation.IsActive());
         EXPECT_EQ(w.m_Automation.GetChannelCount(), 2);
         // The body was built for 5 frames, with its last point on frame 4, but 6 samples in 2
         // channels are only 3 frames. Length and last point therefore shrink to 3 and 2, while
         // the value of the point stays 0.25.
         EXPECT_EQ(w.m_Automation.GetLength(), 3);
         EXPECT_EQ(w.m_Automation.GetPointPosition(1, 1), 2) << "the last point sits on the last frame";
         EXPECT_FLOAT_EQ(w.m_Automation.GetPointValue(1, 1), 0.25f);
       }},
      {"otom before the data with a record missing for a channel is dropped",
       Riff({Fmt(1, 2, 44100, 16), Chunk("otom", OtomBody(1, 3)), Chunk("data", Pcm16({1, 2, 3, 4, 5, 6}))}),
       0, 3, 2, 16, 1, [](const CWave& w) { EXPECT_FALSE(w.m_Automation.IsActive()); }},
      {"otom before the data, then one after: the later one holds",
       Riff({Fmt(1, 1, 44100, 16), Chunk("otom", OtomBody(1, 3)), Chunk("data", Pcm16({1, 2, 3, 4})),
             Chunk("otom", OtomBody(1, 4))}),
       0, 4, 1, 16, 1,
       [](const CWave& w) {
         ASSERT_TRUE(w.m_Automation.IsActive());
         // The earlier body has its last point on frame 2, the later one on frame 3.
         EXPECT_EQ(w.m_Automation.GetPointPosition(1, 0), 3);
       }},
      {"extensible 24-bit becomes tag 1",
       Riff({Chunk("fmt ", test::ExtensibleFmtBody(1, 48000, 24, 1)),
             Chunk("data", Bytes().Raw({0, 0, 0x40, 0, 0, 0xC0}))}),
       0, 2, 1, 24, 1,
       [](const CWave& w) {
         EXPECT_EQ(w.GetSample(0, 0), 0.5f);
         EXPECT_EQ(w.GetSample(1, 0), -0.5f);
       }},
      {"data before fmt keeps the format it was read with, the later fmt is skipped",
       Riff({Chunk("data", Bytes().Raw({0, 0, 0x40, 0, 0, 0xC0})), Fmt(1, 1, 8000, 16)}), 0, 1, 2, 24, 1,
       [](const CWave& w) {
         // None of the expected 2 channels, 24 bits and 22050 Hz comes from this file, whose fmt
         // chunk says mono, 16 bits and 8000 Hz. The six data bytes are one frame of two 3-byte
         // samples.
         EXPECT_EQ(w.GetSampleRate(), 22050);
         EXPECT_EQ(w.GetSample(0, 0), 0.5f);
         EXPECT_EQ(w.GetSample(0, 1), -0.5f);
       }},
      {"a chunk larger than the file ends the walk after the data",
       Riff({Fmt(1, 1, 44100, 16), Chunk("data", Pcm16({7, 8})),
             test::ChunkWithSize("junk", 0x7FFFFFF0, Bytes().Zeros(4))}),
       0, 2, 1, 16, 1},
      {"a cue chunk cut short by the end of the file keeps the data",
       Riff({Fmt(1, 1, 44100, 16), Chunk("data", Pcm16({7, 8})),
             test::ChunkWithSize("cue ", 52, Bytes().U32(2).Zeros(10))}),
       0, 2, 1, 16, 1},
      {"zero-length data", Riff({Fmt(1, 1, 44100, 16), Chunk("data", Bytes())}), 0, 0, 1, 16, 1},
  };
  for (const ReadCase& c : cases)
    RunReadCase(c);
}

// The declared sizes here exceed the bytes that follow, two of them also the signed 32-bit range.
// Frame counts must come from what is present: 6 bytes of 16-bit stereo are one and a half frames
// and count as 2, and 128 bytes are one frame of 16 doubles.
TEST(WavRead, BoundsEverySizeByTheBytesReallyThere)
{
  const ReadCase cases[] = {
      {"data size past the end: the frames present, the partial last frame completed with silence",
       Riff({Fmt(1, 2, 44100, 16), test::ChunkWithSize("data", 1000, Pcm16({100, 200, 300}))}), 0, 2, 2, 16,
       1,
       [](const CWave& w) {
         EXPECT_FLOAT_EQ(w.GetSample(1, 0), 300.0f / 32767.0f);
         EXPECT_EQ(w.GetSample(1, 1), 0.0f);
       }},
      {"data size of 2^31 or more is clamped to the file",
       Riff({Fmt(1, 1, 44100, 16), test::ChunkWithSize("data", 0xFFFFFFF0, Pcm16({1, 2, 3, 4}))}), 0, 4, 1,
       16, 1},
      {"a 2^31-byte data chunk of 16 channels of doubles holds the one frame present",
       Riff({Fmt(3, 16, 44100, 64), test::ChunkWithSize("data", 0x80000000, Bytes().Zeros(128))}), 0, 1, 16,
       64, 3},
  };
  for (const ReadCase& c : cases)
    RunReadCase(c);
}

// A result of -2 is kept for the MPEG tag 0x55; the other refusals give -1. The runner checks
// after each that the earlier sound is still there. With the 16-channel case above, the 17-channel
// one pins the channel limit at 16.
TEST(WavRead, RefusesWhatItCannotReadAndChangesNothing)
{
  Bytes fmt55;
  fmt55.U16(0x55).U16(2).U32(44100).U32(16000).U16(1).U16(0);
  // A data chunk of an undecodable format whose body looks like chunks: it
  // must be skipped by its size, not walked (walking it would meet the
  // MPEG "fmt " inside and give -2).
  Bytes trap = Chunk("fmt ", fmt55);
  trap.Append(Chunk("data", Pcm16({1, 2})));
  const ReadCase cases[] = {
      {"MPEG layer 3 inside WAV", Riff({Chunk("fmt ", fmt55), Chunk("data", Pcm16({1, 2}))}), -2},
      {"unknown tag", Riff({Fmt(0x11, 1, 8000, 4), Chunk("data", Pcm16({1, 2}))}), -1},
      {"0 channels", Riff({Fmt(1, 0, 8000, 16), Chunk("data", Pcm16({1, 2}))}), -1},
      {"17 channels", Riff({Fmt(1, 17, 8000, 16), Chunk("data", Pcm16({1, 2}))}), -1},
      {"0 bits", Riff({Fmt(1, 1, 8000, 0), Chunk("data", Pcm16({1, 2}))}), -1},
      {"12-bit PCM has no decoder", Riff({Fmt(1, 1, 8000, 12), Chunk("data", trap)}), -1},
      {"16-bit float has no decoder", Riff({Fmt(3, 1, 8000, 16), Chunk("data", trap)}), -1},
      {"no data chunk", Riff({Fmt(1, 1, 8000, 16), Chunk("cue ", CueBody({{1, 0}}))}), -1},
      {"file ends inside the data header", Riff({Fmt(1, 1, 8000, 16), Bytes().Id("data").U16(3)}), -1},
      {"not RIFF", Bytes().Id("RIFX").U32(4).Id("WAVE"), -1},
      {"not WAVE", Bytes().Id("RIFF").U32(4).Id("AVI "), -1},
      {"shorter than a header", Bytes().Id("RIFF"), -1},
      {"empty", Bytes(), -1},
  };
  for (const ReadCase& c : cases)
    RunReadCase(c);
}

// Covers what the stream reader leaves alone: the path becomes the file name, and a later failed
// read keeps the name of the last good one.
TEST(WavRead, PathReaderSetsTheNameAndReportsProgress)
{
  test::TempDir dir;
  const std::string path = dir.File("in.wav");
  // 1000 frames are one full block of 512 and a rest of 488; the rest brings no progress call of
  // its own.
  Bytes data;
  for (int i = 0; i < 1000; ++i)
    data.I16(static_cast<int16_t>(i));
  ASSERT_TRUE(test::WriteFile(path, Riff({Fmt(1, 1, 32000, 16), Chunk("data", data)}).Data()));
  CWave wave;
  std::vector<float> calls;
  // The callback captures nothing, so the vector that collects the fractions travels through the
  // context pointer, which must be set before the read.
  wave.m_Progress.pfn = [](float fraction, void* context) {
    static_cast<std::vector<float>*>(context)->push_back(fraction);
  };
  wave.m_Progress.context = &calls;
  ASSERT_EQ(wave.ReadWav(path.c_str()), 0);
  EXPECT_STREQ(wave.GetFileName(), path.c_str());
  EXPECT_EQ(wave.GetFrameCount(), 1000);
  EXPECT_EQ(calls, std::vector<float>{0.0f}) << "one full block of 512 frames";
  EXPECT_EQ(wave.ReadWav(dir.File("missing.wav").c_str()), -1);
  EXPECT_STREQ(wave.GetFileName(), path.c_str());
}

// The size field is 0 in each image, so the probe has to go by the two ids alone. Eleven bytes end
// one short of the second id, and a path that does not exist gives false too.
TEST(WavRead, ProbeNeedsRiffAndWave)
{
  test::TempDir dir;
  struct Case {
    const char* name;
    Bytes bytes;
    bool expected;
  };
  const Case cases[] = {
      {"RIFF/WAVE", Bytes().Id("RIFF").U32(0).Id("WAVE"), true},
      {"RIFF/AVI", Bytes().Id("RIFF").U32(0).Id("AVI "), false},
      {"FORM/AIFF", Bytes().Id("FORM").U32(0).Id("AIFF"), false},
      {"eleven bytes", Bytes().Id("RIFF").U32(0).Raw({'W', 'A', 'V'}), false},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File("probe");
    ASSERT_TRUE(test::WriteFile(path, c.bytes.Data()));
    EXPECT_EQ(CWave::IsWav(path.c_str()), c.expected) << c.name;
  }
  EXPECT_FALSE(CWave::IsWav(dir.File("missing").c_str()));
}

TEST(WavRead, CheckRiffWaveRewindsTheStream)
{
  test::TempStream in(Riff({Fmt(1, 1, 8000, 16)}));
  // Starting in the middle shows both halves of the rule: the check finds the header from any
  // position, and it leaves the stream at 0 for the reader that follows.
  std::fseek(in.Get(), 20, SEEK_SET);
  EXPECT_TRUE(CWave::CheckRiffWave(in.Get()));
  EXPECT_EQ(in.Tell(), 0);
}
