#pragma once

// CBatchProcessor: one operation of the batch list applied to every sound
// file of a source folder (and, when asked, its subfolders), each result
// written into a destination tree that mirrors the source as WAV or MP3.
//
// Entries are taken in name order; folder links are not followed (a link
// is offered as a file and ignored as no sound); the stop flag is looked at
// before every entry. Every file gets a fresh sound. Results are written
// only through a temporary file beside the target that is renamed over it,
// so a failure or a stop leaves no partial file. Two sources giving one
// output name: the first is written, the second skipped and logged. A
// destination inside the source is refused (CheckFolders); one equal to it
// is the caller's question; otherwise no source file is ever replaced.
//
// MP3 encoding, the slow part of the MP3 operations, runs for several files
// at once (at most one per core, up to 8, and while their sounds stay under
// kPendingBytes): the walk goes on loading the next files meanwhile. The
// log reads exactly as if the files were done one by one: text that
// follows a file still being encoded is held back until its result line.
// Run returns only when every encode has ended.
//
// No Qt, no display. Thread: the caller's (the batch window runs it on a
// worker thread); the log sink and the plug-in chain are called there.

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CWave;

class CBatchProcessor {
public:
  static constexpr int kOperationCount = 34;
  static constexpr int kVstChain = 15;
  // The list texts, in list order.
  static const char* const kOperationNames[kOperationCount];

  enum class EFolders { kOk, kMissing, kSame, kInside };
  // What the two folders are to each other (after resolving them).
  static EFolders CheckFolders(const std::string& source, const std::string& destination);
  // The output name of a source file name for an operation.
  static std::string OutputName(const std::string& name, int operation);
  // Loads path into wave with the readers in the batch's order; true when
  // one succeeded.
  static bool Load(const std::string& path, const std::string& name, CWave& wave);
  // Runs operation on a loaded sound (15 through m_VstChain).
  bool Apply(int operation, CWave& wave) const;

  // The plug-in chain on a whole sound, in blocks of kChainBlock frames:
  // for chain positions 0..255, activeAt(position) names the slot that runs
  // there (-1: none); process(slot, inputs, outputs, channels, frames) runs
  // it; each active stage's outputs (zeroed before it, so a stage that does
  // not process hands silence on) become the next one's inputs. Every
  // channel is processed, enabled or not; nothing for more than 16.
  static constexpr int kChainBlock = 2048;
  static constexpr int kChainChannels = 16;
  using ActiveAt = std::function<int(int position)>;
  using ProcessSlot = std::function<void(int slot, float** inputs, float** outputs, int channels, int frames)>;
  static bool ProcessVstChain(CWave& wave, const ActiveAt& activeAt, const ProcessSlot& process);

  // Walks the source folder; returns when done or stopped.
  void Run();

  std::string m_strSource;
  std::string m_strDestination;
  int m_nOperation = 0;
  bool m_bSubfolders = false;
  // True while processing is wanted; cleared by Stop from another thread.
  std::atomic<bool> m_bRunning{false};
  // Receives every piece of log text, in order.
  std::function<void(const std::string&)> m_Log;
  // Runs the plug-in chain on a loaded sound (operation 15); unset: nothing.
  std::function<void(CWave&)> m_VstChain;

private:
  void ProcessDirectory(const std::filesystem::path& folder, const std::filesystem::path& destination);
  void ProcessFile(const std::filesystem::path& path, const std::filesystem::path& destination);
  void Log(const std::string& text);

  // An MP3 encode still running, with the log text that came after it.
  struct CPendingEncode {
    std::future<bool> saved;
    std::string strKey;     // the output's canonical name
    std::string strOutput;  // for the failure line
    int64_t nBytes = 0;     // the sound it holds
    std::vector<std::string> held;
  };
  // Hands the loaded, processed sound to an encoder thread.
  void StartEncode(std::unique_ptr<CWave> wave, const std::filesystem::path& output, const std::string& key);
  // Waits for the oldest encode and logs its result and the text held
  // after it.
  void FinishOldest();
  void FinishAll();
  bool IsPending(const std::string& key) const;

  std::set<std::string> m_Written;
  std::deque<CPendingEncode> m_Pending;
  int64_t m_nPendingBytes = 0;

public:
  // The sound bytes the encodes in flight may hold before the walk waits.
  static constexpr int64_t kPendingBytes = 512LL << 20;
  static int MaxEncodes();
};
