#pragma once
// The main() of a benchmark that measures windows: they need the
// application object, on the offscreen platform. Included once, by the
// benchmark's own file, in place of benchmark_main. A benchmark that
// measures on the platform a person uses defines KV_BENCH_DISPLAY_PLATFORM
// first: the platform the environment names stays (xcb under Xvfb), and
// offscreen serves only where there is no display.
#include <benchmark/benchmark.h>

#include <QApplication>

int main(int argc, char** argv) {
#ifdef KV_BENCH_DISPLAY_PLATFORM
  const bool display = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
                       !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
  const bool display = false;
#endif
  if (!display) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
