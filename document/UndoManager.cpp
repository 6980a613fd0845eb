/*
 * Keeps a stack of undo records, each a snapshot of the sound's format, markers, automation and
 * loops and of the editor's view, taken before an edit. Edits that overwrite or remove frames also
 * save those frames to a temporary file; edits that insert frames need just the range to delete
 * again. PushUndo fills a record and links it on top once everything has succeeded. Undo applies
 * the top record, samples first and the rest after, then drops it together with its file. Failures
 * are reported through m_nLastError.
 */
#include "document/UndoManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "document/SampleEditor.h"
#include "platform/Endian.h"
#include "platform/Trace.h"
#include "wave/LoopChunk.h"
#include "wave/MarkerList.h"
#include "wave/VolumeAutomation.h"
#include "wave/Wave.h"

namespace {

// Attempts at a fresh name when a file of this process's name pattern is
// already there (left by an earlier process that had the same id).
constexpr int kNameAttempts = 1000;
// Floats converted per pass on a big-endian host.
constexpr size_t kSwapBlock = 16384;

// The kinds whose undo needs old samples back. Pasted frames and inserted silence are undone by
// deleting them, and kMarkersOnly changes no samples, so those kinds write no file.
bool IsFileKind(uint32_t kind)
{
  return kind == CUndoManager::kWholeData || kind == CUndoManager::kCutRange ||
         kind == CUndoManager::kDeletedRange || kind == CUndoManager::kSelectionData ||
         kind == CUndoManager::kWholeDataAndFormat;
}

bool WriteFloats(FILE* fp, const float* samples, size_t count)
{
  // The file holds little-endian floats on every host: 1.0f is stored as the bytes 00 00 80 3F. A
  // big-endian host converts through a buffer of at most 16384 floats, which leaves the caller's
  // samples unchanged.
  if constexpr (std::endian::native == std::endian::little) {
    return count == 0 || std::fwrite(samples, sizeof(float), count, fp) == count;
  } else {
    std::vector<uint8_t> bytes(std::min(count, kSwapBlock) * sizeof(float));
    for (size_t done = 0; done < count;) {
      const size_t n = std::min(count - done, kSwapBlock);
      for (size_t i = 0; i < n; ++i)
        platform::StoreLE<float>(bytes.data() + i * sizeof(float), samples[done + i]);
      if (std::fwrite(bytes.data(), sizeof(float), n, fp) != n)
        return false;
      done += n;
    }
    return true;
  }
}

bool ReadFloats(FILE* fp, float* samples, size_t count)
{
  // Reads straight into the target and, on a big-endian host, converts there. After a short read
  // the floats that did arrive are already in place, though the result is false.
  const size_t got = count > 0 ? std::fread(samples, sizeof(float), count, fp) : 0;
  if constexpr (std::endian::native == std::endian::big)
    for (size_t i = 0; i < got; ++i)
      samples[i] = platform::LoadLE<float>(reinterpret_cast<const uint8_t*>(samples + i));
  return got == count;
}

bool IsCreatableFormat(int tag, int bits)
{
  // The tag and bit pairs that RestoreFormatAndData passes on to Create as they are; for anything
  // else it substitutes 16-bit PCM.
  return (tag == CFmtChunk::kTagPcm || tag == CFmtChunk::kTagFloat) &&
         (bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 64);
}

} // namespace

// Defined here, where the loop, automation and marker classes are complete, because the record's
// smart pointers must be able to delete them.
UndoRecord::UndoRecord() = default;
UndoRecord::~UndoRecord() = default;

CUndoManager::CUndoManager() = default;

CUndoManager::~CUndoManager()
{
  Clear();
}

void CUndoManager::Attach(CWave* wave, CSampleEditor* editor, CWave* clipboard)
{
  // None of the three is owned, and each may be null: without a wave nothing can be pushed,
  // without an editor the view fields are skipped, and without a clipboard a paste counts as 0
  // frames. Records already on the stack are kept.
  m_pWave = wave;
  m_pEditor = editor;
  m_pClipboard = clipboard;
}

