/*
 * Finds plug-in files under a folder and learns about each by having a separate scanner process
 * open it, so a plug-in that crashes or hangs takes down only that process. The child sends one
 * small binary record through a pipe on descriptor 3, which is checked and turned into a list
 * entry. A scan walks the folders first, then probes files on several threads, and only after
 * these are joined writes the list file and the file of refused plug-ins. A file that crashed or
 * timed out is skipped in later scans until its size or time changes.
 */
#include "vst/VstScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>
#include <utility>

#include "platform/Endian.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "vst/VstHost.h"

extern char** environ;

namespace vstscan {

namespace {

// Guards the path, which several probing threads may read at once.
std::mutex g_ScannerLock;
std::string g_strScanner;

constexpr size_t kMaxText = 256;
// The largest record: 4 for the mark, four texts of 4 + 256 bytes, and nine numbers of 4, which
// makes 4 + 1040 + 36 = 1080 bytes. The reader stops at this size.
constexpr size_t kMaxRecord = 4 + 4 * (4 + kMaxText) + 9 * 4;

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
  const size_t at = out.size();
  out.resize(at + 4);
  platform::StoreLE(out.data() + at, v);
}

void PutText(std::vector<uint8_t>& out, const std::string& text)
{
  // Texts are cut at 256 bytes, since DecodeRecord refuses a longer one together with its whole
  // record.
  const size_t n = std::min(text.size(), kMaxText);
  PutU32(out, static_cast<uint32_t>(n));
  const size_t at = out.size();
  out.resize(at + n);
  if (n > 0)
    std::memcpy(out.data() + at, text.data(), n);
}

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline)
{
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Never negative, because poll takes a negative timeout as waiting without end.
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the child until the deadline; kills it by its pid after.
// Returns its status, timedOut set when it had to be killed.
int Reap(pid_t pid, Clock::time_point deadline, bool& timedOut)
{
  int status = 0;
  // A child that has sent its record exits at once: the first waits are
  // short so a scan is not paced by them.
  auto pause = std::chrono::microseconds(50);
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid)
      return status;
    // With no child left to wait for, 0 is returned, which reads as a normal exit; the caller then
    // judges by the record.
    if (done < 0 && errno != EINTR)
      return 0;
    if (Clock::now() >= deadline)
      break;
    std::this_thread::sleep_for(pause);
    // The waits double from 50 microseconds (100, 200, 400 and so on) up to 2 milliseconds, so a
    // slow child does not cost a busy loop.
    pause = std::min(pause * 2, std::chrono::microseconds(2000));
  }
  timedOut = true;
  kill(pid, SIGKILL);
  // A blocking wait after the kill, so no zombie process stays behind.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

struct FileStamp {
  // -1 marks a file that could not be examined, which differs from an empty file with size 0.
  long long size = -1;
  long long mtime = 0;
};

