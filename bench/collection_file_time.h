#pragma once
// The time of a collection file set to a moment of the program's clock (the
// fixture's day), so that the program's start finds no date to warn of.
#include <chrono>
#include <filesystem>
#include <ratio>
#include <string>

#include "foundation/clock.h"

namespace kv::bench {

inline TDateTime SystemNow() {
  TSeamGuard<IClock> system(ClockSeam, nullptr);
  return Now();
}

inline void SetFileTime(const std::string& file, TDateTime when) {
  namespace fs = std::filesystem;
  const std::chrono::duration<double, std::ratio<86400>> back(SystemNow() - when);
  fs::last_write_time(file, fs::file_time_type::clock::now() -
                                std::chrono::duration_cast<fs::file_time_type::duration>(back));
}

}  // namespace kv::bench
