#pragma once

// CWave: the whole sound of one document in memory. Its format, its samples
// as interleaved 32-bit floats (nominal range -1..1, never clipped by the
// container), loops, markers, volume automation, extra chunks and the
// progress callback of long operations. A plain class without threads or
// locks: whoever resizes or frees the sample block, or changes the frame or
// channel count, holds the sample-data lock (the render routine reads the
// block on the audio thread).
//
// Fields are public: the undo manager, the render routine, the editing
// engine and the synthesizer read and write the sample block directly.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Progress.h"
#include "wave/ChunkList.h"
#include "wave/FmtChunk.h"
#include "wave/LoopChunk.h"
#include "wave/MarkerList.h"
#include "wave/VolumeAutomation.h"

class CDecodePeaks;

class CWave {
public:
  static constexpr int kMaxChannels = 16;
  static constexpr int64_t kMaxFrames = INT32_MAX;
  static constexpr const char* kDefaultFileName = "~tmp.wav";

  // Byte orders of the sample codecs.
  static constexpr int kLittleEndian = 2;
  static constexpr int kBigEndian = 3;
  // Signs of the 8- and 16-bit codecs.
  static constexpr int kSigned = 0;
  static constexpr int kUnsigned = 1;

  // 0.1 s of mono 16-bit silence at 44100 Hz, every channel enabled.
  CWave();
  ~CWave();
  CWave(const CWave&) = delete;
  CWave& operator=(const CWave&) = delete;

  // --- Format ---------------------------------------------------------
  int GetFrameCount() const { return m_nFrames; }
  int GetChannelCount() const { return m_nChannels; }
  int GetBitsPerSample() const { return m_nBitsPerSample; }
  int GetFormatTag() const { return m_nFormatTag; }
  int GetSampleRate() const { return m_nSampleRate; }
  const char* GetFileName() const { return m_strFileName.c_str(); }
  void SetSampleRate(int rate) { m_nSampleRate = rate; }
  void SetBitsPerSample(int bits) { m_nBitsPerSample = static_cast<uint16_t>(bits); }
  void SetFormatTag(int tag) { m_nFormatTag = static_cast<uint16_t>(tag); }
  void SetFileName(const char* name) { m_strFileName = name ? name : ""; }

  // --- Allocation -----------------------------------------------------
  // Resizes the block to frames x channels floats, keeping what fits; new
  // memory is zero. frames <= 0 frees the block. Changes neither the frame
  // nor the channel count. False (everything unchanged) when the size is
  // out of bounds or memory runs out.
  bool Alloc(int64_t frames, int channels);
  // Diagnostic sink for failure texts; shows and records nothing.
  void ReportError(const char* text) const;
  // Channels 1..16, format 1 or 3, bits 8/16/24/32/64, frames >= 0:
  // a silent sound; loops, markers and automation cleared.
  bool Create(int rate, int channels, int bits, int frames, int format);
  // Samples, format, loops, markers and automation of source; the name
  // becomes "~tmp.wav". Flags, extra chunks and callbacks stay.
  bool CopyFrom(const CWave& source);
  // Grows by n frames (new frames zero).
  bool Extend(int n);

  // --- Samples (no checks: callers keep frame and channel in range) ------
  float GetSample(int64_t frame, int channel) const { return m_pSamples[frame * m_nChannels + channel]; }
  void SetSample(int64_t frame, int channel, float value) { m_pSamples[frame * m_nChannels + channel] = value; }
  // Number of floats in the block: frame count x channel count.
  int64_t GetSampleCount() const { return static_cast<int64_t>(m_nFrames) * m_nChannels; }

  // --- Channel-enable flags ---------------------------------------------
  bool IsChannelEnabled(int channel) const;
  // mode 0 all on, 1 solo, 2 off, 3 on, 4 toggle; channel must be valid.
  void SetChannelEnable(int mode, int channel);

  // --- Extra chunks -------------------------------------------------------
  int AddChunk(const char id[4], const void* data, uint32_t size) { return m_Chunks.Add(id, data, size); }

