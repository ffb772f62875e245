#pragma once
// Pages the benchmarks show from files: written into a folder of their own
// under the temporary folder, as a collection's pages lie beside each other.
#include <filesystem>
#include <fstream>
#include <string>

namespace kv::bench {

inline std::filesystem::path PageFolder(const std::string& folderName) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / folderName;
  std::filesystem::create_directories(folder);
  return folder;
}

inline std::filesystem::path WritePageFile(const std::string& folderName, const std::string& name,
                                           const std::string& page) {
  const std::filesystem::path file = PageFolder(folderName) / name;
  std::ofstream(file, std::ios::binary) << page;
  return file;
}

}  // namespace kv::bench
