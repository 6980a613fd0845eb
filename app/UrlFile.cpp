/*
 * Fetches a text over HTTP/1.0 and hands it out line by line, within a total time and until a stop
 * is requested. Open splits the address; Request resolves the host, connects, sends the header and
 * receives until m_Reply reaches a verdict, and a redirect repeats this with the new address.
 * GetLine then takes lines from m_Reply and calls Receive when it needs more. Waiting is done in
 * slices of at most kSliceMs, so that IsAbandoned is asked often. The deadline is fixed at
 * construction and therefore spans redirects, retries and reads.
 */
#include "app/UrlFile.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kPrintfBuffer = 65536;

// One asynchronous name lookup. A running lookup cannot be cancelled, so
// the request must outlive a waiter that gives up: the waiter and the
// completion notice each hold a reference, and the last one frees it.
struct CLookup {
  // Owned copies: the request holds only pointers to these strings and to hints, and the lookup
  // may still use them after Resolve has returned.
  std::string strHost;
  std::string strPort;
  addrinfo hints{};
  gaicb request{};
  gaicb* list[1] = {&request};
  std::atomic<int> nRefs{2};

  void Release()
  {
    // fetch_sub returns the count before the subtraction, so 1 means that this was the last
    // holder.
    if (nRefs.fetch_sub(1) == 1) {
      if (request.ar_result)
        freeaddrinfo(request.ar_result);
      delete this;
    }
  }

  // Runs on a thread of the library's making, possibly while Resolve is releasing its own
  // reference; hence the atomic count.
  static void Done(sigval value) { static_cast<CLookup*>(value.sival_ptr)->Release(); }
};

} // namespace

CUrlFile::CUrlFile(std::stop_token stop, CTimeouts timeouts)
    : m_Stop(std::move(stop)), m_Timeouts(timeouts),
      m_Deadline(Clock::now() + std::chrono::milliseconds(timeouts.nTotalMs))
{
}

CUrlFile::~CUrlFile()
{
  CloseSocket();
}

bool CUrlFile::IsAbandoned() const
{
  return m_Stop.stop_requested() || Clock::now() >= m_Deadline;
}

void CUrlFile::CloseSocket()
{
  if (m_nSocket >= 0)
    ::close(m_nSocket);
  // -1 marks "no socket", which makes a second call harmless.
  m_nSocket = -1;
}

// Returns true when the full time has passed and false when the transfer was abandoned. poll
// without descriptors serves as the sleep.
bool CUrlFile::Pause(int ms)
{
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (!IsAbandoned()) {
    const auto now = Clock::now();
    if (now >= end)
      return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
    ::poll(nullptr, 0, static_cast<int>(std::min<long long>(left, kSliceMs)));
  }
  return false;
}

// Waits for the events on the socket; false means a timeout, abandonment or a poll error. True may
// also mean an error or hang-up on the socket, which the caller's next socket call reveals. An
// interrupted poll goes round again with the time left until the fixed end.
bool CUrlFile::Wait(short events, int timeoutMs)
{
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!IsAbandoned()) {
    const auto now = Clock::now();
    if (now >= end)
      return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
    pollfd fd{m_nSocket, events, 0};
    const int ready = ::poll(&fd, 1, static_cast<int>(std::min<long long>(left, kSliceMs)));
    if (ready > 0)
      return true;
    if (ready < 0 && errno != EINTR)
      return false;
  }
  return false;
}

bool CUrlFile::Resolve(const std::string& host, int port, sockaddr_storage& address, unsigned& length)
{
  auto* lookup = new CLookup;
  lookup->strHost = host;
  lookup->strPort = std::to_string(port);
  lookup->hints.ai_family = AF_UNSPEC;
  lookup->hints.ai_socktype = SOCK_STREAM;
  lookup->hints.ai_flags = AI_NUMERICSERV;
  lookup->request.ar_name = lookup->strHost.c_str();
  lookup->request.ar_service = lookup->strPort.c_str();
  lookup->request.ar_request = &lookup->hints;
  sigevent notice{};
  notice.sigev_notify = SIGEV_THREAD;
  notice.sigev_value.sival_ptr = lookup;
  notice.sigev_notify_function = &CLookup::Done;
  if (getaddrinfo_a(GAI_NOWAIT, lookup->list, 1, &notice) != 0) {
    // No notice will come.
    lookup->nRefs = 1;
    lookup->Release();
    return false;
  }
  while (gai_error(&lookup->request) == EAI_INPROGRESS) {
    // A cancelled lookup takes two releases, since Done will not run to drop the second reference.
    // Otherwise one release is enough, and Done drops the other when the lookup ends.
    if (IsAbandoned()) {
      // A lookup still queued is cancelled and no notice comes for it.
      if (gai_cancel(&lookup->request) == EAI_CANCELED)
        lookup->Release();
      lookup->Release();
      return false;
    }
    const timespec slice{0, kSliceMs * 1000000L};
    gai_suspend(lookup->list, 1, &slice);
  }
  bool found = false;
  if (gai_error(&lookup->request) == 0 && lookup->request.ar_result) {
    const addrinfo* first = lookup->request.ar_result;
    if (first->ai_addrlen <= sizeof address) {
      // Only the first address found is used. It is copied out because the release below may free
      // the result list.
      std::memcpy(&address, first->ai_addr, first->ai_addrlen);
      length = static_cast<unsigned>(first->ai_addrlen);
      found = true;
    }
  }
  lookup->Release();
  return found;
}

