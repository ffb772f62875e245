#pragma once
// Which files would run rather than open. Opening a document hands it to the
// desktop, and the desktop runs some files it is handed: programs, scripts,
// desktop entries, Windows programs through a compatibility layer, Java
// archives. Files from collections and links come from anyone, so these are
// told apart before anything is handed on. A symbolic link counts as the
// file it points to.
#include <cstdint>
#include <string>

namespace kv {

enum class TRunnable : uint8_t {
  Document,    // opened by the application of its type
  Executable,  // a program or a "#!" script this system starts itself (execute bit set)
  Launcher,    // run by another program when opened, or an executable that cannot start here
};

// A missing file is a Document (its opening reports it missing). A file with
// the execute bit whose content is neither a program nor a script (a file
// copied from a Windows volume) is a Document.
TRunnable RunnableKind(const std::string& file);

}  // namespace kv
