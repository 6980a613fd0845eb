/*
 * Binds libmp3lame at run time and runs constant bit rate encodes through it as a sequence of
 * chunks. Load fills the function table that the encoding calls go through; BeInitStream turns a
 * configuration record into a BeStream, which carries the encoder state and buffer sizes from call
 * to call. The order is BeInitStream, BeEncodeChunk as often as needed, BeDeinitStream,
 * BeWriteVBRHeader, then BeCloseStream. The info frame is fetched during the flush and kept in the
 * stream, so writing it later needs only the file.
 */
#include "wave/LameLibrary.h"

#include <sys/types.h>

#include <cstdint>
#include <new>

#include "platform/Trace.h"

// Made by BeInitStream and freed by BeCloseStream, which also closes pFlags. nFramesPerChunk
// counts samples per channel, not interleaved values.
struct BeStream {
  LameGlobalFlags* pFlags = nullptr;
  int nChannels = 0;
  uint32_t nFramesPerChunk = 0;
  uint32_t nOutputBytes = 0;
  bool bWriteInfoFrame = false;
  // The final info frame, fetched when the stream is flushed.
  size_t nInfoFrameBytes = 0;
  unsigned char InfoFrame[4096] = {};
};

namespace {

// libmp3lame's values for the settings passed through.
constexpr int kLameVbrOff = 0;
// LAME's quality scale runs from 0, the best and slowest, to 9.
constexpr int kHighQuality = 2;
// The library's advice for an output buffer: 1.25 x samples + 7200 bytes.
constexpr uint32_t kOutputSlack = 7200;

// Traces a failed lookup by name and leaves it to the caller to go on or give up.
template <typename Fn> bool ResolveInto(const platform::CDynamicLibrary& library, const char* name, Fn& fn)
{
  if (library.Resolve(name, fn))
    return true;
  platform::Trace("%s: missing %s", CLameLibrary::kLibraryName, name);
  return false;
}

// On false the table may be partly filled, so the caller has to unload before anyone uses it.
bool ResolveTable(const platform::CDynamicLibrary& library, LameFunctions& api)
{
  // Every lookup runs so that the trace names each missing function.
  bool ok = true;
// One token gives both the exported name and the table member, so the two cannot drift apart.
#define QV_RESOLVE(fn) ok &= ResolveInto(library, #fn, api.fn)
  QV_RESOLVE(get_lame_version);
  QV_RESOLVE(lame_init);
  QV_RESOLVE(lame_init_params);
  QV_RESOLVE(lame_close);
  QV_RESOLVE(lame_set_in_samplerate);
  QV_RESOLVE(lame_set_out_samplerate);
  QV_RESOLVE(lame_set_num_channels);
  QV_RESOLVE(lame_set_mode);
  QV_RESOLVE(lame_set_brate);
  QV_RESOLVE(lame_set_quality);
  QV_RESOLVE(lame_set_VBR);
  QV_RESOLVE(lame_set_bWriteVbrTag);
  QV_RESOLVE(lame_set_copyright);
  QV_RESOLVE(lame_set_original);
  QV_RESOLVE(lame_set_error_protection);
  QV_RESOLVE(lame_set_extension);
  QV_RESOLVE(lame_set_emphasis);
  QV_RESOLVE(lame_set_strict_ISO);
  QV_RESOLVE(lame_set_disable_reservoir);
  QV_RESOLVE(lame_get_framesize);
  QV_RESOLVE(lame_encode_buffer);
  QV_RESOLVE(lame_encode_buffer_interleaved);
  QV_RESOLVE(lame_encode_flush);
  QV_RESOLVE(lame_get_lametag_frame);
#undef QV_RESOLVE
  return ok;
}

// The quality the record asks for: an explicit value when its check byte
// matches, otherwise the preset's (-1: the library's default).
int QualityOf(const BeConfig& config)
{
  // 0xFD02 has the low byte 2 and the high byte 0xFD, whose complement is 2 as well, so 2 is taken
  // as explicit. The default 0 gives value 0 but check 0xFF and falls through to the preset.
  const int value = config.nQuality & 0xFF;
  const int check = (~(config.nQuality >> 8)) & 0xFF;
  if (value == check)
    return value;
  return config.nPreset == BeConfig::kPresetHighQuality ? kHighQuality : -1;
}

}  // namespace

