#pragma once
// A fresh folder under the system's temporary folder for one test, removed
// with everything in it when the test ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <iterator>
#include <string>

namespace kv {

class TTempFolder {
 public:
  TTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kv-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "cannot create a temporary folder";
    path_ = pattern;
  }
  ~TTempFolder() {
    std::error_code ec;
    // Read-only entries made by a test must not keep the folder alive; links
    // have no modes of their own and must not stop the walk.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::error_code ignored;
      if (!it->is_symlink(ignored))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ec);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  // Whole files as bytes.
  static void Write(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  static std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Every file below folder with its bytes, by its name relative to folder.
  static std::map<std::string, std::string> Files(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) files[std::filesystem::relative(entry.path(), folder).string()] = Read(entry.path());
    return files;
  }

 private:
  std::filesystem::path path_;
};

// The working folder for a scope: a scratch one, put back afterwards, so
// that a stray relative path lands here, where a test can see it, and never
// in the source or build tree.
class TScratchCurrentFolder {
 public:
  TScratchCurrentFolder() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(folder_.Path()); }
  ~TScratchCurrentFolder() { std::filesystem::current_path(previous_); }
  TScratchCurrentFolder(const TScratchCurrentFolder&) = delete;
  TScratchCurrentFolder& operator=(const TScratchCurrentFolder&) = delete;
  bool Empty() const { return std::filesystem::is_empty(folder_.Path()); }

 private:
  TTempFolder folder_;
  std::filesystem::path previous_;
};

}  // namespace kv
