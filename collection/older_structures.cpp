/*
 * Turns the record files of older collections into their current layouts. Four of the converters
 * describe the job in a TRecordConversion (paths, record sizes, a callback that copies the bytes
 * of one record) and leave the file work to ConvertRecordFile. The category list is read here
 * instead and goes through the registry of the open database. The last function converts nothing:
 * where an old file and its replacement both stand, it deletes the one the format version does not
 * use.
 */
#include "collection/older_structures.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "collection/contents_record.h"
#include "collection/database.h"
#include "collection/item_info.h"
#include "collection/record_conversion.h"
#include "collection/repetition_history.h"
#include "collection/workload.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/path_texts.h"
#include "foundation/progress_box.h"
#include "foundation/queue.h"
#include "platform/codepage.h"
#include "platform/paths.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

std::string InfoFilePath(const std::string& folder, const std::string& name) {
  return ResolveCaseInsensitive(fs::path(folder) / "info" / name).string();
}

TRecordConversion Conversion(const std::string& folder, const char* from, const char* to, size_t oldSize,
                             size_t newSize, int step, const std::string& caption) {
  TRecordConversion c;
  c.From = InfoFilePath(folder, from);
  c.To = InfoFilePath(folder, to);
  c.OldSize = oldSize;
  c.NewSize = newSize;
  c.RefreshStep = step;
  c.Caption = caption;
  return c;
}

constexpr size_t OldBurdenSize = 6, OldRepsSize = 17, OldHierarchySize = 33, OldItemInfoSize = 39,
                 OptionalSize = 24, AppNodeSize = 93;
// The callbacks below write at fixed byte offsets, so a change in the size of either struct has to
// stop the build.
static_assert(sizeof(TWorkloadRecord) == 8 && sizeof(TRepetitionRecord) == 20);

}  // namespace

void UpgradeBurdenFile(const std::string& folder) {
  TRecordConversion c = Conversion(folder, "burden.dat", "workload.dat", OldBurdenSize, sizeof(TWorkloadRecord), 300,
                                   "Upgrading workload data");
  // An old day has its count in bytes 0-1 and its first element in 2-5. The element moves to 4-7,
  // which leaves 2-3 for the topics.
  c.Convert = [](const char* o, char* n, size_t) {
    std::memcpy(n, o, 2);      // items of the day
    std::memcpy(n + 4, o + 2, 4);  // first element; topics stay 0
  };
  ConvertRecordFile(c);
}

void UpgradeRepsFile(const std::string& folder) {
  TRecordConversion c = Conversion(folder, "reps.dat", "RepHist.dat", OldRepsSize, sizeof(TRepetitionRecord), 500,
                                   "Upgrading repetition history");
  // The old record is a prefix of the new one; the three bytes added at its end stay 0.
  c.Convert = [](const char* o, char* n, size_t) { std::memcpy(n, o, OldRepsSize); };
  ConvertRecordFile(c);
}

void UpgradeHierarchyFile(const std::string& folder) {
  try {
    TRecordConversion c = Conversion(folder, "hierarch.dat", "contents.dat", OldHierarchySize, ContentsRecordSize,
                                     100, "Creating file \\info\\contents.dat");
    // Only 29 of the 33 old bytes are taken over; the last four have no place in the new record.
    c.Convert = [](const char* o, char* n, size_t) { std::memcpy(n, o, 29); };
    ConvertRecordFile(c);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot create contents.dat", e);
    throw;
  }
}

void UpgradeItemInfoFile(const std::string& folder) {
  try {
    TRecordConversion c = Conversion(folder, "iteminfo.dat", "elinfo.dat", OldItemInfoSize, ItemInfoSize, 100,
                                     "Creating file \\info\\elinfo.dat");
    // The comments of the optional companion; elements beyond its end get none.
    const std::string optionalFile = InfoFilePath(folder, "optional.dat");
    // Read in step with the conversion: the callback ignores index, so it must be called once per
    // record and in file order. Without the file the stream is false from the start and no element
    // gets a comment.
    std::ifstream optional(optionalFile, std::ios::binary);
    c.Convert = [&](const char* o, char* n, size_t index) {
      std::memcpy(n, o, OldItemInfoSize);
      // The copy above has just put old byte 37 here, which is not a count of postpones.
      n[offsetof(TItemInfo, Postpones)] = 0;
      char record[OptionalSize];
      // The first read that comes up short leaves the stream failed, so later elements skip it and
      // keep 0. A companion of 48 bytes serves elements 1 and 2 only.
      if (optional && optional.read(record, OptionalSize)) std::memcpy(n + offsetof(TItemInfo, Comment), record, 4);
      // Template stays 0.
    };
    ConvertRecordFile(c);
    // Windows does not delete a file that is open in this way, so the stream is closed first. This
    // point is reached only when the conversion has not thrown; a failed deletion is ignored
    // through ec.
    optional.close();
    std::error_code ec;
    fs::remove(optionalFile, ec);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot create elinfo.dat", e);
    throw;
  }
}

