#pragma once
// A learning session that a crash test kills: a scripted run of grades,
// memorizations, additions (with a title, a comment and the category of
// their folder), deletions of elements and of branches, moves, dismissals,
// template changes and retitles on a collection, each completed operation
// logged as one line, and what the collection must show of a logged
// operation after any kill.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kv::testing {
class TScratchCollection;
}

namespace kv {
class TDatabase;
}

namespace kv::crash {

enum class TOperation {
  Grade,
  Memorize,
  Add,
  Delete,
  Move,
  Dismiss,
  DeleteBranch,
  ChangeTemplate,
  Retitle,
  Reschedule,
  Deleting,
  Adding,
  Rescheduling
};

// One completed operation: the element it changed and, for a move or an
// addition, the parent it was given; for a grade, the repetitions after it;
// for an element deleted with its branch, the branch's top; for a template
// change, the template; for a retitle, the number of the title (RetitleOf).
// Deleting is
// logged for each element of a branch before its deletion starts: until the
// deletion is logged, such an element may be deleted or as it was. Adding
// is logged before an addition starts (its number is not known yet).
// Reschedule moves a few due items to days ahead in one batch of schedule
// changes, as mercy and postponing do (the value: the day); Rescheduling is
// logged for each before the batch starts.
struct TCompleted {
  TOperation Operation;
  int32_t Element = 0;
  int32_t Value = 0;
};

// The collection a session starts from, built in the open collection: folders
// under the root holding pending and memorized items, the memorized ones due
// today once the clock has moved on by `daysLater`. Every element has a title
// (a few titles shared by many), every other one a comment of its own, each a
// template; each folder has a category of its own (the items of two
// folders share one), every third item a text component naming a shared
// label in a font.
struct TSeed {
  std::vector<int32_t> Folders;
  std::vector<int32_t> Pending;
  std::vector<int32_t> Due;
  static constexpr int daysLater = 4;
};
TSeed SeedCollection(TDatabase& db);

// Runs `count` operations drawn from `seed` on the open collection, writing
// one line to logFd after each completes. The same seed gives the same
// operations and the same writes.
void RunSession(TDatabase& db, const TSeed& collection, uint32_t seed, int count, int logFd);

// The operations a log holds; a torn last line is not one.
std::vector<TCompleted> ReadLog(const std::string& file);

// What the reopened collection shows against a completed operation; empty
// when the operation is there. With an addition in flight at the kill, a
// deleted element's number may have gone to the new element.
std::string CheckCompleted(TDatabase& db, const TCompleted& done, bool additionInFlight);

// The title and the comment that the session gives an element, and the
// title a retitle gives it.
std::string TitleOf(int32_t element);
std::string CommentOf(int32_t element);
std::string RetitleOf(int32_t number);

// Every registry that elements name against what names its members (the
// element records, their component data, the templates' component data):
// each live member counts the uses of the live elements and templates that
// name it and lists exactly those elements, no record names a deleted
// member, and the name index finds every live member under its name and
// holds no other; each file member's slot lies within the filespace and
// each plain text's font is a live font member. One line per fault.
std::vector<std::string> CheckRegistryUses(TDatabase& db);

// A live element as a person sees it: its title and, component by
// component, what each member it names holds (its name; a text's page, a
// picture's or a sound's file), or that the member is gone.
struct TElementContents {
  std::string Title;
  std::vector<std::string> Components;
  bool operator==(const TElementContents&) const = default;
};
// Every live element's; a slot that cannot be read is a fault.
std::map<int32_t, TElementContents> LiveElementContents(TDatabase& db, std::string& faults);
// The contents on one line.
std::string Described(const TElementContents& contents);

// Opens the collection left in `folder` with `s` and lists what is wrong
// with it, one line per fault (empty when it is whole): kDoesNotOpen alone;
// anything the opening said but information, or information that names a
// damaged file or an element left out of the knowledge tree; the
// collection's consistency, the registries' uses (above); and a live
// element outside the tree, "with component data" when it has some.
inline constexpr const char* kDoesNotOpen = "it does not open";
std::string OpeningFaults(testing::TScratchCollection& s, const std::string& folder);

// Copies a collection's files and folders from one folder into another,
// all but the program's own folder: the seed every pass of a sweep starts from.
void CopyCollectionFiles(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace kv::crash
