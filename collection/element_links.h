#pragma once
// The ties of elements to tasks of tasklists, categories and templates: the
// current tasklist and category of the open collection, and the files of a
// tasklist, whose name comes from the user.
#include <cstdint>
#include <string>

#include "collection/registry_services.h"

namespace kv {

class TComponentData;
struct TItemInfo;

// The current tasklist (tasklist registry position), the category of its
// record and the current category, with their category records kept beside
// them. The opening restores them from the collection settings.
extern int32_t CurrentTasklist;
extern int32_t TasklistCategory;
extern TCategoryRecord TasklistCategoryRecord;
extern TCategoryRecord CurrentCategoryRecord;

// The base path (no extension) of the files of the tasklist of that name in
// the collection's tasks folder. A name that is not a plain file name
// (separators, control characters, a leading dot, an empty or overlong name)
// is mapped to a safe one that keeps it apart from every other name. An
// existing file is found whatever its case, unless ownNameOnly: then only the
// file of the mapped name itself counts (see TasklistSharingFiles). Throws
// when the result would lie outside the tasks folder.
std::string TasklistFileBase(const std::string& collectionPath, const std::string& name, bool ownNameOnly = false);
// The file name the tasklist's files carry for a tasklist name.
std::string TasklistFileName(const std::string& name);
// Another live tasklist than self (a registry position; 0 for none) whose
// files would be those of name on a system that ignores letter case: its
// name, or "" when there is none. Such a name is never given, and where an
// older collection holds one, each tasklist keeps the files of its own name.
std::string TasklistSharingFiles(IRegistry& tasklists, const std::string& name, int32_t self);

std::string GetCurrentTasklistName();
std::string GetCurrentCategoryName();

// A task named in the element's parameters of an element that is no task
// is dropped (the data is marked modified).
void VerifyTaskStatus(TComponentData& data, const TItemInfo& info);

}  // namespace kv
