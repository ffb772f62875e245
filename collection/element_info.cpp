// Element records of info/elinfo.dat.
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "collection/contents_services.h"
#include "collection/database.h"
#include "collection/session_journal.h"
#include "collection/element_names.h"
#include "collection/element_state.h"
#include "collection/scheduling_services.h"
#include "collection/file_guard.h"
#include "collection/repetition_history.h"
#include "collection/scheduling_services.h"
#include "foundation/clock.h"
#include "foundation/day_numbers.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "platform/codepage.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {
// The element's record made to name a member (0: none) as its title or its
// comment, written when that changes it.
enum class TNamed { Title, Comment };
void NameFirst(TDatabase& db, int32_t element, TItemInfo& r, TNamed field, int32_t member) {
  // SetTitleText and AddComment reach this twice, from the callback of AddUsedItem and again with
  // the position the member landed on. When both positions are equal, the second call ends here
  // without another write.
  if ((field == TNamed::Title ? r.Title : r.Comment) == member) return;
  if (field == TNamed::Title)
    r.Title = member;
  else
    r.Comment = member;
  db.WriteItemInfo(element, r);
}

bool IsBlankOrBreak(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

// A title as one line: trimmed, line feeds as ".. ", no carriage returns, at
// most 90 characters.
std::string OneLineTitle(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlankOrBreak(text[b])) ++b;
  while (e > b && IsBlankOrBreak(text[e - 1])) --e;
  // A carriage return is dropped and the line feed replaced, so "A\r\nB" comes out as "A.. B".
  // Breaks at either end were trimmed above and leave no dots.
  std::string out;
  for (size_t i = b; i < e; ++i) {
    if (text[i] == '\r') continue;
    if (text[i] == '\n') out += ".. ";
    else out += text[i];
  }
  // The cut comes after the replacement, so the inserted ".. " count towards the 90, which are
  // bytes.
  if (out.size() > 90) out.resize(90);
  return out;
}
}  // namespace

void TDatabase::OpenElementInfoFile(bool& openedHere) {
  OpenNested(
      ElementInfoFile, ElementInfoOpen, openedHere, [this] { return CollectionFile("info\\elinfo.dat"); },
      [](const std::string&, const std::exception& e) { ShowFatalError("Cannot open elinfo.dat", e); });
}

void TDatabase::CloseElementInfoFile(bool openedHere) {
  CloseNested(ElementInfoFile, ElementInfoOpen, openedHere,
              [](const std::exception& e) { ShowExceptionError("Cannot close elinfo.dat", e); });
}

// Element numbers start at 1 and records at 0, so element 1 is record 0. A failed read is reported
// and answered with a made-up record of status esDeleted, so callers such as IsDeleted and
// GetTitle treat an unreadable element as a deleted one.
TItemInfo TDatabase::GetItemInfo(int32_t n) {
  try {
    TElementInfoGuard guard(*this);
    return AsCurrentRecord(ElementInfoFile.Read(static_cast<int64_t>(n) - 1));
  } catch (const std::exception& e) {
    TItemInfo r;
    InitItemInfo(r, etItem);
    r.Status = esDeleted;
    // The count serves the message alone. It has a try of its own, because the file that failed to
    // read may fail to be sized as well; the message then says 0 and still appears.
    int64_t count = 0;
    try {
      count = ElementInfoOpen ? ElementInfoFile.RecordCount()
                              : RecordCountOfFile<TItemInfo>(CollectionFile("info\\elinfo.dat"));
    } catch (...) {
    }
    ShowFatalError("Cannot read data for element #" + Num(n) + "\r\nRecords accessible=" + Num(count), e);
    return r;
  }
}

TItemInfo TDatabase::AsCurrentRecord(TItemInfo r) const {
  // While the collection has no memorized elements, a last repetition day left in a record that is
  // not memorized reads as 0. The parameter is a copy, so the file itself is not changed here.
  if (DataRecord.MemorizedElements == 0 && r.Status != esMemorized) r.LastRepetition = 0;
  return r;
}

