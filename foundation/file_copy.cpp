// Copies and moves of files and folder trees, with progress.
#include "foundation/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>

#include "foundation/conversions.h"
#include "foundation/document_text.h"
#include "foundation/errors.h"
#include "foundation/file_entries.h"
#include "foundation/file_ops.h"
#include "foundation/message_box.h"
#include "foundation/path_texts.h"
#include "foundation/progress_box.h"
#include "foundation/text_utils.h"
#include "platform/atomic_replace.h"
#include "platform/file_transfer.h"

namespace kv {

namespace fs = std::filesystem;
using namespace file_entries;

namespace {

// Turns bytes into the units of the progress bar. For example 1500 gives 2 and 2500 also gives 2,
// because an exact half goes to the even neighbour, while 2501 gives 3.
uint64_t Thousands(uint64_t bytes) {
  // rounded half to even, as every rounding of the program
  uint64_t q = bytes / 1000, r = bytes % 1000;
  if (r > 500 || (r == 500 && (q & 1))) ++q;
  return q;
}

bool CopyFileSynced(const std::string& source, const std::string& target, TProgressBox* box, TReplaceSync sync);

// A copy of one file; with TReplaceSync::WithCollectionSync it is renamed
// into place unsynced, for a tree copy that syncs once at its end. An empty
// source gives an empty target; a source that is not there or cannot be
// read gives nothing.
bool CopyOneFile(const std::string& source, const std::string& target, TProgressBox* box, TReplaceSync sync) {
  // Turns whatever CopyFileSynced lets through into a message and false, so that a tree copy can
  // ask whether to go on instead of being ended by an exception.
  try {
    return CopyFileSynced(source, target, box, sync);
  } catch (const std::exception&) {
    ShowError("Cannot copy " + source + " to " + target);
    return false;
  }
}

// Does the work of all file copies here. The source is opened and checked before anything is
// created, the data goes to a TAtomicReplace, and only Commit puts it in the target's place. Every
// return before that leaves an existing target as it was.
bool CopyFileSynced(const std::string& source, const std::string& target, TProgressBox* box, TReplaceSync sync) {
  if (source == target) {
    ShowInformation(std::string("Cannot copy file onto itself") + CRLF + target);
    return false;
  }
  // t keeps the style of the given path for messages, while nativeTarget is what the system calls
  // use. Both are extended when the target is a folder: copying x/a.txt to folder y writes
  // y/a.txt.
  std::string t = target;
  std::string nativeTarget = NativePathOf(t);
  if (IsFolderNative(nativeTarget)) {
    t = Join(t, source.substr(NameStart(source)));
    nativeTarget = NativePathOf(t);
  }
  std::string nativeSource = NativePathOf(source);
  // Non-blocking, so that a pipe in a copied tree cannot hang the copy.
  int in = open(nativeSource.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) {
    ShowExceptionError("Cannot open " + source, std::system_error(errno, std::generic_category()));
    return false;
  }
  struct stat ss {}, ts {};
  // Asks the open descriptor and not the path, so the file checked is the one that will be read. A
  // folder can be opened read-only too, and is turned away here along with pipes and devices.
  if (fstat(in, &ss) != 0 || !S_ISREG(ss.st_mode)) {
    close(in);
    ShowError("Cannot open " + source);
    return false;
  }
  // Non-blocking mode was needed only for the open; now that this is known to be a regular file,
  // reads go back to normal.
  fcntl(in, F_SETFL, fcntl(in, F_GETFL) & ~O_NONBLOCK);
  // The same file under another name (case, link, "./") would be truncated.
  if (stat(nativeTarget.c_str(), &ts) == 0 && ts.st_dev == ss.st_dev && ts.st_ino == ss.st_ino) {
    close(in);
    ShowInformation(std::string("Cannot copy file onto itself") + CRLF + target);
    return false;
  }
  // A rename needs write permission on the folder, not on the file it replaces, so without this
  // test a read-only target would be overwritten.
  if (stat(nativeTarget.c_str(), &ts) == 0 && !(ts.st_mode & S_IWUSR)) {
    close(in);
    ShowError("Cannot create " + t);
    return false;
  }
  std::unique_ptr<TAtomicReplace> out;
  try {
    out = std::make_unique<TAtomicReplace>(nativeTarget);
  } catch (const std::exception&) {
    close(in);
    ShowError("Cannot create " + t);
    return false;
  }
  // Gives the new file the mode an ordinary create would: 0666 less the umask, so 0644 for a umask
  // of 022. umask() cannot be read without setting it, hence the set to 0 and the immediate
  // restore.
  fchmod(out->File().Fd(), 0666 & ~[] { mode_t m = umask(0); umask(m); return m; }());
  uint64_t copied = 0;
  bool ok = true;
  for (;;) {
    size_t n;
    try {
      n = CopyFileRange(in, out->File(), CopyBufferSize);
    } catch (const std::exception&) {
      ok = false;
      break;
    }
    if (n == 0) break;
    copied += n;
    // Files of up to one buffer, 300000 bytes, show no progress of their own and do not look for a
    // cancel here. Without a box the copy cannot be interrupted.
    if (copied > CopyBufferSize && box) {
      box->SetReportText(ShortenMiddle(target + " (" + FormatByteSize(copied) + ")", 63));
      if (box->Break()) {
        close(in);
        return false;  // the target stays as it was
      }
    }
  }
  close(in);
  // The size was taken before the first read, so a source that grew or shrank during the copy
  // counts as a failure and is not committed.
  if (!ok || copied != static_cast<uint64_t>(ss.st_size)) {
    ShowError("Cannot copy " + source + " to " + target);
    return false;
  }
  // The copy keeps the source's access and modification times. They are set after the last write,
  // which would otherwise move the modification time on.
  struct timespec times[2] = {ss.st_atim, ss.st_mtim};
  futimens(out->File().Fd(), times);
  try {
    out->Commit(sync);
  } catch (const std::exception&) {
    ShowError("Cannot create " + t);
    return false;
  }
  return true;
}

}  // namespace

// No box: the copy runs without progress and without a way to cancel.
bool CopyFileChecked(const std::string& source, const std::string& target) {
  return CopyFileProgress(source, target, nullptr);
}

bool CopyFileProgress(const std::string& source, const std::string& target, TProgressBox* box) {
  return CopyOneFile(source, target, box, TReplaceSync::Now);
}

// Goes past CopyOneFile, so an exception that CopyFileSynced does not handle reaches the caller
// instead of becoming a message.
bool CopyFileData(const std::string& source, const std::string& target, TProgressBox* box) {
  return CopyFileSynced(source, target, box, TReplaceSync::Now);
}

// Tries a rename first, which moves the file without touching its data, and falls back to copy and
// delete when that fails.
bool MoveFileChecked(const std::string& source, const std::string& target) {
  std::string nativeSource = NativePathOf(source);
  std::string nativeTarget = NativePathOf(target);
  // A file moved to a folder goes into it under its own name. A source that is itself a folder is
  // left to rename as given.
  if (IsFolderNative(nativeTarget) && !IsFolderNative(nativeSource))
    nativeTarget = (fs::path(nativeTarget) / fs::path(nativeSource).filename()).string();
  if (rename(nativeSource.c_str(), nativeTarget.c_str()) == 0) return true;
  // The fallback would have to delete the source, which is refused for a read-only file before
  // anything is copied.
  if (IsFileReadOnly(source)) throw EFCantMove(source);
  // Across volumes: the source goes only after a complete copy.
  if (!CopyFileChecked(source, target)) return false;
  struct stat ss {}, ts {};
  // Last check before the source is deleted: both files must exist and have the same size.
  if (stat(nativeSource.c_str(), &ss) != 0 || stat(nativeTarget.c_str(), &ts) != 0 || ss.st_size != ts.st_size) {
    ShowError("Cannot copy " + source + " to " + target);
    return false;
  }
  return DeleteFileQuiet(source);
}

namespace {

// Moves a symbolic link as a link.
void CopyLink(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::path t = NP(to);
  // copy_symlink fails when the target name is taken, so an old entry is removed first. Its own
  // errors are ignored, since a real obstacle makes the next call throw.
  fs::remove(t, ec);
  fs::copy_symlink(NP(from), t);
}

// Creates the target of one level of a tree copy or move and lists the source,
// links counted as files; false when the level is skipped.
bool OpenTreeLevel(const std::string& source, const std::string& target, std::vector<TEntry>& folders,
                   std::vector<TEntry>& files) {
  // False means skipped, not failed: both callers return true for it and carry on with the next
  // folder.
  if (IsExcludedFolder(source)) return false;
  if (target.size() > MaxTreeTargetLength) {
    ShowError(std::string("Path too long") + CRLF + target);
    return false;
  }
  MakeDirectory(target);
  // Links to folders are listed with the files, so the recursion does not descend through them and
  // cannot be caught in a loop of links.
  for (auto& e : ListFolder(NativePathOf(source))) (e.IsDir && !e.IsLink ? folders : files).push_back(e);
  return true;
}

// Copies one level, files before subfolders, then calls itself for each subfolder. The counter is
// passed by reference, so progress adds up over the whole tree. False ends the copy at all levels
// above.
bool CopyFolderContents(const std::string& source, const std::string& target, uint64_t& counter, TProgressBox& box) {
  try {
    std::vector<TEntry> folders, files;
    if (!OpenTreeLevel(source, target, folders, files)) return true;
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
      std::string from = Join(source, it->Name), to = Join(target, it->Name);
      box.AddMessage(ShortenMiddle(to, 63), false);
      if (box.Break()) return false;
      bool ok;
      if (it->IsLink) {
        CopyLink(from, to);
        ok = true;
      } else {
        // The file is renamed into place without a sync of its own; CopyDirectoryTree makes up for
        // that with one sync at the end.
        ok = CopyOneFile(from, to, &box, TReplaceSync::WithCollectionSync);
      }
      // Asked after a failed file, not after a cancel, where the user has already decided. Any
      // answer but yes stops the copy.
      if (!ok && !box.Cancelled() &&
          AskYesNo(std::string("Continue copying the directory?") + CRLF + "From: " + source + CRLF + "To: " + target) !=
              mrYes)
        return false;
      counter += it->IsLink ? 0 : StoredFileSize(to);
      box.ShowDone(Thousands(counter));
    }
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
      if (!CopyFolderContents(Join(source, it->Name), Join(target, it->Name), counter, box)) return false;
    return true;
  } catch (const std::exception&) {
    ShowError(std::string("Error copying a directory") + CRLF + source);
    return false;
  }
}

// rmdir removes only empty folders, so a file that could not be moved keeps its folder from being
// deleted.
bool RemoveFolderReported(const std::string& folder) {
  if (rmdir(NativePathOf(folder).c_str()) == 0) return true;
  // errno is captured before the message is put together, as later calls could change it.
  std::system_error e(errno, std::generic_category());
  ShowExceptionError("Cannot delete directory: " + folder, e);
  return false;
}

// Works level by level like CopyFolderContents, but empties the source on the way. A subfolder is
// removed after its contents have moved, since rmdir needs it empty.
bool MoveFolderContents(const std::string& source, const std::string& target, uint64_t& counter, TProgressBox& box) {
  try {
    std::vector<TEntry> folders, files;
    if (!OpenTreeLevel(source, target, folders, files)) return true;
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
      std::string from = Join(source, it->Name), to = Join(target, it->Name);
      box.AddMessage(to, false);
      if (it->IsLink) {
        CopyLink(from, to);
        fs::remove(NP(from));
      } else {
        // A read-only file that cannot be moved raises EFCantMove, which ends in the catch below
        // and stops the move.
        MoveFileChecked(from, to);
        counter += StoredFileSize(to);
      }
      box.ShowDone(Thousands(counter));
    }
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
      std::string from = Join(source, it->Name);
      if (!MoveFolderContents(from, Join(target, it->Name), counter, box)) return false;
      // An excluded folder was skipped by the call above and still has its contents, so it is not
      // removed.
      if (!IsExcludedFolder(from)) RemoveFolderReported(from);
    }
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError(std::string("Error moving a directory") + CRLF + source, e);
    return false;
  }
}

}  // namespace

