/*
 * Runs the scripted server on one thread, which serves its connections one after another, so the
 * order of arrival decides which reply each gets. The constructor opens the listener before
 * starting the thread; the destructor stops and joins it before closing the sockets. The stop flag
 * and the locked request list are what the test's thread shares with it while it runs.
 */
#include "tests/app/HttpTestServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

namespace {

int Listen(int backlog, int& port)
{
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, which getsockname() reads back below.
  address.sin_port = 0;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, backlog) != 0) {
    if (fd >= 0)
      ::close(fd);
    return -1;
  }
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  port = ntohs(address.sin_port);
  return fd;
}

} // namespace

// Listens briefly to be given a port, then closes it again so that connections there are refused.
int ClosedPort()
{
  int port = 0;
  const int fd = Listen(1, port);
  ::close(fd);
  return port;
}

CHttpTestServer::CHttpTestServer(std::vector<CScriptedReply> script, bool bAcceptNothing)
    : m_bAcceptNothing(bAcceptNothing), m_Script(std::move(script))
{
  m_nListen = Listen(bAcceptNothing ? 0 : 8, m_nPort);
  if (!bAcceptNothing)
    m_Thread = std::thread([this] { Run(); });
}

CHttpTestServer::~CHttpTestServer()
{
  m_bStop = true;
  // Joining first keeps the thread from polling a descriptor that is already closed.
  if (m_Thread.joinable())
    m_Thread.join();
  for (int fd : m_Fillers)
    ::close(fd);
  if (m_nListen >= 0)
    ::close(m_nListen);
}

std::string CHttpTestServer::Url(const std::string& path) const
{
  return "http://127.0.0.1:" + std::to_string(m_nPort) + path;
}

std::vector<std::string> CHttpTestServer::Requests() const
{
  std::lock_guard lock(m_Lock);
  return m_Requests;
}

void CHttpTestServer::FillQueue()
{
  // Connections the listener never accepts; once the queue holds them,
  // the next SYN is dropped and a connect waits.
  for (int i = 0; i < 8; ++i) {
    // Non-blocking, since connect() would otherwise hang here as soon as the queue is full.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(m_nPort));
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Kept open until the destructor, so they go on occupying the queue.
    m_Fillers.push_back(fd);
  }
  ::usleep(100000);
}

void CHttpTestServer::Run()
{
  size_t next = 0;
  while (!m_bStop) {
    pollfd fd{m_nListen, POLLIN, 0};
    // The short timeout lets the loop notice m_bStop within about 20 ms.
    if (::poll(&fd, 1, 20) <= 0)
      continue;
    const int client = ::accept4(m_nListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
      continue;
    // Past the end of the script a default reply is used: the request is read and recorded, then
    // the connection closes without an answer.
    const CScriptedReply reply = next < m_Script.size() ? m_Script[next] : CScriptedReply{};
    ++next;
    Serve(client, reply);
    ::close(client);
  }
}

void CHttpTestServer::Serve(int client, const CScriptedReply& reply)
{
  if (reply.bCloseAtOnce)
    return;
  std::string request;
  while (!m_bStop && request.find("\r\n\r\n") == std::string::npos) {
    pollfd fd{client, POLLIN, 0};
    if (::poll(&fd, 1, 20) <= 0)
      continue;
    char buffer[1024];
    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0)
      break;
    request.append(buffer, static_cast<size_t>(n));
  }
  {
    // Recorded before anything is sent, so a client that has its answer will find its request in
    // Requests().
    std::lock_guard lock(m_Lock);
    m_Requests.push_back(request);
  }
  if (!reply.strBytes.empty())
    ::send(client, reply.strBytes.data(), reply.strBytes.size(), MSG_NOSIGNAL);
  if (reply.bEndless) {
    const std::string chunk(4096, 'x');
    while (!m_bStop && ::send(client, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {
    }
  }
  // The wait also ends when the peer closes; anything else it sends is read and dropped.
  while (reply.bHold && !m_bStop) {
    pollfd fd{client, POLLIN, 0};
    if (::poll(&fd, 1, 20) > 0) {
      char buffer[256];
      if (::recv(client, buffer, sizeof buffer, 0) <= 0)
        break;
    }
  }
}

} // namespace test
