#pragma once
// The nesting rule of the collection's files: a file opened per operation by
// an open call that does nothing when the file is open already and tells its
// caller whether this call opened it; only that caller closes it, so nested
// operations share one handle and the outermost caller closes.
#include <exception>
#include <functional>
#include <string>

#include "platform/record_file.h"

namespace kv {

// A record file shared by nested callers: only the call that finds it closed
// opens it (asking for its path only then), says so through openedHere, and
// only that caller closes it. A failure to open is reported and passed on; a
// failure to close is reported only.
using TOpenFailure = std::function<void(const std::string& path, const std::exception&)>;
using TCloseFailure = std::function<void(const std::exception&)>;
void OpenNested(TRecordFileBase& file, bool& isOpen, bool& openedHere,
                const std::function<std::string()>& pathOf, const TOpenFailure& report);
void CloseNested(TRecordFileBase& file, bool& isOpen, bool openedHere, const TCloseFailure& report);

// Holds a file open for a scope through its owner's nested open/close pair.
template <class Owner, void (Owner::*Open)(bool&), void (Owner::*Close)(bool)>
class TNestedOpenGuard {
 public:
  explicit TNestedOpenGuard(Owner& owner) : owner_(owner) { (owner_.*Open)(opened_); }
  ~TNestedOpenGuard() { (owner_.*Close)(opened_); }
  TNestedOpenGuard(const TNestedOpenGuard&) = delete;
  TNestedOpenGuard& operator=(const TNestedOpenGuard&) = delete;

 private:
  Owner& owner_;
  bool opened_ = false;
};

}  // namespace kv
