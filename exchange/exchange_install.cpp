// Replace filter, category integration and the error report, installed in
// the foundation's exchange seam.
#include "exchange/exchange_install.h"

#include <stdexcept>

#include "collection/database.h"
#include "collection/registry_services.h"
#include "exchange/replace_filter.h"
#include "foundation/errors.h"
#include "foundation/exchange_services.h"
#include "foundation/mapi_mail.h"
#include "foundation/system_info.h"
#include "platform/codepage.h"

namespace kv {

namespace {

// Overrides three services; whatever else the seam offers keeps the behaviour of TNoExchange.
class TExchangeServices final : public TNoExchange {
 public:
  // With an error text the mail quotes it in subject and body and asks for an explanation; without
  // one it is a plain report with blank lines at the top for the user's words.
  void SendErrorReport(const std::string& text, const std::string& address) override {
    std::string details = text.empty() ? std::string() : "\"" + text + "\"";
    details += "\r\n" + Utf8ToStored(BuildSystemReport());
    TMailMessage message;
    message.Address = address;
    if (!text.empty()) {
      message.Subject = "Kelvandor error: " + text;
      message.Body = "Kelvandor displayed this error while I was trying to ... [please explain]\r\n\r\n" + details;
    } else {
      message.Subject = "Kelvandor Report";
      message.Body = "\r\n\r\n\r\n" + details;
    }
    std::string error;
    // Results other than Failed pass without a message.
    if (SendMapiMail(message, error) == TMailResult::Failed) ShowError("Cannot compose the report mail\r\n" + error);
  }

  // Of mode it matters just whether it is zero. A failure is shown and returned as false, so the
  // caller's import can go on.
  bool FilterStringWithReport(std::string& text, int mode, int32_t& counter) override {
    try {
      return ReplaceFilter.FilterStringWithReport(text, mode != 0, counter);
    } catch (const std::exception& e) {
      ShowExceptionError("Error filtering string: " + text, e);
      return false;
    }
  }

  // Returns the category's number, or 0 for an empty name or after a failure that was shown.
  int32_t IntegrateCategory(int32_t element, const std::string& name, int32_t root, int32_t hook) override {
    if (name.empty()) return 0;
    try {
      if (!Database) throw std::runtime_error("No collection");
      TDatabase& db = *Database;
      auto* categories = dynamic_cast<ICategoryRegistry*>(db.Registries.CategoryRegistry.get());
      if (!categories) throw std::runtime_error("No category registry");
      int32_t position = 0;
      // A deleted category of the same name counts as absent, so a new one is added.
      if (!categories->FindMember(name, position) || position <= 0 || categories->IsMemberDeleted(position)) {
        TCategoryRecord record{};
        categories->InitCategory(record);
        // The caller's root and hook shape a new category alone; an existing one ignores them.
        record.Root = root;
        record.Hook = hook == 0 ? element : hook;
        position = categories->AddCategory(record, name, false);
        if (position == 0) throw std::runtime_error("The category could not be added");
      }
      categories->AddMemberUser(position, element);
      // An element outside the category's branch widens it. With the root at one topic and the
      // element under its sibling, the root moves to their common parent and the hook to the
      // element's own parent.
      if (!categories->ContainsElement(element, position)) {
        int32_t at = position;
        TCategoryRecord record{};
        categories->GetCategory(at, record);
        // Kept before the record is changed, because the message names both roots.
        const int32_t oldRoot = record.Root;
        record.Root = db.GetCommonParent(oldRoot, element);
        record.Hook = db.GetParent(element);
        categories->WriteCategory(position, record);
        ShowInformation("Category root for category \"" + name + "\" changed\r\n   From: " +
                        db.ElementCaption(oldRoot) + "\r\n   To: " + db.ElementCaption(record.Root));
      }
      return position;
    } catch (const std::exception& e) {
      ShowExceptionError("Error integrating category\r\n" + name, e);
      return 0;
    }
  }
};

}  // namespace

// The static object outlives the call, as the seam keeps a pointer to it; a second call installs
// the same object again.
void InstallExchangeServices() {
  static TExchangeServices services;
  ExchangeSeam.Install(&services);
}

}  // namespace kv
