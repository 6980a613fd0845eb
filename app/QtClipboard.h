#pragma once

// CQtClipboard: the system clipboard's wave data on Qt's clipboard. A copy
// offers the CF_WAVE image (a RIFF/WAVE file in memory) as "audio/wav" and
// "audio/x-wav", one byte array under both names; a paste takes the first
// of "audio/wav", "audio/x-wav", "audio/wave" and "audio/vnd.wave" that
// the owner of the clipboard offers. The main frame installs it as the
// process's platform::CClipboard while it lives.
//
// Thread: UI only. A read may run the event loop while another program
// answers, so no menu state asks it.

#include "platform/Clipboard.h"

class CQtClipboard final : public platform::CClipboard {
public:
  // The MIME types read, in order of preference.
  static constexpr const char* kReadTypes[] = {"audio/wav", "audio/x-wav", "audio/wave", "audio/vnd.wave"};
  // The MIME types a copy offers.
  static constexpr const char* kWriteTypes[] = {"audio/wav", "audio/x-wav"};

  bool HasWaveData() const override;
  bool SetWaveData(const uint8_t* data, size_t size) override;
  bool GetWaveData(std::vector<uint8_t>& data) const override;
};
