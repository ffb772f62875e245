#pragma once
// What a window of this module asks the registry windows for: a member of a
// kind, chosen in that kind's registry window in link mode. The accepted
// member reaches the window's handler after the registry window's Accept has
// returned and the registry window has closed, so that the work it starts
// (questions, a progress box) never runs inside a window that is going.
// The requests still waiting are withdrawn when the window goes.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "registries/registry_window.h"

namespace kv {

class TMemberRequests {
 public:
  using TAccepted = std::function<void(TRegistryKind kind, const TLinkRequest& request, int32_t member)>;
  // window: the window that asks; the accepted member is handed over only
  // while it lives.
  TMemberRequests(QWidget* window, TAccepted accepted);
  ~TMemberRequests();
  TMemberRequests(const TMemberRequests&) = delete;
  TMemberRequests& operator=(const TMemberRequests&) = delete;

  // Opens the registry window of the kind in link mode for the request:
  // owned by the main window, or by `owner` when given (a modal window asks
  // for a registry window it does not block). False when none opened (an
  // empty registry).
  bool Request(TRegistryKind kind, TLinkRequest request, QWidget* owner = nullptr);

 private:
  class TRequester;
  TRequester& RequesterOf(TRegistryKind kind);

  QPointer<QWidget> window_;
  TAccepted accepted_;
  std::vector<std::unique_ptr<TRequester>> requesters_;
};

}  // namespace kv
