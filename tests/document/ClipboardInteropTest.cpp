// Audio on the X clipboard shared with another program (xclip) on a real X
// server: what Copy puts there decodes with sox to the copied frames, and
// what the other program offers pastes here as sox decodes it. Each test
// waits with the event loop running, since this process must answer the
// other program's requests while it waits.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <cstring>
#include <fstream>

#include "app/MainFrame.h"
#include "document/QuorvaneDoc.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"

namespace {

// A file that cannot be opened gives an empty vector, which callers notice through their size
// checks.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The samples sox decodes from a file, as 32-bit floats.
std::vector<float> SoxFloats(const std::string& path, const std::string& out)
{
  if (!test::RunSox({path, "-t", "f32", out}))
    return {};
  const std::vector<uint8_t> bytes = ReadBytes(out);
  // The channels stay interleaved, so the count is frames times channels. The division drops a
  // trailing partial float.
  std::vector<float> floats(bytes.size() / sizeof(float));
  if (!floats.empty())
    std::memcpy(floats.data(), bytes.data(), floats.size() * sizeof(float));
  return floats;
}

// The parameter is the clipboard type that xclip asks for or offers through its -t option.
class ClipboardInterop : public testing::TestWithParam<const char*> {
protected:
  void SetUp() override
  {
    // The skips come before the application starts. GTEST_SKIP leaves SetUp and the test body is
    // not run, but TearDown still is, which is why it tests m_pServer for null.
    if (QGuiApplication::platformName() != "xcb")
      GTEST_SKIP() << "needs an X server (tools/run-tests starts Xvfb)";
    if (QProcess::execute("xclip", {"-version"}) != 0)
      GTEST_SKIP() << "xclip is not installed (tools/install-deps)";
    ASSERT_TRUE(m_App.StartWithDocuments());
  }
  void TearDown() override
  {
    if (m_pServer && m_pServer->state() != QProcess::NotRunning) {
      m_pServer->kill(); // by its pid
      m_pServer->waitForFinished(5000);
    }
  }

  test::CDocumentApp m_App;
  // Set only by tests in which xclip offers data. Declared after m_App, so it is destroyed before
  // the application.
  std::unique_ptr<QProcess> m_pServer;
};

TEST_P(ClipboardInterop, CopiedAudioDecodesInAnotherProgramToTheSelection)
{
  const std::string source = m_App.File("take.wav");
  ASSERT_TRUE(test::RunSox({"-n", "-r", "48000", "-b", "24", "-c", "2", source, "synth", "3", "sine", "440",
                            "sine", "660", "vol", "0.6"}));
  CQuorvaneDoc* d = m_App.Open(source);
  ASSERT_TRUE(d);
  // Two seconds from 0.5 s.
  d->m_SampleEditor.m_nSelStart = 24000;
  // The stop position is inclusive: 24000 to 119999 is 96000 frames, 2 s at 48000 Hz.
  d->m_SampleEditor.m_nSelStop = 24000 + 96000 - 1;
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_COPY));

  QProcess reader;
  // Connected before the start so that the signal cannot be missed. Its wait runs the event loop,
  // through which this process hands xclip the data; a blocking wait on the process would leave
  // the request unanswered.
  QSignalSpy finished(&reader, &QProcess::finished);
  reader.start("xclip", {"-selection", "clipboard", "-t", GetParam(), "-o"});
  ASSERT_TRUE(finished.wait(20000)) << "xclip did not get the clipboard";
  ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
  const QByteArray image = reader.readAllStandardOutput();
  const std::string copied = m_App.File("copied.wav");
  {
    std::ofstream out(copied, std::ios::binary);
    out.write(image.constData(), image.size());
  }
  // sox reads the image and the same range of the source identically.
  const std::string range = m_App.File("range.wav");
  // The s suffix makes sox count in samples: skip 24000, then keep 96000, the same range as the
  // selection.
  ASSERT_TRUE(test::RunSox({source, range, "trim", "24000s", "96000s"}));
  const std::vector<float> expected = SoxFloats(range, m_App.File("range.f32"));
  const std::vector<float> actual = SoxFloats(copied, m_App.File("copied.f32"));
  ASSERT_EQ(expected.size(), 96000u * 2);
  ASSERT_EQ(actual.size(), expected.size());
  // Exact equality is fair because a 32-bit float has a 24-bit significand and holds each 24-bit
  // sample without rounding.
  EXPECT_TRUE(actual == expected) << "24-bit samples through the clipboard bit for bit";
}

