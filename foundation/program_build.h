#pragma once
// The edition and build of this program as its texts name them (about box,
// generated pages): one place, so they agree wherever they appear.
#include <string>

namespace kv {

inline constexpr const char* ProgramEdition = "Linux";
inline constexpr const char* ProgramBuild = "1.0";
inline constexpr const char* ProgramBuildDate = "Dec 15, 2026";

// "Kelvandor 2004 <edition> (Build <build>, <date>)", as reports name the program.
inline std::string ProgramNameAndBuild() {
  return std::string("Kelvandor 2004 ") + ProgramEdition + " (Build " + ProgramBuild + ", " + ProgramBuildDate + ")";
}

}  // namespace kv
