/*
 * Defines the help seam over a fallback that shows nothing.
 */
#include "foundation/help_seam.h"

namespace kv {
namespace {

class TNoHelpPages final : public IHelpPages {
 public:
  void ShowTopic(const std::string&) override {}
};

TNoHelpPages NoHelpPages;

}  // namespace

// While the fallback stands, HelpAvailable() is false.
TSeam<IHelpPages> HelpPagesSeam(&NoHelpPages);

}  // namespace kv
