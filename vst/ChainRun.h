#pragma once

// Running the rack's chain over a block of planar channel buffers: every
// active position in order, each plug-in reading the signal from one set
// of buffers and writing the other (the signal's own and a scratch set
// take turns, so no plug-in is asked to work in place). A channel at or
// above a plug-in's outputs, and every channel of a plug-in that does not
// process, passes on as it came in.
//
// CVstChainStep is the render routine's VST step: it owns the planar
// buffers (made on the UI thread) and runs the chain in place on the
// routine's interleaved block on the audio thread.

#include <cstdint>
#include <vector>

#include "vst/RackChain.h"
#include "vst/VstHost.h"

// Thread: audio or UI (no locks, no allocation). signal and scratch hold
// channels buffers of at least frames floats; the result is in signal,
// what is left in scratch is undefined.
void RunChain(const CVstRackChain& rack, CVstHost& host, float** signal, float** scratch, int channels,
              int frames);

class CVstChainStep {
public:
  // Thread: UI, with the render routine not running. False when memory
  // ran out (the step then leaves blocks as they are).
  bool Prepare(int channels, int maxFrames);
  int GetChannels() const { return m_nChannels; }
  int GetMaxFrames() const { return m_nMaxFrames; }

  // Thread: audio (no locks, no allocation). Tells the plug-ins where the
  // block starts and whether the transport plays, then runs the chain on
  // frames interleaved frames of the prepared channel count (blocks longer
  // than prepared go in pieces). After Stop the routine keeps calling with
  // silence and playing false while processing is on, so tails ring out.
  void Run(const CVstRackChain& rack, CVstHost& host, float* interleaved, int frames, double samplePos,
           bool playing);

  // The same on the render routine's planar buffers (up to the prepared
  // channels and frames; more are left as they are), in place.
  void RunPlanar(const CVstRackChain& rack, CVstHost& host, float* const* buffers, int frames, int channels,
                 double samplePos, bool playing);

private:
  int m_nChannels = 0;
  int m_nMaxFrames = 0;
  std::vector<float> m_Planar;
  std::vector<float*> m_Signal;
  std::vector<float*> m_Scratch;
};
