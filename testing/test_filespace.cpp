/*
 * Turns slot numbers into paths below the root and hands out slots from Last and Empty, which
 * tests can set directly. Base gives a slot's path without extension; File adds the extension, and
 * the searches for a slot's files add a wildcard. The disk is consulted only to find existing
 * files, not to learn which slots are taken.
 */
#include "testing/test_filespace.h"

#include <stdexcept>

#include "foundation/file_ops.h"
#include "foundation/path_texts.h"
#include "foundation/text_utils.h"

namespace kv::testing {

namespace fs = std::filesystem;

TTestFilespace::TTestFilespace(fs::path root) : root_(std::move(root)) {}

fs::path TTestFilespace::Base(int32_t slot, bool secondary) const {
  fs::path folder = root_ / (secondary ? "secondary" : "elements");
  // Slot 10 is elements/10, slot 11 is elements/1/11 and slot 57 is elements/5/57.
  if (slot > 10) folder /= std::to_string(slot / 10);
  return folder / std::to_string(slot);
}

fs::path TTestFilespace::File(int32_t slot, const std::string& extension, bool secondary) const {
  fs::path p = Base(slot, secondary);
  if (!extension.empty()) p += "." + extension;
  return p;
}

std::string TTestFilespace::GetFilespacePath(int32_t slot, const std::string& extension, int mode) {
  if (slot <= 0) return {};
  const std::string primary = File(slot, extension).string();
  if (mode == 3) return File(slot, extension, true).string();
  if (mode != 2) return primary;
  const std::string secondary = File(slot, extension, true).string();
  // Mode 2 looks for an existing file, the primary filespace before the secondary and in each the
  // file itself before a .lnk of the same name. When none exists, the path returned is where a new
  // file would go.
  for (const std::string& candidate : {primary, RemoveFileExt(primary) + ".lnk", secondary,
                                       RemoveFileExt(secondary) + ".lnk"})
    if (FileExistsPlain(candidate)) return candidate;
  return secondary_ ? secondary : primary;
}

int32_t TTestFilespace::AllocateSlot() {
  if (!Empty.empty()) {
    // The highest empty slot goes first: with 3 and 7 empty, 7 is given out and Last stays as it
    // is.
    const int32_t slot = *Empty.rbegin();
    Empty.erase(slot);
    return slot;
  }
  return ++Last;
}

void TTestFilespace::MakeSlotFolder(int32_t slot) { fs::create_directories(Base(slot, false).parent_path()); }

int32_t TTestFilespace::CopyToFilespace(const std::string& source, int32_t slot) {
  if (slot == 0) slot = AllocateSlot();
  std::string ext = LowerCaseAscii(ExtractExtNoDot(source));
  // Long extensions are shortened, so photo.JPEG copied to slot 12 becomes elements/1/12.jpg.
  if (ext == "jpeg") ext = "jpg";
  if (ext == "mpeg") ext = "mpg";
  if (ext == "html") ext = "htm";
  MakeSlotFolder(slot);
  // Without an error code this throws when the copy fails; a slot allocated above is then not
  // given back.
  fs::copy_file(source, File(slot, ext), fs::copy_options::overwrite_existing);
  return slot;
}

void TTestFilespace::AddEmptySlot(int32_t slot) {
  std::vector<std::string> files;
  // A slot that still has files is left out of Empty, so it is not handed out again over them.
  if (CountFiles(Base(slot, false).string() + ".*", &files) == 0) Empty.insert(slot);
}

std::string TTestFilespace::GetSlotFileName(int32_t slot, int mode) {
  std::vector<std::string> files;
  CountFiles(Base(slot, mode == 3).string() + ".*", &files);
  for (const auto& f : files)
    if (UpperCaseAscii(ExtractExtNoDot(f)) != "PAR") return f;
  return Base(slot, mode == 3).string() + ".*";
}

std::string TTestFilespace::SlotPathFromSlot(int32_t from, int32_t to) {
  // The path is relative to the folder of the first slot: 57 to 123 gives ../12/123, 5 to 7 gives
  // just 7.
  std::string path = from > 10 ? "../" : "";
  if (to > 10) path += std::to_string(to / 10) + "/";
  return path + std::to_string(to);
}

}  // namespace kv::testing