// A failed write is reported and goes no further, so the caller does not learn of it. Methods that
// must skip their remaining steps after a failure, such as SetTitleText, call WriteItemInfo under
// their own handler instead.
void TDatabase::SetItemInfo(int32_t n, const TItemInfo& info) {
  try {
    WriteItemInfo(n, info);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write item information", e);
  }
}

void TDatabase::CreateElementInfoFile() {
  std::error_code ec;
  std::filesystem::create_directories(GetInfoFolder(), ec);
  // The error code of the creation is ignored on purpose: what counts is whether the folder exists
  // now, made here or before.
  if (!std::filesystem::is_directory(GetInfoFolder())) return;
  try {
    // A file held open is made anew through its own handle, which stays open.
    TRecordFile<TItemInfo> own;
    TRecordFile<TItemInfo>& f = ElementInfoOpen ? ElementInfoFile : own;
    f.Create(CollectionFile("info\\elinfo.dat"));
    // A new file starts with one record, the tree root as element 1. It is a dismissed topic, and
    // its ordinal is set to 0 in place of the running total that InitItemInfo fills in.
    TItemInfo root;
    InitItemInfo(root, etTopic);
    root.Status = esDismissed;
    root.Ordinal = DoubleToReal48(0);
    f.Write(0, root);
    if (!ElementInfoOpen) f.Close();
  } catch (const std::exception& e) {
    ShowFatalError("Cannot create item information file elinfo.dat", e);
  }
}

// Counts records, and a deleted element keeps its record, so this is the highest element number
// and not the number of living elements. Loops from 1 to this value have to skip the deleted ones.
// On failure the result is 0, so such loops do nothing.
int32_t TDatabase::GetElementCount() {
  try {
    if (ElementInfoOpen) return static_cast<int32_t>(ElementInfoFile.RecordCount());
    return static_cast<int32_t>(RecordCountOfFile<TItemInfo>(CollectionFile("info\\elinfo.dat")));
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot size elinfo.dat file", e);
    return 0;
  }
}

void TDatabase::InitItemInfo(TItemInfo& info, TElementType type) {
  info = TItemInfo{};
  info.ElementType = type;
  info.Status = esPending;
  info.FirstGrade = NoGrade;
  // The ordinal is the current total of elements, so TotalElements must be up to date when a
  // record is initialised.
  info.Ordinal = DoubleToReal48(DataRecord.TotalElements);
  info.ComponentPosition = -1;
  // A-Factors are stored in thousandths: 1150 is 1.15 for topics and 3000 is 3.0 for the other
  // types. GetAFactor divides by 1000.
  info.AFactor = type == etTopic ? 1150 : 3000;
  info.ForgettingIndex = DataRecord.DefaultForgettingIndex;
}

// Title -1 goes with the deleted status: GetTitle returns -1 for a deleted element, and
// GetTitleText shows the deleted text for either mark.
TItemInfo TDatabase::DeletedRecord(TElementType type) {
  TItemInfo r;
  InitItemInfo(r, type);
  r.Status = esDeleted;
  r.Title = -1;
  return r;
}

// The new element takes the number after the last record: with 7 records it becomes element 8.
// Numbers of deleted elements are not taken up again here. The guard spans the count and the
// write, so both work on the same open file.
int32_t TDatabase::AppendElementRecord(TElementType type) {
  TElementInfoGuard guard(*this);
  TItemInfo r;
  InitItemInfo(r, type);
  int32_t n = static_cast<int32_t>(ElementInfoFile.RecordCount()) + 1;
  WriteItemInfo(n, r);
  return n;
}

uint8_t TDatabase::GetStatus(int32_t n) {
  try {
    return GetItemInfo(n).Status;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot access status data for " + ElementCaption(n), e);
    // A failed read normally arrives as esDeleted, because GetItemInfo handles it. This fallback
    // is for an exception that still escapes from there.
    return esPending;
  }
}

// Element 0 stands for no element and counts as deleted; the test comes first so that record -1 is
// not read.
bool TDatabase::IsDeleted(int32_t n) { return n == 0 || GetStatus(n) == esDeleted; }

