// Sample codec throughput: CWave's block readers and writers of every
// fixed-width encoding, each timed next to memcpy of the same float
// buffer in the same run (the anchor: a codec cannot beat moving its
// floats). The bytes come from and go to memory streams (fmemopen), as in
// the unit tests, so the figures hold the stream's cost too. Times are the
// thread's CPU time (one core; a busy machine's preemption is not counted),
// the best of several runs, with the codec's runs and memcpy's alternating
// so that both meet the same machine. Prints samples per second for both,
// their ratio and the goal (at least 0.4).

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "wave/Wave.h"

namespace {

constexpr int kFrames = 1 << 20;
constexpr int kChannels = 2;
constexpr int kSamples = kFrames * kChannels;
constexpr double kGoal = 0.4;

constexpr int kRuns = 15;

double CpuSeconds()
{
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The best time of each of the runs, taken in turn.
std::vector<double> BestSeconds(const std::vector<std::function<void()>>& runs)
{
  std::vector<double> best(runs.size(), 1e30);
  for (int i = 0; i < kRuns; ++i)
    for (size_t r = 0; r < runs.size(); ++r) {
      const double start = CpuSeconds();
      runs[r]();
      best[r] = std::min(best[r], CpuSeconds() - start);
    }
  return best;
}

struct Codec {
  const char* name;
  int width;  // bytes a sample
  std::function<bool(CWave&, FILE*)> read;
  std::function<bool(CWave&, FILE*)> write;
};

}  // namespace

int main()
{
  CWave wave;
  if (!wave.Create(44100, kChannels, 16, kFrames, 1))
    return 1;
  // Values over the whole range and a little beyond, so that clipping and
  // every code width are exercised.
  std::vector<float> floats(kSamples);
  for (int i = 0; i < kSamples; ++i)
    floats[static_cast<size_t>(i)] =
        static_cast<float>(((static_cast<int64_t>(i) * 7919) % 65536) / 32000.0 - 1.024);
  volatile float sink = 0;

  using W = CWave;
  const Codec codecs[] = {
      {"8-bit unsigned", 1, [](W& w, FILE* f) { return w.ReadPcm8(f, W::kUnsigned); },
       [](W& w, FILE* f) { return w.WritePcm8(f, w.m_pSamples, kFrames, W::kUnsigned); }},
      {"8-bit signed", 1, [](W& w, FILE* f) { return w.ReadPcm8(f, W::kSigned); },
       [](W& w, FILE* f) { return w.WritePcm8(f, w.m_pSamples, kFrames, W::kSigned); }},
      {"16-bit LE", 2, [](W& w, FILE* f) { return w.ReadPcm16(f, W::kSigned, W::kLittleEndian); },
       [](W& w, FILE* f) { return w.WritePcm16(f, w.m_pSamples, kFrames, W::kSigned, W::kLittleEndian); }},
      {"16-bit BE", 2, [](W& w, FILE* f) { return w.ReadPcm16(f, W::kSigned, W::kBigEndian); },
       [](W& w, FILE* f) { return w.WritePcm16(f, w.m_pSamples, kFrames, W::kSigned, W::kBigEndian); }},
      {"16-bit unsigned LE", 2, [](W& w, FILE* f) { return w.ReadPcm16(f, W::kUnsigned, W::kLittleEndian); },
       [](W& w, FILE* f) { return w.WritePcm16(f, w.m_pSamples, kFrames, W::kUnsigned, W::kLittleEndian); }},
      {"24-bit LE", 3, [](W& w, FILE* f) { return w.ReadPcm24(f, W::kLittleEndian); },
       [](W& w, FILE* f) { return w.WritePcm24(f, w.m_pSamples, kFrames, W::kLittleEndian); }},
      {"24-bit BE", 3, [](W& w, FILE* f) { return w.ReadPcm24(f, W::kBigEndian); },
       [](W& w, FILE* f) { return w.WritePcm24(f, w.m_pSamples, kFrames, W::kBigEndian); }},
      {"32-bit LE", 4, [](W& w, FILE* f) { return w.ReadPcm32(f, W::kLittleEndian); },
       [](W& w, FILE* f) { return w.WritePcm32(f, w.m_pSamples, kFrames, W::kLittleEndian); }},
      {"32-bit BE", 4, [](W& w, FILE* f) { return w.ReadPcm32(f, W::kBigEndian); },
       [](W& w, FILE* f) { return w.WritePcm32(f, w.m_pSamples, kFrames, W::kBigEndian); }},
      {"32-bit float", 4, [](W& w, FILE* f) { return w.ReadFloat32(f); },
       [](W& w, FILE* f) { return w.WriteFloat32(f, w.m_pSamples, kFrames); }},
      {"64-bit float", 8, [](W& w, FILE* f) { return w.ReadFloat64(f); },
       [](W& w, FILE* f) { return w.WriteFloat64(f, w.m_pSamples, kFrames); }},
  };

  std::printf("%d frames x %d channels, best of %d runs, CPU time of one core; memcpy moves the same floats\n",
              kFrames, kChannels, kRuns);
  std::printf("%-26s %12s %12s %7s %7s\n", "", "codec Gs/s", "memcpy Gs/s", "ratio", "goal");
  int missed = 0;
  for (const Codec& codec : codecs) {
    std::vector<uint8_t> bytes(static_cast<size_t>(kSamples) * static_cast<size_t>(codec.width));
    bool ok = true;
    // The encoded form of the floats is the decoder's input.
    std::copy(floats.begin(), floats.end(), wave.m_pSamples);
    const std::vector<double> best = BestSeconds({
        [&] {
          // The floats are put back after each decode: every encode sees
          // the same samples.
          std::memcpy(wave.m_pSamples, floats.data(), floats.size() * sizeof(float));
          sink = wave.m_pSamples[kSamples / 2];
        },
        [&] {
          FILE* fp = fmemopen(bytes.data(), bytes.size(), "wb");
          ok = codec.write(wave, fp) && ok;
          ok = std::fclose(fp) == 0 && ok;
        },
        [&] {
          FILE* fp = fmemopen(bytes.data(), bytes.size(), "rb");
          ok = codec.read(wave, fp) && ok;
          std::fclose(fp);
        },
    });
    const double copy = best[0];
    const double encode = best[1];
    const double decode = best[2];
    if (!ok) {
      std::fprintf(stderr, "%s: a run failed\n", codec.name);
      return 1;
    }
    for (const auto& [what, seconds] : {std::pair{"decode", decode}, std::pair{"encode", encode}}) {
      const double ratio = copy / seconds;
      missed += ratio < kGoal;
      char name[64];
      std::snprintf(name, sizeof name, "%s %s", what, codec.name);
      std::printf("%-26s %12.3f %12.3f %7.2f  >= %.2f  %s\n", name, kSamples / seconds / 1e9,
                  kSamples / copy / 1e9, ratio, kGoal, ratio >= kGoal ? "met" : "MISSED");
    }
  }
  (void)sink;
  return missed == 0 ? 0 : 2;
}
