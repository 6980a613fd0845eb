// Saving and exporting a document. A document is always saved as WAV:
// Save writes in place only a file that came from WAV and otherwise becomes
// Save As. The WAV files go through a temporary file renamed over the
// target, so a failed save keeps the original file; the exports never
// change the document.

#include <QFileInfo>
#include <chrono>
#include <mutex>

#include "document/ExportBinaryDlg.h"
#include "document/FileDialogs.h"
#include "document/Mp3CustomPresetDlg.h"
#include "document/ProgressDlg.h"
#include "document/QuorvaneDoc.h"
#include "document/WaitCursor.h"
#include "framework/MessageBox.h"
#include "framework/WinApp.h"
#include "platform/Numbers.h"
#include "res/Strings.h"
#include "state/MainFrameHost.h"
#include "wave/Mp3Encoder.h"

namespace {

// Label and pattern alternate between single bars and a double bar ends the list; Save As, the
// selection save and the region export share it.
const QString kWavFilter = QStringLiteral("Wav file (*.wav)|*.wav|All Files (*.*)|*.*||");

constexpr const char* kExportBinarySection = "Export Binary";
constexpr const char* kExportMp3Section = "Export MP3 Custom";

void UnableToSave()
{
  AfxMessageBox(QString::fromUtf8(res::LoadString(res::IDS_UNABLE_TO_SAVE)));
}

// The format must hold exactly one floating-point conversion, since the seconds are passed as one
// double: with "%3.3f", one and a half seconds reads 1.500.
QString Elapsed(const char* format, std::chrono::steady_clock::time_point start)
{
  // A steady clock never steps back, so a change of the system time during a save cannot give a
  // negative duration.
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return QString::fromStdString(platform::FormatC(format, elapsed.count()));
}

// Odd-channel, odd-frame sounds written with 8 or 24 bits get a padding
// frame from the writer.
bool NeedsPadding(const CWave& wave)
{
  uint16_t tag = 0;
  uint16_t bits = 0;
  // Both values come back through the arguments; only the bits matter for the test below.
  wave.GetWrittenFormat(tag, bits);
  // One channel of 3 frames at 24 bits makes 9 bytes, an odd count, while a fourth frame makes 12.
  // At 16 bits the same 3 frames are 6 bytes and need nothing.
  return wave.GetChannelCount() % 2 == 1 && wave.GetFrameCount() % 2 == 1 && (bits == 8 || bits == 24);
}

} // namespace

// Returns the writer's result, where 0 means success. Both Save and SaveAs go through here, so the
// locking and the refresh after padding are the same for both.
int CQuorvaneDoc::WriteWavFile(const std::string& path)
{
  // Kept to find out afterwards whether a padding frame was added, by PadOddFrame or by the writer
  // itself.
  const int framesBefore = m_Wave.GetFrameCount();
  int result = -1;
  {
    // The padding frame grows the sample block, which the render routine
    // may be reading.
    std::unique_lock lock(GetSampleLock());
    m_Wave.PadOddFrame();
    // Without the memory for it the writer tries again: then the lock stays.
    if (!NeedsPadding(m_Wave))
      lock.unlock();
    // Normally runs with the lock released, so the render routine is not held up for the whole
    // length of the disk write.
    result = m_Wave.WriteWav(path.c_str());
  }
  // The result of the write plays no part here: a longer sound needs new peaks, scroll bar and
  // ruler even when the file could not be written.
  if (m_Wave.GetFrameCount() != framesBefore) {
    m_SampleEditor.UpdatePeakCache();
    m_SampleEditor.UpdateDisplayPeaks();
    UpdateFrameInfo(kInfoScrollBar | kInfoTimeRuler);
    RedrawAllViews();
  }
  return result;
}

bool CQuorvaneDoc::Save()
{
  // SaveAs sets the type to kFileWav once it succeeds, so the next Save of the same document
  // writes in place.
  if (m_nFileType != kFileWav)
    return SaveAs();
  if (m_pMainFrame)
    m_pMainFrame->UpdateFrameWindow();
  // The inner block closes the progress window and restores the cursor before any message box
  // opens.
  bool saved = false;
  {
    CProgressDlg progress(GetOwnerWindow());
    progress.Create();
    m_Wave.m_Progress = progress.Callback();
    CWaitCursor wait;
    // Started after the progress window is up, so the time shown covers the write alone.
    const auto start = std::chrono::steady_clock::now();
    saved = WriteWavFile(m_Wave.GetFileName()) == 0;
    // The sound outlives the progress window, so the callback has to be dropped before the block
    // ends, or the sound would keep one that belongs to a destroyed dialog.
    m_Wave.m_Progress = {};
    if (saved) {
      SetStatusText(Elapsed("File saved in %3.3fs!", start));
      // Cleared only on success: after a failure the document still counts as modified.
      SetModifiedFlag(false);
    }
  }
  if (!saved)
    UnableToSave();
  return saved;
}

