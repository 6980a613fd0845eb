/*
 * Loads an MPEG audio file into memory, sizes a CWave from its frame headers and lets libmad fill
 * it through callbacks. Decode runs LoadFile, ScanFrames and CWave::Create in that order, because
 * the scan supplies the rate, the channel count and a first length. libmad then takes the bytes
 * from Input and hands each decoded block to Output, which appends at m_nWritten and grows the
 * container when the scan's figures fall short. Surplus frames are deleted at the end, so the
 * scanned length need not be exact.
 */
#include "wave/Mp3Decoder.h"

#include <mad.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <new>

#include "platform/RegularFile.h"
#include "wave/Wave.h"

// The class header does not include mad.h, so its own constant is checked against libmad's here.
static_assert(CMP3Decoder::kGuardBytes == MAD_BUFFER_GUARD);

namespace {

// The MPEG audio header tables: bit rates in kbit/s by index and column
// (MPEG-1 layer I, II, III; MPEG-2/2.5 layer I; MPEG-2/2.5 layers II and
// III), sample rates by index and version column (MPEG-1, MPEG-2, MPEG-2.5).
constexpr int kBitrates[16][5] = {
    {0, 0, 0, 0, 0},           {32, 32, 32, 32, 8},       {64, 48, 40, 48, 16},
    {96, 56, 48, 56, 24},      {128, 64, 56, 64, 32},     {160, 80, 64, 80, 40},
    {192, 96, 80, 96, 48},     {224, 112, 96, 112, 56},   {256, 128, 112, 128, 64},
    {288, 160, 128, 144, 80},  {320, 192, 160, 160, 96},  {352, 224, 192, 176, 112},
    {384, 256, 224, 192, 128}, {416, 320, 256, 224, 144}, {448, 384, 320, 256, 160},
    {0, 0, 0, 0, 0},
};
constexpr int kSampleRates[4][3] = {
    {44100, 22050, 11025},
    {48000, 24000, 12000},
    {32000, 16000, 8000},
    {0, 0, 0},
};

// Values of the two-bit version and layer fields as they stand in the header; the layer codes run
// backwards, and layer code 0 is reserved.
constexpr int kVersionMpeg1 = 3;
constexpr int kVersionMpeg2 = 2;
constexpr int kLayerI = 3;
constexpr int kLayerII = 2;
constexpr int kLayerIII = 1;
constexpr int kModeMono = 3;
constexpr int kHeaderBytes = 4;
constexpr int kId3HeaderBytes = 10;
// libmad's unity: mad_fixed_t has 28 fraction bits.
constexpr double kFixedOne = 268435456.0;

bool IsSync(const uint8_t* b, uint64_t pos, uint32_t size)
{
  return pos + 1 < size && b[pos] == 0xFF && (b[pos + 1] & 0xE0) == 0xE0;
}

// Without a further sync this stops at the last byte, not at a special value, so the caller has to
// test the result with IsSync.
uint64_t FindSync(const uint8_t* b, uint64_t pos, uint32_t size)
{
  while (pos + 1 < size && !IsSync(b, pos, size))
    ++pos;
  return pos;
}

// The input record handed to libmad, and the decoder it reports to.
struct DecodeRun {
  CMP3Decoder* pDecoder;
  const uint8_t* pStart;  // after the tag; kGuardBytes zero bytes follow the end
  uint32_t nRemaining;
};

}  // namespace

// libmad's callbacks; a struct so that the decoder can befriend them.
struct Mp3DecodeCallbacks {
  static mad_flow Input(void* data, mad_stream* stream)
  {
    auto* run = static_cast<DecodeRun*>(data);
    if (run->nRemaining == 0)
      return MAD_FLOW_STOP;
    // The guard bytes let libmad find the end of the last frame.
    mad_stream_buffer(stream, run->pStart,
                      static_cast<unsigned long>(run->nRemaining) + CMP3Decoder::kGuardBytes);
    // Zero marks the buffer as handed over: the next call for input ends the decode, as does the
    // first when nothing follows the tag.
    run->nRemaining = 0;
    return MAD_FLOW_CONTINUE;
  }

  static mad_flow Output(void* data, const mad_header*, mad_pcm* pcm)
  {
    auto* run = static_cast<DecodeRun*>(data);
    return run->pDecoder->Output(*pcm) ? MAD_FLOW_CONTINUE : MAD_FLOW_BREAK;
  }

  // Bad frames are skipped.
  static mad_flow Error(void*, mad_stream*, mad_frame*) { return MAD_FLOW_CONTINUE; }
};

CMP3Decoder::~CMP3Decoder()
{
  // The container belongs to the caller; only the pointer is dropped.
  m_Progress = {};
  m_pWave = nullptr;
}

