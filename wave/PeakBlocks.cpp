#include "wave/PeakBlocks.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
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

void FoldGroups(const float* level1, int channels, int64_t entries, int group, int64_t first, int64_t count,
                float* out)
{
  if (channels < 1 || channels > kMaxChannels || group < 1)
    return;
  // Each group is walked once, front to back, every channel's pair side
  // by side (the tables hold no NaN, so the order of the comparisons is
  // all that matters, and it is each channel's own).
  const int pairs = channels * 2;
  for (int64_t j = first; j < first + count; ++j) {
    float fold[kMaxChannels * 2];
    for (int c = 0; c < channels; ++c) {
      fold[c * 2] = kNoMax;
      fold[c * 2 + 1] = kNoMin;
    }
    const int64_t begin = std::min(j * group, entries);
    const int64_t end = std::min(begin + group, entries);
    for (int64_t e = begin; e < end; ++e) {
      const float* entry = level1 + e * pairs;
      for (int k = 0; k < pairs; k += 2) {
        fold[k] = entry[k] > fold[k] ? entry[k] : fold[k];
        fold[k + 1] = entry[k + 1] < fold[k + 1] ? entry[k + 1] : fold[k + 1];
      }
    }
    std::copy(fold, fold + pairs, out + j * pairs);
  }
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

namespace {

// Sounds of fewer whole blocks are folded by the reader itself: a thread
// costs more than it saves on them.
constexpr int64_t kHelperFromBlocks = 1 << 14; // 1 Mi frames at 64 per block
// The helper's sleep when it has caught up with the reader: an hour of
// stereo is decoded at about 3 GB/s of floats, so it falls a few MB
// behind, which the shared cache still holds.
constexpr std::chrono::microseconds kHelperNap{500};

} // namespace

// What the reader and the helper share: the frames announced and whether
// more will come. The reader only stores them: a wake-up call per run
// cost the reader more than the fold it moved away. The helper looks
// again after a short sleep whenever it has caught up.
struct CDecodePeaks::Helper {
  std::atomic<int64_t> ready{0};
  std::atomic<bool> finished{false};
  std::thread thread;
};

CDecodePeaks::CDecodePeaks(int blockFrames, int groupEntries)
    : m_nBlockFrames(blockFrames), m_nGroupEntries(groupEntries)
{
}

CDecodePeaks::~CDecodePeaks()
{
  Reset();
}

void CDecodePeaks::Reset()
{
  Finish();
  std::free(m_pTable);
  m_pTable = nullptr;
  m_nTableBytes = 0;
  std::free(m_pGroups);
  m_pGroups = nullptr;
  m_nGroupsBytes = 0;
  m_pSamples = nullptr;
  m_nChannels = 0;
  m_nFrames = 0;
  m_nBlocksDone = 0;
  m_nGroupsDone = 0;
}

void CDecodePeaks::Begin(const float* samples, int channels, int64_t frames)
{
  Reset();
  if (!samples || channels < 1 || channels > peakblocks::kMaxChannels || frames < 0 || m_nBlockFrames < 1 ||
      m_nGroupEntries < 1)
    return;
  const int64_t entryBytes = channels * 2 * static_cast<int64_t>(sizeof(float));
  const int64_t entries1 = frames / m_nBlockFrames + 1;
  const int64_t entries2 = entries1 / m_nGroupEntries + 1;
  if (static_cast<uint64_t>(entries1 * entryBytes) > SIZE_MAX)
    return;
  m_pTable = static_cast<float*>(std::malloc(static_cast<size_t>(entries1 * entryBytes)));
  m_pGroups = static_cast<float*>(std::malloc(static_cast<size_t>(entries2 * entryBytes)));
  if (!m_pTable || !m_pGroups) {
    Reset();
    return;
  }
  m_nTableBytes = entries1 * entryBytes;
  m_nGroupsBytes = entries2 * entryBytes;
  m_pSamples = samples;
  m_nChannels = channels;
  m_nFrames = frames;
  if (frames / m_nBlockFrames < kHelperFromBlocks)
    return;
  try {
    m_pHelper = std::make_unique<Helper>();
    m_pHelper->thread = std::thread(&CDecodePeaks::Follow, this);
  } catch (const std::exception&) {
    // No thread (or no memory for its state): Decoded folds instead.
    m_pHelper.reset();
  }
}

void CDecodePeaks::FoldUpTo(int64_t frames)
{
  const int64_t blocks = std::min(frames, m_nFrames) / m_nBlockFrames;
  if (blocks <= m_nBlocksDone)
    return;
  const int64_t blockSamples = static_cast<int64_t>(m_nBlockFrames) * m_nChannels;
  peakblocks::BuildBlocks(m_pSamples + m_nBlocksDone * blockSamples, m_nChannels, blocks - m_nBlocksDone,
                          m_nBlockFrames, m_pTable + m_nBlocksDone * m_nChannels * 2);
  m_nBlocksDone = blocks;
  // The groups made of whole blocks only, while their entries are hot.
  const int64_t groups = blocks / m_nGroupEntries;
  peakblocks::FoldGroups(m_pTable, m_nChannels, blocks, m_nGroupEntries, m_nGroupsDone,
                         groups - m_nGroupsDone, m_pGroups);
  m_nGroupsDone = groups;
}

void CDecodePeaks::Follow()
{
  Helper& helper = *m_pHelper;
  for (;;) {
    // finished is read before ready: once it is seen, ready is the last.
    const bool finished = helper.finished.load(std::memory_order_acquire);
    const int64_t before = m_nBlocksDone;
    FoldUpTo(helper.ready.load(std::memory_order_acquire));
    if (finished)
      return;
    if (m_nBlocksDone == before)
      std::this_thread::sleep_for(kHelperNap);
  }
}

void CDecodePeaks::Decoded(int64_t frames)
{
  if (!m_pTable)
    return;
  if (!m_pHelper) {
    FoldUpTo(frames);
    return;
  }
  Helper& helper = *m_pHelper;
  if (frames > helper.ready.load(std::memory_order_relaxed))
    helper.ready.store(frames, std::memory_order_release);
}

void CDecodePeaks::Finish()
{
  if (!m_pHelper)
    return;
  Helper& helper = *m_pHelper;
  helper.finished.store(true, std::memory_order_release);
  helper.thread.join();
  m_pHelper.reset();
}

bool CDecodePeaks::IsCompleteFor(const float* samples, int channels, int64_t frames) const
{
  return m_pTable && m_pGroups && !m_pHelper && samples == m_pSamples && channels == m_nChannels &&
         frames == m_nFrames && m_nBlocksDone == frames / m_nBlockFrames &&
         m_nGroupsDone == m_nBlocksDone / m_nGroupEntries;
}

bool CDecodePeaks::Release(const float* samples, int channels, int64_t frames, float*& level1,
                           int64_t& bytes1, float*& level2, int64_t& bytes2)
{
  level1 = level2 = nullptr;
  bytes1 = bytes2 = 0;
  if (!IsCompleteFor(samples, channels, frames))
    return false;
  level1 = m_pTable;
  bytes1 = m_nTableBytes;
  level2 = m_pGroups;
  bytes2 = m_nGroupsBytes;
  m_pTable = nullptr;
  m_pGroups = nullptr;
  Reset();
  return true;
}