uint8_t TDatabase::GetElementType(int32_t n) {
  if (n == 0) return etNeutral;
  try {
    return GetItemInfo(n).ElementType;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot access status data for " + ElementCaption(n), e);
    return etNeutral;
  }
}

bool TDatabase::HasType(int32_t n, TElementType type) {
  try {
    return GetItemInfo(n).ElementType == type;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot access type data for " + ElementCaption(n), e);
    return false;
  }
}

bool TDatabase::IsValidElement(int32_t n) {
  if (n == 1) return true;
  // The range is checked before the status, because reading a record outside the file would raise
  // the fatal message of GetItemInfo. Element 1, the root, is accepted above without a look at the
  // file.
  return n > 0 && n <= GetElementCount() && !IsDeleted(n);
}

void TDatabase::SetItemStatus(int32_t n, TElementStatus status) {
  try {
    TElementInfoGuard guard(*this);
    TItemInfo r = ElementInfoFile.Read(static_cast<int64_t>(n) - 1);
    r.Status = status;
    WriteItemInfo(n, r);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write item status at #" + Num(n), e);
  }
}

double TDatabase::GetAFactor(int32_t n) { return GetItemInfo(n).AFactor / 1000.0; }

double TDatabase::TopicDelayRatio(const TItemInfo& info) {
  // Both factors are in thousandths, so the scale cancels out: UFactor 2300 and AFactor 1150 give
  // 2 / 20 = 0.1. An A-Factor of 0 yields 0 instead of a division by zero.
  return info.AFactor == 0 ? 0.0 : (static_cast<double>(info.UFactor) / info.AFactor) / 20.0;
}

// The result is a member of the text registry when positive, 0 for an element without a title of
// its own, and -1 for a deleted element. A failure also gives 0.
int32_t TDatabase::GetTitle(int32_t n) {
  if (n == 0) {
    ShowError("ElementNo=0 at GetTitle");
    return 0;
  }
  try {
    TItemInfo r = GetItemInfo(n);
    return r.Status == esDeleted ? -1 : r.Title;
  } catch (const std::exception& e) {
    ShowExceptionError("Error reading title for " + ElementCaption(n), e);
    return 0;
  }
}

// A kill between the two counts leaves a use too few on the new member or
// one too many on the old, which the opening after the interrupted session
// recounts (session_recovery.h).
int32_t TDatabase::CountNamedMember(IRegistry& registry, int32_t n, TNamingField field, int32_t old, int32_t member) {
  // The record must already name member, and the caller must hold the element file open, since it
  // is read here directly. AddMemberUser may change landed to another position; the record is then
  // read afresh and corrected, and the caller gets the position that holds. A member or old of 0
  // has no users to count. The callers here come only when member differs from old, so that the
  // addition and the removal concern different members.
  int32_t landed = member, user = n;
  if (member > 0) registry.AddMemberUser(landed, n);
  if (landed != member) {
    TItemInfo r = ElementInfoFile.Read(static_cast<int64_t>(n) - 1);
    switch (field) {
      case TNamingField::Title: r.Title = landed; break;
      case TNamingField::Template: r.Template = landed; break;
      case TNamingField::Comment: r.Comment = landed; break;
    }
    WriteItemInfo(n, r);
  }
  if (old > 0) registry.RemoveMemberUser(old, user);
  return landed;
}

void TDatabase::SetTitle(int32_t n, int32_t member) {
  if (n == 0) {
    ShowError("ElementNo=0 at SetTitle");
    return;
  }
  try {
    TElementInfoGuard guard(*this);
    TItemInfo r = GetItemInfo(n);
    // Nothing to change means no access check either, so setting the same title again raises no
    // complaint in a read-only collection.
    if (r.Status == esDeleted || r.Title == member) return;
    CheckWriteAccess(TWriteKind::Content);
    const int32_t old = r.Title;
    r.Title = member;
    SetItemInfo(n, r);
    if (Registries.TextRegistry) CountNamedMember(*Registries.TextRegistry, n, TNamingField::Title, old, member);
  } catch (const std::exception& e) {
    ShowExceptionError("Error writing title for " + ElementCaption(n), e);
  }
}

