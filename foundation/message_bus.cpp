/*
 * Provides the default bus, which drops posted messages and so has none to withdraw.
 */
#include "foundation/message_bus.h"

namespace kv {
namespace {
class TNoWindowsBus final : public IMessageBus {
 public:
  void Post(TWindowId, TUserMessage, int64_t, int64_t) override {}
  int Withdraw(TWindowId, TUserMessage) override { return 0; }
};
TNoWindowsBus noWindows;
}  // namespace

TSeam<IMessageBus> MessageBusSeam(&noWindows);

}  // namespace kv
