#pragma once
// The one place that touches files and folders. Every routine reports its own
// failures through the error path and returns a neutral result (false, 0 or
// an empty string), so callers only test the result. The one exception is
// MoveFileChecked, which raises EFCantMove for a read-only source.
//
// Paths may come as stored (backslashes, any letter case); every routine maps
// them to the native form before it touches the disk. Paths the routines
// compose keep the style of the path they were given.
#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/seam.h"

namespace kv {

class TProgressBox;

// Folders that a collection backup, copy or move leaves out. Absent normally;
// the main window fills it around such an operation and resets it afterwards.
extern std::optional<std::vector<std::string>> ExcludedFolders;
// Set while the collection repair runs: DeleteDirectoryTree then announces
// every folder it deletes.
extern bool RepairRunning;

// The copy buffer of one file copy.
constexpr size_t CopyBufferSize = 300000;
// Tree copies and moves refuse longer targets.
constexpr size_t MaxTreeTargetLength = 250;

// Raised by MoveFileChecked when a read-only file cannot be moved.
class EFCantMove : public std::runtime_error {
 public:
  explicit EFCantMove(const std::string& source) : std::runtime_error("Cannot move file " + source) {}
};

// Attribute bits of FileHasAttributes, numbered as the stored files know them.
enum : unsigned {
  faReadOnly = 0x01,
  faHidden = 0x02,   // a name beginning with a point
  faSysFile = 0x04,  // devices, pipes, sockets
  faDirectory = 0x10,
  faArchive = 0x20,  // every regular file
};

// ---- Path texts ----
std::string RemoveFileExt(const std::string& path);
std::string ExtractBareFileName(const std::string& path);
std::string ExtractExtNoDot(const std::string& path);
std::string ExtractParentFolder(const std::string& path);
std::string StripTrailingBackslash(const std::string& path);
std::string AddTrailingBackslash(const std::string& path);
void MakePathAbsolute(std::string& path);
std::string GetFilesFolderName(const std::string& path);
std::string CollectionFolderOfElementPath(const std::string& path);
// 0 for a name that is not a decimal number.
int64_t FileNameToNumber(const std::string& path);
void SanitizeFileName(std::string& name);
bool HasCommonFileExt(const std::string& path);
bool IsRootPath(const std::string& path);
// Compared as canonical paths, component by component, ignoring case.
bool PathsOverlap(const std::string& a, const std::string& b);
bool PathIsWithin(const std::string& folder, const std::string& path, bool equalResult);
std::string GetTipsFileName();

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
uint64_t FileSizeOf(const std::string& pathOrMask);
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

// ---- Copying, moving and deleting ----
bool CopyFileChecked(const std::string& source, const std::string& target);
bool CopyFileProgress(const std::string& source, const std::string& target, TProgressBox* box);
bool CopyFileData(const std::string& source, const std::string& target, TProgressBox* box);
// True when the file was moved; a failed copy leaves the source in place.
bool MoveFileChecked(const std::string& source, const std::string& target);
bool CopyDirectoryTree(const std::string& source, const std::string& target, bool eraseTargetFirst);
bool MoveDirectoryTree(const std::string& source, const std::string& target);
bool CopyHtmlFileWithFolder(const std::string& source, const std::string& target);
// Writes the OLE object file of a document; true on success.
bool ConvertToOleFile(const std::string& source, const std::string& target);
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

// ---- Whole text files ----
std::string ReadFileToString(const std::string& path);
// Replaces the file through a temporary file and a rename. True on success.
bool WriteStringToTextFile(const std::string& path, const std::string& text);
// Plain UTF-8 text of a rich-text file, paragraphs ending in CR LF. A file
// that is not RTF is read as plain text.
std::string ReadRtfFileText(const std::string& path);
// How much of an HTML file ReadHtmlFileText reads.
constexpr size_t HtmlTextLimit = 500000;
// UTF-8 plain text of the first HtmlTextLimit characters of an HTML file.
std::string ReadHtmlFileText(const std::string& path);
void WriteIndentedLines(std::ostream& file, const std::vector<std::string>& lines);
bool IsWrongToken(const std::string& found, const std::string& expected);
std::string ResolveLinkFile(const std::string& path);

// ---- Locks, shell and programs ----
// An exclusive lock (flock) on the open file; -1 when it cannot be had.
int OpenFileLocked(const std::string& path);
void CloseLockedFile(int handle);

// The desktop's handling of documents and programs. The program installs the
// desktop implementation; without it nothing is started and the code 31 (no
// association) comes back.
class IDesktopShell {
 public:
  virtual ~IDesktopShell() = default;
  // Runs the verb ("Open", "Edit" or empty) on the file. A result above 32
  // means started; 32 or less is the failure code.
  virtual int Execute(const std::string& file, const std::string& parameters, const std::string& folder,
                      const std::string& verb) = 0;
};
extern TSeam<IDesktopShell> DesktopShellSeam;

// Shell failure codes.
constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_NOASSOC = 31;

int ShellExecuteFile(const std::string& file, const std::string& parameters, const std::string& folder,
                     const std::string& verb);
int ShellOpenFile(const std::string& file);
int ShellEditFile(const std::string& file);
int ShellOpenDefault(const std::string& file);
// Runs the program with the arguments (no shell between) and waits for its
// end. The exit code, or -1 when the program cannot be started.
int RunProgramAndWait(const std::string& program, const std::vector<std::string>& arguments);

// ---- Registration with the desktop ----
// Per-user desktop entry and MIME type for .kno files under $XDG_DATA_HOME.
void RegisterCollectionFileType();
bool ConfirmAssociationChange(const std::string& registeredProgram);
// Installs a font file for this user and refreshes the font cache.
void InstallFontFile(const std::string& fontFile);

// The full path of the running program file.
std::string ProgramFilePath();
// $XDG_DATA_HOME, or ~/.local/share.
std::string UserDataFolder();

}  // namespace kv
