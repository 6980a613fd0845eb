/*
 * Gives each thread its own generator, so seeding affects only the caller.
 */
#include "platform/Random15.h"

namespace platform {

namespace {
thread_local CRandom15 t_Random;
}

void SeedRandom15(uint32_t seed)
{
  t_Random.Seed(seed);
}

int Random15()
{
  return t_Random.Next();
}

}  // namespace platform
