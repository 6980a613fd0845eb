// Pixel-for-pixel comparison of two pictures of the editor, for the tests
// that check a faster way of painting against the straightforward one.

#pragma once

#include <QImage>
#include <string>

namespace test {

// Where two pictures first differ and how many pixels do, or "" when they
// are the same.
std::string FirstDifference(const QImage& a, const QImage& b);

// Pixels that are neither of the two colours (the label texts' ink, mostly).
int OtherThan(const QImage& image, QRgb a, QRgb b);

// Saves both pictures and where they differ (white) in the tests' data
// folder, named after the running test, for a look after a failure.
void SaveMismatch(const QImage& drawn, const QImage& reference);

} // namespace test
