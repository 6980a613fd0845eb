// CVstHost's part of a chain file: from offset 2304 on, the slot count,
// one used flag per slot, the two path field lengths and one record per
// used slot (folder, file name, programs, program, parameters, chunk), all
// little-endian. The bytes come from outside: every count and size is
// checked against what is really there, and the reading ends at the first
// record that does not fit, keeping those before it.

#include <cstring>
#include <vector>

#include "platform/Endian.h"
#include "vst/VstHost.h"

namespace {

// Both lengths count the closing zero. They are written to the file and compared on reading, so
// changing either makes existing chain files fail the header check.
constexpr int32_t kFolderField = 1024;
constexpr int32_t kNameField = 256;
constexpr uint8_t kUsed = 0xFF;

// Pads the text with zeros to exactly size bytes. At most size - 1 bytes are copied, so the field
// is terminated even for a longer text; size must be at least 1.
bool WriteField(FILE* file, const std::string& text, size_t size)
{
  std::vector<char> field(size, '\0');
  std::memcpy(field.data(), text.data(), std::min(text.size(), size - 1));
  return std::fwrite(field.data(), 1, size, file) == size;
}

// A zero-terminated text field; false when it is short or unterminated.
bool ReadField(FILE* file, size_t size, std::string& text)
{
  std::vector<char> field(size);
  if (std::fread(field.data(), 1, size, file) != size)
    return false;
  // Searching only the bytes just read keeps a field without a terminator from running past the
  // buffer.
  const void* end = std::memchr(field.data(), '\0', size);
  if (!end)
    return false;
  text.assign(field.data(), static_cast<size_t>(static_cast<const char*>(end) - field.data()));
  return true;
}

// A text must be shorter than its field to leave room for the zero: a folder of 1023 bytes fits,
// one of 1024 does not. Such a plug-in is left out whole, because a shortened path would name
// another file.
bool Storable(const CVstEffect& effect)
{
  return effect.GetDirectory().size() < static_cast<size_t>(kFolderField) &&
         effect.GetFileName().size() < static_cast<size_t>(kNameField);
}

} // namespace

// Run this on the UI thread, where plug-ins are loaded and removed: the slots are looked up twice,
// once for the flags and again for the records, and both must find the same plug-in. With no
// plug-in stored the result is 268 bytes: 4 + 256 + 4 + 4.
int64_t CVstHost::WriteChain(FILE* file, long offset)
{
  if (!file || std::fseek(file, offset, SEEK_SET) != 0)
    return -1;
  bool ok = platform::WriteLE<int32_t>(file, kSlotCount);
  uint8_t flags[kSlotCount];
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const CVstEffect* effect = GetEffect(slot);
    flags[slot] = effect && Storable(*effect) ? kUsed : 0;
  }
  ok = ok && std::fwrite(flags, 1, sizeof flags, file) == sizeof flags;
  ok = ok && platform::WriteLE<int32_t>(file, kFolderField) && platform::WriteLE<int32_t>(file, kNameField);
  for (int slot = 0; ok && slot < kSlotCount; ++slot) {
    if (flags[slot] != kUsed)
      continue;
    CVstEffect& effect = *GetEffect(slot);
    ok = WriteField(file, effect.GetDirectory(), kFolderField) &&
         WriteField(file, effect.GetFileName(), kNameField) &&
         platform::WriteLE<int32_t>(file, effect.GetNumPrograms()) && platform::WriteLE<int32_t>(file, 0);
    const int n = effect.GetNumParams();
    ok = ok && platform::WriteLE<int32_t>(file, n);
    for (int i = 0; ok && i < n; ++i)
      ok = platform::WriteLE<float>(file, effect.GetParameter(i));
    // A plug-in without chunks still gets a size field of 0, so the reader finds the same layout
    // in each record.
    void* chunk = nullptr;
    const intptr_t size = effect.HasChunks() ? effect.GetChunk(&chunk, false) : 0;
    ok = ok && platform::WriteLE<int32_t>(file, static_cast<int32_t>(size));
    if (ok && size > 0)
      ok = std::fwrite(chunk, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
  }
  if (!ok)
    return -1;
  return static_cast<int64_t>(std::ftell(file)) - offset;
}

