// Processing speed on an hour of stereo 44.1 kHz float sound, beside sox's
// same effect on the same samples (a 32-bit float WAV in a temporary
// folder; sox's null pass, a plain copy, is subtracted from its times).
//
// Goals: gain, invert and clip at least half memcpy's speed over the block;
// fade, normalize, reverse and the vocal remover no slower than sox's fade,
// gain -n, reverse and remix; the RC, band and moving-average filters at
// most half sox's lowpass -1 / biquad, the Chebyshev filter at most half of
// poles / 2 chained lowpass; the 501-tap FIR no slower than sox's fir; the
// waveforms sox also makes at most half its whole synth run; a minute of pitch shift
// (512 points, overlap 32) at most 4 x its FFT pairs done by FFTW.
//
// bench_dsp [minutes]   (default 60)

#include <fftw3.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dsp/FIRFilter.h"
#include "dsp/FftPitchShifter.h"
#include "dsp/Filter.h"
#include "dsp/SampleProcessor.h"
#include "dsp/Synthesizer.h"
#include "wave/Wave.h"

extern char** environ;

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;

double Seconds(const std::function<void()>& run)
{
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double RunSox(const std::vector<std::string>& args)
{
  std::vector<char*> argv;
  std::string program = "sox";
  argv.push_back(program.data());
  std::vector<std::string> copy = args;
  for (std::string& a : copy)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  return Seconds([&] {
    pid_t pid = 0;
    if (posix_spawnp(&pid, "sox", nullptr, nullptr, argv.data(), environ) != 0) {
      std::fprintf(stderr, "cannot run sox\n");
      std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "sox failed\n");
      std::exit(1);
    }
  });
}

int g_nMissed = 0;

