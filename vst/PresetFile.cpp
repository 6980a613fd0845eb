/*
 * Turns preset and bank file images into Program and Bank values and back into bytes, with the
 * disk access kept in two functions at the end. ParseBank walks its records with
 * ParseProgramRecord, which reports through consumed how far to step even when it refuses a
 * record. The Build functions share one path: PutHeader leaves the size field zero, the name or
 * reserved bytes and the payload follow, and FinishSize fills in the size last. No state is kept
 * between calls.
 */
#include "vst/PresetFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/Endian.h"
#include "platform/SafeFile.h"
#include "vst/VstEffect.h"

namespace vstfile {

namespace {

bool HasId(const uint8_t* p, const char* id)
{
  return std::memcmp(p, id, 4) == 0;
}
uint32_t U32(const uint8_t* p)
{
  return platform::LoadBE<uint32_t>(p);
}
int32_t I32(const uint8_t* p)
{
  return platform::LoadBE<int32_t>(p);
}

void PutId(std::vector<uint8_t>& out, const char* id)
{
  out.insert(out.end(), id, id + 4);
}
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
  uint8_t b[4];
  platform::StoreBE(b, v);
  out.insert(out.end(), b, b + 4);
}
void PutF32(std::vector<uint8_t>& out, float v)
{
  uint8_t b[4];
  platform::StoreBE(b, v);
  out.insert(out.end(), b, b + 4);
}
void PatchU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
  platform::StoreBE(out.data() + at, v);
}

// Appends the 28 bytes both layouts start with: seven 4-byte fields, with the count landing at
// offset 24, where the parsers look for it. out must be empty, because FinishSize patches offset 4
// of the whole buffer.
void PutHeader(std::vector<uint8_t>& out, const char* fxMagic, const Header& header)
{
  PutId(out, "CcnK");
  PutU32(out, 0); // patched when the size is known
  PutId(out, fxMagic);
  PutU32(out, 1);
  PutU32(out, header.uniqueId);
  PutU32(out, static_cast<uint32_t>(header.fxVersion));
  PutU32(out, static_cast<uint32_t>(header.count));
}

// Appends 28 bytes whatever the name, zero padded; a null name gives all zeros. A name of 28
// characters or more fills the field with no terminator, which is why the parser adds its own
// after copying.
void PutName(std::vector<uint8_t>& out, const char* name)
{
  char field[kNameSize] = {};
  if (name)
    std::memcpy(field, name, std::min(std::strlen(name), kNameSize));
  out.insert(out.end(), field, field + kNameSize);
}

// Must run after the last byte is appended. The stored size leaves out the magic and the size
// field itself: two parameters make 56 + 8 = 64 bytes, so 56 is stored.
void FinishSize(std::vector<uint8_t>& out)
{
  PatchU32(out, 4, static_cast<uint32_t>(out.size() - 8));
}

} // namespace

// consumed stays 0 until the size field has proved plausible, and is set before the ID check, so
// ParseBank can step over a record of another plug-in. On failure out.accepted stays false, though
// the name may already be filled in.
int ParseProgramRecord(const uint8_t* data, size_t size, uint32_t uniqueId, Program& out, size_t& consumed)
{
  out = Program{};
  consumed = 0;
  if (size < 28 || !HasId(data, "CcnK"))
    return kVstFileCannotOpen;
  const uint32_t byteSize = U32(data + 4);
  // The record reaches as far as its own size says; a file cut short
  // keeps what it has.
  if (byteSize < kProgramHeaderSize - 8)
    return kVstFileDamaged;
  consumed = static_cast<size_t>(byteSize) + 8;
  if (U32(data + 16) != uniqueId)
    return kVstFileWrongId;
  if (size < kProgramHeaderSize)
    return kVstFileDamaged;
  // Both values are at least 56 here, so subtracting the header size from end below cannot go
  // under zero.
  const size_t end = std::min(consumed, size);
  std::memcpy(out.name, data + 28, kNameSize);
  out.name[kNameSize] = '\0';
  const uint8_t* fxMagic = data + 8;
  if (HasId(fxMagic, "FxCk")) {
    const int32_t count = I32(data + 24);
    if (count < 0)
      return kVstFileDamaged;
    // Whole values only: a record ending at byte 70 has room for (70 - 56) / 4 = 3, so a count of
    // 5 yields 3 parameters.
    const size_t present = (end - kProgramHeaderSize) / 4;
    const size_t n = std::min(static_cast<size_t>(count), present);
    out.parameters.resize(n);
    for (size_t i = 0; i < n; ++i)
      out.parameters[i] = platform::LoadBE<float>(data + kProgramHeaderSize + 4 * i);
    out.kind = Program::Kind::Parameters;
  } else if (HasId(fxMagic, "FPCh")) {
    if (end < kProgramHeaderSize + 4)
      return kVstFileDamaged;
    const uint32_t chunkSize = U32(data + kProgramHeaderSize);
    if (chunkSize > end - kProgramHeaderSize - 4)
      return kVstFileDamaged;
    const uint8_t* chunk = data + kProgramHeaderSize + 4;
    out.chunk.assign(chunk, chunk + chunkSize);
    out.kind = Program::Kind::Chunk;
  } else {
    out.kind = Program::Kind::Other;
  }
  out.accepted = true;
  return kVstFileOk;
}

