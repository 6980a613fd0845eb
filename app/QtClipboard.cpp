/*
 * Moves a wave file image between the program and Qt's clipboard. Writing hands the same byte
 * array to the clipboard under each write type; reading walks the read types in order and settles
 * for the first that delivers bytes. Without a clipboard the methods return false.
 */
#include "app/QtClipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <limits>

namespace {

const QMimeData* ClipboardData()
{
  QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
}

} // namespace

bool CQtClipboard::HasWaveData() const
{
  const QMimeData* mime = ClipboardData();
  if (!mime)
    return false;
  for (const char* type : kReadTypes)
    if (mime->hasFormat(QString::fromLatin1(type)))
      return true;
  return false;
}

bool CQtClipboard::SetWaveData(const uint8_t* data, size_t size)
{
  QClipboard* clipboard = QGuiApplication::clipboard();
  // A null pointer passes only with size 0. Images beyond the range of int are refused before the
  // clipboard is touched.
  if (!clipboard || (!data && size > 0) || size > static_cast<size_t>(std::numeric_limits<int>::max()))
    return false;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  auto* mime = new QMimeData;
  for (const char* type : kWriteTypes)
    mime->setData(QString::fromLatin1(type), bytes);
  // The clipboard takes ownership of mime, so it is not deleted here.
  clipboard->setMimeData(mime, QClipboard::Clipboard);
  return true;
}

bool CQtClipboard::GetWaveData(std::vector<uint8_t>& data) const
{
  const QMimeData* mime = ClipboardData();
  if (!mime)
    return false;
  for (const char* type : kReadTypes) {
    const QString name = QString::fromLatin1(type);
    if (!mime->hasFormat(name))
      continue;
    const QByteArray bytes = mime->data(name);
    // A type can be offered and still deliver nothing, so this can fail after HasWaveData said
    // true; data is then left unchanged.
    if (bytes.isEmpty())
      continue;
    data.assign(reinterpret_cast<const uint8_t*>(bytes.constData()),
                reinterpret_cast<const uint8_t*>(bytes.constData()) + bytes.size());
    return true;
  }
  return false;
}