FileStamp StampOf(const std::string& path)
{
  struct stat st {};
  if (stat(path.c_str(), &st) != 0)
    return {};
  return {static_cast<long long>(st.st_size),
          static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

std::string NumberText(long long value)
{
  return std::to_string(value);
}

} // namespace

void SetScannerPath(const std::string& path)
{
  std::lock_guard lock(g_ScannerLock);
  g_strScanner = path;
}

std::string GetScannerPath()
{
  std::lock_guard lock(g_ScannerLock);
  // Setting an empty path brings back the default, the scanner beside the program.
  if (!g_strScanner.empty())
    return g_strScanner;
  return platform::JoinPath(platform::GetExecutableFolder(), "quorvane-vstscan");
}

// The layout is a mark, four length-prefixed texts and nine numbers, little-endian. DecodeRecord
// reads the same order, so both must change together. The path is not included.
std::vector<uint8_t> EncodeRecord(const VstListEntry& entry)
{
  std::vector<uint8_t> out(4);
  std::memcpy(out.data(), "QVS1", 4);
  out.reserve(kMaxRecord);
  PutText(out, entry.effectName);
  PutText(out, entry.vendor);
  PutText(out, entry.product);
  PutText(out, ""); // reserved for a category text
  for (int32_t v : {entry.sdkVersion, entry.plugVersion, static_cast<int32_t>(entry.synth), entry.inputs,
                    entry.outputs, entry.parameters, entry.programs, static_cast<int32_t>(entry.uniqueId),
                    static_cast<int32_t>(entry.editor)})
    PutU32(out, static_cast<uint32_t>(v));
  return out;
}

// The data comes from another process and is checked at each step. The entry is written only once
// everything has passed, so on false it is unchanged.
bool DecodeRecord(const uint8_t* data, size_t size, VstListEntry& entry)
{
  if (size < 4 || std::memcmp(data, "QVS1", 4) != 0)
    return false;
  size_t at = 4;
  std::string texts[4];
  for (std::string& text : texts) {
    // at never exceeds size, so the subtraction cannot wrap, whereas at + n could overflow.
    if (size - at < 4)
      return false;
    const uint32_t n = platform::LoadLE<uint32_t>(data + at);
    at += 4;
    if (n > kMaxText || size - at < n)
      return false;
    text.assign(reinterpret_cast<const char*>(data + at), n);
    at += n;
  }
  // Exactly 36 bytes must remain; a short record and one with extra bytes are both refused.
  if (size - at != 9 * 4)
    return false;
  int32_t v[9];
  for (int32_t& value : v) {
    value = platform::LoadLE<int32_t>(data + at);
    at += 4;
  }
  entry.effectName = texts[0];
  entry.vendor = texts[1];
  entry.product = texts[2];
  entry.sdkVersion = v[0];
  entry.plugVersion = v[1];
  entry.synth = v[2] != 0;
  entry.inputs = v[3];
  entry.outputs = v[4];
  entry.parameters = v[5];
  entry.programs = v[6];
  entry.uniqueId = static_cast<uint32_t>(v[7]);
  entry.editor = v[8] != 0;
  return true;
}

// Runs the scanner on one file and waits for its record and its exit, both within the same
// timeout. The entry is changed only when the result is Ok.
ProbeResult ProbePlugin(const std::string& path, VstListEntry& entry, int timeoutMs)
{
  const std::string scanner = GetScannerPath();
  if (access(scanner.c_str(), X_OK) != 0)
    return ProbeResult::NoScanner;
  int fds[2];
  // Close-on-exec matters because other threads start children at the same time: one that
  // inherited this write end would keep the pipe open, and the end of the record would not be
  // seen.
  if (pipe2(fds, O_CLOEXEC) != 0)
    return ProbeResult::NoScanner;
  // Kept clear of descriptor 3 so the child's dup2 always makes a fresh,
  // inheritable copy.
  const int writeEnd = fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
  close(fds[1]);
  if (writeEnd < 0) {
    close(fds[0]);
    return ProbeResult::NoScanner;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, writeEnd, 3);
  std::string arg0 = scanner, arg1 = path;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, scanner.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy has to go too, or the read below would wait for an end of file that cannot
  // come.
  close(writeEnd);
  if (spawned != 0) {
    close(fds[0]);
    return ProbeResult::NoScanner;
  }

  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 1));
  std::vector<uint8_t> record;
  bool timedOut = false;
  bool overflow = false;
  for (;;) {
    pollfd pfd{fds[0], POLLIN, 0};
    const int ready = poll(&pfd, 1, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR)
      continue;
    // Zero means the deadline has passed; any other poll error is treated alike, and the child is
    // killed.
    if (ready <= 0) {
      timedOut = true;
      break;
    }
    uint8_t buffer[1024];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    // Bounds the memory a misbehaving child can make this process use.
    if (record.size() + static_cast<size_t>(n) > kMaxRecord) {
      overflow = true;
      break;
    }
    record.insert(record.end(), buffer, buffer + n);
  }
  close(fds[0]);
  if (timedOut) {
    kill(pid, SIGKILL);
    bool ignored = false;
    Reap(pid, Clock::now() + std::chrono::seconds(5), ignored);
    return ProbeResult::TimedOut;
  }
  // A child can close the pipe and still hang, so its exit is awaited under the same deadline.
  const int status = Reap(pid, deadline, timedOut);
  if (timedOut)
    return ProbeResult::TimedOut;
  if (WIFSIGNALED(status))
    return ProbeResult::Crashed;
  if (overflow || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return ProbeResult::NotPlugin;
  VstListEntry read;
  if (!DecodeRecord(record.data(), record.size(), read))
    return ProbeResult::NotPlugin;
  // The path is the one asked for, never one reported by the child.
  read.path = path;
  entry = std::move(read);
  return ProbeResult::Ok;
}

