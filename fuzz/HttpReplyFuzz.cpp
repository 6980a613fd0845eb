// libFuzzer target: the update check's HTTP reply (CHttpReply) fed in
// uneven pieces, and the URL rules on the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/HttpReply.h"
#include "app/UpdateCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const char* bytes = reinterpret_cast<const char*>(data);
  CHttpReply reply;
  // Piece sizes follow the first byte, so splits vary with the input.
  const size_t step = size ? 1 + data[0] % 17 : 1;
  for (size_t at = 0; at < size; at += step)
    reply.Feed(bytes + at, std::min(step, size - at));
  reply.Finish();
  std::string line;
  bool last = false;
  size_t total = 0;
  while (reply.PopLine(line, last)) {
    total += line.size();
    if (line.size() > CHttpReply::kMaxLine)
      std::abort();
  }
  if (total > CHttpReply::kMaxReply)
    std::abort();
  if (MakeShownText(std::string(bytes, size)).size() > kMaxShownText)
    std::abort();

  const std::string text(bytes, size);
  const std::string decoded = DecodeUrl(text);
  if (const auto parts = SplitUrl(decoded)) {
    if (parts->nPort < 1 || parts->nPort > 65535 || parts->strHost.empty() || parts->strPath.empty() ||
        parts->strPath.front() != '/')
      std::abort();
    for (char c : parts->strHost + parts->strPath)
      if (static_cast<unsigned char>(c) < 0x21 || c == 0x7F)
        std::abort();
  }
  ResolveRedirect("http://host/dir/version.txt", text);
  return 0;
}
