#pragma once

// Scheduling requests for the calling thread. The system may refuse them
// (no real-time rights); callers carry on at the priority they have.
//
// Thread: any (each call changes only the calling thread).

namespace platform {

// Real-time FIFO scheduling for a device-feeding thread; false when refused.
bool RaiseToRealTime();
// The lowest priority, for periodic background work; false when refused.
bool LowerToIdle();

} // namespace platform
