// Every reader that takes a path refuses anything but a regular file,
// before reading and without blocking: a folder (which opens and reports
// a size of 2^63 - 1), a FIFO (whose open waits for a writer) and a
// character device. The container is left as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/ByteFile.h"
#include "tests/support/SpecialFiles.h"
#include "tests/wave/WavFixtures.h"
#include "wave/Mp3Decoder.h"
#include "wave/OggVorbisReader.h"
#include "wave/WavPackReader.h"
#include "wave/Wave.h"

namespace {

struct PathReader {
  const char* name;
  std::function<bool(CWave&, const char*)> read;  // true when it read the path
};

const PathReader kReaders[] = {
    {"WAV", [](CWave& w, const char* p) { return CWave::IsWav(p) || w.ReadWav(p) == 0; }},
    {"AIFF", [](CWave& w, const char* p) { return CWave::IsAiff(p) || w.ReadAiff(p); }},
    {"IFF", [](CWave& w, const char* p) { return CWave::IsIff(p) || w.ReadIff(p); }},
    {"S1000", [](CWave& w, const char* p) { return CWave::IsS1000(p) || w.ReadS1000(p); }},
    {"VOX", [](CWave& w, const char* p) { return w.ReadVox(p); }},
    {"AU", [](CWave& w, const char* p) { return CWave::IsAu(p) || w.ReadAu(p); }},
    {"raw binary", [](CWave& w, const char* p) { return w.ReadRaw(p, 1, 44100, 16, 0, 2, 0, 1); }},
    {"MP3", [](CWave& w, const char* p) { return CMP3Decoder().Decode(p, &w) == 0; }},
    {"Ogg Vorbis",
     [](CWave& w, const char* p) { return COggVorbisReader().Read(p, &w) != COggVorbisReader::kFileNotOpened; }},
    {"WavPack", [](CWave& w, const char* p) { return CWavPackReader().Load(p, &w) != CWavPackReader::kNotOpened; }},
};

}  // namespace

TEST(NonRegularFiles, EveryReaderRefusesThemWithoutBlocking)
{
  test::TempDir dir;
  const std::string folder = dir.File("x.vox");
  const std::string fifo = dir.File("pipe.wav");
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  ASSERT_TRUE(test::MakeFifo(fifo));
  for (const std::string& path : {folder, fifo, std::string("/dev/zero")}) {
    for (const PathReader& reader : kReaders) {
      const std::string what = std::string(reader.name) + " on " + path;
      CWave wave;
      test::FillWithSomething(wave);
      bool read = true;
      ASSERT_TRUE(test::ReturnsWithin(5.0, fifo, [&] { read = reader.read(wave, path.c_str()); }))
          << what << ": blocked";
      EXPECT_FALSE(read) << what;
      test::ExpectUnchanged(wave, what.c_str());
    }
  }
}
