// Loading a file into a document: the readers tried in their order on a
// scratch sound, which becomes the document's only when one succeeded, then
// the fresh undo stack, view state and peak tables.

#include <QString>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>

#include "document/ChildFrame.h"
#include "document/ProgressDlg.h"
#include "document/QuorvaneDoc.h"
#include "document/QuorvaneView.h"
#include "document/WaitCursor.h"
#include "framework/MessageBox.h"
#include "framework/WinApp.h"
#include "platform/Numbers.h"
#include "res/Strings.h"
#include "state/MainFrameHost.h"
#include "wave/Mp3Decoder.h"
#include "wave/OggVorbisReader.h"
#include "wave/PeakBlocks.h"
#include "wave/WavPackReader.h"

namespace {

QString UnableToLoad()
{
  return QString::fromUtf8(res::LoadString(res::IDS_UNABLE_TO_LOAD));
}

int DecodeMp3(const std::string& path, CWave& scratch)
{
  CMP3Decoder decoder;
  decoder.m_Progress = scratch.m_Progress;
  return decoder.Decode(path.c_str(), &scratch);
}

} // namespace

bool CQuorvaneDoc::HasExtensionToken(const std::string& lowerPath, const char* token)
{
  const size_t dot = lowerPath.rfind('.');
  return dot != std::string::npos && lowerPath.find(token, dot) != std::string::npos;
}

bool CQuorvaneDoc::ReadWithReaders(const std::string& path, CWave& scratch, int& type)
{
  const char* name = path.c_str();
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  bool loaded = false;
  // The extension tokens, each tested whatever the earlier ones gave.
  if (HasExtensionToken(lower, "mp3") && DecodeMp3(path, scratch) == 0) {
    type = kFileMp3;
    loaded = true;
  }
  if (HasExtensionToken(lower, "ogg")) {
    COggVorbisReader reader;
    reader.m_Progress = scratch.m_Progress;
    const int result = reader.Read(name, &scratch);
    if (result == COggVorbisReader::kOk) {
      type = kFileOggVorbis;
      loaded = true;
    } else if (result == COggVorbisReader::kLibraryMissing) {
      AfxMessageBox(QString::fromUtf8(COggVorbisReader::kLibraryMissingText));
    } else if (result == COggVorbisReader::kNotOggVorbis) {
      AfxMessageBox(QString::fromUtf8(COggVorbisReader::kNotOggVorbisText));
    }
  }
  if (HasExtensionToken(lower, "wv")) {
    CWavPackReader reader;
    reader.m_Progress = scratch.m_Progress;
    const int result = reader.Load(name, &scratch);
    if (result == CWavPackReader::kOk) {
      type = kFileWavPack;
      loaded = true;
    } else if (result == CWavPackReader::kLibraryMissing) {
      AfxMessageBox(QString::fromUtf8(CWavPackReader::kLibraryMissingText));
    } else if (result == CWavPackReader::kNotOpened) {
      AfxMessageBox(QString::fromUtf8(CWavPackReader::kNotOpenedText));
    }
  }
  if (HasExtensionToken(lower, "vox") && scratch.ReadVox(name)) {
    type = kFileVox;
    loaded = true;
  }
  // WAV whatever the extension said: a RIFF file read as something else is
  // read again as what it is.
  if (CWave::IsWav(name)) {
    const int result = scratch.ReadWav(name);
    if (result == 0) {
      type = kFileWav;
      loaded = true;
    } else if (result == CFmtChunk::Mpeg3 && DecodeMp3(path, scratch) == 0) {
      type = kFileMp3;
      loaded = true;
    }
  }
  if (!loaded && CWave::IsAiff(name) && scratch.ReadAiff(name)) {
    type = kFileAiff;
    loaded = true;
  }
  if (!loaded && CWave::IsIff(name) && scratch.ReadIff(name)) {
    type = kFileIff;
    loaded = true;
  }
  if (!loaded && CWave::IsS1000(name) && scratch.ReadS1000(name)) {
    type = kFileS1000;
    loaded = true;
  }
  if (!loaded && CWave::IsAu(name) && scratch.ReadAu(name)) {
    type = kFileAu;
    loaded = true;
  }
  return loaded;
}

bool CQuorvaneDoc::LoadFile(const std::string& path)
{
  CWaitCursor wait;
  if (m_pMainFrame)
    m_pMainFrame->SetStatusText(QStringLiteral("Loading file, please wait..."));
  const auto start = std::chrono::steady_clock::now();
  if (m_pMainFrame)
    m_pMainFrame->UpdateFrameWindow();
  CProgressDlg progress(GetOwnerWindow());
  progress.Create();

  // The document keeps its sound until a reader has a complete new one;
  // the readers stage their own reads, so this is the only other copy.
  CWave scratch;
  scratch.BeginScratch(m_Wave);
  scratch.m_Progress = progress.Callback();
  // The WAV reader folds the peak levels as it decodes, while each
  // run of samples is still in the cache: the second pass over the whole
  // sound is then left out.
  CDecodePeaks loadPeaks(m_SampleEditor.GetPeakBlockSize1(), m_SampleEditor.GetPeakBlockSize2());
  scratch.m_pDecodePeaks = &loadPeaks;
  int type = m_nFileType;
  const bool loaded = ReadWithReaders(path, scratch, type);
  scratch.m_Progress = {};
  scratch.m_pDecodePeaks = nullptr;
  if (!loaded) {
    progress.close();
    AfxMessageBox(UnableToLoad() + QStringLiteral(" ") + QString::fromStdString(path));
    return false;
  }
  {
    std::lock_guard lock(GetSampleLock());
    m_Wave.SwapSound(scratch);
    SetPlayCursor(0);
    m_SampleEditor.SetCursorPosition(0);
    SetPlayPosition(0.0);
    m_SampleEditor.m_nSelStart = 0;
    m_SampleEditor.m_nSelStop = 0;
  }
  // The previous sound goes now, outside the lock.
  scratch.Alloc(0, 1);
  m_nFileType = type;
  m_UndoManager.Clear();
  if (CChildFrame* frame = GetFirstChildFrame())
    frame->setWindowTitle(QString::fromStdString(path));
  m_SampleEditor.m_nFirstFrame = 0;
  m_SampleEditor.m_nAmpZoom = 1;
  m_Wave.SetChannelEnable(0, 0);

  if (m_pMainFrame)
    m_pMainFrame->SetStatusText(QStringLiteral("Creating peak file, please wait..."));
  m_SampleEditor.UpdatePeakCache(type == kFileWav ? &loadPeaks : nullptr);
  if (m_pMainFrame)
    m_pMainFrame->SetStatusText(QStringLiteral("Updating view, please wait..."));
  m_SampleEditor.SetClientRect(FirstViewRect());
  m_SampleEditor.ZoomToFit();
  m_SampleEditor.UpdateDisplayPeaks();

  if (CWinApp* app = AfxGetApp())
    app->AddToRecentFileList(path);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  SetStatusText(QString::fromStdString(platform::FormatC("File loaded in %3.3fs!", elapsed.count())));
  UpdateFrameInfo(kInfoAfterLoad);
  progress.close();
  return true;
}

void CQuorvaneDoc::OnReloadFromFile()
{
  if (m_nFileType == kFileNew) {
    AfxMessageBox(UnableToLoad());
    return;
  }
  const std::string path = m_Wave.GetFileName();
  const bool loaded = LoadFile(path);
  RedrawAllViews();
  if (loaded)
    SetModifiedFlag(false);
}
