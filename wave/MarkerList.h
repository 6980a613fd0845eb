#pragma once

// The markers of a sound ("cue " in WAV files): positions in frames, kept
// in the order they were added, with an optional name each.

#include <cstdint>
#include <cstdio>

struct MarkerItem {
  uint32_t dwIdentifier;
  int32_t nPosition;  // frame
  char* pszName;      // owned, may be null
};

class CMarkerList {
public:
  CMarkerList() = default;
  ~CMarkerList();
  CMarkerList(const CMarkerList&) = delete;
  CMarkerList& operator=(const CMarkerList&) = delete;

  int GetCount() const { return m_nCount; }
  void RemoveAll();

  // Appends {count + 1, position, copy of name}; false for a negative
  // position or when the list cannot grow.
  bool Add(int position, const char* name);
  bool AddAt(int position) { return Add(position, nullptr); }

  void SetName(int i, const char* name);
  const char* GetName(int i) const;
  // -1 when the list is empty; otherwise no check of i.
  int GetPosition(int i) const;
  void SetPosition(int i, int position);
  uint32_t GetIdentifier(int i) const { return m_pItems[i].dwIdentifier; }
  void RemoveAt(int i);

  void CopyTo(CMarkerList& destination) const;
  // Exchanges the whole contents (identifiers and names included) with other.
  void Swap(CMarkerList& other) noexcept;
  void CopyRangeTo(CMarkerList& destination, int a, int b) const;
  void AddOffset(const CMarkerList& source, int offset);

  bool FindNext(int position, int& foundPosition, int& foundIndex) const;
  bool FindPrevious(int position, int& foundPosition, int& foundIndex) const;

  void AdjustForDelete(int a, int b);
  void Scale(double ratio);
  void ClampToFrame(int last);
  // Markers after frame at move up by n (insertions).
  void ShiftAfter(int at, int n);

  // Reads a "cue " chunk after its id: the size, then exactly that body and
  // its pad byte; the cue points kept are those the body really holds.
  // False when the stream ends inside the chunk.
  bool ReadCue(FILE* fp);
  // Writes the chunk; returns the bytes written, 0 when the list is empty.
  int WriteCue(FILE* fp) const;

private:
  bool Reserve(int count);

  int32_t m_nCount = 0;
  MarkerItem* m_pItems = nullptr;
  int32_t m_nCapacity = 0;
};
