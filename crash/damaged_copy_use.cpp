#include "crash/damaged_copy_use.h"

#include <algorithm>
#include <iterator>

#include "collection/database.h"
#include "collection/repetition_data.h"
#include "foundation/element_window_services.h"
#include "foundation/seam.h"
#include "collection/registry_services.h"

namespace kv::crash {

namespace fs = std::filesystem;

namespace {

// The words by which a message sends the user to the repair, or offers to
// mend a damaged registry's file at once.
constexpr const char* OfferWords[] = {"Repair collection (Ctrl+F12)", "Rebuild it now?",
                                      "Rebuild the missing members from the names file now?",
                                      "Cut these bytes off now?"};

class TLearningStage final : public TNoElementWindow {
 public:
  uint8_t LearningMode() override { return 1; }
};

// With no argument, replace_extension strips the extension: "a/b.Kno" gives the folder "a/b".
fs::path FolderOf(const fs::path& kno) { return fs::path(kno).replace_extension(); }

}  // namespace

TModalResult TReadingUser::Show(const TMsgRequest& r) {
  Shown.push_back(r.Text);
  return SafestAnswer(r.Kind);
}

TModalResult TReadingUser::Confirm(const std::string& text, unsigned) {
  Shown.push_back(text);
  return mrNo;
}

size_t TReadingUser::RepairOffers() const {
  size_t n = 0;
  // any_of adds 0 or 1, so a text holding two of the phrases still counts as one offer. The match
  // is exact, so OfferWords must follow the messages' wording.
  for (const std::string& text : Shown)
    n += std::any_of(std::begin(OfferWords), std::end(OfferWords),
                     [&](const char* offer) { return text.find(offer) != std::string::npos; });
  return n;
}

std::string TReadingUser::All() const {
  std::string all;
  for (const std::string& text : Shown) all += "  " + text + "\n";
  return all;
}

void UseBriefly(TDatabase& db) {
  TLearningStage window;
  // Declared after the window, so the guard is destroyed before the object it points to.
  TSeamGuard<IElementWindowServices> stage(ElementWindowSeam, &window);
  window.SetLearningStage(lsOutstanding);
  // The limit ends the session even if elements keep coming; an element number of 0 or less ends
  // it sooner.
  for (int i = 0; i < 40; ++i) {
    const int32_t e = db.GetNextToLearn();
    if (e <= 0) break;
    if (window.LearningStage() == lsFinalDrill)
      db.FinalDrillQueue->Remove(e);  // as the element window takes a drilled item out
    else if (db.IsPending(e))
      db.CommitElement(e, 0, false);
    else {
      TRepetitionData data;
      db.ComputeRepetitionResults(e, 4, data, false);
      db.CommitItemOptimizationData(e, data, false);
    }
  }
  const int32_t added = db.AddNewElement(-1, 1, etItem, lmLastChild);
  if (added > 0) {
    db.PendingQueue->Add(added, false);
    db.SetTitleText(added, "Added after the opening");
    db.SetCommentText(added, "Typed after the opening");
    // The template chosen by its name, as the template list offers it.
    IRegistry& templates = *db.GetRegistry(rkTemplate);
    std::string name;
    // Goes from number 13 to its name and back to a number; if the name is not found, the element
    // gets no template.
    int32_t item = 13, chosen = 0;
    templates.GetMemberName(item, name);
    if (templates.FindMember(name, chosen)) db.SetTemplate(added, chosen);
  }
  db.SetTitleText(2, "Retitled after the opening");
}

void KeepCollection(const fs::path& kno, const fs::path& copy) {
  fs::remove_all(copy);
  fs::copy(FolderOf(kno), copy, fs::copy_options::recursive);
  // Appended, not replaced as an extension, so a copy named "kept.1" gets "kept.1.Kno".
  fs::copy_file(kno, copy.string() + ".Kno", fs::copy_options::overwrite_existing);
}

void RestoreCollection(const fs::path& copy, const fs::path& kno) {
  // Emptied first, so files a session added do not survive among the restored ones.
  fs::remove_all(FolderOf(kno));
  fs::copy(copy, FolderOf(kno), fs::copy_options::recursive);
  fs::copy_file(copy.string() + ".Kno", kno, fs::copy_options::overwrite_existing);
}

}  // namespace kv::crash
