/*
 * Reads an HTTP reply from bytes that arrive in pieces of any size, and offers a few URL helpers.
 * Feed collects characters into lines and OnLine handles each by m_Result: while that is NeedMore,
 * the first line is the status and the rest go to OnHeaderLine, which settles on Reply, Redirect
 * or Failed. In a Reply the lines are queued for PopLine. Finish must follow the end of the
 * stream, since only it delivers the last line; Feed calls it itself when IsFull holds.
 */
#include "app/HttpReply.h"

#include <cctype>

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
  if (text.size() < prefix.size())
    return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

int HexDigit(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

void TrimLineEnd(std::string& line)
{
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.pop_back();
}

} // namespace

void CHttpReply::Feed(const char* data, size_t size)
{
  for (size_t i = 0; i < size && !m_bFinished; ++i) {
    if (IsFull())
      break;
    ++m_nTaken;
    const char c = data[i];
    // A backspace erases the character before it on the same line and is not stored itself, though
    // it counts as taken.
    if (c == '\b') {
      if (!m_strLine.empty())
        m_strLine.pop_back();
      continue;
    }
    // A full line overwrites its last character, so the line feed still ends up last and can be
    // trimmed: with a limit of 4, "abcdef" and a line feed would give "abc".
    if (m_strLine.size() < kMaxLine)
      m_strLine.push_back(c);
    else
      m_strLine.back() = c;
    if (c == '\n') {
      std::string line = std::move(m_strLine);
      m_strLine.clear();
      TrimLineEnd(line);
      OnLine(std::move(line), false);
    }
  }
  if (IsFull())
    Finish();
}

void CHttpReply::Finish()
{
  if (m_bFinished)
    return;
  // The flag goes up before the line is handed over, so a second Finish does nothing. An empty
  // remainder is passed on too, so the body of a finished Reply ends in a line marked last.
  m_bFinished = true;
  std::string line = std::move(m_strLine);
  m_strLine.clear();
  OnLine(std::move(line), true);
}

void CHttpReply::OnLine(std::string line, bool last)
{
  switch (m_Result) {
  case EResult::Reply:
    m_BodyLines.emplace_back(std::move(line), last);
    return;
  case EResult::Redirect:
  case EResult::Failed:
    return;
  case EResult::NeedMore:
    break;
  }
  // A header cut short by the end of the stream is no reply.
  if (last) {
    m_Result = EResult::Failed;
    return;
  }
  if (!m_bStatusRead) {
    m_bStatusRead = true;
    // "HTTP/1.0 200 OK": the three digits after the first blank.
    const size_t blank = line.find(' ');
    // In "HTTP/1.0 200 OK" the blank is at 8 and the digits at 9 to 11, so the line needs at least
    // 12 characters.
    if (line.compare(0, 5, "HTTP/") != 0 || blank == std::string::npos || line.size() < blank + 4) {
      m_Result = EResult::Failed;
      return;
    }
    int status = 0;
    for (size_t i = blank + 1; i < blank + 4; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(line[i]))) {
        m_Result = EResult::Failed;
        return;
      }
      status = status * 10 + (line[i] - '0');
    }
    if (line.size() > blank + 4 && line[blank + 4] != ' ') {
      m_Result = EResult::Failed;
      return;
    }
    m_nStatus = status;
    return;
  }
  OnHeaderLine(line);
}

void CHttpReply::OnHeaderLine(const std::string& line)
{
  if (StartsWithNoCase(line, "Location:")) {
    std::string_view value(line);
    value.remove_prefix(9);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
      value.remove_suffix(1);
    m_strLocation = value;
    // A redirect is settled at once, without waiting for the header to end; a Location with
    // another status is only kept.
    if (m_nStatus >= 300 && m_nStatus < 400 && !m_strLocation.empty()) {
      m_Result = EResult::Redirect;
      return;
    }
  }
  // Other header lines are skipped. The empty line decides by status alone, so a 3xx that gave no
  // Location ends as Failed.
  if (!line.empty())
    return;
  // The end of the header.
  m_Result = (m_nStatus >= 200 && m_nStatus < 300) ? EResult::Reply : EResult::Failed;
}

bool CHttpReply::PopLine(std::string& line, bool& last)
{
  if (m_BodyLines.empty())
    return false;
  line = std::move(m_BodyLines.front().first);
  last = m_BodyLines.front().second;
  m_BodyLines.pop_front();
  return true;
}

std::string DecodeUrl(std::string_view url)
{
  std::string out;
  out.reserve(url.size());
  for (size_t i = 0; i < url.size(); ++i) {
    // "%41" becomes 4 * 16 + 1 = 65, "A"; a "%" without two hex digits behind it is copied as it
    // stands.
    if (url[i] == '%' && i + 2 < url.size()) {
      const int high = HexDigit(url[i + 1]);
      const int low = HexDigit(url[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(url[i]);
  }
  return out;
}

std::optional<CUrlParts> SplitUrl(std::string_view url)
{
  for (char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x21 || byte == 0x7F)
      return std::nullopt;
  }
  std::string_view rest = url;
  const size_t scheme = url.find("://");
  if (scheme != std::string_view::npos) {
    // Only plain http is taken; "https" puts "://" at 5 and is refused.
    if (scheme != 4 || !StartsWithNoCase(url, "http"))
      return std::nullopt;
    rest = url.substr(scheme + 3);
  }
  const size_t slash = rest.find('/');
  if (slash == std::string_view::npos)
    return std::nullopt;
  std::string_view authority = rest.substr(0, slash);
  const std::string_view path = rest.substr(slash);
  const size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    const std::string_view user = authority.substr(0, authority.find(':') < at ? authority.find(':') : at);
    if (user.empty())
      return std::nullopt;
    authority = authority.substr(at + 1);
  }
  CUrlParts parts;
  const size_t colon = authority.find(':');
  if (colon != std::string_view::npos) {
    const std::string_view port = authority.substr(colon + 1);
    // At most five digits keep value at 99999 or less, far from overflow, before the range check.
    if (port.empty() || port.size() > 5)
      return std::nullopt;
    int value = 0;
    for (char c : port) {
      if (c < '0' || c > '9')
        return std::nullopt;
      value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535)
      return std::nullopt;
    parts.nPort = value;
    authority = authority.substr(0, colon);
  }
  if (authority.empty())
    return std::nullopt;
  const size_t last = path.rfind('/');
  // The path must name something after its last slash: "/a/b" passes, "/a/" does not.
  if (last + 1 >= path.size())
    return std::nullopt;
  parts.strHost = authority;
  parts.strPath = path;
  return parts;
}

// With a base path of /a/b on some http host, "/c" leads to /c on that host and "c" to /a/c; a
// location with its own scheme is returned as it is.
std::optional<std::string> ResolveRedirect(std::string_view base, std::string_view location)
{
  if (location.find("://") != std::string_view::npos)
    return std::string(location);
  if (!location.empty() && location.front() == '/') {
    const size_t scheme = base.find("://");
    if (scheme != std::string_view::npos) {
      const size_t slash = base.find('/', scheme + 3);
      if (slash != std::string_view::npos && slash + 1 < base.size())
        return std::string(base.substr(0, slash)) + std::string(location);
    }
    return std::string(base) + std::string(location);
  }
  const size_t slash = base.rfind('/');
  if (slash == std::string_view::npos)
    return std::nullopt;
  return std::string(base.substr(0, slash + 1)) + std::string(location);
}
