// The 3D window where no OpenGL context can be made: its own main turns
// the X platform's GL integration off before the application starts.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "analysis/AnalysisLaunch.h"
#include "analysis/AnalysisWindows.h"
#include "framework/MessageBox.h"
#include "tests/analysis/DirectTransform.h"

namespace {

using analysis_test::MakeWave;

struct Boxes {
  Boxes()
  {
    SetMessageBoxHook([this](const CMessageBoxRequest& r) {
      texts.push_back(r.strText);
      flags.push_back(r.nFlags);
      return IDOK;
    });
  }
  ~Boxes() { SetMessageBoxHook({}); }
  std::vector<QString> texts;
  std::vector<unsigned> flags;
};

TEST(Spectrum3DWindow, WithoutOpenGLShowsTheErrorAndNoWindow)
{
  Boxes boxes;
  auto wave = MakeWave(2000, 1, [](int, int) { return 0.0f; });
  const int before = static_cast<int>(QApplication::topLevelWidgets().size());
  EXPECT_EQ(analysiswindows::Open3DSpectrum(*wave, 0, 0), nullptr);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "OpenGL error: init error");
  EXPECT_TRUE(boxes.flags[0] & MB_ICONSTOP);
  EXPECT_EQ(static_cast<int>(QApplication::topLevelWidgets().size()), before);
  EXPECT_EQ(analysiswindows::CountWindowsOf(wave.get()), 0);
}

}  // namespace

int main(int argc, char** argv)
{
  testing::InitGoogleTest(&argc, argv);
  qputenv("QT_XCB_GL_INTEGRATION", "none");
  // Listing the tests needs no display.
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
