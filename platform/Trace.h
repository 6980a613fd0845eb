#pragma once

// Diagnostic trace: receives device error names, time-outs and similar
// texts. It deliberately does nothing; the call sites document what the
// program noticed.

namespace platform {

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
