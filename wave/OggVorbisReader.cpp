#include "wave/OggVorbisReader.h"

#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/DynamicLibrary.h"
#include "platform/Endian.h"
#include "platform/RegularFile.h"
#include "platform/Trace.h"
#include "wave/ReadSupport.h"
#include "wave/Wave.h"

namespace {

// The parts of libvorbisfile's interface this reader uses, laid out as the
// library's ABI defines them.

// ov_callbacks: four function pointers, passed by value.
struct OvCallbacks {
  size_t (*read)(void* buffer, size_t size, size_t count, void* source);
  int (*seek)(void* source, int64_t offset, int origin);
  int (*close)(void* source);
  long (*tell)(void* source);
};

// The leading fields of vorbis_info (the rest is not read).
struct VorbisInfoHead {
  int version;
  int channels;
  long rate;
};

// OggVorbis_File is the caller's memory, filled by the library: 944 bytes
// with 8-byte alignment on LP64 (the ogg sync, stream and vorbis DSP and
// block states are embedded in it). The block reserved here is over four
// times that.
constexpr size_t kOggVorbisFileAbiSize = 944;
struct alignas(16) OggVorbisFileBlock {
  unsigned char bytes[4096];
};
static_assert(sizeof(OggVorbisFileBlock) >= 4 * kOggVorbisFileAbiSize);

struct VorbisFileApi {
  int (*ov_open_callbacks)(void* source, OggVorbisFileBlock* vf, const char* initial, long initialBytes,
                           OvCallbacks callbacks);
  void* (*ov_comment)(OggVorbisFileBlock* vf, int link);
  VorbisInfoHead* (*ov_info)(OggVorbisFileBlock* vf, int link);
  int64_t (*ov_pcm_total)(OggVorbisFileBlock* vf, int link);
  long (*ov_read)(OggVorbisFileBlock* vf, char* buffer, int length, int bigEndian, int wordBytes,
                  int isSigned, int* section);
  int (*ov_clear)(OggVorbisFileBlock* vf);
};

constexpr long kOvHole = -3;  // a gap in the data: reported once, reading goes on
constexpr int kBlockBytes = 4096;
// A run of gaps this long without any data means the stream makes no
// progress; reading stops there.
constexpr int kMaxConsecutiveHoles = 1024;

bool ResolveApi(const platform::CDynamicLibrary& library, VorbisFileApi& api)
{
  bool ok = true;
#define QV_RESOLVE(fn)                                                                                       \
  if (!library.Resolve(#fn, api.fn)) {                                                                       \
    platform::Trace("%s: missing %s", COggVorbisReader::kLibraryName, #fn);                                  \
    ok = false;                                                                                              \
  }
  QV_RESOLVE(ov_open_callbacks);
  QV_RESOLVE(ov_comment);
  QV_RESOLVE(ov_info);
  QV_RESOLVE(ov_pcm_total);
  QV_RESOLVE(ov_read);
  QV_RESOLVE(ov_clear);
#undef QV_RESOLVE
  return ok;
}

size_t ReadSource(void* buffer, size_t size, size_t count, void* source)
{
  return std::fread(buffer, size, count, static_cast<FILE*>(source));
}

int SeekSource(void* source, int64_t offset, int origin)
{
  if (!source)
    return -1;
  return fseeko(static_cast<FILE*>(source), static_cast<off_t>(offset), origin);
}

long TellSource(void* source)
{
  return std::ftell(static_cast<FILE*>(source));
}

}  // namespace

COggVorbisReader::~COggVorbisReader()
{
  m_Progress = {};
}

int COggVorbisReader::Read(const char* path, CWave* wave)
{
  if (!wave || !path)
    return kNoContainer;
  platform::CDynamicLibrary library;
  VorbisFileApi api{};
  if (!library.Open(kLibraryName)) {
    platform::Trace("%s", library.GetError().c_str());
    return kLibraryMissing;
  }
  if (!ResolveApi(library, api))
    return kLibraryMissing;

  FILE* fp = platform::OpenRegularFile(path);
  if (!fp)
    return kFileNotOpened;
  const int64_t fileBytes = platform::BytesLeft(fp);

  OggVorbisFileBlock state{};
  const OvCallbacks callbacks{ReadSource, SeekSource, nullptr, TellSource};
  if (api.ov_open_callbacks(fp, &state, nullptr, 0, callbacks) < 0) {
    std::fclose(fp);
    return kNotOggVorbis;
  }
  api.ov_comment(&state, -1);
  const VorbisInfoHead* info = api.ov_info(&state, -1);
  const int64_t total = api.ov_pcm_total(&state, -1);
  if (!info) {
    api.ov_clear(&state);
    std::fclose(fp);
    return kNotOggVorbis;
  }
  const int channels = info->channels;
  // The length is the granule position of the last page: a figure the
  // file states, not what decodes. A length the container cannot hold, or
  // the library's error value, is refused rather than cut to its low bits;
  // any other is a hint for the first block only.
  if (total < 0 || total > CWave::kMaxFrames || info->rate <= 0 || info->rate > INT32_MAX ||
      !wave->Create(static_cast<int>(info->rate), channels, 16,
                    static_cast<int>(waveio::FirstBlockFrames(total, fileBytes)), 1)) {
    api.ov_clear(&state);
    std::fclose(fp);
    return kNoContainer;
  }

  char block[kBlockBytes];
  // Never more than the stated length: a later link's extra values are not
  // this sound's.
  const int64_t capacity = total * channels;
  int64_t stored = 0;  // values decoded so far
  int holes = 0;
  for (;;) {
    int section = 0;
    const long n = api.ov_read(&state, block, kBlockBytes, 0, 2, 1, &section);
    if (n == 0)
      break;
    if (n < 0) {
      // A gap is skipped; any other error comes back on every call, so the
      // frames decoded so far are what the file gives.
      if (n != kOvHole || ++holes > kMaxConsecutiveHoles) {
        platform::Trace("%s: ov_read gave %ld; reading stops", kLibraryName, n);
        break;
      }
      continue;
    }
    holes = 0;
    const long values = (n > kBlockBytes ? kBlockBytes : n) / 2;
    const int64_t wanted = std::min<int64_t>(stored + values, capacity);
    if (!waveio::GrowToHold(*wave, (wanted + channels - 1) / channels)) {
      platform::Trace("%s: no memory for %lld frames; reading stops", kLibraryName,
                      static_cast<long long>(wanted / channels));
      break;
    }
    for (long i = 0; i < values; ++i, ++stored) {
      if (stored < capacity) {
        const auto lo = static_cast<uint8_t>(block[2 * i]);
        const auto hi = static_cast<uint8_t>(block[2 * i + 1]);
        const auto v = static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
        wave->m_pSamples[stored] = static_cast<float>(v / 32767.5);
      }
    }
    if (m_Progress && total > 0)
      m_Progress.Report(static_cast<float>(
          static_cast<double>(std::min(stored, capacity) / channels) / static_cast<double>(total)));
  }

  // A partial last frame (a cut file) is completed with silence.
  waveio::CutToDecoded(*wave, (std::min(stored, capacity) + channels - 1) / channels);
  wave->SetFileName(path);
  api.ov_clear(&state);
  std::fclose(fp);
  return kOk;
}
