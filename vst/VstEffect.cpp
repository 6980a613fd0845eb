/*
 * Loads a VST 2 library, checks its descriptor and carries the program's requests into it. Load
 * sets m_pEffect only after the entry point, the magic and the counts have passed, and the methods
 * that enter the plug-in test that pointer first. Opcodes go through Dispatch, with AskText
 * wrapped around it for text, while parameters and audio use the descriptor's own function
 * pointers. Audio also needs PrepareBuffers: ProcessReplacing does nothing while m_nBufferFrames
 * is zero.
 */
#include "vst/VstEffect.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/Trace.h"
#include "vst/VstHost.h"

namespace {

// Copies at most size - 1 characters and always terminates a usable buffer: a 40-character text in
// a 32-byte buffer keeps 31 characters and puts the zero at index 31. The text itself must not be
// null.
void CopyTruncated(const char* text, char* buffer, size_t size)
{
  if (!buffer || size == 0)
    return;
  const size_t n = std::min(std::strlen(text), size - 1);
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

bool CountInRange(int32_t value, int32_t maximum)
{
  return value >= 0 && value <= maximum;
}

} // namespace

CVstEffect::CVstEffect(CVstHost* host) : m_pHost(host)
{
  m_SpeakerArrangement.type = kSpeakerArrStereo;
  m_SpeakerArrangement.numChannels = 2;
  m_SpeakerArrangement.speakers[0].type = kSpeakerL;
  m_SpeakerArrangement.speakers[1].type = kSpeakerR;
}

CVstEffect::~CVstEffect()
{
  if (m_pEffect)
    Unload();
}

void CVstEffect::Release()
{
  // Clears the pointer before the module is closed, so the object no longer refers to a descriptor
  // that belongs to the library.
  m_pEffect = nullptr;
  m_Module.Close();
}

int CVstEffect::Load(const std::string& path)
{
  // One object holds one plug-in, so a second Load first closes the earlier one.
  if (m_pEffect)
    Unload();
  m_strPath = path;
  const size_t slash = path.rfind('/');
  m_strDirectory = slash == std::string::npos ? path : path.substr(0, slash + 1);

  // The folder is not made the current directory: a plug-in finds the
  // libraries beside it through its own RUNPATH.
  if (!m_Module.Open(path, true)) {
    platform::Trace("VST: cannot load %s: %s", path.c_str(), m_Module.GetError().c_str());
    return -1;
  }
  VstEntryProc entry = nullptr;
  if (!m_Module.Resolve("VSTPluginMain", entry)) {
    // "main" is taken only from the plug-in itself, never the program's.
    if (!m_Module.Resolve("main", entry) || !m_Module.IsDefinedHere(reinterpret_cast<void*>(entry)))
      entry = nullptr;
  }
  if (!entry) {
    platform::Trace("VST: %s has no entry point", path.c_str());
    Release();
    return -1;
  }
  // The plug-in may call back before entry returns. At that moment m_pEffect is still null, and
  // the host has no slot that matches the descriptor.
  AEffect* effect = entry(m_bScanMode ? &CVstHost::ScanCallback : &CVstHost::HostCallback);
  if (!effect) {
    Release();
    return -1;
  }
  if (effect->magic != kEffectMagic) {
    Release();
    return -1;
  }
  // These counts later size vectors and bound loops, so they are checked before the descriptor is
  // kept. Zero is accepted for each of them.
  if (!effect->dispatcher || !CountInRange(effect->numInputs, kMaxChannels) ||
      !CountInRange(effect->numOutputs, kMaxChannels) || !CountInRange(effect->numParams, kMaxParams) ||
      !CountInRange(effect->numPrograms, kMaxPrograms)) {
    platform::Trace("VST: %s refused: counts out of range", path.c_str());
    // m_pEffect is not set yet, so Dispatch would do nothing here; effClose has to go straight to
    // the refused descriptor.
    if (effect->dispatcher)
      effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    Release();
    return -1;
  }
  m_pEffect = effect;
  return 0;
}

// The plug-in writes into a 256-byte scratch buffer instead of the caller's, which may be much
// shorter. Without a descriptor the scratch stays zeroed, so the caller receives an empty text
// rather than old contents.
void CVstEffect::AskText(int32_t opcode, int32_t index, intptr_t value, char* buffer, size_t size)
{
  char scratch[kTextBufferSize] = {};
  if (m_pEffect)
    Dispatch(opcode, index, value, scratch, 0.0f);
  // Ends the text even when the plug-in filled the whole buffer without a terminator;
  // CopyTruncated relies on strlen.
  scratch[kTextBufferSize - 1] = '\0';
  CopyTruncated(scratch, buffer, size);
}

void CVstEffect::ReadInfo()
{
  if (!m_pEffect)
    return;
  AskText(effGetEffectName, 0, 0, m_szEffectName, sizeof m_szEffectName);
  AskText(effGetVendorString, 0, 0, m_szVendorString, sizeof m_szVendorString);
  AskText(effGetProductString, 0, 0, m_szProductString, sizeof m_szProductString);
  m_nVstVersion = static_cast<int>(Dispatch(effGetVstVersion));
  m_nVendorVersion = static_cast<int>(Dispatch(effGetVendorVersion));
  m_nCategory = static_cast<int>(Dispatch(effGetPlugCategory));
  // Only ReadInfo sets this flag, so IsLoaded stays false after a bare Load.
  m_bLoaded = true;
}

int CVstEffect::LoadForScan(const std::string& path)
{
  // Has to be set before Load, which reads it to choose the call-back handed to the entry point.
  m_bScanMode = true;
  if (Load(path) != 0)
    return -1;
  Dispatch(effOpen);
  ReadInfo();
  return 0;
}

void CVstEffect::Unload()
{
  if (m_pEffect) {
    // The editor is closed first because effClose ends the plug-in's life and nothing may be
    // dispatched to it afterwards.
    if (m_bEditorOpen)
      EditClose();
    Dispatch(effClose);
  }
  Release();
  m_bLoaded = false;
  m_bScanMode = false;
  m_bNeedIdle.store(false);
  m_ChunkBuffer.clear();
  // clear keeps the capacity; shrink_to_fit asks for the memory of a possibly large chunk to be
  // given back.
  m_ChunkBuffer.shrink_to_fit();
}

bool CVstEffect::PrepareBuffers(int blockSize)
{
  if (!m_pEffect || blockSize <= 0)
    return false;
  const int inputs = GetNumInputs();
  const int outputs = GetNumOutputs();
  try {
    // The extra entry keeps the array non-empty for a plug-in without inputs. ProcessReplacing
    // subtracts it again when it compares sizes.
    m_InputPointers.assign(static_cast<size_t>(inputs) + 1, nullptr);
    m_OutputPointers.assign(static_cast<size_t>(outputs) + 1, nullptr);
    // Each channel gets its own run of blockSize samples: with 2 inputs and 512 frames the vector
    // holds 1024 floats and channel 1 starts at 512.
    m_PaddingInputs.assign(static_cast<size_t>(inputs) * static_cast<size_t>(blockSize), 0.0f);
    m_PaddingOutputs.assign(static_cast<size_t>(outputs) * static_cast<size_t>(blockSize), 0.0f);
  } catch (const std::bad_alloc&) {
    // A failed allocation can leave some vectors resized and others not, so zero frames here keeps
    // ProcessReplacing from using them.
    m_nBufferFrames = 0;
    return false;
  }
  m_nBufferFrames = blockSize;
  return true;
}

void CVstEffect::ProcessReplacing(float** inputs, float** outputs, int channels, int frames)
{
  AEffect* effect = m_pEffect;
  if (!effect || !(effect->flags & effFlagsCanReplacing) || !effect->processReplacing || frames <= 0 ||
      m_nBufferFrames <= 0)
    return;
  const int nIn = effect->numInputs;
  const int nOut = effect->numOutputs;
  if (nIn > static_cast<int>(m_InputPointers.size()) - 1 ||
      nOut > static_cast<int>(m_OutputPointers.size()) - 1)
    return; // counts changed since load: nothing safe to hand over
  channels = std::max(channels, 0);
  const size_t block = static_cast<size_t>(m_nBufferFrames);
  for (int done = 0; done < frames;) {
    // The plug-in is never given more than the prepared block size: 1000 frames with 512 prepared
    // run as 512 and then 488, the second piece starting 512 samples into the caller's arrays.
    const int n = std::min(frames - done, m_nBufferFrames);
    for (int i = 0; i < nIn; ++i) {
      if (i < channels && inputs && inputs[i]) {
        m_InputPointers[i] = inputs[i] + done;
      } else {
        float* pad = m_PaddingInputs.data() + static_cast<size_t>(i) * block;
        // Silence is written again for each piece, since the plug-in receives a writable pointer
        // and may have changed the buffer.
        std::fill(pad, pad + n, 0.0f);
        m_InputPointers[i] = pad;
      }
    }
    for (int i = 0; i < nOut; ++i) {
      if (i < channels && outputs && outputs[i])
        m_OutputPointers[i] = outputs[i] + done;
      else
        m_OutputPointers[i] = m_PaddingOutputs.data() + static_cast<size_t>(i) * block;
    }
    effect->processReplacing(effect, m_InputPointers.data(), m_OutputPointers.data(), n);
    done += n;
  }
}

intptr_t CVstEffect::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  if (!m_pEffect || !m_pEffect->dispatcher)
    return 0;
  return m_pEffect->dispatcher(m_pEffect, opcode, index, value, ptr, opt);
}

