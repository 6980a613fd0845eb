/*
 * Bounds frame counts by the bytes a file holds, resizes a sound while it is decoded, and has a
 * large sample block's pages mapped ahead of the decoder. FramesPresent and FirstBlockFrames give
 * the starting size, GrowToHold extends it and CutToDecoded trims it at the end. CPagePopulator
 * works apart from these: its threads share one atomic cursor that deals out chunks of the block.
 */
#include "wave/ReadSupport.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "wave/Wave.h"

namespace waveio {

bool ReadHead(const char* path, uint8_t* out, size_t n)
{
  FilePtr fp = OpenForReading(path);
  return fp && std::fread(out, 1, n, fp.get()) == n;
}

int64_t FramesPresent(int64_t declaredFrames, int64_t availableBytes, int64_t frameBits)
{
  if (declaredFrames <= 0 || availableBytes <= 0 || frameBits <= 0)
    return 0;
  // Counting in bits admits frames smaller than a byte: 3 bytes at 4 bits give 6 frames, while 5
  // bytes at 16 bits give 2 and a partial third, so 3.
  const int64_t availableBits = availableBytes * 8;
  int64_t frames = availableBits / frameBits;
  if (availableBits % frameBits != 0)
    ++frames;
  return std::min({declaredFrames, frames, CWave::kMaxFrames});
}

int64_t FirstBlockFrames(int64_t statedFrames, int64_t fileBytes)
{
  if (statedFrames <= 0)
    return 0;
  const int64_t bytes = std::max<int64_t>(fileBytes, 1);
  // The limit is compared by division, so the product is formed only when it cannot pass
  // kMaxFrames; 1000 bytes allow 64000 frames.
  const int64_t plausible =
      bytes > CWave::kMaxFrames / kFramesPerFileByteGuess ? CWave::kMaxFrames : bytes * kFramesPerFileByteGuess;
  return std::min({statedFrames, plausible, CWave::kMaxFrames});
}

bool GrowToHold(CWave& wave, int64_t frames)
{
  const int64_t have = wave.GetFrameCount();
  if (frames <= have)
    return true;
  if (frames > CWave::kMaxFrames)
    return false;
  // From 1000 frames, a request for 1001 grows to 1500 and one for 2000 to 2000, so small steps do
  // not reallocate each time.
  const int64_t grown = std::min(std::max(frames, have + have / 2), CWave::kMaxFrames);
  return wave.Extend(static_cast<int>(grown - have));
}

void CutToDecoded(CWave& wave, int64_t frames)
{
  if (frames < 0 || frames >= wave.GetFrameCount())
    return;
  wave.Alloc(frames, wave.GetChannelCount());  // shrinking keeps the front
  wave.m_nFrames = static_cast<int32_t>(frames);
}

namespace {

#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif

constexpr size_t kPopulateAbove = size_t{64} << 20;
constexpr uintptr_t kPopulateChunk = uintptr_t{16} << 20;
constexpr int kPopulateThreads = 2;

} // namespace

struct CPagePopulator::State {
  std::atomic<uintptr_t> next;
  uintptr_t end;
  std::vector<std::thread> threads;
};

CPagePopulator::CPagePopulator(void* block, size_t bytes)
{
  if (!block || bytes < kPopulateAbove)
    return;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  // madvise needs a page-aligned start; rounding inwards keeps to pages wholly inside the block.
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + page - 1) / page * page;
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) / page * page;
  if (end <= begin)
    return;
  m_pState = std::make_unique<State>();
  m_pState->next = begin;
  m_pState->end = end;
  State* state = m_pState.get();
  // Chunks are taken front to back, in step with the caller's filling.
  auto populate = [state] {
    for (;;) {
      // Each fetch_add claims a different chunk, so the threads need no lock.
      const uintptr_t chunk = state->next.fetch_add(kPopulateChunk);
      if (chunk >= state->end)
        return;
      const size_t length = static_cast<size_t>(std::min(kPopulateChunk, state->end - chunk));
      if (madvise(reinterpret_cast<void*>(chunk), length, MADV_POPULATE_WRITE) != 0) {
        // On a refusal the cursor jumps to the end, which stops the other thread at its next
        // claim.
        state->next = state->end;
        return;
      }
    }
  };
  try {
    for (int i = 0; i < kPopulateThreads; ++i)
      m_pState->threads.emplace_back(populate);
  } catch (const std::system_error&) {
    // Without threads the caller's own page faults do the work.
  }
}

CPagePopulator::~CPagePopulator()
{
  if (!m_pState)
    return;
  // The threads use the state through a raw pointer, so they must end before it is freed.
  for (std::thread& t : m_pState->threads)
    t.join();
}

} // namespace waveio
