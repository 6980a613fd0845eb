#pragma once

// CSampleProcessor: the simple in-place workers on the samples of one CWave:
// fades with five curves, the loop crossfade, the gapper, gain, normalize,
// reverse, DC removal, clip, interpolation, invert and the vocal remover.
// They change sample values only, never the frame or channel count, loops
// or markers. Made on the stack by the processing commands and the batch
// processor, attached to a CWave (not owned) and detached again.
//
// Frame arguments are 64-bit indices in either order; a worker works on the
// inclusive range from the smaller to the larger, refusing or clamping as
// each one's comment says. Every worker refuses an empty sound and a
// detached processor. Arithmetic is in double precision, stored as 32-bit
// float. The workers that walk long ranges report through the wave's
// progress callback once per block and stop when its cancel query says so.
//
// Thread: any (the caller holds the sample-data lock while the sound is
// being played); no worker allocates or locks.

#include <cstdint>

#include "dsp/DspResult.h"

class CWave;

class CSampleProcessor {
public:
  // Fade curves.
  static constexpr int kLinear = 0;
  static constexpr int kExponential = 1;
  static constexpr int kSinus = 2;
  static constexpr int kSquare = 3;
  static constexpr int kCubic = 4;

  void Attach(CWave* wave) { m_pWave = wave; }
  void Detach() { m_pWave = nullptr; }
  CWave* GetWave() const { return m_pWave; }

  // Gain 0 -> 1 (fade in) or 1 -> 0 over the range, both ends included, on
  // the enabled channels. Refuses an end outside the sound or start = end;
  // an unknown curve returns done with nothing changed.
  DspResult Fade(int64_t start, int64_t end, int curve, bool fadeIn);
  // Fades the frames before the first loop's end out and mixes the frames
  // before its start in over them. Refuses unless 0 <= a < b < frames and
  // 0 <= fraction <= 1.
  DspResult CrossfadeLoop(float fraction);
  // Periodic gaps from frame 0 over the range, the gap frequency moving
  // linearly from startFrequency to stopFrequency. Refuses an end outside
  // the sound, start = end, a negative fraction and a frequency that is not
  // above 0 or whose period is below one frame.
  DspResult Gap(int64_t start, int64_t end, float startFrequency, float stopFrequency, int curve,
                float fadeInFraction, float fadeOutFraction, float onFraction);
  // x = factor x x; both ends clamped into the sound.
  DspResult Gain(int64_t start, int64_t end, float factor);
  // Stereo only, enable flags ignored: both channels become left - right.
  DspResult RemoveVocalsAll();
  DspResult RemoveVocals(int64_t start, int64_t end);
  // Scales the range so that its largest magnitude becomes levelDb. Both
  // ends clamped. Non-finite samples are neither measured nor changed; an
  // all-zero range or a factor that is not finite changes nothing.
  DspResult Normalize(int64_t start, int64_t end, float levelDb);
  // Both ends clamped into the sound.
  DspResult Reverse(int64_t start, int64_t end);
  // Subtracts each enabled channel's mean over its finite samples; refuses
  // an end outside the sound.
  DspResult RemoveDC(int64_t start, int64_t end);
  // Limits magnitudes to 10^(levelDb / 20). Refuses start = end and an end
  // outside the sound.
  DspResult Clip(float levelDb, int64_t start, int64_t end);
  // The straight line from the first to the last frame of the range. Both
  // ends clamped; refuses a range of one frame.
  DspResult Interpolate(int64_t start, int64_t end);
  // x = -x; both ends clamped.
  DspResult Invert(int64_t start, int64_t end);

private:
  bool HasSound() const;

  CWave* m_pWave = nullptr;
};
