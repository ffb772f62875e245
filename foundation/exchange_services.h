#pragma once
// What the foundation and the collection need of import, export and mail.
// The exchange module installs itself in ExchangeSeam. Without it no replace
// filter is applied, categories are not integrated, dates of imported text
// cannot be converted, and no mail is composed.
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "foundation/seam.h"

namespace kv {

// Question-and-answer import settings, set when the text import dialog is
// confirmed and read by the item creation of the collection.
extern uint8_t QAQuestionComponent;  // 1 by default
extern uint8_t QAAnswerComponent;    // 2 by default
extern uint8_t QAChoiceCount;        // choice components of the MCT template
extern uint8_t QATemplateMode;       // 0 = built-in layout
extern uint8_t MCTTemplateMode;      // 0 = built-in layout
extern int32_t QATemplateSlot;       // compon.dat positions of the chosen templates
extern int32_t MCTTemplateSlot;

class IExchangeServices {
 public:
  virtual ~IExchangeServices() = default;

  // --- Mail ---
  // Composes the error-report mail: with a text, the subject "Kelvandor
  // error: " + text and a body asking what the user was doing, the quoted
  // text and the system report; without one, "Kelvandor Report" and the
  // system report. Address may be empty (the user fills it in).
  // The system report names the user, the host and its address, so the
  // composed mail is always presented to the user (in the mail composer)
  // to review, change, send or drop. It is never sent without that step.
  virtual void SendErrorReport(const std::string& text, const std::string& address) = 0;

  // --- Import ---
  // Day of the open collection of a date text of an imported line ("0"
  // gives 0); with flag 1 the day shift grows so that day + shift is at
  // least 1.
  virtual int32_t DateTextToDay(const std::string& dateText, uint16_t& dayShift, int32_t element,
                                uint8_t flag) = 0;
  // Applies the collection's replace filter; true when the text changed.
  virtual bool FilterStringWithReport(std::string& text, int mode, int32_t& counter) = 0;
  // Finds or creates the category and adds the element to its users; 0 for
  // an empty name or on failure.
  virtual int32_t IntegrateCategory(int32_t element, const std::string& categoryName,
                                    int32_t root, int32_t hook) = 0;
  // Reads one element's lines (up to "End Element #") into lines.
  virtual void ReadElementList(std::istream& file, std::vector<std::string>& lines) = 0;
  // The Source value of the element text the import is reading.
  virtual std::string ImportSource() = 0;
  // Question-and-answer text import of a text file.
  virtual void ImportQAText(const std::string& fileName) = 0;
};

extern TSeam<IExchangeServices> ExchangeSeam;

// Headless stand-in; also a base for fakes.
class TNoExchange : public IExchangeServices {
 public:
  // Nothing is composed and nothing is sent: there is no one to review it.
  void SendErrorReport(const std::string&, const std::string&) override {}
  // Reports "Cannot convert date: " + the text and gives 0.
  int32_t DateTextToDay(const std::string& dateText, uint16_t& dayShift, int32_t element,
                        uint8_t flag) override;
  bool FilterStringWithReport(std::string&, int, int32_t&) override { return false; }
  int32_t IntegrateCategory(int32_t, const std::string&, int32_t, int32_t) override { return 0; }
  // Reports "Error reading element list" and leaves the list empty.
  void ReadElementList(std::istream& file, std::vector<std::string>& lines) override;
  std::string ImportSource() override { return {}; }
  void ImportQAText(const std::string&) override {}
};

}  // namespace kv
