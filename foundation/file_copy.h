#pragma once
// Copies and moves of files and folder trees. Every routine reports its own
// failures through the error path and returns false; MoveFileChecked raises
// EFCantMove for a read-only source.
//
// Paths may come as stored (backslashes, any letter case); every routine maps
// them to the native form before it touches the disk. Paths the routines
// compose keep the style of the path they were given.
#include <cstddef>
#include <stdexcept>
#include <string>

namespace kv {

class TProgressBox;

// The copy buffer of one file copy.
constexpr size_t CopyBufferSize = 300000;
// Tree copies and moves refuse longer targets.
constexpr size_t MaxTreeTargetLength = 250;

// Raised by MoveFileChecked when a read-only file cannot be moved.
class EFCantMove : public std::runtime_error {
 public:
  explicit EFCantMove(const std::string& source) : std::runtime_error("Cannot move file " + source) {}
};

// Replaces the target (or the file of the source's name in a target folder)
// by a copy of the source, through a temporary file: an empty source gives
// an empty target; a source that is not there or cannot be read is reported
// and nothing is written, an existing target staying as it was.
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

}  // namespace kv
