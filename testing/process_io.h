#pragma once
// A counter of this process's input and output as the system keeps it in
// /proc/self/io (Linux): "syscr", "syscw" (read and write system calls),
// "rchar" (bytes read), "write_bytes" (bytes of the pages the process
// dirtied, counted when they are dirtied). -1 when it cannot be read.
#include <cstdint>
#include <fstream>
#include <string>

namespace kv::testing {

inline int64_t ProcessIoCounter(const std::string& name) {
  std::ifstream io("/proc/self/io");
  std::string key;
  int64_t value = 0;
  while (io >> key >> value)
    if (key == name + ":") return value;
  return -1;
}

}  // namespace kv::testing