std::string TDatabase::GetDefaultTitle(int32_t n, const std::string& text) {
  // For example, element 5 with the text "x" gets "#5 (x)"; the root gets the collection's name.
  return n == 1 ? CollectionName : "#" + Num(n) + " (" + text + ")";
}

std::string TDatabase::GetTitleText(int32_t n) {
  if (n == 0) {
    ShowError("ElementNo=0 at GetTitle");
    return {};
  }
  try {
    TItemInfo r = GetItemInfo(n);
    if (r.Status == esDeleted || r.Title == -1) return "... (deleted) ...";
    if (r.Title > 0) {
      // GetMemberName gets a copy of the position, so the record's own field stays as it was read.
      int32_t pos = r.Title;
      std::string name;
      if (!Registries.TextRegistry) throw std::runtime_error("No text registry");
      Registries.TextRegistry->GetMemberName(pos, name);
      return OneLineTitle(name);
    }
    std::string title = GetDefaultTitle(n, ElementTypeName(r.ElementType));
    // The root takes the collection's name as its title, unless nothing may
    // be written (the collection, or a damaged text registry kept to reading:
    // each repaint would try again and report again).
    if (n == 1 && MayWrite(TWriteKind::Content) && Registries.TextRegistry && Registries.TextRegistry->WritesFiles())
      SetTitleText(1, title);
    return title;
  } catch (const std::exception& e) {
    ShowExceptionError("Error reading title for element #" + Num(n), e);
    return {};
  }
}

// Returns the member the title ended up on, or 0 on failure. There are two routes: a first title
// that reads the same in UTF-8 is added and counted in one step, while every other title is looked
// up or added, then named in the record, and last counted by CountNamedMember.
int32_t TDatabase::SetTitleText(int32_t n, const std::string& text) {
  try {
    CheckWriteAccess(TWriteKind::Content);
    TElementInfoGuard guard(*this);
    TItemInfo r = ElementInfoFile.Read(static_cast<int64_t>(n) - 1);
    // The title is reduced to one line before the lookup, so texts that differ just in outer
    // blanks or beyond the 90th byte share a member.
    const std::string title = OneLineTitle(text);
    if (!Registries.TextRegistry) throw std::runtime_error("No text registry");
    // Equal titles share one member; a title may also be stored in its UTF-8 form.
    // A title that reads the same in both forms is looked up once: the
    // addition finds the member or adds it.
    IRegistry& texts = *Registries.TextRegistry;
    const int32_t old = r.Title;
    int32_t member = 0;
    // The two forms are equal for plain ASCII. An "é" is one byte in code page 1252 and two in
    // UTF-8, so such a title needs both lookups below before it may be added; otherwise a title
    // stored in UTF-8 would get a second member.
    const std::string utf8 = Cp1252ToUtf8(title);
    if (old == 0 && utf8 == title) {
      // An element without a title (a new one) is counted by the member as
      // it is found or added, so that a new member's record is written once,
      // with its user. The element's record names the member first, as any
      // change does (member_use_recount.h): a kill before the member's
      // record leaves a position beyond the member file, which the opening
      // takes for an addition cut off.
      const int32_t landed =
          texts.AddUsedItem(title, n, [&](int32_t position) { NameFirst(*this, n, r, TNamed::Title, position); });
      // The addition may land on another position than the one announced to the callback; the
      // record is then written again with the final one.
      NameFirst(*this, n, r, TNamed::Title, landed);
      return landed;
    }
    if (utf8 == title)
      member = texts.AddMember(title);
    else if (!texts.FindMember(title, member) && !texts.FindMember(utf8, member))
      member = texts.AddMember(title);
    r.Title = member;
    // The record is written before the counting, because CountNamedMember reads it back from the
    // file if the member has to move.
    WriteItemInfo(n, r);
    if (member != old) return CountNamedMember(texts, n, TNamingField::Title, old, member);
    return member;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set element title " + Num(n), e);
    return 0;
  }
}

