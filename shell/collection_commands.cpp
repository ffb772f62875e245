/*
 * Opens, closes, creates and deletes collections for the main window and keeps the recent list and
 * the ini file's record of the collection in use in step with that. Every opening goes through
 * TryOpen, which first closes the open collection and ends in AfterOpening. While a collection is
 * open it is off the recent list and named in the termination record; CloseCollection reverses
 * both. When an opening fails, OpenFailed drops the path and the next recent collection is tried.
 */
#include "shell/collection_commands.h"

#include <filesystem>

#include "collection/contents_services.h"
#include "collection/database.h"
#include "foundation/cursor.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/message_box.h"
#include "foundation/message_bus.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "shell/collection_files.h"
#include "shell/collection_password.h"
#include "shell/main_window_view.h"
#include "shell/program_settings.h"
#include "foundation/file_selection.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

bool HasKnoExtension(const fs::path& p) { return UpperCaseAscii(p.extension().string()) == ".KNO"; }

// A collection path without its .kno extension, absolute and normalised.
std::string BaseOf(const std::string& path) {
  fs::path p(path);
  // Only .kno is taken off, so other dots in the name survive: bio.v2.kno gives bio.v2.
  if (HasKnoExtension(p)) p = p.parent_path() / p.stem();
  std::error_code ec;
  return fs::absolute(p, ec).lexically_normal().string();
}

// The existing collection file of a path given with or without extension.
fs::path ExistingKnoFile(const std::string& path) {
  fs::path p(path);
  // Appends to the name instead of replacing an extension, so that bio.v2 keeps its .v2.
  if (!HasKnoExtension(p)) p += NewCollectionExtension;
  return ResolveCaseInsensitive(p);
}

// The key of the termination record that names the collection in use; it
// is cleared when the collection closes in order.
constexpr const char* TerminationSection = "Termination";
constexpr const char* InUseKey = "Collection";

}  // namespace

std::string GetDefaultCollectionName() { return (UserProgramDataFolder() / "systems" / "noname").string(); }

// Compares the paths without extension and after normalising them as text; links are not followed.
// An empty path equals nothing, not even another empty one.
bool SameCollection(const std::string& a, const std::string& b) {
  return !a.empty() && !b.empty() && SameTextAscii(BaseOf(a), BaseOf(b));
}

// The guard in front of every folder deletion here: a folder passes only if it is empty or its
// info subfolder holds one of the known data files. Links are refused at both levels.
bool IsCollectionFolder(const std::string& folder) {
  std::error_code ec;
  const fs::path f(folder);
  if (fs::is_symlink(f, ec) || !fs::is_directory(f, ec)) return false;
  if (fs::is_empty(f, ec)) return true;
  const fs::path info = ResolveCaseInsensitive(f / "info");
  if (fs::is_symlink(info, ec) || !fs::is_directory(info, ec)) return false;
  // One of the files is enough, so a collection that has lost some of them is still recognised.
  for (const char* file : {"elinfo.dat", "contents.dat", "compon.dat"})
    if (fs::is_regular_file(ResolveCaseInsensitive(info / file), ec)) return true;
  return false;
}

TCollectionCommands::TCollectionCommands(TDatabase& db, TProgramIni& ini, IMainWindowView& view)
    : db_(db), ini_(ini), view_(view) {}

// ---- opening ----------------------------------------------------------------------------

bool TCollectionCommands::OpenCollection(std::string& path, bool checkFiles) {
  // True does not mean that path was opened: it is also returned after a failure that led to
  // another collection, or to none. Callers that need this very collection must compare
  // afterwards, as CreateCollection does. False means it was open already or an exception was
  // reported.
  try {
    if (db_.CollectionOpen && SameCollection(path, db_.KnoPath())) return false;
    if (TryOpen(path, checkFiles)) return true;
    if (OpenFailed(path)) OpenLastCollection();
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error opening a new collection " + path, e);
    return false;
  }
}

