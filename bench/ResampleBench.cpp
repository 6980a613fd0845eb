// Resampling speed: one hour of stereo 44.1 kHz sound converted to 48 kHz
// by each kernel and to 22.05 kHz by the band-limited path, timed beside
// sox's "rate -q" and "rate -v" on the same samples (raw f32 files in a
// temporary folder), and a one-minute pitch shift by +7 semitones. Also
// prints what reporting progress once per output frame costs.
//
// Goals: each kernel at most 1.5 x sox rate -q; the band-limited path at
// most 3 x sox rate -v.
//
// bench_resample [minutes]   (default 60)

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "wave/Wave.h"

extern char** environ;

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr double kPi = 3.14159265358979323846;

double Seconds(const std::function<void()>& run)
{
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Two tones and a little deterministic noise per channel.
void MakeSound(CWave& wave, int frames)
{
  if (!wave.Create(kRate, kChannels, 16, frames, 1)) {
    std::fprintf(stderr, "cannot allocate %d frames\n", frames);
    std::exit(1);
  }
  uint32_t noise = 1;
  for (int64_t f = 0; f < frames; ++f) {
    const double t = static_cast<double>(f) / kRate;
    for (int c = 0; c < kChannels; ++c) {
      noise = noise * 1664525u + 1013904223u;
      const double n = (static_cast<double>(noise >> 8) / (1 << 24) - 0.5) * 0.01;
      wave.m_pSamples[f * kChannels + c] = static_cast<float>(
          0.4 * std::sin(2 * kPi * (440.0 + 110.0 * c) * t) + 0.2 * std::sin(2 * kPi * 5000.0 * t) + n);
    }
  }
}

bool WriteRaw(const CWave& wave, const std::string& path)
{
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (!fp)
    return false;
  const auto count = static_cast<size_t>(wave.GetSampleCount());
  const bool ok = std::fwrite(wave.m_pSamples, sizeof(float), count, fp) == count;
  return std::fclose(fp) == 0 && ok;
}

// Runs sox with these arguments (no shell); seconds, or a negative value when
// it could not run or failed.
double TimeSox(const std::vector<std::string>& args)
{
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>("sox"));
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int status = 0;
  bool ok = false;
  const double seconds = Seconds([&] {
    pid_t pid;
    if (posix_spawnp(&pid, "sox", nullptr, nullptr, argv.data(), environ) != 0)
      return;
    ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  });
  return ok ? seconds : -1.0;
}

double TimeSoxRate(const std::string& in, const std::string& out, const char* quality, int rate)
{
  return TimeSox({"-t", "f32", "-r", std::to_string(kRate), "-c", std::to_string(kChannels), in, "-t", "f32",
                  out, "rate", quality, std::to_string(rate)});
}

volatile float g_fLastFraction;
void StoreFraction(float fraction, void*)
{
  g_fLastFraction = fraction;
}

// Seconds for one conversion of a copy of the source.
double TimeConversion(const CWave& source, bool progress, const std::function<bool(CWave&)>& convert)
{
  CWave wave;
  if (!wave.CopyFrom(source)) {
    std::fprintf(stderr, "cannot copy the sound\n");
    std::exit(1);
  }
  if (progress)
    wave.m_Progress = {&StoreFraction, nullptr};
  bool ok = false;
  const double seconds = Seconds([&] { ok = convert(wave); });
  if (!ok) {
    std::fprintf(stderr, "conversion failed\n");
    std::exit(1);
  }
  return seconds;
}

