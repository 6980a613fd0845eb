#include "engine/Transport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/AudioOutput.h"
#include "engine/PlaybackDocument.h"
#include "engine/TransportState.h"
#include "platform/BlockRing.h"
#include "wave/Wave.h"

namespace {

// The float nearest 0.999: no sample leaves the routine at full scale.
constexpr float kClip = 0.999f;

} // namespace

CTransport::CTransport(CTransportState& state, CAudioOutput* output) : m_State(state), m_pOutput(output) {}

bool CTransport::RenderCallback(void* context, float** channelBuffers, int* frames, int* channels)
{
  static_cast<CTransport*>(context)->Render(channelBuffers, *frames, *channels);
  return true;
}

int CTransport::GetSourceChannel(int c, const CWave& wave) const
{
  if (c < 0 || c >= CTransportState::kOutputChannels) return -1;
  int r = m_State.m_nRouting[c].load(std::memory_order_relaxed);
  const int channels = wave.GetChannelCount();
  if (channels == 1 && r == 1) r = 0;
  if (r < 0 || r > channels - 1 || !wave.IsChannelEnabled(r)) return -1;
  return r;
}

void CTransport::Render(float** channelBuffers, int frames, int channels)
{
  if (!m_pOutput || !channelBuffers) return;
  frames = std::clamp(frames, 0, static_cast<int>(CAudioOutput::kBufferFrames));
  channels = std::clamp(channels, 0, static_cast<int>(CAudioOutput::kChannels));
  float* const* buffers = m_pOutput->GetChannelBuffers();
  // Step 1: every channel starts as silence.
  for (int c = 0; c < channels; ++c) {
    std::memset(buffers[c], 0, sizeof(float) * static_cast<size_t>(frames));
    channelBuffers[c] = buffers[c];
  }
  // Step 2. Every use of the playing document is under the sample-data
  // lock, tried and never waited for: a document closing takes the lock to
  // stop being the playing one, and an edit holding it makes this block
  // silent with the position kept (a pending seek is left for the next
  // block).
  if (!m_State.m_pPlayingDoc.load(std::memory_order_acquire)) return RenderWithoutDocument(buffers, frames, channels);
  std::unique_lock<std::recursive_mutex> lock(m_State.m_csSampleData, std::try_to_lock);
  if (!lock.owns_lock()) return RenderWithoutDocument(buffers, frames, channels);
  CPlaybackDocument* doc = m_State.m_pPlayingDoc.load(std::memory_order_acquire);
  if (!doc) return RenderWithoutDocument(buffers, frames, channels);
  // The shared lock keeps the document alive (closing takes it); the
  // document's own lock keeps its samples still. Only an edit of this
  // document makes the block silent.
  std::unique_lock<std::recursive_mutex> documentLock;
  if (std::recursive_mutex* own = doc->GetDocumentLock()) {
    documentLock = std::unique_lock<std::recursive_mutex>(*own, std::try_to_lock);
    if (!documentLock.owns_lock()) return RenderWithoutDocument(buffers, frames, channels);
  }
  // Step 3.
  if (m_State.m_bPlaying.load(std::memory_order_acquire)) RenderDocument(*doc, buffers, frames, channels);
  // Steps 4 and 5.
  ProcessPlugins(buffers, frames, channels);
  FeedAnalyzers(buffers, frames, channels);
  // Step 6: the peaks see the signal before the master volume.
  for (int c = 0; c < channels; ++c) {
    float peak = 0.0f;
    for (int i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(buffers[c][i]));
    if (peak > m_State.m_fOutputPeaks[c].load(std::memory_order_relaxed))
      m_State.m_fOutputPeaks[c].store(peak, std::memory_order_relaxed);
  }
  // Step 7.
  const float volume = m_State.m_fGeneralVolume.load(std::memory_order_relaxed);
  for (int c = 0; c < channels; ++c)
    for (int i = 0; i < frames; ++i) buffers[c][i] *= volume;
  FeedOutputTap(buffers, frames, channels);
  // Step 8.
  if (m_State.m_nFastMode.load(std::memory_order_relaxed) != 0) FastMode(*doc, frames);
}

