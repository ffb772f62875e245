/*
 * Supplies the stand-by implementation behind ReadingServicesSeam, whose answers are 0 or false,
 * apart from component type 15 for no component, so callers can use the seam without an element
 * window.
 */
#include "element_window/reading_services.h"

namespace kv {

namespace {

class TNoReading final : public IReadingServices {
 public:
  uint8_t CurrentComponentType() override { return 15; }
  uint8_t CurrentComponentState() override { return 0; }
  int32_t AddClipboardArticle(uint8_t, TPastedText) override { return 0; }
  bool ImportHTMLArticle(uint8_t) override { return false; }
  void HighlightSelection() override {}
  int32_t AddQuestionItem(const std::string&, const std::string&) override { return 0; }
  int32_t AddHTMLElement(const std::string&, uint8_t, const std::string&, bool) override { return 0; }
};

// Defined above the seam, which takes its address; a static object stays valid until the program
// ends.
TNoReading noReading;

}  // namespace

TSeam<IReadingServices> ReadingServicesSeam(&noReading);

}  // namespace kv
