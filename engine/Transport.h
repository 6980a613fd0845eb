#pragma once

// CTransport: the render routine and the six transport operations. Render
// is the fill callback of the output drivers: once per device block it
// reads the playing document (under the sample-data lock, tried and never
// waited for), routes, applies the volume envelope, clips, steps the play
// position by the rate ratio, loops or stops at the selection's end, then
// records the output peaks, applies the master volume and moves the
// position for fast forward and rewind. The transport operations set the
// state it reads.
//
// The transport never holds the sample-data lock while it starts or stops
// the output; Stop and Pause take it briefly, so that no block in flight
// moves the cursor after them.
//
// Thread: Render on the driver's thread (no locks waited for, no
// allocation, no UI: "ended" and "redraw" are flags in the state); every
// other operation on the UI thread.

#include <atomic>

#include "engine/AudioDriver.h"

class CAudioOutput;
class CBlockRing;
class CPlaybackDocument;
class CTransportState;
class CWave;

class CTransport {
public:
  // output may be set later (SetOutput) and may be null: then nothing
  // plays and Play reports failure.
  CTransport(CTransportState& state, CAudioOutput* output);
  void SetOutput(CAudioOutput* output) { m_pOutput = output; }
  CAudioOutput* GetOutput() const { return m_pOutput; }

  // The fill callback: context is a CTransport.
  static bool RenderCallback(void* context, float** channelBuffers, int* frames, int* channels);
  // Thread: audio. Fills channelBuffers[c] for c below channels with the
  // output's buffers (frames are limited to 4096, channels to 16).
  void Render(float** channelBuffers, int frames, int channels);
  // The source channel of output c for wave, or -1 for silence: the routing
  // entry, 1 read as 0 on a mono sound; -1 when negative, past the last
  // channel or naming a disabled channel.
  int GetSourceChannel(int c, const CWave& wave) const;

  // Transport operations. The ones that start playback answer false when
  // the output did not open (the transport is then stopped and the
  // output's GetLastError says why) or there is no active document.
  bool Play(CPlaybackDocument* active);
  bool PlayFromStart(CPlaybackDocument* active);
  void Stop();
  bool Pause(CPlaybackDocument* active);
  bool Rewind(CPlaybackDocument* active);
  bool FastForward(CPlaybackDocument* active);
  bool IsPlaying() const;

  // Thread: UI. When the running device was lost: the transport stops as
  // Stop does, the output is stopped, and true is answered once (the
  // output's GetLastError names the device and the reason).
  bool HandleDeviceLost();
  // Thread: UI. Takes the render routine's repaint requests: true when the
  // playing document's views need a repaint.
  bool TakeRedrawRequest();

  // Step 4's plug-in chain, given by the owner of the plug-in host: called
  // on the audio thread (no locks, no allocation) while VST processing is
  // on, with the block's buffers, the frame the block starts at and
  // whether the transport plays. It also runs on the silent blocks of a
  // stopped transport or a busy lock, so reverb tails ring out.
  // Call while stopped.
  using PluginStep = void (*)(void* context, float* const* buffers, int frames, int channels, double samplePos,
                              bool playing);
  void SetPluginStep(PluginStep step, void* context);

  // Step 5: each block the playing document renders (after the plug-in
  // chain, before the peaks and the master volume) is pushed into ring,
  // whose reader (the UI thread) feeds the analysis bars; null stops it.
  // The render routine only pushes: a full ring drops the block.
  // A ring is deleted only after it is cleared here and the output stopped.
  // Thread: any (an atomic pointer)
  void SetAnalysisRing(CBlockRing* ring) { m_pAnalysisRing.store(ring, std::memory_order_release); }
  // The output tap: every block as the device gets it (after the master
  // volume, also the silent blocks while nothing plays), with its frame and
  // channel counts, for the output oscilloscopes. The same rules as the
  // analysis ring. Thread: any (an atomic pointer)
  void SetOutputTap(CBlockRing* ring) { m_pOutputTap.store(ring, std::memory_order_release); }

private:
  // Sets playing and opens the output; false (and the transport stopped)
  // when it did not open.
  bool StartOutput(CPlaybackDocument* active);
  // Step 3, holding the lock: reads the document into the buffers.
  void RenderDocument(CPlaybackDocument& doc, float* const* buffers, int frames, int channels);
  // Step 4: the plug-in chain.
  void ProcessPlugins(float* const* buffers, int frames, int channels);
  // A block without the document (no playing document, the lock busy):
  // the chain and the master volume only.
  void RenderWithoutDocument(float* const* buffers, int frames, int channels);
  // Step 5: the block into the analysis ring.
  void FeedAnalyzers(float* const* buffers, int frames, int channels);
  // The finished block into the output tap.
  void FeedOutputTap(float* const* buffers, int frames, int channels);
  // Step 8, holding the lock.
  void FastMode(CPlaybackDocument& doc, int frames);

  CTransportState& m_State;
  CAudioOutput* m_pOutput;
  std::atomic<PluginStep> m_PluginStep{nullptr};
  std::atomic<void*> m_pPluginContext{nullptr};
  std::atomic<CBlockRing*> m_pAnalysisRing{nullptr};
  std::atomic<CBlockRing*> m_pOutputTap{nullptr};
  // The frame the last rendered block started at. Thread: audio
  double m_dBlockStart = 0.0;
};