bool CQuorvaneDoc::SaveAs()
{
  CSaveDialogOptions options;
  options.strDefaultExtension = QStringLiteral("wav");
  options.strFilter = kWavFilter;
  options.strFileName = DefaultFileName(QString::fromUtf8(m_Wave.GetFileName()));
  options.strFolder = FolderOf(QString::fromUtf8(m_Wave.GetFileName()));
  const QString chosen = RunSaveFileDialog(GetOwnerWindow(), options);
  // Cancelling also returns false, but without the error message, so a caller cannot tell it from
  // a failed write.
  if (chosen.isEmpty())
    return false;
  const std::string path = chosen.toStdString();
  bool saved = false;
  {
    CWaitCursor wait;
    // Taken before the frame update and the progress window, so the time shown includes both,
    // unlike in Save.
    const auto start = std::chrono::steady_clock::now();
    if (m_pMainFrame)
      m_pMainFrame->UpdateFrameWindow();
    CProgressDlg progress(GetOwnerWindow());
    progress.Create();
    m_Wave.m_Progress = progress.Callback();
    saved = WriteWavFile(path) == 0;
    m_Wave.m_Progress = {};
    if (saved) {
      // Name, type, path and title change only after the file is written; a failure leaves the
      // document tied to its former file.
      m_Wave.SetFileName(path.c_str());
      m_nFileType = kFileWav;
      // The framework's path follows, so the file is recognised as open.
      SetPathName(path, true);
      SetTitle(path);
      SetStatusText(Elapsed("File saved in %3.3fs!", start));
      SetModifiedFlag(false);
    }
  }
  if (!saved)
    UnableToSave();
  return saved;
}

// Writes a copy of the selected range only: the document keeps its name, type and modified flag.
void CQuorvaneDoc::OnSaveSelectionAs()
{
  CSaveDialogOptions options;
  options.strDefaultExtension = QStringLiteral("wav");
  options.strFilter = kWavFilter;
  options.strFileName = DefaultFileName(QString::fromUtf8(m_Wave.GetFileName())) + QStringLiteral("_sel");
  options.strFolder = FolderOf(QString::fromUtf8(m_Wave.GetFileName()));
  const QString path = RunSaveFileDialog(GetOwnerWindow(), options);
  if (path.isEmpty())
    return;
  // A false or zero result is the failure here, the reverse of WriteWavFile, whose 0 is success.
  if (!m_Wave.WriteRangeWav(path.toStdString().c_str(), m_SampleEditor.m_nSelStart,
                            m_SampleEditor.m_nSelStop))
    UnableToSave();
}

// Strips the extension, looking only at the last path component: "/a/take.wav" gives "/a/take",
// while "/a.b/take" is returned whole because its last dot lies before the last slash.
std::string CQuorvaneDoc::RegionBase(const std::string& path)
{
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return path;
  return path.substr(0, dot);
}

// Predicts the files of a region export so that the overwrite question can be asked first. The
// numbering and the suffix must stay in step with what ExportMarkerRegions writes.
std::vector<std::string> CQuorvaneDoc::RegionFileNames(const std::string& base) const
{
  // The regions run between the markers and the sound's two ends.
  const int markers = m_Wave.m_Markers.GetCount();
  // Without markers the list is empty, so OnExportRegions asks nothing and goes straight to the
  // export.
  if (markers == 0)
    return {};
  const int last = m_Wave.GetFrameCount() - 1;
  bool atStart = false;
  bool atEnd = false;
  for (int i = 0; i < markers; ++i) {
    atStart = atStart || m_Wave.m_Markers.GetPosition(i) == 0;
    atEnd = atEnd || m_Wave.m_Markers.GetPosition(i) == last;
  }
  // A marker already on the first or last frame stands for that end. With 1000 frames and markers
  // at 0 and 500, the boundaries are 2 + 0 + 1 = 3, which gives two files, _M000 and _M001.
  const int boundaries = markers + (atStart ? 0 : 1) + (atEnd ? 0 : 1);
  std::vector<std::string> names;
  // One region fewer than boundaries; a single boundary, as in a one-frame sound with one marker,
  // gives no name.
  for (int i = 0; i + 1 < boundaries; ++i)
    names.push_back(base + platform::FormatC("_M%3.3d.wav", i));
  return names;
}

