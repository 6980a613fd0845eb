// A stand-in for libvorbisfile with the functions the Ogg Vorbis reader
// resolves. Its ov_read follows a script set through FakeVorbisSetScript,
// and it counts how often the reader opens and clears a stream.

#include <cstdint>
#include <cstring>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Info {
  int version;
  int channels;
  long rate;
  long upper, nominal, lower, window;
  void* setup;
};

Info g_Info{0, 2, 44100, 0, 0, 0, 0, nullptr};
int64_t g_nTotal = 1000;
const long* g_pScript = nullptr;  // ov_read results, ending with 0
long g_nRepeat = 0;               // when the script is null: returned forever
int g_nStep = 0;
int g_nReads = 0;
int g_nClears = 0;
int g_nOpens = 0;

}  // namespace

FAKE_EXPORT void FakeVorbisSetScript(int channels, int64_t total, const long* script, long repeat)
{
  g_Info.channels = channels;
  g_nTotal = total;
  g_pScript = script;
  g_nRepeat = repeat;
  g_nStep = 0;
  g_nReads = 0;
  g_nClears = 0;
  g_nOpens = 0;
}

FAKE_EXPORT int FakeVorbisReads()
{
  return g_nReads;
}
FAKE_EXPORT int FakeVorbisClears()
{
  return g_nClears;
}
FAKE_EXPORT int FakeVorbisOpens()
{
  return g_nOpens;
}

struct Callbacks {
  void* read;
  void* seek;
  void* close;
  void* tell;
};

FAKE_EXPORT int ov_open_callbacks(void*, void* vf, const char*, long, Callbacks)
{
  std::memset(vf, 0x5A, 944);  // the library's state fills the caller's block
  ++g_nOpens;
  return 0;
}

FAKE_EXPORT void* ov_comment(void*, int)
{
  return nullptr;
}
FAKE_EXPORT void* ov_info(void*, int)
{
  return &g_Info;
}
FAKE_EXPORT int64_t ov_pcm_total(void*, int)
{
  return g_nTotal;
}

// Values 1, 2, 3 ... as little-endian 16-bit words.
FAKE_EXPORT long ov_read(void*, char* buffer, int length, int, int, int, int* section)
{
  ++g_nReads;
  *section = 0;
  long n = g_pScript ? g_pScript[g_nStep++] : g_nRepeat;
  if (n > length)
    n = length;
  for (long i = 0; i + 1 < n; i += 2) {
    const int v = static_cast<int>(i / 2 + 1);
    buffer[i] = static_cast<char>(v & 0xFF);
    buffer[i + 1] = static_cast<char>(v >> 8);
  }
  return n;
}

FAKE_EXPORT int ov_clear(void*)
{
  ++g_nClears;
  return 0;
}
