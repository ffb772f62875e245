#pragma once
// Files and folders: tests, sizes and searches, folders created and deleted,
// confirmations and locks. Every routine reports its own failures through
// the error path and returns a neutral result (false, 0 or an empty string),
// so callers only test the result.
//
// Paths may come as stored (backslashes, any letter case); every routine maps
// them to the native form before it touches the disk. Paths the routines
// compose keep the style of the path they were given.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

// Folders that a collection backup, copy or move leaves out. Absent normally;
// the main window fills it around such an operation and resets it afterwards.
extern std::optional<std::vector<std::string>> ExcludedFolders;
// Set while the collection repair runs: DeleteDirectoryTree then announces
// every folder it deletes.
extern bool RepairRunning;

// Attribute bits of FileHasAttributes, numbered as the stored files know them.
enum : unsigned {
  faReadOnly = 0x01,
  faHidden = 0x02,   // a name beginning with a point
  faSysFile = 0x04,  // devices, pipes, sockets
  faDirectory = 0x10,
  faArchive = 0x20,  // every regular file
};

// ---- Tests and drives ----
bool FileExistsPlain(const std::string& pathOrMask);
bool FolderExists(const std::string& path);
bool FilesFolderExists(const std::string& path);
bool FileHasAttributes(const std::string& path, unsigned attributes);
bool IsFileReadOnly(const std::string& path);
// 1 removable, 2 fixed, 3 remote, 4 CD-ROM, 5 RAM disk, 0 anything else. A
// drive letter stands for the volume of that drive's root as the path mapping
// gives it; a path names the volume it lies on.
uint8_t GetDriveKind(char driveLetter);
uint8_t GetPathDriveKind(const std::string& path);
bool IsCDROMDrive(char driveLetter);
bool DriveExists(const std::string& path);
// Drive numbers with A = 1. This system has one file tree, which counts as
// drive C.
uint8_t GetCurrentDriveNumber();
uint8_t DriveLetterToNumber(char letter);
uint8_t PathDriveNumber(const std::string& path);
bool CheckDiskSpace(const std::string& path, uint64_t needed);
bool CanCreateFile(const std::string& path);
bool IsExcludedFolder(const std::string& folder);

// ---- Sizes, counts and searches ----
// Size of the first file a stored path or mask finds (any letter case,
// backslashes); 0 when none. A native path of a file that may be missing
// goes to FileSizeOf (platform/file_handle.h), which tells missing (-1) from
// empty.
uint64_t StoredFileSize(const std::string& pathOrMask);
std::string FileSizeText(const std::string& path);
uint64_t GetFolderTreeSize(const std::string& folder);
int64_t CountFiles(const std::string& mask, std::vector<std::string>* list = nullptr);
int64_t CountSubfolders(const std::string& mask, std::vector<std::string>* list = nullptr);
std::string FindFileByMask(const std::string& mask);
std::string ResolveToFirstFile(const std::string& path);

// ---- Folder creation ----
// True only when the folder exists afterwards.
bool MakeDirectory(const std::string& path, bool askWhenExists = false, bool erase = false);
bool MakeDirectoryPath(const std::string& path);

// ---- Deleting ----
bool DeleteFileQuiet(const std::string& path);
void DeleteFilesByMask(const std::string& mask);
bool MakeFileDeletable(const std::string& path);
bool ClearReadOnly(const std::string& path);
bool DeleteDirectoryTree(const std::string& folder, bool confirm);
void DeleteIfEmpty(const std::string& folder);

// ---- Confirmations ----
bool ConfirmOverwrite(const std::string& file, const std::string& replacingFile = {});
// True when the user declined.
bool LargeFileDeclined(const std::string& path, uint64_t limit);

// ---- Locks ----
// An exclusive lock (flock) on the open file; -1 when it cannot be had.
int OpenFileLocked(const std::string& path);
void CloseLockedFile(int handle);

}  // namespace kv
