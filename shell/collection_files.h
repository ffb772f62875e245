#pragma once
// The File menu's operations on the open collection as a whole: copy,
// semi-copy (without the media), move, quick backup, properties and the
// deletion of work files. Each closes the collection while its files are
// handled and opens it (or the result) again without asking for the
// password.
//
// Safety: a copy or move writes only into a folder that is absent, empty or
// recognisably a collection's (IsCollectionFolder), never through a
// symbolic link and never into the source itself; the source is deleted
// only after the whole copy succeeded. A move that fails opens the old
// collection again. A rename moves only into the same kinds of folder.
#include <string>
#include <vector>

namespace kv {

class TDatabase;
class TProgramIni;
class TCollectionCommands;

// The backup folder name's date part: " (yyyy-mm-dd hh-mm-ss)".
std::string BackupName(const std::string& collectionName, double now);
// Whether the collection at path (with or without extension, in any folder)
// carries the name a quick backup of the collection named collectionName
// gets; letter case is ignored.
bool IsBackupOf(const std::string& path, const std::string& collectionName);

// Copies the collection at source (both without extension: the .Kno file
// beside the folder) to target. The source .Kno stays locked while its
// folder is copied. With move the source goes once the copy is whole.
// excluded: folders of the source the copy skips. False, with the reason
// reported and the source untouched, when the copy cannot be made.
bool CopyCollectionFiles(const std::string& sourceKno, const std::string& target, bool move, bool eraseTarget,
                         const std::vector<std::string>& excluded = {});

// What a move of a collection's files left behind.
enum class TMoveResult {
  Moved,      // the files are at the target, the source is gone
  Unchanged,  // nothing was moved: the source is whole
  Damaged,    // the files may lie split between the two places
};

// Moves the collection at sourceKno (its .Kno file and its folder) to target
// (without extension). Failures are reported here.
TMoveResult MoveCollectionFiles(const std::string& sourceKno, const std::string& target);

// What File : Tools : View as HTML leaves to its caller.
enum class TViewHtml {
  Done,          // the pages were opened, or the user declined to make them
  ExportWanted,  // there are no pages and the user wants the HTML export
};

// What Tools : Quick backup came to.
enum class TBackupResult {
  Made,       // the copy is whole at its place
  Declined,   // the user chose "Do not backup"
  Cancelled,  // the user closed the question or the choice of a folder
  Failed,     // the copy could not be made; the reason was reported
};

class TCollectionFiles {
 public:
  TCollectionFiles(TDatabase& db, TProgramIni& program, TCollectionCommands& collections);

  // File : Copy collection, Tools : Semi-copy, Tools : Move collection.
  void CopyOrMoveCollection(bool semi, bool move);
  // Tools : Quick backup: a copy with a date stamp in the backup folder.
  // The collection is open again afterwards in every case.
  TBackupResult QuickBackup();
  // The folder of the last copy QuickBackup made; empty before the first.
  const std::string& LastBackup() const { return lastBackup_; }
  // File : Tools : Rename collection: a move within one file system, asked
  // twice; a move that leaves files in two places stops the program.
  void RenameCollection();
  // File : Tools : View as HTML: the collection's HTML pages in the browser.
  TViewHtml ViewAsHtml();
  // File : Properties.
  void Properties();
  // Tools : Garbage: the work folders chosen are deleted.
  void Garbage();

 private:
  // Opens the collection at base again without its password.
  void Reopen(const std::string& base);

  TDatabase& db_;
  TProgramIni& program_;
  TCollectionCommands& collections_;
  std::string lastBackup_;
};

}  // namespace kv
