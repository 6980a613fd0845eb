#pragma once

// Small helpers shared by the audio file readers: owning stream handles,
// probes of a file's first bytes and the bound on how many frames a
// sample block really holds.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/RegularFile.h"

class CWave;

namespace waveio {

struct FileCloser {
  void operator()(FILE* fp) const { std::fclose(fp); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Opens path for reading in untranslated mode; null when it cannot or
// when it is not a regular file (opening never blocks).
inline FilePtr OpenForReading(const char* path)
{
  return FilePtr(platform::OpenRegularFile(path));
}

inline bool IsId(const char* id, const char* name)
{
  return std::memcmp(id, name, 4) == 0;
}

// Reads the first n bytes of the file at path; false when it cannot be
// opened or is shorter.
bool ReadHead(const char* path, uint8_t* out, size_t n);

// The frames of frameBits bits each (all channels) that a sample block
// declared to hold declaredFrames really holds when only availableBytes of
// it are in the file: the declared count when the bytes are all there;
// for a truncated block the frames present, a partial last frame counted
// (the readers complete it with silence). Never more than a container can
// hold.
int64_t FramesPresent(int64_t declaredFrames, int64_t availableBytes, int64_t frameBits);

// Decoders of files that state their length (a last granule position, a
// header's sample count) take that figure as a hint only: the block starts
// at the stated length or at what the file's bytes plausibly decode to,
// whichever is smaller, grows with what really decodes and is cut to it at
// the end. A file of a few hundred bytes claiming hours then costs what it
// decodes to, not the hours.
constexpr int64_t kFramesPerFileByteGuess = 64;
// The frames to create the block with; never more than a container holds.
int64_t FirstBlockFrames(int64_t statedFrames, int64_t fileBytes);
// Makes the sound at least frames long, growing it by at least half its
// length (new frames zero); false when the container cannot hold it.
bool GrowToHold(CWave& wave, int64_t frames);
// Cuts the sound to its first frames frames (those decoded) and frees the
// rest of its block.
void CutToDecoded(CWave& wave, int64_t frames);

// Faults the pages of a freshly allocated sample block in on two helper
// threads while the caller fills it from the front: the kernel's work of
// providing an hour of fresh memory then runs beside the decoding instead
// of inside it. The helpers only ask the kernel to map pages
// (MADV_POPULATE_WRITE), which never changes their contents, and they are
// joined by the destructor. Small blocks, and systems without the call,
// get nothing.
class CPagePopulator {
public:
  CPagePopulator(void* block, size_t bytes);
  ~CPagePopulator();
  CPagePopulator(const CPagePopulator&) = delete;
  CPagePopulator& operator=(const CPagePopulator&) = delete;

private:
  struct State;
  std::unique_ptr<State> m_pState;
};

} // namespace waveio
