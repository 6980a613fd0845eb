// Staged reading and the sample decoders by WAV format. Every reader fills
// a fresh container and hands the finished sound over in one step, so a
// file that fails halfway never leaves a container with a format that does
// not match its sample block, nor one that lost its loops and markers.

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "wave/Wave.h"

namespace {

enum class Decoder { None, Adpcm, Unsigned8, ALaw, MuLaw, Pcm16, Pcm24, Pcm32, Float32, Float64 };

// The (bits, tag) pairs a "data" chunk can hold. Extensible (0xFFFE) data
// is integer PCM: the format chunk has already turned an extensible float
// or G.711 sub-format into its plain tag.
Decoder DecoderFor(int bits, int tag)
{
  const bool pcm = tag == CFmtChunk::kTagPcm || tag == CFmtChunk::kTagExtensible;
  switch (bits) {
  case 4:
    return tag == CFmtChunk::kTagAdpcm ? Decoder::Adpcm : Decoder::None;
  case 8:
    if (pcm)
      return Decoder::Unsigned8;
    if (tag == CFmtChunk::kTagALaw)
      return Decoder::ALaw;
    return tag == CFmtChunk::kTagMuLaw ? Decoder::MuLaw : Decoder::None;
  case 16:
    return pcm ? Decoder::Pcm16 : Decoder::None;
  case 24:
    return pcm ? Decoder::Pcm24 : Decoder::None;
  case 32:
    if (pcm)
      return Decoder::Pcm32;
    return tag == CFmtChunk::kTagFloat ? Decoder::Float32 : Decoder::None;
  case 64:
    return tag == CFmtChunk::kTagFloat ? Decoder::Float64 : Decoder::None;
  default:
    return Decoder::None;
  }
}

void SwapLoops(CLoopChunk& a, CLoopChunk& b)
{
  std::swap(a.m_dwManufacturer, b.m_dwManufacturer);
  std::swap(a.m_dwProduct, b.m_dwProduct);
  std::swap(a.m_dwSamplePeriod, b.m_dwSamplePeriod);
  std::swap(a.m_dwPitchFraction, b.m_dwPitchFraction);
  std::swap(a.m_dwSmpteFormat, b.m_dwSmpteFormat);
  std::swap(a.m_dwSmpteOffset, b.m_dwSmpteOffset);
  std::swap(a.m_nLoopCount, b.m_nLoopCount);
  std::swap(a.m_dwSamplerData, b.m_dwSamplerData);
  std::swap(a.m_pLoops, b.m_pLoops);
  std::swap(a.m_dwUnityNote, b.m_dwUnityNote);
}

} // namespace

void CWave::BeginStaging(const CWave& target)
{
  Alloc(0, 1);
  m_nFrames = 0;
  m_nFormatTag = target.m_nFormatTag;
  m_nChannels = target.m_nChannels;
  m_nSampleRate = target.m_nSampleRate;
  m_nBitsPerSample = target.m_nBitsPerSample;
  m_Progress = target.m_Progress;
  m_pDecodePeaks = target.m_pDecodePeaks;
  // Clearing the loops keeps the sampler header, so a file without "smpl"
  // leaves the target's header as it was.
  const CLoopChunk& loops = target.m_Loops;
  m_Loops.Clear();
  m_Loops.m_dwManufacturer = loops.m_dwManufacturer;
  m_Loops.m_dwProduct = loops.m_dwProduct;
  m_Loops.m_dwSamplePeriod = loops.m_dwSamplePeriod;
  m_Loops.m_dwPitchFraction = loops.m_dwPitchFraction;
  m_Loops.m_dwSmpteFormat = loops.m_dwSmpteFormat;
  m_Loops.m_dwSmpteOffset = loops.m_dwSmpteOffset;
  m_Loops.m_dwSamplerData = loops.m_dwSamplerData;
  m_Loops.m_dwUnityNote = loops.m_dwUnityNote;
}

void CWave::TakeSamples(CWave& staged)
{
  std::swap(m_pSamples, staged.m_pSamples);
  std::swap(m_nAllocatedSamples, staged.m_nAllocatedSamples);
  m_nFrames = staged.m_nFrames;
  m_nChannels = staged.m_nChannels;
  m_nSampleRate = staged.m_nSampleRate;
  m_nBitsPerSample = staged.m_nBitsPerSample;
  m_nFormatTag = staged.m_nFormatTag;
}

void CWave::TakeSound(CWave& staged)
{
  TakeSamples(staged);
  SwapLoops(m_Loops, staged.m_Loops);
  m_Markers.Swap(staged.m_Markers);
  m_Automation.Swap(staged.m_Automation);
}

void CWave::BeginScratch(const CWave& target)
{
  BeginStaging(target);
  m_Markers.RemoveAll();
  m_Automation.Clear();
}

void CWave::SwapSound(CWave& other)
{
  std::swap(m_pSamples, other.m_pSamples);
  std::swap(m_nAllocatedSamples, other.m_nAllocatedSamples);
  std::swap(m_nFrames, other.m_nFrames);
  std::swap(m_nChannels, other.m_nChannels);
  std::swap(m_nSampleRate, other.m_nSampleRate);
  std::swap(m_nBitsPerSample, other.m_nBitsPerSample);
  std::swap(m_nFormatTag, other.m_nFormatTag);
  std::swap(m_strFileName, other.m_strFileName);
  SwapLoops(m_Loops, other.m_Loops);
  m_Markers.Swap(other.m_Markers);
  m_Automation.Swap(other.m_Automation);
}

bool CWave::CanDecode(int bits, int tag)
{
  return DecoderFor(bits, tag) != Decoder::None;
}

bool CWave::DecodeSamples(FILE* fp)
{
  switch (DecoderFor(m_nBitsPerSample, m_nFormatTag)) {
  case Decoder::None:
    return false;
  case Decoder::Adpcm: {
    // The decoder is mono: with more channels the frames it does not reach
    // stay silent.
    const bool complete = DecodeAdpcm(fp);
    if (m_nChannels > 1)
      std::fill(m_pSamples + m_nFrames, m_pSamples + GetSampleCount(), 0.0f);
    return complete;
  }
  case Decoder::Unsigned8:
    return ReadPcm8(fp, kUnsigned);
  case Decoder::ALaw:
    return ReadALaw(fp);
  case Decoder::MuLaw:
    return ReadMuLaw(fp);
  case Decoder::Pcm16:
    return ReadPcm16(fp, kSigned, kLittleEndian);
  case Decoder::Pcm24:
    return ReadPcm24(fp, kLittleEndian);
  case Decoder::Pcm32:
    return ReadPcm32(fp, kLittleEndian);
  case Decoder::Float32:
    return ReadFloat32(fp);
  case Decoder::Float64:
    return ReadFloat64(fp);
  }
  return false;
}
