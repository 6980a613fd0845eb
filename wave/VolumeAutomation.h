#pragma once

// The per-channel gain envelope of a sound ("otom" in WAV files). Each
// channel holds points {position, value 0..1 where 0.5 is unity, curve};
// the curve shapes the segment from a point to the next. Invariants: the
// points of a channel are in strictly increasing position order, the first
// sits at frame 0 and the last at length - 1.

#include <cstdint>
#include <cstdio>

struct AutomationPoint {
  int32_t nPosition;  // frame
  float fValue;       // 0..1, gain = 2 x value
  uint8_t nCurve;     // 0 linear, 1 smooth, 2 hold, 3 curve
};

struct AutomationChannel {
  AutomationPoint* pPoints;  // owned
  int32_t nCount;
  uint8_t nFlag;  // 1 once reset; carried through copies and files
};

class CVolumeAutomation {
public:
  enum Curve : uint8_t { Linear = 0, Smooth = 1, Hold = 2, Power = 3 };

  CVolumeAutomation() = default;
  ~CVolumeAutomation();
  CVolumeAutomation(const CVolumeAutomation&) = delete;
  CVolumeAutomation& operator=(const CVolumeAutomation&) = delete;

  // Removes every channel; the length stays.
  void Clear();
  // Channels exist and channel 0 has points; inactive means unity gain.
  bool IsActive() const;
  int GetChannelCount() const { return m_nChannels; }
  int GetLength() const { return m_nLength; }

  void SetLength(int frames) { m_nLength = frames; }
  // Points at or beyond the new end collapse onto frames - 1 together with
  // each channel's last point; then the length is stored.
  void FitToLength(int frames);
  void ResetChannel(int channel);
  void ResetAll();
  bool AddChannel();
  void RemoveChannel(int channel);
  void SwapChannels(int a, int b);
  void CopyChannel(int destination, int source);
  bool CopyChannelToAll(int channel);
  void CopyTo(CVolumeAutomation& destination) const;
  // Exchanges the whole envelope (channels, points, length) with other.
  void Swap(CVolumeAutomation& other) noexcept;

  bool InsertPoint(int position, float value, int channel, int curve);
  bool DeletePoint(int point, int channel);
  void InvertChannel(int channel);
  int GetPointCount(int channel) const;
  int GetPointPosition(int point, int channel) const;
  float GetPointValue(int point, int channel) const;
  int GetPointCurve(int point, int channel) const;
  void SetPointPosition(int point, int channel, int position);
  void SetPointValue(int point, int channel, float value);
  void SetPointCurve(int point, int channel, int curve);

  // Keeps the points in step with the removal of frames min(a, b)..max(a, b).
  void AdjustForDelete(int a, int b);
  // Points after frame at move up by n; every last point moves to
  // length - 1 (the caller sets the new length first).
  void ShiftAfter(int at, int n);
  // Moves every channel's last point to length - 1.
  void MoveLastPointsToEnd();
  // Every point but the last becomes trunc(position / ratio); the last goes
  // to length - 1 (the caller sets the new length first).
  void Scale(double ratio);

  // Thread: any (read-only); the render routine calls it under the
  // sample-data lock.
  float GainAt(int frame, int channel) const;
  // Multiplies interleaved samples (stride = channel count) by the envelope
  // for good; false when inactive.
  bool ApplyToBuffer(float* samples) const;

  // Reads an "otom" chunk after its id: exactly its body and pad byte.
  // Every channel of the sound must have a record; the points are made
  // valid (clamped into the length, sorted, first at 0, last at
  // length - 1) or the chunk is dropped. False when the stream ends inside
  // the chunk.
  bool ReadOtom(FILE* fp, int channels, int frames);
  // Writes the chunk when active; returns the bytes written, else 0.
  int WriteOtom(FILE* fp) const;

private:
  AutomationChannel* Channel(int channel) const;
  bool SetPoints(AutomationChannel& channel, int count);
  // Removes inner points that no longer lie strictly between their
  // neighbours, after an operation moved points onto each other.
  static void Normalize(AutomationChannel& channel);
  static double SegmentValue(const AutomationPoint& from, const AutomationPoint& to, double frame);

  AutomationChannel* m_pChannels = nullptr;
  int32_t m_nChannels = 0;
  int32_t m_nLength = 0;
};
