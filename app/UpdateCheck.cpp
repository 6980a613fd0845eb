/*
 * Decides when to check for a new version, and turns the server's text into a result to show.
 * CheckForUpdateText reads through CUrlFile, tests the first line with IsVersionLine, gathers the
 * rest as the message and filters that through MakeShownText. The address is shared between
 * threads, so its getter and setter take the same mutex.
 */
#include "app/UpdateCheck.h"

#include <mutex>

#include "state/Version.h"

namespace {

std::mutex& UrlLock()
{
  static std::mutex lock;
  return lock;
}

std::string& Url()
{
  static std::string url = "http://update.quorvane.example/version.txt";
  return url;
}

// The length of the UTF-8 sequence that starts text[i], 0 when none does.
size_t Utf8Length(const std::string& text, size_t i)
{
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char first = byte(i);
  size_t length = 0;
  unsigned minimum = 0;
  unsigned value = 0;
  if (first < 0x80)
    return 1;
  if ((first & 0xE0) == 0xC0) {
    length = 2;
    minimum = 0x80;
    value = first & 0x1F;
  } else if ((first & 0xF0) == 0xE0) {
    length = 3;
    minimum = 0x800;
    value = first & 0x0F;
  } else if ((first & 0xF8) == 0xF0) {
    length = 4;
    minimum = 0x10000;
    value = first & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as invalid.
  if (i + length > text.size())
    return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80)
      return 0;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  // Refuses overlong forms, surrogates and values beyond Unicode. The bytes C0 AF decode to 0x2F,
  // below the two-byte minimum 0x80, so they give 0.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return 0;
  // C1 control characters.
  if (value >= 0x80 && value < 0xA0)
    return 0;
  return length;
}

} // namespace

CStartCount CountStart(int64_t stored)
{
  // A stored 3 gives {4, false}; a stored 4 reaches 5 and gives {0, true}, which starts the next
  // round. Values below -1 count as 0.
  int64_t n = stored + 1;
  if (n < 0)
    n = 0;
  return {n < 5 ? static_cast<int>(n) : 0, n >= 5};
}

std::string GetUpdateCheckUrl()
{
  std::lock_guard lock(UrlLock());
  // The copy is made while the lock is still held.
  return Url();
}

void SetUpdateCheckUrl(std::string url)
{
  std::lock_guard lock(UrlLock());
  Url() = std::move(url);
}

bool IsVersionLine(const std::string& line)
{
  if (line.empty() || line.size() > kMaxVersionLength)
    return false;
  for (char c : line) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the test below, refusing
    // UTF-8 text.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F)
      return false;
  }
  return true;
}

std::string MakeShownText(const std::string& text)
{
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t length = Utf8Length(text, i);
    // Drops just one byte, so that decoding can pick up again at the next one.
    if (length == 0) {
      ++i;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool control = length == 1 && ((byte < 0x20 && byte != '\n') || byte == 0x7F);
    if (!control) {
      // Stops before a sequence that does not fit whole, so the limit cannot split a character.
      if (out.size() + length > kMaxShownText)
        break;
      out.append(text, i, length);
    }
    i += length;
  }
  return out;
}

CUpdateCheckResult CheckForUpdateText(const std::string& url, std::stop_token stop, CUrlFile::CTimeouts timeouts)
{
  CUpdateCheckResult result;
  CUrlFile file(stop, timeouts);
  const bool opened = file.Open(url.c_str(), "rt") != 0;
  // Tested before opened, because a stopped Open also returns 0 and would be reported as
  // NoConnection.
  if (stop.stop_requested()) {
    result.result = EUpdateResult::Stopped;
    return result;
  }
  std::string version;
  std::string message;
  bool ok = opened;
  if (ok) {
    file.GetLine(version);
    ok = IsVersionLine(version);
  }
  // The message: every further line with a line feed, the last one read
  // (possibly empty) too.
  while (ok && !file.Eof() && message.size() <= CHttpReply::kMaxReply) {
    std::string line;
    file.GetLine(line);
    message += line;
    message += '\n';
  }
  // A stop during the reads can leave the version or the message incomplete, so neither is judged.
  if (stop.stop_requested()) {
    result.result = EUpdateResult::Stopped;
    return result;
  }
  if (!ok) {
    result.result = EUpdateResult::NoConnection;
    return result;
  }
  if (version == kQuorvaneVersion) {
    result.result = EUpdateResult::NoNewVersion;
    return result;
  }
  result.result = EUpdateResult::NewVersion;
  result.strText = MakeShownText(message) + "Current version : " + kQuorvaneVersion + "\r\nNew version : " + version;
  return result;
}