void CQuorvaneDoc::OnExportRegions()
{
  CSaveDialogOptions options;
  options.strDefaultExtension = QStringLiteral("wav");
  options.strFilter = kWavFilter;
  options.strFileName = DefaultFileName(QString::fromUtf8(m_Wave.GetFileName()));
  options.strFolder = FolderOf(QString::fromUtf8(m_Wave.GetFileName()));
  // The chosen name is only the base of the files written: the question
  // is asked about those.
  options.bAskOverwrite = false;
  const QString chosen = RunSaveFileDialog(GetOwnerWindow(), options);
  if (chosen.isEmpty())
    return;
  const std::string base = RegionBase(chosen.toStdString());
  // The first existing file raises the question and the answer counts for all of them. A refusal
  // returns before anything is written.
  for (const std::string& name : RegionFileNames(base))
    if (QFileInfo::exists(QString::fromStdString(name))) {
      if (!ConfirmOverwrite(QString::fromStdString(name)))
        return;
      break;
    }
  m_Wave.ExportMarkerRegions(base.c_str());
}

void CQuorvaneDoc::OnExportText()
{
  CSaveDialogOptions options;
  options.strDefaultExtension = QStringLiteral("txt");
  options.strFilter = QStringLiteral("Text file (*.txt)|*.txt|All Files (*.*)|*.*||");
  const QString path = RunSaveFileDialog(GetOwnerWindow(), options);
  if (path.isEmpty())
    return;
  CWaitCursor wait;
  m_Wave.WriteText(path.toStdString().c_str(), 0);
}

void CQuorvaneDoc::OnExportRawBinary()
{
  CWinApp* app = AfxGetApp();
  if (!app)
    return;
  CExportBinaryDlg dialog(GetOwnerWindow());
  dialog.m_strFileName = QString::fromStdString(app->GetProfileString(kExportBinarySection, "File name", ""));
  dialog.m_nSign = app->GetProfileInt(kExportBinarySection, "Sign type", 0);
  dialog.m_nByteOrder = app->GetProfileInt(kExportBinarySection, "Byte order", 2);
  dialog.m_nBitsPerSample = app->GetProfileInt(kExportBinarySection, "Bits per sample", 16);
  dialog.m_nFormat = app->GetProfileInt(kExportBinarySection, "Format", 1);
  if (dialog.DoModal() != IDOK)
    return;
  // Stored before the write, so the choices come back in the next dialog whatever becomes of the
  // file; cancelling stores nothing.
  app->WriteProfileString(kExportBinarySection, "File name", dialog.m_strFileName.toStdString());
  app->WriteProfileInt(kExportBinarySection, "Sign type", dialog.m_nSign);
  app->WriteProfileInt(kExportBinarySection, "Byte order", dialog.m_nByteOrder);
  app->WriteProfileInt(kExportBinarySection, "Bits per sample", dialog.m_nBitsPerSample);
  app->WriteProfileInt(kExportBinarySection, "Format", dialog.m_nFormat);
  CWaitCursor wait;
  m_Wave.WriteRaw(dialog.m_strFileName.toStdString().c_str(), dialog.m_nBitsPerSample, dialog.m_nSign,
                  dialog.m_nByteOrder, dialog.m_nFormat);
}

void CQuorvaneDoc::OnExportMp3()
{
  CWinApp* app = AfxGetApp();
  if (!app)
    return;
  CMp3CustomPresetDlg preset(GetOwnerWindow());
  preset.m_nBitrate = app->GetProfileInt(kExportMp3Section, "Bit rate", 128);
  if (preset.DoModal() != IDOK)
    return;
  // Stored before the file dialog opens, so the bit rate is remembered even if that dialog is
  // cancelled.
  app->WriteProfileInt(kExportMp3Section, "Bit rate", preset.m_nBitrate);
  CSaveDialogOptions options;
  options.strDefaultExtension = QStringLiteral("mp3");
  options.strFilter = QStringLiteral("MP3 file (*.mp3)|*.mp3|All Files (*.*)|*.*||");
  options.strFileName = DefaultFileName(QString::fromUtf8(m_Wave.GetFileName()));
  options.strFolder = FolderOf(QString::fromUtf8(m_Wave.GetFileName()));
  const QString path = RunSaveFileDialog(GetOwnerWindow(), options);
  if (path.isEmpty())
    return;
  int result = 0;
  {
    CWaitCursor wait;
    // Local to this block, so its progress callback needs no reset, unlike the one set on m_Wave
    // in Save.
    CMP3Encoder encoder;
    encoder.SetBitrate(preset.m_nBitrate);
    if (m_pMainFrame)
      m_pMainFrame->UpdateFrameWindow();
    CProgressDlg progress(GetOwnerWindow());
    progress.Create();
    encoder.m_Progress = progress.Callback();
    result = encoder.Encode(path.toStdString().c_str(), &m_Wave);
  }
  if (result != CMP3Encoder::kOk)
    AfxMessageBox(QString::fromUtf8(res::LoadString(res::IDS_UNABLE_TO_EXPORT_MP3)));
}
