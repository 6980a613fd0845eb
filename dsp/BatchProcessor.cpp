/*
 * Runs one numbered operation over a folder tree, one file after another: load, change in memory,
 * save. Run walks the folders through ProcessDirectory, and ProcessFile either writes a WAV at
 * once or hands the sound to an encoder thread through StartEncode. Pending encodes form a queue
 * finished strictly from the oldest, which keeps the log in file order. m_Pending, m_Written and
 * the log are touched only by the walking thread; an encoder thread works on the sound it owns and
 * returns a bool.
 */
#include "dsp/BatchProcessor.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "dsp/SampleProcessor.h"
#include "wave/Mp3Decoder.h"
#include "wave/Mp3Encoder.h"
#include "wave/OggVorbisReader.h"
#include "wave/WavPackReader.h"
#include "wave/Wave.h"

namespace fs = std::filesystem;

// The position in this list is the operation number that Apply, IsMp3Operation and StartEncode
// test, so inserting or moving an entry means renumbering all of them.
const char* const CBatchProcessor::kOperationNames[kOperationCount] = {
    "Normalize 0dB",
    "Normalize -0.3dB",
    "Normalize -1dB",
    "Normalize -6dB",
    "Insert 1 second silence at begining",
    "Insert 0.5 second silence at begining",
    "Insert 1 second silence at end",
    "Convert to stereo",
    "Convert to mono left",
    "Convert to mono right",
    "Convert to mono 50% 50%",
    "Mute",
    "Vocal remover",
    "Invert",
    "Swap channel",
    "VST Chain",
    "Simple DC Remover",
    "Re sample 22050Hz (no filter or interpolation)",
    "Re sample 44100Hz (no filter or interpolation)",
    "Re sample 96000Hz (no filter or interpolation)",
    "Auto trim at -50dB",
    "Auto trim at -InfdB",
    "Convert to 8 bits",
    "Convert to 16 bits",
    "Convert to 24 bits",
    "Convert to 32 bits PCM",
    "Convert to 32 bits float",
    "Convert to 64 bits float",
    "Convert to wav",
    "Convert to mp3 (128kbit/s)",
    "Convert to mp3 (192kbit/s)",
    "Convert to mp3 (256kbit/s)",
    "Add loop point at start and end",
    "Delete loop point",
};

namespace {

bool IsMp3Operation(int operation) { return operation >= 29 && operation <= 31; }

// Compares whole path components, not characters: /a/b/c lies within /a/b, but /a/bc does not.
// Equal paths also count as within, so CheckFolders tests for equality first.
bool Within(const fs::path& inner, const fs::path& outer)
{
  auto o = outer.begin();
  auto i = inner.begin();
  for (; o != outer.end(); ++o, ++i) {
    if (i == inner.end() || *i != *o)
      return false;
  }
  return true;
}

bool Contains(const std::string& text, const char* a, const char* b)
{
  return text.find(a) != std::string::npos || text.find(b) != std::string::npos;
}

// A fresh name beside target, created exclusively so that no other file is
// touched; empty when none could be made.
std::string TemporaryBeside(const fs::path& target)
{
  for (int i = 0; i < 100; ++i) {
    const std::string name =
        target.string() + ".~tmp" + std::to_string(static_cast<long>(getpid())) + "_" + std::to_string(i);
    // O_EXCL makes the open fail when the name exists, so the loop moves on to the next number and
    // two encoders can't get the same file.
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      // The empty file stays behind to reserve the name; the caller must rename or remove it.
      close(fd);
      return name;
    }
  }
  return std::string();
}

}  // namespace

CBatchProcessor::EFolders CBatchProcessor::CheckFolders(const std::string& source, const std::string& destination)
{
  std::error_code ec;
  if (source.empty() || destination.empty() || !fs::is_directory(source, ec) || !fs::is_directory(destination, ec))
    return EFolders::kMissing;
  // Links and dot segments are resolved first, so two spellings of one folder compare equal.
  const fs::path s = fs::weakly_canonical(source, ec);
  const fs::path d = fs::weakly_canonical(destination, ec);
  if (ec)
    return EFolders::kMissing;
  if (s == d)
    return EFolders::kSame;
  return Within(d, s) ? EFolders::kInside : EFolders::kOk;
}