int CLameLibrary::Load()
{
  if (!m_Library.Open(kLibraryName)) {
    platform::Trace("%s", m_Library.GetError().c_str());
    return -1;
  }
  if (!ResolveTable(m_Library, m_Api)) {
    // Closing the library makes IsLoaded false again; that is the test the stream calls rely on
    // before they use the table.
    Unload();
    return -5;
  }
  return 0;
}

// Close every stream first: once the library is gone, BeCloseStream can free the record but can no
// longer call lame_close for the encoder state.
void CLameLibrary::Unload()
{
  m_Library.Close();
  m_Api = {};
}

void CLameLibrary::BeVersion(BeVersionInfo& version) const
{
  const char* text = IsLoaded() ? m_Api.get_lame_version() : nullptr;
  version.strLibrary = text ? text : "";
}

// The outputs are cleared first and set only on success, so a caller that gets an error holds a
// null stream and zero sizes.
BeResult CLameLibrary::BeInitStream(const BeConfig& config, uint32_t& framesPerChunk, uint32_t& outputBytes,
                                    BeStream*& stream) const
{
  stream = nullptr;
  framesPerChunk = 0;
  outputBytes = 0;
  if (!IsLoaded())
    return kBeInvalidHandle;
  if (config.dwConfig != BeConfig::kConfigLame)
    return kBeInvalidFormat;
  // The rates are unsigned in the record but plain ints in the library, hence the upper limit
  // before the casts below.
  if (config.bEnableVBR || config.dwSampleRate == 0 || config.dwSampleRate > INT32_MAX ||
      config.dwReSampleRate > INT32_MAX || config.dwBitrate == 0 || config.dwBitrate > 640 ||
      config.nMode < 0 || config.nMode > kBeModeMono)
    return kBeInvalidFormatParameters;

  auto* made = new (std::nothrow) BeStream;
  if (!made)
    return kBeInvalidFormatParameters;
  made->pFlags = m_Api.lame_init();
  if (!made->pFlags) {
    delete made;
    return kBeInvalidFormatParameters;
  }
  LameGlobalFlags* gf = made->pFlags;
  made->nChannels = config.nMode == kBeModeMono ? 1 : 2;
  made->bWriteInfoFrame = config.bWriteVBRHeader;
  // All settings have to precede lame_init_params, which checks them and fixes the encoder's
  // setup.
  m_Api.lame_set_in_samplerate(gf, static_cast<int>(config.dwSampleRate));
  m_Api.lame_set_out_samplerate(gf, static_cast<int>(config.dwReSampleRate));
  m_Api.lame_set_num_channels(gf, made->nChannels);
  m_Api.lame_set_mode(gf, config.nMode);  // the record's modes are the library's
  m_Api.lame_set_brate(gf, static_cast<int>(config.dwBitrate));
  m_Api.lame_set_VBR(gf, kLameVbrOff);
  const int quality = QualityOf(config);
  if (quality >= 0)
    m_Api.lame_set_quality(gf, quality);
  m_Api.lame_set_bWriteVbrTag(gf, config.bWriteVBRHeader ? 1 : 0);
  m_Api.lame_set_copyright(gf, config.bCopyright ? 1 : 0);
  m_Api.lame_set_original(gf, config.bOriginal ? 1 : 0);
  m_Api.lame_set_error_protection(gf, config.bCRC ? 1 : 0);
  m_Api.lame_set_extension(gf, config.bPrivate ? 1 : 0);
  m_Api.lame_set_emphasis(gf, static_cast<int>(config.dwEmphasis));
  m_Api.lame_set_strict_ISO(gf, config.bStrictIso ? 1 : 0);
  m_Api.lame_set_disable_reservoir(gf, config.bNoRes ? 1 : 0);
  // A refused setup counts as frame size 0, so one test covers both failures. LAME's usual sizes
  // are 1152 for MPEG-1 and 576 for MPEG-2.
  const int frameSize = m_Api.lame_init_params(gf) < 0 ? 0 : m_Api.lame_get_framesize(gf);
  if (frameSize <= 0 || frameSize > 4608) {
    BeCloseStream(made);
    return kBeInvalidFormatParameters;
  }
  made->nFramesPerChunk = static_cast<uint32_t>(frameSize);
  // Stereo at 1152 frames gives 1152 * 2 * 5 / 4 + 7200 = 10080 bytes, mono 8640. Multiplying
  // before dividing keeps the fraction, and the frame size limit above rules out overflow.
  made->nOutputBytes = made->nFramesPerChunk * static_cast<uint32_t>(made->nChannels) * 5 / 4 + kOutputSlack;
  framesPerChunk = made->nFramesPerChunk;
  outputBytes = made->nOutputBytes;
  stream = made;
  return kBeOk;
}