void CTransport::RenderDocument(CPlaybackDocument& doc, float* const* buffers, int frames, int channels)
{
  const CWave& wave = doc.GetPlaybackWave();
  const float* data = wave.m_pSamples;
  const int sourceChannels = wave.GetChannelCount();
  const int rate = wave.GetSampleRate();
  const int64_t frameCount = wave.GetFrameCount();
  double pos = doc.TakeBlockStart();

  bool ended = false;
  if (!data || frameCount <= 0 || sourceChannels <= 0 || rate <= 0) {
    // Nothing to read: silence, and playback ends.
    ended = true;
  } else {
    int64_t start = doc.GetSelectionStart();
    int64_t stop = doc.GetSelectionStop();
    if (start > stop) std::swap(start, stop);
    const bool loop = m_State.m_bLoop.load(std::memory_order_relaxed);
    const bool fromStart = m_State.m_bPlayFromStart.load(std::memory_order_relaxed);
    if (loop && !fromStart && start == stop) {
      start = 0;
      stop = std::max<int64_t>(frameCount - 1, 0);
    }
    const bool bounded = !fromStart && stop != start;
    const int deviceRate = m_pOutput->GetSampleRate();
    const bool resample = m_State.m_bRealTimeResampling.load(std::memory_order_relaxed) && deviceRate > 0 &&
                          rate != deviceRate;
    const double step = resample ? static_cast<double>(rate) / static_cast<double>(deviceRate) : 1.0;
    const bool automation = m_State.m_bPlayVolumeAutomation.load(std::memory_order_relaxed);

    const double blockStart = pos;
    m_dBlockStart = blockStart;
    for (int c = 0; c < channels; ++c) {
      const int s = GetSourceChannel(c, wave);
      float* out = buffers[c];
      pos = blockStart;
      for (int i = 0; i < frames; ++i) {
        float sample = 0.0f;
        int64_t ipos = static_cast<int64_t>(pos);
        // An edit that shortened the sound under a looping play leaves the
        // position past its end: the loop goes on from its start rather
        // than ending playback.
        if (loop && bounded && pos >= 0.0 && ipos >= frameCount && start < frameCount) {
          pos = static_cast<double>(start);
          ipos = start;
        }
        if (pos >= 0.0 && ipos >= frameCount) {
          ended = true;
        } else if (pos >= 0.0 && s >= 0) {
          sample = data[sourceChannels * ipos + s];
          if (automation) sample *= wave.m_Automation.GainAt(static_cast<int>(ipos), s);
          if (sample > kClip) sample = kClip;
          if (sample < -kClip) sample = -kClip;
        }
        out[i] = sample;
        pos += step;
        if (bounded && static_cast<int64_t>(pos) > stop) {
          if (loop) {
            pos = static_cast<double>(start);
          } else {
            pos = static_cast<double>(stop);
            ended = true;
          }
        }
      }
    }
  }
  doc.StoreBlockEnd(pos);
  if (pos >= 0.0) doc.SetEditorCursor(static_cast<int>(std::min(pos, 2147483647.0)));
  if (ended) {
    m_State.m_bPlaying.store(false, std::memory_order_release);
    m_State.m_bPlaybackEnded.store(true, std::memory_order_release);
  }
}

void CTransport::SetPluginStep(PluginStep step, void* context)
{
  m_pPluginContext.store(context, std::memory_order_release);
  m_PluginStep.store(step, std::memory_order_release);
}

void CTransport::ProcessPlugins(float* const* buffers, int frames, int channels)
{
  if (!m_State.m_bVstProcessing.load(std::memory_order_relaxed)) return;
  const PluginStep step = m_PluginStep.load(std::memory_order_acquire);
  if (!step) return;
  step(m_pPluginContext.load(std::memory_order_acquire), buffers, frames, channels, m_dBlockStart,
       m_State.m_bPlaying.load(std::memory_order_relaxed));
}

void CTransport::RenderWithoutDocument(float* const* buffers, int frames, int channels)
{
  ProcessPlugins(buffers, frames, channels);
  const float volume = m_State.m_fGeneralVolume.load(std::memory_order_relaxed);
  for (int c = 0; c < channels; ++c)
    for (int i = 0; i < frames; ++i) buffers[c][i] *= volume;
  FeedOutputTap(buffers, frames, channels);
}

void CTransport::FeedAnalyzers(float* const* buffers, int frames, int channels)
{
  if (CBlockRing* ring = m_pAnalysisRing.load(std::memory_order_acquire)) ring->Push(buffers, frames, channels);
}

void CTransport::FeedOutputTap(float* const* buffers, int frames, int channels)
{
  if (CBlockRing* ring = m_pOutputTap.load(std::memory_order_acquire)) ring->Push(buffers, frames, channels);
}

