// The .fft spectrum file and the text export, through fmemopen: the exact
// bytes written, round trips, and a table of damaged files that must be
// refused with the record unchanged.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/FftFile.h"
#include "analysis/SpectrumRecord.h"
#include "tests/analysis/AnalysisFixtures.h"

using analysistest::MakeRecord;

namespace {

// Runs a writer on a growing memory stream and returns the exact bytes. The library allocates the
// stream's buffer and leaves it to the caller, so it is copied into the string and then freed.
std::string Written(bool (*write)(const SpectrumRecord&, FILE*), const SpectrumRecord& rec)
{
  char* data = nullptr;
  size_t size = 0;
  FILE* fp = open_memstream(&data, &size);
  EXPECT_TRUE(write(rec, fp));
  // The stream brings data and size up to date only on a flush or close, so the close must come
  // before they are read.
  std::fclose(fp);
  std::string out(data, size);
  std::free(data);
  return out;
}

// Parses bytes as if they were a file and returns LoadFft's verdict. The local copy is there
// because fmemopen takes a writable pointer.
bool Load(SpectrumRecord& rec, const std::string& bytes)
{
  std::string copy = bytes;
  FILE* fp = fmemopen(copy.data(), copy.size(), "rb");
  if (!fp)  // fmemopen refuses zero bytes: an empty file
    return LoadFft(rec, nullptr);
  const bool ok = LoadFft(rec, fp);
  std::fclose(fp);
  return ok;
}

// What SaveFft must write for two bins of one channel at 44100 Hz: six decimals for the real
// numbers and CRLF after each line. The mult line says that the rows below hold each value times
// 1000.
const char* const kHeader =
    "version=1\r\nchannel=1\r\nnumber=2\r\nfe=44100.000000\r\nfreqstart=0.001000\r\nfreqstop=22050.000000\r\n"
    "mult=1000.000000\r\n";

}  // namespace

TEST(FftFile, WritesTheDocumentedBytes)
{
  SpectrumRecord rec;
  MakeRecord(rec, 1, {0.0005, 0.000001}, 0.001, 22050.0, 44100.0);
  // 0.0005 * 1000 gives 0.50000000 and 0.000001 * 1000 gives 0.00100000: eight decimals, then a
  // space before the line end.
  EXPECT_EQ(Written(SaveFft, rec), std::string(kHeader) + "0.50000000 \r\n0.00100000 \r\n");
}

TEST(FftFile, NumbersIgnoreACommaDecimalLocale)
{
  const char* saved = std::setlocale(LC_NUMERIC, nullptr);
  // A later setlocale call may overwrite the text that saved points to, so the name is copied
  // before the locale changes.
  const std::string old = saved ? saved : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
    GTEST_SKIP() << "no de_DE.UTF-8 locale";
  SpectrumRecord rec, back;
  MakeRecord(rec, 1, {0.0005, 0.000001}, 0.001, 22050.0, 44100.0);
  const std::string bytes = Written(SaveFft, rec);
  const bool loaded = Load(back, bytes);
  // The locale belongs to the whole process, so it is restored before the first assertion that can
  // leave the test.
  std::setlocale(LC_NUMERIC, old.c_str());
  EXPECT_EQ(bytes, std::string(kHeader) + "0.50000000 \r\n0.00100000 \r\n");
  ASSERT_TRUE(loaded);
  // A parser that obeyed the comma locale would stop at the point and read 0.
  EXPECT_DOUBLE_EQ(back.freqStart, 0.001);
}

TEST(FftFile, RoundTripKeepsValuesBandAndIsFft)
{
  SpectrumRecord rec;
  std::vector<double> values;
  // 150 values for 3 channels of 50 bins. Since 37 and 101 share no factor, the first 101 values
  // are all different, from 1e-9 to about 0.98.
  for (int i = 0; i < 3 * 50; ++i)
    values.push_back(1e-9 + 0.99 * ((i * 37) % 101) / 101.0);
  MakeRecord(rec, 3, values, 10.0, 24000.0, 48000.0);
  SpectrumRecord back;
  // The file has no field for these two, so what the record held before the load must still be
  // there afterwards.
  back.isFft = true;
  back.colour = 0xabcdef;
  ASSERT_TRUE(Load(back, Written(SaveFft, rec)));
  ASSERT_EQ(back.bins, 50);
  ASSERT_EQ(back.channels, 3);
  EXPECT_EQ(back.freqStart, 10.0);
  EXPECT_EQ(back.freqStop, 24000.0);
  EXPECT_EQ(back.sampleRate, 48000.0);
  EXPECT_TRUE(back.isFft);
  EXPECT_EQ(back.colour, 0xabcdefu);
  // Eight decimals of a value times 1000 round it by at most 5e-12, which stays within 1e-11.
  for (int k = 0; k < 50; ++k)
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(back.Value(k, c), rec.Value(k, c), 1e-11) << k << " " << c;
}

