#pragma once
// Pieces of stored paths and entries of folders that the routines of the
// file units share; not for use outside them.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kv::file_entries {

inline constexpr const char* CRLF = "\r\n";

bool IsSep(char c);

// The separator a composed path takes: a path written with backslashes keeps
// them, any other gets the native one.
char SepFor(const std::string& p);

std::string Upper(std::string s);

std::string NativePathOf(const std::string& stored);

std::filesystem::path NP(const std::string& p);

bool HasDrivePrefix(const std::string& p);

// Start of the file name: after the last separator or a drive colon.
size_t NameStart(const std::string& p);

std::string Join(const std::string& folder, const std::string& name);

struct TEntry {
  std::string Name;
  bool IsLink = false;  // the entry itself is a symbolic link
  bool IsDir = false;   // a folder (through a link for a linked folder)
  bool IsRegular = false;
  bool Hidden = false;
  bool ReadOnly = false;
  uint64_t Size = 0;
};

bool StatEntry(const std::string& native, const std::string& name, TEntry& e);

// Every entry of a folder but "." and "..". The search is closed before the
// caller does anything with the entries.
std::vector<TEntry> ListFolder(const std::string& nativeFolder);

bool IsFolderNative(const std::string& native);

// Writes bytes over a whole file; throws on failure. A read-only file is not
// replaced.
void ReplaceFileContents(const std::string& path, const std::string& data);

}  // namespace kv::file_entries
