// Fuzz target: the spectrum file (.fft) reader on the fuzzer's bytes as a
// whole file. A file it refuses leaves the record as it was; a file it
// accepts gives sizes and a band within the reader's limits, and written
// again reads back with the same sizes.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "analysis/FftFile.h"
#include "analysis/SpectrumRecord.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
  std::fprintf(stderr, "fuzz: spectrum file rule broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  std::vector<uint8_t> bytes(data, data + size);
  FILE* fp = fmemopen(bytes.data(), bytes.size(), "rb");
  if (!fp)
    return 0;
  SpectrumRecord rec;
  AllocateRecord(rec, 1, 1);
  rec.values[0] = 0.25;
  rec.freqStart = 1.0;
  rec.freqStop = 2.0;
  const bool ok = LoadFft(rec, fp);
  std::fclose(fp);
  if (!ok) {
    if (rec.bins != 1 || rec.channels != 1 || rec.values[0] != 0.25 || rec.freqStart != 1.0 || rec.freqStop != 2.0)
      Fail("a refused file changed the record");
    return 0;
  }
  if (rec.bins < 1 || rec.bins > (1 << 20) || rec.channels < 1 || rec.channels > 16)
    Fail("sizes out of range");
  if (!(rec.freqStart < rec.freqStop) || !std::isfinite(rec.sampleRate))
    Fail("band or rate out of range");
  for (int64_t i = 0; i < static_cast<int64_t>(rec.bins) * rec.channels; ++i)
    (void)rec.values[i];  // every value lies inside the record (ASan checks the reads)

  char* out = nullptr;
  size_t outSize = 0;
  FILE* writer = open_memstream(&out, &outSize);
  if (!writer)
    return 0;
  const bool written = SaveFft(rec, writer);
  std::fclose(writer);
  if (written) {
    FILE* again = fmemopen(out, outSize, "rb");
    SpectrumRecord back;
    // Values too large for "%.8f" to reread as finite are the one thing a
    // rewrite may refuse; sizes never change.
    if (again && LoadFft(back, again) && (back.bins != rec.bins || back.channels != rec.channels))
      Fail("a rewritten file reads back with other sizes");
    if (again)
      std::fclose(again);
  }
  std::free(out);
  return 0;
}
