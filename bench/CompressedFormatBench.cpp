// Compressed formats against the command-line tools built on the same
// libraries, in one run: ten minutes of 44.1 kHz stereo are encoded once as
// a 192 kbit/s MP3, an Ogg Vorbis file of about 192 kbit/s and a WavPack
// file, then each is decoded into a CWave by our reader and by the tool
// (madplay for libmad, oggdec for libvorbisfile, wvunpack for libwavpack;
// mpg123 for the record), and the sound is encoded to 128 kbit/s MP3 by our
// encoder and by lame -b 128. Prints the best of a few runs of each and the
// ratio ours / tool beside its goal.
//
// bench_compressed [seconds] (default 600)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/ByteFile.h"
#include "tests/wave/CodecFixtures.h"
#include "wave/Mp3Decoder.h"
#include "wave/Mp3Encoder.h"
#include "wave/OggVorbisReader.h"
#include "wave/WavPackReader.h"
#include "wave/Wave.h"

namespace {

constexpr int kRuns = 3;

double BestSeconds(const std::function<bool()>& run, bool& ok)
{
  double best = 1e30;
  ok = true;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    ok = run() && ok;
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

double ToolSeconds(const std::vector<std::string>& args, bool& ok, const std::string& stdoutPath = "")
{
  return BestSeconds([&] { return test::RunTool(args, stdoutPath) == 0; }, ok);
}

void Report(const char* what, double ours, bool oursOk, const char* tool, double theirs, bool theirsOk,
            double goal)
{
  const double ratio = ours / theirs;
  std::printf("%-26s ours %7.3f s%s   %-26s %7.3f s%s   ratio %.2f (goal <= %.2f) %s\n", what, ours,
              oursOk ? "" : " FAILED", tool, theirs, theirsOk ? "" : " FAILED", ratio, goal,
              oursOk && theirsOk && ratio <= goal ? "met" : "MISSED");
}

bool Prepare(const std::string& source, const std::string& mp3, const std::string& ogg, const std::string& wv,
             int seconds)
{
  std::printf("making %d s of stereo at 44100 Hz ...\n", seconds);
  if (!test::WriteWav(source, test::MakeSignal(int64_t{44100} * seconds, 2, 44100)))
    return false;
  return test::RunTool({"lame", "--quiet", "-b", "192", source, mp3}) == 0 &&
         test::RunTool({"oggenc", "-Q", "-b", "192", "-o", ogg, source}) == 0 &&
         test::RunTool({"wavpack", "-q", "-y", source, "-o", wv}) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
  for (const char* tool : {"lame", "oggenc", "oggdec", "wavpack", "wvunpack", "madplay", "mpg123"}) {
    if (!test::HasTool(tool)) {
      std::fprintf(stderr, "%s is missing: run tools/install-deps\n", tool);
      return 1;
    }
  }
  test::TempDir dir;
  const std::string source = dir.File("source.wav");
  const std::string mp3 = dir.File("music.mp3");
  const std::string ogg = dir.File("music.ogg");
  const std::string wv = dir.File("music.wv");
  if (!Prepare(source, mp3, ogg, wv, seconds)) {
    std::fprintf(stderr, "the fixtures could not be made\n");
    return 1;
  }

  bool oursOk = false;
  bool toolOk = false;
  double ours = 0;
  double tool = 0;

  ours = BestSeconds(
      [&] {
        CWave wave;
        CMP3Decoder decoder;
        return decoder.Decode(mp3.c_str(), &wave) == 0;
      },
      oursOk);
  tool = ToolSeconds({"madplay", "-Q", "-o", "raw:/dev/null", mp3}, toolOk);
  Report("MP3 decode (libmad)", ours, oursOk, "madplay -o raw:/dev/null", tool, toolOk, 1.2);
  bool mpg123Ok = false;
  const double mpg123 = ToolSeconds({"mpg123", "-q", "-O", "/dev/null", mp3}, mpg123Ok);
  std::printf("%-26s %40s %7.3f s%s   (for the record)\n", "", "mpg123 -O /dev/null", mpg123,
              mpg123Ok ? "" : " FAILED");

  ours = BestSeconds(
      [&] {
        CWave wave;
        COggVorbisReader reader;
        return reader.Read(ogg.c_str(), &wave) == 0;
      },
      oursOk);
  tool = ToolSeconds({"oggdec", "-Q", "-o", "/dev/null", ogg}, toolOk);
  Report("Ogg Vorbis decode", ours, oursOk, "oggdec -o /dev/null", tool, toolOk, 1.2);

  ours = BestSeconds(
      [&] {
        CWave wave;
        CWavPackReader reader;
        return reader.Load(wv.c_str(), &wave) == 0;
      },
      oursOk);
  tool = ToolSeconds({"wvunpack", "-q", "-y", wv, "-o", "-"}, toolOk, "/dev/null");
  Report("WavPack decode", ours, oursOk, "wvunpack -o - > /dev/null", tool, toolOk, 1.2);

  CWave sound;
  test::Pcm pcm;
  if (!test::ReadWav(source, pcm) || !sound.Create(44100, 2, 16, static_cast<int>(pcm.Frames()), 1)) {
    std::fprintf(stderr, "the source could not be read back\n");
    return 1;
  }
  for (size_t i = 0; i < pcm.samples.size(); ++i)
    sound.m_pSamples[i] = static_cast<float>(pcm.samples[i]);
  pcm.samples = {};
  const std::string encoded = dir.File("encoded.mp3");
  ours = BestSeconds(
      [&] {
        CMP3Encoder encoder;
        encoder.SetBitrate(128);
        return encoder.Encode(encoded.c_str(), &sound) == 0;
      },
      oursOk);
  tool = ToolSeconds({"lame", "--quiet", "-b", "128", source, dir.File("lame.mp3")}, toolOk);
  Report("MP3 encode 128 kbit/s", ours, oursOk, "lame -b 128", tool, toolOk, 1.1);
  // The export's own settings: the high-quality preset (-q 2) without the
  // bit reservoir.
  bool sameOk = false;
  const double same = ToolSeconds(
      {"lame", "--quiet", "-b", "128", "-q", "2", "--nores", source, dir.File("lame.mp3")}, sameOk);
  std::printf("%-26s %40s %7.3f s%s   ratio %.2f (same settings as the export, for the record)\n", "",
              "lame -b 128 -q 2 --nores", same, sameOk ? "" : " FAILED", ours / same);
  return 0;
}
