#pragma once

// A scripted HTTP server on 127.0.0.1 for the update check's tests: a
// thread accepts connections on a port of its own, reads each request up
// to its empty line, records it and answers with the next reply of the
// script. A reply can hold its connection open (a silent server) or send
// an endless body; the server never waits longer than the test lets it.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

struct CScriptedReply {
  std::string strBytes;
  // After the bytes: keep the connection open until the server stops.
  bool bHold = false;
  // After the bytes: send 'x' for ever (until the peer closes).
  bool bEndless = false;
  // Answer nothing, do not even read the request: the socket is closed at once.
  bool bCloseAtOnce = false;
};

class CHttpTestServer {
public:
  // backlog 0 with bAcceptNothing: the listener never accepts, so once its
  // queue is full a connect never completes.
  explicit CHttpTestServer(std::vector<CScriptedReply> script, bool bAcceptNothing = false);
  ~CHttpTestServer();

  int Port() const { return m_nPort; }
  std::string Url(const std::string& path = "/version.txt") const;
  std::vector<std::string> Requests() const;
  // Fills the listen queue of an accept-nothing server with connections
  // of its own.
  void FillQueue();

private:
  void Run();
  void Serve(int client, const CScriptedReply& reply);

  int m_nListen = -1;
  int m_nPort = 0;
  bool m_bAcceptNothing;
  std::vector<CScriptedReply> m_Script;
  std::atomic<bool> m_bStop{false};
  mutable std::mutex m_Lock;
  std::vector<std::string> m_Requests;
  std::vector<int> m_Fillers;
  std::thread m_Thread;
};

// A port on 127.0.0.1 where nothing listens.
int ClosedPort();

} // namespace test
