#include "registries/desktop_ole_container.h"

#include <QMimeDatabase>
#include <filesystem>
#include <stdexcept>

#include "foundation/errors.h"
#include "foundation/file_copy.h"
#include "foundation/file_ops.h"
#include "foundation/path_texts.h"
#include "foundation/shell_open.h"
#include "foundation/text_utils.h"
#include "platform/paths.h"

namespace kv {

namespace fs = std::filesystem;

TDesktopOleContainer::TDesktopOleContainer(std::string workFolder) : folder_(std::move(workFolder)) {}

TDesktopOleContainer::~TDesktopOleContainer() { Clear(); }

void TDesktopOleContainer::Clear() {
  if (!working_.empty()) DeleteFileQuiet(working_);
  working_.clear();
  modified_ = false;
}

namespace {

// The extension the desktop knows the object by: the file's own, or for an
// ".OLE" file the usual one of the document kind its content shows.
std::string DocumentExtension(const std::string& file) {
  const std::string ext = ExtractExtNoDot(file);
  if (UpperCaseAscii(ext) != "OLE") return ext;
  const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(FindExistingPath(file).string()),
                                                         QMimeDatabase::MatchContent);
  const QString suffix = type.preferredSuffix();
  return suffix.isEmpty() ? ext : suffix.toStdString();
}

}  // namespace

void TDesktopOleContainer::LoadFromFile(const std::string& file) {
  Clear();
  if (!MakeDirectoryPath(folder_)) throw std::runtime_error("No work folder " + folder_);
  // The working copy carries the document's extension, so that the desktop
  // finds its handler.
  const std::string copy = (fs::path(folder_) / ("object." + DocumentExtension(file))).string();
  if (!CopyFileChecked(file, copy)) throw std::runtime_error("Cannot copy " + file);
  working_ = copy;
}

void TDesktopOleContainer::SaveToFile(const std::string& file) {
  if (working_.empty()) throw std::runtime_error("The container holds no object");
  if (!CopyFileChecked(working_, file)) throw std::runtime_error("Cannot write " + file);
  modified_ = false;
}

bool TDesktopOleContainer::HoldsObject() const { return !working_.empty() && FileExistsPlain(working_); }

bool TDesktopOleContainer::Open() {
  if (!HoldsObject()) return false;
  modified_ = true;  // the server may change it
  return ShellOpenFile(working_) > 32;
}

}  // namespace kv
