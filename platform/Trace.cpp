#include "platform/Trace.h"

namespace platform {

void Trace(const char*, ...) {}

}  // namespace platform
