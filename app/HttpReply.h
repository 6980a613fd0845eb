#pragma once

// The update check's HTTP/1.0 reply, fed the received bytes as they come.
// Lines are built one byte at a time: a backspace byte removes the last
// character (nothing on an empty line), a line feed ends the line, and
// trailing line feeds and carriage returns are removed. The status line
// and the header lines come first; a 2xx status is a reply whose body
// lines follow, a 3xx status with a "Location" header is a redirect, any
// other status, a 3xx without a location or a reply that ends inside its
// header fails. At most kMaxReply bytes are taken; the rest is ignored, as
// if the stream had ended there.
//
// Also the URL rules of the check: the %XX decoding, the split into host,
// port and path, and the resolution of a redirect's location.
//
// Thread: any (one object per check).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

class CHttpReply {
public:
  static constexpr size_t kMaxReply = 64 * 1024;
  static constexpr size_t kMaxLine = 65535;

  enum class EResult { NeedMore, Reply, Redirect, Failed };

  void Feed(const char* data, size_t size);
  // The stream ended: a line being built is the last line.
  void Finish();
  bool IsFinished() const { return m_bFinished; }
  // True once kMaxReply bytes were taken.
  bool IsFull() const { return m_nTaken >= kMaxReply; }

  EResult Result() const { return m_Result; }
  int Status() const { return m_nStatus; }
  const std::string& Location() const { return m_strLocation; }

  // The next body line; last is true for the line the stream ended in
  // (possibly empty). False when no line is complete yet.
  bool PopLine(std::string& line, bool& last);

private:
  void OnLine(std::string line, bool last);
  void OnHeaderLine(const std::string& line);

  std::string m_strLine;
  std::deque<std::pair<std::string, bool>> m_BodyLines;
  EResult m_Result = EResult::NeedMore;
  int m_nStatus = 0;
  bool m_bStatusRead = false;
  bool m_bFinished = false;
  size_t m_nTaken = 0;
  std::string m_strLocation;
};

struct CUrlParts {
  std::string strHost;
  int nPort = 80;
  std::string strPath;
};

// Every "%" followed by two hexadecimal digits becomes their byte.
std::string DecodeUrl(std::string_view url);
// Splits a decoded URL: "http" only (any case; a URL without "://" is
// http), an optional user and password (not sent; an empty user fails), a
// host, an optional decimal port 1..65535 and a path that begins with "/"
// and has a character after its last "/". A URL holding a byte below 0x21
// or 0x7F fails.
std::optional<CUrlParts> SplitUrl(std::string_view decoded);
// The URL a redirect leads to from the decoded base URL: a location with
// "://" replaces it, one that begins with "/" replaces its path, any other
// its last path part. Nothing when the base has no "/" to replace after.
std::optional<std::string> ResolveRedirect(std::string_view base, std::string_view location);