// samples counts interleaved values: 2304 in stereo are 1152 frames. Success with written at 0 is
// normal, because the encoder holds samples back until it can complete a frame.
BeResult CLameLibrary::BeEncodeChunk(BeStream* stream, uint32_t samples, const int16_t* input,
                                     uint8_t* output, uint32_t& written) const
{
  written = 0;
  if (!IsLoaded() || !stream || !output || (samples > 0 && !input))
    return kBeInvalidHandle;
  const auto channels = static_cast<uint32_t>(stream->nChannels);
  if (samples % channels != 0 || samples / channels > stream->nFramesPerChunk)
    return kBeInvalidFormatParameters;
  const int frames = static_cast<int>(samples / channels);
  const int capacity = static_cast<int>(stream->nOutputBytes);
  // The interleaved call always reads two channels; a mono stream goes
  // through the planar one with its single channel.
  const int result = channels == 1
                         ? m_Api.lame_encode_buffer(stream->pFlags, input, input, frames, output, capacity)
                         : m_Api.lame_encode_buffer_interleaved(stream->pFlags, const_cast<short*>(input),
                                                                frames, output, capacity);
  // LAME returns -1 when the output buffer is too small; other negative values are encoder errors.
  if (result < 0)
    return result == -1 ? kBeBufferTooSmall : kBeEncodingFailed;
  written = static_cast<uint32_t>(result);
  return kBeOk;
}

// Flushes the encoder but leaves the stream open, since BeWriteVBRHeader still needs the info
// frame stored here.
BeResult CLameLibrary::BeDeinitStream(BeStream* stream, uint8_t* output, uint32_t& written) const
{
  written = 0;
  if (!IsLoaded() || !stream || !output)
    return kBeInvalidHandle;
  const int result = m_Api.lame_encode_flush(stream->pFlags, output, static_cast<int>(stream->nOutputBytes));
  if (result < 0)
    return result == -1 ? kBeBufferTooSmall : kBeEncodingFailed;
  written = static_cast<uint32_t>(result);
  // Fetched after the flush, because the frame records totals that are final only then. When the
  // buffer is too small, the library returns the size it needs, which is what the check below
  // catches.
  if (stream->bWriteInfoFrame) {
    const size_t bytes =
        m_Api.lame_get_lametag_frame(stream->pFlags, stream->InfoFrame, sizeof stream->InfoFrame);
    if (bytes > sizeof stream->InfoFrame)
      return kBeBufferTooSmall;
    stream->nInfoFrameBytes = bytes;
  }
  return kBeOk;
}

BeResult CLameLibrary::BeWriteVBRHeader(BeStream* stream, FILE* fp) const
{
  if (!stream || !fp)
    return kBeInvalidHandle;
  if (!stream->bWriteInfoFrame || stream->nInfoFrameBytes == 0)
    return kBeOk;
  const off_t here = ftello(fp);
  // The encoder put a placeholder frame of this size at the start of its output. A file shorter
  // than that cannot contain it, and writing would run past the existing data.
  if (here < 0 || static_cast<uint64_t>(here) < stream->nInfoFrameBytes)
    return kBeEncodingFailed;
  const bool ok = fseeko(fp, 0, SEEK_SET) == 0 &&
                  std::fwrite(stream->InfoFrame, 1, stream->nInfoFrameBytes, fp) == stream->nInfoFrameBytes;
  // Tried even when the write failed, so that the caller's position is restored if at all
  // possible.
  const bool back = fseeko(fp, here, SEEK_SET) == 0;
  return ok && back ? kBeOk : kBeEncodingFailed;
}

// Also the cleanup path of BeInitStream after the library has refused the settings.
void CLameLibrary::BeCloseStream(BeStream* stream) const
{
  if (!stream)
    return;
  if (stream->pFlags && IsLoaded())
    m_Api.lame_close(stream->pFlags);
  delete stream;
}
