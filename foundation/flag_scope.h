#pragma once
// Sets a flag for a scope and puts its old value back on every way out.
#include <utility>

namespace kv {

class TFlagScope {
 public:
  TFlagScope(bool& flag, bool value) : flag_(flag), old_(std::exchange(flag, value)) {}
  ~TFlagScope() { flag_ = old_; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& flag_;
  bool old_;
};

}  // namespace kv
