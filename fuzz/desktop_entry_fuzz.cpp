// Reads a damaged desktop entry and a damaged mimeapps.list as opening a
// page's source in the desktop's text application reads them: the entry's
// values and the argument list of its Exec line for a file, the lists'
// choice of an application for plain text, and the same bytes split as a
// command held in $VISUAL. Nothing is started.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/desktop_entries.h"
#include "foundation/shell_words.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  InitializeProcess();
  const std::string work = (ScratchFolder() / "work").string();
  setenv("XDG_CONFIG_HOME", (work + "/config").c_str(), 1);
  setenv("XDG_CONFIG_DIRS", (work + "/etc").c_str(), 1);
  setenv("XDG_DATA_HOME", (work + "/home").c_str(), 1);
  setenv("XDG_DATA_DIRS", (work + "/share").c_str(), 1);
  setenv("XDG_CURRENT_DESKTOP", "Fuzz", 1);
  if (!SeedFolder().empty()) {
    WriteSeed("entry", "[Desktop Entry]\nType=Application\nName=Notes\\sPlus\nIcon=notes\nTerminal=false\n"
                       "Exec=\"/bin/sh\" --new-window \"a\\\\\\\\b\" %i %c %k %f\n"
                       "MimeType=text/plain;\n\n[Desktop Action window]\nExec=sh %U\n");
    WriteSeed("list", "[Default Applications]\ntext/plain=fuzz.desktop;other.desktop;\n"
                      "[Added Associations]\ntext/plain=fuzz.desktop\n[Removed Associations]\ntext/plain=x.desktop;\n");
    WriteSeed("visual", "'/opt/my editor' -n \"two \\\"words\\\"\" e\\ f");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::fuzz;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto work = ResetWorkFolder();
  const std::string file = "/tmp/a b; $(x).txt";
  kv::SplitShellWords(bytes);
  try {
    WriteBytes(work / "share/applications/fuzz.desktop", bytes);
    if (const auto entry = kv::ReadDesktopEntry((work / "share/applications/fuzz.desktop").string()))
      kv::ExecArguments(*entry, file);
    WriteBytes(work / "config/fuzz-mimeapps.list", bytes);
    WriteBytes(work / "share/applications/mimeinfo.cache", bytes);
    kv::DefaultApplicationCommand("text/plain", file);
  } catch (const std::exception&) {
    // A failure reported through the error path ends the operation.
  }
  return 0;
}
