// The application's commands that make a document from no file: File > New
// (a silent sound of the chosen format and length), the binary import (a
// headerless raw file read with the chosen format), and NewDocument for
// the commands that fill a new document themselves.

#include <QString>
#include <mutex>

#include "app/ImportBinaryDlg.h"
#include "app/MainFrame.h"
#include "app/NewAudioFileDlg.h"
#include "app/NewFileProfile.h"
#include "app/QuorvaneApp.h"
#include "document/QuorvaneDoc.h"
#include "document/WaitCursor.h"
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/MDIChildWnd.h"
#include "framework/MessageBox.h"
#include "platform/Numbers.h"
#include "res/Strings.h"
#include "state/SoundDocument.h"
#include "wave/Wave.h"

namespace {

// A document of the template that holds a sound, or null (with nothing
// left behind) when the template makes another kind.
CSoundDocument* NewSoundDocument(CDocTemplate* docTemplate, CDocument*& document)
{
  document = docTemplate ? docTemplate->CreateNewDocument() : nullptr;
  auto* sound = dynamic_cast<CSoundDocument*>(document);
  if (document && !sound) {
    document->OnCloseDocument();
    document = nullptr;
  }
  return sound;
}

} // namespace

bool CQuorvaneApp::ShowNewDocument(CDocument* document)
{
  CMDIChildWnd* frame = m_pDocTemplate->CreateNewFrame(document);
  if (!frame) {
    document->OnCloseDocument();
    return false;
  }
  m_pDocTemplate->InitialUpdateFrame(frame, document, true);
  document->OnNewDocument();
  return true;
}

CQuorvaneDoc* CQuorvaneApp::NewDocument(int rate, int channels, int bits, int frames, int format)
{
  CDocument* document = nullptr;
  CSoundDocument* sound = NewSoundDocument(m_pDocTemplate, document);
  if (!sound)
    return nullptr;
  // A refused format or length would leave the container's default sound
  // behind, which the caller would then fill as if it had its format.
  if (!sound->GetSound().Create(rate, channels, bits, frames, format)) {
    document->OnCloseDocument();
    return nullptr;
  }
  return ShowNewDocument(document) ? sound->GetQuorvaneDoc() : nullptr;
}

void CQuorvaneApp::OnFileNew()
{
  CNewFileSettings settings = ReadNewFileSettings(GetProfile());
  CNewAudioFileDlg dialog(GetMainFrame());
  dialog.m_nSampleRate = settings.nFrequency;
  dialog.m_nBitsPerSample = settings.nBitsPerSample;
  dialog.m_nChannels = settings.nChannels;
  dialog.m_nFormat = settings.nFormat;
  dialog.m_fDuration = settings.fDuration;
  dialog.m_nSampleCount = settings.nSampleCount;
  dialog.m_nSizeType = settings.bSizeDuration ? 1 : 0;
  if (dialog.DoModal() != IDOK)
    return;
  settings.nFrequency = dialog.m_nSampleRate;
  settings.nBitsPerSample = dialog.m_nBitsPerSample;
  settings.nChannels = dialog.m_nChannels;
  settings.nFormat = dialog.m_nFormat;
  settings.fDuration = dialog.m_fDuration;
  settings.nSampleCount = dialog.m_nSampleCount;
  settings.bSizeDuration = dialog.m_nSizeType == 1;
  WriteNewFileSettings(GetProfile(), settings);

  int frames = 0;
  if (!NewFileFrames(settings, frames)) {
    AfxMessageBox(
        QString::fromStdString(platform::FormatC("Unable to create file: a sound holds at most %d samples",
                                                 static_cast<int>(CWave::kMaxFrames))),
        MB_OK);
    return;
  }
  CDocument* document = nullptr;
  CSoundDocument* sound = NewSoundDocument(m_pDocTemplate, document);
  if (!sound)
    return;
  document->SetTitle("new.wav");
  bool created = false;
  {
    CWaitCursor wait;
    created = sound->GetSound().Create(settings.nFrequency, settings.nChannels, settings.nBitsPerSample,
                                       frames, settings.nFormat);
  }
  if (!created) {
    AfxMessageBox(QStringLiteral("Unable to create file"), MB_OK);
    document->OnCloseDocument();
    return;
  }
  ShowNewDocument(document);
}

void CQuorvaneApp::OnImportBinary()
{
  CMainFrame* mainFrame = GetMainFrame();
  if (!mainFrame)
    return;
  CImportBinarySettings settings = ReadImportBinarySettings(GetProfile());
  CImportBinaryDlg dialog(mainFrame);
  dialog.m_strFileName = QString::fromStdString(settings.strFileName);
  dialog.m_nSign = settings.nSign;
  dialog.m_nByteOrder = settings.nByteOrder;
  dialog.m_nBitsPerSample = settings.nBitsPerSample;
  dialog.m_nFormat = settings.nFormat;
  dialog.m_nChannels = settings.nChannels;
  dialog.m_nFileOffset = settings.nFileOffset;
  dialog.m_nSampleRate = settings.nFrequency;
  if (dialog.DoModal() != IDOK)
    return;
  settings.strFileName = dialog.m_strFileName.toStdString();
  settings.nSign = dialog.m_nSign;
  settings.nByteOrder = dialog.m_nByteOrder;
  settings.nBitsPerSample = dialog.m_nBitsPerSample;
  settings.nFormat = dialog.m_nFormat;
  settings.nChannels = dialog.m_nChannels;
  settings.nFileOffset = dialog.m_nFileOffset;
  settings.nFrequency = dialog.m_nSampleRate;
  WriteImportBinarySettings(GetProfile(), settings);

  CDocument* document = nullptr;
  CSoundDocument* sound = NewSoundDocument(m_pDocTemplate, document);
  if (!sound)
    return;
  bool read = false;
  {
    CWaitCursor wait;
    // The new document is neither shown nor playing yet; its own lock, so
    // what plays meanwhile goes on.
    CQuorvaneDoc* target = sound->GetQuorvaneDoc();
    std::lock_guard lock(target ? target->GetSampleLock() : mainFrame->m_csSampleData);
    read = sound->GetSound().ReadRaw(settings.strFileName.c_str(), settings.nChannels, settings.nFrequency,
                                     settings.nBitsPerSample, settings.nSign, settings.nByteOrder,
                                     settings.nFileOffset, settings.nFormat);
  }
  if (!read) {
    AfxMessageBox(QString::fromUtf8(res::LoadString(res::IDS_UNABLE_TO_LOAD)), MB_OK);
    document->OnCloseDocument();
    return;
  }
  document->SetTitle(settings.strFileName);
  ShowNewDocument(document);
}
