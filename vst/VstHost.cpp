/*
 * Keeps the plug-ins in an array of atomic slots, forwards requests to them and answers the calls
 * they make back. LoadPluginAt finishes a plug-in's setup before it stores the pointer in a slot.
 * Calls made through UseSlot raise the plug-in's busy counter; Hold empties the slot and waits for
 * that counter to reach zero before a block size or sample rate change or a removal. Plug-ins call
 * back through the static HostCallback, which finds the single instance in g_pInstance, maps the
 * descriptor to a slot and passes the request to HandleCallback.
 */
#include "vst/VstHost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

std::atomic<CVstHost*> g_pInstance{nullptr};

constexpr intptr_t kHostVersion = 2400;
constexpr int kMaxBlockSize = 1 << 20;

void CopyHostText(const std::string& text, void* ptr)
{
  if (!ptr)
    return;
  char* out = static_cast<char*>(ptr);
  // Writes up to 63 characters and a terminator, so the plug-in's buffer must have room for 64
  // bytes.
  const size_t n = std::min<size_t>(text.size(), 63);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

} // namespace

CVstHost::CVstHost()
{
  CVstHost* expected = nullptr;
  // The exchange succeeds only while no host is registered. When it fails the constructor throws,
  // no destructor runs, and the existing host stays registered.
  if (!g_pInstance.compare_exchange_strong(expected, this))
    throw std::logic_error("a VST host already exists");
  m_TimeInfo.sampleRate = 44100.0;
  m_TimeInfo.tempo = 128.0;
  m_TimeInfo.timeSigNumerator = 4;
  m_TimeInfo.timeSigDenominator = 4;
  m_TimeInfo.smpteFrameRate = 1;
  m_TimeInfo.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
  for (auto& slot : m_Slots)
    slot.store(nullptr);
  for (auto& flag : m_UpdateDisplay)
    flag.store(false);
}

CVstHost::~CVstHost()
{
  CVstHost* expected = this;
  g_pInstance.compare_exchange_strong(expected, nullptr);
}

CVstHost* CVstHost::Instance()
{
  return g_pInstance.load();
}

// Takes the plug-in out of its slot for the caller, who must put it back with Restore or delete
// it. Null means the slot was empty. The slot number is not checked here.
CVstEffect* CVstHost::Hold(int slot)
{
  // Emptying the slot comes before the wait: later calls of UseSlot then find null and give their
  // fallback, so the counter can run down.
  CVstEffect* effect = m_Slots[static_cast<size_t>(slot)].exchange(nullptr);
  if (effect)
    WaitIdle(effect);
  return effect;
}

void CVstHost::Restore(int slot, CVstEffect* effect)
{
  m_Slots[static_cast<size_t>(slot)].store(effect);
}

void CVstHost::WaitIdle(CVstEffect* effect)
{
  // A thread that is itself inside UseSlot for this plug-in must not come here, because it would
  // wait for its own count to drop.
  while (effect->m_nBusy.load() != 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void CVstHost::SetBlockSize(int frames)
{
  if (frames <= 0 || frames > kMaxBlockSize || frames == m_nBlockSize.load())
    return;
  // Stored before the loop, so a plug-in that asks for the block size during the change already
  // gets the new one.
  m_nBlockSize.store(frames);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    CVstEffect* effect = Hold(slot);
    if (!effect)
      continue;
    // The plug-in is switched off while the size and its padding buffers change, and on again
    // before it returns to its slot.
    effect->MainsChanged(false);
    effect->SetBlockSize(frames);
    effect->PrepareBuffers(frames);
    effect->MainsChanged(true);
    Restore(slot, effect);
  }
}

void CVstHost::SetSampleRate(float rate)
{
  // Written as a negated comparison so that NaN is refused along with zero and negative rates.
  if (!(rate > 0.0f) || rate == m_fSampleRate.load())
    return;
  m_fSampleRate.store(rate);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    CVstEffect* effect = Hold(slot);
    if (!effect)
      continue;
    effect->MainsChanged(false);
    effect->SetSampleRate(rate);
    effect->MainsChanged(true);
    Restore(slot, effect);
  }
}

