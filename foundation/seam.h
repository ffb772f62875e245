#pragma once
// A seam is a slot for one implementation of an interface that the engine
// calls: the shell installs the real (Qt) implementation at start-up, tests
// install scripted ones. Without an installed implementation the slot falls
// back to the default given at construction (a headless behaviour).
#include <cassert>

namespace kv {

template <class I>
class TSeam {
 public:
  explicit TSeam(I* fallback) : current_(fallback), fallback_(fallback) {}
  TSeam(const TSeam&) = delete;
  TSeam& operator=(const TSeam&) = delete;

  I& operator*() const { return *current_; }
  I* operator->() const { return current_; }
  I* Get() const { return current_; }
  // Installs impl; nullptr restores the fallback. Returns the previous one.
  I* Install(I* impl) {
    I* old = current_;
    current_ = impl ? impl : fallback_;
    return old;
  }
  bool IsFallback() const { return current_ == fallback_; }

 private:
  I* current_;
  I* fallback_;
};

// Installs an implementation for the lifetime of a scope (tests, nested runs).
template <class I>
class TSeamGuard {
 public:
  TSeamGuard(TSeam<I>& seam, I* impl) : seam_(seam), old_(seam.Install(impl)) {}
  ~TSeamGuard() { seam_.Install(old_); }
  TSeamGuard(const TSeamGuard&) = delete;
  TSeamGuard& operator=(const TSeamGuard&) = delete;

 private:
  TSeam<I>& seam_;
  I* old_;
};

}  // namespace kv
