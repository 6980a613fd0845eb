#pragma once

// CQuorvaneApp: the application object. Start-up points the profile at
// quorvane.ini in the settings folder, keeps the recent-file list, registers
// the document template, creates the main frame, shows it where it was,
// and opens the command line's files or the documents of the previous run.
// It handles the file commands that make documents, Close all and About,
// and holds the typed profile helpers every tool dialog uses.
//
// The program folders are given to it (tests run the whole application
// against a temporary folder); so are the document template (made by the
// documents' library) and the command-line arguments.
//
// Thread: UI only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/DocTemplate.h"
#include "framework/WinApp.h"
#include "platform/ProgramFolder.h"

class CDocTemplate;
class CDocument;
class CMainFrame;
class CQuorvaneDoc;

class CQuorvaneApp : public CWinApp {
public:
  using DocTemplateFactory = std::function<std::unique_ptr<CDocTemplate>()>;

  // The recent-file list's first size (MRUCount resizes it).
  static constexpr int kInitialRecentFiles = 4;

  CQuorvaneApp(const platform::CProgramFolders& folders, std::vector<std::string> arguments,
               DocTemplateFactory makeTemplate = {});
  ~CQuorvaneApp() override;

  bool InitInstance() override;
  int ExitInstance() override;

  CMainFrame* GetMainFrame() const;

  // A new document holding a silent sound of this format, shown in its own
  // window, untitled, not modified and without a path, for commands that
  // fill it themselves (the recording stop, the pastes as new file). Null,
  // with no document left, when the sound cannot be made (a format the
  // container refuses, no memory); the caller reports it.
  CQuorvaneDoc* NewDocument(int rate, int channels, int bits, int frames, int format);

  // Rebuilds the recent-file list with size entries (1..16), keeping its
  // files: the list is written to the profile and read back into the new
  // one. True when the new list exists.
  bool ResizeRecentFileList(int size);

  // --- Profile helpers -----------------------------------------------------
  // Integers 0 and 1 (true only for exactly 1); floats as "%f" text.
  bool GetProfileBool(std::string_view section, std::string_view key, bool defaultValue) const;
  bool WriteProfileBool(std::string_view section, std::string_view key, bool value) const;
  float GetProfileFloat(std::string_view section, std::string_view key, float defaultValue) const;
  bool WriteProfileFloat(std::string_view section, std::string_view key, float value) const;

  // The File Open dialog's filters, "description (patterns)", in order;
  // the remembered filter index counts them from 1.
  static std::vector<std::string> FileOpenFilters();

  CDocTemplate* m_pDocTemplate = nullptr;

protected:
  void OnFileNew();
  void OnFileOpen();
  void OnImportBinary();
  void OnCloseAll();
  void OnAppAbout();

private:
  // Gives a document made by the template its window, shows it, and makes
  // it a new document (OnNewDocument). False, with the document closed,
  // when there is no main window to hold it.
  bool ShowNewDocument(CDocument* document);
  void OpenStartDocuments();
  void ReopenLastDocuments();

  std::vector<std::string> m_Arguments;
  DocTemplateFactory m_MakeTemplate;
};