void CVstHost::SetTempo(float bpm)
{
  if (bpm > 0.0f && bpm < 500.0f)
    m_dTempo.store(bpm);
}

void CVstHost::SetTime(double samplePos)
{
  VstTimeInfo& t = m_TimeInfo;
  t.tempo = m_dTempo.load(std::memory_order_relaxed);
  t.sampleRate = m_fSampleRate.load(std::memory_order_relaxed);
  t.samplePos = samplePos;
  // Position in quarter notes: at 120 BPM and 44100 Hz, sample 220500 is 5 seconds in, which gives
  // 120 / 60 * 5 = 10.
  t.ppqPos = t.tempo / 60.0 * samplePos / t.sampleRate;
  const double barLength = t.timeSigNumerator * 4.0 / t.timeSigDenominator;
  // Rounds down to the start of the bar: in 4/4 the bar length is 4, so position 10 gives 4 *
  // floor(2.5) = 8.
  t.barStartPos = barLength * std::floor(t.ppqPos / barLength);
}

void CVstHost::SetTransportPlaying(bool playing)
{
  // Refreshes tempo and rate along with the flag; the sample, beat and bar positions stay as
  // SetTime last left them.
  m_TimeInfo.tempo = m_dTempo.load(std::memory_order_relaxed);
  m_TimeInfo.sampleRate = m_fSampleRate.load(std::memory_order_relaxed);
  if (playing)
    m_TimeInfo.flags |= kVstTransportPlaying;
  else
    m_TimeInfo.flags &= ~kVstTransportPlaying;
}

CVstEffect* CVstHost::GetEffect(int slot) const
{
  if (slot < 0 || slot >= kSlotCount)
    return nullptr;
  return m_Slots[static_cast<size_t>(slot)].load();
}

int CVstHost::LoadPlugin(const std::string& path)
{
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (!GetEffect(slot))
      return LoadPluginAt(path, slot);
  }
  return -1;
}

int CVstHost::LoadPluginAt(const std::string& path, int slot)
{
  // An occupied slot is refused, so replacing a plug-in takes a RemovePlugin first.
  if (slot < 0 || slot >= kSlotCount || GetEffect(slot))
    return -1;
  auto effect = std::make_unique<CVstEffect>(this);
  if (effect->Load(path) != 0)
    return -1;
  // The plug-in is opened first, then told the rate and block size, and switched on only when its
  // buffers exist.
  effect->Dispatch(effOpen);
  effect->SetSampleRate(m_fSampleRate.load());
  effect->SetBlockSize(m_nBlockSize.load());
  effect->ReadInfo();
  VstSpeakerArrangement* arrangement = effect->GetSpeakerArrangement();
  // The same stereo arrangement goes out twice, in value for the inputs and in ptr for the
  // outputs. It is a member of the effect, so the pointer outlives this call.
  effect->Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(arrangement), arrangement);
  if (!effect->PrepareBuffers(m_nBlockSize.load())) {
    effect->Unload();
    return -1;
  }
  effect->MainsChanged(true);
  // The slot takes over ownership from the unique_ptr. Storing last means other threads cannot
  // find the plug-in while it is half set up.
  m_Slots[static_cast<size_t>(slot)].store(effect.release());
  return slot;
}

void CVstHost::RemovePlugin(int slot)
{
  if (slot < 0 || slot >= kSlotCount)
    return;
  CVstEffect* effect = Hold(slot);
  if (!effect)
    return;
  // A display update still pending for this plug-in must not carry over to the next one in the
  // slot.
  m_UpdateDisplay[static_cast<size_t>(slot)].store(false);
  // An editor still open is closed while the plug-in is still running.
  if (effect->IsEditorOpen())
    effect->EditClose();
  effect->MainsChanged(false);
  effect->Unload();
  delete effect;
}

