#pragma once

// The rack's plug-in list buttons without their window: "Scan" (the
// options of section "Scan VST", the scan thread, the texts its timer
// shows, "Stop"), "Add" and "Suppr". The rack window calls these and shows
// the texts they give.
//
// Thread: UI only, except where a method says otherwise.

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "vst/VstHost.h"
#include "vst/VstScan.h"

namespace vstrack {
inline constexpr const char* kScanSection = "Scan VST";
inline constexpr const char* kPlugAdded = "Plug added";
inline constexpr const char* kPlugSuppressed = "Plug suppressed from the list";
inline constexpr const char* kListEmpty = "VST list is empty, scan your directory first!";
inline constexpr int kScanTimerId = 46575;
inline constexpr int kScanTimerMs = 30;
} // namespace vstrack

struct VstScanOptions {
  bool bSubdir = true;
  bool bVSTi = false;
  bool bAdd = false;
};

// Keys "Subdir" (default 1), "VSTi" (0) and "Add" (0) of section "Scan VST"
// of the profile; true only for the value 1.
VstScanOptions ReadScanOptions(const std::string& profilePath);
void WriteScanOptions(const std::string& profilePath, const VstScanOptions& options);

class CVstScanJob {
public:
  CVstScanJob() = default;
  ~CVstScanJob(); // stops a running scan and waits for it
  CVstScanJob(const CVstScanJob&) = delete;
  CVstScanJob& operator=(const CVstScanJob&) = delete;

  // Called on the scan thread when the scan has ended, with the count and
  // the text to show ("%d plugs detected in %s", then the refused files).
  // The rack posts it to the UI thread.
  using FinishedFn = std::function<void(int count, const std::string& text)>;

  // Starts the scan thread; false while one is still running.
  bool Start(const VstScanOptions& options, const std::string& folder, const std::string& listPath,
             FinishedFn finished, int timeoutMs = vstscan::kDefaultTimeoutMs);
  // "Stop": the walk ends before the next file it would open.
  void Stop();
  // Waits for the thread to end (after Stop or on its own).
  void Join();
  // Thread: any. True from Start until the scan has ended.
  bool IsScanning() const { return m_bScanning.load(); }
  // Thread: any. What the timer shows: "Scanning: %s".
  std::string TickText() const;

  // "%d plugs detected in %s" and the files refused, one a line.
  static std::string FinishedText(int count, const std::string& folder,
                                  const std::vector<std::string>& refused);

private:
  std::unique_ptr<vstscan::VstScanParams> m_pParams;
  std::thread m_Thread;
  std::atomic<bool> m_bScanning{false};
};

// "Add": probes the file in a child and appends it; message gets "Plug
// added" or "Unable to open file".
bool AddFileToList(const std::string& listPath, const std::string& pluginPath, std::string& message);
// Before a library that is not in the plug-in list is loaded into the
// editor ("Load VST", a chain file), it is opened in a child first; false
// when it crashed, hung or is no plug-in (a crash or hang is remembered).
bool ProbeBeforeLoad(const std::string& listPath, const std::string& pluginPath);
// The approver a chain file's libraries go through: listed ones load;
// others are probed first, then load when under the plug-in folder, else
// only when ask (given vstrack::kUnknownLibraryQuestion with the path)
// says yes.
using AskFn = std::function<bool(const std::string& question)>;
CVstHost::PathApprover MakeChainApprover(const std::string& listPath, const std::string& pluginFolder,
                                         AskFn ask);

// "Suppr": removes row index; with no row selected (-1) nothing is removed
// and the message stays empty.
bool RemoveFromList(const std::string& listPath, int index, std::string& message);
