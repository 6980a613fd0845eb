#pragma once

// The workspace behind the child frames (the MDI client): plain grey
// 150,150,150, or a picture repeated in both directions when a skin
// carries a background bitmap.
//
// Thread: UI only.

#include <QBrush>
#include <cstdint>
#include <string>
#include <vector>

#include "app/Colors.h"

class QMdiArea;

class CMDIClientWnd {
public:
  static constexpr COLORREF kBackground = RGB(150, 150, 150);

  CMDIClientWnd();

  // Takes over painting the workspace's background.
  void SubclassWindow(QMdiArea* client);
  QMdiArea* GetClient() const { return m_pClient; }

  // The picture in the file becomes the background; false (background
  // unchanged) when it cannot be loaded. The file is not needed afterwards.
  bool SetBackgroundBitmap(const std::string& path);
  // The same from the bytes of a BMP file (the picture a skin carries).
  bool SetBackgroundBitmap(const std::vector<uint8_t>& bmp);
  // Back to the plain colour.
  bool ClearBackground();

  COLORREF m_crBackground;
  QBrush m_brush;

private:
  void Apply();

  QMdiArea* m_pClient = nullptr;
};