bool CUrlFile::Connect(const sockaddr_storage& address, unsigned length)
{
  for (;;) {
    // Each try starts with a fresh socket; this also closes the one left from the request before a
    // redirect.
    CloseSocket();
    m_nSocket = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_nSocket < 0)
      return false;
    bool connected = false;
    if (::connect(m_nSocket, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
      connected = true;
    } else if (errno == EINPROGRESS && Wait(POLLOUT, m_Timeouts.nConnectMs)) {
      // A writable socket only says that the connection attempt is over; SO_ERROR tells whether it
      // succeeded.
      int error = 0;
      socklen_t size = sizeof error;
      connected = ::getsockopt(m_nSocket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    if (connected)
      return true;
    // The counter is a member that is not reset here, so a redirect goes on with the retries that
    // are left. With nConnectRetries 2, the first host gets at most three tries.
    if (IsAbandoned() || m_nConnectAttempts >= m_Timeouts.nConnectRetries)
      break;
    ++m_nConnectAttempts;
    if (!Pause(m_Timeouts.nRetryDelayMs))
      break;
  }
  CloseSocket();
  return false;
}

int CUrlFile::Printf(const char* format, ...)
{
  std::vector<char> buffer(kPrintfBuffer);
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(buffer.data(), buffer.size(), format, args);
  va_end(args);
  if (length < 0 || m_nSocket < 0)
    return -1;
  // vsnprintf returns the length the whole text would have had. A text of 70000 bytes is cut to
  // the 65535 that fit before the terminating zero.
  const size_t total = std::min(static_cast<size_t>(length), buffer.size() - 1);
  size_t sent = 0;
  while (sent < total) {
    // MSG_NOSIGNAL makes a connection closed by the peer an error return instead of a SIGPIPE,
    // which by default ends the process. send may take only part of the data, so the loop
    // continues from sent.
    const ssize_t n = ::send(m_nSocket, buffer.data() + sent, total - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) && Wait(POLLOUT, m_Timeouts.nByteMs))
      continue;
    return -1;
  }
  return static_cast<int>(sent);
}

// Returns false only when the reply was already finished. End of data, an error or a timeout
// finishes the reply and still returns true, so that the caller looks at m_Reply once more.
bool CUrlFile::Receive()
{
  if (m_Reply.IsFinished())
    return false;
  char buffer[4096];
  for (;;) {
    if (m_nSocket < 0 || !Wait(POLLIN, m_Timeouts.nByteMs))
      break;
    const ssize_t n = ::recv(m_nSocket, buffer, sizeof buffer, 0);
    if (n > 0) {
      m_Reply.Feed(buffer, static_cast<size_t>(n));
      return true;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
      continue;
    break;
  }
  m_Reply.Finish();
  return true;
}

bool CUrlFile::Request(const CUrlParts& parts)
{
  sockaddr_storage address{};
  unsigned length = 0;
  if (!Resolve(parts.strHost, parts.nPort, address, length) || !Connect(address, length))
    return false;
  m_strHost = parts.strHost;
  // A new reply object keeps the data of a redirect answer out of the next one.
  m_Reply = CHttpReply();
  if (Printf("GET %s HTTP/1.0\r\n", parts.strPath.c_str()) < 0 || Printf("Accept: */*\r\n") < 0 ||
      Printf("User-Agent: Mozilla/4.0 (compatible; MSIE 5.0;)\r\n") < 0 ||
      Printf("Host: %s\r\n", parts.strHost.c_str()) < 0 || Printf("Referer: %s\r\n", parts.strHost.c_str()) < 0 ||
      Printf("Connection: close \r\n\r\n") < 0)
    return false;
  while (m_Reply.Result() == CHttpReply::EResult::NeedMore)
    if (!Receive())
      break;
  // True means only that the exchange took place; Open judges the verdict.
  return true;
}

int CUrlFile::Open(const char* url, const char* mode)
{
  if (!url || !mode || !std::strchr(mode, 'r'))
    return 0;
  m_bUrlMode = true;
  m_bEof = false;
  m_strCurrentUrl = url;
  // The first request counts too, so at most kMaxRequests - 1 redirects are followed.
  for (int requests = 0; requests < kMaxRequests; ++requests) {
    const std::string decoded = DecodeUrl(m_strCurrentUrl);
    const std::optional<CUrlParts> parts = SplitUrl(decoded);
    if (!parts || !Request(*parts) || IsAbandoned())
      break;
    switch (m_Reply.Result()) {
    case CHttpReply::EResult::Reply:
      return 1;
    case CHttpReply::EResult::Redirect:
      if (const auto next = ResolveRedirect(decoded, m_Reply.Location())) {
        m_strCurrentUrl = *next;
        // Goes on with the for loop, whereas a break in this switch leads to the break behind it
        // and ends the loop.
        continue;
      }
      break;
    default:
      break;
    }
    break;
  }
  CloseSocket();
  m_bEof = true;
  return 0;
}

bool CUrlFile::GetLine(std::string& line)
{
  line.clear();
  bool last = false;
  while (!m_Reply.PopLine(line, last)) {
    // Once abandoned, nothing more is received: the reply is finished and PopLine is asked again
    // for what has already arrived.
    if (IsAbandoned()) {
      m_Reply.Finish();
      continue;
    }
    if (!Receive()) {
      m_bEof = true;
      return false;
    }
  }
  // Set together with the last line rather than by a read after it, so a loop on Eof gets no extra
  // line.
  m_bEof = last;
  return true;
}

void CUrlFile::GetLine(char* buffer, size_t size)
{
  if (!buffer || size == 0)
    return;
  std::string line;
  GetLine(line);
  // Keeps one byte for the terminating zero: a size of 8 takes at most 7 bytes. The rest of a
  // longer line is dropped, not kept for the next call.
  const size_t n = std::min(line.size(), size - 1);
  std::memcpy(buffer, line.data(), n);
  buffer[n] = '\0';
}
