#pragma once

// CVstEffect: one VST 2 plug-in library, loaded by path. It finds the entry
// point, keeps the plug-in's descriptor and the information read from it,
// and turns every operation of the program into the dispatcher call or
// descriptor field of the plug-in interface (vst/Vst2Abi.h). Preset and
// bank files (.fxp, .fxb) are read and written by the same class
// (VstEffectPresets.cpp).
//
// Ownership: plug-ins in the host's slots are owned by CVstHost; the scan
// program and tests make short-lived objects of their own. The object owns
// its path and folder copies, the chunk buffer read from a chain file and
// the padding buffers made for processing. The library stays mapped after
// Unload (plug-in threads may outlive effClose).
//
// Every call made without a descriptor does nothing and gives a zero
// result, so any information may be asked of an object whose load failed.
//
// Thread: UI only, except ProcessReplacing (audio), EditIdle and Idle
// (the idle timer) and the busy counter, which the host uses to keep a
// plug-in from being closed while another thread is inside it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/DynamicLibrary.h"
#include "vst/Vst2Abi.h"

class CVstHost;

// Results of the preset and bank operations; the rack turns them into its
// messages (VstFileMessage).
enum VstFileResult : int {
  kVstFileOk = 0,
  kVstFileCannotOpen = -1,    // missing, unreadable, not a preset or bank
  kVstFileWrongId = -2,       // another plug-in's file
  kVstFileWrongPrograms = -3, // a bank with another program count
  kVstFileDamaged = -4,       // sizes or counts that do not fit the file
  kVstFileNoPlugin = -5,      // no plug-in in the slot
  kVstFileWriteFailed = -6,   // the save could not be completed
};

class CVstEffect {
public:
  // Counts above these (or below 0) make the plug-in refused at load.
  static constexpr int kMaxChannels = 256;
  static constexpr int kMaxParams = 65536;
  static constexpr int kMaxPrograms = 65536;
  // Every text is asked into a zeroed buffer of this size and copied back
  // truncated to the caller's buffer.
  static constexpr size_t kTextBufferSize = 256;
  // Chunks above this size are treated as none.
  static constexpr intptr_t kMaxChunkSize = intptr_t{256} * 1024 * 1024;

  explicit CVstEffect(CVstHost* host);
  ~CVstEffect();
  CVstEffect(const CVstEffect&) = delete;
  CVstEffect& operator=(const CVstEffect&) = delete;

  // Loads the library, enters it through "VSTPluginMain" (else "main",
  // taken only when it is defined in the plug-in's own file), checks the
  // magic and the counts. 0, or -1 with the library released and no
  // descriptor kept.
  int Load(const std::string& path);
  // The effect name, vendor and product texts, versions and category.
  void ReadInfo();
  // Load with the scan call-back, effOpen and ReadInfo; nothing else sent.
  int LoadForScan(const std::string& path);
  // effClose, then forgets the descriptor and frees the chunk buffer.
  void Unload();

  // Sizes the padding buffers that ProcessReplacing lends a plug-in whose
  // channel count exceeds the caller's. Call while the plug-in is not
  // processing. False when the memory cannot be had.
  bool PrepareBuffers(int blockSize);

  intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                    float opt = 0.0f);
  void SetSampleRate(float rate);
  void SetBlockSize(int frames);
  void MainsChanged(bool on);
  void SetProgram(int program);
  int GetProgram();
  void SetProgramName(const char* name);
  void GetProgramName(char* buffer, size_t size);
  intptr_t GetProgramNameIndexed(int category, int program, char* buffer, size_t size);
  void GetParamName(int index, char* buffer, size_t size);
  void GetParamLabel(int index, char* buffer, size_t size);
  void GetParamDisplay(int index, char* buffer, size_t size);
  float GetParameter(int index);
  void SetParameter(int index, float value);
  // The plug-in's chunk (it keeps ownership); the size in bytes, 0 when it
  // has none or gives an impossible size.
  intptr_t GetChunk(void** data, bool preset);
  intptr_t SetChunk(void* data, intptr_t size, bool preset);
  intptr_t EditOpen(void* parentWindow);
  intptr_t EditGetRect(ERect** rect);
  void EditClose();
  // Thread: idle timer. effEditIdle only while the editor is open.
  void EditIdle();
  // Thread: idle timer. effIdle only when the plug-in asked for idle calls.
  intptr_t Idle();
  // Thread: audio (no locks, no allocation, no Qt). Runs processReplacing
  // over frames, in pieces of the prepared block size; channels is how
  // many buffers each caller array holds. Extra plug-in inputs read
  // silence and extra outputs write to scratch buffers. A plug-in without
  // effFlagsCanReplacing is not run.
  void ProcessReplacing(float** inputs, float** outputs, int channels, int frames);

  // Preset and bank files (VstEffectPresets.cpp); VstFileResult codes.
  int SaveFxp(const std::string& path);
  // One preset record of the current program at the stream's position;
  // the bytes written, or -1 when a write failed.
  int64_t WriteFxp(FILE* file);
  int LoadFxp(const std::string& path);
  int SaveFxb(const std::string& path);
  int LoadFxb(const std::string& path);

  // Descriptor fields and flags (0 or false without a descriptor).
  int GetNumPrograms() const;
  int GetNumParams() const;
  int GetNumInputs() const;
  int GetNumOutputs() const;
  uint32_t GetUniqueId() const;
  bool HasEditor() const;
  bool CanReplacing() const;
  bool HasChunks() const;
  bool IsSynth() const;
  AEffect* GetAEffect() const { return m_pEffect; }

  const std::string& GetPath() const { return m_strPath; }
  // The path up to and including its last '/', the whole path without one.
  const std::string& GetDirectory() const { return m_strDirectory; }
  // The part of the path after its last '/'.
  std::string GetFileName() const;
  const char* GetEffectName() const { return m_szEffectName; }
  const char* GetVendorString() const { return m_szVendorString; }
  const char* GetProductString() const { return m_szProductString; }
  int GetVstVersion() const { return m_nVstVersion; }
  int GetVendorVersion() const { return m_nVendorVersion; }
  int GetCategory() const { return m_nCategory; }
  bool IsLoaded() const { return m_bLoaded; }
  bool IsEditorOpen() const { return m_bEditorOpen; }
  bool IsScanMode() const { return m_bScanMode; }
  bool NeedsIdle() const { return m_bNeedIdle.load(); }
  void SetNeedIdle() { m_bNeedIdle.store(true); }
  // The stereo arrangement sent as input and output arrangement.
  VstSpeakerArrangement* GetSpeakerArrangement() { return &m_SpeakerArrangement; }
  // Keeps a chunk read from a chain file for as long as the plug-in lives.
  void* AllocateChunkBuffer(size_t size);

  // Set by the host while another thread is inside a call to the plug-in;
  // more than one thread may be inside at once.
  std::atomic<int> m_nBusy{0};

private:
  void AskText(int32_t opcode, int32_t index, intptr_t value, char* buffer, size_t size);
  void Release();

  CVstHost* m_pHost;
  platform::CDynamicLibrary m_Module;
  std::string m_strPath;
  std::string m_strDirectory;
  char m_szEffectName[32] = {};
  char m_szProductString[64] = {};
  char m_szVendorString[64] = {};
  bool m_bLoaded = false;
  bool m_bEditorOpen = false;
  bool m_bScanMode = false;
  int m_nCategory = 0;
  int m_nVstVersion = 0;
  int m_nVendorVersion = 0;
  AEffect* m_pEffect = nullptr;
  VstSpeakerArrangement m_SpeakerArrangement{};
  std::atomic<bool> m_bNeedIdle{false};
  std::vector<uint8_t> m_ChunkBuffer;

  // Processing: pointer arrays of the plug-in's channel counts and the
  // silent inputs and scratch outputs lent past the caller's channels.
  int m_nBufferFrames = 0;
  std::vector<float*> m_InputPointers;
  std::vector<float*> m_OutputPointers;
  std::vector<float> m_PaddingInputs;
  std::vector<float> m_PaddingOutputs;
};

// The rack's message for a preset or bank result ("" for success).
const char* VstFileMessage(int result, bool bank, bool save);
