#pragma once
// Which collection is open: opening (with its password), falling back on the
// recent collections when an opening fails, closing with the windows that
// depend on the collection, creating and deleting. The collection object does
// the work on the files; this is the policy around it.
//
// The recent-collections list never holds the open collection: opening takes
// it out, closing puts it back on top, so the most recent entry is the
// collection closed last.
#include <functional>
#include <string>

namespace kv {

class TDatabase;
class TProgramIni;
class IMainWindowView;

// The extension this program gives the collections it creates; existing
// collection files are found whatever the case of theirs.
inline constexpr const char* NewCollectionExtension = ".Kno";

// The default collection without extension: systems/noname in the user's
// data folder.
std::string GetDefaultCollectionName();
// Whether two collection paths (with or without the .kno extension) name one
// collection; letter case is ignored as in every lookup of existing names.
bool SameCollection(const std::string& a, const std::string& b);
// True for a folder this program may delete as a collection folder: one
// holding the collection's info data files, or an empty one. A symbolic link
// is never one.
bool IsCollectionFolder(const std::string& folder);

class TCollectionCommands {
 public:
  TCollectionCommands(TDatabase& db, TProgramIni& ini, IMainWindowView& view);

  // Run before the collection object closes (the stopwatch's time, the
  // clipbox).
  std::function<void()> BeforeClosing;

  // Opens path (an empty path: the collection object's default). Opening the
  // collection that is open does nothing and returns false. When the opening
  // fails or its password prompt is cancelled, the path leaves the recent
  // list and the recent collections are tried in turn (the default
  // collection asks whether to quit); the result is then true.
  bool OpenCollection(std::string& path, bool checkFiles);
  // Tries each recent collection once, then the default one, until one opens.
  void OpenLastCollection();
  // At start-up: a collection the previous run left open (it broke off: a
  // crash, a halt) goes back on top of the recent list, as its closing
  // would have put it, so that it is the one opened next.
  void ListCollectionLeftOpen();
  void CloseCollection();
  // The recent collection of File menu position 1..11; a collection that is
  // gone may be replaced by the file its path names (asked first).
  void ChooseFromPickList(int position);
  // File : Open: an existing collection file in the folder above the open one.
  void OpenFromBrowser();
  // File : New collection.
  void NewCollection();
  // Creates the collection files at path and opens the new collection; its
  // root gets the collection's name as title. False when creating failed
  // (the most recent collection is opened again then).
  bool CreateCollection(const std::string& path);
  // File : Delete collection: the open collection, after two questions.
  // Then the most recent other collection that still exists and is no
  // backup of the deleted one opens (never the default made anew), or none;
  // an information says which.
  void DeleteOpenCollection();
  // Deletes the collection at path (its .kno file and its folder). With ask
  // the user confirms twice. A folder that is not recognisably a collection
  // folder is refused. Closes the collection first when it is the open one.
  bool DeleteCollectionFiles(const std::string& path, bool ask);
  // A new or existing collection file name in folder (empty: the folder above
  // the open collection), proposed as defaultName; an existing file must be
  // confirmed twice. Empty when cancelled or refused.
  std::string AskCollectionFileName(const std::string& folder, const std::string& defaultName, bool allowCurrent);

  // The open collection's access mode, forced to read-only for a
  // write-protected collection file, applied to the windows.
  void ApplyAccessMode();

 private:
  // Tries the recent collections that eligible accepts, most recent first
  // and each once, until one opens; then, with withDefault, the default
  // collection.
  void OpenRecentCollection(const std::function<bool(const std::string&)>& eligible, bool withDefault);
  // One attempt, without fallback; true when the collection is open.
  bool TryOpen(std::string& path, bool checkFiles);
  // After a failed attempt: the default collection asks whether to quit;
  // any other path leaves the recent list. False when nothing more should
  // be tried.
  bool OpenFailed(const std::string& path);
  void AfterOpening();
  // The collection in use in the termination record (empty: none).
  void WriteCollectionInUse(const std::string& base);
  std::string FolderAboveOpenCollection() const;

  TDatabase& db_;
  TProgramIni& ini_;
  IMainWindowView& view_;
};

}  // namespace kv
