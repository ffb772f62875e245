#include "shell/command_line.h"

#include <QUrl>

#include "foundation/text_utils.h"

namespace kv {

namespace {
bool StartsWithNoCase(const std::string& text, const char* prefix) {
  const std::string p(prefix);
  return text.size() >= p.size() && SameTextAscii(text.substr(0, p.size()), p);
}
}  // namespace

TStartCommand ParseCommandLine(const std::vector<std::string>& args) {
  if (args.empty() || args.front().empty()) return {};
  const std::string& first = args.front();
  if (StartsWithNoCase(first, "http://") || StartsWithNoCase(first, "https://"))
    return {TStartAction::OpenAddress, first};
  if (StartsWithNoCase(first, "file://")) {
    const QUrl url(QString::fromStdString(first));
    // toLocalFile decodes percent escapes, so %20 in the address becomes a space in the path. An
    // address that yields no local path falls through and is passed on unchanged.
    const std::string local = url.isLocalFile() ? url.toLocalFile().toStdString() : std::string();
    if (!local.empty()) return {TStartAction::OpenCollection, local};
  }
  return {TStartAction::OpenCollection, first};
}

}  // namespace kv