TEST(FftFile, ReadsWhatTheKeysAndLineEndsAllow)
{
  struct Case {
    const char* name;
    std::string bytes;
    int channels, bins;
    double rate, v00, vLast;
  } cases[] = {
      {"LF line ends", "version=1\nchannel=1\nnumber=2\nfe=8000\nfreqstart=1\nfreqstop=9\nmult=10\n5 \n7\n", 1, 2,
       8000.0, 0.5, 0.7},
      {"another key on line 4 keeps the rate",
       "version=1\r\nchannel=1\r\nnumber=1\r\nrate=8000\r\nfreqstart=1\r\nfreqstop=9\r\nmult=1\r\n0.25\r\n", 1, 1,
       96000.0, 0.25, 0.25},
      {"no mult: divide by 1, line 7 still used",
       "version=1\r\nchannel=2\r\nnumber=1\r\nfe=1\r\nfreqstart=1\r\nfreqstop=9\r\nx\r\n3 4\r\n", 2, 1, 1.0, 3.0,
       4.0},
      {"three channels", "version=1\nchannel=3\nnumber=2\nfe=1\nfreqstart=1\nfreqstop=9\nmult=2\n1 2 3 \n4 5 6 \n",
       3, 2, 1.0, 0.5, 3.0},
      {"keys anywhere in their line", "# version=1\nthe channel=1\nnumber=1\nfe=2\nfreqstart=1\nfreqstop=9\nmult=1\n1\n",
       1, 1, 2.0, 1.0, 1.0},
      {"a long row", "version=1\nchannel=16\nnumber=1\nfe=1\nfreqstart=1\nfreqstop=9\nmult=1\n" +
                         std::string(200000, ' ') + "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 0.5e-3\n",
       16, 1, 1.0, 1.0, 0.0005},
  };
  for (const Case& c : cases) {
    SpectrumRecord rec;
    rec.sampleRate = 96000.0;
    ASSERT_TRUE(Load(rec, c.bytes)) << c.name;
    EXPECT_EQ(rec.channels, c.channels) << c.name;
    EXPECT_EQ(rec.bins, c.bins) << c.name;
    EXPECT_EQ(rec.sampleRate, c.rate) << c.name;
    EXPECT_DOUBLE_EQ(rec.values[0], c.v00) << c.name;
    EXPECT_DOUBLE_EQ(rec.values[c.bins * c.channels - 1], c.vLast) << c.name;
  }
}

TEST(FftFile, RefusesDamagedFilesAndLeavesTheRecord)
{
  // Sound pieces for one channel and two bins, so that a row can spoil one thing and its refusal
  // can be traced to it.
  const std::string head = "version=1\nchannel=1\nnumber=2\n";
  const std::string band = "fe=44100\nfreqstart=0\nfreqstop=100\nmult=1\n";
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"version 2", "version=2\nchannel=1\nnumber=2\n" + band + "1\n2\n"},
      {"no version key", "versio=1\nchannel=1\nnumber=2\n" + band + "1\n2\n"},
      {"no channel key", "version=1\nchannels:1\nnumber=2\n" + band + "1\n2\n"},
      {"no channels", "version=1\nchannel=0\nnumber=2\n" + band + "1\n2\n"},
      {"17 channels", "version=1\nchannel=17\nnumber=2\n" + band + "1\n2\n"},
      {"negative bins", "version=1\nchannel=1\nnumber=-2\n" + band + "1\n2\n"},
      {"too many bins", "version=1\nchannel=1\nnumber=1048577\n" + band},
      {"huge bins", "version=1\nchannel=16\nnumber=99999999999999999999\n" + band},
      {"header ends", head + "fe=44100\n"},
      {"rows end", head + band + "1\n"},
      {"a row short of values", "version=1\nchannel=2\nnumber=1\n" + band + "1 \n"},
      {"a value not a number", head + band + "1\nabc\n"},
      {"infinite rate", head + "fe=inf\nfreqstart=0\nfreqstop=100\nmult=1\n1\n2\n"},
      {"band reversed", head + "fe=1\nfreqstart=100\nfreqstop=100\nmult=1\n1\n2\n"},
      {"zero mult", head + "fe=1\nfreqstart=0\nfreqstop=100\nmult=0\n1\n2\n"},
      {"negative mult", head + "fe=1\nfreqstart=0\nfreqstop=100\nmult=-1000\n1\n2\n"},
      {"a number of 100000 digits", head + band + std::string(100000, '1') + "\n2\n"},
  };
  // Sixteen channels load in the table above, so 17 is the first count refused.
  // 99999999999999999999 does not fit in 64 bits and must not wrap into a plausible bin count.
  for (const Case& c : cases) {
    SpectrumRecord rec;
    MakeRecord(rec, 2, {0.1, 0.2}, 5.0, 6.0, 7.0);
    rec.isFft = true;
    EXPECT_FALSE(Load(rec, c.bytes)) << c.name;
    // Fatal on a mismatch, since values[1] below is only valid while the record still has its one
    // bin of two channels.
    ASSERT_EQ(rec.bins, 1) << c.name;
    EXPECT_EQ(rec.channels, 2) << c.name;
    EXPECT_EQ(rec.values[1], 0.2) << c.name;
    EXPECT_EQ(rec.freqStart, 5.0) << c.name;
    EXPECT_EQ(rec.freqStop, 6.0) << c.name;
    EXPECT_EQ(rec.sampleRate, 7.0) << c.name;
  }
}

TEST(FftFile, TextExportListsEveryValue)
{
  SpectrumRecord rec;
  std::vector<double> values(2 * 1024, 0.0);
  values[0] = 0.5;
  values[1] = 0.25;
  values.back() = 1e-11;
  MakeRecord(rec, 2, values, 0.001, 22050.0);
  const std::string text = Written(ExportSpectrumText, rec);
  size_t lines = 0;
  for (char ch : text)
    lines += ch == '\n';
  // Three heading lines, then one line for each of the 2 * 1024 values.
  EXPECT_EQ(lines, 3u + 2048u);
  const std::string start =
      "------------------\r\nQuorvane DFT value\r\n------------------\r\n0.5000000000\r\n0.2500000000\r\n";
  EXPECT_EQ(text.substr(0, start.size()), start);
  EXPECT_EQ(text.substr(text.size() - 14), "0.0000000000\r\n");  // 1e-11 to ten decimals
}
