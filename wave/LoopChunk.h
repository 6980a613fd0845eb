#pragma once

// The loop list of a sound: the sampler header of the WAV "smpl" chunk and
// up to ten loops. The editor's own commands use loop 0 only; further loops
// arrive from files and are kept, moved with edits and written back.

#include <cstdint>
#include <cstdio>

struct SampleLoop {
  uint32_t dwIdentifier = 0;
  uint32_t dwType = 0;
  uint32_t dwStart = 0;  // frame
  uint32_t dwEnd = 0;    // frame, inclusive
  uint32_t dwFraction = 0;
  uint32_t dwPlayCount = 0;
};

class CLoopChunk {
public:
  static constexpr int kMaxLoops = 10;

  CLoopChunk() = default;
  ~CLoopChunk();
  CLoopChunk(const CLoopChunk&) = delete;
  CLoopChunk& operator=(const CLoopChunk&) = delete;

  // Frees every loop; the header fields and the unity note stay.
  void Clear();
  bool HasLoops() const { return m_nLoopCount >= 1; }
  int GetLoopCount() const { return m_nLoopCount; }

  void SetLoopStart(int i, int frame);
  void SetLoopEnd(int i, int frame);
  void SetLoop(int i, int start, int end, int type, int playCount);
  void GetLoopRange(int i, int& start, int& end) const;
  void GetFirstLoop(int& start, int& end) const;
  void GetLoop(int i, int& start, int& end, int& type, int& playCount) const;
  // No check: callers keep i below the loop count.
  int GetLoopStart(int i) const { return static_cast<int>(m_pLoops[i]->dwStart); }
  int GetLoopEnd(int i) const { return static_cast<int>(m_pLoops[i]->dwEnd); }

  // Sets loop 0 to [min(a, b), max(a, b)], creating it (unity note 60) when
  // there is none. False only when the record cannot be allocated.
  bool SetSingleLoop(int a, int b);

  void CopyTo(CLoopChunk& destination) const;
  void CopyRangeTo(CLoopChunk& destination, int a, int b) const;

  // Keeps loop 0 in step with the removal of frames min(a, b)..max(a, b).
  void AdjustForDelete(int a, int b);
  // Every start and end becomes trunc(value / ratio).
  void Scale(double ratio);
  // Every start and end above last becomes last.
  void ClampToFrame(int last);
  // Loop starts and ends after frame at move up by n (insertions).
  void ShiftAfter(int at, int n);
  // Every loop start and end moves up by offset.
  void Offset(int offset);

  // Reads a "smpl" chunk after its id: the size, then exactly that body and
  // its pad byte, whatever the counts inside say. The loops kept are those
  // the body really holds, at most ten. False when the stream ends inside
  // the chunk.
  bool ReadSmpl(FILE* fp);
  // Writes the chunk; returns the bytes written, 0 when there is no loop.
  // Write errors show in ferror(fp).
  int WriteSmpl(FILE* fp) const;

  uint32_t m_dwManufacturer = 0;
  uint32_t m_dwProduct = 0;
  uint32_t m_dwSamplePeriod = 0;
  uint32_t m_dwPitchFraction = 0;
  uint32_t m_dwSmpteFormat = 0;
  uint32_t m_dwSmpteOffset = 0;
  int32_t m_nLoopCount = 0;
  uint32_t m_dwSamplerData = 0;
  SampleLoop* m_pLoops[kMaxLoops] = {};
  uint32_t m_dwUnityNote = 0;
};
