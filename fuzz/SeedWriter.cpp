// Writes the seeds that only the program's own writers (or a hand-built
// header) can make: WAV files with markers, a loop and volume automation,
// a clipboard image, 16SV and S1000 files and raw import inputs. The
// command-line tools make the others (fuzz/make-seeds).
//
// Usage: fuzz_seed_writer OUTDIR (the target folders must exist).

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "wave/Wave.h"

namespace {

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (!fp)
    return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
  return std::fclose(fp) == 0 && ok;
}

void PutBe(std::vector<uint8_t>& b, uint32_t v, int bytes)
{
  for (int i = bytes - 1; i >= 0; --i)
    b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutLe(std::vector<uint8_t>& b, uint32_t v, int bytes)
{
  for (int i = 0; i < bytes; ++i)
    b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutId(std::vector<uint8_t>& b, const char* id)
{
  b.insert(b.end(), id, id + 4);
}

// A short stereo sound with two markers, a loop and automation.
bool MakeRichSound(CWave& wave, int bits, int format)
{
  const int frames = 48;
  if (!wave.Create(22050, 2, bits, frames, format))
    return false;
  for (int i = 0; i < frames; ++i) {
    wave.SetSample(i, 0, static_cast<float>(0.5 * std::sin(i * 0.3)));
    wave.SetSample(i, 1, static_cast<float>(-0.25 * std::cos(i * 0.2)));
  }
  wave.m_Markers.Add(5, "first");
  wave.m_Markers.Add(30, "second");
  wave.m_Loops.SetSingleLoop(8, 40);
  wave.m_Automation.SetLength(frames);
  for (int c = 0; c < 2; ++c) {
    wave.m_Automation.AddChannel();
    wave.m_Automation.InsertPoint(20, 0.75f, c, CVolumeAutomation::Smooth);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  bool ok = true;

  struct Format {
    const char* name;
    int bits, format;
  };
  for (const Format& f : {Format{"own16", 16, 1}, Format{"own24", 24, 1}, Format{"ownfloat", 32, 3}}) {
    CWave wave;
    ok = MakeRichSound(wave, f.bits, f.format) && wave.WriteWav((out + "/wav/" + f.name + ".wav").c_str()) == 0 &&
         ok;
  }

  CWave image;
  std::vector<uint8_t> bytes;
  ok = MakeRichSound(image, 16, 1) && image.BuildWaveImage(0, 40, bytes) &&
       WriteBytes(out + "/wave_image/image16.bin", bytes) && ok;
  CWave image8;
  ok = MakeRichSound(image8, 8, 1) && image8.BuildWaveImage(2, 20, bytes) &&
       WriteBytes(out + "/wave_image/image8.bin", bytes) && ok;

  // 16SV: FORM, VHDR (20 bytes), an odd-sized NAME, BODY of 16-bit values.
  std::vector<uint8_t> sv;
  PutId(sv, "FORM");
  PutBe(sv, 4 + 8 + 20 + 8 + 5 + 1 + 8 + 32, 4);
  PutId(sv, "16SV");
  PutId(sv, "VHDR");
  PutBe(sv, 20, 4);
  PutBe(sv, 16, 4);  // one-shot samples
  PutBe(sv, 0, 4);
  PutBe(sv, 0, 4);
  PutBe(sv, 16000, 2);
  sv.push_back(1);
  sv.push_back(0);
  PutBe(sv, 0x10000, 4);
  PutId(sv, "NAME");
  PutBe(sv, 5, 4);
  for (char c : {'s', 'e', 'e', 'd', '!', '\0'})
    sv.push_back(static_cast<uint8_t>(c));
  PutId(sv, "BODY");
  PutBe(sv, 32, 4);
  for (int i = 0; i < 16; ++i)
    PutLe(sv, static_cast<uint32_t>(i * 1500 - 12000) & 0xFFFF, 2);
  ok = WriteBytes(out + "/iff/seed.16sv", sv) && ok;

  // S1000: 150-byte header (format 3, mark, frame count, rate), samples.
  std::vector<uint8_t> s1(150, 0);
  s1[0] = 3;
  s1[1] = 1;
  s1[15] = 0x80;
  const uint32_t frames = 24;
  for (int i = 0; i < 4; ++i)
    s1[26 + i] = static_cast<uint8_t>(frames >> (8 * i));
  for (int i = 0; i < 4; ++i)
    s1[134 + i] = static_cast<uint8_t>(0xFFFF0000u >> (8 * i));
  s1[138] = static_cast<uint8_t>(22050 & 0xFF);
  s1[139] = static_cast<uint8_t>(22050 >> 8);
  for (uint32_t i = 0; i < frames; ++i)
    PutLe(s1, (i * 2000 - 20000) & 0xFFFF, 2);
  ok = WriteBytes(out + "/s1000/seed.s1000", s1) && ok;

  // Raw import: the four setting bytes (channels, encoding, sign and order,
  // offset), then the file. One input per encoding.
  for (uint8_t encoding = 0; encoding < 6; ++encoding) {
    std::vector<uint8_t> raw = {2, encoding, static_cast<uint8_t>(encoding & 3), 4};
    for (int i = 0; i < 64; ++i)
      raw.push_back(static_cast<uint8_t>(i * 37));
    ok = WriteBytes(out + "/raw/encoding" + std::to_string(encoding) + ".bin", raw) && ok;
  }

  if (!ok)
    std::fprintf(stderr, "%s: a seed could not be written\n", argv[0]);
  return ok ? 0 : 1;
}
