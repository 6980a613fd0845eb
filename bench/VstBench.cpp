// VST host costs. ProcessSlot against calling the plug-in's
// processReplacing directly, 256-frame stereo blocks, for Debian's
// 3 Band EQ (goal: under 2 % extra) and the gain fixture (goal: under
// 25 ns a call extra). Then the scan time per plug-in file of the DPF and
// Dragonfly packages: the scan (children in parallel) beside a plain
// dlopen and dlclose and an in-process open, read and close (goal: the
// scan no slower than in-process). Prints medians; nothing is asserted.
//
// Usage: bench_vst [GAIN_FIXTURE.so] (default: the one built for tests)

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "vst/VstHost.h"
#include "vst/VstScan.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrames = 256;
constexpr int kBlocksPerRun = 20000;
constexpr int kRuns = 15;

double Median(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Median seconds of run over kRuns.
double MedianSeconds(const std::function<void()>& run, int runs = kRuns)
{
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    run();
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  return Median(times);
}

void CompareProcessing(const char* name, const std::string& path)
{
  CVstHost* host = CVstHost::Instance();
  const int slot = host->LoadPlugin(path);
  if (slot < 0) {
    std::printf("%-12s not available (%s)\n", name, path.c_str());
    return;
  }
  AEffect* effect = host->GetEffect(slot)->GetAEffect();
  std::vector<float> left(kFrames), right(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    left[static_cast<size_t>(i)] = static_cast<float>(0.25 * std::sin(i * 0.05));
    right[static_cast<size_t>(i)] = left[static_cast<size_t>(i)];
  }
  float* buffers[2] = {left.data(), right.data()};
  const auto direct = [&] {
    for (int b = 0; b < kBlocksPerRun; ++b)
      effect->processReplacing(effect, buffers, buffers, kFrames);
  };
  const auto hosted = [&] {
    for (int b = 0; b < kBlocksPerRun; ++b)
      host->ProcessSlot(slot, buffers, buffers, 2, kFrames);
  };
  direct(); // warm up
  // Interleaved runs so drifts of the machine fall on both.
  std::vector<double> d, h;
  for (int r = 0; r < kRuns; ++r) {
    d.push_back(MedianSeconds(direct, 1));
    h.push_back(MedianSeconds(hosted, 1));
  }
  const double perDirect = Median(d) / kBlocksPerRun;
  const double perHosted = Median(h) / kBlocksPerRun;
  std::printf("%-12s direct %9.1f ns/block   ProcessSlot %9.1f ns/block   extra %+7.1f ns (%+.2f %%)\n", name,
              perDirect * 1e9, perHosted * 1e9, (perHosted - perDirect) * 1e9,
              100.0 * (perHosted - perDirect) / perDirect);
  host->RemovePlugin(slot);
}

std::vector<std::string> PluginFiles()
{
  std::vector<std::string> files;
  for (const char* folder : {"/usr/lib/vst", "/usr/lib/lxvst"}) {
    DIR* dir = opendir(folder);
    if (!dir)
      continue;
    while (const dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (vstscan::IsPluginFileName(name))
        files.push_back(std::string(folder) + "/" + name);
    }
    closedir(dir);
  }
  std::sort(files.begin(), files.end());
  return files;
}

void CompareScan()
{
  const std::vector<std::string> files = PluginFiles();
  if (files.empty()) {
    std::printf("scan         no plug-ins in /usr/lib/vst or /usr/lib/lxvst\n");
    return;
  }
  char pattern[] = "/tmp/quorvane-vstbench-XXXXXX";
  if (!mkdtemp(pattern))
    return;
  const std::string folder = pattern;
  for (const std::string& file : files) {
    if (symlink(file.c_str(), (folder + "/" + file.substr(file.rfind('/') + 1)).c_str()) != 0)
      std::printf("scan         cannot link %s\n", file.c_str());
  }
  const std::string list = folder + ".vst";
  const double n = static_cast<double>(files.size());

  // Children first: they start from cold libraries each time, as a scan
  // in a fresh editor would.
  const double scan = MedianSeconds(
      [&] {
        vstscan::VstScanParams params;
        params.folder = folder;
        params.listPath = list;
        params.bVSTi = true;
        vstscan::ScanFolder(params);
      },
      5);
  const double plain = MedianSeconds(
      [&] {
        for (const std::string& file : files) {
          if (void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL))
            dlclose(handle);
        }
      },
      5);
  const double inProcess = MedianSeconds(
      [&] {
        for (const std::string& file : files) {
          CVstEffect effect(CVstHost::Instance());
          if (effect.LoadForScan(file) == 0)
            effect.Unload();
        }
      },
      5);
  std::printf("scan         %zu files: children %.2f ms/file   dlopen+dlclose %.2f ms/file   in-process %.2f "
              "ms/file\n",
              files.size(), scan / n * 1e3, plain / n * 1e3, inProcess / n * 1e3);
  for (const std::string& file : files)
    unlink((folder + "/" + file.substr(file.rfind('/') + 1)).c_str());
  rmdir(folder.c_str());
  unlink(list.c_str());
  unlink((list + ".refused").c_str());
}

} // namespace

int main(int argc, char** argv)
{
  CVstHost host;
  host.SetBlockSize(kFrames);
  vstscan::SetScannerPath(QUORVANE_VST_SCANNER);
  const std::string gain = argc > 1 ? argv[1] : QUORVANE_VST_GAIN_FIXTURE;
  CompareProcessing("3BandEQ", "/usr/lib/vst/3BandEQ-vst.so");
  CompareProcessing("gain", gain);
  CompareScan();
  host.RemoveAll();
  return 0;
}
