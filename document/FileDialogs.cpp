/*
 * Runs the save dialog and holds the helpers around it: filter conversion, the overwrite question
 * and path splitting. RunSaveFileDialog ties them together and reduces every refusal to an empty
 * path.
 */
#include "document/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>

#include "framework/Dialog.h"
#include "framework/MessageBox.h"

QStringList FiltersFromTable(const QString& filter)
{
  QStringList filters;
  const QStringList parts = filter.split(QLatin1Char('|'));
  // Walks description and pattern pairs. The closing "||" leaves empty parts behind the last pair,
  // and the empty description there ends the loop.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    if (description.isEmpty())
      break;
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& pattern : patterns)
      if (pattern == QLatin1String("*.*"))
        pattern = QStringLiteral("*");
    const QString joined = patterns.join(QLatin1Char(' '));
    // Qt takes the patterns from the parentheses, so a closing group in the description is
    // replaced: "Sound (x)" with "*.a;*.b" becomes "Sound (*.a *.b)".
    const qsizetype open = description.lastIndexOf(QLatin1Char('('));
    if (open >= 0 && description.endsWith(QLatin1Char(')')))
      description = description.left(open) + QLatin1Char('(') + joined + QLatin1Char(')');
    else
      description += QStringLiteral(" (") + joined + QLatin1Char(')');
    filters << description;
  }
  return filters;
}

QString RunSaveFileDialog(QWidget* owner, const CSaveDialogOptions& options)
{
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setNameFilters(FiltersFromTable(options.strFilter));
  dialog.setDefaultSuffix(options.strDefaultExtension);
  // A folder that no longer exists is ignored instead of being handed to the dialog.
  if (!options.strFolder.isEmpty() && QFileInfo(options.strFolder).isDir())
    dialog.setDirectory(options.strFolder);
  if (!options.strFileName.isEmpty())
    dialog.selectFile(options.strFileName);
  if (RunModal(dialog) != QDialog::Accepted)
    return {};
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.front().isEmpty())
    return {};
  const QString path = files.front();
  // Answering No ends the run like a cancel; the file dialog is not shown again.
  if (options.bAskOverwrite && !ConfirmOverwrite(path))
    return {};
  return path;
}

bool ConfirmOverwrite(const QString& path)
{
  if (!QFileInfo::exists(path))
    return true;
  return AfxMessageBox(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(path),
                       MB_YESNO | MB_ICONWARNING) == IDYES;
}

QString DefaultFileName(const QString& fileName)
{
  // Without a slash lastIndexOf gives -1, so mid starts at 0 and keeps the whole name. "a/b.c.wav"
  // gives "b.c".
  QString name = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0)
    name.truncate(dot);
  return name;
}

QString FolderOf(const QString& path)
{
  // The slash is kept, so "/a.wav" gives "/" and not an empty folder.
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  return slash >= 0 ? path.left(slash + 1) : QString();
}