void CVstEffect::SetSampleRate(float rate)
{
  Dispatch(effSetSampleRate, 0, 0, nullptr, rate);
}
void CVstEffect::SetBlockSize(int frames)
{
  Dispatch(effSetBlockSize, 0, frames);
}
void CVstEffect::MainsChanged(bool on)
{
  Dispatch(effMainsChanged, 0, on ? 1 : 0);
}
void CVstEffect::SetProgram(int program)
{
  Dispatch(effSetProgram, 0, program);
}
int CVstEffect::GetProgram()
{
  return static_cast<int>(Dispatch(effGetProgram));
}

void CVstEffect::SetProgramName(const char* name)
{
  if (!m_pEffect)
    return;
  char scratch[kTextBufferSize] = {};
  CopyTruncated(name ? name : "", scratch, sizeof scratch);
  Dispatch(effSetProgramName, 0, 0, scratch);
}

void CVstEffect::GetProgramName(char* buffer, size_t size)
{
  AskText(effGetProgramName, 0, 0, buffer, size);
}

intptr_t CVstEffect::GetProgramNameIndexed(int category, int program, char* buffer, size_t size)
{
  char scratch[kTextBufferSize] = {};
  // The argument order changes here: the program travels as the opcode's index and the category as
  // its value.
  const intptr_t result = Dispatch(effGetProgramNameIndexed, program, category, scratch);
  scratch[kTextBufferSize - 1] = '\0';
  CopyTruncated(scratch, buffer, size);
  return result;
}

