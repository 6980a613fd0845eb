#include "wave/FmtChunk.h"

#include <algorithm>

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
    uint16_t extraSize = 0, validBits = 0;
    uint32_t channelMask = 0;
    body.Read(extraSize);
    body.Read(validBits);
    body.Read(channelMask);
    // Extensible data is integer PCM, and the tag becomes 1 after the data.
    // A standard sub-format of another kind names the real format: float
    // and G.711 take their plain tags, anything else is refused (read as
    // integers it would be noise). A sub-format of unknown form is not
    // looked at.
    uint8_t guid[16] = {};
    bool haveGuid = extraSize >= 22 && body.GetLeft() >= 16;
    for (uint8_t& byte : guid)
      haveGuid = haveGuid && body.Read(byte);
    static constexpr uint8_t kStandardSuffix[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    if (haveGuid && std::equal(guid + 2, guid + 16, kStandardSuffix)) {
      const uint16_t code = static_cast<uint16_t>(guid[0] | guid[1] << 8);
      if (code == kTagFloat || code == kTagALaw || code == kTagMuLaw)
        fileTag = code;
      else if (code != kTagPcm)
        return refuse(Unsupported);
    }
  } else if (fileTag == kTagAdpcm && body.GetLeft() >= 6) {
    // Tag 2 is decoded as Dialogic ADPCM. A body that carries the
    // Microsoft ADPCM extension (samples per block and a coefficient
    // table) holds block-coded data that decoder would turn into noise.
    uint16_t extraSize = 0, samplesPerBlock = 0, coefficients = 0;
    body.Read(extraSize);
    body.Read(samplesPerBlock);
    body.Read(coefficients);
    if (extraSize >= 4 && coefficients >= 1)
      return refuse(Unsupported);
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
