// The registry window's member commands: users, renaming, deleting, the
// member's file, picking a member and the link request.
#include <QString>
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "collection/database.h"
#include "foundation/clock.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/file_copy.h"
#include "foundation/file_ops.h"
#include "foundation/file_selection.h"
#include "foundation/message_box.h"
#include "foundation/shell_services.h"
#include "registries/registry.h"
#include "registries/registry_window.h"

namespace kv {

namespace fs = std::filesystem;

namespace {
// A random pick gives up after this many deleted or current members.
constexpr int RandomTries = 80;
}  // namespace

// A command that State reports as disabled does nothing, however it was triggered. The handlers
// count on this check for conditions they don't test themselves.
void TRegistryWindow::Run(TRegistryCommand command) {
  using C = TRegistryCommand;
  if (!State(command).Enabled) return;
  switch (command) {
    case C::ListElements: ListCurrentUsers(); break;
    case C::ViewElement:
      // listed_ is the row whose users are in users_. When it is another row the users are listed
      // anew, which selects the first one; otherwise the user's own choice is kept.
      if (listed_ != place_.Current) ListCurrentUsers();
      ViewUser(SelectedUser >= 0 ? SelectedUser : 0);
      break;
    case C::GoToElement:
      // Not listed yet: the newest user, the last row; listed: the row chosen.
      if (listed_ != place_.Current) {
        ListCurrentUsers();
        // With no users this gives -1, ViewUser is then asked for row 0 of an empty list, shows
        // its message and returns false, and the window stays open.
        SelectedUser = static_cast<int>(users_.size()) - 1;
        view_.ShowUsers(users_, SelectedUser);
      }
      if (ViewUser(SelectedUser >= 0 ? SelectedUser : 0)) view_.CloseWindow();
      break;
    case C::RandomPick: RandomPick(); break;
    case C::GoToPosition: AskPosition(); break;
    case C::Path: ShowPath(); break;
    case C::Clear: break;  // the window applies the Escape rules: they depend on its focus
    case C::EditText: view_.FocusEditor(); break;
    case C::OverwriteFile: OverwriteFile(); break;
    case C::Utf8Codes: ShowUtf8Codes(); break;
    case C::PhoneticChar: InsertPhoneticChar(); break;
    case C::Rename: Rename(); break;
    case C::Delete: Delete(); break;
    case C::ExportFile: ExportFile(); break;
    case C::SelectAll: MarkAll(true); break;
    case C::UnselectAll: MarkAll(false); break;
    case C::Close: view_.CloseWindow(); break;
    case C::Accept: Accept(); break;
    case C::Add: Add(); break;
    case C::Find:
      // Without a free target subset no dialog opens. The error code keeps remove from throwing,
      // and a subset file that isn't there is no error.
      if (int target = 0; TakeTargetSubset(target)) {
        // The subset a search writes goes first: an old result never
        // stands for the new one.
        registry_->UnloadMembers(target);
        std::error_code ec;
        fs::remove(registry_->GetSubsetFileName(target), ec);
        view_.OpenFindDialog(TRegistryFindMode::Search, lastFind_.Text);
      }
      break;
    case C::FindFirst: view_.OpenFindDialog(TRegistryFindMode::FindFirst, lastFind_.Text); break;
    case C::FindNext:
      // Before the first search there is no text to repeat, so the dialog asks for one. Otherwise
      // the find goes on from the current row, and the list takes the focus on a hit.
      if (lastFind_.Text.empty())
        view_.OpenFindDialog(TRegistryFindMode::FindFirst, lastFind_.Text);
      else if (FindText(lastFind_))
        view_.FocusList();
      break;
    case C::FindAndReplace: view_.OpenReplaceDialog(lastFind_.Text); break;
    case C::SortForFrequency: SortRegistry(TRegistrySortMode::Frequency); break;
    case C::SortForSize: SortRegistry(TRegistrySortMode::FileSize); break;
    case C::SortForPriority: SortRegistry(TRegistrySortMode::Priority); break;
    case C::Repair: Repair(); break;
    case C::DeleteUnused: DeleteUnused(); break;
    case C::SizeStatistics: ShowSizeStatistics(); break;
    case C::ExtractToSubset: ExtractToSubset(); break;
    case C::PreviousSubset: PreviousSubset(); break;
    case C::NextSubset: NextSubset(); break;
    case C::DeleteSubset: DeleteCurrentSubset(); break;
    case C::MatchToSubset: MatchToSubset(); break;
    case C::SelectFormat: SelectFormat(); break;
    case C::SelectUntranslated: SelectUntranslated(); break;
    case C::Play: PlayMember(CurrentPosition()); break;
    case C::ApplyFilter: ApplyFilter(); break;
    case C::ImportText: ImportText(); break;
    case C::ExportAsText: ExportAsText(); break;
    case C::InternalizeFiles: InternalizeFiles(); break;
    case C::BrowseCurrent:
    case C::Browse: BrowseCurrent(); break;
    case C::BrowseAll: BrowseSubsetUsers(); break;
    case C::EditTranslation: view_.FocusTranslation(); break;
    case C::CopyPath: CopyPath(); break;
    case C::ImportFiles: ImportFiles(); break;
    case C::AddPredefinedTemplates: AddPredefinedTemplates(); break;
    case C::GenerateElements: GenerateElements(); break;
    case C::Insert: Insert(); break;
  }
}

// Collects what State needs to decide on a command. Without a registry the subset and translation
// fields keep their defaults.
TRegistryCommandContext TRegistryWindow::Context() const {
  TRegistryCommandContext c;
  c.Kind = kind_;
  c.Access = CollectionAccess;
  c.Count = Count();
  c.Linking = Linking();
  if (registry_) {
    c.Subset = registry_->CurrentSubset();
    std::error_code ec;
    // Subset 5 has no next one, so the file test is skipped there; from subset 2 the file of
    // subset 3 is looked for. A file system error counts as not existing.
    c.NextSubsetExists = c.Subset < 5 && fs::exists(registry_->GetSubsetFileName(c.Subset + 1), ec);
    c.HasTranslations = Database && Database->Registries.Get(rkTranslation) != nullptr;
  }
  c.PhoneticRegistries = Database && Database->Registries.PhoneticRegistries != nullptr;
  return c;
}

// ---------------------------------------------------------------- users

void TRegistryWindow::ListCurrentUsers() {
  if (!CheckSelection()) return;
  try {
    users_.clear();
    registry_->ListUsers(CurrentPosition(), users_, users_.size() >= 30);
    // Set once the users have been read, this ties users_ to the row; Run compares it with the
    // current row to see whether the list still fits.
    listed_ = place_.Current;
    SelectedUser = users_.empty() ? -1 : 0;
    view_.ShowUsers(users_, SelectedUser);
    view_.FocusUsers();
    AddToHistory(TitleAt(place_.Current));
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot view member user", e);
  }
}

// Returns true when the element window shows the user's element, including when it did so already;
// GoToElement closes the registry window on that result. A row outside users_, as with an empty
// list, gets a message and false.
bool TRegistryWindow::ViewUser(int row) {
  try {
    if (row < 0 || row >= static_cast<int>(users_.size())) {
      ShowInformation("No elements associated with the member");
      return false;
    }
    const int32_t element = users_[static_cast<size_t>(row)].second;
    if (Database && Database->IsDeleted(element)) {
      ShowInformation("Element has already been deleted");
      return false;
    }
    // An element that is shown already is left alone, and a pending link request can still be
    // accepted.
    if (ElementWindowSeam->ElementNo() != element) {
      // The element window is about to show another element than the one
      // that asked for a member.
      acceptEnabled_ = false;
      ElementWindowSeam->GoToElement(element);
    }
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot view member user", e);
    return false;
  }
}

// ---------------------------------------------------------------- changes

void TRegistryWindow::Rename() {
  if (!CheckSelection()) return;
  // The member is held by its position through saving and renaming, because a rename can move it
  // to another row in the name order.
  const int32_t position = CurrentPosition();
  if (!SaveEdits()) return;
  if (registry_->AskRenameMember(position)) {
    std::string name;
    int32_t p = position;
    // AskRenameMember returns no more than success, so the new name is read back from the registry
    // to find the row again. The copy p keeps position itself out of the call.
    registry_->GetMemberName(p, name);
    ElementWindowSeam->MarkForReload(true);
    RefreshList(MemberTitleLine(name));
  }
}

void TRegistryWindow::Delete() {
  if (!CheckSelection()) return;
  const int32_t position = CurrentPosition();
  try {
    if (registry_->IsMemberDeleted(position)) {
      ShowError("This member has already been deleted");
      return;
    }
    // The count is taken in subset 0, the full list, so a current subset with a single row doesn't
    // block the deletion while other categories or tasklists exist.
    if ((kind_ == rkCategory || kind_ == rkTasklist) && registry_->SubsetCount(0) <= 1) {
      ShowError("Cannot delete the last member");
      return;
    }
    if (AskYesNo("Do you want to delete this member:\n" + registry_->DescribeMember(position)) != mrYes) return;
    // The title is read while the member still exists; RefreshList needs it to place the list
    // after the deletion.
    const std::string title = TitleAt(place_.Current);
    // The modified flag and loaded_ are cleared before the deletion, so that the refresh finds no
    // pending edit belonging to the deleted member.
    view_.SetWebModified(false);
    loaded_ = 0;
    registry_->DeleteMember(position, true);
    ElementWindowSeam->MarkForReload(true);
    RefreshList(title);
  } catch (const std::exception& e) {
    ShowExceptionError("Error delting current member", e);
  }
}

void TRegistryWindow::Add() {
  // Sends the kinds with their own way of adding to their methods; the others ask for a name. The
  // kinds are spelled out without a default, which lets a compiler warn when a new kind is not
  // handled.
  switch (kind_) {
    case rkCategory: AddCategory(); return;
    case rkTasklist: AddTasklist(); return;
    case rkPhoneticWord:
    case rkPhoneticTranscription: AddPronunciation(); return;
    case rkImage:
    case rkSound:
    case rkVideo:
    case rkScript:
    case rkProgram: ImportFiles(); return;
    case rkNone:
    case rkText:
    case rkFont:
    case rkLexicon:
    case rkTemplate:
    case rkTranslation:
    case rkComment:
    case rkOLE: break;
  }
  std::string name;
  if (AskNewMemberName("Add member", "Name:", name)) AddNamedMember(name);
}

void TRegistryWindow::AddNamedMember(const std::string& name) {
  try {
    // The member is added in subset 0 and the previous subset is back before the list is
    // refreshed.
    InSubsetZero([&] { registry_->AddMember(name); });
    ShowAddedMember(name);
  } catch (const std::exception& e) {
    ShowExceptionError("Error adding new member", e);
  }
}

// name is both the proposed text and the result. False means cancelled or blank after trimming, so
// on true the callers can rely on at least one character; AddTasklist indexes name[0] on that
// ground.
bool TRegistryWindow::AskNewMemberName(const char* caption, const char* prompt, std::string& name) {
  if (!MessageBoxSeam->InputQuery(caption, prompt, name)) return false;
  name = TrimMemberName(name);
  return !name.empty();
}

void TRegistryWindow::ShowAddedMember(const std::string& name) {
  // marks_ must cover the highest position before the list is drawn again. With a highest position
  // of 120 it gets 121 entries, so index 120 is valid; old marks stay and new entries start at 0.
  marks_.resize(static_cast<size_t>(registry_->HighestPosition()) + 1, 0);
  RefreshList(MemberTitleLine(name));
}

void TRegistryWindow::AddCategory() {
  if (AskYesNo("Do you want to create a new category in the root of contents?") != mrYes) return;
  std::string name = "New category";
  if (!AskNewMemberName("Category name", "New name", name)) return;
  try {
    CollectionViewSeam->CheckWriteAccess(TWriteKind::Content);
    auto* categories = dynamic_cast<ICategoryRegistry*>(registry_);
    if (!categories) throw std::logic_error("not a category registry");
    TCategoryRecord record{};
    categories->InitCategory(record);
    const int32_t position = categories->AddCategory(record, name, false);
    // Position 0 means that nothing was added, and the current category and the combo box stay as
    // they are.
    if (position == 0) return;
    int32_t added = position;
    // The record is read back after the addition, so the collection view gets the category as
    // stored rather than the one prepared by InitCategory.
    categories->GetCategory(added, record);
    CollectionViewSeam->SetCurrentCategory(position, record);
    ShellSeam->FillCategoryCombo();
    ShowAddedMember(name);
  } catch (const std::exception& e) {
    ShowExceptionError("Error adding a category", e);
  }
}

void TRegistryWindow::AddTasklist() {
  std::string name = "New tasklist";
  if (!AskNewMemberName("Tasklist name", "New name", name)) return;
  // Tasklist names are kept with a capital first letter and the rest lower.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  try {
    int32_t existing = 0;
    if (registry_->FindMember(name, existing) && existing != 0) {
      ShowError("Tasklist names must be unique");
      return;
    }
    if (AskYesNo("Do you want to add a new tasklist based in the current category?\nCategory=" +
                 Database->GetCategoryName(0)) != mrYes)
      return;
    CollectionViewSeam->CheckWriteAccess(TWriteKind::Content);
    Database->CreateTasklist(name);
    ShowAddedMember(name);
  } catch (const std::exception& e) {
    ShowExceptionError("Error adding a tasklist", e);
  }
}