void TCollectionCommands::OpenLastCollection() {
  // Accepts every entry of the list and falls back on the default collection at the end.
  OpenRecentCollection([](const std::string&) { return true; }, true);
}

void TCollectionCommands::OpenRecentCollection(const std::function<bool(const std::string&)>& eligible,
                                               bool withDefault) {
  // Each recent collection once: a recent list that cannot change
  // (read-only settings) must not make this loop for ever.
  std::vector<std::string> tried;
  auto wasTried = [&tried](const std::string& p) {
    // The plain comparison comes first because SameCollection goes by the worked-out base path and
    // refuses empty ones.
    for (const auto& t : tried)
      if (t == p || SameCollection(t, p)) return true;
    return false;
  };
  // Ends when a collection is open, when no untried entry is left, or when OpenFailed says to
  // stop. The list is read again on each round because a failed opening changes it.
  while (!db_.CollectionOpen) {
    std::string next;
    for (const std::string& entry : ReadPickList(ini_.Ini()))
      if (!entry.empty() && !wasTried(entry) && eligible(entry)) {
        next = entry;
        break;
      }
    if (next.empty()) {
      if (!withDefault) return;
      // The default comes last and is tried once only.
      next = GetDefaultCollectionName();
      if (wasTried(next)) return;
    }
    tried.push_back(next);
    // TryOpen may change the path it is given, while the list of tried entries must keep the entry
    // as it was listed.
    std::string path = next;
    if (TryOpen(path, true)) return;
    if (!OpenFailed(path)) return;
  }
}

// A name still in the record means the last run did not close its collection in order. As an open
// collection is off the recent list, it would be missing there, so it is put back.
void TCollectionCommands::ListCollectionLeftOpen() {
  const std::string leftOpen = ini_.Ini().ReadString(TerminationSection, InUseKey, "");
  if (leftOpen.empty()) return;
  AddToPickList(ini_.Ini(), ini_.ReadOnly(), leftOpen);
  view_.UpdateFileMenu();
}

bool TCollectionCommands::TryOpen(std::string& path, bool checkFiles) {
  // The open collection is closed before the password is asked, so a refused password leaves none
  // open.
  if (db_.CollectionOpen) CloseCollection();
  // The password is asked before anything of the collection is read or
  // written.
  TStoredPassword asked;
  if (!path.empty()) {
    asked = ReadStoredPassword(path);
    if (!AskPassword(BaseOf(path), asked)) return false;
  }
  std::error_code ec;
  // Has to be found out before the database opens the path, since that may create the file.
  const bool existed = !path.empty() && fs::exists(ExistingKnoFile(path), ec);
  db_.OpenCollection(path, checkFiles);
  if (!db_.CollectionOpen) return false;
  // A collection made by this opening carries its name on its root, as one
  // made by File : New collection does.
  if (!existed && db_.GetTitle(1) <= 0) ShellSeam->SetElementTitle(1, db_.CollectionName);
  // The collection object may have settled on another file than the one
  // asked about (a guessed or created path).
  if (CollectionHasPassword(db_) && !(asked.Marked && SameCollection(path, db_.KnoPath())) &&
      !AskPassword(db_.CollectionPath, StoredPasswordOf(db_))) {
    // Reached when the collection has a password, the question above did not cover this very file,
    // and the password asked for now was refused.
    CollectionAccess = amReadOnly;  // nothing is written on the way out
    // The database is closed directly: AfterOpening has not run, so there is no window, recent
    // list or termination record to undo.
    db_.CloseCollection();
    return false;
  }
  AfterOpening();
  return true;
}

