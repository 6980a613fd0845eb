#include "wave/PeakBlocks.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace peakblocks {

void FoldFrames(const float* samples, int channels, int64_t count, float* max, float* min)
{
  for (int c = 0; c < channels; ++c) {
    max[c] = kNoMax;
    min[c] = kNoMin;
  }
  for (int64_t k = 0; k < count; ++k)
    for (int c = 0; c < channels; ++c)
      FoldSample(samples[k * channels + c], max[c], min[c]);
}

namespace {

// Four floats in one vector register (GCC vector extension; plain SSE2 on
// x86-64, NEON on ARM).
typedef float Float4 __attribute__((vector_size(16)));

// Level-1 entries for whole blocks of a sound with C channels. A block is
// scanned with lcm(C, 8) running extremes held in vectors of four, so the
// pass keeps pace with memory; lane j of the group collects channel j % C.
// A check sum of v x 0 stays 0 unless the block holds a NaN or an infinity;
// such a block is scanned again with the exact rule.
template <int C> void BuildFullBlocks(const float* samples, int64_t blocks, int blockFrames, float* out)
{
  constexpr int kLanes = std::lcm(C, 8);
  constexpr int kVectors = kLanes / 4;
  const int64_t blockSamples = static_cast<int64_t>(blockFrames) * C;
  const bool vectorFits = blockSamples % kLanes == 0;
  const Float4 noMax = {kNoMax, kNoMax, kNoMax, kNoMax};
  const Float4 noMin = {kNoMin, kNoMin, kNoMin, kNoMin};
  for (int64_t b = 0; b < blocks; ++b) {
    const float* p = samples + b * blockSamples;
    float* entry = out + b * C * 2;
    float max[C];
    float min[C];
    bool exact = !vectorFits;
    if (vectorFits) {
      Float4 accMax[kVectors];
      Float4 accMin[kVectors];
      Float4 check[kVectors];
      for (int j = 0; j < kVectors; ++j) {
        accMax[j] = noMax;
        accMin[j] = noMin;
        check[j] = Float4{};
      }
      for (int64_t i = 0; i < blockSamples; i += kLanes) {
#pragma GCC unroll 32
        for (int j = 0; j < kVectors; ++j) {
          Float4 v;
          std::memcpy(&v, p + i + j * 4, sizeof v);
          accMax[j] = v > accMax[j] ? v : accMax[j];
          accMin[j] = v < accMin[j] ? v : accMin[j];
          check[j] += v * 0.0f;
        }
      }
      Float4 total = check[0];
      for (int j = 1; j < kVectors; ++j)
        total += check[j];
      if (total[0] + total[1] + total[2] + total[3] == 0.0f) {
        for (int c = 0; c < C; ++c) {
          max[c] = kNoMax;
          min[c] = kNoMin;
        }
        for (int j = 0; j < kLanes; ++j) {
          max[j % C] = std::max(max[j % C], accMax[j / 4][j % 4]);
          min[j % C] = std::min(min[j % C], accMin[j / 4][j % 4]);
        }
      } else {
        exact = true;
      }
    }
    if (exact)
      FoldFrames(p, C, blockFrames, max, min);
    for (int c = 0; c < C; ++c) {
      entry[c * 2] = max[c];
      entry[c * 2 + 1] = min[c];
    }
  }
}

using BlockBuilder = void (*)(const float*, int64_t, int, float*);

template <size_t... Is> constexpr auto MakeBuilders(std::index_sequence<Is...>)
{
  return std::array<BlockBuilder, sizeof...(Is)>{BuildFullBlocks<static_cast<int>(Is) + 1>...};
}

constexpr auto kBlockBuilders = MakeBuilders(std::make_index_sequence<kMaxChannels>());

// A long sound's blocks are split among up to eight threads (an hour of
// stereo took 0.25 s with four threads and 0.15 s with eight on a 15-core
// server). Each thread writes entries of its own.
constexpr int64_t kBlocksPerThread = 1 << 16; // 4 Mi frames at 64 per block
constexpr unsigned kMostThreads = 8;

} // namespace

