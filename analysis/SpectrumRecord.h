#pragma once

// SpectrumRecord: one magnitude spectrum, as the analysis window computes,
// draws, memorizes and stores it, and the record operations on it.
//
// values holds bins x channels linear magnitudes (1.0 is full scale, 0 dB)
// bin-major: bin k of channel c at k * channels + c. Bin k stands for
// freqStart + k * (freqStop - freqStart) / bins; freqStop lies one bin past
// the last. The record owns values (realloc / free); it is not copyable, so
// the buffer has one owner: copy the contents with CopyRecord.
//
// Thread: any (a record is used by one thread at a time).

#include <cstdint>

struct SpectrumRecord {
  SpectrumRecord() = default;
  SpectrumRecord(uint32_t colourRgb, bool shown) : visible(shown), colour(colourRgb) {}
  ~SpectrumRecord();
  SpectrumRecord(const SpectrumRecord&) = delete;
  SpectrumRecord& operator=(const SpectrumRecord&) = delete;

  double* values = nullptr;
  int bins = 0;
  double freqStart = 0.0;
  double freqStop = 0.0;
  double sampleRate = 0.0;
  bool isFft = false;
  int channels = 0;
  bool visible = false;
  uint32_t colour = 0;  // 0x00BBGGRR

  bool HasValues() const { return values != nullptr && bins > 0 && channels > 0; }
  double Value(int bin, int channel) const { return values[static_cast<int64_t>(bin) * channels + channel]; }
};

// Exchanges everything but visible and colour: a computation fills a
// scratch record and swaps it in only when it succeeded.
void SwapRecordData(SpectrumRecord& a, SpectrumRecord& b);

// Sizes values for bins x channels (not cleared). False, with the record
// as it was, when the size is not positive, too large or not allocated.
bool AllocateRecord(SpectrumRecord& rec, int bins, int channels);

// Frees the values and zeroes the sizes, rates, band and visibility; isFft
// and colour stay.
void ClearRecord(SpectrumRecord& rec);

// Copies sizes, rate, isFft, band and values; dst's visible and colour
// stay. False, dst unchanged, when dst cannot be sized.
bool CopyRecord(SpectrumRecord& dst, const SpectrumRecord& src);

// The frequency of the peak bin, searched channel by channel with the best
// value restarting each time, so the last channel's peak wins; equal
// values keep the lowest bin. A record without values returns fallback.
double FindPeak(const SpectrumRecord& rec, double fallback);
