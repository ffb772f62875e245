#include "foundation/scheduling_services.h"

namespace kv {

namespace {
class TNoScheduling final : public ISchedulingServices {
 public:
  void UpdateStatistics() override {}
};
TNoScheduling noScheduling;
}  // namespace

TSeam<ISchedulingServices> SchedulingServicesSeam(&noScheduling);

}  // namespace kv
