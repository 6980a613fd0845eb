// Real files made by sox, a program no one here wrote: each is loaded and
// its samples compared with sox's own decode of the same file; then it is
// saved as WAV and sox's decode of that file is compared with ours, so
// other programs read what we write. The files are made in the test's
// temporary folder at run time.
//
// Where the conversions deliberately differ from sox's, ours hold: sox
// scales n-bit integers by 2^(n-1), this program reads 16-bit and G.711
// samples as value / 32767, unsigned 8-bit WAV as (byte - 128) / 127 and
// signed 8-bit as value / 127.5. Those rows compare the integer codes
// behind both decodes, which must agree exactly. 32-bit samples may differ
// by one float rounding. Dialogic ADPCM: sox computes each difference as
// (2n + 1) x step / 8, this program adds the truncated partial steps of
// the Dialogic algorithm; the rounding differences accumulate in the
// predictor (a few percent of full scale on this signal), while a wrong
// nibble order or step table would be off by far more.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/ByteFile.h"
#include "wave/Wave.h"

extern char** environ;

namespace {

// Runs sox with these arguments (no shell), its output and warnings
// dropped (failures still show); true when it exits with 0.
bool RunSox(const std::vector<std::string>& args)
{
  std::vector<char*> argv;
  std::string program = "sox";
  std::string quiet = "-V1";
  argv.push_back(program.data());
  argv.push_back(quiet.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "sox", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid)
    return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// sox's decode of a file as native 32-bit floats.
std::vector<float> SoxDecode(const std::string& file, const std::string& raw)
{
  std::vector<float> samples;
  if (!RunSox({file, "-t", "f32", raw}))
    return samples;
  const std::vector<uint8_t> bytes = test::ReadFile(raw);
  samples.resize(bytes.size() / sizeof(float));
  if (!samples.empty())
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

// How our decode of a sample relates to sox's.
struct Relation {
  enum Kind { Codes, Near } kind;
  double soxScale = 0, ourScale = 0; // Codes: sox x soxScale == ours x ourScale, an integer
  double tolerance = 0;              // Near: |sox - ours| <= tolerance
};

Relation Codes(double soxScale, double ourScale)
{
  return {Relation::Codes, soxScale, ourScale, 0};
}

Relation Near(double tolerance)
{
  return {Relation::Near, 0, 0, tolerance};
}

void ExpectSameSamples(const std::vector<float>& sox, const CWave& ours, const Relation& relation,
                       const std::string& what)
{
  ASSERT_EQ(static_cast<int64_t>(sox.size()), ours.GetSampleCount()) << what;
  for (size_t i = 0; i < sox.size(); ++i) {
    const double x = ours.m_pSamples[i];
    if (relation.kind == Relation::Codes) {
      const double soxCode = sox[i] * relation.soxScale;
      ASSERT_EQ(soxCode, std::round(soxCode)) << what << ": sox's value is a code, sample " << i;
      ASSERT_EQ(std::round(x * relation.ourScale), soxCode) << what << ": sample " << i;
      ASSERT_NEAR(x * relation.ourScale, soxCode, 1e-3) << what << ": sample " << i;
    } else {
      ASSERT_NEAR(x, sox[i], relation.tolerance) << what << ": sample " << i;
    }
  }
}

// The relation for a WAV file this program wrote, by its written format.
Relation WrittenRelation(const CWave& wave)
{
  uint16_t tag, bits;
  wave.GetWrittenFormat(tag, bits);
  switch (bits) {
  case 8:
    return Codes(128.0, 127.0);
  case 16:
    return Codes(32768.0, 32767.0);
  case 24:
    return Codes(8388608.0, 8388608.0);
  default:
    // 32-bit integers and floats pass through sox's 32-bit integer
    // samples: equal but for one float rounding.
    return Near(1.2e-7);
  }
}

enum class Reader { Wav, Aiff, Iff, Au, Vox };

bool Load(CWave& wave, Reader reader, const std::string& path)
{
  switch (reader) {
  case Reader::Wav:
    return CWave::IsWav(path.c_str()) && wave.ReadWav(path.c_str()) == 0;
  case Reader::Aiff:
    return CWave::IsAiff(path.c_str()) && wave.ReadAiff(path.c_str());
  case Reader::Iff:
    return CWave::IsIff(path.c_str()) && wave.ReadIff(path.c_str());
  case Reader::Au:
    return CWave::IsAu(path.c_str()) && wave.ReadAu(path.c_str());
  case Reader::Vox:
    return wave.ReadVox(path.c_str());
  }
  return false;
}

struct SoxCase {
  const char* name;
  std::vector<std::string> format; // sox's output options
  const char* extension;
  Reader reader;
  int channels, rate, bits, tag;
  Relation relation;
};

} // namespace

TEST(SoxFiles, SoxMadeFilesLoadAsSoxDecodesThemAndSaveReadably)
{
  ASSERT_TRUE(RunSox({"--version"})) << "sox is installed by tools/install-deps";
  const Relation pcm16 = Codes(32768.0, 32767.0); // ours: value / 32767
  const Relation exact24 = Codes(8388608.0, 8388608.0);
  const Relation signed8 = Codes(128.0, 127.5); // ours: value / 127.5
  const Relation oneRounding = Near(1.2e-7);
  const SoxCase cases[] = {
      {"WAV 8-bit",
       {"-b", "8", "-e", "unsigned-integer"},
       "wav",
       Reader::Wav,
       1,
       22050,
       8,
       1,
       Codes(128.0, 127.0)}, // ours: (byte - 128) / 127
      {"WAV 16-bit", {"-b", "16", "-e", "signed-integer"}, "wav", Reader::Wav, 2, 44100, 16, 1, pcm16},
      {"WAV 24-bit", {"-t", "wavpcm", "-b", "24"}, "wav", Reader::Wav, 2, 48000, 24, 1, exact24},
      {"WAV 32-bit PCM",
       {"-t", "wavpcm", "-b", "32", "-e", "signed-integer"},
       "wav",
       Reader::Wav,
       1,
       48000,
       32,
       1,
       oneRounding},
      {"WAV 32-bit PCM, extensible",
       {"-b", "32", "-e", "signed-integer"},
       "wav",
       Reader::Wav,
       1,
       48000,
       32,
       1,
       oneRounding},
      {"WAV 32-bit float",
       {"-b", "32", "-e", "floating-point"},
       "wav",
       Reader::Wav,
       2,
       44100,
       32,
       3,
       oneRounding},
      {"WAV A-law", {"-e", "a-law"}, "wav", Reader::Wav, 1, 8000, 8, 6, pcm16},
      {"WAV mu-law", {"-e", "mu-law"}, "wav", Reader::Wav, 1, 8000, 8, 7, pcm16},
      {"WAV extensible 24-bit", {"-b", "24"}, "wav", Reader::Wav, 2, 96000, 24, 1, exact24},
      {"WAV extensible 16-bit, three channels", {"-b", "16"}, "wav", Reader::Wav, 3, 44100, 16, 1, pcm16},
      {"AIFF 8-bit", {"-b", "8"}, "aiff", Reader::Aiff, 1, 22050, 8, 1, signed8},
      {"AIFF 16-bit", {"-b", "16"}, "aiff", Reader::Aiff, 2, 44100, 16, 1, pcm16},
      {"AIFF 24-bit", {"-b", "24"}, "aiff", Reader::Aiff, 2, 48000, 24, 1, exact24},
      {"AU 8-bit", {"-b", "8", "-e", "signed-integer"}, "au", Reader::Au, 1, 8000, 8, 1, signed8},
      {"AU 16-bit", {"-b", "16", "-e", "signed-integer"}, "au", Reader::Au, 2, 22050, 16, 1, pcm16},
      {"AU mu-law", {"-e", "mu-law"}, "au", Reader::Au, 1, 8000, 8, 7, pcm16},
      {"8SVX", {}, "8svx", Reader::Iff, 1, 8363, 8, 1, signed8},
      {"VOX", {}, "vox", Reader::Vox, 1, 8000, 16, 1, Near(0.06)},
  };
  test::TempDir dir;
  for (const SoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.File(std::string("ref.") + c.extension);
    std::vector<std::string> make = {"-n", "-r", std::to_string(c.rate), "-c", std::to_string(c.channels)};
    make.insert(make.end(), c.format.begin(), c.format.end());
    make.insert(make.end(),
                {file, "synth", "0.3", "sine", "200-5000", "sine", "300", "square", "77", "gain", "-3"});
    ASSERT_TRUE(RunSox(make));

    CWave wave;
    ASSERT_TRUE(Load(wave, c.reader, file));
    EXPECT_EQ(wave.GetChannelCount(), c.channels);
    EXPECT_EQ(wave.GetSampleRate(), c.rate);
    EXPECT_EQ(wave.GetBitsPerSample(), c.bits);
    EXPECT_EQ(wave.GetFormatTag(), c.tag);
    ExpectSameSamples(SoxDecode(file, dir.File("ref.f32")), wave, c.relation, "loaded");

    const std::string saved = dir.File("saved.wav");
    ASSERT_EQ(wave.WriteWav(saved.c_str()), 0);
    CWave back;
    ASSERT_EQ(back.ReadWav(saved.c_str()), 0);
    ExpectSameSamples(SoxDecode(saved, dir.File("saved.f32")), back, WrittenRelation(back), "saved");
  }
}