void BuildBlocks(const float* samples, int channels, int64_t blocks, int blockFrames, float* out)
{
  if (channels < 1 || channels > kMaxChannels || blocks <= 0 || blockFrames < 1)
    return;
  kBlockBuilders[static_cast<size_t>(channels - 1)](samples, blocks, blockFrames, out);
}

void BuildBlocksInParallel(const float* samples, int channels, int64_t blocks, int blockFrames, float* out)
{
  if (channels < 1 || channels > kMaxChannels || blocks <= 0 || blockFrames < 1)
    return;
  const BlockBuilder build = kBlockBuilders[static_cast<size_t>(channels - 1)];
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const int64_t wanted = std::min<int64_t>({blocks / kBlocksPerThread, cores, kMostThreads});
  if (wanted < 2) {
    build(samples, blocks, blockFrames, out);
    return;
  }
  const int64_t share = (blocks + wanted - 1) / wanted;
  std::vector<std::thread> threads;
  for (int64_t first = share; first < blocks; first += share) {
    const int64_t count = std::min(share, blocks - first);
    try {
      threads.emplace_back(build, samples + first * blockFrames * channels, count, blockFrames,
                           out + first * channels * 2);
    } catch (const std::system_error&) {
      // No thread to be had: this part is built here.
      build(samples + first * blockFrames * channels, count, blockFrames, out + first * channels * 2);
    }
  }
  build(samples, std::min(share, blocks), blockFrames, out);
  for (std::thread& thread : threads)
    thread.join();
}

} // namespace peakblocks

// --- CDecodePeaks ----------------------------------------------------------------------

CDecodePeaks::CDecodePeaks(int blockFrames) : m_nBlockFrames(blockFrames) {}

CDecodePeaks::~CDecodePeaks()
{
  std::free(m_pTable);
}

void CDecodePeaks::Reset()
{
  std::free(m_pTable);
  m_pTable = nullptr;
  m_nTableBytes = 0;
  m_pSamples = nullptr;
  m_nChannels = 0;
  m_nFrames = 0;
  m_nBlocksDone = 0;
}

void CDecodePeaks::Begin(const float* samples, int channels, int64_t frames)
{
  Reset();
  if (!samples || channels < 1 || channels > peakblocks::kMaxChannels || frames < 0 || m_nBlockFrames < 1)
    return;
  const int64_t entries = frames / m_nBlockFrames + 1;
  const int64_t bytes = entries * channels * 2 * static_cast<int64_t>(sizeof(float));
  if (static_cast<uint64_t>(bytes) > SIZE_MAX)
    return;
  m_pTable = static_cast<float*>(std::malloc(static_cast<size_t>(bytes)));
  if (!m_pTable)
    return;
  m_nTableBytes = bytes;
  m_pSamples = samples;
  m_nChannels = channels;
  m_nFrames = frames;
}

void CDecodePeaks::Decoded(int64_t frames)
{
  if (!m_pTable)
    return;
  const int64_t blocks = std::min(frames, m_nFrames) / m_nBlockFrames;
  if (blocks <= m_nBlocksDone)
    return;
  const int64_t blockSamples = static_cast<int64_t>(m_nBlockFrames) * m_nChannels;
  peakblocks::BuildBlocks(m_pSamples + m_nBlocksDone * blockSamples, m_nChannels, blocks - m_nBlocksDone,
                          m_nBlockFrames, m_pTable + m_nBlocksDone * m_nChannels * 2);
  m_nBlocksDone = blocks;
}

bool CDecodePeaks::IsCompleteFor(const float* samples, int channels, int64_t frames) const
{
  return m_pTable && samples == m_pSamples && channels == m_nChannels && frames == m_nFrames &&
         m_nBlocksDone == frames / m_nBlockFrames;
}

float* CDecodePeaks::Release(const float* samples, int channels, int64_t frames, int64_t& bytes)
{
  bytes = 0;
  if (!IsCompleteFor(samples, channels, frames))
    return nullptr;
  float* table = m_pTable;
  bytes = m_nTableBytes;
  m_pTable = nullptr;
  Reset();
  return table;
}
