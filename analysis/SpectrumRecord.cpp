/*
 * Manages the heap array behind a spectrum record and the data that describes it. AllocateRecord
 * sizes the array, SwapRecordData and CopyRecord pass contents between records, and ClearRecord
 * and the destructor release it. All of them keep values on the malloc family, so the array must
 * not come from new.
 */
#include "analysis/SpectrumRecord.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// The largest record: the spectrum file's bin limit times the channel limit.
constexpr int64_t kMaxValues = int64_t{1} << 24;

}  // namespace

SpectrumRecord::~SpectrumRecord()
{
  std::free(values);
}

// Swapping the pointers swaps ownership without copying. A data field added to the record needs a
// line here, or a computed value would be lost with the scratch record.
void SwapRecordData(SpectrumRecord& a, SpectrumRecord& b)
{
  std::swap(a.values, b.values);
  std::swap(a.bins, b.bins);
  std::swap(a.freqStart, b.freqStart);
  std::swap(a.freqStop, b.freqStop);
  std::swap(a.sampleRate, b.sampleRate);
  std::swap(a.isFft, b.isFft);
  std::swap(a.channels, b.channels);
}

bool AllocateRecord(SpectrumRecord& rec, int bins, int channels)
{
  if (bins <= 0 || channels <= 0)
    return false;
  // Multiplied in 64 bits so that the limit is tested on the true product; 1048576 bins of 16
  // channels just fit.
  const int64_t count = static_cast<int64_t>(bins) * channels;
  if (count > kMaxValues)
    return false;
  // On failure realloc leaves the old block valid, so rec keeps its pointer and sizes until the
  // result is known.
  void* p = std::realloc(rec.values, static_cast<size_t>(count) * sizeof(double));
  if (!p)
    return false;
  rec.values = static_cast<double*>(p);
  rec.bins = bins;
  rec.channels = channels;
  return true;
}

void ClearRecord(SpectrumRecord& rec)
{
  std::free(rec.values);
  rec.values = nullptr;
  rec.bins = 0;
  rec.channels = 0;
  rec.sampleRate = 0.0;
  rec.freqStart = 0.0;
  rec.freqStop = 0.0;
  rec.visible = false;
}

bool CopyRecord(SpectrumRecord& dst, const SpectrumRecord& src)
{
  if (&dst == &src)
    return true;
  // An empty source empties dst too but still passes on its rate and band. ClearRecord hides the
  // record, hence the saved flag.
  if (!src.HasValues()) {
    const bool shown = dst.visible;
    ClearRecord(dst);
    dst.visible = shown;
    dst.sampleRate = src.sampleRate;
    dst.isFft = src.isFft;
    dst.freqStart = src.freqStart;
    dst.freqStop = src.freqStop;
    return true;
  }
  // Runs before any other field is written, which keeps dst intact on failure.
  if (!AllocateRecord(dst, src.bins, src.channels))
    return false;
  dst.sampleRate = src.sampleRate;
  dst.isFft = src.isFft;
  dst.freqStart = src.freqStart;
  dst.freqStop = src.freqStop;
  std::memcpy(dst.values, src.values, static_cast<size_t>(src.bins) * src.channels * sizeof(double));
  return true;
}

double FindPeak(const SpectrumRecord& rec, double fallback)
{
  if (!rec.HasValues())
    return fallback;
  int peak = 0;
  for (int c = 0; c < rec.channels; ++c) {
    double best = -1000.0;
    for (int k = 0; k < rec.bins; ++k) {
      const double v = rec.Value(k, c);
      if (v > best) {
        best = v;
        peak = k;
      }
    }
  }
  // With a band of 0 to 24000 Hz and 8 bins, peak 2 gives 2 / 8 * 24000 = 6000 Hz.
  return rec.freqStart + static_cast<double>(peak) / rec.bins * (rec.freqStop - rec.freqStart);
}
