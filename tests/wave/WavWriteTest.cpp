/*
 * Saves sounds with CWave and checks the files byte by byte, by their chunk list or by reading
 * them back. It covers whole saves, frame ranges and one file for each region between markers.
 * Fixed offsets are used throughout: with a 16-byte fmt body the tag is at 20, the bit depth at
 * 34, the data size at 40 and the samples start at 44. Each file test works in its own temporary
 * folder, so counting the entries there also shows whether a save left anything extra behind.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <string>

#include "tests/support/ByteFile.h"
#include "tests/wave/WavFixtures.h"
#include "wave/Wave.h"

using test::Bytes;

namespace {

// The chunk ids of a RIFF file in order, with their sizes.
std::vector<std::pair<std::string, uint32_t>> ChunksOf(const std::vector<uint8_t>& file)
{
  std::vector<std::pair<std::string, uint32_t>> chunks;
  // The first chunk follows the 12 bytes of the RIFF id, its size and the WAVE id.
  size_t at = 12;
  while (at + 8 <= file.size()) {
    const uint32_t size = platform::LoadLE<uint32_t>(file.data() + at + 4);
    chunks.emplace_back(std::string(reinterpret_cast<const char*>(file.data() + at), 4), size);
    // A body of odd size is followed by a pad byte that its size does not count, so a chunk of
    // size 1 takes 8 + 1 + 1 = 10 bytes.
    at += 8 + size + size % 2;
  }
  return chunks;
}

// Fills the sound with a sine wave, shifted for each channel so that swapped channels show. The
// factor 0.8 keeps the samples within the range of -1 to 1, so integer formats do not clip them. A
// failed assertion here returns only from this helper, not from the test that called it.
void MakeRamp(CWave& wave, int rate, int channels, int bits, int frames, int tag)
{
  // The sound is created as tag 3 or tag 1, and any other tag, such as 6, is put on afterwards.
  ASSERT_TRUE(wave.Create(rate, channels, bits, frames, tag == 3 ? 3 : 1));
  wave.SetFormatTag(tag);
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      wave.SetSample(f, c, static_cast<float>(std::sin(0.05 * f + c)) * 0.8f);
}

// Limits the size of any file this process writes, so that writes past it
// fail (the signal such a write raises is ignored).
class FileSizeLimit {
public:
  // Both the limit and the signal handler belong to the whole process, so the old ones are kept
  // for the destructor. The signal is ignored before the limit drops, since its default action
  // would end the test program.
  explicit FileSizeLimit(rlim_t bytes)
  {
    getrlimit(RLIMIT_FSIZE, &m_Old);
    m_OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_Old;
    // Only the soft limit is lowered. The hard limit stays, which lets the destructor raise the
    // soft one again without special rights.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit goes back before the handler, so the signal is still ignored for as long as the low
  // limit holds.
  ~FileSizeLimit()
  {
    setrlimit(RLIMIT_FSIZE, &m_Old);
    std::signal(SIGXFSZ, m_OldHandler);
  }

private:
  rlimit m_Old{};
  void (*m_OldHandler)(int) = nullptr;
};

// Counts the direct entries of the folder, subfolders included, without going into them.
size_t FilesIn(const std::string& folder)
{
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
    ++n;
  return n;
}

} // namespace

TEST(WavWrite, WritesTheChunksInOrderWithTheRiffSize)
{
  test::TempDir dir;
  CWave wave;
  ASSERT_TRUE(wave.Create(48000, 2, 16, 4, 1));
  wave.SetSample(0, 0, 0.5f);
  wave.SetSample(3, 1, -1.0f);
  wave.m_Loops.SetSingleLoop(1, 2);
  wave.m_Markers.AddAt(3);
  wave.m_Automation.SetLength(4);
  wave.m_Automation.AddChannel();
  wave.m_Automation.AddChannel();
  // The array is zero-filled behind the text, so all 32 bytes given to the chunk are defined.
  char version[32] = "1.3.0.0";
  wave.AddChunk("VANE", version, 32);
  const std::string path = dir.File("out.wav");
  ASSERT_EQ(wave.WriteWav(path.c_str()), 0);
  const std::vector<uint8_t> file = test::ReadFile(path);

  Bytes head;
  head.Raw({'R', 'I', 'F', 'F'}).U32(static_cast<uint32_t>(file.size() - 8)).Id("WAVE");
  head.Append(test::Fmt(1, 2, 48000, 16));
  // Four stereo frames of 16 bits are 16 bytes. 0.5 * 32767 = 16383.5 is cut to 16383, and -1.0
  // becomes -32767, not -32768. The 8 zero bytes between them are frames 1 and 2.
  head.Id("data").U32(16).I16(16383).I16(0).Zeros(8).I16(0).I16(-32767);
  ASSERT_GE(file.size(), head.Size());
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + static_cast<long>(head.Size())), head.Data());
  // The sizes follow from the contents: one loop is 36 + 24 = 60, one marker 4 + 24 = 28, and two
  // automation channels of two points 24 + 2 * 34 = 92.
  const std::vector<std::pair<std::string, uint32_t>> expected = {{"fmt ", 16}, {"data", 16}, {"smpl", 60},
                                                                  {"cue ", 28}, {"otom", 92}, {"VANE", 32}};
  EXPECT_EQ(ChunksOf(file), expected);
  EXPECT_EQ(FilesIn(dir.Path()), 1u) << "no temporary file is left behind";
}

// An odd byte count is evened by adding a silent frame to the sound itself, not just to the file,
// so the frame count and the automation grow with it. Three channels of 24 bits are 9 bytes a
// frame: 7 frames give 63, so an eighth makes 72. What counts is the width written: 101 A-law
// frames go out as 202 bytes and need nothing.
TEST(WavWrite, PadsOnlyTheSoundsWhoseDataWouldBeOdd)
{
  struct Case {
    const char* name;
    int channels, bits, tag, frames;
    int framesAfter;
    uint32_t dataSize;
  };
  const Case cases[] = {
      {"mono 8-bit, 101 frames", 1, 8, 1, 101, 102, 102},
      {"stereo 8-bit, 101 frames", 2, 8, 1, 101, 101, 202},
      {"mono 16-bit, 101 frames", 1, 16, 1, 101, 101, 202},
      {"three channels of 24 bits, 7 frames", 3, 24, 1, 7, 8, 72},
      {"mono 8-bit, 100 frames", 1, 8, 1, 100, 100, 100},
      {"mono A-law, 101 frames, written as 16 bits", 1, 8, 6, 101, 101, 202},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    CWave wave;
    MakeRamp(wave, 8000, c.channels, c.bits, c.frames, c.tag);
    wave.m_Automation.SetLength(c.frames);
    wave.m_Automation.AddChannel();
    const std::string path = dir.File("pad.wav");
    ASSERT_EQ(wave.WriteWav(path.c_str()), 0) << c.name;
    EXPECT_EQ(wave.GetFrameCount(), c.framesAfter) << c.name;
    if (c.framesAfter > c.frames) {
      for (int ch = 0; ch < c.channels; ++ch)
        EXPECT_EQ(wave.GetSample(c.framesAfter - 1, ch), 0.0f) << c.name;
      EXPECT_EQ(wave.m_Automation.GetLength(), c.framesAfter) << c.name;
      // The automation's last point moves along to the new last frame.
      EXPECT_EQ(wave.m_Automation.GetPointPosition(1, 0), c.framesAfter - 1) << c.name;
    }
    const std::vector<uint8_t> file = test::ReadFile(path);
    EXPECT_EQ(platform::LoadLE<uint32_t>(file.data() + 40), c.dataSize) << c.name;
    EXPECT_EQ(platform::LoadLE<uint32_t>(file.data() + 4), file.size() - 8) << c.name;
  }
}

// The tag and depth of a container need not match a format that can be written. The companded and
// ADPCM tags go out as 16-bit PCM, 64 bits go out as float whatever the tag, and 8 or 16 bits
// tagged float go out as PCM.
TEST(WavWrite, TheFormatChunkDescribesTheDataReallyWritten)
{
  struct Case {
    const char* name;
    int bits, tag;
    uint16_t writtenTag, writtenBits;
  };
  const Case cases[] = {
      {"8-bit PCM", 8, 1, 1, 8},
      {"16-bit PCM", 16, 1, 1, 16},
      {"24-bit PCM", 24, 1, 1, 24},
      {"32-bit PCM", 32, 1, 1, 32},
      {"32-bit float", 32, 3, 3, 32},
      {"64-bit float", 64, 3, 3, 64},
      {"A-law", 8, 6, 1, 16},
      {"mu-law", 8, 7, 1, 16},
      {"Dialogic ADPCM", 4, 2, 1, 16},
      {"64 bits tagged PCM", 64, 1, 3, 64},
      {"8 bits tagged float", 8, 3, 1, 8},
      {"16 bits tagged float", 16, 3, 1, 16},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    CWave wave;
    MakeRamp(wave, 8000, 2, 16, 50, 1);
    // The samples were made for a 16-bit sound; changing the depth and the tag afterwards reaches
    // pairs such as 64 bits with tag 1.
    wave.SetBitsPerSample(c.bits);
    wave.SetFormatTag(c.tag);
    const std::string path = dir.File("format.wav");
    ASSERT_EQ(wave.WriteWav(path.c_str()), 0) << c.name;
    const std::vector<uint8_t> file = test::ReadFile(path);
    EXPECT_EQ(platform::LoadLE<uint16_t>(file.data() + 20), c.writtenTag) << c.name;
    EXPECT_EQ(platform::LoadLE<uint16_t>(file.data() + 34), c.writtenBits) << c.name;
    // Two channels of 50 frames: A-law, written with 16 bits, gives 2 * 2 * 50 = 200 bytes.
    EXPECT_EQ(platform::LoadLE<uint32_t>(file.data() + 40), c.writtenBits / 8u * 2 * 50) << c.name;
    EXPECT_EQ(wave.GetFormatTag(), c.tag) << c.name << ": the container keeps its own format";

    // Read back, the samples are the container's within the written width.
    CWave back;
    ASSERT_EQ(back.ReadWav(path.c_str()), 0) << c.name;
    ASSERT_EQ(back.GetFrameCount(), 50) << c.name;
    // The tolerance is one quantisation step for 8 and 16 bits. The wider formats differ by far
    // less, so they share a small fixed bound.
    const float step = c.writtenBits == 8 ? 1.0f / 127 : c.writtenBits == 16 ? 1.0f / 32767 : 1e-6f;
    for (int64_t i = 0; i < wave.GetSampleCount(); ++i)
      ASSERT_NEAR(back.m_pSamples[i], wave.m_pSamples[i], step) << c.name << " sample " << i;
  }
}

TEST(WavWrite, AnExtensibleFileIsSavedAsPlainPcm)
{
  test::TempDir dir;
  const Bytes fmt = test::ExtensibleFmtBody(1, 48000, 24, 1);
  const std::string in = dir.File("ext.wav");
  ASSERT_TRUE(test::WriteFile(
      in, test::Riff({test::Chunk("fmt ", fmt), test::Chunk("data", Bytes().Raw({0, 0, 0x40, 0, 0, 0xC0}))})
              .Data()));
  CWave wave;
  ASSERT_EQ(wave.ReadWav(in.c_str()), 0);
  const std::string out = dir.File("plain.wav");
  ASSERT_EQ(wave.WriteWav(out.c_str()), 0);
  const std::vector<uint8_t> file = test::ReadFile(out);
  // The extensible fmt body shrinks to the plain 16 bytes, while the 24-bit depth is kept.
  EXPECT_EQ(ChunksOf(file).front(), (std::pair<std::string, uint32_t>{"fmt ", 16}));
  EXPECT_EQ(platform::LoadLE<uint16_t>(file.data() + 20), 1);
  EXPECT_EQ(platform::LoadLE<uint16_t>(file.data() + 34), 24);
}

// A save that fails part way must leave the old file in place and no temporary one beside it. This
// holds for whole saves and for ranges.
TEST(WavWrite, AFailedSaveLeavesTheTargetUntouched)
{
  test::TempDir dir;
  const std::string path = dir.File("keep.wav");
  ASSERT_TRUE(test::WriteFile(path, std::vector<uint8_t>(10, 0xAB)));
  CWave wave;
  MakeRamp(wave, 44100, 2, 16, 20000, 1);
  {
    // 20000 stereo frames of 16 bits are 80000 bytes, far more than 4096, so the write fails in
    // the middle. The block ends the limit before the folder is examined and the later saves are
    // tried.
    FileSizeLimit limit(4096);
    EXPECT_EQ(wave.WriteWav(path.c_str()), -1);
    EXPECT_FALSE(wave.WriteRangeWav(path.c_str(), 0, 19999));
  }
  EXPECT_EQ(test::ReadFile(path), std::vector<uint8_t>(10, 0xAB));
  EXPECT_EQ(FilesIn(dir.Path()), 1u) << "the temporary file is removed";
  EXPECT_EQ(wave.WriteWav(dir.File("no/such/folder.wav").c_str()), -1);
  EXPECT_EQ(wave.WriteWav(dir.Path().c_str()), -1) << "a folder is not replaced";
}

TEST(WavWrite, DataPastTheRiffLimitIsRefusedBeforeAnythingIsWritten)
{
  CWave wave;
  ASSERT_TRUE(wave.Create(44100, 16, 64, 1, 3));
  // 16 channels of doubles over 2^25 frames would be 4 GiB of data: the
  // writer refuses on the size alone, before touching a sample.
  wave.m_nFrames = 1 << 25;
  test::TempStream out;
  EXPECT_FALSE(wave.WriteWav(out.Get()));
  EXPECT_EQ(wave.WriteDataChunk(out.Get()), 0);
  EXPECT_FALSE(wave.WriteRangeWav("/dev/null", 0, (1 << 25) - 1));
  // The true count goes back so that the container matches its one-frame buffer again before it is
  // destroyed.
  wave.m_nFrames = 1;
}

TEST(WavWrite, PatchRiffSizeReturnsToWhereItWas)
{
  test::TempStream out(Bytes().Zeros(20));
  std::fseek(out.Get(), 13, SEEK_SET);
  // The size field is at offset 4, well away from position 13. Its four bytes all differ, so a
  // wrong byte order would show in the value read back.
  ASSERT_TRUE(CWave::PatchRiffSize(out.Get(), 0x01020304));
  EXPECT_EQ(out.Tell(), 13);
  const std::vector<uint8_t> bytes = out.Contents();
  EXPECT_EQ(platform::LoadLE<uint32_t>(bytes.data() + 4), 0x01020304u);
}

// Both ends of a range are included, so 20 to 50 is 31 frames of 4 bytes. Positions are counted
// from the start of the range: the marker at 30 becomes 10 and the loop 25 to 35 becomes 5 to 15,
// while the markers at 5 and 60 fall outside.
TEST(WavRange, WritesTheRangeWithItsMarkersAndLoops)
{
  test::TempDir dir;
  CWave wave;
  MakeRamp(wave, 44100, 2, 16, 100, 1);
  wave.m_Markers.AddAt(5);
  wave.m_Markers.AddAt(30);
  wave.m_Markers.AddAt(60);
  wave.m_Loops.SetSingleLoop(25, 35);
  wave.m_Automation.SetLength(100);
  wave.m_Automation.AddChannel();
  wave.m_Automation.AddChannel();
  wave.AddChunk("VANE", "x", 1);
  const std::string forward = dir.File("forward.wav");
  const std::string backward = dir.File("backward.wav");
  ASSERT_TRUE(wave.WriteRangeWav(forward.c_str(), 20, 50));
  // Swapped ends must give the same file.
  ASSERT_TRUE(wave.WriteRangeWav(backward.c_str(), 50, 20));
  const std::vector<uint8_t> file = test::ReadFile(forward);
  EXPECT_EQ(file, test::ReadFile(backward));
  const std::vector<std::pair<std::string, uint32_t>> expected = {
      {"fmt ", 16}, {"data", 31 * 4}, {"cue ", 28}, {"smpl", 60}, {"VANE", 1}};
  EXPECT_EQ(ChunksOf(file), expected) << "cue before smpl, no otom";

  CWave back;
  ASSERT_EQ(back.ReadWav(forward.c_str()), 0);
  ASSERT_EQ(back.GetFrameCount(), 31);
  EXPECT_NEAR(back.GetSample(0, 1), wave.GetSample(20, 1), 1.0 / 32767);
  EXPECT_NEAR(back.GetSample(30, 0), wave.GetSample(50, 0), 1.0 / 32767);
  ASSERT_EQ(back.m_Markers.GetCount(), 1);
  EXPECT_EQ(back.m_Markers.GetPosition(0), 10);
  int start = 0, end = 0;
  back.m_Loops.GetFirstLoop(start, end);
  EXPECT_EQ(start, 5);
  EXPECT_EQ(end, 15);
}

// Frames 0 to 99 exist. A range that reaches 100 is refused as a whole, not shortened, and before
// a file appears; a range of one frame is accepted.
TEST(WavRange, RefusesFramesOutsideTheSound)
{
  test::TempDir dir;
  CWave wave;
  MakeRamp(wave, 44100, 1, 16, 100, 1);
  const std::string path = dir.File("r.wav");
  EXPECT_FALSE(wave.WriteRangeWav(path.c_str(), -1, 10));
  EXPECT_FALSE(wave.WriteRangeWav(path.c_str(), 10, 100));
  EXPECT_FALSE(wave.WriteRangeWav(path.c_str(), 100, 100));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(wave.WriteRangeWav(path.c_str(), 99, 99));
}

// At one byte a frame, 10 to 12 is three bytes and grows to four. 17 to 19 already ends on the
// last frame and comes out one frame shorter, as two bytes. 3 to 6 is even and stays.
TEST(WavRange, EvensAnOddByteCount)
{
  test::TempDir dir;
  CWave wave;
  MakeRamp(wave, 8000, 1, 8, 20, 1);
  struct Case {
    int a, b;
    uint32_t dataSize;
  };
  for (const Case& c : {Case{10, 12, 4}, Case{17, 19, 2}, Case{3, 6, 4}}) {
    const std::string path = dir.File("even.wav");
    ASSERT_TRUE(wave.WriteRangeWav(path.c_str(), c.a, c.b));
    const std::vector<uint8_t> file = test::ReadFile(path);
    EXPECT_EQ(platform::LoadLE<uint32_t>(file.data() + 40), c.dataSize) << c.a << "-" << c.b;
    // The 44 header bytes plus the data are the entire file, so no pad byte follows.
    EXPECT_EQ(file.size(), 44 + c.dataSize) << c.a << "-" << c.b;
  }
  EXPECT_EQ(wave.GetFrameCount(), 20) << "a range write never changes the sound";
}

TEST(MarkerRegions, OneFilePerRegionSharingTheBoundaries)
{
  test::TempDir dir;
  CWave wave;
  MakeRamp(wave, 44100, 1, 16, 1000, 1);
  // The markers are added out of order on purpose, yet the regions must come out by position: 0 to
  // 300, 300 to 700 and 700 to 999. The frame on a boundary is in both files, hence 301, 401 and
  // 300 frames, 1002 in all.
  wave.m_Markers.AddAt(700);
  wave.m_Markers.AddAt(300);
  const std::string base = dir.File("song");
  ASSERT_TRUE(wave.ExportMarkerRegions(base.c_str()));
  struct Region {
    const char* suffix;
    int first, frames, markers;
  };
  for (const Region& r :
       {Region{"_M000.wav", 0, 301, 1}, Region{"_M001.wav", 300, 401, 2}, Region{"_M002.wav", 700, 300, 1}}) {
    CWave region;
    ASSERT_EQ(region.ReadWav((base + r.suffix).c_str()), 0) << r.suffix;
    EXPECT_EQ(region.GetFrameCount(), r.frames) << r.suffix;
    EXPECT_NEAR(region.GetSample(0, 0), wave.GetSample(r.first, 0), 1.0 / 32767) << r.suffix;
    EXPECT_EQ(region.m_Markers.GetCount(), r.markers) << r.suffix << ": the boundary markers go along";
  }
  EXPECT_EQ(FilesIn(dir.Path()), 3u);
}

// Markers on the first and the last frame cut nothing off, so the whole sound is one region and no
// one-frame files appear at the ends.
TEST(MarkerRegions, MarkersOnBothEndsGiveOneRegion)
{
  test::TempDir dir;
  CWave wave;
  MakeRamp(wave, 44100, 1, 16, 1000, 1);
  wave.m_Markers.AddAt(999);
  wave.m_Markers.AddAt(0);
  ASSERT_TRUE(wave.ExportMarkerRegions(dir.File("b").c_str()));
  EXPECT_EQ(FilesIn(dir.Path()), 1u);
  CWave region;
  ASSERT_EQ(region.ReadWav(dir.File("b_M000.wav").c_str()), 0);
  EXPECT_EQ(region.GetFrameCount(), 1000);
}

// The result is false when there is nothing to export and also when just some regions fail, so
// false does not mean that no file was written.
TEST(MarkerRegions, ReportsNoMarkerAndFailedRegions)
{
  test::TempDir dir;
  CWave wave;
  MakeRamp(wave, 44100, 1, 16, 1000, 1);
  EXPECT_FALSE(wave.ExportMarkerRegions(dir.File("none").c_str()));
  EXPECT_EQ(FilesIn(dir.Path()), 0u);
  wave.m_Markers.AddAt(500);
  EXPECT_FALSE(wave.ExportMarkerRegions(dir.File("missing/folder/base").c_str()));
  // A marker past the end (an edit that did not move it) fails its region;
  // the others are written all the same.
  wave.m_Markers.AddAt(1500);
  EXPECT_FALSE(wave.ExportMarkerRegions(dir.File("late").c_str()));
  EXPECT_TRUE(std::filesystem::exists(dir.File("late_M000.wav")));
  EXPECT_TRUE(std::filesystem::exists(dir.File("late_M001.wav")));
}

TEST(WavWrite, LoadingAndSavingKeepsEveryByte)
{
  // Files as another program writes them (with chunks this one does not
  // keep): after a load and a save the sample data, loops and markers are
  // byte for byte the same. The codes avoid only the most negative 8- and
  // 16-bit ones, which lie below -1.0 and are clipped.
  struct Case {
    const char* name;
    uint16_t tag, channels, bits;
  };
  const Case cases[] = {{"8-bit", 1, 1, 8},           {"16-bit", 1, 2, 16},       {"24-bit", 1, 2, 24},
                        {"32-bit integer", 1, 1, 32}, {"32-bit float", 3, 2, 32}, {"64-bit float", 3, 1, 64}};
  test::TempDir dir;
  for (const Case& c : cases) {
    const int frames = 3000;
    const int width = c.bits / 8;
    Bytes data;
    uint32_t seed = 12345;
    for (int i = 0; i < frames * c.channels; ++i) {
      // A fixed seed gives the same samples on each run; the unsigned product wraps at 2^32 by
      // definition.
      seed = seed * 1103515245u + 12345u;
      if (c.tag == 3 && c.bits == 32) {
        data.F32(static_cast<float>(static_cast<int32_t>(seed) / 2147483648.0));
      } else if (c.tag == 3) {
        // The value goes through float before it is stored as a double. The container holds
        // floats, so a double with more digits would not come back with the same bytes.
        data.F64(static_cast<float>(static_cast<int32_t>(seed) / 2147483648.0));
      } else {
        // Takes the top bits of the seed, for 24 bits a shift by 8.
        uint32_t code = seed >> (32 - c.bits);
        if (c.bits == 32)
          code &= 0xFFFFFF00u; // codes a float holds exactly
        if (c.bits == 8 && code == 0)
          code = 1;
        if (c.bits == 16 && code == 0x8000)
          code = 0x8001;
        // Writes the low byte first, so 0x8001 becomes 01 80.
        for (int b = 0; b < width; ++b)
          data.U8(static_cast<uint8_t>(code >> (8 * b)));
      }
    }
    const Bytes smpl = Bytes()
                           .U32(0)
                           .U32(0)
                           .U32(0)
                           .U32(60)
                           .U32(0)
                           .U32(0)
                           .U32(0)
                           .U32(1)
                           .U32(0)
                           .U32(0)
                           .U32(0)
                           .U32(100)
                           .U32(200)
                           .U32(0)
                           .U32(0);
    const Bytes cue = Bytes().U32(1).U32(1).U32(50).Id("data").U32(0).U32(0).U32(50);
    const std::string in = dir.File("in.wav");
    ASSERT_TRUE(test::WriteFile(
        in, test::Riff({test::Fmt(c.tag, c.channels, 44100, c.bits), test::Chunk("LIST", Bytes().Zeros(9)),
                        test::Chunk("data", data), test::Chunk("smpl", smpl), test::Chunk("cue ", cue)})
                .Data()));
    CWave wave;
    ASSERT_EQ(wave.ReadWav(in.c_str()), 0) << c.name;
    const std::string out = dir.File("out.wav");
    ASSERT_EQ(wave.WriteWav(out.c_str()), 0) << c.name;
    // The LIST chunk is left out and the others stand in the order of a whole save. Comparing
    // entire files also covers the RIFF size, which must shrink with the dropped chunk.
    const Bytes expected = test::Riff({test::Fmt(c.tag, c.channels, 44100, c.bits), test::Chunk("data", data),
                                       test::Chunk("smpl", smpl), test::Chunk("cue ", cue)});
    EXPECT_EQ(test::ReadFile(out), expected.Data()) << c.name;
  }
}