  // --- Sample codecs ----------------------------------------------------
  // Readers fill the block from frame 0 (the caller has set the channel and
  // frame counts and allocated); a short read zero-fills the frames it could
  // not read and returns false. Writers encode frames x channels floats from
  // samples; false when the stream refused bytes. sign: kSigned/kUnsigned;
  // order: kLittleEndian/kBigEndian.
  bool ReadPcm8(FILE* fp, int sign);
  bool WritePcm8(FILE* fp, const float* samples, int64_t frames, int sign) const;
  bool ReadPcm16(FILE* fp, int sign, int order);
  bool WritePcm16(FILE* fp, const float* samples, int64_t frames, int sign, int order) const;
  bool ReadPcm24(FILE* fp, int order);
  bool WritePcm24(FILE* fp, const float* samples, int64_t frames, int order) const;
  bool ReadPcm32(FILE* fp, int order);
  bool WritePcm32(FILE* fp, const float* samples, int64_t frames, int order) const;
  bool ReadFloat32(FILE* fp);
  bool WriteFloat32(FILE* fp, const float* samples, int64_t frames) const;
  bool ReadFloat64(FILE* fp);
  bool WriteFloat64(FILE* fp, const float* samples, int64_t frames) const;
  bool ReadMuLaw(FILE* fp);
  bool ReadALaw(FILE* fp);
  // Dialogic 4-bit ADPCM, high nibble first, decoded as one channel.
  bool DecodeAdpcm(FILE* fp);

  // --- Raw binary and text files -----------------------------------------
  bool ReadRaw(const char* path, int channels, int rate, int bits, int sign, int order,
               int64_t offset, int format);
  bool WriteRaw(const char* path, int bits, int sign, int order, int format) const;
  // mode 0: one line per frame, "%f\t" per channel; other modes: an empty file.
  bool WriteText(const char* path, int mode) const;

  // --- WAV files, CF_WAVE and the other readers -------------------------
  // Readers work on a staged copy and move the sound into this container
  // only when the whole read succeeded: a file that fails to load leaves
  // the container exactly as it was. On success loops, markers and
  // automation are those of the file (none for formats that carry none)
  // and the name is the path; the extra chunks and the channel-enable
  // flags are never touched. Every size, count and offset a file gives is
  // checked against the bytes really there; a truncated sample block
  // loads the frames present (a partial last frame is completed with
  // silence).

  // "RIFF" .... "WAVE" at the start of the file.
  static bool IsWav(const char* path);
  // 0 on success; -1 when the file cannot be opened, is not RIFF/WAVE, has
  // no "data" chunk, holds samples this reader cannot decode or they
  // cannot be allocated; -1 or -2 (MPEG layer 3) from the "fmt " chunk.
  int ReadWav(const char* path);
  // The same from an open stream (rewound first); the name is left alone.
  int ReadWav(FILE* fp);
  // Writes the whole sound (after PadOddFrame) to a temporary file beside
  // path and renames it over path; 0, or -1 with path untouched when the
  // file cannot be created or any write fails.
  int WriteWav(const char* path);
  // The chunks of WriteWav on an open stream; false when a write failed or
  // the file would pass the 4 GB RIFF limit.
  bool WriteWav(FILE* fp) const;
  // Frames min(a, b) to max(a, b) inclusive with their markers and loops;
  // false when a or b is outside the sound or the file cannot be written.
  bool WriteRangeWav(const char* path, int a, int b) const;
  // One file "<base>_M%3.3d.wav" per region between markers (and the
  // sound's ends); false when there is no marker or any region could not
  // be written (the others are written all the same).
  bool ExportMarkerRegions(const char* base) const;

  // CF_WAVE: frames min(a, b) up to but not including max(a, b) as the
  // clipboard's wave data. False when no clipboard is installed, the range
  // lies outside the sound or the image cannot be built.
  bool CopyToClipboard(int a, int b) const;
  // Replaces the format and samples (not loops, markers, automation or
  // name) by the clipboard's wave data; false, changing nothing, when
  // there is none or it is malformed or undecodable.
  bool PasteFromClipboard();
  // The CF_WAVE byte image of a range, and its parser (every offset and
  // size checked against the image's length).
  bool BuildWaveImage(int a, int b, std::vector<uint8_t>& image) const;
  bool ReadWaveImage(const uint8_t* data, size_t size);

