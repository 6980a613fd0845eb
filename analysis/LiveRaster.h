#pragma once

// Thin lines and pixels written straight into a 32-bit image: the live
// pictures (the oscilloscope's displays, the panning fan of thousands of
// lines) draw 20 times a second, and a painter's per-line set-up costs
// more than the pixels. Lines follow the device context's rule: the start
// pixel is drawn, the end pixel is not; everything is clipped to the image.
// Colours are 0x00BBGGRR.
//
// Thread: UI only (or any thread that owns the image)

#include <cstdint>

#include "analysis/LivePicture.h"

class QImage;

namespace live {

// The image's pixel value (0xFFRRGGBB) of a 0x00BBGGRR colour.
uint32_t ImagePixel(uint32_t colorref);

// image must be Format_RGB32 or Format_ARGB32(_Premultiplied).
void DrawLine(QImage& image, int x0, int y0, int x1, int y1, uint32_t colorref);
void SetPixel(QImage& image, int x, int y, uint32_t colorref);
void Fill(QImage& image, uint32_t colorref);

// Every line, polyline and pixel of picture, one pixel wide (texts are
// not drawn: the oscilloscope's displays carry none). Coordinates are
// truncated to whole pixels as the device context does.
void DrawPicture(QImage& image, const LivePicture& picture);

} // namespace live