void CVstHost::RemoveAll()
{
  for (int slot = 0; slot < kSlotCount; ++slot)
    RemovePlugin(slot);
}

int CVstHost::FindSlot(const AEffect* effect) const
{
  if (!effect)
    return -1;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const CVstEffect* e = m_Slots[static_cast<size_t>(slot)].load();
    if (e && e->GetAEffect() == effect)
      return slot;
  }
  return -1;
}

// Runs use on the plug-in in the slot with its busy counter raised. The fallback comes back when
// the slot number is out of range, the slot is empty, or its pointer changed between the two
// reads; the counter is lowered again in that last case too.
template <class R, class F>
R CVstHost::UseSlot(int slot, R fallback, F&& use)
{
  if (slot < 0 || slot >= kSlotCount)
    return fallback;
  std::atomic<CVstEffect*>& cell = m_Slots[static_cast<size_t>(slot)];
  CVstEffect* effect = cell.load();
  if (!effect)
    return fallback;
  R result = fallback;
  effect->m_nBusy.fetch_add(1);
  // Removal empties the slot before it waits for the counter: seen again
  // here, the plug-in is certain to stay open until the counter drops.
  if (cell.load() == effect)
    result = use(*effect);
  effect->m_nBusy.fetch_sub(1);
  return result;
}

void CVstHost::ProcessSlot(int slot, float** inputs, float** outputs, int channels, int frames)
{
  UseSlot(slot, false,
          [&](CVstEffect& effect) { return effect.ProcessReplacing(inputs, outputs, channels, frames); });
}

int CVstHost::ProcessSlotWritten(int slot, float** inputs, float** outputs, int channels, int frames)
{
  return UseSlot(slot, 0, [&](CVstEffect& effect) {
    if (!effect.ProcessReplacing(inputs, outputs, channels, frames))
      return 0;
    // Outputs beyond the caller's arrays go to padding, so they are not counted: 6 outputs with 2
    // channels give 2, and 1 output with 2 channels gives 1.
    return std::clamp(effect.GetNumOutputs(), 0, std::max(channels, 0));
  });
}

void CVstHost::EditIdle(int slot)
{
  UseSlot(slot, false, [](CVstEffect& effect) {
    effect.EditIdle();
    // UseSlot stores what the callable returns, so the lambda needs a value even though it is not
    // read here.
    return true;
  });
}

intptr_t CVstHost::Idle(int slot)
{
  return UseSlot(slot, intptr_t{0}, [](CVstEffect& effect) { return effect.Idle(); });
}

void CVstHost::IdleAll()
{
  for (int slot = 0; slot < kSlotCount; ++slot)
    EditIdle(slot);
}

void CVstHost::IdleTick()
{
  // Cleared before the loop, so a request made while the plug-ins are being called stays set for
  // the next tick.
  m_bIdleRequested.store(false);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    m_UpdateDisplay[static_cast<size_t>(slot)].store(false);
    if (!GetEffect(slot))
      continue;
    EditIdle(slot);
    // Read again because the slot may have changed while the editor call was running.
    const CVstEffect* effect = GetEffect(slot);
    if (effect && effect->NeedsIdle())
      Idle(slot);
  }
}

bool CVstHost::CanDo(const char* text)
{
  if (!text)
    return false;
  static const char* const kCanDo[] = {"sendVstMidiEvent", "receiveVstMidiEvent", "sizeWindow",
                                       "sendVstEvents",    "sendVstTimeInfo",     "supplyIdle"};
  for (const char* item : kCanDo) {
    // Matches the whole string and its case; any other text is answered with no.
    if (std::strcmp(text, item) == 0)
      return true;
  }
  return false;
}

