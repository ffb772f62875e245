#pragma once
// A registry data file opened for positioned reads and writes. Throws
// std::runtime_error on every failure, with the path in the message.
#include <cstdint>
#include <filesystem>
#include <string>

namespace kv {

class TRegistryFile {
 public:
  TRegistryFile() = default;
  ~TRegistryFile() { Close(); }
  TRegistryFile(const TRegistryFile&) = delete;
  TRegistryFile& operator=(const TRegistryFile&) = delete;

  // Opens for reading, and for writing too when `writable`; a missing file is
  // created empty only when `create` is set.
  void Open(const std::filesystem::path& path, bool writable, bool create);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  bool Writable() const { return writable_; }
  const std::filesystem::path& Path() const { return path_; }
  int64_t Size() const { return size_; }

  // Reads n bytes at offset; throws when fewer are there.
  void Read(int64_t offset, void* buffer, size_t n) const;
  // Reads up to n bytes at offset; returns how many were read.
  size_t ReadSome(int64_t offset, void* buffer, size_t n) const;
  void Write(int64_t offset, const void* buffer, size_t n);
  void Append(const void* buffer, size_t n) { Write(size_, buffer, n); }

 private:
  int fd_ = -1;
  bool writable_ = false;
  int64_t size_ = 0;
  std::filesystem::path path_;
};

// Creates (or truncates to) an empty file.
void CreateEmptyFile(const std::filesystem::path& path);
// Replaces a whole file through a temporary file and a rename.
void ReplaceFile(const std::filesystem::path& path, const void* data, size_t n);

}  // namespace kv
