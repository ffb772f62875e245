#include "contents/ui/member_requests.h"

#include <QTimer>
#include <utility>

#include "registries/ui/registry_form.h"

namespace kv {

// One requester a kind: a registry window's request names who takes the
// member, and the request code alone does not tell the kinds apart.
class TMemberRequests::TRequester final : public IMemberRequester {
 public:
  TRequester(TMemberRequests& owner, TRegistryKind kind) : owner_(owner), Kind(kind) {}
  void MemberAccepted(const TLinkRequest& request, int32_t member) override {
    QWidget* window = owner_.window_.data();
    if (window == nullptr) return;
    // Posted: the registry window finishes its Accept and closes first.
    QTimer::singleShot(0, window, [accepted = owner_.accepted_, kind = Kind, request, member] {
      accepted(kind, request, member);
    });
  }

 private:
  TMemberRequests& owner_;

 public:
  const TRegistryKind Kind;
};

TMemberRequests::TMemberRequests(QWidget* window, TAccepted accepted)
    : window_(window), accepted_(std::move(accepted)) {}

TMemberRequests::~TMemberRequests() {
  for (const auto& r : requesters_) WithdrawMemberRequests(r.get());
}

TMemberRequests::TRequester& TMemberRequests::RequesterOf(TRegistryKind kind) {
  for (const auto& r : requesters_)
    if (r->Kind == kind) return *r;
  requesters_.push_back(std::make_unique<TRequester>(*this, kind));
  return *requesters_.back();
}

bool TMemberRequests::Request(TRegistryKind kind, TLinkRequest request, QWidget* owner) {
  request.Requester = &RequesterOf(kind);
  if (owner != nullptr) {
    // A registry window of the kind open elsewhere would stay behind the
    // modal owner, out of reach: it gives way to one the owner holds.
    if (TRegistryForm* open = RegistryWindow(kind); open != nullptr && open->parentWidget() != owner) open->close();
    return RequestRegistryMember(kind, request, owner);
  }
  return RegistryWindowsSeam->OpenLink(kind, request);
}

}  // namespace kv
