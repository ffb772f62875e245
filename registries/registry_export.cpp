// A registry written out as a text file.
#include "registries/registry.h"

#include <sstream>
#include <stdexcept>

#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "platform/atomic_replace.h"
#include "registries/registry_detail.h"
#include "registries/registry_exchange.h"

namespace kv {

namespace fs = std::filesystem;
using namespace registry_detail;

// ---------------------------------------------------------------- export

void TRegistry::WriteMemberToTextFile(std::ostream& out, int32_t position, int32_t& count) {
  // Raised before the heading is written, so the first exported member is #1. The caller skips
  // deleted members before this call, so they use up no number.
  ++count;
  std::string text;
  // GetMemberNameRaw gets a copy, so the heading shows the position asked for whatever the call
  // does to its argument.
  int32_t p = position;
  GetMemberNameRaw(p, text);
  out << "***** #" << count << " Text (Pos=" << position << ")" << kCrlf << text << kCrlf
      << std::string(21, '*') << kCrlf << kCrlf;
}

void TRegistry::ExportToTextFile(const std::string& fileName, bool translationFormat, int mode) {
  try {
    TFilesBracket files(*this);
    const std::vector<int32_t> list = NameIndex().ToVector();
    TProgressBox box;
    box.Start("Writing to: " + fileName, static_cast<int64_t>(list.size()));
    // Written whole when the export ends (or is cancelled: what was exported).
    std::ostringstream out;
    int32_t count = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      // Runs at entries 0, 8, 16 and so on, ahead of the deleted check so that skipped members
      // still move the bar. A cancel is noticed at the next such entry.
      if (i % 8 == 0) {
        box.ShowDone(static_cast<int64_t>(i));
        box.SetCounter("Exported", count);
        if (box.Break()) break;
      }
      const int32_t p = list[i];
      if (IsMemberDeleted(p)) continue;
      if (!translationFormat) {
        WriteMemberToTextFile(out, p, count);
      } else if (kind_ == rkLexicon || kind_ == rkPhoneticWord) {
        RegistryExchangeSeam->WriteTranslationWordLine(out, kind_, p, count, mode);
      } else {
        RegistryExchangeSeam->WriteTranslationTextLine(out, p, false, count, mode);
      }
    }
    // An exception in the loop skips this line. An empty index still gets here and writes an empty
    // text.
    ReplaceFile(fileName, out.str());
  } catch (const std::exception& e) {
    // The failure ends here: callers see a normal return.
    ShowExceptionError("Cannot output " + stem_ + " registry text file", e);
  }
}

}  // namespace kv
