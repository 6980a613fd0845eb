// Fuzz target: the WAV reader on a stream of the fuzzer's bytes; its chunk
// walk reaches every chunk reader ("fmt ", "data" in every codec, "cue ",
// "smpl", "otom"), with the peak tables folded while the samples decode,
// as a document's load does (small blocks, so that short inputs fill
// several).

#include "fuzz/StreamReaderTarget.h"
#include "wave/PeakBlocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  return fuzzsupport::RunStreamReader(data, size, [](CWave& w, FILE* fp) {
    CDecodePeaks peaks(7, 3);
    w.m_pDecodePeaks = &peaks;
    const bool read = w.ReadWav(fp) == 0;
    w.m_pDecodePeaks = nullptr;
    // A table that claims to be complete covers exactly the sound read.
    if (peaks.IsCompleteFor(w.m_pSamples, w.GetChannelCount(), w.GetFrameCount()) && !read)
      __builtin_trap();
    return read;
  });
}
