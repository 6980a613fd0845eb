#pragma once

// CWavPackReader: fills a CWave from a WavPack file through libwavpack,
// which is loaded for each read and unloaded afterwards. Integer files of
// 8, 12, 16, 20, 24 and 32 bits and 32-bit float files are read; 12 bits
// become a 16-bit sound and 20 bits a 24-bit one.
//
// Thread: any (one object per thread).

#include "platform/Progress.h"

class CWave;

class CWavPackReader {
public:
  static constexpr const char* kLibraryName = "libwavpack.so.1";
  // The document's messages for kLibraryMissing and kNotOpened.
  static constexpr const char* kLibraryMissingText = "Unable to find libwavpack.so.1";
  static constexpr const char* kNotOpenedText = "Unable to load libwavpack.so.1";

  // Results of Load.
  static constexpr int kOk = 0;
  static constexpr int kLibraryMissing = -1;  // not loadable, or a function missing
  static constexpr int kNotOpened = -3;       // the library cannot open the file
  static constexpr int kNoContainer = -4;     // no container, or it cannot be created

  CWavPackReader() = default;
  ~CWavPackReader() = default;
  CWavPackReader(const CWavPackReader&) = delete;
  CWavPackReader& operator=(const CWavPackReader&) = delete;

  // Reports the fraction of frames read before each block.
  int Load(const char* path, CWave* wave);

  // --- Fields ---------------------------------------------------------
  ProgressCallback m_Progress;
};
