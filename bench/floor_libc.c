/* The start-up floor of a program linked to the C library alone: started
   by the benchmark as fresh_process_run is, it writes fresh_process_run's
   line with its own CPU from its start (and before its main) and its page
   faults, and does nothing else. */
#include <stdio.h>
#include <sys/resource.h>

static double CpuUs(const struct rusage* u) {
  return (double)(u->ru_utime.tv_sec + u->ru_stime.tv_sec) * 1e6 + (double)(u->ru_utime.tv_usec + u->ru_stime.tv_usec);
}

int main(void) {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  const double start = CpuUs(&u);
  const long faults = u.ru_minflt + u.ru_majflt;
  getrusage(RUSAGE_SELF, &u);
  printf("%.0f %.0f 0 0 0 %ld %ld 0 0 0\n\n", CpuUs(&u), start, u.ru_maxrss, faults);
  return 0;
}
