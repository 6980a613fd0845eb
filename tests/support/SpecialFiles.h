#pragma once

// Files that are not regular files, for the tests that every reader
// refuses them without blocking: a FIFO, and a watchdog that frees a call
// stuck opening one.

#include <functional>
#include <string>

namespace test {

// Creates a FIFO at path; false when it cannot.
bool MakeFifo(const std::string& path);

// Runs call on the calling thread under a watchdog. True when it returned
// within seconds; otherwise the watchdog opens the FIFO at fifoPath for
// writing and closes it, which frees a reader blocked in open() (it then
// reads the end of the stream), and false is returned once the call ends.
bool ReturnsWithin(double seconds, const std::string& fifoPath, const std::function<void()>& call);

}  // namespace test
