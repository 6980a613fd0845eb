#pragma once

// CSynthesizer: writes one of the generated waveforms into a CWave: over the
// whole file, over the selection, or into new silence inserted at the start
// or appended at the end, replacing the samples or adding to or multiplying
// them. Every channel receives the same value.
//
// Noise comes from the 15-bit random sequence of a generator of its own,
// seeded from the time at every Generate unless a seed was set (tests).
// Lengths are 64-bit and a sound is never made longer than the frame limit.
// Progress once per block through the wave's callback; its cancel query
// stops the generation at a block boundary.
// Thread: UI only (the caller holds the sample-data lock: Generate may
// insert frames)

#include <cstdint>
#include <optional>

#include "dsp/DspResult.h"
#include "platform/Random15.h"

class CWave;

class CSynthesizer {
public:
  // Waveform types.
  static constexpr int kSinus = 0;
  static constexpr int kSquare = 1;
  static constexpr int kRampUp = 2;
  static constexpr int kRampDown = 3;
  static constexpr int kTriangle = 4;
  static constexpr int kWhiteNoise = 5;
  static constexpr int kAbsSinus = 6;
  static constexpr int kAbsSquare = 7;
  static constexpr int kRedNoise = 8;
  static constexpr int kDiracTrain = 9;
  static constexpr int kImpulseTrain = 11;
  static constexpr int kLinearSweep = 12;
  static constexpr int kSweep = 13;
  // Position modes.
  static constexpr int kWholeFile = 0;
  static constexpr int kSelection = 1;
  static constexpr int kInsertAtStart = 2;
  static constexpr int kAppendAtEnd = 3;
  // Mix modes.
  static constexpr int kReplace = 0;
  static constexpr int kAdd = 1;
  static constexpr int kMultiply = 3;

  // Stores the wave and clears every field.
  void Attach(CWave* wave);
  void Detach() { m_pWave = nullptr; }

  // Writes type at frequency (Hz) and gain (linear) into the block the
  // position mode chooses; ignored is not looked at. Refused (nothing
  // changed) without a wave, for an unusable selection, an unknown type,
  // a length past the frame limit or a failed insertion.
  DspResult Generate(int type, float frequency, float gain, int ignored);

  // The seed of the next Generate calls instead of the time.
  void SetSeed(uint32_t seed) { m_Seed = seed; }

  CWave* m_pWave = nullptr;
  int64_t m_nStart = 0;        // selection (position mode 1)
  int64_t m_nEnd = 0;
  int64_t m_nInsertFrame = 0;  // where mode 2 inserts (0)
  float m_fSeconds = 0.0f;     // length of the silence of modes 2 and 3
  int m_nPositionMode = kWholeFile;
  int m_nMixMode = kReplace;

private:
  double Noise();

  std::optional<uint32_t> m_Seed;
  platform::CRandom15 m_Random;
};
