#pragma once
// A folder for the transfer files a collection opened read-only still needs
// (the RTF a rich-edit control loads, a component copied out for a viewer).
// Nothing may be created inside such a collection, so these files go to a
// folder of this process's own: made on first use below the system's
// temporary folder ($TMPDIR, else /tmp) with a unique name and mode 0700, so
// that no other user can read or plant files in it, and removed with its
// content when the process ends normally.
#include <filesystem>

namespace kv {

// The folder, made on the first call. Throws TFileError when it cannot be
// made.
const std::filesystem::path& PrivateTempFolder();

}  // namespace kv
