// Reads a damaged link file (.lnk: the first line names the outside file a
// registry member stands for) as the registries' member lookup and the
// element window's links read it: what comes back is a path the system
// takes as it is (no line end, no NUL byte, no longer than a path can be),
// or nothing with a message.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "foundation/document_text.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  using namespace std::string_literals;
  InitializeProcess();
  if (!SeedFolder().empty()) {
    WriteSeed("link", "/home/someone/pictures/harbour.jpg\r\n");
    WriteSeed("no-line-end", "/media/disc/sound.wav");
    WriteSeed("nul-inside", "/etc/hostname\0/media/other.wav\r\n"s);
    WriteSeed("invalid-utf8", "/tmp/\xC3\x28\xFF\xFE.png\n");
    WriteSeed("carriage-returns", "/tmp/a.png\r\r\r\nsecond line\n");
    WriteSeed("long-name", "/tmp/" + std::string(65536, 'n') + ".png\r\n");
    WriteSeed("long-line", std::string(4 << 20, '/'));
    WriteSeed("many-lines", std::string(100000, '\n'));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::fuzz;
  const auto file = ResetWorkFolder() / "member.lnk";
  WriteBytes(file, data, size);
  std::string target;
  try {
    target = kv::ReadLinkFileLine(file.string());
  } catch (const std::exception&) {
    // Told apart from a path: the lookup reports it.
  }
  const std::string resolved = kv::ResolveLinkFile(file.string());
  for (const std::string& path : {target, resolved})
    if (path.size() > kv::LinkLineLimit || path.find_first_of(std::string("\n\0", 2)) != std::string::npos ||
        (!path.empty() && path.back() == '\r'))
      __builtin_trap();
  if (resolved != target) __builtin_trap();
  return 0;
}
