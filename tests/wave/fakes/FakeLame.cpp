// A stand-in for libmp3lame with the functions the MP3 encoder resolves. It
// records the frame count of every encode call, can be told to fail the
// encode call of one chunk, and writes one output byte per frame.

#include <cstddef>
#include <cstring>
#include <vector>

// Keeps one pretend encoder in globals, so a test can let the real caller drive the lame_
// functions and then read back what arrived. Setters store into one shared settings record, and
// both encode entry points append their samples before passing the frame count to Encode. The
// handle arguments are ignored. FakeLameReset clears the call log but leaves the settings, which
// lame_init puts back to their defaults.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The fields starting at -1 let a test tell a setting that was never made from one set to 0.
struct Flags {
  int channels = 2;
  int rate = 0;
  int bitrate = 0;
  int mode = -1;
  int quality = -1;
  int noReservoir = -1;
  int original = -1;
  int infoTag = -1;
};

Flags g_Flags;
bool g_bOpen = false;
// Counted from 0 over the encode calls; -1 matches none.
int g_nFailAt = -1;
std::vector<int> g_Frames;
std::vector<short> g_Samples;  // every sample passed, in order
int g_nCloses = 0;

}  // namespace

FAKE_EXPORT void FakeLameReset(int failAt)
{
  // Clearing the frame log below also restarts the call numbering, because Encode takes its index
  // from the log's size: with failAt 2 the third encode call after this fails.
  g_nFailAt = failAt;
  g_Frames.clear();
  g_Samples.clear();
  g_nCloses = 0;
}

FAKE_EXPORT int FakeLameCalls()
{
  return static_cast<int>(g_Frames.size());
}
FAKE_EXPORT int FakeLameFramesOfCall(int i)
{
  return g_Frames[static_cast<size_t>(i)];
}
FAKE_EXPORT int FakeLameCloses()
{
  return g_nCloses;
}
FAKE_EXPORT int FakeLameSampleCount()
{
  return static_cast<int>(g_Samples.size());
}
FAKE_EXPORT int FakeLameSample(int i)
{
  return g_Samples[static_cast<size_t>(i)];
}
// Settings of the last stream: 0 rate, 1 bit rate, 2 mode, 3 quality, 4 no
// reservoir, 5 original, 6 info tag, 7 channels.
FAKE_EXPORT int FakeLameSetting(int which)
{
  const int values[] = {g_Flags.rate,        g_Flags.bitrate,  g_Flags.mode,    g_Flags.quality,
                        g_Flags.noReservoir, g_Flags.original, g_Flags.infoTag, g_Flags.channels};
  return values[which];
}

FAKE_EXPORT const char* get_lame_version()
{
  return "fake";
}

FAKE_EXPORT void* lame_init()
{
  g_Flags = Flags{};
  g_bOpen = true;
  // The handle points at a static, so there is nothing to free, and the settings stay readable
  // after lame_close until the next lame_init.
  return &g_Flags;
}

FAKE_EXPORT int lame_init_params(void*)
{
  return 0;
}

FAKE_EXPORT int lame_close(void*)
{
  g_bOpen = false;
  ++g_nCloses;
  return 0;
}

FAKE_EXPORT int lame_set_in_samplerate(void*, int v)
{
  // The comma stores the value and then returns 0 for success; the other storing setters work the
  // same way.
  return g_Flags.rate = v, 0;
}
FAKE_EXPORT int lame_set_out_samplerate(void*, int)
{
  return 0;
}
FAKE_EXPORT int lame_set_num_channels(void*, int v)
{
  return g_Flags.channels = v, 0;
}
FAKE_EXPORT int lame_set_mode(void*, int v)
{
  return g_Flags.mode = v, 0;
}
FAKE_EXPORT int lame_set_brate(void*, int v)
{
  return g_Flags.bitrate = v, 0;
}
FAKE_EXPORT int lame_set_quality(void*, int v)
{
  return g_Flags.quality = v, 0;
}
FAKE_EXPORT int lame_set_VBR(void*, int)
{
  return 0;
}
FAKE_EXPORT int lame_set_bWriteVbrTag(void*, int v)
{
  return g_Flags.infoTag = v, 0;
}
FAKE_EXPORT int lame_set_copyright(void*, int)
{
  return 0;
}
FAKE_EXPORT int lame_set_original(void*, int v)
{
  return g_Flags.original = v, 0;
}
FAKE_EXPORT int lame_set_error_protection(void*, int)
{
  return 0;
}
FAKE_EXPORT int lame_set_extension(void*, int)
{
  return 0;
}
FAKE_EXPORT int lame_set_emphasis(void*, int)
{
  return 0;
}
FAKE_EXPORT int lame_set_strict_ISO(void*, int)
{
  return 0;
}
FAKE_EXPORT int lame_set_disable_reservoir(void*, int v)
{
  return g_Flags.noReservoir = v, 0;
}
FAKE_EXPORT int lame_get_framesize(const void*)
{
  return 1152;
}

namespace {

int Encode(int frames, unsigned char* out, int size)
{
  // Taken before the push, so the first call is 0. A call that fails below is still logged.
  const int call = static_cast<int>(g_Frames.size());
  g_Frames.push_back(frames);
  if (call == g_nFailAt)
    return -3;
  if (frames > size)
    return -1;
  std::memset(out, 0xA5, static_cast<size_t>(frames));
  return frames;
}

}  // namespace

FAKE_EXPORT int lame_encode_buffer(void*, const short* left, const short*, int frames, unsigned char* out,
                                   int size)
{
  // One sample per frame, from the left buffer only; the interleaved form adds two per frame.
  g_Samples.insert(g_Samples.end(), left, left + frames);
  return Encode(frames, out, size);
}

FAKE_EXPORT int lame_encode_buffer_interleaved(void*, short* pcm, int frames, unsigned char* out, int size)
{
  g_Samples.insert(g_Samples.end(), pcm, pcm + 2 * frames);
  return Encode(frames, out, size);
}

FAKE_EXPORT int lame_encode_flush(void*, unsigned char* out, int size)
{
  if (size < 4)
    return -1;
  std::memcpy(out, "TAIL", 4);
  return 4;
}

FAKE_EXPORT size_t lame_get_lametag_frame(const void*, unsigned char* out, size_t size)
{
  // The needed size is returned even when nothing was written, so a caller can compare it with its
  // buffer.
  if (size >= 4)
    std::memcpy(out, "HEAD", 4);
  return 4;
}