void CVstEffect::GetParamName(int index, char* buffer, size_t size)
{
  AskText(effGetParamName, index, 0, buffer, size);
}
void CVstEffect::GetParamLabel(int index, char* buffer, size_t size)
{
  AskText(effGetParamLabel, index, 0, buffer, size);
}
void CVstEffect::GetParamDisplay(int index, char* buffer, size_t size)
{
  AskText(effGetParamDisplay, index, 0, buffer, size);
}

float CVstEffect::GetParameter(int index)
{
  // The index is tested against the descriptor's current numParams, and a bad one never reaches
  // the plug-in.
  if (!m_pEffect || !m_pEffect->getParameter || index < 0 || index >= m_pEffect->numParams)
    return 0.0f;
  return m_pEffect->getParameter(m_pEffect, index);
}

void CVstEffect::SetParameter(int index, float value)
{
  if (!m_pEffect || !m_pEffect->setParameter || index < 0 || index >= m_pEffect->numParams)
    return;
  m_pEffect->setParameter(m_pEffect, index, value);
}

intptr_t CVstEffect::GetChunk(void** data, bool preset)
{
  void* chunk = nullptr;
  const intptr_t size = Dispatch(effGetChunk, preset ? 1 : 0, 0, &chunk);
  if (data)
    *data = chunk;
  // A size without a pointer, or a pointer with an impossible size, counts as no chunk; the
  // caller's pointer is then null as well, so the two results agree.
  if (size <= 0 || size > kMaxChunkSize || !chunk) {
    if (data)
      *data = nullptr;
    return 0;
  }
  return size;
}