std::unique_ptr<uint8_t[]> CMP3Decoder::LoadFile(const char* path, uint32_t& size)
{
  size = 0;
  FILE* fp = platform::OpenRegularFile(path);
  if (!fp)
    return nullptr;
  std::unique_ptr<uint8_t[]> buffer;
  off_t length = -1;
  if (fseeko(fp, 0, SEEK_END) == 0)
    length = ftello(fp);
  // A failed seek leaves length at -1 and is refused here. The upper bound keeps size plus the
  // guard within 32 bits.
  if (length >= 0 && static_cast<uint64_t>(length) <= kMaxFileBytes && fseeko(fp, 0, SEEK_SET) == 0) {
    const auto bytes = static_cast<size_t>(length);
    buffer.reset(new (std::nothrow) uint8_t[bytes + kGuardBytes]);
    // A short read counts as failure, so a partly filled buffer is never returned.
    if (buffer && std::fread(buffer.get(), 1, bytes, fp) == bytes) {
      std::fill(buffer.get() + bytes, buffer.get() + bytes + kGuardBytes, uint8_t{0});
      size = static_cast<uint32_t>(bytes);
    } else {
      buffer.reset();
    }
  }
  std::fclose(fp);
  return buffer;
}

void CMP3Decoder::SkipId3v2(const uint8_t* buffer, uint32_t size, uint32_t& tagSize)
{
  tagSize = 0;
  if (!buffer || size < kId3HeaderBytes || buffer[0] != 'I' || buffer[1] != 'D' || buffer[2] != '3')
    return;
  if (buffer[3] < 2 || buffer[3] > 4)
    return;
  // Four bytes carry 7 bits each, high byte first: 00 00 02 01 gives 2 * 128 + 1 = 257, and 267
  // with the header. The body stays below 2^28, so adding the header cannot overflow.
  const uint32_t body = (uint32_t{buffer[6] & 0x7Fu} << 21) | (uint32_t{buffer[7] & 0x7Fu} << 14) |
                        (uint32_t{buffer[8] & 0x7Fu} << 7) | uint32_t{buffer[9] & 0x7Fu};
  // A tag claiming more bytes than the file holds ends at the file's end.
  tagSize = std::min(body + kId3HeaderBytes, size);
}

// The division comes first and drops part seconds: 40000 bytes give 320000 / 128000 = 2, hence
// 88200 frames.
int64_t CMP3Decoder::EstimateFrames(uint64_t fileBytes)
{
  // In 64 bits: the bit count alone passes 32 bits from 256 MB on.
  return static_cast<int64_t>(fileBytes * 8 / 128000 * 44100);
}

void CMP3Decoder::ScanFrames(const uint8_t* buffer, uint32_t size, int64_t& totalSamples, int& rate,
                             int& channels, uint32_t& tagSize)
{
  SkipId3v2(buffer, size, tagSize);
  totalSamples = 0;
  channels = 1;
  rate = 44100;
  if (!buffer)
    return;
  uint64_t pos = FindSync(buffer, tagSize, size);
  while (pos < size) {
    if (!IsSync(buffer, pos, size)) {
      pos = FindSync(buffer, pos, size);
      if (!IsSync(buffer, pos, size))
        break;
    }
    // A header cut off by the end of the file is not read.
    if (pos + kHeaderBytes > size)
      break;
    // Example: FF FB 90 00 is MPEG-1 layer III, bit rate index 9 (128 kbit/s), rate index 0 (44100
    // Hz), no padding, not mono.
    const int h1 = buffer[pos + 1];
    const int h2 = buffer[pos + 2];
    const int h3 = buffer[pos + 3];
    const int version = (h1 >> 3) & 3;
    const int layer = (h1 >> 1) & 3;
    const int bitrateIndex = h2 >> 4;
    const int rateIndex = (h2 >> 2) & 3;
    const bool padding = (h2 & 2) != 0;
    const int mode = h3 >> 6;

    int bitrateColumn;
    if (version == kVersionMpeg1)
      bitrateColumn = layer == kLayerI ? 0 : layer == kLayerII ? 1 : 2;
    else
      bitrateColumn = layer == kLayerI ? 3 : 4;
    const int64_t bitrate = int64_t{kBitrates[bitrateIndex][bitrateColumn]} * 1000;
    const int rateColumn = version == kVersionMpeg1 ? 0 : version == kVersionMpeg2 ? 1 : 2;
    const int frameRate = kSampleRates[rateIndex][rateColumn];
    // The reserved rate index gives 0, which must not reach the division below. Stepping on lets
    // the loop search for the next sync.
    if (frameRate == 0) {
      pos += 3;
      continue;
    }
    rate = frameRate;

    int samplesPerFrame;
    if (layer == kLayerI)
      samplesPerFrame = 384;
    else if (layer == kLayerII)
      samplesPerFrame = 1152;
    else if (layer == kLayerIII)
      samplesPerFrame = version == kVersionMpeg1 ? 1152 : 576;
    else
      samplesPerFrame = 0;  // the reserved layer is no frame
    int64_t frameLength = 0;
    if (samplesPerFrame > 0) {
      // For 1152 samples at 128 kbit/s and 44100 Hz: 144 * 128000 / 44100 = 417 bytes, 418 with
      // padding.
      frameLength = samplesPerFrame / 8 * bitrate / frameRate;
      if (padding)
        frameLength += layer == kLayerI ? 4 : 1;
    }
    if (frameLength <= 0) {
      pos += 3;
      continue;
    }
    if (mode != kModeMono)
      channels = 2;
    // This may pass the end of the buffer, so a last frame that is cut short still counts in full.
    pos += static_cast<uint64_t>(frameLength);
    totalSamples += samplesPerFrame;
  }
}