bool CRefusedList::IsRefused(const std::string& path) const
{
  platform::CIniDocument document;
  if (document.Load(m_strPath) != platform::CIniDocument::LoadResult::Loaded)
    return false;
  const FileStamp now = StampOf(path);
  for (const std::string& section : document.Sections()) {
    if (document.GetString(section, "Path").value_or("") != path)
      continue;
    // Both size and time have to match, so a plug-in that was replaced or rebuilt is probed again.
    return document.GetString(section, "Size").value_or("") == NumberText(now.size) &&
           document.GetString(section, "Modified").value_or("") == NumberText(now.mtime);
  }
  return false;
}

void CRefusedList::Add(const std::string& path)
{
  platform::CIniDocument document;
  // If the existing file could not be read, saving would replace it with this one entry, so it is
  // left alone.
  if (document.Load(m_strPath) == platform::CIniDocument::LoadResult::Failed)
    return;
  std::string section;
  const std::vector<std::string> sections = document.Sections();
  for (const std::string& name : sections) {
    if (document.GetString(name, "Path").value_or("") == path)
      section = name;
  }
  if (section.empty()) {
    // Takes the lowest free number: with File0 and File2 present, the new section is File1.
    for (size_t i = 0;; ++i) {
      section = "File" + std::to_string(i);
      if (std::find(sections.begin(), sections.end(), section) == sections.end())
        break;
    }
  }
  const FileStamp stamp = StampOf(path);
  if (!document.SetString(section, "Path", path))
    return;
  document.SetString(section, "Size", NumberText(stamp.size));
  document.SetString(section, "Modified", NumberText(stamp.mtime));
  document.Save(m_strPath);
}

void CRefusedList::Forget(const std::string& path)
{
  platform::CIniDocument document;
  if (document.Load(m_strPath) != platform::CIniDocument::LoadResult::Loaded)
    return;
  bool changed = false;
  for (const std::string& name : document.Sections()) {
    if (document.GetString(name, "Path").value_or("") == path)
      changed |= document.DeleteSection(name);
  }
  if (changed)
    document.Save(m_strPath);
}

void VstScanParams::SetDisplay(const std::string& text)
{
  std::lock_guard lock(m_DisplayLock);
  m_strDisplay = text;
}

std::string VstScanParams::GetDisplay() const
{
  std::lock_guard lock(m_DisplayLock);
  return m_strDisplay;
}

bool IsPluginFileName(const std::string& name)
{
  // The comparison is case-sensitive and needs a name before the ending: "a.so" passes, ".so" and
  // "a.so.1" do not.
  return name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0;
}

namespace {

void Walk(const std::string& folder, VstScanParams& params, std::set<std::pair<dev_t, ino_t>>& visited,
          std::vector<std::string>& files)
{
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return;
  // stat follows links, so a link back to a parent has the parent's device and inode. Without this
  // test such a loop would recurse endlessly.
  if (!visited.insert({st.st_dev, st.st_ino}).second)
    return; // reached again through a link: walked already
  DIR* dir = opendir(folder.c_str());
  if (!dir)
    return;
  std::vector<std::string> names;
  while (const dirent* item = readdir(dir)) {
    const std::string name = item->d_name;
    if (name != "." && name != "..")
      names.push_back(name);
  }
  // Closed before descending, so deep trees do not hold one open folder per level.
  closedir(dir);
  // readdir gives no fixed order; sorting makes the list come out the same on each scan.
  std::sort(names.begin(), names.end());
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  for (const std::string& name : names) {
    if (params.stop.load())
      return;
    const std::string path = base + name;
    struct stat item {};
    const bool isFolder = stat(path.c_str(), &item) == 0 && S_ISDIR(item.st_mode);
    if (isFolder && params.bSubdir)
      Walk(path, params, visited, files);
    else if (IsPluginFileName(name))
      files.push_back(path);
  }
}

} // namespace

