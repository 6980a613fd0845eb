#pragma once

// Opening a file that is to be read whole: only a regular file is opened,
// and opening never blocks. A FIFO opened the usual way waits for a writer
// forever, a directory opens and reports a size of 2^63 - 1, a device
// delivers bytes without end; none of them is a file a reader can take.
//
// Thread: any.

#include <cstdio>

namespace platform {

// The file at path opened for reading in binary mode, or null with errno
// set: the open's own error, EISDIR for a directory, EINVAL for anything
// else that is not a regular file (FIFO, socket, device).
FILE* OpenRegularFile(const char* path);

// True when path names a regular file that can be opened for reading;
// false, with errno set as above, otherwise. Never blocks.
bool IsReadableRegularFile(const char* path);

}  // namespace platform
