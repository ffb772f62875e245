#pragma once
// Refuses every change the file layer is about to make to files of one
// name (any folder, any letter case), as a medium turned read-only or a
// file made immutable refuses them, on every file system: the change
// throws TFileError with EPERM ("Operation not permitted") before it is
// made. One at a time; the watcher before comes back at the end of the
// scope.
#include <cerrno>
#include <filesystem>
#include <string>

#include "foundation/text_utils.h"
#include "platform/file_changes.h"
#include "platform/file_handle.h"

namespace kv::testing {

class TRefusedWrites {
 public:
  explicit TRefusedWrites(const std::filesystem::path& file) {
    name_ = UpperCaseAscii(file.filename().string());
    previous_ = WatchFileChanges(&Refuse);
  }
  ~TRefusedWrites() {
    WatchFileChanges(previous_);
    name_.clear();
  }
  TRefusedWrites(const TRefusedWrites&) = delete;
  TRefusedWrites& operator=(const TRefusedWrites&) = delete;

 private:
  static void Refuse(const std::filesystem::path& file, TFileChange) {
    if (UpperCaseAscii(file.filename().string()) == name_) throw TFileError("write", file, EPERM);
  }
  static inline std::string name_;
  TFileChangeWatcher previous_ = nullptr;
};

}  // namespace kv::testing
