#pragma once

// COggVorbisReader: fills a CWave from an Ogg Vorbis file through
// libvorbisfile, which is loaded for each read and unloaded afterwards. The
// samples arrive as signed 16-bit values; chained streams take the format
// of their first link.
//
// Thread: any (one object per thread).

#include "platform/Progress.h"

class CWave;

class COggVorbisReader {
public:
  static constexpr const char* kLibraryName = "libvorbisfile.so.3";
  // The document's messages for kLibraryMissing and kNotOggVorbis.
  static constexpr const char* kLibraryMissingText = "Unable to find libvorbisfile.so.3";
  static constexpr const char* kNotOggVorbisText = "Unable to load libvorbisfile.so.3";

  // Results of Read.
  static constexpr int kOk = 0;
  static constexpr int kLibraryMissing = -1;  // not loadable, or a function missing
  static constexpr int kFileNotOpened = -2;
  static constexpr int kNotOggVorbis = -3;
  static constexpr int kNoContainer = -4;  // no container, or it cannot be created

  COggVorbisReader() = default;
  ~COggVorbisReader();
  COggVorbisReader(const COggVorbisReader&) = delete;
  COggVorbisReader& operator=(const COggVorbisReader&) = delete;

  // Reports the fraction of frames decoded after each block.
  int Read(const char* path, CWave* wave);

  // --- Fields ---------------------------------------------------------
  ProgressCallback m_Progress;
};
