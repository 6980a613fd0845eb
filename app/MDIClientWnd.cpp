/*
 * Holds one brush, a plain colour or a tiling picture, and puts it on the attached workspace each
 * time the brush or the workspace changes.
 */
#include "app/MDIClientWnd.h"

#include <QImage>
#include <QMdiArea>
#include <QPixmap>
#include <cstdint>

CMDIClientWnd::CMDIClientWnd() : m_crBackground(kBackground), m_brush(ToQColor(kBackground)) {}

void CMDIClientWnd::SubclassWindow(QMdiArea* client)
{
  m_pClient = client;
  Apply();
}

bool CMDIClientWnd::SetBackgroundBitmap(const std::string& path)
{
  const QImage picture(QString::fromStdString(path));
  if (picture.isNull())
    return false;
  m_brush = QBrush(QPixmap::fromImage(picture));
  Apply();
  return true;
}

bool CMDIClientWnd::SetBackgroundBitmap(const std::vector<uint8_t>& bmp)
{
  QImage picture;
  // The size must fit the int it is cast to. On failure the current brush stays.
  if (bmp.empty() || bmp.size() > static_cast<size_t>(INT32_MAX) ||
      !picture.loadFromData(bmp.data(), static_cast<int>(bmp.size()), "BMP"))
    return false;
  m_brush = QBrush(QPixmap::fromImage(picture));
  Apply();
  return true;
}

bool CMDIClientWnd::ClearBackground()
{
  m_brush = QBrush(ToQColor(m_crBackground));
  Apply();
  return true;
}

void CMDIClientWnd::Apply()
{
  // Before a workspace is attached the brush is just remembered; SubclassWindow applies it.
  if (!m_pClient)
    return;
  m_pClient->setBackground(m_brush);
  m_pClient->viewport()->update();
}
