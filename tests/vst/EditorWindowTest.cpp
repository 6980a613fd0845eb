// Plug-in editors in a plain X window: the X11 fixture and Debian's
// 3 Band EQ open their editor as a child of the window the host hands
// over. Runs under the Xvfb server of tools/run-tests.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "tests/vst/VstFixtures.h"

// Last: Xlib defines macros (None, Bool, Status) that other headers use as names.
// clang-format off
#include <X11/Xlib.h>
// clang-format on

using vsttest::FixturePath;
using vsttest::MakeHost;

namespace {

unsigned ChildCount(Display* display, Window window)
{
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count))
    return 0;
  if (children)
    XFree(children);
  return count;
}

// Opens the editor of slot in a new top-level window and gives it idle
// calls until a child window appears (or 200 rounds have passed).
unsigned OpenEditor(CVstHost& host, int slot, Display* display, Window& window)
{
  window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 400, 300, 0, 0, 0);
  XMapWindow(display, window);
  XSync(display, False);
  if (host.EditOpen(slot, reinterpret_cast<void*>(window)) < 1)
    return 0;
  unsigned children = 0;
  for (int round = 0; round < 200 && children == 0; ++round) {
    host.IdleTick();
    XSync(display, False);
    children = ChildCount(display, window);
    if (children == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return children;
}

} // namespace

TEST(EditorWindow, FixtureEditorIsAChildOfTheHostWindow)
{
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr) << "no X server";
  auto host = MakeHost();
  ASSERT_EQ(host->LoadPlugin(FixturePath("VstX11")), 0);
  ASSERT_TRUE(host->HasEditor(0));
  Window window = 0;
  EXPECT_EQ(OpenEditor(*host, 0, display, window), 1u);
  host->EditClose(0);
  XSync(display, False);
  EXPECT_EQ(ChildCount(display, window), 0u);
  host->RemoveAll();
  XDestroyWindow(display, window);
  XCloseDisplay(display);
}

TEST(EditorWindow, ThreeBandEqEditorIsAChildOfTheHostWindow)
{
  struct stat st {};
  if (stat("/usr/lib/vst/3BandEQ-vst.so", &st) != 0)
    GTEST_SKIP() << "dpf-plugins-vst is not installed";
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr) << "no X server";
  auto host = MakeHost();
  ASSERT_EQ(host->LoadPlugin("/usr/lib/vst/3BandEQ-vst.so"), 0);
  ASSERT_TRUE(host->HasEditor(0));
  ERect* rect = nullptr;
  host->EditGetRect(0, &rect);
  Window window = 0;
  EXPECT_GE(OpenEditor(*host, 0, display, window), 1u);
  host->EditClose(0);
  host->RemoveAll();
  XDestroyWindow(display, window);
  XCloseDisplay(display);
}