std::string CUndoManager::MakeTempFileName(int counter) const
{
  // The low 32 bits of the address tell two live managers apart: they are
  // never 4 GiB apart in one process.
  const auto id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this));
  char name[96];
  // The counter is padded to three digits, 7 giving "007", and simply grows longer from 1000 on.
  std::snprintf(name, sizeof name, "~quorvane_%ld_%8.8X_%3.3d.tmp", static_cast<long>(getpid()), id, counter);
  if (m_strTempFolder.empty())
    return name;
  if (m_strTempFolder.back() == '/')
    return m_strTempFolder + name;
  return m_strTempFolder + "/" + name;
}

// --- Push --------------------------------------------------------------------

bool CUndoManager::PushUndo(uint32_t kind)
{
  return Push(kind, false, 0, 0);
}

bool CUndoManager::PushUndo(uint32_t kind, int rangeStart, int rangeLength)
{
  const bool savedRange = kind == kCutRange || kind == kDeletedRange || kind == kSelectionData;
  const bool insertedRange = kind == kPastedRange || kind == kInsertedSilence;
  const int64_t frames = m_pWave ? m_pWave->GetFrameCount() : 0;
  const int64_t end = static_cast<int64_t>(rangeStart) + rangeLength;
  // Frames to be saved must exist already, so that range has to end within the sound. An inserted
  // range is still to come: it must start no later than the sound's end, but may reach beyond it.
  // The sum is made in 64 bits so that a large start and length cannot wrap.
  const bool inside = rangeStart >= 0 && rangeLength >= 0 &&
                      (savedRange ? end <= frames : rangeStart <= frames && end - 1 <= INT32_MAX);
  if (!(savedRange || insertedRange) || !inside) {
    m_nLastError = kBadKind;
    return false;
  }
  // Inserted ranges are kept as their first and last frame.
  return Push(kind, true, rangeStart, savedRange ? rangeLength : static_cast<int>(end - 1));
}

