// A WAV written by an outside library: a stereo 16-bit sound of 60000
// frames (a 440 Hz sine left, 660 Hz right) with three cue points at
// frames 1000, 20000 and 45000 and one forward loop from 10000 to 30000
// (which the library stores as last frame 29999), unity note 60.
//
// Usage: cue_loop_writer OUTPUT.wav; exit status 0 when it was written.

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.wav\n", argv[0]);
    return 2;
  }
  constexpr int kFrames = 60000;
  constexpr int kRate = 44100;
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(argv[1], SFM_WRITE, &info);
  if (!file) {
    std::fprintf(stderr, "%s\n", sf_strerror(nullptr));
    return 1;
  }

  SF_CUES cues{};
  cues.cue_count = 3;
  const unsigned positions[] = {1000, 20000, 45000};
  for (unsigned i = 0; i < 3; ++i) {
    SF_CUE_POINT& cue = cues.cue_points[i];
    cue.indx = static_cast<int32_t>(i + 1);
    cue.position = positions[i];
    cue.fcc_chunk = 0x61746164; // "data"
    cue.sample_offset = positions[i];
  }
  SF_INSTRUMENT instrument{};
  instrument.basenote = 60;
  instrument.velocity_hi = 127;
  instrument.key_hi = 127;
  instrument.loop_count = 1;
  instrument.loops[0].mode = SF_LOOP_FORWARD;
  instrument.loops[0].start = 10000;
  instrument.loops[0].end = 30000;
  instrument.loops[0].count = 0;
  if (sf_command(file, SFC_SET_CUE, &cues, sizeof(cues)) != SF_TRUE ||
      sf_command(file, SFC_SET_INSTRUMENT, &instrument, sizeof(instrument)) != SF_TRUE) {
    std::fprintf(stderr, "cue or instrument refused: %s\n", sf_strerror(file));
    sf_close(file);
    return 1;
  }

  std::vector<short> samples(2 * kFrames);
  for (int f = 0; f < kFrames; ++f) {
    samples[2 * f] = static_cast<short>(std::lround(16000.0 * std::sin(2.0 * M_PI * 440.0 * f / kRate)));
    samples[2 * f + 1] = static_cast<short>(std::lround(16000.0 * std::sin(2.0 * M_PI * 660.0 * f / kRate)));
  }
  const bool written = sf_writef_short(file, samples.data(), kFrames) == kFrames;
  return sf_close(file) == 0 && written ? 0 : 1;
}
