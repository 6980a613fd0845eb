/*
 * Records captured audio to a raw float file without file access on the capture thread. OnBlock
 * updates the peaks and pushes samples into a ring; WriterThread pops them and writes them through
 * WriteAll. Start prepares the file, ring and thread before it raises m_bRecording, and Stop takes
 * them down in reverse, so that accepted blocks are drained before the file closes. After a write
 * failure the writer idles until Stop.
 */
#include "engine/Recorder.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "platform/Numbers.h"
#include "platform/ProgramFolder.h"
#include "platform/Trace.h"

namespace engine {

std::string RecordingFileName(const std::tm& t, int counter)
{
  // tm_year counts from 1900 and tm_mon from 0, hence the additions.
  std::string name = platform::ProgramFilePrefix() +
                     platform::FormatC("%4.4d%2.2d%2.2d%2.2d%2.2d%2.2d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                                       t.tm_hour, t.tm_min, t.tm_sec);
  if (counter > 0) name += platform::FormatC("_%d", counter);
  return name + ".rec";
}

std::string RecordHistoryText(long frames, int rate)
{
  // 66150 frames at 44100 read as 1.5 seconds; a rate of 0 reads as 0.0 instead of dividing by
  // zero.
  return platform::FormatC("Record : %2.1f seconds", rate > 0 ? static_cast<double>(frames) / rate : 0.0);
}

CRecorder::CRecorder()
{
  for (auto& peak : m_fPeaks) peak.store(kPeakReset, std::memory_order_relaxed);
}

CRecorder::~CRecorder() { Stop(); }

bool CRecorder::Start(int rate, int channels, std::string& error, const std::string& folder, int ringSeconds)
{
  Stop();
  if (channels <= 0 || channels > kMaxChannels || rate <= 0) {
    error = "bad input format";
    return false;
  }
  const std::string where = folder.empty() ? platform::GetProgramFolders().strTemporary : folder;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  int fd = -1;
  std::string path;
  // O_EXCL refuses an existing file, so an earlier recording is not overwritten. A taken name
  // moves on to the suffixes _1 to _999; any other error ends the search at once.
  for (int counter = 0; counter < 1000 && fd < 0; ++counter) {
    path = platform::JoinPath(where, RecordingFileName(local, counter));
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = std::strerror(errno);
    platform::Trace("creating the recording file %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  m_nFd = fd;
  m_strFileName = path;
  m_nChannels = channels;
  m_nFrameBytes = channels * static_cast<long>(sizeof(float));
  m_nWrittenFrames = 0;
  m_nDropped = 0;
  m_bWriteFailed = false;
  // The ring is sized in samples, not frames: 44100 Hz, 2 channels and 10 seconds make 882000
  // floats.
  m_pRing = std::make_unique<platform::CSpscRing<float>>(static_cast<size_t>(rate) * static_cast<size_t>(channels) *
                                                         static_cast<size_t>(std::max(ringSeconds, 1)));
  m_bWriterRun = true;
  try {
    m_Writer = std::thread(&CRecorder::WriterThread, this);
  } catch (const std::exception&) {
    // Everything is undone here, so a failed Start leaves neither an open descriptor nor an empty
    // file.
    m_bWriterRun = false;
    ::close(m_nFd);
    m_nFd = -1;
    ::unlink(m_strFileName.c_str());
    m_strFileName.clear();
    error = "the writer thread does not start";
    return false;
  }
  // Raised last, because OnBlock uses the ring and the channel count as soon as it sees this flag.
  m_bRecording.store(true, std::memory_order_seq_cst);
  return true;
}

void CRecorder::Stop()
{
  // With no writer there is nothing to stop, which lets Start and the destructor call this freely.
  if (!m_Writer.joinable()) return;
  m_bRecording.store(false, std::memory_order_seq_cst);
  // A block the capture thread began pushing before the flag fell is
  // finished before the writer is told to drain.
  while (m_bInBlock.load(std::memory_order_seq_cst)) std::this_thread::yield();
  m_bWriterRun.store(false, std::memory_order_release);
  // The writer uses the descriptor and the ring until it returns, so both are released only after
  // the join.
  m_Writer.join();
  ::close(m_nFd);
  m_nFd = -1;
  m_pRing.reset();
}

void CRecorder::OnBlock(const float* samples, int frames, int channels)
{
  if (frames <= 0 || channels <= 0) return;
  const int peakChannels = std::min(channels, kMaxChannels);
  for (int c = 0; c < peakChannels; ++c) {
    float peak = m_fPeaks[c].load(std::memory_order_relaxed);
    const float start = peak;
    // The peak only grows until ExchangePeak resets it, whether or not a recording runs. A NaN
    // sample fails the comparison inside max and is skipped.
    for (int f = 0; f < frames; ++f) peak = std::max(peak, std::fabs(samples[f * channels + c]));
    if (peak > start) m_fPeaks[c].store(peak, std::memory_order_relaxed);
  }
  // This flag is raised before m_bRecording is read, while Stop lowers m_bRecording before reading
  // this flag. With sequentially consistent order at least one side sees the other, so the ring is
  // not freed during a push.
  m_bInBlock.store(true, std::memory_order_seq_cst);
  if (m_bRecording.load(std::memory_order_seq_cst) && channels == m_nChannels &&
      !m_bWriteFailed.load(std::memory_order_relaxed)) {
    if (!m_pRing->Push(samples, static_cast<size_t>(frames) * static_cast<size_t>(channels)))
      m_nDropped.fetch_add(1, std::memory_order_relaxed);
  }
  m_bInBlock.store(false, std::memory_order_seq_cst);
}

float CRecorder::ExchangePeak(int channel)
{
  if (channel < 0 || channel >= kMaxChannels) return kPeakReset;
  return m_fPeaks[channel].exchange(kPeakReset, std::memory_order_relaxed);
}

bool CRecorder::WriteAll(const float* samples, size_t count, long& writtenBytes)
{
  // The file is little-endian floats; this host writes its own order.
  static_assert(std::endian::native == std::endian::little);
  const char* bytes = reinterpret_cast<const char*>(samples);
  size_t left = count * sizeof(float);
  while (left > 0) {
    const ssize_t n = ::write(m_nFd, bytes, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      platform::Trace("writing the recording file %s: %s\n", m_strFileName.c_str(),
                      n < 0 ? std::strerror(errno) : "nothing written");
      return false;
    }
    bytes += n;
    left -= static_cast<size_t>(n);
    writtenBytes += n;
    // The division drops an unfinished frame: with 8-byte frames, 20 bytes written count as 2
    // frames. If the next write fails, WriterThread cuts the file to 16 bytes.
    m_nWrittenFrames.store(writtenBytes / m_nFrameBytes, std::memory_order_release);
  }
  return true;
}

void CRecorder::WriterThread()
{
  const size_t chunk = 8192 * static_cast<size_t>(m_nChannels);
  std::vector<float> buffer(chunk);
  long writtenBytes = 0;
  for (;;) {
    // The flag is read before draining. Once it reads false no more blocks can arrive, so the pass
    // that follows empties the ring and the thread may end; read afterwards, it could miss the
    // last blocks.
    const bool run = m_bWriterRun.load(std::memory_order_acquire);
    size_t got = 0;
    while (!m_bWriteFailed.load(std::memory_order_relaxed) && (got = m_pRing->Pop(buffer.data(), chunk)) > 0) {
      if (!WriteAll(buffer.data(), got, writtenBytes)) {
        // What was written stays, cut back to whole frames so the count
        // and the file agree.
        m_bWriteFailed.store(true, std::memory_order_release);
        if (::ftruncate(m_nFd, static_cast<off_t>(m_nWrittenFrames.load()) * m_nFrameBytes) != 0)
          platform::Trace("cutting the recording file back: %s\n", std::strerror(errno));
        break;
      }
    }
    if (!run) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

} // namespace engine