bool CUndoManager::Push(uint32_t kind, bool explicitRange, int rangeStart, int rangeLength)
{
  // Call this before the edit, since it copies the state as it stands. The range test relies on
  // the kinds being numbered without gaps from kWholeData to kMarkersOnly.
  if (!m_pWave || kind < kWholeData || kind > kMarkersOnly) {
    m_nLastError = kBadKind;
    return false;
  }
  // Until it is linked in at the end, the record belongs to this pointer, so every early return
  // frees it and leaves the stack as it was.
  std::unique_ptr<UndoRecord> record(new (std::nothrow) UndoRecord);
  if (record) {
    record->pLoops.reset(new (std::nothrow) CLoopChunk);
    record->pAutomation.reset(new (std::nothrow) CVolumeAutomation);
    record->pMarkers.reset(new (std::nothrow) CMarkerList);
  }
  if (!record || !record->pLoops || !record->pAutomation || !record->pMarkers) {
    m_nLastError = kNoMemory;
    return false;
  }
  UndoRecord& r = *record;
  r.nKind = kind;
  int selStart = 0;
  int selStop = 0;
  int cursor = 0;
  if (m_pEditor) {
    r.nFirstFrame = m_pEditor->m_nFirstFrame;
    r.nZoom = m_pEditor->m_nZoom;
    selStart = m_pEditor->m_nSelStart;
    selStop = m_pEditor->m_nSelStop;
    cursor = m_pEditor->m_nCursor;
  }
  r.nSelStart = selStart;
  r.nSelStop = selStop;
  r.nCursor = cursor;
  m_pWave->m_Markers.CopyTo(*r.pMarkers);
  m_pWave->m_Automation.CopyTo(*r.pAutomation);
  m_pWave->m_Loops.CopyTo(*r.pLoops);
  r.nChannels = m_pWave->GetChannelCount();
  r.nSampleRate = m_pWave->GetSampleRate();
  r.nBitsPerSample = m_pWave->GetBitsPerSample();
  r.nFormatTag = m_pWave->GetFormatTag();

  const int frames = m_pWave->GetFrameCount();
  switch (kind) {
  case kWholeData:
  case kWholeDataAndFormat:
    r.nRangeStart = 0;
    r.nRangeLengthOrEnd = frames;
    break;
  case kCutRange:
  case kDeletedRange:
  case kSelectionData: {
    // Both ends of a selection belong to it and may come in either order: 10 to 19 and 19 to 10
    // both give start 10 and length 10. The difference is taken in 64 bits because it can exceed
    // an int.
    const int64_t length = std::abs(static_cast<int64_t>(selStop) - selStart) + 1;
    r.nRangeStart = std::min(selStart, selStop);
    r.nRangeLengthOrEnd = static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX));
    break;
  }
  case kPastedRange: {
    // A clip of 200 frames pasted at cursor 1000 is kept as 1000 to 1199. An empty clipboard gives
    // 1000 to 999, the empty range.
    const int64_t pasted = m_pClipboard ? m_pClipboard->GetFrameCount() : 0;
    r.nRangeStart = cursor;
    r.nRangeLengthOrEnd =
        static_cast<int32_t>(std::clamp<int64_t>(cursor + pasted - 1, INT32_MIN, INT32_MAX));
    break;
  }
  case kInsertedSilence:
    r.nRangeStart = selStart;
    r.nRangeLengthOrEnd = selStop;
    break;
  default:
    break;
  }
  // A range given by the caller replaces the one derived from selection or cursor, and is already
  // in the form this kind stores.
  if (explicitRange) {
    r.nRangeStart = rangeStart;
    r.nRangeLengthOrEnd = rangeLength;
  }

  if (kind != kMarkersOnly) {
    if (IsFileKind(kind) && m_strTempFolder.empty()) {
      m_nLastError = kWriteFailed;
      return false;
    }
    bool written = !IsFileKind(kind);
    bool nameTaken = true;
    // Repeats only while the name is taken; a failure of another sort, such as a full disk, ends
    // the loop with written still false. The counter moves on at each attempt, so the next try and
    // the next record get a new name.
    for (int attempt = 0; attempt < kNameAttempts && nameTaken; ++attempt) {
      r.strPath = MakeTempFileName(m_nFileCounter);
      ++m_nFileCounter;
      nameTaken = false;
      if (IsFileKind(kind))
        written = WriteFrames(r.strPath.c_str(), r.nRangeStart, r.nRangeLengthOrEnd, nameTaken);
    }
    if (!written) {
      platform::Trace("undo record of kind %u not saved: %s", kind, r.strPath.c_str());
      m_nLastError = kWriteFailed;
      return false;
    }
  }
  // From here the stack owns the record through raw pointers, and Discard is what deletes it.
  r.pNext = m_pTop;
  m_pTop = record.release();
  m_nLastError = kOk;
  return true;
}

bool CUndoManager::WriteAll(const char* path)
{
  return WriteRange(path, 0, m_pWave ? m_pWave->GetFrameCount() : 0);
}

bool CUndoManager::WriteRange(const char* path, int start, int length)
{
  bool nameTaken = false;
  return WriteFrames(path, start, length, nameTaken);
}

bool CUndoManager::WriteFrames(const char* path, int64_t start, int64_t length, bool& nameTaken)
{
  nameTaken = false;
  // The range is checked against the sound before the file is created, so a bad range leaves
  // nothing on disk.
  if (!m_pWave || !path || start < 0 || length < 0 || start + length > m_pWave->GetFrameCount())
    return false;
  // O_EXCL makes open fail on a name that exists, so another record's file is never overwritten.
  // Mode 0600 keeps the samples readable by this user alone.
  const int fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    // Tells Push apart a clash, worth another name, from an error that a new name would not cure.
    nameTaken = errno == EEXIST;
    return false;
  }
  FILE* fp = fdopen(fd, "w+b");
  if (!fp) {
    // A failed fdopen does not take over the descriptor, so it has to be closed here.
    close(fd);
    unlink(path);
    return false;
  }
  const int channels = m_pWave->GetChannelCount();
  const float* from = m_pWave->m_pSamples + start * channels;
  const bool written = WriteFloats(fp, from, static_cast<size_t>(length * channels));
  // Buffered data may meet a full disk only when flushed or closed, so all three results count.
  // They are computed before the test so that the file is closed even after a failed write.
  const bool flushed = std::fflush(fp) == 0 && !std::ferror(fp);
  const bool closed = std::fclose(fp) == 0;
  if (!written || !flushed || !closed) {
    unlink(path);
    return false;
  }
  return true;
}