intptr_t CVstEffect::SetChunk(void* data, intptr_t size, bool preset)
{
  return Dispatch(effSetChunk, preset ? 1 : 0, size, data);
}

void* CVstEffect::AllocateChunkBuffer(size_t size)
{
  try {
    // Replaces the earlier contents, so a pointer from a previous call must no longer be used.
    // Unload ends its validity too.
    m_ChunkBuffer.assign(size, 0);
  } catch (const std::bad_alloc&) {
    m_ChunkBuffer.clear();
    return nullptr;
  }
  return m_ChunkBuffer.data();
}

intptr_t CVstEffect::EditOpen(void* parentWindow)
{
  const intptr_t result = Dispatch(effEditOpen, 0, 0, parentWindow);
  // Only a result of 1 or more marks the editor open. EditIdle and the automatic close in Unload
  // both depend on that flag.
  if (result >= 1)
    m_bEditorOpen = true;
  return result;
}

intptr_t CVstEffect::EditGetRect(ERect** rect)
{
  // Cleared first, so a plug-in that leaves the request unanswered gives the caller null and not a
  // stale pointer.
  if (rect)
    *rect = nullptr;
  return Dispatch(effEditGetRect, 0, 0, rect);
}

void CVstEffect::EditClose()
{
  Dispatch(effEditClose);
  m_bEditorOpen = false;
}

void CVstEffect::EditIdle()
{
  if (m_bEditorOpen)
    Dispatch(effEditIdle);
}

intptr_t CVstEffect::Idle()
{
  if (!m_bNeedIdle.load())
    return 0;
  return Dispatch(effIdle);
}

int CVstEffect::GetNumPrograms() const
{
  return m_pEffect ? m_pEffect->numPrograms : 0;
}
int CVstEffect::GetNumParams() const
{
  return m_pEffect ? m_pEffect->numParams : 0;
}
int CVstEffect::GetNumInputs() const
{
  return m_pEffect ? m_pEffect->numInputs : 0;
}
int CVstEffect::GetNumOutputs() const
{
  return m_pEffect ? m_pEffect->numOutputs : 0;
}
uint32_t CVstEffect::GetUniqueId() const
{
  return m_pEffect ? static_cast<uint32_t>(m_pEffect->uniqueID) : 0;
}
bool CVstEffect::HasEditor() const
{
  return m_pEffect && (m_pEffect->flags & effFlagsHasEditor);
}
bool CVstEffect::CanReplacing() const
{
  return m_pEffect && (m_pEffect->flags & effFlagsCanReplacing);
}
bool CVstEffect::HasChunks() const
{
  return m_pEffect && (m_pEffect->flags & effFlagsProgramChunks);
}
bool CVstEffect::IsSynth() const
{
  return m_pEffect && (m_pEffect->flags & effFlagsIsSynth);
}

std::string CVstEffect::GetFileName() const
{
  const size_t slash = m_strPath.rfind('/');
  return slash == std::string::npos ? m_strPath : m_strPath.substr(slash + 1);
}

const char* VstFileMessage(int result, bool bank, bool save)
{
  // The order of the tests decides the text: success, then saving, then the two bank-only causes.
  // Loading a preset with kVstFileWrongId therefore gives the general "Unable to open file".
  if (result == kVstFileOk)
    return "";
  if (save)
    return bank ? "Unable to save fxb file" : "Unable to save fxp file";
  if (bank && result == kVstFileWrongId)
    return "Wrong identifier";
  if (bank && result == kVstFileWrongPrograms)
    return "Wrong program number";
  return "Unable to open file";
}
