#include "wave/WavPackReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/DynamicLibrary.h"
#include "platform/Endian.h"
#include "platform/Trace.h"
#include "wave/ReadSupport.h"
#include "wave/Wave.h"

namespace {

// The parts of libwavpack's interface this reader uses.
struct WavpackContext;  // opaque

struct WavPackApi {
  uint32_t (*WavpackGetLibraryVersion)();
  WavpackContext* (*WavpackOpenFileInput)(const char* path, char* error, int flags, int normOffset);
  uint32_t (*WavpackGetNumSamples)(WavpackContext* context);
  int (*WavpackGetBitsPerSample)(WavpackContext* context);
  int (*WavpackGetNumChannels)(WavpackContext* context);
  uint32_t (*WavpackGetSampleRate)(WavpackContext* context);
  uint32_t (*WavpackUnpackSamples)(WavpackContext* context, int32_t* buffer, uint32_t frames);
  int (*WavpackGetMode)(WavpackContext* context);
  WavpackContext* (*WavpackCloseFile)(WavpackContext* context);
};

constexpr int kModeFloat = 0x8;           // the samples are 32-bit floats
constexpr uint32_t kUnknownLength = ~0u;  // the library's "length not known"
constexpr int kBlockValues = 1024;
constexpr int kErrorTextBytes = 80;  // the library writes at most 80 bytes

bool ResolveApi(const platform::CDynamicLibrary& library, WavPackApi& api)
{
  bool ok = true;
#define QV_RESOLVE(fn)                                                                                       \
  if (!library.Resolve(#fn, api.fn)) {                                                                       \
    platform::Trace("%s: missing %s", CWavPackReader::kLibraryName, #fn);                                    \
    ok = false;                                                                                              \
  }
  QV_RESOLVE(WavpackGetLibraryVersion);
  QV_RESOLVE(WavpackOpenFileInput);
  QV_RESOLVE(WavpackGetNumSamples);
  QV_RESOLVE(WavpackGetBitsPerSample);
  QV_RESOLVE(WavpackGetNumChannels);
  QV_RESOLVE(WavpackGetSampleRate);
  QV_RESOLVE(WavpackUnpackSamples);
  QV_RESOLVE(WavpackGetMode);
  QV_RESOLVE(WavpackCloseFile);
#undef QV_RESOLVE
  return ok;
}

int ContainerBits(int bits)
{
  if (bits == 12)
    return 16;
  if (bits == 20)
    return 24;
  return bits;
}

// Unpacked values as float samples, by the file's bit width. Values are
// right-aligned in the width of the container: 12 bits arrive as 16-bit
// values, 20 bits as 24-bit ones. Other widths convert nothing.
void Convert(const int32_t* in, float* out, size_t count, int bits, bool isFloat)
{
  switch (bits) {
  case 8:
    for (size_t i = 0; i < count; ++i)
      out[i] = static_cast<float>(in[i] / 128.0);
    break;
  case 12:
  case 16:
    for (size_t i = 0; i < count; ++i)
      out[i] = static_cast<float>(in[i] / 32767.5);
    break;
  case 20:
  case 24:
    for (size_t i = 0; i < count; ++i)
      out[i] = static_cast<float>(in[i] / 32767.5 / 256.0);
    break;
  case 32:
    if (isFloat) {
      std::memcpy(out, in, count * sizeof(float));  // the values' bits are the floats
      break;
    }
    for (size_t i = 0; i < count; ++i)
      out[i] = static_cast<float>(in[i] / 32767.5 / 32767.5 / 2.0);
    break;
  default:
    break;
  }
}

}  // namespace

int CWavPackReader::Load(const char* path, CWave* wave)
{
  if (!wave || !path)
    return kNoContainer;
  platform::CDynamicLibrary library;
  WavPackApi api{};
  if (!library.Open(kLibraryName)) {
    platform::Trace("%s", library.GetError().c_str());
    return kLibraryMissing;
  }
  if (!ResolveApi(library, api))
    return kLibraryMissing;
  api.WavpackGetLibraryVersion();

  // The library opens the path itself and would wait forever on a FIFO.
  int64_t fileBytes = -1;
  {
    waveio::FilePtr probe = waveio::OpenForReading(path);
    if (!probe)
      return kNotOpened;
    fileBytes = platform::BytesLeft(probe.get());
  }
  char error[kErrorTextBytes + 1] = {};
  WavpackContext* context = api.WavpackOpenFileInput(path, error, 0, 0);
  if (!context) {
    platform::Trace("%s: %s", kLibraryName, error);
    return kNotOpened;
  }
  const int bits = api.WavpackGetBitsPerSample(context);
  const uint32_t frames = api.WavpackGetNumSamples(context);
  const int channels = api.WavpackGetNumChannels(context);
  const uint32_t rate = api.WavpackGetSampleRate(context);
  const bool isFloat = (api.WavpackGetMode(context) & kModeFloat) != 0;

  // A length the library does not know or the container cannot hold is
  // refused rather than taken as a huge count. Any other is the first
  // block's header speaking: a hint for the first block only.
  if (frames == kUnknownLength || frames > static_cast<uint32_t>(CWave::kMaxFrames) || rate > INT32_MAX ||
      !wave->Create(static_cast<int>(rate), channels, ContainerBits(bits),
                    static_cast<int>(waveio::FirstBlockFrames(frames, fileBytes)), 1)) {
    api.WavpackCloseFile(context);
    return kNoContainer;
  }

  int32_t block[kBlockValues];
  const auto framesPerBlock = static_cast<uint32_t>(kBlockValues / channels);
  int64_t done = 0;
  for (;;) {
    uint32_t unpacked = api.WavpackUnpackSamples(context, block, framesPerBlock);
    if (unpacked == 0)
      break;
    if (unpacked > framesPerBlock)
      unpacked = framesPerBlock;
    if (m_Progress && frames > 0)
      m_Progress.Report(static_cast<float>(static_cast<double>(done) / static_cast<double>(frames)));
    const int64_t stored = std::min<int64_t>(unpacked, frames - done);
    if (stored <= 0)
      break;
    if (!waveio::GrowToHold(*wave, done + stored)) {
      platform::Trace("%s: no memory for %lld frames; reading stops", kLibraryName,
                      static_cast<long long>(done + stored));
      break;
    }
    Convert(block, wave->m_pSamples + done * channels, static_cast<size_t>(stored * channels), bits, isFloat);
    done += stored;
  }
  waveio::CutToDecoded(*wave, done);

  if (isFloat)
    wave->SetFormatTag(CFmtChunk::kTagFloat);
  wave->SetFileName(path);
  api.WavpackCloseFile(context);
  return kOk;
}