bool CopyDirectoryTree(const std::string& source, const std::string& target, bool eraseTargetFirst) {
  try {
    if (target.size() > MaxTreeTargetLength) {
      ShowError(std::string("Path too long") + CRLF + target);
      return false;
    }
    if (eraseTargetFirst) DeleteDirectoryTree(target, false);
    std::string src = StripTrailingBackslash(source), dst = StripTrailingBackslash(target);
    // Measured ahead so that the bar has an end. Start and ShowDone both take thousands of bytes,
    // so the total and the running count have to go through Thousands alike.
    uint64_t size = GetFolderTreeSize(src);
    TProgressBox box(false);
    box.Start("Copying " + FormatByteSize(size) + " to " + ShortenMiddle(target, 45), Thousands(size));
    uint64_t counter = 0;
    bool ok = CopyFolderContents(src, dst, counter, box);
    // The files were renamed into place without a sync each: one sync of
    // the file system makes the whole tree durable.
    if (ok) {
      try {
        SyncFileSystemOf(NativePathOf(dst));
      } catch (const std::exception& e) {
        ShowExceptionError("Error copying " + source + " to " + target, e);
        ok = false;
      }
    }
    // A failed or cancelled copy is not left half done.
    if (!ok) DeleteDirectoryTree(dst, false);
    return ok;
  } catch (const std::exception&) {
    ShowError("Error copying " + source + " to " + target);
    return false;
  }
}