// Leaves the file position where it found it, so a caller can test a file before giving up the
// current chain.
bool CVstHost::CheckChainHeader(FILE* file, long offset)
{
  if (!file)
    return false;
  const long here = std::ftell(file);
  int32_t count = 0, folder = 0, name = 0;
  // One flag byte per slot lets the slot count serve as the distance to skip.
  bool ok = std::fseek(file, offset, SEEK_SET) == 0 && platform::ReadLE(file, count) &&
            std::fseek(file, kSlotCount, SEEK_CUR) == 0 && platform::ReadLE(file, folder) &&
            platform::ReadLE(file, name);
  ok = ok && count == kSlotCount && folder == kFolderField && name == kNameField;
  std::fseek(file, here, SEEK_SET);
  return ok;
}

CVstHost::ChainReadResult CVstHost::ReadChain(FILE* file, long offset, const PathApprover& approve)
{
  ChainReadResult result;
  if (!file || std::fseek(file, offset, SEEK_SET) != 0) {
    result.headerOk = false;
    result.complete = false;
    return result;
  }
  int32_t count = 0, folderField = 0, nameField = 0;
  uint8_t flags[kSlotCount];
  const bool header = platform::ReadLE(file, count) &&
                      std::fread(flags, 1, sizeof flags, file) == sizeof flags &&
                      platform::ReadLE(file, folderField) && platform::ReadLE(file, nameField);
  if (!header || count != kSlotCount || folderField != kFolderField || nameField != kNameField) {
    result.headerOk = false;
    result.complete = false;
    result.bytes = static_cast<int64_t>(std::ftell(file)) - offset;
    return result;
  }
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (flags[slot] != kUsed)
      continue;
    std::string folder, name;
    if (!ReadField(file, kFolderField, folder) || !ReadField(file, kNameField, name)) {
      result.complete = false;
      break;
    }
    // Nothing is put between the two parts, so the folder field must end with its own slash.
    const std::string path = folder + name;
    // Approval comes first, so a refused library is never opened. When refused or not loadable,
    // effect stays null and the record is still read through, which brings the file to the next
    // one.
    const bool loaded = (!approve || approve(path)) && LoadPluginAt(path, slot) == slot;
    CVstEffect* effect = loaded ? GetEffect(slot) : nullptr;

    int32_t programs = 0, program = 0, n = 0;
    bool ok =
        platform::ReadLE(file, programs) && platform::ReadLE(file, program) && platform::ReadLE(file, n);
    const int64_t left = platform::BytesLeft(file);
    // The product is taken in 64 bits: a count of 2147483647 would need 8589934588 bytes, which
    // overflows 32 bits and could pass the test.
    ok = ok && n >= 0 && left >= 0 && static_cast<int64_t>(n) * 4 <= left;
    // The program is chosen before the parameters are set, since a program change replaces the
    // current values.
    if (ok && effect && program >= 0 && program < effect->GetNumPrograms())
      effect->SetProgram(program);
    for (int32_t i = 0; ok && i < n; ++i) {
      float value = 0.0f;
      ok = platform::ReadLE(file, value);
      // Values beyond the plug-in's own parameter count are read but dropped, keeping the file
      // position right.
      if (ok && effect && i < effect->GetNumParams())
        effect->SetParameter(i, value);
    }
    int32_t chunkSize = 0;
    ok = ok && platform::ReadLE(file, chunkSize);
    const int64_t chunkLeft = platform::BytesLeft(file);
    // Checked before the buffer is allocated, so a damaged size cannot ask for more memory than
    // the file has bytes left.
    ok = ok && chunkSize >= 0 && chunkLeft >= 0 && chunkSize <= chunkLeft;
    if (ok && chunkSize > 0) {
      if (effect) {
        void* buffer = effect->AllocateChunkBuffer(static_cast<size_t>(chunkSize));
        ok = buffer &&
             std::fread(buffer, 1, static_cast<size_t>(chunkSize), file) == static_cast<size_t>(chunkSize);
        if (ok)
          effect->SetChunk(buffer, chunkSize, false);
      } else {
        ok = platform::SkipForward(file, static_cast<uint64_t>(chunkSize));
      }
    }
    // Records carry no marker, so after a bad one the start of the next cannot be found.
    if (!ok) {
      // A record cut short is not half applied.
      if (effect)
        RemovePlugin(slot);
      result.complete = false;
      break;
    }
  }
  result.bytes = static_cast<int64_t>(std::ftell(file)) - offset;
  return result;
}