// The view's dialog fills in both texts, and if either is empty the method ends. The list then
// goes to the word or to the transcription, whichever kind this window shows.
void TRegistryWindow::AddPronunciation() {
  std::string word, transcription;
  view_.AskPronunciation(word, transcription);
  if (word.empty() || transcription.empty()) return;
  ShowAddedMember(kind_ == rkPhoneticWord ? word : transcription);
}

// The picked character goes where the kind takes its typing: the find box for the lexicon and
// transcriptions, the editor's selection for phonetic words. Another kind reaching this point is
// reported as a bug.
void TRegistryWindow::InsertPhoneticChar() {
  const char c = view_.PickPhoneticChar();
  if (c == ' ') return;  // cancelled
  switch (kind_) {
    // The lexicon looks the character up with the word typed so far.
    case rkLexicon:
    case rkPhoneticTranscription: view_.TypeIntoFind(c); return;
    case rkPhoneticWord: view_.ReplaceEditorSelection(std::string(1, c)); return;
    case rkNone:
    case rkText:
    case rkFont:
    case rkImage:
    case rkSound:
    case rkVideo:
    case rkScript:
    case rkProgram:
    case rkTemplate:
    case rkTranslation:
    case rkComment:
    case rkOLE:
    case rkCategory:
    case rkTasklist: ReportBug("Wrong registry type in TranscrButtonClick"); return;
  }
}

