#pragma once

// CUrlFile: a line reader over one HTTP/1.0 GET, for the update check
// only. Open sends the request, follows up to four redirects and keeps the
// connection of a 2xx reply open; GetLine then reads the body line by line
// (CHttpReply's line rules).
//
// Nothing here blocks for long: the name lookup runs asynchronously
// (getaddrinfo_a), the socket is non-blocking, and every wait is cut into
// slices of at most kSliceMs, so a stop request ends any operation within
// one slice, and the deadline bounds the whole check.
//
// Thread: any (one object per check, used by one thread).

#include <chrono>
#include <stop_token>
#include <string>

#include "app/HttpReply.h"

struct CUrlTimeouts {
  // A connect that neither succeeds nor fails in this time fails.
  int nConnectMs = 10000;
  // The pause before another connect attempt, and how many there are
  // over one Open (redirects included).
  int nRetryDelayMs = 1000;
  int nConnectRetries = 5;
  // The longest wait for the next byte.
  int nByteMs = 20000;
  // The whole check, from construction.
  int nTotalMs = 60000;
};

class CUrlFile {
public:
  static constexpr int kSliceMs = 50;
  // The first request and three redirects; a fourth redirect fails.
  static constexpr int kMaxRequests = 4;

  using CTimeouts = CUrlTimeouts;

  explicit CUrlFile(std::stop_token stop = {}, CTimeouts timeouts = CTimeouts());
  ~CUrlFile();
  CUrlFile(const CUrlFile&) = delete;
  CUrlFile& operator=(const CUrlFile&) = delete;

  // Nonzero when a 2xx reply's body is ready to read; the mode must hold
  // the letter r.
  int Open(const char* url, const char* mode);
  // The next body line without its line end, at most size - 1 characters,
  // always terminated. Sets the end flag when the stream ended in it.
  void GetLine(char* buffer, size_t size);
  bool GetLine(std::string& line);
  int Eof() const { return m_bEof ? 1 : 0; }
  // Formats into a buffer of 65536 characters and sends all of it; the
  // length sent, or -1.
  int Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // True when the stop token asked to stop or the deadline passed.
  bool IsAbandoned() const;

private:
  using Clock = std::chrono::steady_clock;

  bool Request(const CUrlParts& parts);
  bool Resolve(const std::string& host, int port, struct sockaddr_storage& address, unsigned& length);
  bool Connect(const struct sockaddr_storage& address, unsigned length);
  // Waits for the socket in slices; false on a stop, the deadline or
  // timeoutMs.
  bool Wait(short events, int timeoutMs);
  bool Pause(int ms);
  // Receives more bytes into the reply; false when the stream ended.
  bool Receive();
  void CloseSocket();

  std::stop_token m_Stop;
  CTimeouts m_Timeouts;
  Clock::time_point m_Deadline;
  int m_nSocket = -1;
  int m_nConnectAttempts = 0;
  bool m_bEof = false;
  bool m_bUrlMode = false;
  CHttpReply m_Reply;
  std::string m_strHost;
  std::string m_strCurrentUrl;
};
