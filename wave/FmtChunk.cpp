#include "wave/FmtChunk.h"

#include "platform/Endian.h"
#include "wave/ChunkIo.h"

int CFmtChunk::Read(FILE* fp, uint16_t& tag, uint16_t& channels, int32_t& rate, uint16_t& bits) const
{
  uint32_t size = 0;
  platform::ReadLE(fp, size);
  CChunkBodyReader body(fp, size);
  uint16_t fileTag = 0;
  body.Read(fileTag);
  auto refuse = [&](int result) {
    body.Finish();
    tag = kTagPcm;
    return result;
  };
  if (fileTag == kTagMpeg3)
    return refuse(Mpeg3);
  if (fileTag != kTagPcm && fileTag != kTagAdpcm && fileTag != kTagFloat && fileTag != kTagALaw &&
      fileTag != kTagMuLaw && fileTag != kTagExtensible)
    return refuse(Unsupported);

  uint16_t fileChannels = 0, blockAlign = 0, fileBits = 0;
  uint32_t fileRate = 0, bytesPerSecond = 0;
  body.Read(fileChannels);
  body.Read(fileRate);
  body.Read(bytesPerSecond);
  body.Read(blockAlign);
  body.Read(fileBits);
  if (fileTag == kTagExtensible) {
    // The sub-format is not looked at: extensible data is read as integer
    // PCM and the tag becomes 1 after the data.
    uint16_t extraSize = 0, validBits = 0;
    uint32_t channelMask = 0;
    body.Read(extraSize);
    body.Read(validBits);
    body.Read(channelMask);
  }
  if (!body.IsOk() || fileChannels < 1 || fileChannels > 16 || fileBits == 0 ||
      fileRate > INT32_MAX)
    return refuse(Unsupported);
  body.Finish();
  tag = fileTag;
  channels = fileChannels;
  rate = static_cast<int32_t>(fileRate);
  bits = fileBits;
  return Ok;
}

int CFmtChunk::Write(FILE* fp, uint16_t tag, uint16_t channels, int32_t rate, uint16_t bits) const
{
  using platform::WriteLE;
  const uint32_t blockAlign = static_cast<uint32_t>(bits / 8) * channels;
  platform::WriteId(fp, "fmt ");
  WriteLE(fp, uint32_t{16});
  WriteLE(fp, tag);
  WriteLE(fp, channels);
  WriteLE(fp, static_cast<uint32_t>(rate));
  WriteLE(fp, blockAlign * static_cast<uint32_t>(rate));
  WriteLE(fp, static_cast<uint16_t>(blockAlign));
  WriteLE(fp, bits);
  return 24;
}
