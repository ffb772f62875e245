// The start-up floor of a program linked to QtCore, as the engine is:
// started by the benchmark as fresh_process_run is, it writes
// fresh_process_run's line with its own CPU from its start (and before its
// main) and its page faults. Asked for "app", it makes the application
// object first, as the program's main does.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <cstring>

namespace {
double CpuUs(const rusage& u) {
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}
}  // namespace

int main(int argc, char** argv) {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  const double start = CpuUs(u);
  const long faults = u.ru_minflt + u.ru_majflt;
  // A call into the library, so that it is linked and bound.
  const QString said = QString::number(argc);
  if (argc > 1 && std::strcmp(argv[1], "app") == 0) {
    QCoreApplication app(argc, argv);
    ::getrusage(RUSAGE_SELF, &u);
  } else {
    ::getrusage(RUSAGE_SELF, &u);
  }
  std::printf("%.0f %.0f 0 0 0 %ld %ld 0 0 0\n%s\n", CpuUs(u), start, u.ru_maxrss, faults,
              said.isEmpty() ? "?" : "");
  return 0;
}