// Tells the caller whether to go on with other collections. For the default collection it answers
// false, after offering to quit.
bool TCollectionCommands::OpenFailed(const std::string& path) {
  if (SameCollection(path, GetDefaultCollectionName())) {
    if (AskYesNoCancel("Cannot open default collection\r\nCollection: " + path + "\r\n" + "Quit Kelvandor?") == mrYes)
      ShellSeam->HaltProgram();
    // Trying the default again and again would ask again and again.
    return false;
  }
  // The failed path is put on top of the list and the top entry is then removed, so the path is
  // gone before the next try.
  AddToPickList(ini_.Ini(), ini_.ReadOnly(), path);
  RemoveFirstFromPickList(ini_.Ini(), ini_.ReadOnly());
  view_.UpdateFileMenu();
  return true;
}

void TCollectionCommands::AfterOpening() {
  const std::string base = db_.CollectionPath;
  // Adding and then removing the top entry takes the collection off the list for as long as it is
  // open; closing adds it again.
  AddToPickList(ini_.Ini(), ini_.ReadOnly(), base);
  RemoveFirstFromPickList(ini_.Ini(), ini_.ReadOnly());
  view_.ShowCollection();
  ApplyAccessMode();
  PostUserMessage(TWindowId::MainWindow, UM_CollectionOpened);
  // Names the collection in use whenever the program breaks off.
  WriteCollectionInUse(base);
  view_.UpdateFileMenu();
  if (db_.IsKnoFileReadOnly())
    ShowInformation("This collection can only be read:\r\n" + db_.KnoPath() +
                    "\r\nNothing you change in it will be saved");
}

void TCollectionCommands::WriteCollectionInUse(const std::string& base) {
  // Read-only settings leave the record as it stands.
  if (ini_.ReadOnly()) return;
  try {
    // An empty base marks an orderly close and removes the key.
    if (base.empty())
      ini_.Ini().DeleteKey(TerminationSection, InUseKey);
    else
      ini_.Ini().WriteString(TerminationSection, InUseKey, base);
    // Written out at once, so that the record is there even if the program breaks off later.
    ini_.Ini().UpdateFile();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write to kelvandor.ini", e);
  }
}

void TCollectionCommands::ApplyAccessMode() {
  try {
    // Access is only narrowed here: a writable collection leaves CollectionAccess as it was.
    if (db_.CollectionOpen && db_.IsKnoFileReadOnly()) CollectionAccess = amReadOnly;
    view_.CloseChildWindows();
    view_.ApplyAccess();
    ElementWindowSeam->ApplyAccess();
    ContentsSeam->ApplyContentsAccess();
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting access mode for main window", e);
  }
}

// ---- closing --------------------------------------------------------------------------------

void TCollectionCommands::CloseCollection() {
  // The order matters from here on. The shown element goes into the history and the layout is
  // saved while the windows still have them, then the windows let go of the collection, and only
  // then does the database close.
  if (!db_.CollectionOpen) return;
  // Copied because the path is needed after the database has closed.
  const std::string base = db_.CollectionPath;
  try {
    IElementWindowServices& window = *ElementWindowSeam;
    const int32_t shown = window.ElementNo();
    if (shown != 0) window.AddToHistory(shown);
    view_.SaveLayout("Last used");
    view_.CloseChildWindows();
    window.DeactivateElement();
    window.EmptyWindow();
    // An optional hook, called while the database is still open.
    if (BeforeClosing) BeforeClosing();
    db_.CloseCollection();
    view_.ShowCollection();
    AddToPickList(ini_.Ini(), ini_.ReadOnly(), base);
    WriteCollectionInUse({});
    view_.UpdateFileMenu();
  } catch (const std::exception&) {
    // Whatever step failed, the database is closed, the collection returns to the recent list and
    // the record is cleared, so that the next start does not take it for one left open.
    db_.CloseCollection();
    AddToPickList(ini_.Ini(), ini_.ReadOnly(), base);
    WriteCollectionInUse({});
    view_.UpdateFileMenu();
    ShowError("Error closing database " + base);
  }
}

// ---- the File menu ------------------------------------------------------------------------------

