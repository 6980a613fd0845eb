#pragma once

// Fixtures of the document tests: the whole application with the real
// document template against a temporary folder, sounds made by sox or
// written from generated samples, file dialogs answered with a path, and
// the view rendered into an image.

#include <QColor>
#include <QImage>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/support/AppHarness.h"

class CChildFrame;
class CQuorvaneDoc;
class CQuorvaneView;
class QDialog;

namespace test {

// A 1-minute stereo 16-bit 44100 Hz WAV made by sox: 30 s of sines at
// amplitude 0.5 (440 Hz left, 880 Hz right), then 30 s of silence.
constexpr int kMinuteRate = 44100;
constexpr int kMinuteFrames = 60 * kMinuteRate;
constexpr int kToneFrames = 30 * kMinuteRate;
bool MakeMinuteWav(const std::string& path);
// sox without dither with these arguments; true when it succeeded.
bool RunSox(std::vector<std::string> args);
// A WAV of the given samples (interleaved) written by the program's own
// writer, 16-bit PCM.
bool WriteTestWav(const std::string& path, int channels, int rate, const std::vector<float>& samples);

class CDocumentApp : public CAppHarness {
public:
  // Starts the application with the program's document template.
  bool StartWithDocuments(std::vector<std::string> arguments = {});
  bool RestartWithDocuments(std::vector<std::string> arguments = {});

  // Opens a file through the application (null when it fails).
  CQuorvaneDoc* Open(const std::string& path);
  std::vector<CQuorvaneDoc*> Documents() const;

  // File dialogs answer with path (in order, one per dialog); other dialogs
  // go to other (or are cancelled).
  void AnswerFileDialogs(std::vector<QString> paths, std::function<int(QDialog&)> other = {});
  // The file dialogs seen so far: the name each proposed and its default
  // suffix.
  const std::vector<QString>& ProposedNames() const { return m_Proposed; }
  const std::vector<QString>& DefaultSuffixes() const { return m_Suffixes; }
  // Message box texts seen so far.
  std::vector<QString> MessageTexts() const;

private:
  std::vector<QString> m_Paths;
  std::vector<QString> m_Proposed;
  std::vector<QString> m_Suffixes;
};

CChildFrame* FrameOf(CQuorvaneDoc* document);
CQuorvaneView* ViewOf(CQuorvaneDoc* document);
// The view as it appears on screen.
QImage Render(CQuorvaneView* view);
// A skin colour (0x00BBGGRR index of the main frame's skin) as Qt's.
QColor SkinColor(CQuorvaneDoc* document, int index);

// The chunk ids of a RIFF file in order, and a chunk's body.
std::vector<std::string> ChunkIds(const std::vector<uint8_t>& file);
std::vector<uint8_t> ChunkBody(const std::vector<uint8_t>& file, const char* id);

} // namespace test
