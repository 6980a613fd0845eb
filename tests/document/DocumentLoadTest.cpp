// Loading real files into documents: the readers tried by extension and by
// contents, the messages of missing codec libraries and unreadable files,
// and File > Reload, which never leaves a document half changed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <cstring>
#include <filesystem>

#include "app/MainFrame.h"
#include "document/ChildFrame.h"
#include "document/HistoryDlg.h"
#include "document/QuorvaneDoc.h"
#include "document/QuorvaneView.h"
#include "document/SampleEditor.h"
#include "framework/RecentFileList.h"
#include "platform/DynamicLibrary.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"
#include "tests/support/ByteFile.h"
#include "tests/support/SpecialFiles.h"
#include "tests/wave/CodecFixtures.h"

namespace {

// Starts the application for each test and makes the input files with outside encoders, so that
// the readers face files the program did not write itself.
class DocumentLoad : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(m_App.StartWithDocuments()); }
  // Library replacements are set through free functions and not through the fixture's application
  // object, so they are cleared here to keep them out of the next test.
  void TearDown() override { platform::ClearLibraryReplacements(); }

  // Half a second of a 300 Hz sine at 22050 Hz, mono, written by sox.
  std::string SoxFile(const std::string& name, const std::vector<std::string>& type = {}, int rate = 22050)
  {
    const std::string path = m_App.File(name);
    std::vector<std::string> args = {"-n", "-r", std::to_string(rate), "-c", "1"};
    // Sox applies format options to the file named after them, so the type options must stand
    // before the path. With "-t wav" the contents are WAV whatever the name's extension says.
    args.insert(args.end(), type.begin(), type.end());
    args.insert(args.end(), {path, "synth", "0.5", "sine", "300"});
    // A fatal assertion cannot be used in a function that returns a value, so a failed tool is
    // only reported and the path is returned anyway.
    EXPECT_TRUE(test::RunSox(args)) << name;
    return path;
  }
  std::string EncodedFile(const std::string& name, const std::vector<std::string>& tool)
  {
    // The encoder's input is a 16-bit WAV beside the target. Only arguments that are exactly IN or
    // OUT are replaced by the two paths, which lets each tool have its own argument order.
    const std::string source = SoxFile(name + ".source.wav", {"-b", "16"});
    const std::string path = m_App.File(name);
    std::vector<std::string> args = tool;
    for (std::string& arg : args) {
      if (arg == "IN")
        arg = source;
      else if (arg == "OUT")
        arg = path;
    }
    EXPECT_EQ(test::RunTool(args), 0) << name;
    return path;
  }

  test::CDocumentApp m_App;
};

// A file name, which also selects how the file is made, and the type the document must have after
// loading.
struct ReaderCase {
  const char* pszName;
  int nExpectedType;
};

class DocumentReaders : public DocumentLoad, public testing::WithParamInterface<ReaderCase> {};

TEST_P(DocumentReaders, EachFormatEndsAsItsFileType)
{
  const ReaderCase& c = GetParam();
  const std::string name = c.pszName;
  std::string path;
  // The name decides the encoder. For riff.vox and take.mp3.bak the extension and the contents
  // disagree on purpose: both hold an ordinary 16-bit WAV.
  if (name == "tone.wav" || name == "riff.vox" || name == "tone.wav.mp3x" || name == "take.mp3.bak")
    path = SoxFile(name, {"-t", "wav", "-b", "16"});
  else if (name == "tone.aif")
    path = SoxFile(name, {"-b", "16"});
  else if (name == "tone.iff")
    path = SoxFile(name, {"-t", "8svx"});
  else if (name == "tone.au")
    path = SoxFile(name, {"-t", "au", "-b", "16"});
  else if (name == "dialogic.vox")
    path = SoxFile(name, {"-t", "vox"}, 8000);
  else if (name == "song.MP3")
    path = EncodedFile(name, {"lame", "--quiet", "-b", "128", "-t", "IN", "OUT"});
  else if (name == "tone.ogg")
    path = EncodedFile(name, {"oggenc", "-Q", "-o", "OUT", "IN"});
  else if (name == "tone.wv")
    path = EncodedFile(name, {"wavpack", "-q", "-y", "IN", "-o", "OUT"});
  // A name without a branch above leaves the path empty and fails here, before anything is opened.
  ASSERT_FALSE(path.empty());
  CQuorvaneDoc* document = m_App.Open(path);
  ASSERT_TRUE(document) << name;
  EXPECT_EQ(document->m_nFileType, c.nExpectedType) << name;
  // Half a second is 11025 frames at 22050 Hz and 4000 at 8000 Hz. The loose limit leaves room for
  // codecs that change the length a little.
  EXPECT_GT(document->m_Wave.GetFrameCount(), 1000) << name;
  EXPECT_STREQ(document->m_Wave.GetFileName(), path.c_str());
  // The text after << is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(m_App.MessageBoxes().empty()) << name << ": " << m_App.MessageTexts().front().toStdString();
  EXPECT_FALSE(document->IsModified());
  EXPECT_EQ(document->GetTitle(), name);
}