namespace {
// A missing registry becomes an exception, so that AddComment and SetCommentText report it through
// their own handlers and leave the record alone.
IRegistry& Comments(TCollectionRegistries& registries) {
  if (!registries.CommentRegistry) throw std::runtime_error("No comment registry");
  return *registries.CommentRegistry;
}
}  // namespace

void TDatabase::AddComment(int32_t n, const std::string& text) {
  try {
    CheckWriteAccess(TWriteKind::Content);
    TElementInfoGuard guard(*this);
    TItemInfo r = ElementInfoFile.Read(static_cast<int64_t>(n) - 1);
    IRegistry& comments = Comments(Registries);
    std::string old;
    int32_t pos = r.Comment;
    if (pos > 0) comments.GetMemberName(pos, old);
    // Text that already occurs anywhere in the comment is not added again: with "a\r\nb" stored,
    // adding "b" changes nothing. An empty text is found in every comment that is not empty.
    if (!old.empty() && old.find(text) != std::string::npos) return;
    // This is a notice and no limit: the joined text is still stored in full.
    if (old.size() + text.size() >= 256)
      ShowInformation("Comment too long:\r\n   Old: " + old + "\r\n   New: " + text);
    std::string comment = old.empty() ? text : old + "\r\n" + text;
    // The element's own member takes the longer text; a new one counts the
    // element as it is added, the record naming it first, as a new
    // element's title is.
    if (r.Comment > 0) {
      // The element is already a user of this member and its record already names it, so neither
      // the record nor the counts need a change.
      comments.RenameMember(r.Comment, comment, false);
      return;
    }
    const int32_t landed =
        comments.AddUsedItem(comment, n, [&](int32_t position) { NameFirst(*this, n, r, TNamed::Comment, position); });
    NameFirst(*this, n, r, TNamed::Comment, landed);
  } catch (const std::exception& e) {
    ShowExceptionError("Error adding comment to " + ElementCaption(n) + "\r\nComment=" + text, e);
  }
}

// An empty text removes the comment: member stays 0, the record is set to 0 and the old member
// loses this user. Any other text shares the member of an equal comment if there is one.
int32_t TDatabase::SetCommentText(int32_t n, const std::string& text) {
  try {
    CheckWriteAccess(TWriteKind::Content);
    TElementInfoGuard guard(*this);
    IRegistry& comments = Comments(Registries);
    TItemInfo r = ElementInfoFile.Read(static_cast<int64_t>(n) - 1);
    int32_t member = 0;
    if (!text.empty() && !comments.FindMember(text, member)) member = comments.AddMember(text);
    const int32_t old = r.Comment;
    if (member == old) return member;
    // The record names the new member first; a crash before the users are
    // counted leaves a count the opening after an interrupted session sets
    // right.
    r.Comment = member;
    WriteItemInfo(n, r);
    return CountNamedMember(comments, n, TNamingField::Comment, old, member);
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting the comment of " + ElementCaption(n), e);
    return 0;
  }
}

// Error handlers call this while they report another failure, so exceptions from its own lookups
// are caught here. A number outside the file gives the plain "Element #n".
std::string TDatabase::ElementCaption(int32_t n) {
  std::string caption = "Element #" + Num(n);
  try {
    if (n >= 1 && n <= GetElementCount()) {
      std::string full = ElementTypeName(GetElementType(n)) + " #" + Num(n) + ": " + GetTitleText(n);
      size_t b = 0, e = full.size();
      while (b < e && IsBlankOrBreak(full[b])) ++b;
      while (e > b && IsBlankOrBreak(full[e - 1])) --e;
      // The plain caption is given up when the full one is complete, so a failed lookup above
      // still leaves something to return. A line break "\r\n" becomes a single '|'.
      caption.clear();
      for (size_t i = b; i < e; ++i) {
        if (full[i] == '\r') caption += '|';
        else if (full[i] != '\n') caption += full[i];
      }
    }
  } catch (...) {
    ShowError("Cannot access element #" + Num(n));
  }
  return caption;
}

// ---- type changes, filter, A-Factor ---------------------------------------------

