#pragma once

// The system clipboard's wave format as the engines see it: put bytes, get
// bytes, ask whether there are any. The bytes are a CF_WAVE image (a small
// RIFF/WAVE file in memory). The Qt side installs the implementation that
// talks to the desktop's clipboard at start-up; tests install the
// in-memory one. The engines never see anything else of the clipboard.
//
// Thread: UI only (the clipboard belongs to the user-interface thread).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class CClipboard {
public:
  virtual ~CClipboard() = default;
  // True when wave data is available.
  virtual bool HasWaveData() const = 0;
  // Replaces the clipboard's contents by this wave data; false when the
  // clipboard refused it.
  virtual bool SetWaveData(const uint8_t* data, size_t size) = 0;
  // Copies the wave data out; false when there is none.
  virtual bool GetWaveData(std::vector<uint8_t>& data) const = 0;
};

// Installs the process-wide clipboard (not owned; null removes it).
void InstallClipboard(CClipboard* clipboard);
// The installed clipboard, or null when none is installed.
CClipboard* GetClipboard();

// A clipboard that only lives in this process's memory.
class CMemoryClipboard final : public CClipboard {
public:
  bool HasWaveData() const override { return m_bHasData; }
  bool SetWaveData(const uint8_t* data, size_t size) override;
  bool GetWaveData(std::vector<uint8_t>& data) const override;
  void Clear();

private:
  std::vector<uint8_t> m_Data;
  bool m_bHasData = false;
};

} // namespace platform
