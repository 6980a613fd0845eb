#pragma once

// CMP3Encoder: writes a mono or stereo CWave as a constant bit rate MP3 file
// through the encoder library, which is loaded for each encode and unloaded
// afterwards. The file is written to a temporary file beside the target and
// renamed over it only when everything succeeded, so a failed export leaves
// an existing file untouched.
//
// Thread: any (one object per thread; the document's export and the batch
// processor each have their own).

#include <cstdint>

#include "platform/Progress.h"

class CWave;

class CMP3Encoder {
public:
  static constexpr int kMinBitrate = 20;
  static constexpr int kMaxBitrate = 320;

  // Results of Encode.
  static constexpr int kOk = 0;
  static constexpr int kLibraryMissing = -1;
  static constexpr int kFileNotCreated = -2;
  static constexpr int kEntryPointMissing = -5;
  static constexpr int kFailed = -6;

  CMP3Encoder() = default;
  ~CMP3Encoder();
  CMP3Encoder(const CMP3Encoder&) = delete;
  CMP3Encoder& operator=(const CMP3Encoder&) = delete;

  // Accepted when kMinBitrate <= kbps <= kMaxBitrate, otherwise ignored.
  void SetBitrate(int kbps);
  int GetBitrate() const { return static_cast<int>(m_nBitrate); }

  // 0, or kLibraryMissing, kFileNotCreated, kEntryPointMissing, kFailed (no
  // container, more than two channels, the library refused the stream, out
  // of memory, an encoding or writing error). Reports the fraction of
  // chunks done before each chunk; clears the progress callback at the end.
  int Encode(const char* path, CWave* wave);

  // --- Fields ---------------------------------------------------------
  uint32_t m_nBitrate = 128;  // kbit/s
  ProgressCallback m_Progress;
};
