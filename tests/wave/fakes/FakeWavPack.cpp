// A stand-in for libwavpack with the functions the WavPack reader resolves.
// Its file has the format set through FakeWavPackSetFile and unpacks the
// values 1, 2, 3 ... (more frames than it announces when asked to); it
// counts opened and closed contexts.

#include <cstdint>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Context {
  uint32_t unpacked;
};

Context g_Context;
int g_nBits = 16;
int g_nChannels = 2;
uint32_t g_nFrames = 100;
uint32_t g_nActualFrames = 100;
int g_nMode = 0;
int g_nOpens = 0;
int g_nCloses = 0;

}  // namespace

FAKE_EXPORT void FakeWavPackSetFile(int bits, int channels, uint32_t frames, uint32_t actualFrames, int mode)
{
  g_nBits = bits;
  g_nChannels = channels;
  g_nFrames = frames;
  g_nActualFrames = actualFrames;
  g_nMode = mode;
  g_nOpens = 0;
  g_nCloses = 0;
}

FAKE_EXPORT int FakeWavPackOpens()
{
  return g_nOpens;
}
FAKE_EXPORT int FakeWavPackCloses()
{
  return g_nCloses;
}

FAKE_EXPORT uint32_t WavpackGetLibraryVersion()
{
  return 0x050600;
}

FAKE_EXPORT void* WavpackOpenFileInput(const char*, char*, int, int)
{
  ++g_nOpens;
  g_Context.unpacked = 0;
  return &g_Context;
}

FAKE_EXPORT uint32_t WavpackGetNumSamples(void*)
{
  return g_nFrames;
}
FAKE_EXPORT int WavpackGetBitsPerSample(void*)
{
  return g_nBits;
}
FAKE_EXPORT int WavpackGetNumChannels(void*)
{
  return g_nChannels;
}
FAKE_EXPORT uint32_t WavpackGetSampleRate(void*)
{
  return 48000;
}
FAKE_EXPORT int WavpackGetMode(void*)
{
  return g_nMode;
}

FAKE_EXPORT uint32_t WavpackUnpackSamples(void* context, int32_t* buffer, uint32_t frames)
{
  auto* c = static_cast<Context*>(context);
  uint32_t n = g_nActualFrames - c->unpacked;
  if (n > frames)
    n = frames;
  for (uint32_t i = 0; i < n * static_cast<uint32_t>(g_nChannels); ++i)
    buffer[i] = static_cast<int32_t>(c->unpacked * g_nChannels + i + 1);
  c->unpacked += n;
  return n;
}

FAKE_EXPORT void* WavpackCloseFile(void*)
{
  ++g_nCloses;
  return nullptr;
}
