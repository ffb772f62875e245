// The scan of a registry's names file.
#include "contents/registry_scan.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "contents/search_settings.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "foundation/text_search.h"
#include "platform/codepage.h"
#include "registries/registry.h"
#include "registries/registry_file.h"

namespace kv {

namespace {

bool IsAscii(const char* p, size_t n) {
  unsigned char any = 0;
  for (size_t i = 0; i < n; ++i) any |= static_cast<unsigned char>(p[i]);
  return any < 0x80;
}

// The entry's text as the pattern is compared with: decoded to UTF-8 and
// folded unless case-sensitive. ASCII text is both forms at once.
class TEntryText {
 public:
  explicit TEntryText(bool caseSensitive) : caseSensitive_(caseSensitive) {}
  std::string_view Of(const char* p, size_t n) {
    if (IsAscii(p, n)) {
      if (caseSensitive_) return {p, n};
      buffer_.assign(p, n);
      for (char& c : buffer_)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      return buffer_;
    }
    buffer_ = StoredToUtf8(std::string_view(p, n));
    if (!caseSensitive_) buffer_ = FoldSearchCase(buffer_);
    return buffer_;
  }

 private:
  bool caseSensitive_;
  std::string buffer_;
};

bool Matches(std::string_view text, const TRegistryScanRequest& r) {
  return r.MatchWords ? FindWholeWord(r.Pattern, text, WordDelimiters)
                      : text.find(r.Pattern) != std::string_view::npos;
}

}  // namespace

TRegistryScanResult ScanRegistry(TRegistry& registry, const TRegistryScanRequest& request) {
  TRegistryScanResult result;
  if (request.Pattern.empty()) return result;
  std::unique_ptr<TProgressBox> box;
  try {
    TRegistryFile reg;
    reg.Open(registry.GetFileStem() + ".reg", false, false);
    if (reg.Size() > ScanProgressThreshold) {
      box = std::make_unique<TProgressBox>();
      box->Start("Searching for \"" + request.Pattern + "\"", reg.Size());
      box->SetCounter("Found:", 0);
    }
    // Membership of a subset other than the whole registry.
    std::unordered_set<int32_t> subset;
    if (request.Subset != 0) {
      const int before = registry.CurrentSubset();
      registry.SetSubset(request.Subset);
      if (registry.CurrentSubset() == request.Subset)
        for (int32_t i = 1, count = registry.SubsetCount(request.Subset); i <= count; ++i)
          subset.insert(registry.PositionAtIndex(i));
      registry.SetSubset(before);
    }
    TEntryText entryText(request.CaseSensitive);
    std::vector<char> buffer(std::max<size_t>(request.ChunkSize, 64));
    int64_t offset = 0;  // of the buffer's first byte in the file
    for (;;) {
      const size_t n = reg.ReadSome(offset, buffer.data(), buffer.size());
      if (box) {
        box->ShowDone(offset);
        if (box->Break()) break;
      }
      if (n == 0) break;
      const char* data = buffer.data();
      size_t start = 0;  // of the entry being walked
      size_t from = 0;   // where its terminator is looked for
      for (;;) {
        const void* zero = from < n ? std::memchr(data + from, 0, n - from) : nullptr;
        if (!zero) break;
        const size_t z = static_cast<const char*>(zero) - data;
        if (z + 5 >= n) break;  // the trailer lies in the next read
        if (data[z + 5] != 1) {
          // A zero inside a damaged text, no terminator: the entry goes on.
          from = z + 1;
          continue;
        }
        int32_t position;
        std::memcpy(&position, data + z + 1, 4);
        if (Matches(entryText.Of(data + start, z - start), request)) {
          // The member's own entry ends here; the text starts where its
          // record says (a gap before it is not its text).
          TRegistryMemberRecord record;
          const int64_t end = offset + static_cast<int64_t>(z) + 6;
          if (registry.GetMemberRecord(position, record) && record.TextOffset > 0 &&
              int64_t{record.TextOffset} - 1 + record.TextLength == end && record.TextLength >= 6 &&
              (request.Subset == 0 || subset.contains(position))) {
            const int64_t own = int64_t{record.TextOffset} - 1 - offset;
            if (own >= static_cast<int64_t>(start) &&
                Matches(entryText.Of(data + own, z - static_cast<size_t>(own)), request)) {
              result.Positions.push_back(position);
              if (box) {
                box->SetCounter("Found:", static_cast<int64_t>(result.Positions.size()));
                box->ShowDone(end);
                if (box->Break()) break;
              }
            }
          }
        }
        start = from = z + 6;
      }
      if (box && box->Cancelled()) break;
      if (n < buffer.size()) break;  // the end of the file: a torn last entry is no entry
      if (start == 0) {
        // One entry fills the whole buffer: read it whole.
        buffer.resize(buffer.size() * 2);
        continue;
      }
      offset += static_cast<int64_t>(start);
    }
    result.Cancelled = box && box->Cancelled();
  } catch (const std::exception& e) {
    ShowExceptionError("Error searching for \"" + request.Pattern + "\"", e);
    result.Failed = true;
  }
  return result;
}

}  // namespace kv
