// CF_WAVE: a frame range as a small RIFF/WAVE image on the system
// clipboard, and the paste of such an image as the whole sound.

#include <algorithm>
#include <cstdio>
#include <new>

#include "platform/Clipboard.h"
#include "platform/Endian.h"
#include "wave/ReadSupport.h"
#include "wave/Wave.h"

namespace {

constexpr size_t kImageHeader = 48;

} // namespace

bool CWave::BuildWaveImage(int a, int b, std::vector<uint8_t>& image) const
{
  const int lo = std::min(a, b);
  const int hi = std::max(a, b);
  if (lo < 0 || hi > m_nFrames)
    return false;
  const int64_t count = static_cast<int64_t>(hi) - lo;
  uint16_t tag, bits;
  GetWrittenFormat(tag, bits);
  const uint32_t blockAlign = static_cast<uint32_t>(bits / 8) * m_nChannels;
  const int64_t bytes = static_cast<int64_t>(blockAlign) * count;
  if (bytes > static_cast<int64_t>(UINT32_MAX) - static_cast<int64_t>(kImageHeader))
    return false;
  try {
    image.assign(kImageHeader + static_cast<size_t>(bytes), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  using platform::StoreLE;
  uint8_t* p = image.data();
  std::copy_n("RIFF", 4, p);
  StoreLE(p + 4, static_cast<uint32_t>(bytes + 40));
  std::copy_n("WAVE", 4, p + 8);
  std::copy_n("fmt ", 4, p + 12);
  StoreLE(p + 16, uint32_t{20});
  StoreLE(p + 20, tag);
  StoreLE(p + 22, m_nChannels);
  StoreLE(p + 24, static_cast<uint32_t>(m_nSampleRate));
  StoreLE(p + 28, blockAlign * static_cast<uint32_t>(m_nSampleRate));
  StoreLE(p + 32, static_cast<uint16_t>(blockAlign));
  StoreLE(p + 34, bits);
  // Bytes 36 to 39: extra format size and a reserved word, both 0.
  std::copy_n("data", 4, p + 40);
  StoreLE(p + 44, static_cast<uint32_t>(bytes));
  if (bytes == 0)
    return true;
  // The sample writers encode straight into the image (clipping before the
  // integer conversions, as every writer does).
  FILE* fp = fmemopen(p + kImageHeader, static_cast<size_t>(bytes), "r+b");
  if (!fp)
    return false;
  const bool written = WriteFrames(fp, m_pSamples + static_cast<int64_t>(lo) * m_nChannels, count) &&
                       std::fflush(fp) == 0 && ftello(fp) == bytes;
  return std::fclose(fp) == 0 && written;
}

bool CWave::ReadWaveImage(const uint8_t* data, size_t size)
{
  if (!data || size < 12)
    return false;
  // The image is read as the WAV file it is, through a stream over its own
  // bytes: no offset or size inside it can reach past its end.
  waveio::FilePtr fp(fmemopen(const_cast<uint8_t*>(data), size, "rb"));
  if (!fp || !CheckRiffWave(fp.get()))
    return false;
  CWave staged;
  staged.BeginStaging(*this);
  bool sawFormat = false;
  if (staged.ReadWavChunks(fp.get(), &sawFormat) != 0 || !sawFormat)
    return false;
  TakeSamples(staged);
  return true;
}

bool CWave::CopyToClipboard(int a, int b) const
{
  platform::CClipboard* clipboard = platform::GetClipboard();
  if (!clipboard)
    return false;
  std::vector<uint8_t> image;
  return BuildWaveImage(a, b, image) && clipboard->SetWaveData(image.data(), image.size());
}

bool CWave::PasteFromClipboard()
{
  platform::CClipboard* clipboard = platform::GetClipboard();
  if (!clipboard || !clipboard->HasWaveData())
    return false;
  std::vector<uint8_t> image;
  return clipboard->GetWaveData(image) && ReadWaveImage(image.data(), image.size());
}