// Works on the rows of the current list, from 1 to Count, and redraws once after the loop instead
// of per row.
void TRegistryWindow::MarkAll(bool marked) {
  for (int32_t i = 1; i <= Count(); ++i) SetMark(i, marked);
  view_.ShowList();
}

// ---------------------------------------------------------------- the member's file

TMemberFileStatus TRegistryWindow::CurrentMemberFile(int mode, std::string& file) {
  int32_t position = CurrentPosition();
  TMemberFileStatus status = mfsNone;
  registry_->FindMemberFile(position, mode, file, false, status);
  return status;
}

// Runs add with subset 0 current and restores the previous subset on both ways out. On an
// exception it is restored before the rethrow, so the caller's error handler already works with
// the old subset.
void TRegistryWindow::InSubsetZero(const std::function<void()>& add) {
  const int saved = registry_->CurrentSubset();
  registry_->SetSubset(0);
  try {
    add();
  } catch (...) {
    registry_->SetSubset(saved);
    throw;
  }
  registry_->SetSubset(saved);
}

void TRegistryWindow::ExportFile() {
  if (!CheckSelection()) return;
  try {
    std::string file;
    const TMemberFileStatus status = CurrentMemberFile(0, file);
    // Having no file at all and having a file that is not there are told apart, since the second
    // message can name the path.
    if (file.empty() || status == mfsNone || status == mfsNoSlot) {
      ShowError("No file associated with the selected entry");
      return;
    }
    if (status != mfsPresent) {
      ShowError("File not found:\n" + file);
      return;
    }
    std::string extension = fs::path(file).extension().string();
    // The extension comes with its dot, and ExportFileName is given it without: ".wav" becomes
    // "wav".
    if (!extension.empty()) extension.erase(0, 1);
    const std::string proposed = ExportFileName(TitleAt(place_.Current), extension);
    const std::string chosen =
        BrowseForRegistryFile((fs::path(GetDefaultFolder(kind_)) / proposed).string(), kind_, false);
    if (chosen.empty()) return;
    // The file goes into the chosen folder under a name of one part.
    const fs::path picked(chosen);
    // A path ending in a separator has an empty last part, and "." or ".." would name a folder;
    // these are refused before anything is written.
    const std::string name = picked.filename().string();
    if (name.empty() || name == "." || name == "..") throw std::runtime_error("no file name: " + chosen);
    const std::string target = (picked.parent_path() / name).string();
    if (!ConfirmOverwrite(target)) return;
    if (!CopyFileChecked(file, target)) throw std::runtime_error("cannot copy " + file);
    ShowInformation("Object saved as:\n" + target);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot export registry file", e);
  }
}