  // Helpers of the WAV reader and writers.
  // Rewinds, tests "RIFF" .... "WAVE" and rewinds again on success.
  static bool CheckRiffWave(FILE* fp);
  // Reads one byte when size is odd; false when the stream ended.
  static bool SkipPadByte(FILE* fp, uint64_t size);
  // Reads a "data" chunk after its id and leaves the stream after its body
  // and pad byte (or at the end of a truncated file). False when the
  // samples cannot be decoded or allocated.
  bool ReadDataChunk(FILE* fp);
  // Writes "data", its size, the samples and the pad byte; returns the
  // bytes written (0 when the data would pass the 4 GB RIFF limit).
  int64_t WriteDataChunk(FILE* fp) const;
  // Writes size at file offset 4 and returns to the current position.
  static bool PatchRiffSize(FILE* fp, uint32_t size);
  // Grows an odd-channel, odd-frame sound written with 8 or 24 bits by one
  // silent frame, so that its data is of even size.
  void PadOddFrame();
  // The (tag, bits) a WAV writer really encodes this sound as: 8, 16, 24
  // and 32-bit integer PCM, 32 and 64-bit float; A-law, mu-law, ADPCM and
  // any width without an encoder are written as 16-bit PCM.
  void GetWrittenFormat(uint16_t& tag, uint16_t& bits) const;

  // The other readers (true = recognised / read). VOX has no probe: it is
  // chosen by the file extension.
  static bool IsAiff(const char* path);
  bool ReadAiff(const char* path);
  bool ReadAiff(FILE* fp);
  static bool IsIff(const char* path);
  bool ReadIff(const char* path);
  bool ReadIff(FILE* fp);
  static bool IsS1000(const char* path);
  bool ReadS1000(const char* path);
  bool ReadS1000(FILE* fp);
  bool ReadVox(const char* path);
  bool ReadVox(FILE* fp);
  static bool IsAu(const char* path);
  bool ReadAu(const char* path);
  bool ReadAu(FILE* fp);
  static bool ReadBigEndian32(FILE* fp, uint32_t& value);
  static bool ReadBigEndian16(FILE* fp, uint16_t& value);

  // --- Range editing ------------------------------------------------------
  // Ranges are two frame indices in either order, both included. A point
  // "after" frame at lies strictly after it: markers, loop points and
  // automation points on the insertion frame stay where they are. The
  // caller holds the sample-data lock; nothing here reports progress.
  // A refused argument or allocation leaves the sound as it was, and no
  // edit makes the sound longer than kMaxFrames.

  // Removes frames min(a, b)..max(a, b) (both inside the sound), keeping
  // loops, markers and automation in step. Deleting every frame leaves an
  // empty sound with a null block.
  bool Delete(int a, int b);
  // destination (not this sound) becomes the range's enabled channels, in
  // channel order, with the loops and markers lying in the range, moved to
  // its start; its name is "~tmp.wav" and its automation inactive. A
  // format the container cannot create (A-law, mu-law, ADPCM) is copied as
  // 16-bit PCM. False when no channel is enabled.
  bool CopyRange(CWave* destination, int a, int b) const;
  // Inserts source (another sound, mono or of this channel count; a mono
  // source fills every channel) before frame at (inside the sound). Into an
  // empty sound it copies the source and keeps this file name. Markers of
  // the source come along; its loops only when this sound has none; its
  // automation never.
  bool Insert(const CWave& source, int at);
  // Insert after the last frame: the source's frames become the sound's
  // new end (markers and loops come along as with Insert).
  bool Append(const CWave& source);
  // Adds source (same channel count) x gain to the frames from at (clamped
  // into the sound), growing the sound with silence when the source reaches
  // past its end; no clipping. Source markers come along, its loops only
  // into a sound without loops. False for an empty sound.
  bool MixPaste(const CWave& source, int at, float gain);
  // MixPaste at each marker present when the call starts. False without a
  // marker, for another channel count or this sound itself, or when a paste
  // fails (the pastes before it stay).
  bool MixPasteAtMarkers(const CWave& source, float gain);
  // Inserts n frames of raw little-endian interleaved floats from the start
  // of the file at path before frame at (0..frame count). A file holding
  // fewer gives zero frames for the rest and false, the insert done; a file
  // that cannot be opened changes nothing.
  bool InsertFloatFile(const char* path, int at, int n);
  // Keeps frames min(a, b)..max(a, b). False when a = b, when the range
  // holds no frame of the sound, or when a delete is refused.
  bool Crop(int a, int b);
  // Inserts n > 0 frames of silence before frame at; at may equal the frame
  // count (appending).
  bool InsertSilence(int at, int n);

