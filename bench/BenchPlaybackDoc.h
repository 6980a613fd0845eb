#pragma once

// A document for the benches that play through the render routine: a
// CWave the bench fills and a cursor, with no selection and nothing to do
// when the transport stops.

#include <atomic>

#include "engine/PlaybackDocument.h"
#include "wave/Wave.h"

class CBenchPlaybackDoc : public CPlaybackDocument {
public:
  const CWave& GetPlaybackWave() const override { return m_Wave; }
  int GetEditorCursor() const override { return m_nCursor; }
  void SetEditorCursor(int frame) override { m_nCursor = frame; }
  int GetSelectionStart() const override { return 0; }
  int GetSelectionStop() const override { return 0; }
  void SetSelection(int, int) override {}
  void OnTransportStopped() override {}

  CWave m_Wave;
  std::atomic<int> m_nCursor{0};
};
