#include "registries/desktop_ole_container.h"

#include <filesystem>
#include <stdexcept>

#include "foundation/errors.h"
#include "foundation/file_ops.h"

namespace kv {

namespace fs = std::filesystem;

TDesktopOleContainer::TDesktopOleContainer(std::string workFolder) : folder_(std::move(workFolder)) {}

TDesktopOleContainer::~TDesktopOleContainer() { Clear(); }

void TDesktopOleContainer::Clear() {
  if (!working_.empty()) DeleteFileQuiet(working_);
  working_.clear();
  modified_ = false;
}

void TDesktopOleContainer::LoadFromFile(const std::string& file) {
  Clear();
  if (!MakeDirectoryPath(folder_)) throw std::runtime_error("No work folder " + folder_);
  // The working copy keeps the object's own extension, so that the desktop
  // finds its handler; an ".OLE" file is opened as it is.
  const std::string copy = (fs::path(folder_) / ("object." + ExtractExtNoDot(file))).string();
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
