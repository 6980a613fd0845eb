#pragma once

// CMP3Decoder: turns an MPEG audio file (layers I, II and III) into a CWave
// through libmad's synchronous decoder. The whole file is read into memory,
// an ID3v2 tag is skipped and the frame headers are walked to size the
// container; libmad then decodes the frames and each decoded block is
// converted to floats. Bad frames are skipped.
//
// When the first frame is the encoder's information frame (Xing or Info with
// the LAME extension), it is not decoded as audio, and the encoder delay
// plus libmad's own delay at the start and the recorded padding at the end
// are dropped: a file encoded from N frames opens as exactly those N frames,
// aligned with the source. Without such a frame every decoded sample is kept.
//
// Every decode reports to its own object (libmad's callback data), so a
// document load and the batch processor can decode at the same time.
// Thread: any (one object per thread).

#include <cstdint>
#include <memory>

#include "platform/Progress.h"

class CWave;
struct mad_pcm;

class CMP3Decoder {
public:
  // Zero bytes after the file's last byte, so that libmad decodes the last
  // frame too (libmad's MAD_BUFFER_GUARD).
  static constexpr uint32_t kGuardBytes = 8;
  // The largest file read: the input length is 32 bits with the guard.
  static constexpr uint64_t kMaxFileBytes = UINT32_MAX - kGuardBytes;

  CMP3Decoder() = default;
  ~CMP3Decoder();
  CMP3Decoder(const CMP3Decoder&) = delete;
  CMP3Decoder& operator=(const CMP3Decoder&) = delete;

  // 0 on success; -1 without a container, when the file cannot be read,
  // the container cannot be created, or nothing decoded (the container then
  // holds the estimated frames, silent). Reports written / frame count after
  // each decoded block; clears the progress callback at the end.
  int Decode(const char* path, CWave* wave);

  // The whole file followed by kGuardBytes zero bytes, or null (size 0)
  // when it cannot be opened, read or allocated, or is larger than
  // kMaxFileBytes. size excludes the guard.
  static std::unique_ptr<uint8_t[]> LoadFile(const char* path, uint32_t& size);
  // The size of an ID3v2 tag at the start of the buffer (header included),
  // at most size; 0 when there is none (major version 2, 3 or 4).
  static void SkipId3v2(const uint8_t* buffer, uint32_t size, uint32_t& tagSize);
  // The frames a file of that many bytes holds read as 128 kbit/s at
  // 44100 Hz: the container's size when the scan finds no frame.
  static int64_t EstimateFrames(uint64_t fileBytes);
  // Walks the frame headers after the tag: the frames per channel they
  // hold, the rate of the last one and 2 channels when any frame is not
  // mono. Starts from 0 samples, 44100 Hz, 1 channel.
  static void ScanFrames(const uint8_t* buffer, uint32_t size, int64_t& totalSamples, int& rate,
                         int& channels, uint32_t& tagSize);

  // The decoder's delay in samples: the synthesis filter bank's output
  // lags its input by 529 samples in libmad as in every decoder.
  static constexpr int kDecoderDelay = 529;

  // What the information frame says about the samples around the sound.
  struct EncoderInfo {
    uint32_t nFrameBytes = 0;   // the information frame's length
    int nSamplesPerFrame = 0;   // 1152 (MPEG-1) or 576 (MPEG-2 and 2.5)
    int nDelay = 0;             // encoder delay at the start, 0-4095
    int nPadding = 0;           // padding at the end, 0-4095
  };
  // Reads the information frame whose header is at pos: true only for a
  // layer III frame holding a Xing or Info tag followed by the LAME
  // extension (its encoder field starting "LAME", "Lavc" or "Lavf"), all
  // inside the frame and the buffer.
  static bool ReadEncoderInfo(const uint8_t* buffer, uint32_t size, uint64_t pos, EncoderInfo& info);

  // --- Fields ---------------------------------------------------------
  CWave* m_pWave = nullptr;  // the container of the decode running
  int32_t m_nWritten = 0;    // frames written so far
  int32_t m_nSkip = 0;       // decoded frames still to drop at the start
  int64_t m_nLimit = -1;     // frames to keep at most; -1 keeps all
  ProgressCallback m_Progress;

private:
  friend struct Mp3DecodeCallbacks;
  // One decoded block into the container; false stops the decode.
  bool Output(const mad_pcm& pcm);
};
