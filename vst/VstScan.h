#pragma once

// Finding plug-ins without risking the editor: every library is opened by
// a small program of ours ("quorvane-vstscan", beside the editor) in a
// child process, which sends what it read over a pipe of its own (plug-ins
// print on stdout). A child that crashes or does not answer in time is
// killed by its pid, and the file is remembered as refused (path, size and
// modification time) so later scans pass it by until it changes.
//
// The folder scan walks a folder (subfolders too when asked, each real
// folder once, so symbolic-link loops end), probes the ".so" files in
// parallel children and writes the list file once at the end.
//
// Thread: any; a scan runs on the rack's scan thread.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "vst/VstListFile.h"

namespace vstscan {

// The scan program's path: beside the running executable unless set.
void SetScannerPath(const std::string& path);
std::string GetScannerPath();

constexpr int kDefaultTimeoutMs = 10000;

enum class ProbeResult { Ok, NotPlugin, Crashed, TimedOut, NoScanner };

// Opens the library in a child; entry gets its information (and path).
ProbeResult ProbePlugin(const std::string& path, VstListEntry& entry, int timeoutMs = kDefaultTimeoutMs);

// The record the scan program sends: "QVS1", four texts (32-bit length,
// at most 256 bytes each) and nine 32-bit values, little-endian.
std::vector<uint8_t> EncodeRecord(const VstListEntry& entry);
// False unless the bytes are exactly one well-formed record.
bool DecodeRecord(const uint8_t* data, size_t size, VstListEntry& entry);

// Files that crashed or hung a probe, kept in an INI file beside the list.
class CRefusedList {
public:
  explicit CRefusedList(std::string path) : m_strPath(std::move(path)) {}
  // The refused file of a list file.
  static std::string ForList(const std::string& listPath) { return listPath + ".refused"; }
  // True when path is listed with its current size and modification time.
  bool IsRefused(const std::string& path) const;
  void Add(const std::string& path);
  void Forget(const std::string& path);

private:
  std::string m_strPath;
};

// The block the rack hands to the scan thread.
struct VstScanParams {
  bool bVSTi = false;  // include instruments
  bool bSubdir = true; // walk subfolders
  bool bAdd = false;   // keep the existing list
  int count = 0;
  std::string folder;
  std::string listPath;
  int timeoutMs = kDefaultTimeoutMs;
  int parallel = 0; // children at once; 0: one per core, at most 8
  std::atomic<bool> stop{false};
  // Files passed by: crashed or hung now or before.
  std::vector<std::string> refused;

  // The file being scanned, shown by the rack's timer. Thread: any
  void SetDisplay(const std::string& text);
  std::string GetDisplay() const;

private:
  mutable std::mutex m_DisplayLock;
  std::string m_strDisplay;
};

// CVstHost::ScanFolder's work: the number of entries in the list after
// the scan.
int ScanFolder(VstScanParams& params);
// The candidate files under folder, in name order.
void ScanDirectory(const std::string& folder, VstScanParams& params, std::vector<std::string>& files);
// True for a name that ends exactly in ".so".
bool IsPluginFileName(const std::string& name);

} // namespace vstscan
