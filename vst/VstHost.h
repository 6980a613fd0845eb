#pragma once

// CVstHost: the program's one host for VST 2 plug-ins. It owns 256
// numbered slots, each empty or holding one loaded, opened and resumed
// plug-in (CVstEffect), keeps the transport and tempo record that plug-ins
// read through the host call-back, answers that call-back, and forwards
// every operation the rest of the program performs on a slot. Which slots
// run, and in which order, is the rack's chain (CVstRackChain), not the
// host's business.
//
// The main frame creates the host at start-up and empties and deletes it
// at shut-down; the render routine runs slots on the output thread; a
// 50 ms UI timer gives editors and plug-ins their idle calls (IdleTick).
//
// Threads: slots are atomic pointers. ProcessSlot, EditIdle and Idle read
// a slot once, count themselves in on the plug-in's busy counter, read the
// slot again and only then call; RemovePlugin (and a rate or block size
// change) first empties the slot and waits for the counter to reach zero.
// Tempo and rate reach the time record through atomics, written into it
// only by the audio-thread calls SetTime and SetTransportPlaying.

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "vst/Vst2Abi.h"
#include "vst/VstEffect.h"

namespace vstscan {
struct VstScanParams;
}

class CVstHost {
public:
  static constexpr int kSlotCount = 256;

  // Throws std::logic_error when a host already exists.
  CVstHost();
  // Does not unload plug-ins: the owner calls RemoveAll first.
  ~CVstHost();
  CVstHost(const CVstHost&) = delete;
  CVstHost& operator=(const CVstHost&) = delete;

  // The one existing host, or null. Thread: any
  static CVstHost* Instance();

  // Thread: UI only
  void SetProductString(const std::string& text) { m_strProduct = text; }
  void SetVendorString(const std::string& text) { m_strVendor = text; }
  const std::string& GetProductString() const { return m_strProduct; }
  const std::string& GetVendorString() const { return m_strVendor; }
  // A change holds each plug-in out of processing, suspends it, sends the
  // new value and resumes it. Values outside 1..1048576 frames are ignored.
  void SetBlockSize(int frames);
  int GetBlockSize() const { return m_nBlockSize.load(); }
  void SetSampleRate(float rate);
  float GetSampleRate() const { return m_fSampleRate.load(); }
  // Taken only when 0 < bpm < 500.
  void SetTempo(float bpm);
  double GetTempo() const { return m_dTempo.load(); }

  // Thread: audio (no locks, no allocation, no Qt)
  void SetTime(double samplePos);
  void SetTransportPlaying(bool playing);
  // The record handed to plug-ins (audioMasterGetTime).
  VstTimeInfo* GetTimeInfo() { return &m_TimeInfo; }

  // Thread: any. The plug-in of slot 0..255, or null.
  CVstEffect* GetEffect(int slot) const;
  // Thread: UI only. The slot used, or -1 (nothing is kept on failure).
  int LoadPlugin(const std::string& path);
  // slot must be empty.
  int LoadPluginAt(const std::string& path, int slot);
  void RemovePlugin(int slot);
  void RemoveAll();
  // Thread: any. The lowest slot holding that descriptor, or -1.
  int FindSlot(const AEffect* effect) const;

  // Thread: audio (no locks, no allocation, no Qt). Runs the slot's
  // plug-in on frames of the caller's arrays of channels buffers each (the
  // same array for both works in place); an empty slot or -1 does nothing.
  void ProcessSlot(int slot, float** inputs, float** outputs, int channels, int frames);
  // The same, giving how many of the caller's channels the plug-in wrote
  // (min(channels, its outputs)); 0 when it did not process (empty slot,
  // no processReplacing). The chain passes the other channels on as they
  // came in.
  int ProcessSlotWritten(int slot, float** inputs, float** outputs, int channels, int frames);

  // Thread: idle timer (UI)
  void EditIdle(int slot);
  intptr_t Idle(int slot);
  void IdleAll();
  // The 50 ms timer's work: every slot's EditIdle and, when asked for,
  // Idle; also what audioMasterIdle and audioMasterUpdateDisplay asked for.
  void IdleTick();
  // True while an audioMasterIdle or audioMasterUpdateDisplay waits for
  // the next tick. Thread: any
  bool IsIdleRequested() const { return m_bIdleRequested.load(); }

