#pragma once
// The titles and comments of a benchmark collection written in bulk: each
// registry is built as the repair builds its copies (members appended in
// position order in files kept in memory, the name index put in order once,
// the files written whole), each member with its one user. Added one by one,
// every addition kept the name index in order on the disk: 0.4 million
// titles a minute, more than half an hour for ten million.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "collection/item_info.h"
#include "registries/text_registry.h"

namespace kv::bench {

// The title of element n (a number in a scattered order, as texts arrive,
// distinct for every element up to ten million) and its comment.
inline std::string MillionTitle(int32_t n) {
  if (n < 1000003) return "Title " + std::to_string(int64_t{n} * 7919 % 1000003);
  return "Title " + std::to_string(1000003 + int64_t{n} * 7919 % 10000019);
}
inline std::string MillionComment(int32_t n) { return "Comment on element " + std::to_string(n); }

inline constexpr int32_t FixtureCommentEvery = 10;

struct TFixtureTexts {
  std::function<std::string(int32_t)> Title = MillionTitle;
  std::function<std::string(int32_t)> Comment = MillionComment;
  int32_t CommentEvery = FixtureCommentEvery;
};

namespace bulk_texts_detail {

// One registry of the collection in `folder`, each element that `has` one
// getting the member named `name` as its user; `keep` puts the member's
// position into the element's record (a packed field, set by value).
inline void AppendMembers(const std::filesystem::path& folder, TRegistryKind kind, const char* stem,
                          std::vector<TItemInfo>& info, const std::function<bool(int32_t)>& has,
                          const std::function<std::string(int32_t)>& name,
                          const std::function<void(TItemInfo&, int32_t)>& keep) {
  TTextRegistry registry(kind, nullptr, stem, folder.string());
  registry.BeginAppending(registry);
  for (int32_t n = 1; n <= static_cast<int32_t>(info.size()); ++n) {
    if (!has(n)) continue;
    int32_t position = registry.AppendNamedMember(name(n));
    if (position <= 0) throw std::runtime_error(std::string("the ") + stem + " registry took no member");
    registry.AddMemberUser(position, n);
    keep(info[n - 1], position);
  }
  registry.FinishAppending();
  registry.SaveIndexes();
  registry.StoreHeldFiles();
  registry.ReleaseFiles();
}

}  // namespace bulk_texts_detail

// Every element of info (element n is info[n - 1]) gets its title, and
// every CommentEvery-th its comment, in the collection folder's registries;
// the records take the members' positions. The registries start empty.
inline void WriteFixtureTexts(const std::filesystem::path& folder, std::vector<TItemInfo>& info,
                              const TFixtureTexts& texts = {}) {
  bulk_texts_detail::AppendMembers(
      folder, rkText, "text", info, [](int32_t) { return true; }, texts.Title,
      [](TItemInfo& r, int32_t p) { r.Title = p; });
  bulk_texts_detail::AppendMembers(
      folder, rkComment, "comment", info, [&](int32_t n) { return n % texts.CommentEvery == 0; }, texts.Comment,
      [](TItemInfo& r, int32_t p) { r.Comment = p; });
}

}  // namespace kv::bench