void TRegistryWindow::OverwriteFile() {
  if (!CheckSelection()) return;
  try {
    int32_t position = CurrentPosition();
    std::string file;
    // The status is not a condition for going on: a member whose file is missing can still be
    // given a new one. It later decides whether there is an old file to remove.
    const TMemberFileStatus status = CurrentMemberFile(0, file);
    const std::string picked = BrowseForRegistryFile(file, kind_, true);
    if (picked.empty()) return;
    if (!Database) throw std::runtime_error("No collection");
    int32_t slot = registry_->GetMemberSlot(position);
    // Only the slot's own file is replaced: an outside file a link names stays.
    const bool ownFile = slot > 0 && status == mfsPresent &&
                         fs::path(file).parent_path() ==
                             fs::path(registry_->WritableMemberFile(position, "x")).parent_path();
    slot = Database->CopyToFilespace(picked, slot);
    if (slot == 0) return;  // reported; the old file stays
    // The slot is stored before the lookup below, which has to find the new file rather than the
    // old one.
    registry_->SetMemberSlot(position, slot);
    if (kind_ != rkProgram) registry_->SetFormatFromFile(position, picked);
    // The old file goes once the new one is in place, unless the copy wrote
    // over it (the same extension).
    if (ownFile) {
      std::string now;
      TMemberFileStatus nowStatus = mfsNone;
      registry_->FindMemberFile(position, 0, now, false, nowStatus);
      // If the old file was 12.bmp and the new one is 12.png, the old one is deleted. If both are
      // 12.bmp, the path now holds the new content and must stay.
      if (fs::path(now) != fs::path(file)) DeleteFileQuiet(file);
    }
    // The row hasn't changed, so shown_ is reset to make ShowCurrent load the member again.
    shown_ = -1;
    ShowCurrent(place_.Current, false, false);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot overwrite member file", e);
  }
}

