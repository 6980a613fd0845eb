#include "platform/ThreadPriority.h"

#include <pthread.h>
#include <sched.h>

namespace platform {

bool RaiseToRealTime()
{
  sched_param param{};
  const int lowest = sched_get_priority_min(SCHED_FIFO);
  const int highest = sched_get_priority_max(SCHED_FIFO);
  if (lowest < 0 || highest < 0) return false;
  // Well above the lowest real-time level, below what system services use.
  param.sched_priority = lowest + (highest - lowest) / 3;
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

bool LowerToIdle()
{
  sched_param param{};
  return pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) == 0;
}

} // namespace platform
