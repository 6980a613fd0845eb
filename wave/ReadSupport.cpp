#include "wave/ReadSupport.h"

#include <algorithm>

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
  const int64_t availableBits = availableBytes * 8;
  int64_t frames = availableBits / frameBits;
  if (availableBits % frameBits != 0)
    ++frames;
  return std::min({declaredFrames, frames, CWave::kMaxFrames});
}

}  // namespace waveio