void TDatabase::MakeItem(int32_t n) { ChangeElementType(n, etItem, false, true); }
void TDatabase::MakeTask(int32_t n) { ChangeElementType(n, etTask, false, true); }

bool TDatabase::PassesFilter(int32_t n, bool countOneMore) {
  IContentsServices& contents = *ContentsSeam;
  const TFilterRecord* leech = contents.LeechFilter();
  // Without a leech filter every element passes, and its record is not read.
  if (!leech) return true;
  return contents.ElementMatchesFilter(GetItemInfo(n), *leech, countOneMore);
}

void TDatabase::ScaleAFactor(int32_t n, double factor) {
  // What is scaled is the distance above 1.01, so 1.01 stays fixed and a positive factor cannot
  // bring a higher value below it. For example, 3.0 with factor 0.5 becomes 1.99 x 0.5 + 1.01 =
  // 2.005.
  SetAFactor(n, (GetAFactor(n) - 1.01) * factor + 1.01);
}

// ---- the old title registry ---------------------------------------------------------

namespace {
// A title of the old registry as one line: line breaks as blanks, no double
// blanks, at most 90 characters.
std::string OldTitleLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    // The break is turned into a blank before the test for double blanks, so "A\r\nB" gives "A B"
    // with one blank.
    if (c == '\r' || c == '\n') c = ' ';
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  size_t b = 0, e = out.size();
  while (b < e && out[b] == ' ') ++b;
  while (e > b && out[e - 1] == ' ') --e;
  out = out.substr(b, e - b);
  if (out.size() > 90) out.resize(90);
  return out;
}
}  // namespace

// Works in two passes: the first copies the old titles into the text registry and notes where each
// one landed, the second moves the element records over to those positions. The old title files
// are deleted last, after both passes have ended without an exception.
void TDatabase::TransferTitleRegistry() {
  if (IsReadOnly()) return;
  try {
    IRegistryFactory& factory = *RegistryFactorySeam;
    std::unique_ptr<IRegistry> titles = factory.CreateRegistry(rkText, CollectionPath, "title", nullptr);
    std::unique_ptr<IRegistry> texts = factory.CreateRegistry(rkText, CollectionPath, "text", nullptr);
    const int32_t members = titles->CountMemberRecords();
    const int32_t elements = GetElementCount();
    TProgressBox box;
    box.Start("Transferring " + CollectionName + " title registry to text registry", int64_t(elements) + members);
    // Indexed by old member number, with entry 0 unused. A deleted member keeps 0, so an element
    // that named it falls back to its default title.
    std::vector<int32_t> map(static_cast<size_t>(members) + 1, 0);
    for (int32_t m = 1; m <= members; ++m) {
      if (m % 30 == 0) box.ShowDone(m);
      if (titles->IsMemberDeleted(m)) continue;
      int32_t position = m;
      std::string text;
      titles->GetMemberName(position, text);
      map[static_cast<size_t>(m)] = texts->AddMember(OldTitleLine(text));
    }
    TElementInfoGuard guard(*this);
    // Counted after the additions, so that the positions they created are within the range.
    const int32_t textSize = texts->CountMemberRecords();
    for (int32_t n = 1; n <= elements; ++n) {
      if ((members + n) % 30 == 0) box.ShowDone(int64_t(members) + n);
      TItemInfo r = ElementInfoFile.Read(n - 1);
      if (r.Status == esDeleted || r.Title <= 0) continue;
      // Numbers up to members are taken as old titles and mapped. Higher ones are taken as
      // positions in the text registry and kept if they exist there. With 100 old members and 250
      // texts, title 40 becomes map[40], 180 stays 180, and 300 becomes 0.
      int32_t member = r.Title <= members ? map[static_cast<size_t>(r.Title)] : (r.Title > textSize ? 0 : r.Title);
      if (member > 0) texts->AddMemberUser(member, n);
      r.Title = member;
      WriteItemInfo(n, r);
    }
    // Both registries are destroyed before the title files are removed, so that neither object is
    // still at work on them.
    titles.reset();
    texts.reset();
    std::error_code ec;
    const std::filesystem::path folder = CollectionFile("registry");
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      std::string name = entry.path().filename().string();
      // Names are compared in lower case, since the files may carry capitals on a file system that
      // tells them apart.
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (name.rfind("title.", 0) == 0) std::filesystem::remove(entry.path(), ec);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot transfer the title registry", e);
  }
}