void TCollectionCommands::ChooseFromPickList(int position) {
  // Positions count from 1, as the array index below shows.
  if (position < 1 || position > PickListSize) {
    ShowError("Result=nil at SystemMenuItem");
    return;
  }
  std::string path = ReadPickList(ini_.Ini())[position - 1];
  if (path.empty()) return;
  std::error_code ec;
  if (!fs::is_regular_file(ExistingKnoFile(path), ec)) {
    const std::string named = ResolveCaseInsensitive(path).string();
    const std::string match = ResolveToFirstFile(named);
    // Only a plain yes substitutes the match; after any other answer the chosen path itself goes
    // on to be opened.
    if (!match.empty() && fs::is_regular_file(match, ec) &&
        AskYesNoCancel("The selected collection does not exist\r\nDo you want to use the nearest match?\r\n\r\n"
                       "Substituting: \r\n" + path + ".kno" + "\r\n\r\n" + "With: " + "\r\n" + match) == mrYes)
      path = match;
  }
  OpenCollection(path, true);
}

void TCollectionCommands::OpenFromBrowser() {
  std::string path = BrowseForFile(FolderAboveOpenCollection(), ksCollection);
  std::error_code ec;
  if (!path.empty() && fs::is_regular_file(path, ec)) OpenCollection(path, true);
}

// The folder in which file dialogs start: the one around the open collection, or around the
// default one when none is open.
std::string TCollectionCommands::FolderAboveOpenCollection() const {
  if (db_.CollectionOpen) return fs::path(db_.CollectionPath).parent_path().string();
  return fs::path(GetDefaultCollectionName()).parent_path().string();
}

// Returns an empty string when nothing was chosen, a question was not answered with yes, or an
// error was reported. It deletes nothing itself: the answers only permit the caller to do so.
std::string TCollectionCommands::AskCollectionFileName(const std::string& folder, const std::string& defaultName,
                                                       bool allowCurrent) {
  try {
    const std::string start = folder.empty() ? FolderAboveOpenCollection() : folder;
    std::string chosen = BrowseForNewFile(start, defaultName, ksCollection);
    if (chosen.empty()) return {};
    fs::path file(chosen);
    // Any other extension is replaced, so notes.txt becomes notes with the extension of new
    // collections.
    if (!HasKnoExtension(file)) file.replace_extension(NewCollectionExtension);
    chosen = file.string();
    if (!allowCurrent && db_.CollectionOpen && SameCollection(chosen, db_.KnoPath())) {
      ShowInformation("Cannot use current collection\r\n" + chosen);
      return {};
    }
    std::error_code ec;
    const fs::path existing = ExistingKnoFile(chosen);
    if (fs::exists(existing, ec)) {
      // Overwriting takes two confirmations, and the second has No as its default.
      if (!ConfirmOverwrite(existing.string()) || AskYesNoCancelDefaultNo("Sure?") != mrYes) return {};
      // Goes on with the name as it is spelled on disk.
      chosen = existing.string();
    } else if (const fs::path folder = ResolveCaseInsensitive(BaseOf(chosen));
               IsCollectionFolder(folder.string()) && !fs::is_empty(folder, ec)) {
      // The collection file is gone but its folder still holds a
      // collection's files, which the new collection would replace.
      if (AskYesNoCancel("Are you sure you want to delete this folder:\r\n" + folder.string()) != mrYes) return {};
    }
    return chosen;
  } catch (const std::exception& e) {
    ShowExceptionError("Error determining new collection path", e);
    return {};
  }
}

void TCollectionCommands::NewCollection() {
  view_.SaveLayout("Last used");
  // The open collection may be chosen too, as it is closed before its files are deleted.
  const std::string path = AskCollectionFileName("", "noname", true);
  if (path.empty()) return;
  CloseCollection();
  // The overwrite was confirmed; a folder that is no collection's is still refused.
  if (!DeleteCollectionFiles(path, false)) {
    // The former collection is closed by now, so the last one is opened again rather than leaving
    // the window empty.
    OpenLastCollection();
    return;
  }
  CreateCollection(path);
}