bool CVstHost::SetNeedIdle(int slot)
{
  CVstEffect* effect = GetEffect(slot);
  if (!effect)
    return false;
  effect->SetNeedIdle();
  return true;
}

bool CVstHost::SetWantMidi(int slot) const
{
  return GetEffect(slot) != nullptr;
}

int CVstHost::GetNumParams(int slot) const
{
  // This and the similar forwarders below read the slot without raising m_nBusy, so Hold does not
  // wait for them. An empty or invalid slot gives zero, or leaves the caller's buffer untouched.
  const CVstEffect* e = GetEffect(slot);
  return e ? e->GetNumParams() : 0;
}

int CVstHost::GetNumPrograms(int slot) const
{
  const CVstEffect* e = GetEffect(slot);
  return e ? e->GetNumPrograms() : 0;
}

float CVstHost::GetParameter(int slot, int index) const
{
  CVstEffect* e = GetEffect(slot);
  return e ? e->GetParameter(index) : 0.0f;
}

void CVstHost::SetParameter(int slot, int index, float value)
{
  if (CVstEffect* e = GetEffect(slot))
    e->SetParameter(index, value);
}

void CVstHost::SetProgram(int slot, int program)
{
  if (CVstEffect* e = GetEffect(slot))
    e->SetProgram(program);
}

void CVstHost::GetProgramName(int slot, char* buffer, size_t size)
{
  if (CVstEffect* e = GetEffect(slot))
    e->GetProgramName(buffer, size);
}

intptr_t CVstHost::GetProgramNameIndexed(int slot, int category, int program, char* buffer, size_t size)
{
  CVstEffect* e = GetEffect(slot);
  return e ? e->GetProgramNameIndexed(category, program, buffer, size) : 0;
}

void CVstHost::GetParamName(int slot, int index, char* buffer, size_t size)
{
  if (CVstEffect* e = GetEffect(slot))
    e->GetParamName(index, buffer, size);
}

void CVstHost::GetParamLabel(int slot, int index, char* buffer, size_t size)
{
  if (CVstEffect* e = GetEffect(slot))
    e->GetParamLabel(index, buffer, size);
}

void CVstHost::GetParamDisplay(int slot, int index, char* buffer, size_t size)
{
  if (CVstEffect* e = GetEffect(slot))
    e->GetParamDisplay(index, buffer, size);
}

bool CVstHost::HasEditor(int slot) const
{
  const CVstEffect* e = GetEffect(slot);
  return e && e->HasEditor();
}

intptr_t CVstHost::EditOpen(int slot, void* parentWindow)
{
  CVstEffect* e = GetEffect(slot);
  return e ? e->EditOpen(parentWindow) : 0;
}

intptr_t CVstHost::EditGetRect(int slot, ERect** rect)
{
  CVstEffect* e = GetEffect(slot);
  if (!e) {
    // Gives the caller the same null rectangle for an empty slot that CVstEffect::EditGetRect sets
    // before it asks a plug-in.
    if (rect)
      *rect = nullptr;
    return 0;
  }
  return e->EditGetRect(rect);
}

void CVstHost::EditClose(int slot)
{
  if (CVstEffect* e = GetEffect(slot))
    e->EditClose();
}

int CVstHost::LoadFxp(int slot, const std::string& path)
{
  CVstEffect* e = GetEffect(slot);
  return e ? e->LoadFxp(path) : kVstFileNoPlugin;
}

int CVstHost::LoadFxb(int slot, const std::string& path)
{
  CVstEffect* e = GetEffect(slot);
  return e ? e->LoadFxb(path) : kVstFileNoPlugin;
}

int CVstHost::SaveFxp(int slot, const std::string& path)
{
  CVstEffect* e = GetEffect(slot);
  return e ? e->SaveFxp(path) : kVstFileNoPlugin;
}

