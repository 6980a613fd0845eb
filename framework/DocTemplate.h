#pragma once

// A document template: what a kind of document is made of (the document,
// the child frame and the view classes, given as factories) and its
// strings, and the list of its open documents. The application registers
// one; opening a file asks it for a new document, a frame and a view.
//
// The strings are one text of seven parts separated by line feeds: window
// title, document name, new-file name, filter name, filter extension, file
// type id, file type name.
//
// Thread: UI only.

#include <functional>
#include <string>
#include <vector>

#include "framework/CmdTarget.h"

class CDocument;
class CMDIChildWnd;
class CView;

class CDocTemplate : public CCmdTarget {
public:
  enum EDocString {
    windowTitle,
    docName,
    fileNewName,
    filterName,
    filterExt,
    regFileTypeId,
    regFileTypeName
  };

  using DocumentFactory = std::function<CDocument*()>;
  using FrameFactory = std::function<CMDIChildWnd*()>;
  using ViewFactory = std::function<CView*()>;

  CDocTemplate(unsigned resourceId, std::string strings, DocumentFactory document, FrameFactory frame,
               ViewFactory view);
  ~CDocTemplate() override;

  unsigned GetResourceId() const { return m_nResourceId; }
  std::string GetDocString(EDocString index) const;

  const std::vector<CDocument*>& GetDocuments() const { return m_Documents; }

  // A document of this template (not yet shown).
  CDocument* CreateNewDocument();
  // Its child frame with a new view, in the main frame's workspace (not
  // yet shown); null when there is no main frame.
  CMDIChildWnd* CreateNewFrame(CDocument* document);
  // Gives the view its first update and, when asked, shows and activates
  // the frame.
  void InitialUpdateFrame(CMDIChildWnd* frame, CDocument* document, bool makeVisible = true);
  // An empty path makes a new document (OnNewDocument), else the file is
  // opened (OnOpenDocument); null, with nothing left behind, when that
  // fails.
  CDocument* OpenDocumentFile(const std::string& path, bool makeVisible = true);

  void AddDocument(CDocument* document);
  void RemoveDocument(CDocument* document);
  // Closes every document at once, without the save question.
  void CloseAllDocuments();
  // Asks every document; false as soon as one says to stay.
  bool SaveAllModified();

private:
  unsigned m_nResourceId;
  std::string m_strDocStrings;
  DocumentFactory m_MakeDocument;
  FrameFactory m_MakeFrame;
  ViewFactory m_MakeView;
  std::vector<CDocument*> m_Documents;
  int m_nUntitledCount = 0;
};
