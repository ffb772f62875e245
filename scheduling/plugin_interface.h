#pragma once
// The interface of an algorithm plug-in, for the authors of one: a shared
// library (<name>.so) with C linkage and these exports, procedures without a
// result in the platform's C calling convention. Only REPETITION is required.
// The program looks each one up by name whenever it calls it.
//
//   INITIALIZE(folder)       the collection was opened; folder: its folder,
//                            UTF-8, without a trailing slash
//   FINALIZE()               the collection is being closed
//   RESETALGORITHM()         the collection's learning process starts anew
//   REPETITION(commit, newInterval, grade, element)
//                            an item was graded 0..5; *newInterval holds the
//                            built-in algorithm's new interval in days and
//                            may be replaced. commit is 0 while the results
//                            are only shown, PlugInCommit (0xFFFF; only the
//                            low 16 bits count) when the repetition is stored
//   INSTALL(path)            the library was installed at path
//   DESCRIPTION(&text)       sets text to a zero-terminated description that
//                            stays valid until the library is unloaded
//   STATISTICS()             the user asked for the library's statistics
#include <cstdint>

extern "C" {
typedef void (*TPlugInInitialize)(const char* folder);
typedef void (*TPlugInFinalize)(void);
typedef void (*TPlugInResetAlgorithm)(void);
typedef void (*TPlugInRepetition)(uint32_t commit, int32_t* newInterval, int32_t grade, int32_t element);
typedef void (*TPlugInInstall)(const char* path);
typedef void (*TPlugInDescription)(const char** text);
typedef void (*TPlugInStatistics)(void);
}

namespace kv {
inline constexpr uint32_t PlugInCommit = 0xFFFF;
}  // namespace kv