// A suite name of its own lets the paste test be instantiated apart from the copy test while
// sharing its setup.
class ClipboardOffer : public ClipboardInterop {};

TEST_P(ClipboardOffer, AudioOfferedByAnotherProgramPastesAsANewDocument)
{
  // Three channels make sox write an extensible header.
  const int channels = std::string(GetParam()) == "audio/wav" ? 3 : 2;
  const std::string offered = m_App.File("offered.wav");
  ASSERT_TRUE(test::RunSox({"-n", "-r", "44100", "-b", "24", "-c", std::to_string(channels), offered, "synth",
                            "1.5", "sine", "300", "sine", "500", "sine", "700", "vol", "0.5"}));
  if (channels == 3) {
    const std::vector<uint8_t> bytes = ReadBytes(offered);
    ASSERT_GT(bytes.size(), 22u);
    // Bytes 20 and 21 hold the format tag, low byte first; 0xFFFE marks the extensible format.
    // This makes sure that sox really wrote the header this case is meant to cover.
    EXPECT_EQ(bytes[20] | bytes[21] << 8, 0xFFFE) << "an extensible header";
  }
  m_pServer = std::make_unique<QProcess>();
  // With -quiet xclip stays in the foreground, so this QProcess is the one serving the clipboard
  // and TearDown can end it.
  m_pServer->start("xclip", {"-selection", "clipboard", "-t", GetParam(), "-i", "-quiet",
                             QString::fromStdString(offered)});
  ASSERT_TRUE(m_pServer->waitForStarted(5000));
  QByteArray said;
  QElapsedTimer timer;
  timer.start();
  // Pasting before xclip owns the selection would find nothing, so the loop waits up to 10 s for
  // its message on standard error. The text is collected in said because it may arrive in pieces.
  while (!said.contains("Waiting for selection requests") && timer.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    m_pServer->waitForReadyRead(20);
    said += m_pServer->readAllStandardError();
  }
  ASSERT_TRUE(said.contains("Waiting for selection requests")) << said.toStdString();

  ASSERT_TRUE(m_App.Trigger(ID_EDIT_PASTE_CLIPBOARD_NEW));
  ASSERT_EQ(m_App.Documents().size(), 1u) << "no document from the clipboard";
  CQuorvaneDoc* pasted = m_App.Documents().front();
  const std::vector<float> expected = SoxFloats(offered, m_App.File("offered.f32"));
  const CWave& w = pasted->m_Wave;
  ASSERT_EQ(w.GetChannelCount(), channels);
  ASSERT_EQ(w.GetSampleRate(), 44100);
  // GetSampleCount counts the samples of all channels together, like the interleaved floats from
  // sox.
  ASSERT_EQ(static_cast<size_t>(w.GetSampleCount()), expected.size());
  // The tolerance is about one 24-bit step, 1 / (2^23 - 1), which leaves room for a different
  // scaling of integers to floats.
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_NEAR(w.m_pSamples[i], expected[i], 1.0 / 8388607) << i;
  EXPECT_EQ(pasted->GetTitle(), "paste from clipboard.wav");
}

INSTANTIATE_TEST_SUITE_P(Types, ClipboardInterop, testing::Values("audio/wav", "audio/x-wav"));
INSTANTIATE_TEST_SUITE_P(Types, ClipboardOffer, testing::Values("audio/x-wav", "audio/wav"));

} // namespace
