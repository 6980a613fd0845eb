/*
 * Reads and writes four-byte ids and measures what remains of a seekable stream.
 */
#include "platform/Endian.h"

#include <sys/types.h>

namespace platform {

bool ReadId(FILE* fp, char id[4])
{
  return std::fread(id, 1, 4, fp) == 4;
}

bool WriteId(FILE* fp, const char* id)
{
  return std::fwrite(id, 1, 4, fp) == 4;
}

int64_t BytesLeft(FILE* fp)
{
  const off_t here = ftello(fp);
  if (here < 0 || fseeko(fp, 0, SEEK_END) != 0)
    return -1;
  const off_t end = ftello(fp);
  // Restores the position before end is judged, so a failed ftello does not leave the stream at
  // its end.
  if (fseeko(fp, here, SEEK_SET) != 0 || end < 0)
    return -1;
  return end > here ? static_cast<int64_t>(end - here) : 0;
}

bool SkipForward(FILE* fp, uint64_t size)
{
  // Checked first because fseeko itself accepts positions past the end.
  const int64_t left = BytesLeft(fp);
  if (left < 0 || size > static_cast<uint64_t>(left))
    return false;
  return fseeko(fp, static_cast<off_t>(size), SEEK_CUR) == 0;
}

}  // namespace platform