// Only the text after the last dot is replaced: "take.1.aif" becomes "take.1.wav", and a name
// without a dot gets the extension added.
std::string CBatchProcessor::OutputName(const std::string& name, int operation)
{
  const char* extension = IsMp3Operation(operation) ? "mp3" : "wav";
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos)
    return name + "." + extension;
  return name.substr(0, dot + 1) + extension;
}

// The extension picks the first readers to try; when they fail or none matches, the tests that
// take the path decide. Extensions match in all lower or all upper case only, so ".Mp3" skips the
// MP3 decoder. A sound with no frames counts as not loaded.
bool CBatchProcessor::Load(const std::string& path, const std::string& name, CWave& wave)
{
  const size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
  const char* p = path.c_str();
  bool loaded = false;
  if (!extension.empty()) {
    if (Contains(extension, "mp3", "MP3")) {
      CMP3Decoder decoder;
      loaded = decoder.Decode(p, &wave) == 0;
    }
    if (!loaded && Contains(extension, "ogg", "OGG")) {
      COggVorbisReader reader;
      loaded = reader.Read(p, &wave) == 0;
    }
    if (!loaded && Contains(extension, "wv", "WV")) {
      CWavPackReader reader;
      loaded = reader.Load(p, &wave) == 0;
    }
    if (!loaded && Contains(extension, "vox", "VOX"))
      loaded = wave.ReadVox(p);
  }
  if (!loaded && CWave::IsWav(p))
    loaded = wave.ReadWav(p) == 0;
  if (!loaded && CWave::IsAiff(p))
    loaded = wave.ReadAiff(p);
  if (!loaded && CWave::IsIff(p))
    loaded = wave.ReadIff(p);
  if (!loaded && CWave::IsS1000(p))
    loaded = wave.ReadS1000(p);
  if (!loaded && CWave::IsAu(p))
    loaded = wave.ReadAu(p);
  return loaded && wave.GetFrameCount() > 0;
}

bool CBatchProcessor::Apply(int operation, CWave& wave) const
{
  CSampleProcessor p;
  p.Attach(&wave);
  // Ranges here are inclusive, hence the last frame's index; an empty sound gives 0 rather than
  // -1.
  const int last = std::max(wave.GetFrameCount() - 1, 0);
  static constexpr float kNormalize[] = {0.0f, -0.3f, -1.0f, -6.0f};
  static constexpr int kFormats[][2] = {{8, 1}, {16, 1}, {24, 1}, {32, 1}, {32, 3}, {64, 3}};
  switch (operation) {
  case 0:
  case 1:
  case 2:
  case 3:
    return p.Normalize(0, last, kNormalize[operation]);
  case 4:
    return wave.InsertSilence(0, wave.GetSampleRate());
  case 5:
    return wave.InsertSilence(0, wave.GetSampleRate() / 2);
  case 6:
    return wave.InsertSilence(wave.GetFrameCount(), wave.GetSampleRate());
  case 7:
    return wave.MonoToStereo();
  case 8:
    // A mono sound has no separate left or right to pick, so it is left alone and the result is
    // false.
    return wave.GetChannelCount() > 1 && wave.MixToMono(0);
  case 9:
    return wave.GetChannelCount() > 1 && wave.MixToMono(1);
  case 10:
    return wave.MixToMono(-1);
  case 11:
    return p.Gain(0, last, 0.0f);
  case 12:
    p.RemoveVocalsAll();
    return true;
  case 13:
    return p.Invert(0, last);
  case 14:
    return wave.SwapStereo(0, last);
  case kVstChain:
    if (m_VstChain)
      m_VstChain(wave);
    return true;
  case 16:
    return p.RemoveDC(0, last);
  case 17:
    return wave.Resample(22050.0, false, 0);
  case 18:
    return wave.Resample(44100.0, false, 0);
  case 19:
    return wave.Resample(96000.0, false, 0);
  case 20:
    wave.TrimSilence(-50.0f);
    return true;
  case 21:
    wave.TrimSilence(-140.0f);
    return true;
  case 22:
  case 23:
  case 24:
  case 25:
  case 26:
  case 27:
    // The table starts at operation 22, so operation 26 takes row 4: 32 bits with tag 3, the float
    // format, where row 3 is 32 bits with tag 1, PCM.
    wave.SetBitsPerSample(kFormats[operation - 22][0]);
    wave.SetFormatTag(kFormats[operation - 22][1]);
    return true;
  case 32:
    return wave.m_Loops.SetSingleLoop(0, last);
  case 33:
    wave.m_Loops.Clear();
    return true;
  default:
    return true;  // 28..31: the sound as loaded
  }
}