// One line: our time on `threads` threads beside sox's, with the ratio
// against the goal.
void PrintAgainst(const char* name, int threads, double ours, const char* soxName, double sox, double goal)
{
  std::printf("%-28s %d thread%s %7.2f s", name, threads, threads == 1 ? " " : "s", ours);
  if (sox <= 0.0) {
    std::printf("   %s: not available\n", soxName);
    return;
  }
  const double ratio = ours / sox;
  std::printf("   %s %6.2f s   ratio %5.2f", soxName, sox, ratio);
  if (goal > 0.0)
    std::printf(" (goal <= %.1f: %s)", goal, ratio <= goal ? "met" : "MISSED");
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
  const int minutes = argc > 1 ? std::atoi(argv[1]) : 60;
  if (minutes < 1) {
    std::fprintf(stderr, "usage: bench_resample [minutes]\n");
    return 2;
  }
  const int frames = minutes * 60 * kRate;
  std::printf("%d min of stereo %d Hz (%d frames)\n", minutes, kRate, frames);

  CWave source;
  MakeSound(source, frames);

  std::error_code error;
  std::string folder = (std::filesystem::temp_directory_path(error) / "quorvane-resample-XXXXXX").string();
  if (!mkdtemp(folder.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string in = folder + "/in.raw";
  const std::string out = folder + "/out.raw";
  double soxQ48 = -1.0, soxV48 = -1.0, soxV22 = -1.0, soxV32 = -1.0;
  if (WriteRaw(source, in)) {
    soxQ48 = TimeSoxRate(in, out, "-q", 48000);
    soxV48 = TimeSoxRate(in, out, "-v", 48000);
    soxV22 = TimeSoxRate(in, out, "-v", 22050);
    soxV32 = TimeSoxRate(in, out, "-v", 32000);
  } else {
    std::fprintf(stderr, "cannot write %s\n", in.c_str());
  }
  std::filesystem::remove_all(folder, error);
  std::printf(
      "sox: rate -q 48000 %.2f s, rate -v 48000 %.2f s, rate -v 22050 %.2f s, rate -v 32000 %.2f s\n\n",
      soxQ48, soxV48, soxV22, soxV32);

  // At most four threads: the benchmark shares its machine. The one-thread
  // figures show the conversions need no threads to meet their goals.
  static const char* const kKernels[] = {"linear",       "spline",        "second degree",
                                         "third degree", "fourth degree", "fifth degree"};
  for (int type = CWave::kLinear; type <= CWave::kFifthDegree; ++type) {
    char name[64];
    std::snprintf(name, sizeof name, "%s to 48 kHz", kKernels[type]);
    for (int threads : {4, 1}) {
      const double ours = TimeConversion(source, true, [type, threads](CWave& w) {
        return w.ResampleInterpolated(48000.0, true, type, threads);
      });
      PrintAgainst(name, threads, ours, "sox rate -q", soxQ48, 1.5);
    }
  }
  const double mapped =
      TimeConversion(source, true, [](CWave& w) { return w.ResampleInterpolated(48000.0, false, 0, 4); });
  PrintAgainst("index mapping to 48 kHz", 4, mapped, "sox rate -q", soxQ48, 1.5);
  std::printf("\n");
  double band[2] = {};
  for (int threads : {4, 1}) {
    band[threads == 1] = TimeConversion(source, true, [threads](CWave& w) {
      return w.ResampleBandLimited(22050.0, CWave::kBandLimitedTaps, threads);
    });
    PrintAgainst("band-limited to 22.05 kHz", threads, band[threads == 1], "sox rate -v", soxV22, 3.0);
  }
  // 44100 to 32000 gives a new phase, and new taps, nearly every frame.
  for (int threads : {4, 1}) {
    const double odd = TimeConversion(source, true, [threads](CWave& w) {
      return w.ResampleBandLimited(32000.0, CWave::kBandLimitedTaps, threads);
    });
    PrintAgainst("band-limited to 32 kHz", threads, odd, "sox rate -v", soxV32, 0.0);
  }

  // What the per-frame progress calls cost: the same conversions without a
  // callback, on one thread, where nothing hides the calls.
  std::printf("\nprogress once per output frame (1 thread):\n");
  auto fifth = [](CWave& w) { return w.ResampleInterpolated(48000.0, true, CWave::kFifthDegree, 1); };
  const double fifthQuiet = TimeConversion(source, false, fifth);
  const double fifthReported = TimeConversion(source, true, fifth);
  std::printf("  fifth degree to 48 kHz      without %6.2f s   with %6.2f s   (%+.1f %%, %.2f ns a frame)\n",
              fifthQuiet, fifthReported, 100.0 * (fifthReported - fifthQuiet) / fifthQuiet,
              (fifthReported - fifthQuiet) * 1e9 / (frames * (48000.0 / kRate)));
  const double bandQuiet = TimeConversion(
      source, false, [](CWave& w) { return w.ResampleBandLimited(22050.0, CWave::kBandLimitedTaps, 1); });
  std::printf("  band-limited to 22.05 kHz   without %6.2f s   with %6.2f s   (%+.1f %%)\n", bandQuiet,
              band[1], 100.0 * (band[1] - bandQuiet) / bandQuiet);

  CWave minute;
  MakeSound(minute, 60 * kRate);
  const double pitch = TimeConversion(minute, true, [](CWave& w) { return w.PitchShift(7, 0, true); });
  std::printf("\npitch shift of 1 min by +7 semitones: %.3f s\n", pitch);
  return 0;
}