bool TCollectionCommands::CreateCollection(const std::string& path) {
  try {
    if (!db_.CreateKnoFile(path)) {
      OpenLastCollection();
      return false;
    }
    ElementWindowSeam->SetMinimized(false);
    std::string open = path;
    // OpenCollection may have ended in another collection and still return true. Without these
    // checks the title below would be set on that collection's first element.
    if (!OpenCollection(open, false) || !db_.CollectionOpen || !SameCollection(open, path)) return false;
    ShellSeam->SetElementTitle(1, db_.CollectionName);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot create new collection: " + path, e);
    return false;
  }
}

// ---- deleting ------------------------------------------------------------------------------------

bool TCollectionCommands::DeleteCollectionFiles(const std::string& path, bool ask) {
  const std::string folder = BaseOf(path);
  // Both questions need a yes before anything is touched.
  if (ask && (AskYesNoCancel("Delete collection?\r\n" + path) != mrYes ||
              AskYesNoCancel("Are you sure you want to delete this folder:\r\n" + folder) != mrYes))
    return false;
  std::error_code ec;
  const fs::path existing = ResolveCaseInsensitive(folder);
  // Looks at the link itself and not its target, so a link passes on to be removed as a link. The
  // refusal comes before the open collection is closed, which leaves it open.
  if (fs::exists(fs::symlink_status(existing, ec)) && !fs::is_symlink(existing, ec) && !IsCollectionFolder(existing)) {
    ShowError("Cannot delete a folder that does not hold a collection:\r\n" + existing.string());
    return false;
  }
  // The collection must let go of its files before they are removed. It also means that
  // DeleteOpenCollection finds none open after a deletion.
  if (db_.CollectionOpen && SameCollection(path, db_.KnoPath())) CloseCollection();
  TWaitCursor wait;
  // A link in the collection's place goes as a link; nothing it points to.
  if (fs::is_symlink(existing, ec))
    fs::remove(existing, ec);
  else if (fs::exists(existing, ec))
    DeleteDirectoryTree(existing.string(), false);
  const fs::path kno = ExistingKnoFile(path);
  if (fs::is_regular_file(fs::symlink_status(kno, ec)) || fs::is_symlink(kno, ec)) fs::remove(kno, ec);
  return true;
}

void TCollectionCommands::DeleteOpenCollection() {
  if (!db_.CollectionOpen) return;
  // Path and name are copied, because the closing inside DeleteCollectionFiles comes before their
  // last use.
  const std::string path = db_.KnoPath();
  const std::string name = db_.CollectionName;
  ElementWindowSeam->DeactivateElement();
  // Stops when the deletion was declined or refused, or when the collection is still open.
  if (!DeleteCollectionFiles(path, true) || db_.CollectionOpen) return;
  // Closing put the deleted collection on top of the recent list. Its
  // backups leave the list too, so that no later start opens one of them as
  // the working collection.
  RemoveFirstFromPickList(ini_.Ini(), ini_.ReadOnly());
  RemoveFromPickList(ini_.Ini(), ini_.ReadOnly(), [&name](const std::string& entry) { return IsBackupOf(entry, name); });
  view_.UpdateFileMenu();
  // A backup of the deleted collection is no working collection: edits made
  // in it unawares would change the backup. Nor is a collection that is
  // gone, which opening would make anew.
  OpenRecentCollection(
      [&name](const std::string& entry) {
        // The file must exist and must not be a backup of the deleted collection. The default
        // collection is not tried either, so the program may end up with none open.
        std::error_code ec;
        return fs::is_regular_file(ExistingKnoFile(entry), ec) && !IsBackupOf(entry, name);
      },
      false);
  const std::string deleted = "Collection deleted:\r\n" + path + "\r\n\r\n";
  if (db_.CollectionOpen)
    ShowInformation(deleted + "Open now:\r\n" + db_.KnoPath());
  else
    ShowInformation(deleted + "No collection is open now\r\n" +
                    "Use File > Open collection or File > New collection");
}

}  // namespace kv