void UpgradeAppNodesFile(TDatabase& db) {
  const std::string file = db.CollectionFile("info\\appnodes.dat");
  // Gives null both for an empty registry slot and for a registry of another type.
  auto* categories = dynamic_cast<ICategoryRegistry*>(db.Registries.CategoryRegistry.get());
  if (!categories) {
    // The list stays until categories can take it; the elements do not need it.
    ShowError("Cannot convert the old category list: categories are not available\r\n" + file);
    return;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open " + file);
  // The registry's files stay open for the whole list: opened and closed by
  // each addition and each user, they were opened several times a record.
  TRegistryFiles files(categories);
  char node[AppNodeSize];
  while (in.read(node, AppNodeSize)) {
    TCategoryRecord record{};
    categories->InitCategory(record);
    // The numbers start at the odd offsets 81, 85 and 89, so they are copied out, not read through
    // a pointer.
    int32_t templ, root, hook;
    std::memcpy(&templ, node + 81, 4);
    std::memcpy(&root, node + 85, 4);
    std::memcpy(&hook, node + 89, 4);
    record.Root = root;
    record.Hook = hook;
    record.ItemTemplate = templ;
    // The name is a length byte followed by up to 80 characters. The cast keeps lengths above 127
    // from turning negative, and the limit keeps the name out of the numbers that begin at byte
    // 81.
    const size_t length = std::min<size_t>(static_cast<uint8_t>(node[0]), 80);
    const std::string name = Cp1252ToUtf8(std::string_view(node + 1, length));
    // A conversion cut off earlier may have added this category already.
    int32_t member = 0;
    if (categories->FindMember(name, member) && member > 0) {
      TCategoryRecord existing{};
      int32_t position = member;
      categories->GetCategory(position, existing);
      // The name alone does not decide: a member of the same name with another root does not count
      // as this category, and the record goes on to AddCategory.
      if (existing.Root == root) continue;
    }
    member = categories->AddCategory(record, name, false);
    TQueue branch("", false);
    db.CollectDescendants(root, branch);
    TProgressBox box;
    box.Start("Category of " + db.ElementCaption(root), branch.Count());
    for (int32_t i = 1; i <= branch.Count(); ++i) {
      // A new copy for each call, so that member keeps the category's position whatever the call
      // does to its argument.
      int32_t position = member;
      categories->AddMemberUser(position, branch.GetItem(i));
      if (i % 250 == 0) box.ShowDone(i);
    }
  }
  // Closed before the deletion. An exception in the loop never gets here, so the list is still
  // there for the next opening.
  in.close();
  fs::remove(file);
}

void RemoveSupersededFiles(const std::string& folder, uint8_t version) {
  const bool newer = version > 8;
  auto both = [&](const char* current, const char* older) {
    const std::string a = InfoFilePath(folder, current), b = InfoFilePath(folder, older);
    std::error_code ec;
    // Nothing goes unless both files exist, so a file without its twin is kept at any version.
    // With both present, version 9 loses hierarch.dat and version 8 loses contents.dat.
    if (fs::exists(a, ec) && fs::exists(b, ec)) fs::remove(newer ? b : a, ec);
  };
  both("contents.dat", "hierarch.dat");
  both("elinfo.dat", "iteminfo.dat");
  // Registry indexes go stem by stem: an old index goes only where its
  // converted twin stands complete, so that no registry loses its only index.
  const fs::path registry = ResolveCaseInsensitive(fs::path(folder) / "registry");
  std::vector<std::string> iti;
  CountFiles((registry / "*.iti").string(), &iti);
  for (const std::string& oldIndex : iti) {
    const std::string stem = RemoveFileExt(oldIndex);
    const bool converted = FileExistsPlain(stem + ".inf");
    if (!converted) continue;
    // With text.iti, text.inf and font.iti, version 9 deletes text.iti and version 8 text.inf;
    // font.iti has no twin and stays.
    DeleteFileQuiet(ResolveCaseInsensitive(newer ? oldIndex : stem + ".inf").string());
  }
}

}  // namespace kv