  // --- Channel operations ---------------------------------------------------
  // Re-interleave the block in place and keep the per-channel automation in
  // step; loops and markers are frame positions and stay. The caller holds
  // the sample-data lock. A refused argument or allocation leaves the sound
  // as it was. AddChannel, MixToMono and MonoToStereo report progress once
  // per block and ask m_Progress's cancel query: when it answers true they
  // return false with WasCancelled() true and the samples half moved, for
  // the caller to restore from its own copy (an undo record).

  // Drops a channel (never the only one). The flags stay by index, so the
  // channel moving into the removed index takes over its flag.
  bool RemoveChannel(int channel);
  // Appends a silent, enabled channel (at most 16), with a unity envelope
  // when the automation is active.
  bool AddChannel();
  // A silent channel at index (0..channels - 1); the channels, flags and
  // envelopes from index on move up by one.
  bool InsertChannel(int index);
  // Exchanges two channels' samples and envelopes; the flags stay.
  bool SwapChannels(int a, int b);
  // A copy of channel index, with its envelope, right after it; the flags
  // stay where they are (the added flag, enabled, is the last).
  bool DuplicateChannel(int index);
  // Mixes down to one channel: mode 0..channels - 1 keeps that channel, -1
  // averages all channels, -2 the enabled ones (false when none is). The
  // automation is cleared; the flags stay. True at once for a mono sound.
  bool MixToMono(int mode);
  // A mono sound becomes stereo with the sample in both channels and
  // channel 0's envelope copied to channel 1. True at once for stereo,
  // false for more channels.
  bool MonoToStereo();
  // Exchanges left and right in frames min(a, b)..max(a, b), clamped into
  // the sound; does nothing (true) unless the sound is stereo. The
  // envelopes are not exchanged.
  bool SwapStereo(int a, int b);

  // --- Resampling and pitch shift ------------------------------------------
  // Interpolation types of Resample.
  static constexpr int kLinear = 0;
  static constexpr int kSpline = 1;        // between source frames i + 1 and i + 2
  static constexpr int kSecondDegree = 2;  // between source frames i + 1 and i + 2
  static constexpr int kThirdDegree = 3;
  static constexpr int kFourthDegree = 4;
  static constexpr int kFifthDegree = 5;
  static constexpr int kBandLimited = 10;
  static constexpr int kBandLimitedTaps = 200;

  // Converts the whole sound to newRate and rescales loops, markers and
  // automation to the new frame positions. Type kBandLimited with interpolate
  // takes the windowed-sinc path (downsampling only); without interpolate
  // every type maps indices. False, with nothing changed, when the converter
  // refuses: a rate below 1 Hz or beyond 32 bits, a length beyond the frame
  // limit or of no frame at all, an unknown type, memory.
  // Call under the sample-data lock. Progress once per output frame; the
  // cancel query of m_Progress once per run of frames: when it answers true
  // the call returns false with the sound exactly as it was and
  // WasCancelled() true.
  bool Resample(double newRate, bool interpolate, int type);
  // Index mapping (interpolate false) or one of the kernels 0..5; the sound
  // is read as it was before the conversion began. Loops, markers and
  // automation stay where they are. Upsampling runs on `threads` threads (0:
  // one per core, at most 8), downsampling in place on one; the result does
  // not depend on the thread count, and progress comes on the calling thread.
  bool ResampleInterpolated(double newRate, bool interpolate, int type, int threads = 0);
  // Windowed-sinc low-pass at the new Nyquist frequency (Hann window over
  // taps), for downsampling: false for a higher rate. Threads as above.
  bool ResampleBandLimited(double newRate, int taps, int threads = 0);
  // Pitch and duration together: resamples by 2^(-(semitones + cents / 100)
  // / 12) with the fifth-degree kernel and keeps the rate. Positive shifts
  // give a shorter, higher sound. The resampler's result.
  bool PitchShift(int semitones, int cents, bool interpolate);
  // True when the last resample, pitch shift, requantization, dither, trim,
  // silence removal or channel conversion stopped at the cancel query (false
  // after one that succeeded or was refused).
  bool WasCancelled() const { return m_bCancelled; }