void TRegistryWindow::ShowPath() {
  if (!CheckSelection()) return;
  try {
    std::string file;
    const TMemberFileStatus status = CurrentMemberFile(0, file);
    std::string text;
    switch (status) {
      case mfsPresent: {
        std::error_code ec;
        text = "Object file: \n" + file + "\nSize: " + std::to_string(fs::file_size(file, ec)) + " bytes";
        break;
      }
      case mfsDeleted: text = "File deleted: \n" + file; break;
      case mfsMissing: text = "File not found: \n" + file; break;
      case mfsNone: text = "File undefined: \n" + file; break;
      case mfsNoSlot: text = "Object not associated"; break;
    }
    ShowInformation(text);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot determine member object path", e);
  }
}

// Shows decimal UTF-16 code units of the title line, separated by spaces: "Aé" gives "65 233". A
// character beyond U+FFFF takes two numbers, for example 55357 56832 for U+1F600.
void TRegistryWindow::ShowUtf8Codes() {
  if (!CheckSelection()) return;
  int32_t position = CurrentPosition();
  std::string name;
  registry_->GetMemberName(position, name);
  const QString title = QString::fromStdString(MemberTitleLine(name));
  std::string codes;
  for (const QChar c : title) codes += std::to_string(c.unicode()) + " ";
  if (!codes.empty()) codes.pop_back();
  ShowInformation(codes);
}

