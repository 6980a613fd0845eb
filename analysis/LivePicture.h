#pragma once

// LivePicture: a picture of the live analysis (the four bars and the
// oscilloscope's displays) as plain geometry in client coordinates, so the
// windows only paint it and the tests read it without a display. Colours
// are 0x00BBGGRR.
// Thread: any (plain data)

#include <cstdint>
#include <string>
#include <vector>

struct LivePoint {
  double x = 0;
  double y = 0;
};

struct LiveLine {
  LivePoint from;
  LivePoint to;
  uint32_t colour = 0;
};

struct LivePolyline {
  uint32_t colour = 0;
  int width = 1;  // pen width in pixels
  std::vector<LivePoint> points;
};

struct LiveText {
  LivePoint at;
  uint32_t colour = 0;
  std::string text;
};

struct LivePixel {
  int x = 0;
  int y = 0;
  uint32_t colour = 0;
};

struct LivePicture {
  std::vector<LiveLine> lines;  // grid, axes and guides, drawn first
  std::vector<LiveText> texts;
  std::vector<LivePolyline> polylines;
  std::vector<LivePixel> pixels;
};
