// An algorithm plug-in for the tests, built in three forms: "full" exports
// everything, "minimal" only REPETITION, "invalid" everything but
// REPETITION. Each call is appended as a line to the file that
// KV_TEST_PLUGIN_LOG names; REPETITION replaces the interval by
// 7 x (grade + 1), or by the number KV_TEST_PLUGIN_INTERVAL holds when it is
// set. The full form also exports the library procedure Run.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "scheduling/plugin_interface.h"

namespace {
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
  const char* file = std::getenv("KV_TEST_PLUGIN_LOG");
  if (!file) return;
  FILE* f = std::fopen(file, "a");
  if (!f) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(f, format, args);
  va_end(args);
  std::fputc('\n', f);
  std::fclose(f);
}
}  // namespace

extern "C" {

#if !defined(KV_PLUGIN_INVALID)
__attribute__((visibility("default"))) void REPETITION(uint32_t commit, int32_t* newInterval, int32_t grade,
                                                       int32_t element) {
  Log("REPETITION commit=%u interval=%d grade=%d element=%d", commit, *newInterval, grade, element);
  const char* given = std::getenv("KV_TEST_PLUGIN_INTERVAL");
  *newInterval = given ? std::atoi(given) : 7 * (grade + 1);
}
#endif

#if !defined(KV_PLUGIN_MINIMAL)
__attribute__((visibility("default"))) void INITIALIZE(const char* folder) { Log("INITIALIZE %s", folder); }
__attribute__((visibility("default"))) void FINALIZE() { Log("FINALIZE"); }
__attribute__((visibility("default"))) void RESETALGORITHM() { Log("RESETALGORITHM"); }
__attribute__((visibility("default"))) void INSTALL(const char* path) { Log("INSTALL %s", path); }
__attribute__((visibility("default"))) void DESCRIPTION(const char** text) {
  Log("DESCRIPTION");
  *text = "Seven days a grade";
}
__attribute__((visibility("default"))) void STATISTICS() { Log("STATISTICS"); }
// A procedure as the program registry's library members export them.
__attribute__((visibility("default"))) void Run(int32_t* values) {
  Log("Run %d %d", values[0], values[7]);
}
#endif
}