bool CBatchProcessor::ProcessVstChain(CWave& wave, const ActiveAt& activeAt, const ProcessSlot& process)
{
  const int channels = wave.GetChannelCount();
  if (!activeAt || !process || channels < 1 || channels > kChainChannels)
    return false;
  // Every one of the 16 buffers exists, so a plug-in with more inputs or
  // outputs than the sound has channels reads and writes zeros.
  std::vector<float> memory(2 * kChainChannels * kChainBlock);
  float* inputs[kChainChannels];
  float* outputs[kChainChannels];
  for (int c = 0; c < kChainChannels; ++c) {
    // One allocation holds both sets: the first 16 blocks are inputs, the next 16 outputs.
    inputs[c] = memory.data() + c * kChainBlock;
    outputs[c] = memory.data() + (kChainChannels + c) * kChainBlock;
  }
  const int64_t frames = wave.GetFrameCount();
  for (int64_t first = 0; first < frames; first += kChainBlock) {
    // The last block may be short: 5000 frames run as 2048, 2048 and 904.
    const int n = static_cast<int>(std::min<int64_t>(kChainBlock, frames - first));
    // Clears what the previous block left, so the unused channels and the tail of a short block
    // are zero again.
    std::fill(memory.begin(), memory.end(), 0.0f);
    for (int k = 0; k < n; ++k)
      for (int c = 0; c < channels; ++c)
        inputs[c][k] = wave.GetSample(first + k, c);
    for (int position = 0; position < 256; ++position) {
      const int slot = activeAt(position);
      if (slot < 0)
        continue;
      for (int c = 0; c < kChainChannels; ++c)
        std::fill(outputs[c], outputs[c] + kChainBlock, 0.0f);
      process(slot, inputs, outputs, channels, n);
      // The results go back into the input buffers, so the next stage reads them there. With no
      // active stage the inputs still hold the original samples, and the block is written back
      // unchanged.
      for (int c = 0; c < channels; ++c)
        std::copy(outputs[c], outputs[c] + n, inputs[c]);
    }
    for (int k = 0; k < n; ++k)
      for (int c = 0; c < channels; ++c)
        wave.SetSample(first + k, c, inputs[c][k]);
  }
  return true;
}

// m_bRunning must be true before the call, or the walk ends at the first entry. After a stop,
// encodes already started are still waited for and logged.
void CBatchProcessor::Run()
{
  m_Written.clear();
  ProcessDirectory(m_strSource, m_strDestination);
  FinishAll();
}

