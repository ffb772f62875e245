#pragma once
// The members a registry takes one after another at its end while it is
// built in position order (a repair's copy), found by their names: a table
// of positions hashed by name (open addressing, four bytes a slot, at most
// half full), the names read where the registry keeps them. A million
// members cost 8 MB here, where a name index kept sorted through every
// addition reads and caches about twenty names per lookup.
//
// The table holds positions only: the name of a position must not change
// while it is listed. Several positions may share a name; Find then gives
// one of them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace kv {

class TAppendedNames {
 public:
  // The name of a listed position; the view need only last until the next call.
  using TNameOf = std::function<std::string_view(int32_t position)>;
  TAppendedNames(TNameOf nameOf, size_t expected);

  void Add(int32_t position);
  // A listed position of that name; 0 when none has it.
  int32_t Find(std::string_view name) const;
  size_t Count() const { return count_; }

 private:
  static size_t Hash(std::string_view name);
  // The slot where a probe for the hash starts.
  size_t Home(size_t hash) const { return hash & (slots_.size() - 1); }
  void Place(int32_t position, size_t hash);
  void Grow();

  TNameOf nameOf_;
  std::vector<int32_t> slots_;  // 0: empty
  size_t count_ = 0;
};

}  // namespace kv
