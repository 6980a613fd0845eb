// Editors opened from the rack on a real X server: the fixture's window is
// a child of the editor dialog's native client, shows its colour there,
// gets the size it asks for, and is closed before its parent goes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <set>

#include "app/MainFrame.h"
#include "framework/MessageBox.h"
#include "res/CommandIds.h"
#include "tests/app/support/AppHarness.h"
#include "tests/support/ByteFile.h"
#include "tests/vst/VstFixtures.h"
#include "vst/VstEditorDlg.h"
#include "vst/VstHost.h"
#include "vst/VstRackDlg.h"

// Last: Xlib's macros (None, Bool, Status) must not reach the headers above.
// clang-format off
#include <X11/Xlib.h>
// clang-format on

using vsttest::FixtureApi;
using vsttest::FixturePath;
using vsttest::MakeHost;

namespace {

// The children of an X window.
std::vector<Window> ChildrenOf(Window window)
{
  std::vector<Window> found;
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return found;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    found.assign(children, children + count);
    XFree(children);
  }
  XCloseDisplay(display);
  return found;
}

} // namespace

TEST(RackEditorX11, TheEditorLivesInTheNativeClientAndClosesFirst)
{
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  ASSERT_TRUE(CVstEditorDlg::CanHostEditors());
  std::vector<std::string> boxes;
  SetMessageBoxHook([&](const CMessageBoxRequest& box) {
    boxes.push_back(box.strText.toStdString());
    return IDOK;
  });
  test::TempDir dir;
  auto host = MakeHost();
  FixtureApi api("VstX11");
  int instance = -1;
  {
    CVSTRack rack;
    rack.m_strListPath = dir.File("quorvane.vst");
    rack.SetHost(host.get());
    ASSERT_TRUE(rack.Create());
    const int slot = rack.GetModel()->LoadPluginToChain(FixturePath("VstX11"), 0);
    ASSERT_GE(slot, 0);
    instance = api.InstanceNumber(host->GetEffect(slot)->GetAEffect());
    auto* editor = dynamic_cast<CVstEditorDlg*>(rack.GetModel()->GetEditor(slot));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle().toStdString(), FixturePath("VstX11"));
    // Opened before the window shows, sized right - left by bottom - top.
    EXPECT_TRUE(editor->isHidden());
    EXPECT_EQ(editor->Client()->size(), QSize(240, 120));

    rack.SelectPosition(0);
    rack.OnView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    const Window client = static_cast<Window>(editor->Client()->winId());
    EXPECT_EQ(ChildrenOf(client).size(), 1u);

    QTest::qWait(200);
    const QImage shot = editor->Client()->screen()->grabWindow(client).toImage();
    ASSERT_FALSE(shot.isNull());
    shot.save(QStringLiteral("rack-editor-x11.png"));
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2).rgb() & 0xFFFFFF, 0x336699u);

    // A size request from the plug-in, posted to the UI thread.
    EXPECT_EQ(api.CallHost(host->GetEffect(slot)->GetAEffect(), audioMasterSizeWindow, 300, 150), 1);
    QTRY_COMPARE(editor->Client()->size(), QSize(300, 150));

    // The close box only hides it.
    editor->close();
    EXPECT_TRUE(editor->isHidden());
    EXPECT_NE(rack.GetModel()->GetEditor(slot), nullptr);
  }
  // The rack went with its editor open: the editor was closed first and
  // the process is still here to say so.
  const std::vector<int> sent = api.OpcodesOf(instance);
  EXPECT_NE(std::find(sent.begin(), sent.end(), effEditClose), sent.end());
  EXPECT_TRUE(boxes.empty());
  SetMessageBoxHook(nullptr);
}

TEST(RackEditorX11, DebianEditorsOpenFromTheRackAndDraw)
{
  const std::string paths[] = {"/usr/lib/vst/3BandEQ-vst.so", "/usr/lib/lxvst/DragonflyHallReverb-vst.so"};
  SetMessageBoxHook([](const CMessageBoxRequest&) { return IDOK; });
  test::TempDir dir;
  auto host = MakeHost();
  CVSTRack rack;
  rack.m_strListPath = dir.File("quorvane.vst");
  rack.SetHost(host.get());
  ASSERT_TRUE(rack.Create());
  int position = 0;
  for (const std::string& path : paths) {
    if (access(path.c_str(), R_OK) != 0) {
      std::printf("not installed: %s\n", path.c_str());
      continue;
    }
    const int slot = rack.GetModel()->LoadPluginToChain(path, position);
    ASSERT_GE(slot, 0) << path;
    auto* editor = dynamic_cast<CVstEditorDlg*>(rack.GetModel()->GetEditor(slot));
    ASSERT_NE(editor, nullptr) << path;
    ERect* rect = nullptr;
    ASSERT_TRUE(host->EditGetRect(slot, &rect) && rect) << path;
    EXPECT_EQ(editor->Client()->size(), QSize(rect->right - rect->left, rect->bottom - rect->top)) << path;
    rack.SelectPosition(position);
    rack.OnView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor)) << path;
    const Window client = static_cast<Window>(editor->Client()->winId());
    EXPECT_GE(ChildrenOf(client).size(), 1u) << path;
    // A few idle ticks so the editor paints.
    for (int i = 0; i < 20; ++i) {
      host->IdleTick();
      QTest::qWait(25);
    }
    const QImage shot = editor->Client()->screen()->grabWindow(client).toImage();
    ASSERT_FALSE(shot.isNull()) << path;
    const std::string name = path.substr(path.find_last_of('/') + 1) + ".png";
    shot.save(QString::fromStdString(name));
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 7)
      for (int x = 0; x < shot.width(); x += 7)
        colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 4u) << path << ": the editor drew nothing";
    ++position;
  }
  SetMessageBoxHook(nullptr);
}

TEST(RackEditorX11, ClosingTheMainFrameWithAnEditorOpenEndsCleanly)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.Trigger(ID_VST_RACK));
  CVSTRack* rack = app.Frame()->GetVstRack();
  ASSERT_TRUE(rack && rack->IsCreated());
  FixtureApi api("VstX11");
  const int slot = rack->GetModel()->LoadPluginToChain(FixturePath("VstX11"), 0);
  ASSERT_GE(slot, 0);
  const int instance = api.InstanceNumber(app.Frame()->m_pVstHost->GetEffect(slot)->GetAEffect());
  rack->SelectPosition(0);
  rack->OnView();
  auto* editor = dynamic_cast<CVstEditorDlg*>(rack->GetModel()->GetEditor(slot));
  ASSERT_TRUE(editor && QTest::qWaitForWindowExposed(editor));
  ASSERT_TRUE(app.Close());
  // The editor was closed, then the plug-in: an X error from a window
  // destroyed under it would have ended this process.
  const std::vector<int> sent = api.OpcodesOf(instance);
  const auto close = std::find(sent.begin(), sent.end(), effEditClose);
  const auto gone = std::find(sent.begin(), sent.end(), effClose);
  ASSERT_NE(close, sent.end());
  ASSERT_NE(gone, sent.end());
  EXPECT_LT(close - sent.begin(), gone - sent.begin());
}
