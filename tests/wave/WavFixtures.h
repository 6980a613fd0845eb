#pragma once

// Chunk-by-chunk builders for WAV, AIFF and IFF fixtures, and a check that
// a container still holds what it held before a refused read.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/ByteFile.h"
#include "wave/Wave.h"

namespace test {

// id, size (the body's own unless given), body, pad byte after an odd size.
inline Bytes Chunk(const char* id, const Bytes& body)
{
  Bytes b;
  b.Id(id).U32(static_cast<uint32_t>(body.Size())).Append(body);
  if (body.Size() % 2 == 1)
    b.U8(0);
  return b;
}

inline Bytes ChunkWithSize(const char* id, uint32_t size, const Bytes& body)
{
  Bytes b;
  b.Id(id).U32(size).Append(body);
  return b;
}

// The same, big-endian (AIFF, IFF).
inline Bytes ChunkBe(const char* id, const Bytes& body)
{
  Bytes b;
  b.Id(id).U32Be(static_cast<uint32_t>(body.Size())).Append(body);
  if (body.Size() % 2 == 1)
    b.U8(0);
  return b;
}

inline Bytes Riff(std::initializer_list<Bytes> chunks)
{
  Bytes all;
  for (const Bytes& c : chunks)
    all.Append(c);
  Bytes b;
  b.Id("RIFF").U32(static_cast<uint32_t>(4 + all.Size())).Id("WAVE").Append(all);
  return b;
}

inline Bytes Form(const char* type, std::initializer_list<Bytes> chunks)
{
  Bytes all;
  for (const Bytes& c : chunks)
    all.Append(c);
  Bytes b;
  b.Id("FORM").U32Be(static_cast<uint32_t>(4 + all.Size())).Id(type).Append(all);
  return b;
}

inline Bytes FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
  Bytes b;
  const uint16_t align = static_cast<uint16_t>(channels * (bits / 8));
  b.U16(tag).U16(channels).U32(rate).U32(rate * align).U16(align).U16(bits);
  return b;
}

// The 40-byte extensible body with a standard sub-format
// {code-0000-0010-8000-00AA00389B71}.
inline Bytes ExtensibleFmtBody(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t code)
{
  Bytes b = FmtBody(0xFFFE, channels, rate, bits);
  b.U16(22).U16(bits).U32(4).U16(code);
  b.Raw({0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
  return b;
}

inline Bytes Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
  return Chunk("fmt ", FmtBody(tag, channels, rate, bits));
}

// A container with something of everything a read may replace, so that a
// refused read can be seen to have changed nothing.
inline void FillWithSomething(CWave& wave)
{
  ASSERT_TRUE(wave.Create(22050, 2, 24, 300, 1));
  for (int f = 0; f < 300; ++f)
    wave.SetSample(f, 1, 0.25f);
  wave.m_Markers.AddAt(17);
  wave.m_Loops.SetSingleLoop(10, 20);
  wave.m_Automation.SetLength(300);
  ASSERT_TRUE(wave.m_Automation.AddChannel());
  ASSERT_TRUE(wave.m_Automation.AddChannel());
  wave.SetFileName("before.wav");
}

inline void ExpectUnchanged(const CWave& wave, const char* what)
{
  EXPECT_EQ(wave.GetFrameCount(), 300) << what;
  EXPECT_EQ(wave.GetChannelCount(), 2) << what;
  EXPECT_EQ(wave.GetSampleRate(), 22050) << what;
  EXPECT_EQ(wave.GetBitsPerSample(), 24) << what;
  EXPECT_EQ(wave.GetFormatTag(), 1) << what;
  if (wave.GetFrameCount() == 300) {
    EXPECT_EQ(wave.GetSample(299, 1), 0.25f) << what;
    EXPECT_EQ(wave.GetSample(299, 0), 0.0f) << what;
  }
  EXPECT_EQ(wave.m_Markers.GetCount(), 1) << what;
  EXPECT_TRUE(wave.m_Loops.HasLoops()) << what;
  EXPECT_TRUE(wave.m_Automation.IsActive()) << what;
  EXPECT_STREQ(wave.GetFileName(), "before.wav") << what;
}

// One row of a reader's table: the file, whether it is read and what the
// container holds afterwards. A refused file must leave the container as
// it was; a read one replaces loops, markers and automation (none of these
// formats carries any) and keeps the extra chunks.
struct ReaderCase {
  const char* name;
  Bytes file;
  bool read;
  int frames = 0, channels = 0, bits = 0, tag = 0, rate = 0;
  std::function<void(const CWave&)> check = nullptr;
};

using StreamReader = std::function<bool(CWave&, FILE*)>;

inline void RunReaderCase(const StreamReader& reader, const ReaderCase& c)
{
  CWave wave;
  FillWithSomething(wave);
  wave.AddChunk("VANE", "1.3.0.0", 8);
  TempStream in(c.file);
  EXPECT_EQ(reader(wave, in.Get()), c.read) << c.name;
  EXPECT_EQ(wave.m_Chunks.GetCount(), 1) << c.name;
  if (!c.read) {
    ExpectUnchanged(wave, c.name);
    return;
  }
  EXPECT_EQ(wave.GetFrameCount(), c.frames) << c.name;
  EXPECT_EQ(wave.GetChannelCount(), c.channels) << c.name;
  EXPECT_EQ(wave.GetBitsPerSample(), c.bits) << c.name;
  EXPECT_EQ(wave.GetFormatTag(), c.tag) << c.name;
  EXPECT_EQ(wave.GetSampleRate(), c.rate) << c.name;
  EXPECT_EQ(wave.m_Markers.GetCount(), 0) << c.name;
  EXPECT_FALSE(wave.m_Loops.HasLoops()) << c.name;
  EXPECT_FALSE(wave.m_Automation.IsActive()) << c.name;
  if (c.check)
    c.check(wave);
}

// A path reader sets the name on success and leaves it on failure.
inline void ExpectPathReaderSetsTheName(const std::function<bool(CWave&, const char*)>& reader,
                                        const Bytes& good)
{
  TempDir dir;
  const std::string path = dir.File("sound");
  ASSERT_TRUE(WriteFile(path, good.Data()));
  CWave wave;
  wave.SetFileName("before");
  EXPECT_FALSE(reader(wave, dir.File("missing").c_str()));
  EXPECT_STREQ(wave.GetFileName(), "before");
  EXPECT_TRUE(reader(wave, path.c_str()));
  EXPECT_STREQ(wave.GetFileName(), path.c_str());
}

} // namespace test
