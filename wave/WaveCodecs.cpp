// The sample codecs of CWave: every integer and floating-point encoding the
// file formats use, to and from the container's interleaved floats. The
// fixed-width conversions are the block forms of wave/SampleBlocks.h (the
// 24- and 32-bit encoders through wave/WideEncoders.h, which picks the
// processor's fastest form), run over chunks of whole 512-frame progress
// blocks.

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/Endian.h"
#include "wave/PeakBlocks.h"
#include "wave/SampleBlocks.h"
#include "wave/SampleCodec.h"
#include "wave/Wave.h"
#include "wave/WideEncoders.h"

namespace {

constexpr int64_t kBlockFrames = 512;
constexpr size_t kMaxBlockBytes = kBlockFrames * CWave::kMaxChannels * sizeof(double);

using namespace samplecodec;

// Frames per progress block, and the bytes moved by one read or write:
// as many whole blocks as fit (at least one), so that the stream is called
// rarely and the converted bytes stay in the cache.
int64_t FramesPerChunk(int channels, size_t width)
{
  const size_t blockBytes = static_cast<size_t>(kBlockFrames) * static_cast<size_t>(channels) * width;
  return kBlockFrames * static_cast<int64_t>(std::max<size_t>(1, kMaxBlockBytes / blockBytes));
}

// Progress after each full block of 512 frames, as if each were read or
// written on its own: blocks [first, last) of the whole run.
void ReportBlocks(const ProgressCallback* progress, int64_t first, int64_t last, int64_t fullBlocks)
{
  if (!progress)
    return;
  for (int64_t block = first; block < last && block < fullBlocks; ++block)
    progress->Report(static_cast<float>(block) / static_cast<float>(fullBlocks));
}

// Reads frames x channels samples of width bytes each into out, decoding a
// chunk at a time. A short read decodes the whole samples it got and
// zero-fills the rest; the full blocks before it report progress. peaks
// (may be null) folds each chunk's samples while they are in the cache.
template <typename Decode>
bool ReadBlocks(FILE* fp, float* out, int64_t frames, int channels, size_t width,
                const ProgressCallback* progress, Decode decode, CDecodePeaks* peaks = nullptr)
{
  uint8_t buffer[kMaxBlockBytes];
  const int64_t chunkFrames = FramesPerChunk(channels, width);
  const int64_t fullBlocks = frames / kBlockFrames;
  for (int64_t done = 0; done < frames;) {
    const int64_t n = std::min(chunkFrames, frames - done);
    const size_t samples = static_cast<size_t>(n) * static_cast<size_t>(channels);
    const size_t got = std::fread(buffer, 1, samples * width, fp) / width;
    float* dest = out + done * channels;
    decode(buffer, dest, got);
    const int64_t firstBlock = done / kBlockFrames;
    if (got < samples) {
      std::fill(dest + got, out + frames * channels, 0.0f);
      if (peaks)
        peaks->Decoded(frames);
      const auto gotFrames = static_cast<int64_t>(got / static_cast<size_t>(channels));
      ReportBlocks(progress, firstBlock, firstBlock + gotFrames / kBlockFrames, fullBlocks);
      return false;
    }
    if (peaks)
      peaks->Decoded(done + n);
    ReportBlocks(progress, firstBlock, firstBlock + n / kBlockFrames, fullBlocks);
    done += n;
  }
  return true;
}

// Encodes frames x channels floats a chunk at a time and writes them.
template <typename Encode>
bool WriteBlocks(FILE* fp, const float* in, int64_t frames, int channels, size_t width,
                 const ProgressCallback* progress, Encode encode)
{
  uint8_t buffer[kMaxBlockBytes];
  const int64_t chunkFrames = FramesPerChunk(channels, width);
  const int64_t fullBlocks = frames / kBlockFrames;
  bool ok = true;
  for (int64_t done = 0; done < frames;) {
    const int64_t n = std::min(chunkFrames, frames - done);
    const size_t samples = static_cast<size_t>(n) * static_cast<size_t>(channels);
    encode(in + done * channels, buffer, samples);
    ok = std::fwrite(buffer, 1, samples * width, fp) == samples * width && ok;
    const int64_t firstBlock = done / kBlockFrames;
    ReportBlocks(progress, firstBlock, firstBlock + n / kBlockFrames, fullBlocks);
    done += n;
  }
  return ok;
}

// G.711 expansions to 16-bit linear.
int MuLawToLinear(uint8_t byte)
{
  const int u = ~byte & 0xFF;
  int t = ((u & 0x0F) << 3) + 0x84;
  t <<= (u & 0x70) >> 4;
  return (u & 0x80) ? 0x84 - t : t - 0x84;
}

int ALawToLinear(uint8_t byte)
{
  const int a = byte ^ 0x55;
  int t = (a & 0x0F) << 4;
  const int segment = (a & 0x70) >> 4;
  if (segment == 0)
    t += 8;
  else if (segment == 1)
    t += 0x108;
  else
    t = (t + 0x108) << (segment - 1);
  return (a & 0x80) ? t : -t;
}

// A 256-entry decoding table for byte-wide encodings.
using ByteTable = std::array<float, 256>;

template <typename Decode>
ByteTable MakeByteTable(Decode decode)
{
  ByteTable table{};
  for (int b = 0; b < 256; ++b)
    table[static_cast<size_t>(b)] = decode(static_cast<uint8_t>(b));
  return table;
}

const ByteTable& MuLawTable()
{
  static const ByteTable table = MakeByteTable([](uint8_t b) { return static_cast<float>(MuLawToLinear(b) / 32767.0); });
  return table;
}

const ByteTable& ALawTable()
{
  static const ByteTable table = MakeByteTable([](uint8_t b) { return static_cast<float>(ALawToLinear(b) / 32767.0); });
  return table;
}

auto TableDecoder(const ByteTable& table)
{
  return [&table](const uint8_t* in, float* out, size_t n) {
    for (size_t i = 0; i < n; ++i)
      out[i] = table[in[i]];
  };
}

// Dialogic (OKI) 4-bit ADPCM.
class CDialogicDecoder {
public:
  float Decode(int nibble)
  {
    static constexpr int kSteps[49] = {16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,  45,  50,
                                       55,  60,  66,  73,  80,  88,  97,  107, 118, 130, 143, 157, 173,
                                       190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598,
                                       658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
    static constexpr int kIndexMove[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
    const int step = kSteps[m_nIndex];
    int diff = step / 8;
    if (nibble & 1)
      diff += step / 4;
    if (nibble & 2)
      diff += step / 2;
    if (nibble & 4)
      diff += step;
    if (nibble & 8)
      diff = -diff;
    m_nPredictor = std::clamp(m_nPredictor + diff, -2048, 2047);
    m_nIndex = std::clamp(m_nIndex + kIndexMove[nibble & 7], 0, 48);
    return static_cast<float>(m_nPredictor / 2048.0);
  }

private:
  int m_nPredictor = 0;
  int m_nIndex = 0;
};

}  // namespace

bool CWave::ReadPcm8(FILE* fp, int sign)
{
  if (sign == kUnsigned)
    return ReadBlocks(fp, m_pSamples, m_nFrames, m_nChannels, 1, &m_Progress, DecodeU8Block,
                      m_pDecodingPeaks);
  return ReadBlocks(fp, m_pSamples, m_nFrames, m_nChannels, 1, &m_Progress, DecodeS8Block, m_pDecodingPeaks);
}

bool CWave::WritePcm8(FILE* fp, const float* samples, int64_t frames, int sign) const
{
  return WriteBlocks(fp, samples, frames, m_nChannels, 1, &m_Progress,
                     sign == kUnsigned ? EncodeU8Block : EncodeS8Block);
}

bool CWave::ReadPcm16(FILE* fp, int sign, int order)
{
  const bool big = order == kBigEndian;
  if (sign == kUnsigned) {
    // The big-endian unsigned reader reports no progress.
    if (big)
      return ReadBlocks(fp, m_pSamples, m_nFrames, m_nChannels, 2, nullptr, DecodeU16Block<Order::Big>,
                        m_pDecodingPeaks);
    return ReadBlocks(fp, m_pSamples, m_nFrames, m_nChannels, 2, &m_Progress, DecodeU16Block<Order::Little>,
                      m_pDecodingPeaks);
  }
  if (big)
    return ReadBlocks(fp, m_pSamples, m_nFrames, m_nChannels, 2, &m_Progress, DecodeS16Block<Order::Big>,
                      m_pDecodingPeaks);
  return ReadBlocks(fp, m_pSamples, m_nFrames, m_nChannels, 2, &m_Progress, DecodeS16Block<Order::Little>,
                    m_pDecodingPeaks);
}

bool CWave::WritePcm16(FILE* fp, const float* samples, int64_t frames, int sign, int order) const
{
  const bool big = order == kBigEndian;
  if (sign == kUnsigned)
    return WriteBlocks(fp, samples, frames, m_nChannels, 2, &m_Progress,
                       big ? EncodeU16Block<Order::Big> : EncodeU16Block<Order::Little>);
  return WriteBlocks(fp, samples, frames, m_nChannels, 2, &m_Progress,
                     big ? EncodeS16Block<Order::Big> : EncodeS16Block<Order::Little>);
}

bool CWave::ReadPcm24(FILE* fp, int order)
{
  if (order == kBigEndian)
    return ReadBlocks(fp, m_pSamples, m_nFrames, m_nChannels, 3, nullptr, Decode24Block<Order::Big>,
                      m_pDecodingPeaks);
  return ReadBlocks(fp, m_pSamples, m_nFrames, m_nChannels, 3, nullptr, Decode24Block<Order::Little>,
                    m_pDecodingPeaks);
}

bool CWave::WritePcm24(FILE* fp, const float* samples, int64_t frames, int order) const
{
  return WriteBlocks(fp, samples, frames, m_nChannels, 3, nullptr,
                     CWideEncoders::S24(order == kBigEndian ? Order::Big : Order::Little));
}

bool CWave::ReadPcm32(FILE* fp, int order)
{
  if (order == kBigEndian)
    return ReadBlocks(fp, m_pSamples, m_nFrames, m_nChannels, 4, nullptr, DecodeS32Block<Order::Big>,
                      m_pDecodingPeaks);
  return ReadBlocks(fp, m_pSamples, m_nFrames, m_nChannels, 4, &m_Progress, DecodeS32Block<Order::Little>,
                    m_pDecodingPeaks);
}

bool CWave::WritePcm32(FILE* fp, const float* samples, int64_t frames, int order) const
{
  return WriteBlocks(fp, samples, frames, m_nChannels, 4, nullptr,
                     CWideEncoders::S32(order == kBigEndian ? Order::Big : Order::Little));
}

bool CWave::ReadFloat32(FILE* fp)
{
  const size_t count = static_cast<size_t>(GetSampleCount());
  const size_t got = std::fread(m_pSamples, sizeof(float), count, fp);
  if constexpr (std::endian::native == std::endian::big)
    for (size_t i = 0; i < got; ++i)
      m_pSamples[i] = platform::LoadLE<float>(reinterpret_cast<const uint8_t*>(m_pSamples + i));
  if (got < count) {
    std::fill(m_pSamples + got, m_pSamples + count, 0.0f);
    return false;
  }
  return true;
}

bool CWave::WriteFloat32(FILE* fp, const float* samples, int64_t frames) const
{
  if constexpr (std::endian::native == std::endian::little) {
    const size_t count = static_cast<size_t>(frames) * m_nChannels;
    return std::fwrite(samples, sizeof(float), count, fp) == count;
  } else {
    return WriteBlocks(fp, samples, frames, m_nChannels, 4, nullptr,
                       [](const float* in, uint8_t* out, size_t n) {
                         for (size_t i = 0; i < n; ++i)
                           platform::StoreLE(out + 4 * i, in[i]);
                       });
  }
}

bool CWave::ReadFloat64(FILE* fp)
{
  return ReadBlocks(fp, m_pSamples, m_nFrames, m_nChannels, 8, &m_Progress, DecodeF64Block, m_pDecodingPeaks);
}

bool CWave::WriteFloat64(FILE* fp, const float* samples, int64_t frames) const
{
  return WriteBlocks(fp, samples, frames, m_nChannels, 8, &m_Progress, EncodeF64Block);
}

bool CWave::ReadMuLaw(FILE* fp)
{
  return ReadBlocks(fp, m_pSamples, m_nFrames, m_nChannels, 1, nullptr, TableDecoder(MuLawTable()),
                    m_pDecodingPeaks);
}

bool CWave::ReadALaw(FILE* fp)
{
  return ReadBlocks(fp, m_pSamples, m_nFrames, m_nChannels, 1, nullptr, TableDecoder(ALawTable()),
                    m_pDecodingPeaks);
}

bool CWave::DecodeAdpcm(FILE* fp)
{
  // The decoder treats the block as one channel: two samples per byte.
  CDialogicDecoder decoder;
  const int64_t bytes = m_nFrames / 2;
  for (int64_t i = 0; i < bytes; ++i) {
    const int byte = std::fgetc(fp);
    if (byte == EOF) {
      std::fill(m_pSamples + 2 * i, m_pSamples + GetSampleCount(), 0.0f);
      return false;
    }
    m_pSamples[2 * i] = decoder.Decode(byte >> 4);
    m_pSamples[2 * i + 1] = decoder.Decode(byte & 0x0F);
  }
  return true;
}
