#pragma once

// The save file dialogs of the document's commands. Filters are given the
// way the program's tables write them ("Wav file (*.wav)|*.wav|All Files
// (*.*)|*.*||"). Where a command asks before overwriting, the question is
// the program's own message box (so every answer goes through the same
// hook as every other box); the dialog itself never asks.
//
// Thread: UI only.

#include <QString>
#include <QStringList>

class QWidget;

struct CSaveDialogOptions {
  QString strDefaultExtension; // without the dot; appended to a name typed without one
  QString strFilter;           // "description|patterns|...||"
  QString strFileName;         // proposed name, may be empty
  QString strFolder;           // first folder shown; empty: the current one
  bool bAskOverwrite = true;
};

// "Wav file (*.wav)|*.wav|All Files (*.*)|*.*||" as the file dialog's
// filters: "Wav file (*.wav)", "All Files (*)".
QStringList FiltersFromTable(const QString& filter);

// The chosen path, or empty when the dialog was cancelled or the user
// would not replace an existing file.
QString RunSaveFileDialog(QWidget* owner, const CSaveDialogOptions& options);

// "<path> already exists. Do you want to replace it?": true for Yes, and
// at once when no such file exists.
bool ConfirmOverwrite(const QString& path);

// The file name without its folder, cut at its last '.' when it has one:
// what the save dialogs propose.
QString DefaultFileName(const QString& fileName);
// The folder part of a path (up to its last '/'), or empty.
QString FolderOf(const QString& path);
