#pragma once
// The main() of a benchmark that measures windows: they need the
// application object, on the offscreen platform. Included once, by the
// benchmark's own file, in place of benchmark_main.
#include <benchmark/benchmark.h>

#include <QApplication>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
