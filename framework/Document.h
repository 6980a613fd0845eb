#pragma once

// The document base: one open file's data, shown by one or more views. It
// holds the file's path, the title shown in its frames and the modified
// flag, keeps the list of its views, and asks whether to save before it is
// closed. A document is made by its template and deletes itself when its
// last view goes (or when it is closed).
//
// Commands reach a document after its active view; its own map, then its
// template's. ID_FILE_CLOSE closes it after the save question.
//
// Thread: UI only.

#include <string>
#include <vector>

#include "framework/CmdTarget.h"

class CDocTemplate;
class CMDIChildWnd;
class CView;

class CDocument : public CCmdTarget {
public:
  CDocument();
  ~CDocument() override;

  const std::string& GetPathName() const { return m_strPathName; }
  // Sets the path and the title (the file's name); adds the file to the
  // application's recent-file list when asked.
  virtual void SetPathName(const std::string& path, bool addToRecentFiles = true);
  const std::string& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(const std::string& title);

  bool IsModified() const { return m_bModified; }
  virtual void SetModifiedFlag(bool modified = true);

  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

  const std::vector<CView*>& GetViews() const { return m_Views; }
  CView* GetFirstView() const { return m_Views.empty() ? nullptr : m_Views.front(); }
  void AddView(CView* view);
  void RemoveView(CView* view);
  // Asks every view but the sender to show the document's new state.
  void UpdateAllViews(CView* sender);
  // Redraws every view (documents with a display engine refresh it first).
  virtual void RedrawAllViews();

  // A new, empty document: contents deleted, no path, not modified.
  virtual bool OnNewDocument();
  // Reads the file; false when it cannot (the reader's own message was
  // shown). The base only checks that the file can be opened.
  virtual bool OnOpenDocument(const std::string& path);
  // Writes the file; the base writes nothing and reports failure.
  virtual bool OnSaveDocument(const std::string& path);
  // Destroys every frame showing the document and deletes it.
  virtual void OnCloseDocument();
  virtual void DeleteContents() {}

  // Asked before the document closes: true to go on. The base asks
  // whether to save a modified document (Yes, No, Cancel).
  virtual bool SaveModified();
  // Asked when a frame closes: the save question when it is the
  // document's last frame.
  virtual bool CanCloseFrame(CMDIChildWnd* frame);

  bool OnCmdMsg(unsigned id, EPhase phase, CCmdUI* pCmdUI) override;

  // A document that is not deleted with its last view.
  bool m_bAutoDelete = true;

protected:
  // Saves to the current path; false without one.
  bool DoFileSave();

private:
  friend class CDocTemplate;
  CDocTemplate* m_pDocTemplate = nullptr;
  std::string m_strPathName;
  std::string m_strTitle;
  bool m_bModified = false;
  bool m_bClosing = false;
  std::vector<CView*> m_Views;
};
