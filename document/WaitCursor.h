#pragma once

// The wait cursor while a document command works; the arrow comes back
// when the object goes, however the command ends.
//
// Thread: UI only.

#include <QApplication>

class CWaitCursor {
public:
  CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
};