int CBatchProcessor::MaxEncodes()
{
  // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into 1.
  // Twelve cores give 8.
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

void CBatchProcessor::Log(const std::string& text)
{
  // While an encode is pending, text is attached to the newest one, since everything logged now
  // comes after that file.
  if (!m_Pending.empty())
    m_Pending.back().held.push_back(text);
  else if (m_Log)
    m_Log(text);
}

bool CBatchProcessor::IsPending(const std::string& key) const
{
  return std::any_of(m_Pending.begin(), m_Pending.end(),
                     [&](const CPendingEncode& pending) { return pending.strKey == key; });
}

void CBatchProcessor::StartEncode(std::unique_ptr<CWave> wave, const fs::path& output, const std::string& key)
{
  const int bitrate = m_nOperation == 29 ? 128 : (m_nOperation == 30 ? 192 : 256);
  CPendingEncode pending;
  pending.strKey = key;
  pending.strOutput = output.string();
  // Must be taken before the lambda below moves the sound away. FinishOldest subtracts the same
  // figure, which keeps m_nPendingBytes equal to the sum over the queue.
  pending.nBytes = wave->GetSampleCount() * static_cast<int64_t>(sizeof(float));
  // The thread owns the sound; the temporary file is named here, on the
  // walking thread, and renamed over the output only after a good encode.
  pending.saved = std::async(std::launch::async, [wave = std::move(wave), output, bitrate]() -> bool {
    const std::string temporary = TemporaryBeside(output);
    if (temporary.empty())
      return false;
    CMP3Encoder encoder;
    encoder.SetBitrate(bitrate);
    int result = encoder.Encode(temporary.c_str(), wave.get());
    // The temporary file is in the output's own folder, so the rename stays on one file system and
    // replaces the target in one step. If it fails, the temporary file is removed like that of a
    // failed encode.
    if (result == 0 && std::rename(temporary.c_str(), output.c_str()) != 0)
      result = -1;
    if (result != 0)
      std::remove(temporary.c_str());
    return result == 0;
  });
  // Three sounds of 200 MiB make 600 MiB, above the 512 MiB bound, so the first loop below waits
  // for the oldest.
  m_nPendingBytes += pending.nBytes;
  m_Pending.push_back(std::move(pending));
  // Wait while every encoder is busy or the sounds held pass the bound
  // (one sound alone always goes).
  while (static_cast<int>(m_Pending.size()) >= MaxEncodes() ||
         (m_Pending.size() > 1 && m_nPendingBytes > kPendingBytes))
    FinishOldest();
  // Results already in are logged at once.
  while (!m_Pending.empty() &&
         m_Pending.front().saved.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    FinishOldest();
}

void CBatchProcessor::FinishOldest()
{
  CPendingEncode pending = std::move(m_Pending.front());
  m_Pending.pop_front();
  m_nPendingBytes -= pending.nBytes;
  // Blocks until the encoder thread has returned.
  const bool saved = pending.saved.get();
  // Only a successful save claims the name, so after a failure a later source with the same output
  // name still gets its turn.
  if (saved)
    m_Written.insert(pending.strKey);
  // Every older file is done, so this one's text goes straight out.
  if (!m_Log)
    return;
  // Goes to m_Log directly, because Log would append the text to a younger encode still in the
  // queue.
  m_Log(saved ? std::string("\tEffect ok\r\n") : "\tUnable to save file " + pending.strOutput + "\r\n");
  for (const std::string& text : pending.held)
    m_Log(text);
}

void CBatchProcessor::FinishAll()
{
  while (!m_Pending.empty())
    FinishOldest();
}

void CBatchProcessor::ProcessDirectory(const fs::path& folder, const fs::path& destination)
{
  std::error_code ec;
  // The listing is complete before any file is processed, so results written into this same folder
  // are not picked up as sources. Sorting is needed because directory iteration has no defined
  // order.
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(*it);
  std::sort(entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path().filename() < b.path().filename(); });
  for (const fs::directory_entry& entry : entries) {
    if (!m_bRunning)
      return;
    const bool folderLink = entry.is_symlink(ec);
    // With subfolders off, or for a link to a folder, the entry falls through to ProcessFile,
    // which logs it as not supported.
    if (m_bSubfolders && !folderLink && entry.is_directory(ec)) {
      const fs::path sub = destination / entry.path().filename();
      fs::create_directory(sub, ec);
      ProcessDirectory(entry.path(), sub);
      continue;
    }
    ProcessFile(entry.path(), destination);
  }
}

void CBatchProcessor::ProcessFile(const fs::path& path, const fs::path& destination)
{
  const std::string name = path.filename().string();
  Log(name);
  auto loaded = std::make_unique<CWave>();
  CWave& wave = *loaded;
  std::error_code ec;
  if (fs::is_directory(path, ec) || !Load(path.string(), name, wave)) {
    Log("\tFormat not supported : file ignored\r\n");
    return;
  }
  Log("\tExtract ok");
  const fs::path output = destination / OutputName(name, m_nOperation);
  // The resolved path is the key, so one file reached by two routes counts once. For a WAV
  // operation, song.ogg and song.wav both give song.wav; song.ogg sorts first and is the one
  // written.
  const std::string key = fs::weakly_canonical(output, ec).string();
  // An earlier file with this output name may still be encoding: its
  // result decides.
  while (IsPending(key))
    FinishOldest();
  if (m_Written.count(key)) {
    Log("\tOutput name already used : file skipped\r\n");
    return;
  }
  Apply(m_nOperation, wave);
  if (IsMp3Operation(m_nOperation)) {
    // The sound now belongs to the encoder, so wave must not be used after this. FinishOldest
    // later records the key and logs the result.
    StartEncode(std::move(loaded), output, key);
    return;
  }
  const int result = wave.WriteWav(output.string().c_str());
  if (result != 0) {
    Log("\tUnable to save file " + output.string() + "\r\n");
    return;
  }
  m_Written.insert(key);
  Log("\tEffect ok\r\n");
}
