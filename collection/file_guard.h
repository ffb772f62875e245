#pragma once
// Holds one of the collection's typed files open for a scope with the nesting
// rule: only the guard whose open call opened the file closes it.
#include "collection/database.h"

namespace kv {

class TElementInfoGuard {
 public:
  explicit TElementInfoGuard(TDatabase& db) : db_(db) { db_.OpenElementInfoFile(opened_); }
  ~TElementInfoGuard() { db_.CloseElementInfoFile(opened_); }
  TElementInfoGuard(const TElementInfoGuard&) = delete;
  TElementInfoGuard& operator=(const TElementInfoGuard&) = delete;

 private:
  TDatabase& db_;
  bool opened_ = false;
};

class TContentsGuard {
 public:
  explicit TContentsGuard(TDatabase& db) : db_(db) { db_.OpenContentsFile(opened_); }
  ~TContentsGuard() { db_.CloseContentsFile(opened_); }
  TContentsGuard(const TContentsGuard&) = delete;
  TContentsGuard& operator=(const TContentsGuard&) = delete;

 private:
  TDatabase& db_;
  bool opened_ = false;
};

}  // namespace kv
