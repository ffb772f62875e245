// The RTF store checked as the text registry opens: a store that ends before
// texts its members name is reported once and, where it may be written,
// filled up to them with blanks. A new RTF is then appended after every
// stretch an old member names, never into one, and a lost stretch reads as
// lost (it is no RTF) instead of as another member's text.
#include <algorithm>
#include <string>

#include "foundation/errors.h"
#include "registries/registry_detail.h"
#include "registries/text_registry.h"

namespace kv {

namespace fs = std::filesystem;
using namespace registry_detail;

namespace {

// More than this beyond the end is not filled in: a record naming it is
// taken for damaged itself.
constexpr int64_t kMaxStoreFill = int64_t{16} << 20;

// The store ends as the RTF appended last does: with its closing brace,
// perhaps followed by line ends, blanks or an end-of-file mark.
bool EndsLikeRtf(const TRegistryFile& store) {
  char tail[16];
  const int64_t n = std::min<int64_t>(store.Size(), sizeof tail);
  store.Read(store.Size() - n, tail, static_cast<size_t>(n));
  for (int64_t i = n - 1; i >= 0; --i) {
    const char c = tail[i];
    if (c == '\r' || c == '\n' || c == ' ' || c == '\0' || c == '\x1a') continue;
    return c == '}';
  }
  return false;
}

}  // namespace

void TTextRegistry::CheckKindFiles() {
  if (Kind() != rkText) return;
  if (OwnFileExists(RtfStorePath())) {
    TRegistryFile store;
    store.Open(RtfStorePath(), false, false);
    // Only a store cut inside a text gives a sign that costs no reading of
    // the member file; an empty one is usual (no RTF text yet) and is found
    // as a text is read from it.
    if (store.Size() == 0 || EndsLikeRtf(store)) return;
  } else if (SizeOfOwnFile(FileWithExtension(".mem")) <= 0) {
    return;
  }
  ForgetSurvey();
  const int64_t lost = MendRtfStore();
  if (lost > 0)
    ReportDamage(TRegistryDamage::KindFile,
                 "The RTF store of the text registry is damaged" + std::string(kCrlf) + RtfStorePath().string() +
                     kCrlf + std::to_string(lost) + (lost == 1 ? " text" : " texts") +
                     " lost all or part of its formatting: shown from what is left, or as plain text" + kCrlf +
                     "Run File > Repair collection (Ctrl+F12)");
}

int64_t TTextRegistry::MendRtfStore() {
  std::error_code ec;
  const auto storeSize = fs::file_size(RtfStorePath(), ec);
  const int64_t size = ec ? 0 : static_cast<int64_t>(storeSize);
  int64_t lost = 0, farthest = 0;
  ForEachMemberRecord([&](int32_t, const TRegistryMemberRecord& r) {
    if (r.TextOffset == 0 || r.Format != 1 || r.Slot <= 0 || r.SlotData <= 0) return;
    const int64_t end = int64_t{r.Slot} - 1 + r.SlotData;
    if (end <= size) return;
    ++lost;
    if (end - size <= kMaxStoreFill) farthest = std::max(farthest, end);
  });
  if (!WritesFiles() || farthest <= size) return lost;
  TRegistryFile store;
  CheckInsideFolder(RtfStorePath());
  store.Open(RtfStorePath(), true, true);
  WriteFill(store, store.Size(), farthest - store.Size(), ' ');
  return lost;
}

}  // namespace kv
