#pragma once

// The application object of the framework: one per process, reached with
// AfxGetApp. It owns the application profile (an INI file), the
// recent-file list, the document templates and the main window; it is the
// last target of every command route. Key presses in a frame are turned
// into commands by the frame's accelerator table here (an application
// event filter).
//
// The process's QApplication exists before it and outlives it, so tests
// can run several application objects one after another.
//
// Thread: UI only.

#include <QPointer>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "framework/CmdTarget.h"
#include "state/Profile.h"

class CDocTemplate;
class CDocument;
class CFrameWnd;
class CRecentFileList;
class QMenu;
class QObject;
class QPrinter;

class CWinApp : public CCmdTarget {
public:
  static constexpr const char* kRecentFileSection = "Recent File List";
  static constexpr const char* kRecentFileEntry = "File%d";
  static constexpr int kRecentFileDisplayLength = 30;

  explicit CWinApp(QString appName);
  ~CWinApp() override;

  virtual bool InitInstance() { return true; }
  // Saves the recent-file list; returns the exit code.
  virtual int ExitInstance();

  const QString& GetAppName() const { return m_strAppName; }

  CFrameWnd* GetMainWnd() const;
  void SetMainWnd(CFrameWnd* frame);

  // --- Profile ---------------------------------------------------------------
  void SetProfilePath(const std::string& path) { m_Profile.SetPath(path); }
  const CProfile& GetProfile() const { return m_Profile; }
  int GetProfileInt(std::string_view section, std::string_view key, int defaultValue) const
  {
    return m_Profile.GetProfileInt(section, key, defaultValue);
  }
  bool WriteProfileInt(std::string_view section, std::string_view key, int value) const
  {
    return m_Profile.WriteProfileInt(section, key, value);
  }
  std::string GetProfileString(std::string_view section, std::string_view key,
                               std::string_view defaultText) const
  {
    return m_Profile.GetProfileString(section, key, defaultText);
  }
  bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value) const
  {
    return m_Profile.WriteProfileString(section, key, value);
  }

  // --- Recent files -----------------------------------------------------------
  // A new list of mruCount entries read from the profile.
  void LoadStdProfileSettings(int mruCount);
  void SaveStdProfileSettings();
  CRecentFileList* GetRecentFileList() const { return m_pRecentFileList.get(); }
  void SetRecentFileList(std::unique_ptr<CRecentFileList> list);
  virtual void AddToRecentFileList(const std::string& path);
  // Shows the list's entries in the menu that holds the placeholder entry.
  void UpdateRecentFileMenu(QMenu* menu, CFrameWnd* frame);

  // --- Documents ----------------------------------------------------------------
  void AddDocTemplate(std::unique_ptr<CDocTemplate> docTemplate);
  const std::vector<std::unique_ptr<CDocTemplate>>& GetDocTemplates() const { return m_DocTemplates; }
  // An open document of the same file is activated and returned; else
  // the first template opens the file. Null when it cannot be opened.
  virtual CDocument* OpenDocumentFile(const std::string& path);
  std::vector<CDocument*> GetDocuments() const;
  // Every document of every template, without the save question.
  void CloseAllDocuments();
  bool SaveAllModified();
  // Deletes the templates and their documents.
  void RemoveDocTemplates();

  QPrinter* GetPrinter();

protected:
  void OnOpenRecentFile(unsigned id);

private:
  QString m_strAppName;
  QPointer<CFrameWnd> m_pMainWnd;
  CProfile m_Profile;
  std::unique_ptr<CRecentFileList> m_pRecentFileList;
  std::vector<std::unique_ptr<CDocTemplate>> m_DocTemplates;
  std::unique_ptr<QPrinter> m_pPrinter;
  QObject* m_pAcceleratorFilter = nullptr;
};

// The application object, or null.
CWinApp* AfxGetApp();
// Its main window, or null.
CFrameWnd* AfxGetMainWnd();