int CVstHost::SaveFxb(int slot, const std::string& path)
{
  CVstEffect* e = GetEffect(slot);
  return e ? e->SaveFxb(path) : kVstFileNoPlugin;
}

intptr_t CVstHost::HostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                float opt)
{
  CVstHost* host = Instance();
  if (!host)
    return 0;
  // During its entry call a plug-in is in no slot yet, so FindSlot gives -1; HandleCallback
  // accepts that.
  return host->HandleCallback(host->FindSlot(effect), opcode, index, value, ptr, opt);
}

// Answers a scanned plug-in with the host version and no slot id, and everything else with 0. Even
// the version needs a living CVstHost.
intptr_t CVstHost::ScanCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
  if (!Instance())
    return 0;
  if (opcode == audioMasterVersion)
    return kHostVersion;
  if (opcode == audioMasterCurrentId)
    return -1;
  return 0;
}

intptr_t CVstHost::HandleCallback(int slot, int32_t opcode, int32_t index, intptr_t value, void* ptr, float)
{
  // With slot -1, requests tied to a slot give 0 or -1, while general ones such as the version,
  // tempo and block size are answered as usual.
  const bool hasSlot = GetEffect(slot) != nullptr;
  switch (opcode) {
  case audioMasterVersion:
    return kHostVersion;
  case audioMasterCurrentId:
    return hasSlot ? slot : -1;
  case audioMasterIdle:
    // Any thread may ask; the editors get their calls on the UI timer.
    m_bIdleRequested.store(true);
    return 0;
  case audioMasterWantMidi:
    return SetWantMidi(slot) ? 1 : 0;
  case audioMasterGetTime:
    // The plug-in gets the host's own structure, not a copy; SetTime and SetTransportPlaying
    // update it in place.
    return reinterpret_cast<intptr_t>(&m_TimeInfo);
  case audioMasterTempoAt:
    // Scaled by 10000 to keep decimals in an integer: 128 BPM becomes 1280000.
    return static_cast<intptr_t>(m_dTempo.load() * 10000.0);
  case audioMasterGetNumAutomatableParameters:
    return GetNumParams(slot);
  case audioMasterGetParameterQuantization:
    return 65535;
  case audioMasterNeedIdle:
    return SetNeedIdle(slot) ? 1 : 0;
  case audioMasterSizeWindow:
    // index carries the width and value the height; both must be positive before the handler is
    // called.
    if (!hasSlot || !m_SizeWindow || index <= 0 || value <= 0)
      return 0;
    m_SizeWindow(slot, index, static_cast<int>(value));
    return 1;
  case audioMasterGetSampleRate:
    return static_cast<intptr_t>(m_fSampleRate.load());
  case audioMasterGetBlockSize:
    return m_nBlockSize.load();
  case audioMasterGetPreviousPlug:
  case audioMasterGetNextPlug:
    return -1;
  case audioMasterSetOutputSampleRate:
    return 1;
  case audioMasterGetVendorString:
    CopyHostText(m_strVendor, ptr);
    return 1;
  case audioMasterGetProductString:
    CopyHostText(m_strProduct, ptr);
    return 1;
  case audioMasterGetVendorVersion:
    return 1;
  case audioMasterCanDo:
    return CanDo(static_cast<const char*>(ptr)) ? 1 : 0;
  case audioMasterGetLanguage:
    return 1;
  case audioMasterGetDirectory: {
    const CVstEffect* e = GetEffect(slot);
    // Points into the effect's own string, so it is valid only until that effect loads another
    // path or is deleted.
    return e ? reinterpret_cast<intptr_t>(e->GetDirectory().c_str()) : 0;
  }
  case audioMasterUpdateDisplay:
    if (hasSlot) {
      // Only notes the request; IdleTick clears both flags on its next run.
      m_UpdateDisplay[static_cast<size_t>(slot)].store(true);
      m_bIdleRequested.store(true);
    }
    return 0;
  default:
    return 0;
  }
}
