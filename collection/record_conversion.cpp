#include "collection/record_conversion.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "foundation/progress_box.h"

namespace kv {

namespace fs = std::filesystem;

namespace {
std::runtime_error SystemFailure(const std::string& what, const std::string& path) {
  return std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;  // the rename stands; only its durability is less certain
  ::fsync(fd);
  ::close(fd);
}
}  // namespace

void WriteAllBytes(int fd, const void* data, size_t n, const std::string& path) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      throw SystemFailure("Cannot write", path);
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void ReplaceFileAtomically(const std::string& path, const std::function<void(int fd)>& write) {
  const fs::path target(path);
  const std::string temp = path + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw SystemFailure("Cannot create", temp);
  try {
    write(fd);
    if (::fsync(fd) != 0) throw SystemFailure("Cannot sync", temp);
  } catch (...) {
    ::close(fd);
    std::error_code ec;
    fs::remove(temp, ec);
    throw;
  }
  if (::close(fd) != 0) {
    std::error_code ec;
    fs::remove(temp, ec);
    throw SystemFailure("Cannot close", temp);
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    throw std::runtime_error("Cannot rename " + temp + " to " + path);
  }
  SyncFolder(target.parent_path());
}

void ConvertRecordFile(const TRecordConversion& c) {
  std::ifstream in(c.From, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open " + c.From);
  in.seekg(0, std::ios::end);
  const size_t count = static_cast<size_t>(in.tellg()) / c.OldSize;
  in.seekg(0);
  TProgressBox box;
  box.Start(c.Caption, static_cast<int64_t>(count));
  constexpr size_t BufferRecords = 1024;
  std::vector<char> oldBuffer(BufferRecords * c.OldSize), newBuffer(BufferRecords * c.NewSize);
  ReplaceFileAtomically(c.To, [&](int fd) {
    size_t done = 0;
    while (done < count) {
      const size_t n = std::min(BufferRecords, count - done);
      if (!in.read(oldBuffer.data(), static_cast<std::streamsize>(n * c.OldSize)))
        throw std::runtime_error("Cannot read " + c.From);
      std::fill(newBuffer.begin(), newBuffer.end(), 0);
      for (size_t i = 0; i < n; ++i) {
        c.Convert(oldBuffer.data() + i * c.OldSize, newBuffer.data() + i * c.NewSize, done + i);
        if ((done + i + 1) % static_cast<size_t>(c.RefreshStep) == 0) box.ShowDone(static_cast<int64_t>(done + i + 1));
      }
      WriteAllBytes(fd, newBuffer.data(), n * c.NewSize, c.To);
      done += n;
    }
  });
  in.close();
  if (c.DeleteOld) fs::remove(c.From);
}

}  // namespace kv
