#pragma once

// Reader and writer of the WAV "fmt " chunk. Stateless: it works on the
// format fields of the container it is given.

#include <cstdint>
#include <cstdio>

class CFmtChunk {
public:
  enum Result { Ok = 0, Unsupported = -1, Mpeg3 = -2 };

  static constexpr uint16_t kTagPcm = 1;
  static constexpr uint16_t kTagAdpcm = 2;
  static constexpr uint16_t kTagFloat = 3;
  static constexpr uint16_t kTagALaw = 6;
  static constexpr uint16_t kTagMuLaw = 7;
  static constexpr uint16_t kTagMpeg3 = 0x55;
  static constexpr uint16_t kTagExtensible = 0xFFFE;

  // Reads the chunk after its id: its size, then exactly its body and pad
  // byte. 0 on success; -2 for MPEG layer 3 and -1 for any other tag it
  // does not know, for 0 or more than 16 channels, for 0 bits per sample
  // and for a body too short to hold the format; on -1 and -2 tag becomes 1
  // and the other values are left as they were. An extensible body whose
  // standard sub-format is float, A-law or mu-law gives that plain tag;
  // another standard sub-format than PCM is refused (-1), and so is tag 2
  // with the Microsoft ADPCM coefficient extension.
  int Read(FILE* fp, uint16_t& tag, uint16_t& channels, int32_t& rate, uint16_t& bits) const;

  // Writes the plain 16-byte form for every tag; returns 24.
  int Write(FILE* fp, uint16_t tag, uint16_t channels, int32_t rate, uint16_t bits) const;
};