int CMP3Decoder::Decode(const char* path, CWave* wave)
{
  if (!wave)
    return -1;
  m_pWave = wave;
  uint32_t size = 0;
  const std::unique_ptr<uint8_t[]> buffer = LoadFile(path, size);
  if (!buffer)
    return -1;

  int64_t total = 0;
  int rate = 44100;
  int channels = 1;
  uint32_t tagSize = 0;
  ScanFrames(buffer.get(), size, total, rate, channels, tagSize);
  if (total == 0)
    total = EstimateFrames(size);
  // Bounds the 64-bit total before it is narrowed to int for Create.
  total = std::min<int64_t>(total, CWave::kMaxFrames);
  if (!wave->Create(rate, channels, 16, static_cast<int>(total), 1))
    return -1;

  // tagSize is at most size, so the remainder cannot wrap below zero.
  DecodeRun run{this, buffer.get() + tagSize, size - tagSize};
  m_nWritten = 0;
  mad_decoder decoder;
  mad_decoder_init(&decoder, &run, Mp3DecodeCallbacks::Input, nullptr, nullptr, Mp3DecodeCallbacks::Output,
                   Mp3DecodeCallbacks::Error, nullptr);
  // The callbacks run inside this call, so run and buffer outlive their use. Success is judged by
  // m_nWritten: a decode that Output breaks off after some blocks keeps those frames.
  mad_decoder_run(&decoder, MAD_DECODER_MODE_SYNC);
  mad_decoder_finish(&decoder);
  m_Progress = {};

  if (m_nWritten <= 0)
    return -1;
  if (wave->GetFrameCount() > m_nWritten)
    wave->Delete(m_nWritten, wave->GetFrameCount() - 1);
  wave->SetFileName(path);
  return 0;
}

bool CMP3Decoder::Output(const mad_pcm& pcm)
{
  CWave& wave = *m_pWave;
  const int n = pcm.length;
  if (n < 1)
    return true;
  // Grows by 200 blocks at a time, 230400 frames for a block of 1152, so that a low estimate does
  // not cause an extension per block.
  if (int64_t{m_nWritten} + n > wave.GetFrameCount() && !wave.Extend(n * 200))
    return false;
  if (wave.GetChannelCount() == 1 && pcm.channels == 2 && !wave.MonoToStereo())
    return false;

  // Computed only after the steps above, since they can change the channel count and the sample
  // buffer.
  float* out = wave.m_pSamples + int64_t{m_nWritten} * wave.GetChannelCount();
  const mad_fixed_t* left = pcm.samples[0];
  if (pcm.channels == 2) {
    const mad_fixed_t* right = pcm.samples[1];
    for (int i = 0; i < n; ++i) {
      // 2^27 becomes 0.5. Nothing is clipped, so peaks beyond full scale stay above 1.0.
      out[2 * i] = static_cast<float>(left[i] / kFixedOne);
      out[2 * i + 1] = static_cast<float>(right[i] / kFixedOne);
    }
  } else if (wave.GetChannelCount() == 2) {
    // A mono block in a stereo container goes to both channels, which keeps the interleaving
    // intact.
    for (int i = 0; i < n; ++i)
      out[2 * i] = out[2 * i + 1] = static_cast<float>(left[i] / kFixedOne);
  } else {
    for (int i = 0; i < n; ++i)
      out[i] = static_cast<float>(left[i] / kFixedOne);
  }
  m_nWritten += n;
  // The frame count grows with Extend, so the reported fraction can step back.
  if (m_Progress)
    m_Progress.Report(static_cast<float>(m_nWritten) / static_cast<float>(wave.GetFrameCount()));
  return true;
}
