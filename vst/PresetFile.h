#pragma once

// The preset (.fxp) and bank (.fxb) file layouts: a "CcnK" chunk with
// big-endian 32-bit fields, holding one program as parameter values
// ("FxCk") or as the plug-in's own data ("FPCh"), or every program
// ("FxBk") or the plug-in's bank data ("FBCh").
//
// Parsing takes the whole file image and checks every size and count
// against the bytes present before anything reaches a plug-in; building
// gives the exact bytes a save writes. No plug-in is touched here
// (CVstEffect applies and gathers the values). Thread: any

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vstfile {

constexpr size_t kProgramHeaderSize = 56; // up to and with the 28-byte name
constexpr size_t kBankHeaderSize = 156;   // up to and with the 128 reserved bytes
constexpr size_t kNameSize = 28;
// Files above this size are not read.
constexpr size_t kMaxFileSize = size_t{300} * 1024 * 1024;

struct Program {
  enum class Kind { Parameters, Chunk, Other };
  Kind kind = Kind::Other;
  bool accepted = false;         // false: a bank record that was refused
  char name[kNameSize + 1] = {}; // always terminated
  std::vector<float> parameters; // as many as the record really holds
  std::vector<uint8_t> chunk;
};

struct Bank {
  enum class Kind { Programs, Chunk, Other };
  Kind kind = Kind::Other;
  std::vector<Program> programs; // FxBk: the records present, in order
  std::vector<uint8_t> chunk;
};

// VstFileResult codes (vst/VstEffect.h). A record shorter than its
// parameter count keeps the values it has; a chunk that runs past the
// bytes present, a size field smaller than the header or a negative
// count is damage.
int ParseProgram(const uint8_t* data, size_t size, uint32_t uniqueId, Program& out);
// consumed: how far the record's own size field says it reaches.
int ParseProgramRecord(const uint8_t* data, size_t size, uint32_t uniqueId, Program& out, size_t& consumed);
int ParseBank(const uint8_t* data, size_t size, uint32_t uniqueId, int numPrograms, Bank& out);

struct Header {
  uint32_t uniqueId = 0;
  int32_t fxVersion = 0;
  int32_t count = 0; // parameters of a program, programs of a bank
};
std::vector<uint8_t> BuildParameterProgram(const Header& header, const char* name,
                                           const std::vector<float>& values);
std::vector<uint8_t> BuildChunkProgram(const Header& header, const char* name, const uint8_t* chunk,
                                       size_t size);
// programs: FxCk records built above, count is their number.
std::vector<uint8_t> BuildParameterBank(const Header& header,
                                        const std::vector<std::vector<uint8_t>>& programs);
std::vector<uint8_t> BuildChunkBank(const Header& header, const uint8_t* chunk, size_t size);

// Reads a whole file; false when it cannot be opened or read, or is
// larger than kMaxFileSize.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);
// Through a temporary file and rename; false when anything failed.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace vstfile
