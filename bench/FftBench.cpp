// FFT speed: 512, 4096 and 65536 points, forward and in place, against
// FFTW's in-place plan made with FFTW_MEASURE (planning not timed). Each
// round times both on the same fresh data, one after the other; the figure
// is the median over the rounds of each, and of their ratio.
//
// Goal: at most 2 x FFTW at every size.
//
// bench_fft [rounds]   (default 201)

#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dsp/FFT.h"

namespace {

double Median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <class F>
double Time(int repeats, F&& run)
{
  const auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < repeats; ++r)
    run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
}

}  // namespace

int main(int argc, char** argv)
{
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 201;
  std::printf("%8s %14s %14s %8s %s\n", "points", "ours (us)", "FFTW (us)", "ratio", "goal <= 2");
  bool met = true;
  for (int n : {512, 4096, 65536}) {
    fftw_complex* data = fftw_alloc_complex(n);
    fftw_plan plan = fftw_plan_dft_1d(n, data, data, FFTW_FORWARD, FFTW_MEASURE);
    std::vector<double> ours(2 * n);
    std::vector<double> source(2 * n);
    uint32_t seed = 1;
    for (double& v : source) {
      seed = seed * 1664525u + 1013904223u;
      v = (seed >> 8) / 16777216.0 - 0.5;
    }
    // Enough repeats per round that one round lasts about a millisecond.
    const int repeats = std::max(1, 2000000 / (n * 16));
    std::vector<double> oursTimes;
    std::vector<double> fftwTimes;
    std::vector<double> ratios;
    for (int r = 0; r < rounds; ++r) {
      std::copy(source.begin(), source.end(), ours.begin());
      const double a = Time(repeats, [&] { CFFT::FftDouble(ours.data(), n, -1); });
      for (int k = 0; k < n; ++k) {
        data[k][0] = source[2 * k];
        data[k][1] = source[2 * k + 1];
      }
      const double b = Time(repeats, [&] { fftw_execute(plan); });
      oursTimes.push_back(a);
      fftwTimes.push_back(b);
      ratios.push_back(a / b);
    }
    const double ratio = Median(ratios);
    met = met && ratio <= 2.0;
    std::printf("%8d %14.2f %14.2f %8.2f %s\n", n, Median(oursTimes) * 1e6, Median(fftwTimes) * 1e6, ratio,
                ratio <= 2.0 ? "met" : "MISSED");
    fftw_destroy_plan(plan);
    fftw_free(data);
  }
  return met ? 0 : 1;
}
