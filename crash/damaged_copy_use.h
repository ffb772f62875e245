#pragma once
// What the damaged-copy tests share: a user who reads every box and goes on
// (counting the offers of the repair), the short session a person has after
// an opening, and the copies of a collection's files kept and put back.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/message_box.h"

namespace kv {
class TDatabase;
}

namespace kv::crash {

// A user who reads every box and goes on: No to every question (the repair
// now, a rebuild now), Continue after an error.
class TReadingUser final : public IMessageBox {
 public:
  TModalResult Show(const TMsgRequest& r) override;
  TModalResult Confirm(const std::string& text, unsigned) override;
  void PlainMessage(const std::string& text) override { Shown.push_back(text); }
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
  // The boxes that sent the user to the repair (File > Repair collection,
  // or a damaged registry's rebuild at once).
  size_t RepairOffers() const;
  // Every text shown, one a line.
  std::string All() const;
  std::vector<std::string> Shown;
};

// A short session as the user has it on the open collection: up to 40 of
// the outstanding repetitions and pending items in their learning order,
// then an element added with its title, comment and template and element 2
// retitled.
void UseBriefly(TDatabase& db);

// A collection's folder with its .Kno beside it, kept in `copy` (a folder,
// its .Kno named after it) or put back from there.
void KeepCollection(const std::filesystem::path& kno, const std::filesystem::path& copy);
void RestoreCollection(const std::filesystem::path& copy, const std::filesystem::path& kno);

}  // namespace kv::crash
