#pragma once
// Texts of paths: names, extensions, folders and their comparisons. The
// texts keep the style of the path they were given.
#include <cstdint>
#include <string>

namespace kv {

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

}  // namespace kv