INSTANTIATE_TEST_SUITE_P(Formats, DocumentReaders,
                         testing::Values(ReaderCase{"tone.wav", kFileWav}, ReaderCase{"tone.aif", kFileAiff},
                                         ReaderCase{"tone.iff", kFileIff}, ReaderCase{"tone.au", kFileAu},
                                         ReaderCase{"dialogic.vox", kFileVox},
                                         ReaderCase{"song.MP3", kFileMp3},
                                         ReaderCase{"tone.ogg", kFileOggVorbis},
                                         ReaderCase{"tone.wv", kFileWavPack},
                                         // A RIFF file named .vox is read as VOX first, then as what it is.
                                         ReaderCase{"riff.vox", kFileWav},
                                         // No token after the last '.': probed by contents.
                                         ReaderCase{"take.mp3.bak", kFileWav}));

// HasExtensionToken is static, so this test needs no running application.
TEST(DocumentExtensions, ATokenCountsAtOrAfterTheLastDot)
{
  struct Case {
    const char* pszPath;
    const char* pszToken;
    bool bExpected;
  };
  // The token need not fill the extension: "mp3x" contains "mp3" and matches. In "song.mp3.bak"
  // the token lies before the last dot, in "mp3/file" there is no dot at all, and "wav" does not
  // contain the letters "wv" side by side.
  const Case cases[] = {
      {"song.mp3", "mp3", true},     {"song.mp3x", "mp3", true}, {"song.mp3.bak", "mp3", false},
      {"song", "mp3", false},        {"a.wav", "wv", false},     {"a.wv", "wv", true},
      {"dir/tone.ogg", "ogg", true}, {"mp3/file", "mp3", false}, {"x.vox", "vox", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CQuorvaneDoc::HasExtensionToken(c.pszPath, c.pszToken), c.bExpected) << c.pszPath;
}

TEST_F(DocumentLoad, MpegAudioInsideAWavFileEndsAsAnMp3Document)
{
  const std::vector<uint8_t> mp3 =
      test::ReadFile(EncodedFile("inner.mp3", {"lame", "--quiet", "-b", "128", "-t", "IN", "OUT"}));
  ASSERT_FALSE(mp3.empty());
  test::Bytes wav;
  // The RIFF size counts what follows it: 4 bytes for "WAVE", 38 for the fmt chunk (an 8-byte
  // header and a 30-byte body), 8 for the data header, and the MP3 bytes.
  wav.Id("RIFF").U32(static_cast<uint32_t>(4 + 38 + 8 + mp3.size())).Id("WAVE");
  // Format tag 0x55 marks MPEG Layer 3. The 16000 bytes per second are the encoder's 128 kbit/s
  // divided by 8. The common 16 bytes are followed by a 2-byte extension size and the 12 extension
  // bytes it announces, which makes 30.
  wav.Id("fmt ").U32(30).U16(0x55).U16(1).U32(22050).U32(16000).U16(1).U16(0);
  wav.U16(12).U16(1).U32(2).U16(417).U16(1).U16(1393);
  wav.Id("data").U32(static_cast<uint32_t>(mp3.size()));
  std::vector<uint8_t> bytes = wav.Data();
  bytes.insert(bytes.end(), mp3.begin(), mp3.end());
  ASSERT_TRUE(test::WriteFile(m_App.File("mpeg.wav"), bytes));
  CQuorvaneDoc* document = m_App.Open(m_App.File("mpeg.wav"));
  ASSERT_TRUE(document);
  // The document's type follows the audio inside, not the container or the extension. The frame
  // limit sits a little under the 11025 frames of the source, so nearly the whole tone must have
  // been decoded.
  EXPECT_EQ(document->m_nFileType, kFileMp3);
  EXPECT_GT(document->m_Wave.GetFrameCount(), 10000);
}

TEST_F(DocumentLoad, AFileNoReaderTakesLeavesNoDocumentBehind)
{
  // Neither the extension nor the uniform bytes point to a format, so the load has to fail after
  // the probing by contents.
  ASSERT_TRUE(test::WriteFile(m_App.File("noise.dat"), std::vector<uint8_t>(5000, 0x37)));
  EXPECT_EQ(m_App.Open(m_App.File("noise.dat")), nullptr);
  ASSERT_EQ(m_App.MessageTexts().size(), 1u);
  EXPECT_EQ(m_App.MessageTexts()[0],
            QString::fromStdString("Unable to load file " + m_App.File("noise.dat")));
  // Pending events run once more before the documents and windows are counted, so that a close
  // still waiting in the event loop is not mistaken for a document left behind.
  test::CAppHarness::ProcessEvents();
  EXPECT_TRUE(m_App.App()->GetDocuments().empty());
  EXPECT_TRUE(m_App.Frame()->GetMdiArea()->subWindowList().isEmpty());
}

TEST_F(DocumentLoad, AMissingFileGetsTheFrameworksMessageOnly)
{
  EXPECT_EQ(m_App.Open(m_App.File("gone.wav")), nullptr);
  // Exactly one message: the general "Unable to load file" must not follow the one about the
  // missing file.
  ASSERT_EQ(m_App.MessageTexts().size(), 1u);
  EXPECT_TRUE(m_App.MessageTexts()[0].contains("gone.wav"));
}

TEST_F(DocumentLoad, AFifoOrAFolderIsRefusedWithTheFrameworksMessageAndNeverBlocks)
{
  // Both names carry extensions of known formats, so the refusal must come from what the path is,
  // not from its name.
  const std::string fifo = m_App.File("pipe.wav");
  const std::string folder = m_App.File("folder.vox");
  ASSERT_TRUE(test::MakeFifo(fifo));
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  for (const std::string& path : {fifo, folder}) {
    // A non-null marker that is not dereferenced. Finding null afterwards proves that Open ran and
    // returned it.
    CQuorvaneDoc* document = reinterpret_cast<CQuorvaneDoc*>(1);
    const size_t before = m_App.MessageTexts().size();
    // Opening a FIFO for reading normally waits until a writer appears, so the call is given a
    // limit of five seconds.
    ASSERT_TRUE(test::ReturnsWithin(5.0, fifo, [&] { document = m_App.Open(path); })) << path << ": blocked";
    EXPECT_EQ(document, nullptr) << path;
    ASSERT_EQ(m_App.MessageTexts().size(), before + 1) << path;
    EXPECT_EQ(m_App.MessageTexts().back(), QString::fromStdString("Cannot open the file " + path + "."));
  }
  test::CAppHarness::ProcessEvents();
  EXPECT_TRUE(m_App.App()->GetDocuments().empty());
}

TEST_F(DocumentLoad, AMissingVorbisLibraryIsNamedAndTheFileIsNotLoaded)
{
  const std::string path = EncodedFile("tone.ogg", {"oggenc", "-Q", "-o", "OUT", "IN"});
  // The replacement path does not exist, so loading the library fails as if it were not installed.
  // The encoder is a separate program and has already written its file.
  platform::SetLibraryReplacement("libvorbisfile.so.3", m_App.File("no-such-library.so"));
  EXPECT_EQ(m_App.Open(path), nullptr);
  // The first message gives the cause and the second says that the file was not loaded; the order
  // matters to the checks below.
  ASSERT_EQ(m_App.MessageTexts().size(), 2u);
  EXPECT_EQ(m_App.MessageTexts()[0], "Unable to find libvorbisfile.so.3");
  EXPECT_EQ(m_App.MessageTexts()[1], QString::fromStdString("Unable to load file " + path));
  EXPECT_EQ(m_App.MessageBoxes()[0].nFlags, MB_OK);
}

TEST_F(DocumentLoad, AnOggFileTheLibraryCannotOpenSaysSo)
{
  // Here the library itself is present but the contents are no Ogg stream, hence "Unable to load"
  // where a missing library gives "Unable to find".
  ASSERT_TRUE(test::WriteFile(m_App.File("bad.ogg"), std::vector<uint8_t>(3000, 0x11)));
  EXPECT_EQ(m_App.Open(m_App.File("bad.ogg")), nullptr);
  ASSERT_EQ(m_App.MessageTexts().size(), 2u);
  EXPECT_EQ(m_App.MessageTexts()[0], "Unable to load libvorbisfile.so.3");
  EXPECT_EQ(m_App.MessageTexts()[1], QString::fromStdString("Unable to load file " + m_App.File("bad.ogg")));
}

TEST_F(DocumentLoad, AMissingWavPackLibraryIsNamed)
{
  const std::string path = EncodedFile("tone.wv", {"wavpack", "-q", "-y", "IN", "-o", "OUT"});
  // As with Vorbis, the extension leads to the codec library, and its absence is reported by name
  // before the general failure.
  platform::SetLibraryReplacement("libwavpack.so.1", m_App.File("no-such-library.so"));
  EXPECT_EQ(m_App.Open(path), nullptr);
  ASSERT_EQ(m_App.MessageTexts().size(), 2u);
  EXPECT_EQ(m_App.MessageTexts()[0], "Unable to find libwavpack.so.1");
}

TEST_F(DocumentLoad, AfterALoadTheMainStatusBarTellsTheLastStepAndTheProgressWindowIsGone)
{
  CQuorvaneDoc* document = m_App.Open(SoxFile("tone.wav", {"-b", "16"}));
  ASSERT_TRUE(document);
  EXPECT_EQ(m_App.Frame()->GetStatusText(), "Updating view, please wait...");
  EXPECT_TRUE(document->GetStatusText().startsWith("File loaded in "));
  // The window may still exist after the load; it only has to be hidden.
  for (QWidget* window : QApplication::topLevelWidgets())
    EXPECT_FALSE(window->isVisible() && window->objectName() == "210") << "the progress window";
  EXPECT_EQ(m_App.App()->GetRecentFileList()->GetFile(0), m_App.File("tone.wav"));
}

// The peak caches and the first picture of a document are those a rebuild
// from its samples gives, whether the reader folded the first level as it
// decoded (a long WAV) or the editor built it after the load (AIFF), and
// again after a reload.
TEST_F(DocumentLoad, TheFirstPictureAndThePeakCachesEqualARebuildFromTheSamples)
{
  // Joins both peak levels into one copy, because the rebuild below overwrites the editor's
  // buffers. The editor keeps the sizes in bytes, hence the division by the size of a float.
  auto caches = [](const CSampleEditor& editor) {
    std::vector<float> all(editor.m_pPeak1, editor.m_pPeak1 + editor.m_nPeak1Size / sizeof(float));
    all.insert(all.end(), editor.m_pPeak2, editor.m_pPeak2 + editor.m_nPeak2Size / sizeof(float));
    return all;
  };
  // Three channels, an odd length, long enough to be folded beside the
  // reader; tones with noise, so that every block has its own extremes.
  for (const char* name : {"long.wav", "long.aif"}) {
    SCOPED_TRACE(name);
    const std::string path = m_App.File(name);
    // 1102501 frames are 25 seconds at 44100 Hz plus one frame, so with an even block size the
    // last block is only partly filled.
    ASSERT_TRUE(test::RunSox({"-r", "44100", "-n", "-c", "3", "-b", "24", path, "synth", "1102501s", "sine",
                              "300", "sine", "500", "whitenoise", "vol", "0.7"}));
    CQuorvaneDoc* document = m_App.Open(path);
    ASSERT_TRUE(document);
    ASSERT_EQ(document->m_Wave.GetFrameCount(), 1102501);
    CSampleEditor& editor = document->m_SampleEditor;
    CQuorvaneView* view = test::ViewOf(document);
    ASSERT_TRUE(view);
    // The picture and the caches are taken before anything is rebuilt; otherwise the later
    // comparisons would only set one rebuild against another.
    const QImage opened = test::Render(view);
    const std::vector<float> loaded = caches(editor);

    // The caches are recomputed from the samples first and the displayed peaks after them, and
    // then the view is rendered again. Any difference would mean that the load had left other
    // values than a rebuild gives.
    editor.UpdatePeakCache();
    EXPECT_EQ(caches(editor), loaded);
    editor.UpdateDisplayPeaks();
    EXPECT_EQ(test::Render(view), opened);

    document->OnReloadFromFile();
    EXPECT_EQ(caches(editor), loaded);
    EXPECT_EQ(test::Render(view), opened);
  }
}

// Adds one opened WAV to the load fixture. The tests overwrite the file at m_strPath while the
// document is open and then reload it.
class DocumentReload : public DocumentLoad {
protected:
  void SetUp() override
  {
    DocumentLoad::SetUp();
    m_strPath = SoxFile("tone.wav", {"-b", "16"});
    m_pDocument = m_App.Open(m_strPath);
    ASSERT_TRUE(m_pDocument);
  }
  std::vector<float> Samples() const
  {
    const CWave& wave = m_pDocument->m_Wave;
    return std::vector<float>(wave.m_pSamples, wave.m_pSamples + wave.GetSampleCount());
  }

  std::string m_strPath;
  CQuorvaneDoc* m_pDocument = nullptr;
};

TEST_F(DocumentReload, AFailedReloadLeavesTheDocumentExactlyAsItWas)
{
  CSampleEditor& editor = m_pDocument->m_SampleEditor;
  // Selection, cursor, play position, undo stack and modified flag all get values that a freshly
  // loaded document would not have, so a partial reset shows up below.
  editor.m_nSelStart = 100;
  editor.m_nSelStop = 300;
  editor.SetCursorPosition(200);
  m_pDocument->SetPlayCursor(200);
  m_pDocument->SetPlayPosition(200.0);
  m_pDocument->SaveUndo(CUndoManager::kMarkersOnly);
  m_pDocument->SetModifiedFlag(true);
  const std::vector<float> before = Samples();
  const int zoom = editor.m_nZoom;
  // The same path now holds bytes that no reader accepts, so the reload fails only after it has
  // started to read.
  ASSERT_TRUE(test::WriteFile(m_strPath, std::vector<uint8_t>(4000, 0x5A)));

  ASSERT_TRUE(m_App.Trigger(ID_FILE_RELOAD));
  ASSERT_EQ(m_App.MessageTexts().size(), 1u);
  EXPECT_EQ(m_App.MessageTexts()[0], QString::fromStdString("Unable to load file " + m_strPath));
  // The old samples must survive the attempt, so they may be given up only once the new file has
  // been read.
  EXPECT_EQ(Samples(), before);
  EXPECT_EQ(m_pDocument->m_nFileType, kFileWav);
  EXPECT_EQ(editor.m_nSelStart, 100);
  EXPECT_EQ(editor.m_nSelStop, 300);
  EXPECT_EQ(editor.GetCursorPosition(), 200);
  EXPECT_EQ(editor.m_nZoom, zoom);
  EXPECT_EQ(m_pDocument->GetPlayCursor(), 200);
  EXPECT_EQ(m_pDocument->GetPlayPosition(), 200.0);
  EXPECT_TRUE(m_pDocument->IsModified());
  EXPECT_TRUE(m_pDocument->m_UndoManager.CanUndo());
}

TEST_F(DocumentReload, AReloadTakesTheFileAgainAndForgetsTheUndoStack)
{
  m_pDocument->m_SampleEditor.m_nSelStart = 100;
  m_pDocument->m_SampleEditor.m_nSelStop = 300;
  m_pDocument->m_SampleEditor.m_nAmpZoom = 4;
  ASSERT_TRUE(m_pDocument->SaveUndo(CUndoManager::kWholeData));
  // The path is copied now because the record goes away with the undo stack. Checking that the
  // file exists gives meaning to the later check that it is gone.
  const std::string undoFile = m_pDocument->m_UndoManager.GetTop()->strPath;
  ASSERT_TRUE(std::filesystem::exists(undoFile));
  m_pDocument->AddHistory("Earlier");
  m_pDocument->SetModifiedFlag(true);
  // The file changed on disk: a second sound of another rate.
  ASSERT_TRUE(
      test::RunSox({"-n", "-r", "8000", "-c", "2", "-b", "16", m_strPath, "synth", "0.25", "sine", "100"}));

  ASSERT_TRUE(m_App.Trigger(ID_FILE_RELOAD));
  // The document was marked as modified, yet the reload goes through without a question.
  EXPECT_TRUE(m_App.MessageBoxes().empty());
  EXPECT_EQ(m_pDocument->m_Wave.GetSampleRate(), 8000);
  EXPECT_EQ(m_pDocument->m_Wave.GetChannelCount(), 2);
  EXPECT_EQ(m_pDocument->m_Wave.GetFrameCount(), 2000);
  EXPECT_FALSE(m_pDocument->IsModified());
  EXPECT_FALSE(m_pDocument->m_UndoManager.CanUndo());
  EXPECT_FALSE(std::filesystem::exists(undoFile)) << "the undo files go with the stack";
  // Selection and amplitude zoom return to their starting values, since the old ones belonged to
  // another sound.
  EXPECT_EQ(m_pDocument->m_SampleEditor.m_nSelStart, 0);
  EXPECT_EQ(m_pDocument->m_SampleEditor.m_nSelStop, 0);
  EXPECT_EQ(m_pDocument->m_SampleEditor.m_nAmpZoom, 1);
  EXPECT_EQ(test::FrameOf(m_pDocument)->GetPaneText(3), "8000 Hz");
  EXPECT_EQ(m_pDocument->m_pHistoryDlg->GetLines(), QStringList{"Earlier"}) << "the History stays";
  EXPECT_FALSE(m_App.IsEnabled(ID_EDIT_UNDO));
}

TEST_F(DocumentLoad, ANewDocumentIsNamedNewAndCannotBeReloaded)
{
  // An empty path asks the template for a new document instead of a file.
  CDocument* created = m_App.App()->m_pDocTemplate->OpenDocumentFile("");
  test::CAppHarness::ProcessEvents();
  auto* document = dynamic_cast<CQuorvaneDoc*>(created);
  ASSERT_TRUE(document);
  EXPECT_STREQ(document->m_Wave.GetFileName(), "new.wav");
  EXPECT_TRUE(document->GetPathName().empty());
  EXPECT_FALSE(document->IsModified());
  EXPECT_EQ(document->m_nFileType, kFileNew);
  EXPECT_EQ(document->m_SampleEditor.m_nZoom, document->m_SampleEditor.GetFitZoom());
  EXPECT_EQ(test::FrameOf(document)->GetPaneText(2), "MONO");
  const std::vector<float> before(document->m_Wave.m_pSamples,
                                  document->m_Wave.m_pSamples + document->m_Wave.GetSampleCount());
  ASSERT_TRUE(m_App.Trigger(ID_FILE_RELOAD));
  ASSERT_EQ(m_App.MessageTexts().size(), 1u);
  // There is no path to name, so the message ends after "file".
  EXPECT_EQ(m_App.MessageTexts()[0], "Unable to load file");
  // Frames can be compared with the number of samples because the new document is mono.
  EXPECT_EQ(document->m_Wave.GetFrameCount(), static_cast<int>(before.size()));
}

TEST_F(DocumentLoad, FileNewAndTheBinaryImportAreEnabledWithTheDocumentTemplate)
{
  // Both commands create a document, so they depend on the application having a document template.
  EXPECT_TRUE(m_App.IsEnabled(ID_FILE_NEW));
  EXPECT_TRUE(m_App.IsEnabled(ID_FILE_IMPORT_BINARY));
}

} // namespace
