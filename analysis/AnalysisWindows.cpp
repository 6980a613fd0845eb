/*
 * Keeps one process-wide list of windows paired with their sounds. The guarded pointers turn null
 * when a window is destroyed elsewhere, and every public call prunes those entries first, so no
 * unregister step is needed.
 */
#include "analysis/AnalysisWindows.h"

#include <QPointer>
#include <QWidget>
#include <utility>
#include <vector>

namespace analysiswindows {
namespace {

std::vector<std::pair<QPointer<QWidget>, const CWave*>>& Windows()
{
  static std::vector<std::pair<QPointer<QWidget>, const CWave*>> windows;
  return windows;
}

void Prune()
{
  auto& w = Windows();
  std::erase_if(w, [](const auto& entry) { return entry.first.isNull(); });
}

}  // namespace

void Register(QWidget* window, const CWave* wave)
{
  Prune();
  Windows().emplace_back(window, wave);
}

void CloseWindowsOf(const CWave* wave)
{
  Prune();
  // Copied first, since deleting a widget can run code that changes the list; a copy whose window
  // is already gone reads null, and deleting null does nothing.
  std::vector<QPointer<QWidget>> closing;
  for (auto& entry : Windows())
    if (entry.second == wave) closing.push_back(entry.first);
  for (auto& window : closing)
    delete window.data();  // the window must not outlive the sound, so no asking
  Prune();
}

int CountWindowsOf(const CWave* wave)
{
  Prune();
  int n = 0;
  for (auto& entry : Windows())
    if (entry.second == wave) ++n;
  return n;
}

}  // namespace analysiswindows
