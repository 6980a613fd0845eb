/*
 * Compares images pixel by pixel and reports the result as text, as a count or as PNG files. The
 * first two functions only read their images; the last writes files and needs a running test to
 * name them after.
 */
#include "tests/document/PictureCompare.h"

#include <gtest/gtest.h>

#include <QString>

namespace test {

std::string FirstDifference(const QImage& a, const QImage& b)
{
  if (a.size() != b.size())
    return "sizes differ";
  int count = 0;
  int fx = -1;
  int fy = -1;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0) {
        // Reached once, as the count rises only on differing pixels. Rows are scanned from the
        // top, so this is the topmost difference, then the leftmost.
        fx = x;
        fy = y;
      }
  if (count == 0)
    return "";
  return std::to_string(count) + " pixels differ, the first at (" + std::to_string(fx) + ", " +
         std::to_string(fy) + ")";
}

int OtherThan(const QImage& image, QRgb a, QRgb b)
{
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      n += image.pixel(x, y) != a && image.pixel(x, y) != b;
  return n;
}

void SaveMismatch(const QImage& drawn, const QImage& reference)
{
  // Parameterised test names contain a slash, which would otherwise be taken for a folder.
  const QString base =
      QStringLiteral(QUORVANE_TEST_DATA_DIR "/") +
      QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name())
          .replace(QLatin1Char('/'), QLatin1Char('-'));
  drawn.save(base + QStringLiteral("-drawn.png"));
  reference.save(base + QStringLiteral("-reference.png"));
  if (drawn.size() != reference.size())
    return;
  QImage marks(drawn.size(), QImage::Format_RGB32);
  for (int y = 0; y < marks.height(); ++y)
    for (int x = 0; x < marks.width(); ++x)
      marks.setPixel(x, y, drawn.pixel(x, y) == reference.pixel(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  marks.save(base + QStringLiteral("-difference.png"));
}

} // namespace test
