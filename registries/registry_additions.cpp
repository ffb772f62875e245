// New members: added by name, with a slot, from a text file, and empty
// records filled up to a position.
#include "registries/registry.h"

#include <memory>
#include <stdexcept>

#include "collection/collection_view.h"
#include "foundation/clock.h"
#include "foundation/cursor.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/progress_box.h"
#include "foundation/rounding.h"
#include "platform/codepage.h"
#include "registries/registry_detail.h"

namespace kv {

namespace fs = std::filesystem;
using namespace registry_detail;

// ---------------------------------------------------------------- adding

int32_t TRegistry::AddItem(const std::string& rawName, int32_t user) { return AddNamed(rawName, user, true); }

int32_t TRegistry::AddUsedItem(const std::string& rawName, int32_t user,
                               const std::function<void(int32_t position)>& beforeUse) {
  return AddNamed(rawName, user, true, &beforeUse);
}

int32_t TRegistry::AddNamed(const std::string& rawName, int32_t user, bool reuse,
                            const std::function<void(int32_t)>* beforeUse) {
  // Looked up as it will be stored, so that a reused member is the one of
  // this stored name and a new one takes its place in the name order.
  const std::string name = StoredMemberName(rawName);
  if (name.empty()) return 0;
  const int saved = current_;
  if (current_ != 0) {
    ShowError("SubsetNo<>0 at AddItem");
    SetSubset(0);  // a new member belongs in the name index, not the subset
  }
  int32_t result = 0;
  try {
    TFilesBracket files(*this);
    int32_t index = 0;
    const std::string stored = Utf8ToStored(name);
    bool found = FindIndex(stored, index);
    if (!found && stored != name) {
      int32_t utf8Index = 0;
      if (FindIndex(name, utf8Index)) {
        found = true;
        index = utf8Index;
      }
    }
    if (found && reuse) {
      result = PositionAtIndex(index);
      if (user != 0 && beforeUse && result > 0) (*beforeUse)(result);
      if (user != 0) AddMemberUser(result, user);
    } else {
      result = InsertMember(index, name, user, beforeUse);
    }
  } catch (const std::exception& e) {
    WriteFailed("Cannot add item " + name, e);
    result = 0;
  }
  if (saved != current_ && saved != 255) SetSubset(saved);
  return result;
}

int32_t TRegistry::InsertNewMember(int32_t index, const std::string& name, int32_t user) {
  return InsertMember(index, name, user, nullptr);
}

int32_t TRegistry::InsertMember(int32_t index, const std::string& name, int32_t user,
                                const std::function<void(int32_t)>* beforeUse) {
  // Below full access the name could not be written: refuse the whole
  // addition rather than leave an index entry without a text.
  if (!FullAccess()) {
    TellRefused("Cannot add a member to the " + RegistryKindName(kind_) + " registry", std::string(kCrlf) + "Member=" + MemberTitleLine(name));
    return 0;
  }
  if (current_ != 0) ShowError("SubsetNo<>0 at AddItem");
  try {
    TFilesBracket files(*this);
    auto& list = CurrentList();
    if (index < 1) index = 1;
    if (index > list.Size() + 1) index = list.Size() + 1;
    const int32_t position = AllocatePosition();
    if (position <= 0) return 0;
    TRegistryMemberRecord r{};
    const std::string stored = TrimMemberName(Utf8ToStored(name));
    // The member's position is in the name index's journal before the
    // member is written: a crash after the record leaves a journal that the
    // next opening replays.
    NoteIndexChange(position);
    MarkSubsetChanged(current_);
    AppendEntry(position, stored, r);
    // The new member's first user goes into the record before it is written,
    // after whoever notes the use has noted it.
    if (user != 0 && beforeUse) (*beforeUse)(position);
    if (user != 0) CountUser(r, user);
    WriteRecord(position, r);
    list.Insert(index - 1, position);
    names_.Keep(position, StoredMemberName(stored));
    if (kind_ == rkText && lexicon_ && CompileLexicon)
      if (auto* lex = dynamic_cast<ILexiconRegistry*>(lexicon_)) lex->AddWords(name, position);
    return position;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot add new registry member", e);
    return 0;
  }
}

int32_t TRegistry::AllocatePosition() {
  try {
    TFilesBracket files(*this);
    const int32_t n = static_cast<int32_t>(memFile_.Size() / kRecordSize);
    if (n == 0) return 1;
    if (recoveryCopy_) return n + 1;
    // Where no record can be free the new member goes at the end without a
    // look: the probes below would read ten records to find nothing.
    if (NoFreeRecord()) return n + 1;
    // A few additions read their candidates one by one; a long run of them
    // (a batch) reads the whole member file once instead.
    constexpr int32_t kProbingAllocations = 64;
    if (!freeKnown_ && ++probingAllocations_ > kProbingAllocations) MapFreeRecords();
    for (int i = 0; i < 10; ++i) {
      const int32_t candidate = static_cast<int32_t>(RoundHalfEven(RandomReal() * (n - 1))) + 1;
      if (IsFreeRecord(candidate)) return candidate;
    }
    return n + 1;
  } catch (const std::exception&) {
    ReportAccessError("Cannot allocate new registry position");
    return 0;
  }
}

bool TRegistry::NoFreeRecord() {
  if (freeKnown_) return freeCount_ == 0;
  // A record holds a name, a merger, or nothing: as many members in the
  // name index as records leaves none free. A damaged index that lists a
  // free record only makes a new member go at the end.
  return NameIndex().Size() >= highest_;
}

void TRegistry::MakeNameUnique(std::string& name) {
  name = TrimMemberName(name);
  int32_t position = 0;
  while (FindMember(name, position)) name += static_cast<char>(33 + Random(94));
}

bool TRegistry::AskUniqueName(std::string& name, bool ask) {
  std::string n = TrimMemberName(name);
  if (ask && !UnattendedRegistryAdd) {
    if (!MessageBoxSeam->InputQuery("New registry member name", "Unique name:", n)) return false;
    n = TrimMemberName(n);
  }
  MakeNameUnique(n);
  name = n;
  return true;
}

int32_t TRegistry::AddObjectMember(const std::string& name, int32_t slot) {
  if (TrimMemberName(name).empty()) return 0;
  try {
    TFilesBracket files(*this);
    int32_t p = AddNewMember(name);
    if (p == 0) return 0;
    TRegistryMemberRecord r;
    ReadRecord(p, r);
    r.Slot = slot;
    WriteRecord(p, r);
    return p;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot add new item object", e);
    return 0;
  }
}

int32_t TRegistry::AddMemberWithNewSlot(const std::string& name) {
  try {
    const int32_t slot = CollectionViewSeam->AllocateSlot();
    return AddObjectMember(name, slot);
  } catch (const std::exception&) {
    ShowError("Error adding new slot: " + name);
    return 0;
  }
}

void TRegistry::AppendEmptyMember() {
  try {
    TFilesBracket files(*this);
    TRegistryMemberRecord r{};
    WriteRecord(static_cast<int32_t>(memFile_.Size() / kRecordSize) + 1, r);
    highest_ = static_cast<int32_t>(memFile_.Size() / kRecordSize);
  } catch (const std::exception& e) {
    WriteFailed("Cannot add empty registry member", e);
  }
}

bool TRegistry::FillUpToPosition(int32_t position) {
  if (highest_ >= position) return true;
  try {
    SetWaitCursor();
    TFilesBracket files(*this);
    const int32_t needed = position - highest_;
    std::unique_ptr<TProgressBox> box;
    if (needed > 50) {
      box = std::make_unique<TProgressBox>();
      box->Start("Filling out the registry", needed);
    }
    for (int32_t done = 0; highest_ < position; ++done) {
      if (box && done % 10 == 0) box->ShowDone(done);
      const int32_t before = highest_;
      AppendEmptyMember();
      if (highest_ == before) break;  // the append failed, reported: not tried again without end
    }
    SetArrowCursor();
    return highest_ == position;
  } catch (const std::exception&) {
    SetArrowCursor();
    ShowError("Cannot fill out translation registry up to position " + std::to_string(position));
    return false;
  }
}

int32_t TRegistry::AddTextFromFile(const std::string& fileName, int64_t offset, int32_t length) {
  try {
    if (length < 6) throw std::runtime_error("entry shorter than its terminator");
    TRegistryFile f;
    f.Open(fileName, false, false);
    // Checked before anything is allocated: a damaged length must not ask
    // for more than the file holds.
    const int64_t start = offset > 0 ? offset - 1 : 0;
    if (start > f.Size() || length - 6 > f.Size() - start)
      throw std::runtime_error("the text runs past the end of the file");
    std::string text(static_cast<size_t>(length - 6), '\0');
    f.Read(start, text.data(), text.size());
    return AddMember(StoredToUtf8(text));
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot import from text file: " + fileName, e);
    return 0;
  }
}

int32_t TRegistry::AddHTMLMember(const std::string&) {
  ShowError("Error saving HTML text");
  return 0;
}

}  // namespace kv
