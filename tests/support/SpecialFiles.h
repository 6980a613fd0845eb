#pragma once

// Files that are not regular files, for the tests that every reader
// refuses them without blocking: a FIFO, and a watchdog that frees a call
// stuck opening one.

#include <functional>
#include <string>

namespace test {

// Creates a FIFO at path; false when it cannot.
bool MakeFifo(const std::string& path);

// Runs call on a thread and waits up to seconds for it. True when it
// returned in time; otherwise the FIFO at fifoPath is opened for writing
// and closed, which frees a reader blocked in open() (it then reads the
// end of the stream), the call is waited for, and false is returned.
bool ReturnsWithin(double seconds, const std::string& fifoPath, const std::function<void()>& call);

}  // namespace test
