#pragma once

// CUndoManager: the undo stack of one document. Before a command changes
// the document it pushes an UndoRecord; Undo pops the newest record and
// puts the document back. A record keeps the editor's view state, copies of
// the loops, markers and volume automation, the format, and, by kind, the
// affected frames in a temporary file of raw little-endian 32-bit floats
// (interleaved, no header). The stack has no depth limit and there is no
// redo.
//
// Temporary files live in the program's temporary folder, which the owner
// passes in, under "~quorvane_<pid>_XXXXXXXX_NNN.tmp" (the process id, eight
// hexadecimal digits naming the manager, a counter of at least three
// digits). They are created exclusively with mode 0600 and checked when
// written: a record whose file could not be written completely is dropped
// and the push reports it, so an Undo never restores garbage.
//
// Thread: UI only. The caller holds the sample-data lock around Undo, and
// pushes before it takes the lock.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class CLoopChunk;
class CMarkerList;
class CSampleEditor;
class CVolumeAutomation;
class CWave;

struct UndoRecord {
  UndoRecord();
  ~UndoRecord();
  UndoRecord(const UndoRecord&) = delete;
  UndoRecord& operator=(const UndoRecord&) = delete;

  uint32_t nKind = 0;
  std::string strPath;         // temporary file; empty for kind 8 (kinds 3 and 7 name one but write none)
  UndoRecord* pNext = nullptr; // the next older record
  int32_t nZoom = 1;
  int32_t nSelStart = 0;
  int32_t nSelStop = 0;
  int32_t nFirstFrame = 0;
  int32_t nCursor = 0;
  std::unique_ptr<CLoopChunk> pLoops;
  std::unique_ptr<CVolumeAutomation> pAutomation;
  std::unique_ptr<CMarkerList> pMarkers;
  int32_t nRangeStart = 0;
  // A frame count for kinds 1, 2, 4, 5 and 6; the last frame (inclusive)
  // of the range to delete for kinds 3 and 7.
  int32_t nRangeLengthOrEnd = 0;
  int32_t nChannels = 0;
  int32_t nSampleRate = 0;
  int32_t nBitsPerSample = 0;
  int32_t nFormatTag = 0;
};

class CUndoManager {
public:
  enum Kind : uint32_t {
    kWholeData = 1,          // in-place processing of the whole file
    kCutRange = 2,           // Cut: the range is inserted again
    kPastedRange = 3,        // Paste that inserts: the pasted frames are deleted
    kDeletedRange = 4,       // Delete: the range is inserted again
    kSelectionData = 5,      // in-place processing of the selection
    kWholeDataAndFormat = 6, // changes of length or format
    kInsertedSilence = 7,    // Insert silence: the inserted frames are deleted
    kMarkersOnly = 8,        // loops, markers, automation and format fields only
  };

  // Results of the last PushUndo or Undo (GetLastError).
  enum Result {
    kOk = 0,
    kNoMemory = -1,      // the record could not be allocated: nothing pushed
    kWriteFailed = -2,   // its file could not be created or written: nothing pushed
    kRestoreFailed = -3, // Undo: the samples could not be put back (file missing
                         // or short, layout changed, range refused) and were left
                         // as they were; everything else was restored
    kBadKind = -4,       // a kind outside 1..8, or no sound attached: nothing pushed
  };

  CUndoManager();
  virtual ~CUndoManager();
  CUndoManager(const CUndoManager&) = delete;
  CUndoManager& operator=(const CUndoManager&) = delete;

  // The document's sound, editor and the main frame's clipboard sound
  // (whose frame count sizes kind 3). None is owned.
  void Attach(CWave* wave, CSampleEditor* editor, CWave* clipboard);
  // The folder of the temporary files; without one, kinds that write a
  // file cannot be pushed.
  void SetTempFolder(const std::string& folder) { m_strTempFolder = folder; }
  const std::string& GetTempFolder() const { return m_strTempFolder; }

  // Saves the state a command of this kind is about to change. False, with
  // nothing pushed, when the record cannot be made or its file cannot be
  // written (GetLastError says which); the command may go on, but its
  // change cannot be undone.
  bool PushUndo(uint32_t kind);
  // The same with the frames [rangeStart, rangeStart + rangeLength) in
  // place of the ones the selection, cursor and clipboard give: the frames
  // saved for kinds 2, 4 and 5 (the pencil saves the one frame it draws),
  // the frames about to be inserted for kinds 3 and 7, so the record keeps
  // the selection as it was before the command. kBadKind for other kinds
  // or a range outside the sound.
  bool PushUndo(uint32_t kind, int rangeStart, int rangeLength);
  // Puts the document back as the newest record saved it and drops that
  // record; false when there is nothing to undo. The peak tables are the
  // caller's to rebuild once the sample-data lock is released. True also when the
  // samples could not be put back (GetLastError is then kRestoreFailed).
  bool Undo();
  bool CanUndo() const { return m_pTop != nullptr; }
  // Drops the newest record without restoring anything (its file and copies
  // deleted): for a command whose change did not take place after all.
  void RemoveLast();
  // Drops every record and deletes their files; the file counter keeps its
  // value.
  void Clear();
  int GetLastError() const { return m_nLastError; }

  const UndoRecord* GetTop() const { return m_pTop; }
  int GetFileCounter() const { return m_nFileCounter; }
  // The name of the temporary file the given counter value gives.
  std::string MakeTempFileName(int counter) const;

  // File helpers on the attached sound. The write helpers create the file
  // exclusively (mode 0600) and are true only when every float reached it;
  // a failed write leaves no file. The read helpers never read past the
  // sample block and are true only when every float was read.
  bool WriteAll(const char* path);
  bool WriteRange(const char* path, int start, int length);
  bool ReadAll(const char* path);
  bool ReadRange(const char* path, int start, int length);
  // Recreates the sound with channels x (start + length) frames, keeping its
  // rate, bits, format tag and file name, and reads the file's frames at
  // start. A format the container cannot create is made as 16-bit PCM (the
  // caller sets the saved format fields afterwards). False, with the sound
  // untouched, when the file does not hold those frames or the sound
  // cannot be made.
  bool RestoreFormatAndData(const char* path, int start, int length, int channels);

private:
  bool Push(uint32_t kind, bool explicitRange, int rangeStart, int rangeLength);
  // Writes frames [start, start + length) to a new file; nameTaken tells a
  // failure because the name already existed.
  bool WriteFrames(const char* path, int64_t start, int64_t length, bool& nameTaken);
  // Opens path for reading when it holds at least floats floats.
  static FILE* OpenHolding(const char* path, int64_t floats);
  // Restores the samples of record by its kind; false when nothing could be
  // restored.
  bool RestoreData(const UndoRecord& record);
  static void Discard(UndoRecord* record);

  CWave* m_pWave = nullptr;
  CSampleEditor* m_pEditor = nullptr;
  CWave* m_pClipboard = nullptr;
  UndoRecord* m_pTop = nullptr;
  int m_nFileCounter = 0;
  std::string m_strTempFolder;
  int m_nLastError = kOk;
};
