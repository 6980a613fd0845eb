#pragma once

// The checks every reader's result must pass, whatever the bytes were: a
// sound the rest of the program can use. A failed check aborts, so the
// fuzzer keeps the input.

#include <cstdio>
#include <cstdlib>

#include "wave/Wave.h"

namespace fuzzsupport {

[[noreturn]] inline void Fail(const char* what)
{
  std::fprintf(stderr, "fuzz: the sound read breaks a rule: %s\n", what);
  std::abort();
}

// Every sample is touched (AddressSanitizer then sees a block shorter than
// the counts say), and every count and position is inside the sound.
inline void CheckSound(const CWave& wave)
{
  const int frames = wave.GetFrameCount();
  const int channels = wave.GetChannelCount();
  if (frames < 0)
    Fail("negative frame count");
  if (channels < 1 || channels > CWave::kMaxChannels)
    Fail("channel count outside 1..16");
  if (frames > 0 && !wave.m_pSamples)
    Fail("frames without a sample block");
  volatile float sum = 0.0f;
  const int64_t count = wave.GetSampleCount();
  for (int64_t i = 0; i < count; ++i)
    sum = sum + wave.m_pSamples[i];
  for (int i = 0; i < wave.m_Loops.GetLoopCount(); ++i) {
    const int start = wave.m_Loops.GetLoopStart(i);
    const int end = wave.m_Loops.GetLoopEnd(i);
    if (start < 0 || end < start || (frames > 0 && end >= frames))
      Fail("a loop outside the sound");
  }
  for (int i = 0; i < wave.m_Markers.GetCount(); ++i) {
    const int position = wave.m_Markers.GetPosition(i);
    if (position < 0 || (frames > 0 && position >= frames))
      Fail("a marker outside the sound");
  }
  if (wave.m_Automation.IsActive()) {
    if (wave.m_Automation.GetChannelCount() != channels)
      Fail("automation for another channel count");
    for (int c = 0; c < channels; ++c) {
      const int points = wave.m_Automation.GetPointCount(c);
      for (int p = 0; p < points; ++p) {
        const int position = wave.m_Automation.GetPointPosition(p, c);
        if (position < 0 || position >= frames)
          Fail("an automation point outside the sound");
      }
    }
  }
}

}  // namespace fuzzsupport