// --- Undo --------------------------------------------------------------------

FILE* CUndoManager::OpenHolding(const char* path, int64_t floats)
{
  // Returns null both for a file that is missing and for one too short, so callers can find out
  // before they touch the sound. For 500 stereo frames it asks for 1000 floats, or 4000 bytes; a
  // longer file passes. The caller closes the file.
  if (!path || floats < 0)
    return nullptr;
  FILE* fp = std::fopen(path, "rb");
  if (!fp)
    return nullptr;
  const int64_t bytes = platform::BytesLeft(fp);
  if (bytes < floats * static_cast<int64_t>(sizeof(float))) {
    std::fclose(fp);
    return nullptr;
  }
  return fp;
}

bool CUndoManager::ReadAll(const char* path)
{
  return ReadRange(path, 0, m_pWave ? m_pWave->GetFrameCount() : 0);
}

bool CUndoManager::ReadRange(const char* path, int start, int length)
{
  // Overwrites existing frames and never changes the sound's length, so the range must fit the
  // sound as it is now.
  if (!m_pWave || start < 0 || length < 0 || static_cast<int64_t>(start) + length > m_pWave->GetFrameCount())
    return false;
  const int channels = m_pWave->GetChannelCount();
  const int64_t floats = static_cast<int64_t>(length) * channels;
  FILE* fp = OpenHolding(path, floats);
  if (!fp)
    return false;
  const bool read = ReadFloats(fp, m_pWave->m_pSamples + static_cast<int64_t>(start) * channels,
                               static_cast<size_t>(floats));
  std::fclose(fp);
  return read;
}

bool CUndoManager::RestoreFormatAndData(const char* path, int start, int length, int channels)
{
  if (!m_pWave || start < 0 || length < 0 || channels < 1 || channels > CWave::kMaxChannels ||
      static_cast<int64_t>(start) + length > CWave::kMaxFrames)
    return false;
  const int64_t floats = static_cast<int64_t>(length) * channels;
  // The file is checked before the sound is recreated: a missing or short
  // file leaves the sound as it is instead of silent.
  FILE* fp = OpenHolding(path, floats);
  if (!fp)
    return false;
  int bits = m_pWave->GetBitsPerSample();
  int tag = m_pWave->GetFormatTag();
  if (!IsCreatableFormat(tag, bits)) {
    // A sound decoded from A-law, mu-law or ADPCM: the container holds
    // floats whatever the source, so it is made as 16-bit PCM and the
    // caller sets the saved format fields back afterwards.
    bits = 16;
    tag = CFmtChunk::kTagPcm;
  }
  // Copied out before Create and set again afterwards, so the name survives whatever Create does
  // to it.
  const std::string name = m_pWave->GetFileName();
  if (!m_pWave->Create(m_pWave->GetSampleRate(), channels, bits, start + length, tag)) {
    std::fclose(fp);
    return false;
  }
  m_pWave->SetFileName(name.c_str());
  const bool read = ReadFloats(fp, m_pWave->m_pSamples + static_cast<int64_t>(start) * channels,
                               static_cast<size_t>(floats));
  std::fclose(fp);
  return read;
}