void CTransport::FastMode(CPlaybackDocument& doc, int frames)
{
  // A seek made during this block wins over the jump.
  if (doc.HasPositionRequest()) return;
  const int64_t frameCount = doc.GetPlaybackWave().GetFrameCount();

  const int64_t jump = static_cast<int64_t>(m_State.m_nForwardRewindSpeed.load(std::memory_order_relaxed)) * frames;
  const double position = doc.GetPlayPosition();
  const int64_t current = position > 0.0 ? static_cast<int64_t>(position) : 0;
  int64_t p = 0;
  if (m_State.m_nFastMode.load(std::memory_order_relaxed) == 1) {
    p = current - jump;
    if (p < 0) {
      p = 0;
      m_State.m_nFastMode.store(0, std::memory_order_relaxed);
    }
  } else {
    p = current + jump;
    if (p >= frameCount) {
      p = std::max<int64_t>(frameCount - 1, 0);
      m_State.m_nFastMode.store(0, std::memory_order_relaxed);
    }
  }
  const int frame = static_cast<int>(std::min<int64_t>(p, 2147483647));
  doc.m_dPlayPosition.store(static_cast<double>(frame), std::memory_order_relaxed);
  doc.SetPlayCursor(frame);
  doc.SetEditorCursor(frame);
  doc.SetSelection(frame, frame);
  m_State.m_bRedrawPending.store(true, std::memory_order_release);
}

bool CTransport::StartOutput(CPlaybackDocument*)
{
  // The flags are set before the device opens, so its first block already
  // plays; a device that does not open leaves the transport stopped.
  m_State.m_bPlaying = true;
  if (!m_pOutput || !m_pOutput->Start()) {
    m_State.m_bPlaying = false;
    m_State.m_nFastMode = 0;
    return false;
  }
  return true;
}

bool CTransport::Play(CPlaybackDocument* active)
{
  if (!active) return false;
  double position = active->GetPlayCursor();
  const int start = active->GetSelectionStart();
  const int stop = active->GetSelectionStop();
  if (start != stop) position = std::min(start, stop);
  active->SetPlayPosition(position);
  m_State.m_bPlayFromStart = false;
  m_State.m_nFastMode = 0;
  m_State.m_pPlayingDoc.store(active, std::memory_order_release);
  return StartOutput(active);
}

bool CTransport::PlayFromStart(CPlaybackDocument* active)
{
  if (!active) return false;
  active->SetPlayPosition(0.0);
  m_State.m_nFastMode = 0;
  m_State.m_bPlayFromStart = true;
  m_State.m_pPlayingDoc.store(active, std::memory_order_release);
  return StartOutput(active);
}

void CTransport::Stop()
{
  CPlaybackDocument* doc = nullptr;
  {
    // Under the lock, so a block in flight cannot move the cursor again
    // after it went back to the play cursor.
    std::lock_guard<std::recursive_mutex> lock(m_State.m_csSampleData);
    m_State.m_bPlaying = false;
    m_State.m_nFastMode = 0;
    doc = m_State.m_pPlayingDoc.load();
    if (doc) doc->SetEditorCursor(doc->GetPlayCursor());
  }
  if (doc) doc->OnTransportStopped();
}

bool CTransport::Pause(CPlaybackDocument* active)
{
  if (!m_State.m_bPlaying) return Play(active);
  // The render routine kept the editor's cursor at the play position, so
  // the next Play resumes there; under the lock, that is where the last
  // block really ended.
  std::lock_guard<std::recursive_mutex> lock(m_State.m_csSampleData);
  m_State.m_nFastMode = 0;
  m_State.m_bPlaying = false;
  if (CPlaybackDocument* doc = m_State.m_pPlayingDoc.load()) doc->SetPlayCursor(doc->GetEditorCursor());
  return true;
}

bool CTransport::Rewind(CPlaybackDocument* active)
{
  if (m_State.m_nFastMode == 0 && !Play(active)) return false;
  m_State.m_nFastMode = m_State.m_nFastMode == 1 ? 0 : 1;
  return true;
}

bool CTransport::FastForward(CPlaybackDocument* active)
{
  if (m_State.m_nFastMode == 0 && !Play(active)) return false;
  m_State.m_nFastMode = m_State.m_nFastMode == 2 ? 0 : 2;
  return true;
}

bool CTransport::IsPlaying() const { return m_State.m_bPlaying; }

bool CTransport::HandleDeviceLost()
{
  if (!m_pOutput || !m_pOutput->IsDeviceLost()) return false;
  Stop();
  m_pOutput->HandleDeviceLost();
  return true;
}

bool CTransport::TakeRedrawRequest()
{
  const bool ended = m_State.m_bPlaybackEnded.exchange(false);
  const bool pending = m_State.m_bRedrawPending.exchange(false);
  return ended || pending;
}