// ---------------------------------------------------------------- picking

void TRegistryWindow::RandomPick() {
  const int32_t n = Count();
  // With fewer than two rows there is no other member to pick.
  if (n < 2) return;
  const int32_t current = CurrentPosition();
  for (int i = 0; i < RandomTries; ++i) {
    const int32_t index = static_cast<int32_t>(Random(static_cast<uint32_t>(n))) + 1;
    const int32_t position = PositionAt(index);
    // Positions are compared, not rows, because CurrentPosition is one. If all tries hit the
    // current or a deleted member, the selection stays where it is.
    if (position != current && !registry_->IsMemberDeleted(position)) {
      ShowMembers(index, index);
      return;
    }
  }
}

void TRegistryWindow::AskPosition() {
  // The proposal must lie in the accepted range, which starts at 1, so a position below that, as
  // without a selection, is raised to 1.
  int32_t position = std::max(CurrentPosition(), 1);
  if (!GetIntValue("Input registry member position", position, 1, registry_->HighestPosition())) return;
  if (registry_->IsMemberDeleted(position)) {
    ShowInformation("Member #" + std::to_string(position) + " has been deleted");
    return;
  }
  GoToPosition(position);
}

// ---------------------------------------------------------------- link mode

void TRegistryWindow::BeginLink(const TLinkRequest& request) {
  link_ = request;
  // The status is set here whatever the caller filled in, because Accept refuses an inactive link.
  // A Preset above 0 is the member linked so far, and the list goes to it.
  link_.Status = TLinkStatus::Active;
  acceptEnabled_ = true;
  if (request.Preset > 0) GoToPosition(request.Preset);
}

// Hands the current member to whoever asked: the request's Requester if it has one, otherwise the
// element window. The link is ended and the window closed after that has worked; on an exception
// the request stays active, so another member can be tried.
void TRegistryWindow::Accept() {
  if (!CheckSelection()) return;
  if (link_.Status == TLinkStatus::Inactive) {
    ReportBug("LinkStatus=lsInactive at TRegistryForm.LinkClick");
    acceptEnabled_ = false;
    return;
  }
  const int32_t member = CurrentPosition();
  try {
    if (link_.Requester) {
      link_.Requester->MemberAccepted(link_, member);
    } else {
      AcceptForElementWindow(member);
    }
  } catch (const std::exception& e) {
    std::string stem = registry_->Name();
    if (!stem.empty()) stem[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(stem[0])));
    ShowExceptionError("Error trying to link a " + stem + " registry member", e);
    return;
  }
  EndLink();
  acceptEnabled_ = false;
  view_.CloseWindow();
}

void TRegistryWindow::AcceptForElementWindow(int32_t member) {
  if (!LinkTarget) throw std::runtime_error("no window takes the member");
  // Codes whose requester is the element window: it must still show the
  // element that asked, or it goes back to it first.
  const uint8_t code = link_.Request;
  if ((code == 4 || code == 5 || code == 7 || code == 11 || code == 12 || code == 13) && link_.Context != 0 &&
      LinkTarget->ShownElement() != link_.Context) {
    // The user is told and not asked: the element window returns to the requesting element, and
    // the linking below goes on there.
    ShowInformation("The linking element has changed:\nExpected: " + LinkTarget->ElementCaption(link_.Context) +
                    "\nFound:    " + LinkTarget->ElementCaption(LinkTarget->ShownElement()));
    LinkTarget->GoToElement(link_.Context);
  }
  // Accepting the member that is linked already changes nothing.
  if (!((code == 4 || code == 5 || code == 7) && member == link_.Preset)) LinkTarget->LinkMember(link_, kind_, member);
}

}  // namespace kv
