#pragma once
// Calls into the procedures of library members of the program registry.
// The procedure receives the address of a record of eight 32-bit values
// (the element window's handles and geometry), so the call is the program
// window's business: the shell installs the implementation at start-up.
// Without it a call is reported as impossible.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "foundation/seam.h"

namespace kv {

// The record a library procedure receives the address of: the element
// window's handles and where its scroll box is on the screen.
#pragma pack(push, 1)
struct TLibraryRecord {
  int32_t MainWindow;
  int32_t ElementNo;  // the element shown in the element window
  int32_t ElementWindow;
  int32_t ScrollBox;
  int32_t ScrollBoxX;  // screen position of the scroll box's client origin
  int32_t ScrollBoxY;
  int32_t ScrollBoxWidth;
  int32_t ScrollBoxHeight;
};
#pragma pack(pop)
static_assert(sizeof(TLibraryRecord) == 32);
static_assert(offsetof(TLibraryRecord, ElementNo) == 4);
static_assert(offsetof(TLibraryRecord, ScrollBox) == 12);
static_assert(offsetof(TLibraryRecord, ScrollBoxX) == 16);
static_assert(offsetof(TLibraryRecord, ScrollBoxHeight) == 28);

// Library procedures run code in the program's process: they are off until
// the user switches them on (Options, "A&ccess"), and a library is loaded
// only from the program's own plug-in folder, never from a collection.
extern bool LibraryProceduresAllowed;
// <program folder>/plugins
std::filesystem::path ProcedureLibraryFolder();

class ILibraryCalls {
 public:
  virtual ~ILibraryCalls() = default;
  // Calls the procedure of the library; false when it could not be called
  // (reported).
  virtual bool CallLibraryProcedure(const std::string& library, const std::string& procedure);
};

extern TSeam<ILibraryCalls> LibraryCallsSeam;

}  // namespace kv
