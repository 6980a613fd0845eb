// quorvane-vstscan: opens one plug-in library for the editor's plug-in
// scan and sends what it read on descriptor 3. It runs as a child so a
// library that crashes or hangs takes only this process with it.
//
// Usage: quorvane-vstscan PLUGIN.so
// Exit status: 0 with one record sent, 2 when the file is not a plug-in
// this host can load, 64 on a wrong command line.

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "vst/VstEffect.h"
#include "vst/VstHost.h"
#include "vst/VstListFile.h"
#include "vst/VstScan.h"

namespace {

constexpr int kRecordDescriptor = 3;

bool WriteAll(int fd, const std::vector<uint8_t>& bytes)
{
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: quorvane-vstscan PLUGIN.so\n");
    return 64;
  }
  CVstHost host;
  CVstEffect effect(&host);
  if (effect.LoadForScan(argv[1]) != 0)
    _exit(2);
  const VstListEntry entry = VstListEntry::FromEffect(effect);
  // Closed before anything is sent: a library that crashes on close would
  // crash the editor too.
  effect.Unload();
  const bool sent = WriteAll(kRecordDescriptor, vstscan::EncodeRecord(entry));
  // The plug-in's own exit handlers are not run: they are no part of the
  // answer and may hang.
  _exit(sent ? 0 : 2);
}
