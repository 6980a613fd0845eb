#pragma once

// The 15-bit pseudo-random sequence of the Windows C runtime's rand():
// s = s * 214013 + 2531011, value (s >> 16) & 0x7FFF, seed 1 until seeded.
// Dither and noise depend on this exact sequence and range; glibc's rand()
// has another, so it is never used for them.

#include <cstdint>

namespace platform {

constexpr int kRandom15Max = 0x7FFF;

class CRandom15 {
public:
  explicit CRandom15(uint32_t seed = 1) : m_nState(seed) {}
  void Seed(uint32_t seed) { m_nState = seed; }
  int Next()
  {
    m_nState = m_nState * 214013u + 2531011u;
    return static_cast<int>((m_nState >> 16) & 0x7FFF);
  }

private:
  uint32_t m_nState;
};

// Per-thread state, as the C runtime keeps it.
// Thread: any
void SeedRandom15(uint32_t seed);
int Random15();

}  // namespace platform
