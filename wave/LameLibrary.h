#pragma once

// The MP3 encoder library, libmp3lame, loaded at run time. Its functions are
// resolved into one table when it is loaded; a missing function fails the
// load, never a later call. On top of the table sits the chunked stream
// interface the MP3 encoder works with: a stream is initialised from a
// configuration record and reports how many frames each chunk holds and how
// large an output buffer must be; chunks of interleaved signed 16-bit samples
// are encoded one by one; the stream is flushed, its info frame rewritten at
// the start of the output, and closed.
//
// The library is unloaded when the object is destroyed. Thread: any (one
// object per encode).

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/DynamicLibrary.h"

// Results of the stream calls.
enum BeResult : uint32_t {
  kBeOk = 0,
  kBeInvalidFormat = 1,            // not a LAME configuration record
  kBeInvalidFormatParameters = 2,  // the library refused the settings
  kBeInvalidHandle = 4,
  kBeBufferTooSmall = 5,
  kBeEncodingFailed = 6,
};

// Channel modes of the configuration record.
enum BeMode : int32_t {
  kBeModeStereo = 0,
  kBeModeJointStereo = 1,
  kBeModeDualChannel = 2,
  kBeModeMono = 3,
};

// The configuration of one stream. Only constant bit rate streams are
// supported: a record asking for VBR is refused with
// kBeInvalidFormatParameters, and the VBR fields and the maximum bit rate
// are not used. The library has no setting for the MPEG version or the
// psychoacoustic model: the version follows the output rate it picks (MPEG-1
// from 32 kHz up, MPEG-2 below).
struct BeConfig {
  static constexpr uint32_t kConfigLame = 256;
  static constexpr int32_t kPresetHighQuality = 2;

  uint32_t dwConfig = kConfigLame;
  uint32_t dwStructVersion = 1;
  uint32_t dwStructSize = 331;
  uint32_t dwSampleRate = 0;    // input rate
  uint32_t dwReSampleRate = 0;  // output rate, 0: the library decides
  int32_t nMode = kBeModeJointStereo;
  uint32_t dwBitrate = 128;  // kbit/s
  uint32_t dwMaxBitrate = 0;
  int32_t nPreset = kPresetHighQuality;
  uint32_t dwMpegVersion = 1;
  uint32_t dwPsyModel = 0;
  uint32_t dwEmphasis = 0;
  bool bPrivate = false;
  bool bCRC = false;
  bool bCopyright = false;
  bool bOriginal = true;
  bool bWriteVBRHeader = false;  // the info frame that records delay and padding
  bool bEnableVBR = false;
  int32_t nVBRQuality = 0;
  uint32_t dwVbrAbr_bps = 0;
  int32_t nVbrMethod = 0;
  bool bNoRes = true;  // no bit reservoir
  bool bStrictIso = false;
  // Explicit quality: low byte the value, high byte its complement;
  // anything else leaves the quality to the preset.
  uint16_t nQuality = 0;
};

struct BeVersionInfo {
  std::string strLibrary;  // the library's own version text
};

// One open encoder stream; opaque to callers.
struct BeStream;

// libmp3lame's state, opaque.
struct LameGlobalFlags;

// The functions of libmp3lame this program calls, as the library exports
// them (int is the library's int, the settings take plain ints).
struct LameFunctions {
  const char* (*get_lame_version)();
  LameGlobalFlags* (*lame_init)();
  int (*lame_init_params)(LameGlobalFlags*);
  int (*lame_close)(LameGlobalFlags*);
  int (*lame_set_in_samplerate)(LameGlobalFlags*, int);
  int (*lame_set_out_samplerate)(LameGlobalFlags*, int);
  int (*lame_set_num_channels)(LameGlobalFlags*, int);
  int (*lame_set_mode)(LameGlobalFlags*, int);
  int (*lame_set_brate)(LameGlobalFlags*, int);
  int (*lame_set_quality)(LameGlobalFlags*, int);
  int (*lame_set_VBR)(LameGlobalFlags*, int);
  int (*lame_set_bWriteVbrTag)(LameGlobalFlags*, int);
  int (*lame_set_copyright)(LameGlobalFlags*, int);
  int (*lame_set_original)(LameGlobalFlags*, int);
  int (*lame_set_error_protection)(LameGlobalFlags*, int);
  int (*lame_set_extension)(LameGlobalFlags*, int);
  int (*lame_set_emphasis)(LameGlobalFlags*, int);
  int (*lame_set_strict_ISO)(LameGlobalFlags*, int);
  int (*lame_set_disable_reservoir)(LameGlobalFlags*, int);
  int (*lame_get_framesize)(const LameGlobalFlags*);
  int (*lame_encode_buffer)(LameGlobalFlags*, const short*, const short*, int, unsigned char*, int);
  int (*lame_encode_buffer_interleaved)(LameGlobalFlags*, short*, int, unsigned char*, int);
  int (*lame_encode_flush)(LameGlobalFlags*, unsigned char*, int);
  size_t (*lame_get_lametag_frame)(const LameGlobalFlags*, unsigned char*, size_t);
};

class CLameLibrary {
public:
  static constexpr const char* kLibraryName = "libmp3lame.so.0";

  CLameLibrary() = default;
  ~CLameLibrary() = default;
  CLameLibrary(const CLameLibrary&) = delete;
  CLameLibrary& operator=(const CLameLibrary&) = delete;

  // Loads the library and resolves every function: 0, -1 when it cannot be
  // loaded, -5 when a function is missing (the library is then unloaded).
  int Load();
  bool IsLoaded() const { return m_Library.IsOpen(); }
  void Unload();

  void BeVersion(BeVersionInfo& version) const;
  // framesPerChunk: frames each BeEncodeChunk call takes at most;
  // outputBytes: the output buffer every call of the stream needs.
  BeResult BeInitStream(const BeConfig& config, uint32_t& framesPerChunk, uint32_t& outputBytes,
                        BeStream*& stream) const;
  // samples: interleaved 16-bit values, a multiple of the channel count and
  // at most framesPerChunk frames; output holds outputBytes bytes.
  BeResult BeEncodeChunk(BeStream* stream, uint32_t samples, const int16_t* input, uint8_t* output,
                         uint32_t& written) const;
  // Encodes what the library still holds.
  BeResult BeDeinitStream(BeStream* stream, uint8_t* output, uint32_t& written) const;
  // Rewrites the info frame at the start of fp, which holds the stream's
  // whole output from offset 0 (only when the configuration asked for it;
  // otherwise nothing is written). Call after BeDeinitStream and before
  // BeCloseStream. The position of fp is kept.
  BeResult BeWriteVBRHeader(BeStream* stream, FILE* fp) const;
  // Frees the stream; stream may be null.
  void BeCloseStream(BeStream* stream) const;

private:
  platform::CDynamicLibrary m_Library;
  LameFunctions m_Api = {};  // valid while the library is loaded
};