  // Where an editor's size request (audioMasterSizeWindow: index width,
  // value height) goes. It is called on the plug-in's thread and must post
  // to the UI thread. Set before plug-ins load; null refuses the request.
  using SizeWindowFn = std::function<void(int slot, int width, int height)>;
  void SetSizeWindowHandler(SizeWindowFn handler) { m_SizeWindow = std::move(handler); }

  static bool CanDo(const char* text);
  bool SetNeedIdle(int slot);
  bool SetWantMidi(int slot) const;

  // Per-slot forwards; an empty slot gives the stated empty result.
  int GetNumParams(int slot) const;
  int GetNumPrograms(int slot) const;
  float GetParameter(int slot, int index) const;
  void SetParameter(int slot, int index, float value);
  void SetProgram(int slot, int program);
  void GetProgramName(int slot, char* buffer, size_t size);
  intptr_t GetProgramNameIndexed(int slot, int category, int program, char* buffer, size_t size);
  void GetParamName(int slot, int index, char* buffer, size_t size);
  void GetParamLabel(int slot, int index, char* buffer, size_t size);
  void GetParamDisplay(int slot, int index, char* buffer, size_t size);
  bool HasEditor(int slot) const;
  intptr_t EditOpen(int slot, void* parentWindow);
  intptr_t EditGetRect(int slot, ERect** rect);
  void EditClose(int slot);
  // VstFileResult codes; kVstFileNoPlugin for an empty slot.
  int LoadFxp(int slot, const std::string& path);
  int LoadFxb(int slot, const std::string& path);
  int SaveFxp(int slot, const std::string& path);
  int SaveFxb(int slot, const std::string& path);

  // The plug-in records of a chain file (VstHostChain.cpp). WriteChain
  // gives the bytes written from offset, or -1 when a write failed.
  int64_t WriteChain(FILE* file, long offset);
  // Approves a library path before it is loaded; null approves all.
  using PathApprover = std::function<bool(const std::string& path)>;
  struct ChainReadResult {
    int64_t bytes = 0;    // read from offset
    bool complete = true; // false: the records ended early (damage or a short file)
    bool headerOk = true; // false: slot count or field lengths were wrong; nothing loaded
  };
  ChainReadResult ReadChain(FILE* file, long offset, const PathApprover& approve);
  // Checks the counts at offset without loading anything.
  static bool CheckChainHeader(FILE* file, long offset);

  // The plug-in list and folder scan (vst/VstScan.h); they use no slot.
  // ScanFolder gives the number of entries in the list afterwards.
  static int ScanFolder(vstscan::VstScanParams& params);
  // One entry appended to the list file from an opened plug-in.
  static bool AppendToList(const CVstEffect& effect, const std::string& listPath);

  // The call-backs plug-ins receive. Thread: any
  static intptr_t HostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                               float opt);
  static intptr_t ScanCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                               float opt);
  intptr_t HandleCallback(int slot, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

private:
  // Takes a plug-in out of its slot and waits until no thread is inside
  // it; Restore puts it back.
  CVstEffect* Hold(int slot);
  void Restore(int slot, CVstEffect* effect);
  static void WaitIdle(CVstEffect* effect);
  // use(effect) on the plug-in of slot while it is counted busy, so that
  // removal waits for the call; fallback when the slot is out of range or
  // empty, or was emptied meanwhile. Thread: any (no locks, no allocation).
  template <class R, class F>
  R UseSlot(int slot, R fallback, F&& use);

  VstTimeInfo m_TimeInfo{};
  std::atomic<int> m_nBlockSize{1024};
  std::atomic<float> m_fSampleRate{44100.0f};
  std::atomic<double> m_dTempo{128.0};
  std::string m_strProduct = "Host product string";
  std::string m_strVendor = "Host vendor string";
  std::array<std::atomic<CVstEffect*>, kSlotCount> m_Slots{};
  std::array<std::atomic<bool>, kSlotCount> m_UpdateDisplay{};
  std::atomic<bool> m_bIdleRequested{false};
  SizeWindowFn m_SizeWindow;
};
