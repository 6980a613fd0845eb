#pragma once
// CAsioDriver: the ASIO-style output driver, over a JACK server. Each
// reachable JACK server is one device; its rate and period rule (the
// configured rate stays the user's), our registered playback ports are the
// channels, and they carry 32-bit floats (ASIOSTFloat32LSB).
//
// Start opens a client of the selected server, registers the ports and
// activates; on any failure it releases what it made, stays stopped and
// says why in GetLastError ("Unable to init", "Unable to static init",
// "Unable to create buffer", "Unable to start"), so the next Start tries
// again. A server lost while playing is noted on JACK's thread only
// (IsDeviceLost); Stop on the UI thread closes the dead client.
//
// BufferSwitch, on JACK's thread, renders the first kMaxChannels ports in
// pieces of at most kMaxBlockFrames frames, clips them to +-0.999 and
// leaves the other ports silent. No lock, no allocation.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/AudioDriver.h"
#include "platform/JackHost.h"

class CAsioDriver : public CAudioDriver {
public:
  // Sample types of the driver interface, by code.
  enum SampleType {
    ASIOSTInt16MSB = 0,
    ASIOSTInt24MSB = 1,
    ASIOSTInt32MSB = 2,
    ASIOSTFloat32MSB = 3,
    ASIOSTFloat64MSB = 4,
    ASIOSTInt32MSB16 = 8,
    ASIOSTInt32MSB18 = 9,
    ASIOSTInt32MSB20 = 10,
    ASIOSTInt32MSB24 = 11,
    ASIOSTInt16LSB = 16,
    ASIOSTInt24LSB = 17,
    ASIOSTInt32LSB = 18,
    ASIOSTFloat32LSB = 19,
    ASIOSTFloat64LSB = 20,
    ASIOSTInt32LSB16 = 24,
    ASIOSTInt32LSB18 = 25,
    ASIOSTInt32LSB20 = 26,
    ASIOSTInt32LSB24 = 27,
  };
  static constexpr int kMaxBuffers = 32;

  struct ChannelInfo {
    int channel = 0;
    bool isInput = false;
    bool isActive = false;
    int group = 0;
    int type = 0;
    char name[32] = {};
  };
  // What the last Open found (zeros before the first).
  struct Info {
    char driverName[32] = {};
    int driverVersion = 0;
    char errorMessage[124] = {};
    int inputChannels = 0, outputChannels = 0;
    int minSize = 0, maxSize = 0, preferredSize = 0, granularity = 0;
    double sampleRate = 0.0;
    int inputLatency = 0, outputLatency = 0;
    int inputBuffers = 0, outputBuffers = 0;
    ChannelInfo channels[kMaxBuffers * 2];
  };

  // The default server as device 0 (no server is contacted).
  CAsioDriver();
  // Uses the given server names (entry 0 is device 0).
  explicit CAsioDriver(std::vector<std::string> servers);
  ~CAsioDriver() override;

  // Keeps rate 22050, 44100, 48000, 88200 or 96000; bits 8, 16 or 24;
  // device >= 0; frames, buffers and period are the server's. True.
  bool Setup(int rate, int frames, int buffers, int periodMs, int device, int bits) override;
  int GetDeviceCount() override { return static_cast<int>(m_Servers.size()); }
  // The ports a client of the selected server would register; 0 when the
  // server does not answer.
  int GetChannelCount() override;
  // "out_1"... for index below GetChannelCount.
  bool GetChannelName(int index, char* out) override;
  bool Start() override;
  bool Stop() override;
  // Lists the servers that answer now (each is contacted).
  void RefreshDevices();

  // The period the server runs at now (it may change while running).
  int GetBufferSize() const { return GetRunningBlockFrames(); }
  int GetXrunCount() const { return m_Client.GetXrunCount(); }
  const Info& GetInfo() const { return m_Info; }
  const std::string& GetServerName(int n) const;

  // The report of the driver as the last Open found it; false when the
  // file cannot be written.
  bool WriteTestFile(const char* path) const;

  // Answers of the driver's message callback.
  static long AsioMessage(long selector, long value);
  // Limits x in place to the float nearest +-0.999.
  static void ClipSample(float& x);
  // Name of a sample type code; "" for an unknown code.
  static const char* GetSampleTypeName(int type);
  // Bytes per sample of the types the conversion writes, 0 for others.
  static int GetSampleTypeBytes(int type);
  // Converts frames samples (clipped first) into dest in the given type;
  // unknown types leave dest as it is.
  static void ConvertSamples(int type, const float* source, void* dest, int frames);

private:
  static void OnProcess(void* self, float* const* ports, int portCount, int frames);
  static void OnShutdown(void* self, const char* reason);
  void BufferSwitch(float* const* ports, int portCount, int frames);
  bool Fail(const char* message, const std::string& detail);
  void SetNames();

  std::vector<std::string> m_Servers;
  platform::CJackClient m_Client;
  Info m_Info;
};
