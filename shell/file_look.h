#pragma once
// Whether a file is there, for a caller that asks again and again (the main
// window's commands, read after every key of a learning step): the answer
// is kept with the change times of the folders from a top folder down to
// the file's, and looked for again only once one of them changed (a file
// or folder made, renamed or removed in a folder changes its time). A name
// not found is looked for under every case of its letters, which lists its
// folder: the collection's subsets and the program's tips file were looked
// for so two or three times a key.
//
// A folder changed within the grain of the file system's clock may change
// again within the same time: an answer with such a folder is not kept.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace kv {

class TFileLook {
 public:
  using TLook = std::function<bool()>;
  // Whether `top` / `relative` is there, as `look` finds it when an answer
  // kept does not stand. `top` is a folder the caller keeps (the
  // collection's, the program's); `relative` is found under any case.
  bool Exists(const std::filesystem::path& top, const std::filesystem::path& relative, const TLook& look);

 private:
  struct TAnswer {
    std::vector<std::pair<std::filesystem::path, int64_t>> Folders;  // with their change times
    bool Exists = false;
  };
  std::map<std::filesystem::path, TAnswer> answers_;
};

}  // namespace kv