bool MoveDirectoryTree(const std::string& source, const std::string& target) {
  try {
    if (target.size() > MaxTreeTargetLength) {
      ShowError(std::string("Path too long") + CRLF + target);
      return false;
    }
    DeleteDirectoryTree(target, false);
    std::string src = StripTrailingBackslash(source), dst = StripTrailingBackslash(target);
    uint64_t total = Thousands(GetFolderTreeSize(src));
    bool ok;
    {
      // The inner block closes the progress box before the source folder is removed and a message
      // about that can appear.
      TProgressBox box(false);
      box.Start("Moving " + std::to_string(total) + " KB to " + ShortenMiddle(target, 45), total);
      uint64_t counter = 0;
      ok = MoveFolderContents(src, dst, counter, box);
    }
    // Also tried after a failed move: whatever remains in the source makes rmdir refuse, so it is
    // not lost.
    if (!RemoveFolderReported(src)) return false;
    return ok;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot rename " + source + " to " + target, e);
    return false;
  }
}

// Copies the page, then its files folder, and changes the page's references when the name differs:
// copying page.htm to new.htm turns "page_files/img.gif" into "new_files/img.gif". Once the page
// itself is copied the result is true; trouble with the folder is only reported.
bool CopyHtmlFileWithFolder(const std::string& source, const std::string& target) {
  if (!CopyFileChecked(source, target)) return false;
  try {
    std::string folder = GetFilesFolderName(source);
    if (FolderExists(folder)) {
      std::string text = ReadFileToString(source);
      std::string oldName = ExtractBareFileName(source) + "_files";
      std::string newName = ExtractBareFileName(target) + "_files";
      if (oldName != newName) {
        // The search ignores letter case by looking in an upper-case copy, while the pieces are
        // cut from the original text at the same positions. This needs Upper to keep the length of
        // the text.
        std::string from = Upper(oldName + "/"), out;
        std::string upper = Upper(text);
        size_t pos = 0;
        for (size_t hit; (hit = upper.find(from, pos)) != std::string::npos; pos = hit + from.size())
          out += text.substr(pos, hit - pos) + newName + "/";
        // The rest after the last match, or the whole text when there was none.
        out += text.substr(pos);
        text = out;
      }
      WriteStringToTextFile(target, text);
      CopyDirectoryTree(folder, GetFilesFolderName(target), true);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error copying an HTML file: " + source, e);
  }
  return true;
}

// An OLE object here is a document embedded as a file of its own and opened
// with the desktop's default application, so the object file of a document
// is the document's bytes: an ".OLE" source and any other document alike are
// copied (through a temporary file and a rename). Unlike a plain copy, a
// document that is not there cannot become an object.
bool ConvertToOleFile(const std::string& source, const std::string& target) {
  try {
    // Only documents are checked here; a missing .OLE source is reported by the copy itself.
    if (Upper(ExtractExtNoDot(source)) != "OLE" && !FileExistsPlain(source))
      throw std::runtime_error("Cannot open " + source);
    return CopyFileChecked(source, target);
  } catch (const std::exception& e) {
    ShowExceptionError(std::string("Cannot convert document to OLE object:") + CRLF + source, e);
    return false;
  }
}

}  // namespace kv