  // --- Requantization and dither ---------------------------------------------
  // For 8 and 16 bits only (others: nothing); every sample, in place; no
  // format field changes. Call under the sample-data lock. Progress once per
  // block and the cancel query of m_Progress: when it answers true the call
  // returns false with WasCancelled() true and the blocks before it changed
  // (the caller restores them from its undo record).
  // White noise of 1 (type 0) or 2 (type 1) least significant bits at the
  // target width, from the 15-bit random sequence seeded with the time (or
  // with seed). The sums are not clipped.
  bool Dither(int bits, int type);
  bool Dither(int bits, int type, uint32_t seed);
  // Rounds every sample through the 8-bit unsigned or 16-bit signed encoding
  // and back (clipped to [-1, 1]).
  bool Requantize(int bits);

  // --- Silence handling and marker generation -------------------------------
  // Levels are in dB (threshold 10^(dB / 20)); durations in seconds become
  // trunc(rate x seconds) frames. A frame is silent when every channel's
  // |x| is below the threshold (NaN counts as silent). Calls that change
  // samples or length run under the sample-data lock; the marker-only ones
  // need none.

  // Removes the frames before the first and after the last frame with a
  // channel's |x| above the threshold; nothing when no frame is. The search
  // reports progress once per block and asks the cancel query; cancelled,
  // it returns false with the sound as it was and WasCancelled() true.
  bool TrimSilence(float dB);
  // Markers at every run of at least `seconds` of silence, once it ends: mode
  // 0 in its middle, 1 on the frame before it, 2 on the first frame after
  // it, 3 on both. Nothing unless the run is at least one frame long.
  void MarkSilenceGaps(float dB, float seconds, int mode);
  // Cuts every run of at least `seconds` of silence; a run reaching the end
  // keeps its first frame. Markers in a cut run are removed, later ones move
  // back, the automation follows; loops stay but never past the end. False
  // unless the run is at least one frame long. Progress once per block and
  // the cancel query: cancelled, false with WasCancelled() true and the
  // sound half compacted, for the caller to restore from its undo record.
  bool RemoveSilences(float dB, float seconds);

  // The markers in min(a, b)..max(a, b), relative to the smaller, go to the
  // marker clipboard (created on first use). Returns this sound's marker
  // count.
  int CopyMarkers(int a, int b);
  // Adds the clipboard's markers at at + their offsets (at inside the
  // sound), none past the last frame.
  void PasteMarkers(int at);
  // Markers from min(a, b) every rate x 60 / bpm x beats frames up to
  // max(a, b), none outside the sound. False unless bpm and beats are
  // positive and the period is at least one frame.
  bool SetMarkersAtBpm(int a, int b, float bpm, float beats);
  // n equal regions between a and b (both inside the sound, a != b):
  // markers at their starts and at max(a, b).
  bool SetNRegions(int a, int b, int n);
  // n >= 2 equal regions over the whole (non-empty) sound: markers at their
  // starts and at the last frame.
  bool SetNRegionsWhole(int n);
  // Markers at the zero crossing before each peak of channel 0 that reaches
  // 0.7 of its largest magnitude, at most one per quarter second.
  bool MarkPeaks();
  // Exchanges the region starting at min(a, b) with the one starting at
  // max(a, b). A region is the frames from its start up to, not including,
  // the next marker after it (or to the end); regions that overlap are left
  // alone. Every channel moves, whatever its enable flag; the sound keeps
  // its length, no frame is lost or doubled, and the markers go on marking
  // the region boundaries (both new region starts get one).
  void SwapRegions(int a, int b);
  // n swaps of two regions picked at random (the 15-bit sequence) by their
  // markers. Returns n, or the marker count when there is no marker or n < 0
  // (and nothing happens).
  int ScrambleRegions(int n);