void Row(const char* what, double ours, double reference, double goal, const char* against)
{
  const double ratio = ours / reference;
  const bool met = ratio <= goal;
  if (!met)
    ++g_nMissed;
  std::printf("%-28s %9.2f s  %-26s %9.2f s  ratio %5.2f  goal <= %4.2f  %s\n", what, ours, against, reference,
              ratio, goal, met ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv)
{
  const double minutes = argc > 1 ? std::atof(argv[1]) : 60.0;
  const int64_t frames = static_cast<int64_t>(minutes * 60.0 * kRate);
  if (frames < 1 || frames > CWave::kMaxFrames) {
    std::fprintf(stderr, "bench_dsp [minutes]\n");
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("quorvane-bench-dsp-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string input = (folder / "in.wav").string();
  const std::string output = (folder / "out.wav").string();

  CWave original;
  if (!original.Create(kRate, kChannels, 32, static_cast<int>(frames), 3)) {
    std::fprintf(stderr, "cannot allocate %lld frames\n", static_cast<long long>(frames));
    return 1;
  }
  uint32_t noise = 1;
  for (int64_t f = 0; f < frames; ++f)
    for (int c = 0; c < kChannels; ++c) {
      noise = noise * 1664525u + 1013904223u;
      const double n = (static_cast<double>(noise >> 8) / (1 << 24) - 0.5) * 0.05;
      original.m_pSamples[f * kChannels + c] =
          static_cast<float>(0.4 * std::sin(2 * M_PI * (440.0 + 110.0 * c) * f / kRate) + n);
    }
  if (original.WriteWav(input.c_str()) != 0) {
    std::fprintf(stderr, "cannot write %s\n", input.c_str());
    return 1;
  }
  const size_t bytes = static_cast<size_t>(original.GetSampleCount()) * sizeof(float);
  CWave work;
  work.Create(kRate, kChannels, 32, static_cast<int>(frames), 3);
  auto restore = [&] { std::memcpy(work.m_pSamples, original.m_pSamples, bytes); };
  const std::string seconds = std::to_string(minutes * 60.0);
  std::printf("%.1f minutes of stereo, %lld frames\n", minutes, static_cast<long long>(frames));

  const double null = RunSox({input, output});
  auto sox = [&](std::vector<std::string> effect) {
    std::vector<std::string> args = {input, output};
    args.insert(args.end(), effect.begin(), effect.end());
    return std::max(1e-3, RunSox(args) - null);
  };
  std::printf("sox null pass %.2f s (subtracted below)\n", null);

  // Block-speed workers against memcpy of the block.
  std::vector<float> copy(original.GetSampleCount());
  const double memcpyTime = Seconds([&] { std::memcpy(copy.data(), original.m_pSamples, bytes); });
  CSampleProcessor p;
  p.Attach(&work);
  const int64_t last = frames - 1;
  auto timed = [&](const std::function<void()>& run) {
    restore();
    return Seconds(run);
  };
  // Half memcpy's speed: at most twice its time.
  Row("Gain", timed([&] { p.Gain(0, last, 0.5f); }), memcpyTime, 2.0, "memcpy");
  Row("Invert", timed([&] { p.Invert(0, last); }), memcpyTime, 2.0, "memcpy");
  Row("Clip", timed([&] { p.Clip(-6.0f, 0, last); }), memcpyTime, 2.0, "memcpy");

  Row("Fade in (linear)", timed([&] { p.Fade(0, last, 0, true); }), sox({"fade", "t", seconds}), 1.0, "sox fade");
  Row("Normalize", timed([&] { p.Normalize(0, last, 0.0f); }), sox({"gain", "-n"}), 1.0, "sox gain -n");
  Row("Reverse", timed([&] { p.Reverse(0, last); }), sox({"reverse"}), 1.0, "sox reverse");
  Row("Vocal remover", timed([&] { p.RemoveVocalsAll(); }), sox({"remix", "1,2i", "1,2i"}), 1.0, "sox remix");

  CFilter filter;
  filter.m_pWave = &work;
  const double c = std::exp(-2.0 * M_PI * 1000.0 / kRate);
  const double lowpass1 = sox({"lowpass", "-1", "1000"});
  Row("RC low pass", timed([&] { filter.RcFilter(true, static_cast<float>(c)); }), lowpass1, 0.5, "sox lowpass -1");
  Row("Moving average (30)", timed([&] { filter.MovingAverage(30); }), lowpass1, 0.5, "sox lowpass -1");
  const double biquad = sox({"biquad", "0.01", "0", "-0.01", "1", "-1.9", "0.95"});
  Row("Band pass", timed([&] { filter.BandPass(1000.0f / kRate, 0.01f, true); }), biquad, 0.5, "sox biquad");
  Row("Chebyshev 8 poles", timed([&] { filter.Chebyshev(8, 1000.0f / kRate, 0.5f, 0); }),
      sox({"lowpass", "1000", "lowpass", "1000", "lowpass", "1000", "lowpass", "1000"}), 0.5, "sox 4 x lowpass");

  {
    CFIRFilter fir;
    fir.SetTaps(500);
    fir.SetSampleRate(kRate);
    fir.SetCutoff(1000.0);
    fir.SetChannels(kChannels);
    fir.SetType(CFIRFilter::kLowPass);
    fir.SetWindow(3);
    std::vector<double> h(fir.GetEffectiveTaps());
    fir.Design(h.data());
    const std::string taps = (folder / "taps.txt").string();
    FILE* fp = std::fopen(taps.c_str(), "w");
    for (double v : h)
      std::fprintf(fp, "%.17g\n", v);
    std::fclose(fp);
    Row("FIR 501 taps", timed([&] { fir.Process(work.m_pSamples, frames); }), sox({"fir", taps}), 1.0, "sox fir");
  }

  // Synthesis: sox makes the sound from nothing, writing it as it goes; its
  // whole run is the yardstick (writing the file is part of its synth, and
  // a brown noise costs it hardly more than silence).
  struct Shape {
    int type;
    const char* sox;
  } shapes[] = {{CSynthesizer::kSinus, "sine"},          {CSynthesizer::kSquare, "square"},
                {CSynthesizer::kTriangle, "triangle"},   {CSynthesizer::kRampUp, "sawtooth"},
                {CSynthesizer::kWhiteNoise, "whitenoise"}, {CSynthesizer::kRedNoise, "brownnoise"}};
  for (const Shape& s : shapes) {
    CSynthesizer synth;
    synth.Attach(&work);
    const double ours = timed([&] { synth.Generate(s.type, 1000.0f, 0.5f, 0); });
    const double theirs = RunSox({"-r", std::to_string(kRate), "-c", "2", "-n", "-b", "32", "-e", "floating-point",
                                  output, "synth", seconds, s.sox, "1000"});
    Row((std::string("Synthesis ") + s.sox).c_str(), ours, theirs, 0.5, "sox synth");
  }

  // A minute of pitch shift against its FFT pairs by FFTW.
  {
    const int size = 512;
    const int overlap = 32;
    const int64_t minute = std::min<int64_t>(frames, 60 * kRate);
    const double ours = timed([&] {
      CFftPitchShifter::PitchShift(1.5f, minute, size, overlap, kRate, work.m_pSamples, work.m_pSamples, 0, kChannels);
    });
    fftw_complex* data = fftw_alloc_complex(size);
    fftw_plan forward = fftw_plan_dft_1d(size, data, data, FFTW_FORWARD, FFTW_MEASURE);
    fftw_plan inverse = fftw_plan_dft_1d(size, data, data, FFTW_BACKWARD, FFTW_MEASURE);
    for (int k = 0; k < size; ++k) {
      data[k][0] = std::sin(k * 0.1);
      data[k][1] = 0.0;
    }
    const int64_t hops = (minute + size) / (size / overlap);
    const double pairs = Seconds([&] {
      for (int64_t h = 0; h < hops; ++h) {
        fftw_execute(forward);
        fftw_execute(inverse);
        data[0][0] *= 1e-3;  // keep the values bounded
      }
    });
    fftw_destroy_plan(forward);
    fftw_destroy_plan(inverse);
    fftw_free(data);
    Row("Pitch shift, a minute", ours, pairs, 4.0, "FFTW's FFT pairs");
  }

  std::filesystem::remove_all(folder);
  std::printf("%d goal(s) missed\n", g_nMissed);
  return g_nMissed == 0 ? 0 : 1;
}
