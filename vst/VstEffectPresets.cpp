// CVstEffect's preset and bank files: the plug-in's values gathered into
// or applied from the layouts of vst/PresetFile.h. A file is parsed whole
// before the plug-in hears of it; a save goes through a temporary file.

#include <cstdio>

#include "vst/PresetFile.h"
#include "vst/VstEffect.h"

namespace {

// The meaning of count depends on the record: callers pass the number of parameters for a preset
// and the number of programs for a bank. The version is the one ReadInfo stored, so it is 0 until
// that has run.
vstfile::Header HeaderOf(CVstEffect& effect, int count)
{
  vstfile::Header header;
  header.uniqueId = effect.GetUniqueId();
  header.fxVersion = effect.GetVendorVersion();
  header.count = count;
  return header;
}

// The current program as a parameter record.
std::vector<uint8_t> ParameterRecord(CVstEffect& effect)
{
  // One byte more than the name field, so a name of full length still has room for its terminator.
  char name[vstfile::kNameSize + 1] = {};
  effect.GetProgramName(name, sizeof name);
  const int n = effect.GetNumParams();
  std::vector<float> values(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    values[static_cast<size_t>(i)] = effect.GetParameter(i);
  return vstfile::BuildParameterProgram(HeaderOf(effect, n), name, values);
}

// The current program: its chunk when the plug-in keeps its state in one
// (its parameters alone would lose it), else its parameters.
std::vector<uint8_t> ProgramRecord(CVstEffect& effect)
{
  if (effect.HasChunks()) {
    void* data = nullptr;
    const intptr_t size = effect.GetChunk(&data, true);
    // A plug-in may announce chunks and still return none; GetChunk then gives 0 and the
    // parameters are saved instead.
    if (size > 0) {
      char name[vstfile::kNameSize + 1] = {};
      effect.GetProgramName(name, sizeof name);
      return vstfile::BuildChunkProgram(HeaderOf(effect, effect.GetNumParams()), name,
                                        static_cast<const uint8_t*>(data), static_cast<size_t>(size));
    }
  }
  return ParameterRecord(effect);
}

// Works on whichever program is selected, so a caller restoring a bank has to select the target
// first.
void ApplyProgram(CVstEffect& effect, vstfile::Program& program)
{
  effect.SetProgramName(program.name);
  if (program.kind == vstfile::Program::Kind::Parameters) {
    // The file and the plug-in may disagree on the count. With 10 stored values and 8 parameters
    // the first 8 are set; with 6 values, parameters 6 and 7 keep what they had.
    const size_t n = std::min(program.parameters.size(), static_cast<size_t>(effect.GetNumParams()));
    for (size_t i = 0; i < n; ++i)
      effect.SetParameter(static_cast<int>(i), program.parameters[i]);
  } else if (program.kind == vstfile::Program::Kind::Chunk) {
    // The plug-in is handed a pointer into program.chunk, which belongs to the caller's parsed
    // data and not to m_ChunkBuffer.
    effect.SetChunk(program.chunk.data(), static_cast<intptr_t>(program.chunk.size()), true);
  }
}

} // namespace

int64_t CVstEffect::WriteFxp(FILE* file)
{
  if (!m_pEffect || !file)
    return -1;
  // The record is complete in memory before the first byte is written, so its size is known. A
  // failed write may still leave part of it in the stream.
  const std::vector<uint8_t> record = ProgramRecord(*this);
  if (std::fwrite(record.data(), 1, record.size(), file) != record.size())
    return -1;
  return static_cast<int64_t>(record.size());
}

int CVstEffect::SaveFxp(const std::string& path)
{
  if (!m_pEffect)
    return kVstFileNoPlugin;
  return vstfile::WriteWholeFile(path, ProgramRecord(*this)) ? kVstFileOk : kVstFileWriteFailed;
}

int CVstEffect::LoadFxp(const std::string& path)
{
  if (!m_pEffect)
    return kVstFileNoPlugin;
  std::vector<uint8_t> bytes;
  if (!vstfile::ReadWholeFile(path, bytes))
    return kVstFileCannotOpen;
  vstfile::Program program;
  // A file that fails to parse returns here, before the name or a value has been changed in the
  // plug-in.
  const int result = vstfile::ParseProgram(bytes.data(), bytes.size(), GetUniqueId(), program);
  if (result != kVstFileOk)
    return result;
  ApplyProgram(*this, program);
  return kVstFileOk;
}

int CVstEffect::SaveFxb(const std::string& path)
{
  if (!m_pEffect)
    return kVstFileNoPlugin;
  const int programs = GetNumPrograms();
  std::vector<uint8_t> bank;
  void* data = nullptr;
  // false asks for the whole bank, where ProgramRecord passes true for a single program. A result
  // of 0 leads to the parameter form below.
  const intptr_t chunkSize = HasChunks() ? GetChunk(&data, false) : 0;
  if (chunkSize > 0) {
    bank = vstfile::BuildChunkBank(HeaderOf(*this, programs), static_cast<const uint8_t*>(data),
                                   static_cast<size_t>(chunkSize));
  } else {
    // Every program is visited to read its values; the one the user had
    // chosen is set again afterwards.
    const int current = GetProgram();
    std::vector<std::vector<uint8_t>> records;
    records.reserve(static_cast<size_t>(programs));
    for (int i = 0; i < programs; ++i) {
      SetProgram(i);
      records.push_back(ParameterRecord(*this));
    }
    if (programs > 0)
      SetProgram(current >= 0 && current < programs ? current : 0);
    bank = vstfile::BuildParameterBank(HeaderOf(*this, programs), records);
  }
  return vstfile::WriteWholeFile(path, bank) ? kVstFileOk : kVstFileWriteFailed;
}

int CVstEffect::LoadFxb(const std::string& path)
{
  if (!m_pEffect)
    return kVstFileNoPlugin;
  std::vector<uint8_t> bytes;
  if (!vstfile::ReadWholeFile(path, bytes))
    return kVstFileCannotOpen;
  vstfile::Bank bank;
  // The program count is passed along with the id so that a bank of another size can be refused
  // before the first SetProgram.
  const int result = vstfile::ParseBank(bytes.data(), bytes.size(), GetUniqueId(), GetNumPrograms(), bank);
  if (result != kVstFileOk)
    return result;
  if (bank.kind == vstfile::Bank::Kind::Chunk) {
    SetChunk(bank.chunk.data(), static_cast<intptr_t>(bank.chunk.size()), false);
  } else if (bank.kind == vstfile::Bank::Kind::Programs) {
    for (size_t i = 0; i < bank.programs.size(); ++i) {
      // Names and parameters go to the selected program, so the selection comes before
      // ApplyProgram. The index also advances past entries that were not accepted: if entry 1 is
      // skipped, entry 2 still lands in program 2.
      SetProgram(static_cast<int>(i));
      if (bank.programs[i].accepted)
        ApplyProgram(*this, bank.programs[i]);
    }
  }
  return kVstFileOk;
}