  // --- Handing a loaded sound over ---------------------------------------
  // A document reads a file into a scratch container and moves the result
  // into its own only when a reader succeeded, under the sample-data lock.

  // Makes this (scratch) container start the way a reader's staging copy
  // does: target's format, progress callback and sampler header, no frames.
  void BeginScratch(const CWave& target);
  // Exchanges format, samples, loops, markers, automation and file name
  // with other; no sample is copied. Extra chunks, channel-enable flags and
  // progress callbacks stay with their containers. The caller holds the
  // sample-data lock when either container is being played.
  void SwapSound(CWave& other);

  // --- Fields -----------------------------------------------------------
  uint16_t m_nFormatTag = CFmtChunk::kTagPcm;
  uint16_t m_nChannels = 1;
  int32_t m_nSampleRate = 44100;
  uint16_t m_nBitsPerSample = 16;
  int32_t m_nFrames = 0;
  std::string m_strFileName = kDefaultFileName;
  uint8_t m_ChannelEnable[kMaxChannels];
  CFmtChunk m_FmtChunk;
  float* m_pSamples = nullptr;  // malloc'd, m_nFrames x m_nChannels floats
  CLoopChunk m_Loops;
  CMarkerList m_Markers;
  CMarkerList* m_pMarkerClipboard = nullptr;
  CVolumeAutomation m_Automation;
  CChunkList m_Chunks;
  ProgressCallback m_Progress;
  // When set (by a document loading a file into this scratch container),
  // the WAV reader folds the peak levels of the samples it decodes into
  // it, run by run soon after they are written (see wave/PeakBlocks.h); a
  // failed read leaves it empty. Not owned; readers' staging copies share
  // it.
  CDecodePeaks* m_pDecodePeaks = nullptr;

private:
  bool m_bCancelled = false;
  // The tables the sample codecs feed while a WAV "data" chunk is decoded;
  // null at every other time (other readers share the codecs).
  CDecodePeaks* m_pDecodingPeaks = nullptr;

  // Calls perSample on every sample, frame block by frame block, with
  // progress and the cancel query between blocks; false (WasCancelled)
  // when stopped.
  template <typename PerSample>
  bool ForEachSampleInBlocks(PerSample perSample);
  // Before frame `done` of a frame-by-frame walk: at each block boundary
  // reports and asks the cancel query. False (WasCancelled) to stop now.
  bool Continue(const platform::CBlockProgress& progress, int64_t done, int64_t frames);

  // Insert and Append: before frame at, 0..frame count.
  bool InsertFrames(const CWave& source, int at);

  // Staged reading: a reader fills a fresh container that starts with this
  // one's format (and loop header), then TakeSound moves format, samples,
  // loops, markers and automation over in one step.
  void BeginStaging(const CWave& target);
  void TakeSound(CWave& staged);
  // Takes only the format and the samples (the CF_WAVE paste).
  void TakeSamples(CWave& staged);
  // The chunk walk of a WAV stream after its RIFF header, run on the staged
  // container; the result of ReadWav. sawFormat (may be null) tells
  // whether a "fmt " chunk was met.
  int ReadWavChunks(FILE* fp, bool* sawFormat);
  // Decodes frame count x channel count samples of the current (bits, tag)
  // from the stream; false, reading nothing, for a pair without a decoder.
  static bool CanDecode(int bits, int tag);
  bool DecodeSamples(FILE* fp);
  // Encodes frames from samples by the written format.
  bool WriteFrames(FILE* fp, const float* samples, int64_t frames) const;

  // Replaces the sample block by block (malloc'd, count floats); the frame
  // and channel counts are the caller's to set.
  void AdoptSamples(float* block, size_t count);

  size_t m_nAllocatedSamples = 0;  // floats in m_pSamples
};
