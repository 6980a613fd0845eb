// Sample codec throughput: CWave's block readers and writers for 8-, 16-
// and 24-bit PCM against a plain loop that applies the same per-sample
// conversion directly to the same bytes in memory, so the ratio shows what
// the block structure and the stream cost. Prints samples per second for
// both and their ratio (goal: at least 0.5).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/Endian.h"
#include "wave/SampleCodec.h"
#include "wave/Wave.h"

namespace {

constexpr int kFrames = 1 << 20;
constexpr int kChannels = 2;
constexpr int kSamples = kFrames * kChannels;

double BestSeconds(const std::function<void()>& run)
{
  double best = 1e30;
  for (int i = 0; i < 7; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

void Report(const char* name, double ours, double plain)
{
  std::printf("%-22s codec %7.3f Gsamples/s   plain loop %7.3f Gsamples/s   ratio %.2f\n", name,
              kSamples / ours / 1e9, kSamples / plain / 1e9, plain / ours);
}

template <typename Codec, typename Plain>
void Measure(const char* name, std::vector<uint8_t>& bytes, Codec codec, Plain plain)
{
  const double ours = BestSeconds([&] {
    FILE* fp = fmemopen(bytes.data(), bytes.size(), "r+b");
    codec(fp);
    std::fclose(fp);
  });
  const double reference = BestSeconds(plain);
  Report(name, ours, reference);
}

}  // namespace

int main()
{
  CWave wave;
  wave.Create(44100, kChannels, 16, kFrames, 1);
  for (int i = 0; i < kSamples; ++i)
    wave.m_pSamples[i] = static_cast<float>(((static_cast<int64_t>(i) * 7919) % 65536) / 32768.0 - 1.0);
  std::vector<float> floats(kSamples);
  volatile float sink = 0;

  for (int width : {1, 2, 3}) {
    std::vector<uint8_t> bytes(static_cast<size_t>(kSamples) * width + 16);
    for (size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<uint8_t>(i * 31 + 7);
    char name[64];

    std::snprintf(name, sizeof name, "decode %d-bit", width * 8);
    Measure(
        name, bytes,
        [&](FILE* fp) {
          if (width == 1)
            wave.ReadPcm8(fp, CWave::kUnsigned);
          else if (width == 2)
            wave.ReadPcm16(fp, CWave::kSigned, CWave::kLittleEndian);
          else
            wave.ReadPcm24(fp, CWave::kLittleEndian);
        },
        [&] {
          using namespace samplecodec;
          const uint8_t* in = bytes.data();
          if (width == 1)
            for (int i = 0; i < kSamples; ++i)
              floats[i] = DecodeU8(in[i]);
          else if (width == 2)
            for (int i = 0; i < kSamples; ++i)
              floats[i] = DecodeS16(platform::LoadLE<int16_t>(in + 2 * i));
          else
            for (int i = 0; i < kSamples; ++i)
              floats[i] = static_cast<float>(static_cast<int32_t>((uint32_t{in[3 * i + 2]} << 24) |
                                                                  (uint32_t{in[3 * i + 1]} << 16) |
                                                                  (uint32_t{in[3 * i]} << 8)) *
                                             kInv2p31);
          sink = floats[kSamples / 2];
        });

    std::snprintf(name, sizeof name, "encode %d-bit", width * 8);
    Measure(
        name, bytes,
        [&](FILE* fp) {
          if (width == 1)
            wave.WritePcm8(fp, wave.m_pSamples, kFrames, CWave::kUnsigned);
          else if (width == 2)
            wave.WritePcm16(fp, wave.m_pSamples, kFrames, CWave::kSigned, CWave::kLittleEndian);
          else
            wave.WritePcm24(fp, wave.m_pSamples, kFrames, CWave::kLittleEndian);
        },
        [&] {
          using namespace samplecodec;
          uint8_t* out = bytes.data();
          const float* in = wave.m_pSamples;
          if (width == 1)
            for (int i = 0; i < kSamples; ++i)
              out[i] = EncodeU8(in[i]);
          else if (width == 2)
            for (int i = 0; i < kSamples; ++i)
              platform::StoreLE(out + 2 * i, EncodeS16(in[i]));
          else
            for (int i = 0; i < kSamples; ++i) {
              const int32_t v = EncodeS32(in[i]);
              out[3 * i] = static_cast<uint8_t>(v >> 8);
              out[3 * i + 1] = static_cast<uint8_t>(v >> 16);
              out[3 * i + 2] = static_cast<uint8_t>(v >> 24);
            }
          sink = out[kSamples / 2];
        });
  }
  (void)sink;
  return 0;
}
