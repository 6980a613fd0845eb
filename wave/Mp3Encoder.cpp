#include "wave/Mp3Encoder.h"

#include <cstdio>
#include <memory>
#include <new>

#include "platform/SafeFile.h"
#include "wave/LameLibrary.h"
#include "wave/Wave.h"

namespace {

BeConfig MakeConfig(const CWave& wave, uint32_t bitrate)
{
  BeConfig config;  // the record's defaults are the export's settings
  config.dwSampleRate = static_cast<uint32_t>(wave.GetSampleRate() > 0 ? wave.GetSampleRate() : 0);
  config.nMode = wave.GetChannelCount() == 2 ? kBeModeJointStereo : kBeModeMono;
  config.dwBitrate = bitrate;
  // The info frame records the encoder delay and the padding of the last
  // frame, so decoders give back exactly the sound's frames.
  config.bWriteVBRHeader = true;
  return config;
}

int16_t ToPcm16(float x)
{
  if (!(x == x))  // NaN
    return 0;
  if (x > 1.0f)
    x = 1.0f;
  else if (x < -1.0f)
    x = -1.0f;
  return static_cast<int16_t>(static_cast<double>(x) * 32767.0);
}

// Everything the library holds for one encode, released in the right
// order whichever way Encode leaves.
class CEncodeSession {
public:
  explicit CEncodeSession(CLameLibrary& lame) : m_Lame(lame) {}
  ~CEncodeSession()
  {
    m_Lame.BeCloseStream(m_pStream);
    m_File.Abort();
    m_Lame.Unload();
  }
  CEncodeSession(const CEncodeSession&) = delete;
  CEncodeSession& operator=(const CEncodeSession&) = delete;

  CLameLibrary& m_Lame;
  BeStream* m_pStream = nullptr;
  platform::CSafeFileWriter m_File;
};

bool WriteAll(FILE* fp, const uint8_t* bytes, uint32_t count)
{
  return count == 0 || std::fwrite(bytes, 1, count, fp) == count;
}

}  // namespace

CMP3Encoder::~CMP3Encoder()
{
  m_Progress = {};
}

void CMP3Encoder::SetBitrate(int kbps)
{
  if (kbps >= kMinBitrate && kbps <= kMaxBitrate)
    m_nBitrate = static_cast<uint32_t>(kbps);
}

int CMP3Encoder::Encode(const char* path, CWave* wave)
{
  if (!wave || !path || wave->GetChannelCount() > 2)
    return kFailed;
  CLameLibrary lame;
  const int loaded = lame.Load();
  if (loaded != 0)
    return loaded;
  CEncodeSession session(lame);
  BeVersionInfo version;
  lame.BeVersion(version);

  uint32_t framesPerChunk = 0;
  uint32_t outputBytes = 0;
  if (lame.BeInitStream(MakeConfig(*wave, m_nBitrate), framesPerChunk, outputBytes, session.m_pStream) !=
      kBeOk)
    return kFailed;

  // An input buffer of 4 bytes a frame: two channels of 16 bits.
  std::unique_ptr<uint8_t[]> output(new (std::nothrow) uint8_t[outputBytes]);
  std::unique_ptr<int16_t[]> input(new (std::nothrow) int16_t[static_cast<size_t>(framesPerChunk) * 2]);
  if (!output || !input)
    return kFailed;

  if (!session.m_File.Open(path))
    return kFileNotCreated;
  FILE* fp = session.m_File.GetFile();

  const int channels = wave->GetChannelCount();
  const int64_t frames = wave->GetFrameCount();
  const int64_t chunks = frames / framesPerChunk + 1;
  for (int64_t chunk = 0; chunk < chunks; ++chunk) {
    if (m_Progress)
      m_Progress.Report(static_cast<float>(chunk) / static_cast<float>(chunks));
    // Only the sound's own frames go to the encoder: it pads the last MPEG
    // frame itself and records that padding in the info frame.
    const int64_t first = chunk * framesPerChunk;
    const int64_t count = first + framesPerChunk <= frames ? framesPerChunk : frames - first;
    const int64_t samples = count * channels;
    if (samples > 0) {
      const float* source = wave->m_pSamples + first * channels;
      for (int64_t i = 0; i < samples; ++i)
        input[i] = ToPcm16(source[i]);
    }
    uint32_t written = 0;
    if (lame.BeEncodeChunk(session.m_pStream, static_cast<uint32_t>(samples), input.get(), output.get(),
                           written) != kBeOk ||
        !WriteAll(fp, output.get(), written))
      return kFailed;
  }
  m_Progress = {};

  uint32_t written = 0;
  if (lame.BeDeinitStream(session.m_pStream, output.get(), written) != kBeOk ||
      !WriteAll(fp, output.get(), written))
    return kFailed;
  if (lame.BeWriteVBRHeader(session.m_pStream, fp) != kBeOk)
    return kFailed;
  lame.BeCloseStream(session.m_pStream);
  session.m_pStream = nullptr;
  return session.m_File.Commit() ? kOk : kFailed;
}