int ParseProgram(const uint8_t* data, size_t size, uint32_t uniqueId, Program& out)
{
  size_t consumed = 0;
  return ParseProgramRecord(data, size, uniqueId, out, consumed);
}

// The checks run in field order, so a file too short for the full header can still report a wrong
// ID or program count; the result codes depend on that order.
int ParseBank(const uint8_t* data, size_t size, uint32_t uniqueId, int numPrograms, Bank& out)
{
  out = Bank{};
  if (size < 4 || !HasId(data, "CcnK"))
    return kVstFileCannotOpen;
  if (size < 20)
    return kVstFileDamaged;
  if (U32(data + 16) != uniqueId)
    return kVstFileWrongId;
  if (size < 28)
    return kVstFileDamaged;
  if (I32(data + 24) != numPrograms)
    return kVstFileWrongPrograms;
  if (size < kBankHeaderSize)
    return kVstFileDamaged;
  const uint8_t* fxMagic = data + 8;
  if (HasId(fxMagic, "FBCh")) {
    if (size < kBankHeaderSize + 4)
      return kVstFileDamaged;
    const uint32_t chunkSize = U32(data + kBankHeaderSize);
    if (chunkSize > size - kBankHeaderSize - 4)
      return kVstFileDamaged;
    const uint8_t* chunk = data + kBankHeaderSize + 4;
    out.chunk.assign(chunk, chunk + chunkSize);
    out.kind = Bank::Kind::Chunk;
    return kVstFileOk;
  }
  if (!HasId(fxMagic, "FxBk")) {
    out.kind = Bank::Kind::Other;
    return kVstFileOk;
  }
  out.kind = Bank::Kind::Programs;
  size_t at = kBankHeaderSize;
  for (int i = 0; i < numPrograms && at < size; ++i) {
    Program program;
    size_t consumed = 0;
    const int result = ParseProgramRecord(data + at, size - at, uniqueId, program, consumed);
    if (result == kVstFileDamaged && consumed == 0)
      return kVstFileDamaged; // no size to step over it by
    if (consumed == 0)
      break; // not a record: nothing further can be found
    // A refused record with a known length is still stored, so an index in programs stays equal to
    // the record's place in the bank.
    program.accepted = result == kVstFileOk;
    out.programs.push_back(std::move(program));
    if (consumed > size - at)
      break;
    at += consumed;
  }
  return kVstFileOk;
}

std::vector<uint8_t> BuildParameterProgram(const Header& header, const char* name,
                                           const std::vector<float>& values)
{
  std::vector<uint8_t> out;
  out.reserve(kProgramHeaderSize + 4 * values.size());
  PutHeader(out, "FxCk", header);
  PutName(out, name);
  for (float v : values)
    PutF32(out, v);
  FinishSize(out);
  return out;
}

std::vector<uint8_t> BuildChunkProgram(const Header& header, const char* name, const uint8_t* chunk,
                                       size_t size)
{
  std::vector<uint8_t> out;
  out.reserve(kProgramHeaderSize + 4 + size);
  PutHeader(out, "FPCh", header);
  PutName(out, name);
  PutU32(out, static_cast<uint32_t>(size));
  out.insert(out.end(), chunk, chunk + size);
  FinishSize(out);
  return out;
}

std::vector<uint8_t> BuildParameterBank(const Header& header,
                                        const std::vector<std::vector<uint8_t>>& programs)
{
  std::vector<uint8_t> out;
  PutHeader(out, "FxBk", header);
  // Zeroes the 128 bytes from 28 to 156, so the first record starts where ParseBank begins
  // reading.
  out.resize(kBankHeaderSize, 0);
  for (const auto& program : programs)
    out.insert(out.end(), program.begin(), program.end());
  FinishSize(out);
  return out;
}

std::vector<uint8_t> BuildChunkBank(const Header& header, const uint8_t* chunk, size_t size)
{
  std::vector<uint8_t> out;
  PutHeader(out, "FBCh", header);
  out.resize(kBankHeaderSize, 0);
  PutU32(out, static_cast<uint32_t>(size));
  out.insert(out.end(), chunk, chunk + size);
  FinishSize(out);
  return out;
}

// The size is checked before the buffer is allocated, so an oversized file costs no memory. A
// short read counts as failure, and bytes is empty after any failure; a size of 0 succeeds.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
  bytes.clear();
  FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp)
    return false;
  const int64_t size = platform::BytesLeft(fp);
  bool ok = size >= 0 && static_cast<uint64_t>(size) <= kMaxFileSize;
  if (ok) {
    bytes.resize(static_cast<size_t>(size));
    ok = bytes.empty() || std::fread(bytes.data(), 1, bytes.size(), fp) == bytes.size();
  }
  std::fclose(fp);
  if (!ok)
    bytes.clear();
  return ok;
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
  platform::CSafeFileWriter writer;
  if (!writer.Open(path))
    return false;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), writer.GetFile()) != bytes.size()) {
    writer.Abort();
    return false;
  }
  return writer.Commit();
}

} // namespace vstfile