bool CUndoManager::RestoreData(const UndoRecord& r)
{
  const char* path = r.strPath.c_str();
  // Frames written back in place or inserted must have the layout they
  // were saved with.
  const bool sameLayout = m_pWave->GetChannelCount() == r.nChannels;
  switch (r.nKind) {
  case kWholeData:
  case kSelectionData:
    return sameLayout && ReadRange(path, r.nRangeStart, r.nRangeLengthOrEnd);
  case kCutRange:
  case kDeletedRange: {
    if (!sameLayout)
      return false;
    // Opened just to test it: InsertFloatFile reads the file by its path, and a missing or short
    // file must fail before the sound is changed.
    FILE* fp = OpenHolding(path, static_cast<int64_t>(r.nRangeLengthOrEnd) * r.nChannels);
    if (!fp)
      return false;
    std::fclose(fp);
    return m_pWave->InsertFloatFile(path, r.nRangeStart, r.nRangeLengthOrEnd);
  }
  case kPastedRange:
  case kInsertedSilence:
    // An empty range (nothing was pasted or inserted) deletes nothing.
    if (r.nRangeLengthOrEnd < r.nRangeStart)
      return true;
    // Takes the first and last frame, not a length: 1000 and 1199 remove the 200 pasted frames of
    // the example in Push.
    return m_pWave->Delete(r.nRangeStart, r.nRangeLengthOrEnd);
  case kWholeDataAndFormat:
    return RestoreFormatAndData(path, r.nRangeStart, r.nRangeLengthOrEnd, r.nChannels);
  default:
    return true;
  }
}

bool CUndoManager::Undo()
{
  // True means that a record was used up, not that the samples came back; the caller learns that
  // from m_nLastError. The record is dropped in both cases, and markers, automation, loops and
  // view are restored even when the samples could not be.
  if (!m_pTop)
    return false;
  UndoRecord* r = m_pTop;
  m_nLastError = kOk;
  if (m_pWave) {
    if (!RestoreData(*r)) {
      platform::Trace("undo of kind %u could not restore the samples", r->nKind);
      m_nLastError = kRestoreFailed;
    }
    if (r->nKind == kWholeDataAndFormat || r->nKind == kMarkersOnly) {
      m_pWave->SetSampleRate(r->nSampleRate);
      m_pWave->SetFormatTag(r->nFormatTag);
      m_pWave->SetBitsPerSample(r->nBitsPerSample);
    }
    // Copied back after the samples, so that any shift an insert or delete made to these lists is
    // overwritten by the saved state.
    r->pMarkers->CopyTo(m_pWave->m_Markers);
    r->pAutomation->CopyTo(m_pWave->m_Automation);
    r->pLoops->CopyTo(m_pWave->m_Loops);
  }
  if (m_pEditor) {
    m_pEditor->m_nSelStart = r->nSelStart;
    m_pEditor->m_nSelStop = r->nSelStop;
    // A zoom is frames per column or, when negative, pixels per frame, so 0 has no meaning and is
    // read as 1.
    m_pEditor->m_nZoom = r->nZoom != 0 ? r->nZoom : 1;
    m_pEditor->m_nFirstFrame = r->nFirstFrame;
    m_pEditor->SetCursorPosition(r->nCursor);
  }
  RemoveLast();
  return true;
}

// --- Dropping records ------------------------------------------------------------

void CUndoManager::Discard(UndoRecord* record)
{
  // The temporary file goes with its record. The caller must have taken the record off the stack
  // first, as RemoveLast does.
  if (!record->strPath.empty())
    unlink(record->strPath.c_str());
  delete record;
}

void CUndoManager::RemoveLast()
{
  if (!m_pTop)
    return;
  UndoRecord* r = m_pTop;
  // The next pointer lives in the record itself, so it is read before the record is deleted.
  m_pTop = r->pNext;
  Discard(r);
}

void CUndoManager::Clear()
{
  // Goes from the newest record to the oldest in a loop, so a long stack causes no deep recursion.
  // The destructor relies on it to delete the remaining files.
  while (m_pTop)
    RemoveLast();
}
