/*
 * Drives the whole application for the document tests and prepares or inspects the files they use.
 * Sounds come either from the sox tool or from the program's own WAV writer. CDocumentApp starts
 * the application with the real document template, opens files through it and answers its dialogs
 * from a queue of paths, recording what each file dialog proposed. Calls that start the
 * application or open a file also process pending events before they return, so a test sees the
 * settled state. The chunk functions walk raw RIFF bytes without using the program's readers.
 */
#include "tests/document/DocumentFixtures.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <cstring>

#include "app/MainFrame.h"
#include "document/ChildFrame.h"
#include "document/DocumentTemplate.h"
#include "document/DrawContext.h"
#include "document/QuorvaneDoc.h"
#include "document/QuorvaneView.h"
#include "platform/Endian.h"
#include "tests/wave/CodecFixtures.h"
#include "wave/Wave.h"

namespace test {

bool RunSox(std::vector<std::string> args)
{
  // The global option -D has to come before the file arguments, so both words go in front of what
  // the caller passed.
  args.insert(args.begin(), {"sox", "-D"});
  return RunTool(args) == 0;
}

bool MakeMinuteWav(const std::string& path)
{
  return RunSox({"-n", "-r", "44100", "-b", "16", "-c", "2", path, "synth", "30", "sine", "440", "sine",
                 "880", "vol", "0.5", "pad", "0", "30"});
}

bool WriteTestWav(const std::string& path, int channels, int rate, const std::vector<float>& samples)
{
  CWave wave;
  // The sample count must be a multiple of channels, because the frame count rounds down while the
  // copy below takes the whole vector: 6 samples in 2 channels make 3 frames.
  const int frames = static_cast<int>(samples.size()) / channels;
  if (!wave.Create(rate, channels, 16, frames, 1))
    return false;
  std::memcpy(wave.m_pSamples, samples.data(), samples.size() * sizeof(float));
  return wave.WriteWav(path.c_str()) == 0;
}

bool CDocumentApp::StartWithDocuments(std::vector<std::string> arguments)
{
  const bool started = Start(std::move(arguments), MakeDocumentTemplate);
  ProcessEvents();
  return started;
}

bool CDocumentApp::RestartWithDocuments(std::vector<std::string> arguments)
{
  // When closing fails, no second start is tried.
  return Close() && StartWithDocuments(std::move(arguments));
}

CQuorvaneDoc* CDocumentApp::Open(const std::string& path)
{
  CDocument* document = App()->OpenDocumentFile(path);
  ProcessEvents();
  return dynamic_cast<CQuorvaneDoc*>(document);
}

std::vector<CQuorvaneDoc*> CDocumentApp::Documents() const
{
  std::vector<CQuorvaneDoc*> documents;
  // A document of another class appears as a null entry, so the positions match the application's
  // own list.
  for (CDocument* document : App()->GetDocuments())
    documents.push_back(dynamic_cast<CQuorvaneDoc*>(document));
  return documents;
}

void CDocumentApp::AnswerFileDialogs(std::vector<QString> paths, std::function<int(QDialog&)> other)
{
  // The paths are kept in the object because the handler runs after this call has returned. A new
  // call replaces the queue but keeps the names and suffixes recorded so far.
  m_Paths = std::move(paths);
  OnDialog([this, other](QDialog& dialog) {
    auto* files = qobject_cast<QFileDialog*>(&dialog);
    if (!files) {
      if (other)
        return other(dialog);
      dialog.reject();
      return dialog.result();
    }
    // The name the dialog would give for its proposal (with its default
    // suffix), or nothing when it proposes none.
    const QStringList proposed = files->selectedFiles();
    // Recorded before the answer is chosen, so cancelled dialogs are listed too. With no file
    // selected, Qt can return the current folder, which counts as no proposal.
    m_Proposed.push_back(proposed.isEmpty() || QFileInfo(proposed.front()).isDir()
                             ? QString()
                             : QFileInfo(proposed.front()).fileName());
    m_Suffixes.push_back(files->defaultSuffix());
    if (m_Paths.empty()) {
      files->reject();
      return files->result();
    }
    const QString path = m_Paths.front();
    m_Paths.erase(m_Paths.begin());
    // An empty path cancels this one dialog and is used up; an exhausted queue cancels each
    // further one.
    if (path.isEmpty()) {
      files->reject();
      return files->result();
    }
    files->setDirectory(QFileInfo(path).absolutePath());
    files->selectFile(path);
    // accept() is protected in QFileDialog but public in QDialog; the virtual call still reaches
    // the file dialog's own version.
    static_cast<QDialog*>(files)->accept();
    return files->result();
  });
}

std::vector<QString> CDocumentApp::MessageTexts() const
{
  std::vector<QString> texts;
  for (const CMessageBoxRequest& box : MessageBoxes())
    texts.push_back(box.strText);
  return texts;
}

CChildFrame* FrameOf(CQuorvaneDoc* document)
{
  return document ? document->GetFirstChildFrame() : nullptr;
}

CQuorvaneView* ViewOf(CQuorvaneDoc* document)
{
  return document ? document->GetFirstQuorvaneView() : nullptr;
}

QImage Render(CQuorvaneView* view)
{
  // One fixed pixel format lets two renderings be compared directly.
  return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor SkinColor(CQuorvaneDoc* document, int index)
{
  return CDrawContext::Color(document->m_pMainFrame->m_Skin.GetColor(index));
}

std::vector<std::string> ChunkIds(const std::vector<uint8_t>& file)
{
  std::vector<std::string> ids;
  // The first chunk follows the 12 bytes of "RIFF", size and form type.
  size_t at = 12;
  while (at + 8 <= file.size()) {
    ids.emplace_back(reinterpret_cast<const char*>(file.data() + at), 4);
    const uint32_t size = platform::LoadLE<uint32_t>(file.data() + at + 4);
    // Chunks start at even offsets, so a body of 5 bytes advances by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return ids;
}

std::vector<uint8_t> ChunkBody(const std::vector<uint8_t>& file, const char* id)
{
  size_t at = 12;
  while (at + 8 <= file.size()) {
    const uint32_t size = platform::LoadLE<uint32_t>(file.data() + at + 4);
    // The first chunk with this id whose body fits in the file is returned. An empty result means
    // either no such chunk or an empty body.
    if (std::memcmp(file.data() + at, id, 4) == 0 && at + 8 + size <= file.size())
      return std::vector<uint8_t>(file.begin() + static_cast<long>(at + 8),
                                  file.begin() + static_cast<long>(at + 8 + size));
    at += 8 + size + (size & 1);
  }
  return {};
}

} // namespace test