// ---- repetition history and question/answer --------------------------------------

void TDatabase::ResetRepetitionHistory() {
  if (IsReadOnly()) return;
  try {
    TProgressBox box;
    const int32_t elements = GetElementCount();
    box.Start("Resetting repetition history", elements);
    EraseRepHist();
    TElementInfoGuard guard(*this);
    for (int32_t n = 1; n <= elements; ++n) {
      if (n % 200 == 0) {
        box.ShowDone(n);
        if (box.Break()) break;
      }
      TItemInfo r = ElementInfoFile.Read(n - 1);
      // Records without a history head need no write, which keeps the pass short on a large
      // collection.
      if (r.Status == esDeleted || r.HistoryHead == 0) continue;
      r.HistoryHead = 0;
      WriteItemInfo(n, r);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot reset repetition history", e);
  }
}

// ---- repetition data for the algorithm --------------------------------------------

void TDatabase::GetOptimizationData(int32_t n, TRepetitionData& rd, TRepetitionBasis basis) {
  try {
    TItemInfo r = GetItemInfo(n);
    int32_t today = GetToday();
    if (today < 1) {
      ShowError("Date before the first day:\r\nToday: " + FormatDateTime("c", Now()) + "\r\nFirst day: " +
                FormatDateTime("c", DayToDate(1)));
      // Day 1 is the smallest day used: a negative number would wrap around in the 16-bit Today
      // below, where -1 would become 65535.
      today = 1;
    }
    switch (basis) {
      case TRepetitionBasis::Stored: break;
      case TRepetitionBasis::StartedAnew:
        // The values are cleared in the local copy r, so the calculation sees an element started
        // anew while its stored record keeps its repetitions.
        if (r.Status == esMemorized || HasRepetitionValues(r)) ClearRepetitionValues(r, today);
        break;
    }
    rd.Today = static_cast<uint16_t>(today);
    rd.FirstGrade = r.FirstGrade;
    rd.Interval = r.Interval;
    rd.LastRepetition = r.LastRepetition;
    if (r.Status == esMemorized) {
      // With today 100 and the last repetition on day 90, the used interval is 10. A repetition on
      // the same day gives 0 and is raised to 1. A last repetition one day ahead is accepted
      // without a message; one further ahead is reported, and both count as 1.
      int32_t used = today - r.LastRepetition;
      if (used < -1)
        ShowError("UsedInterval<0 at GetOptimizationData\r\nToday: " + FormatDateTime("c", Now()) +
                  "\r\nLast repetition: " + DayToString(r.LastRepetition) + "\r\n" + ElementCaption(n));
      rd.UsedInterval = used <= 0 ? 1 : used;
    } else {
      rd.UsedInterval = 0;
    }
    rd.Repetitions = r.Repetitions;
    rd.Lapses = r.Lapses;
    // A forgetting index of 0 in the record means that the collection's default applies.
    rd.ForgettingIndex = r.ForgettingIndex != 0 ? r.ForgettingIndex : DataRecord.DefaultForgettingIndex;
    rd.Ordinal = Real48ToDouble(r.Ordinal);
    rd.AFactor = r.AFactor / 1000.0;
    rd.UFactor = r.UFactor / 1000.0;
    rd.HistoryHead = r.HistoryHead;
    // From here on the fields are not taken from the record; -1 marks them as not yet computed.
    rd.OptimumInterval = -1;
    rd.EstimatedFI = rd.ExpectedFI = rd.NormalizedGrade = -1.0;
    rd.RFactor = rd.NewRFactor = rd.OFactor = rd.NewOFactor = -1.0;
    rd.Cases = 0;
  } catch (const std::exception& e) {
    ShowExceptionError("Error fetching optimization data for " + ElementCaption(n), e);
  }
}

}  // namespace kv
