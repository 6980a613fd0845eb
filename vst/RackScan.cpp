/*
 * Backs the plug-in list buttons: keeps scan options in a profile, runs a folder scan on a worker
 * thread, and adds, removes or vets single libraries. Start fills a parameter block shared with
 * the worker, which walks the folder and hands its result text back through that block and the
 * callback. Single libraries are probed first, and one that crashes or times out goes into the
 * refused list kept for that plug-in list.
 */
#include "vst/RackScan.h"

#include <cstdio>

#include "platform/Ini.h"
#include "vst/RackChain.h"

VstScanOptions ReadScanOptions(const std::string& profilePath)
{
  using platform::GetPrivateProfileInt;
  VstScanOptions options;
  options.bSubdir = GetPrivateProfileInt(vstrack::kScanSection, "Subdir", 1, profilePath) == 1;
  options.bVSTi = GetPrivateProfileInt(vstrack::kScanSection, "VSTi", 0, profilePath) == 1;
  options.bAdd = GetPrivateProfileInt(vstrack::kScanSection, "Add", 0, profilePath) == 1;
  return options;
}

void WriteScanOptions(const std::string& profilePath, const VstScanOptions& options)
{
  using platform::WritePrivateProfileString;
  WritePrivateProfileString(vstrack::kScanSection, "Subdir", options.bSubdir ? "1" : "0", profilePath);
  WritePrivateProfileString(vstrack::kScanSection, "VSTi", options.bVSTi ? "1" : "0", profilePath);
  WritePrivateProfileString(vstrack::kScanSection, "Add", options.bAdd ? "1" : "0", profilePath);
}

CVstScanJob::~CVstScanJob()
{
  // Stop comes first so the walk ends early; Join must follow, since the worker still uses
  // m_pParams and destroying a joinable std::thread terminates the program.
  Stop();
  Join();
}

bool CVstScanJob::Start(const VstScanOptions& options, const std::string& folder, const std::string& listPath,
                        FinishedFn finished, int timeoutMs)
{
  if (m_bScanning.load())
    return false;
  // The flag is cleared before the callback runs, so an idle job may still have a joinable thread;
  // it must end before its parameters and m_Thread are replaced. The callback must not call Start
  // or Join here, as it would wait for its own thread.
  Join();
  m_pParams = std::make_unique<vstscan::VstScanParams>();
  vstscan::VstScanParams& params = *m_pParams;
  params.bSubdir = options.bSubdir;
  params.bVSTi = options.bVSTi;
  params.bAdd = options.bAdd;
  params.count = 0;
  params.folder = folder;
  params.listPath = listPath;
  params.timeoutMs = timeoutMs;
  params.SetDisplay("");
  // Set before the thread exists; otherwise a very short scan could clear the flag first and this
  // store would leave the job busy for good.
  m_bScanning.store(true);
  m_Thread = std::thread([this, finished = std::move(finished)] {
    vstscan::VstScanParams& p = *m_pParams;
    const int count = vstscan::ScanFolder(p);
    const std::string text = FinishedText(count, p.folder, p.refused);
    p.SetDisplay(text);
    m_bScanning.store(false);
    if (finished)
      finished(count, text);
  });
  return true;
}

void CVstScanJob::Stop()
{
  if (m_pParams)
    m_pParams->stop.store(true);
}

void CVstScanJob::Join()
{
  if (m_Thread.joinable())
    m_Thread.join();
}

std::string CVstScanJob::TickText() const
{
  return "Scanning: " + (m_pParams ? m_pParams->GetDisplay() : std::string());
}

std::string CVstScanJob::FinishedText(int count, const std::string& folder,
                                      const std::vector<std::string>& refused)
{
  char head[64];
  // The buffer holds only the count and fixed words; the folder is appended outside it, so a long
  // path is not cut. Count 3 and folder /a give "3 plugs detected in /a".
  std::snprintf(head, sizeof head, "%d plugs detected in ", count);
  std::string text = head + folder;
  if (!refused.empty()) {
    text += "\n\nNot added (the plug-in crashed or did not answer in time):";
    for (const std::string& path : refused)
      text += "\n" + path;
  }
  return text;
}

bool AddFileToList(const std::string& listPath, const std::string& pluginPath, std::string& message)
{
  VstListEntry entry;
  const vstscan::ProbeResult result = vstscan::ProbePlugin(pluginPath, entry);
  vstscan::CRefusedList refused(vstscan::CRefusedList::ForList(listPath));
  if (result == vstscan::ProbeResult::Crashed || result == vstscan::ProbeResult::TimedOut)
    refused.Add(pluginPath);
  // The append runs only after a good probe, and either failure gives the same message.
  if (result != vstscan::ProbeResult::Ok || !CVstListFile(listPath).AppendEntry(entry)) {
    message = "Unable to open file";
    return false;
  }
  refused.Forget(pluginPath);
  message = vstrack::kPlugAdded;
  return true;
}

bool RemoveFromList(const std::string& listPath, int index, std::string& message)
{
  message.clear();
  if (index < 0)
    return false;
  if (!CVstListFile(listPath).Remove(index))
    return false;
  message = vstrack::kPlugSuppressed;
  return true;
}

namespace {

bool IsListed(const std::string& listPath, const std::string& pluginPath)
{
  for (const VstListEntry& entry : CVstListFile(listPath).ReadAll()) {
    // Compares exact text, so another spelling of the same file counts as unlisted and is probed.
    if (entry.path == pluginPath)
      return true;
  }
  return false;
}

} // namespace

bool ProbeBeforeLoad(const std::string& listPath, const std::string& pluginPath)
{
  if (IsListed(listPath, pluginPath))
    return true;
  VstListEntry entry;
  const vstscan::ProbeResult result = vstscan::ProbePlugin(pluginPath, entry);
  if (result == vstscan::ProbeResult::Crashed || result == vstscan::ProbeResult::TimedOut)
    vstscan::CRefusedList(vstscan::CRefusedList::ForList(listPath)).Add(pluginPath);
  return result == vstscan::ProbeResult::Ok;
}

CVstHost::PathApprover MakeChainApprover(const std::string& listPath, const std::string& pluginFolder,
                                         AskFn ask)
{
  return [listPath, pluginFolder, ask = std::move(ask)](const std::string& path) {
    if (IsListed(listPath, path))
      return true;
    // Probing precedes the question, so the user is not asked about a library that failed its
    // probe.
    if (!ProbeBeforeLoad(listPath, path))
      return false;
    if (IsTrustedPluginPath(path, listPath, pluginFolder))
      return true;
    if (!ask)
      return false;
    char question[4096];
    std::snprintf(question, sizeof question, vstrack::kUnknownLibraryQuestion, path.c_str());
    return ask(question);
  };
}
