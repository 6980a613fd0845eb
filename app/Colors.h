#pragma once

// Colours are 0x00BBGGRR values everywhere in the program (also in skin
// files); these turn them into Qt colours and back.

#include <QColor>
#include <cstdint>

using COLORREF = uint32_t;

constexpr COLORREF RGB(int red, int green, int blue)
{
  return static_cast<COLORREF>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

inline QColor ToQColor(COLORREF color)
{
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

inline COLORREF FromQColor(const QColor& color)
{
  return RGB(color.red(), color.green(), color.blue());
}