void ScanDirectory(const std::string& folder, VstScanParams& params, std::vector<std::string>& files)
{
  std::set<std::pair<dev_t, ino_t>> visited;
  Walk(folder, params, visited, files);
}

int ScanFolder(VstScanParams& params)
{
  CVstListFile list(params.listPath);
  CRefusedList refusedList(CRefusedList::ForList(params.listPath));
  const int existing = params.bAdd ? list.GetCount() : 0;
  params.count = existing;
  params.refused.clear();

  std::vector<std::string> files;
  ScanDirectory(params.folder, params, files);

  struct Outcome {
    bool done = false;
    bool remembered = false;
    ProbeResult result = ProbeResult::NotPlugin;
    VstListEntry entry;
  };
  // Sized before the threads start, so each worker can write its own element without a lock.
  std::vector<Outcome> outcomes(files.size());
  std::atomic<size_t> next{0};
  const auto worker = [&] {
    for (;;) {
      if (params.stop.load())
        return;
      // Hands each index to exactly one worker.
      const size_t i = next.fetch_add(1);
      if (i >= files.size())
        return;
      Outcome& outcome = outcomes[i];
      params.SetDisplay(files[i]);
      if (refusedList.IsRefused(files[i])) {
        outcome.remembered = true;
      } else {
        outcome.result = ProbePlugin(files[i], outcome.entry, params.timeoutMs);
      }
      outcome.done = true;
    }
  };
  // By default one thread per processor, from 1 to 8, as hardware_concurrency may return 0. It is
  // then limited to the number of files: 3 files on 16 processors give 3 workers, two new threads
  // and the calling one.
  unsigned parallel = params.parallel > 0 ? static_cast<unsigned>(params.parallel)
                                          : std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
  parallel = std::min<unsigned>(parallel, static_cast<unsigned>(std::max<size_t>(files.size(), 1)));
  std::vector<std::thread> threads;
  for (unsigned t = 1; t < parallel; ++t)
    threads.emplace_back(worker);
  worker();
  for (std::thread& thread : threads)
    thread.join();

  std::vector<VstListEntry> found;
  // Going through the files in walk order keeps the list independent of which thread finished
  // first. The refused file is changed only here, after the join, so the workers never read it
  // during a write.
  for (size_t i = 0; i < files.size(); ++i) {
    Outcome& outcome = outcomes[i];
    // A file left unprobed by a stop is neither listed nor refused.
    if (!outcome.done)
      continue;
    if (outcome.remembered) {
      params.refused.push_back(files[i]);
    } else if (outcome.result == ProbeResult::Crashed || outcome.result == ProbeResult::TimedOut) {
      refusedList.Add(files[i]);
      params.refused.push_back(files[i]);
    } else if (outcome.result == ProbeResult::Ok && (params.bVSTi || !outcome.entry.synth)) {
      found.push_back(std::move(outcome.entry));
    }
  }
  // Without Add the old list is replaced in one rename, so a scan that
  // fails to write leaves it as it was.
  const bool written = params.bAdd ? found.empty() || list.AppendEntries(found) : list.WriteAll(found);
  // With 12 old entries and 3 found the count is 15. If writing failed, the count is read from the
  // file instead.
  params.count = written ? existing + static_cast<int>(found.size()) : list.GetCount();
  return params.count;
}

} // namespace vstscan

int CVstHost::ScanFolder(vstscan::VstScanParams& params)
{
  return vstscan::ScanFolder(params);
}

bool CVstHost::AppendToList(const CVstEffect& effect, const std::string& listPath)
{
  // Uses the information of a plug-in that is already open, so no scanner process is started.
  return CVstListFile(listPath).AppendEntry(VstListEntry::FromEffect(effect));
}
