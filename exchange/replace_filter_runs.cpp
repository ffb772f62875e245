// Replace-filter runs over registries.
#include "exchange/replace_filter_runs.h"

#include <filesystem>

#include "collection/component_data.h"
#include "collection/contents_services.h"
#include "collection/database.h"
#include "exchange/registry_text_exchange.h"
#include "exchange/replace_filter.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/file_selection.h"
#include "foundation/progress_box.h"
#include "platform/paths.h"
#include "registries/text_registry.h"

namespace kv {

namespace fs = std::filesystem;

// Loads a filter file into the shared ReplaceFilter and passes member texts through it, either for
// a list of positions in one registry or for the title and component texts of every element. Both
// runs load the filter, check write access, open the report, loop under a progress box and close
// the report again. They return the number of replacements, or -1 when the filter cannot be
// loaded. In the collection run FilterTag carries the component's tag alongside each FilterMember
// call.
std::string ChooseFilterFile(TDatabase& db) {
  const fs::path folder = ProgramFolder() / "filters";
  std::error_code ec;
  fs::create_directories(folder, ec);
  const std::string file = BrowseForFile(folder.string(), TFileKindSet{1} << fkFilter);
  if (!file.empty()) db.Settings.ReplaceFilterPath = file;
  return file;
}

// With the error_code overload a path that cannot be examined does not throw but counts as gone,
// so the user is asked. A cancelled choice leaves the stored path as it was.
bool LoadCollectionFilter(TDatabase& db) {
  std::error_code ec;
  std::string file = db.Settings.ReplaceFilterPath;
  if (file.empty() || !fs::is_regular_file(file, ec)) file = ChooseFilterFile(db);
  if (file.empty()) return false;
  return ReplaceFilter.LoadFilter(file);
}

namespace {

// A member of a registry without its own filter step: its name through the
// filter, renamed when it changed.
void FilterPlainMember(IRegistry& registry, int32_t position, bool unique, int32_t& count) {
  std::string text;
  int32_t p = position;
  // The lookup gets a copy, so the rename below still uses the position passed in, whatever the
  // lookup does to its argument.
  registry.GetMemberName(p, text);
  // With true for cutToEnd, a start delimiter without an end cuts the rest of the name.
  if (ReplaceFilter.FilterStringWithReport(text, true, count)) registry.RenameMember(position, text, unique);
}

// The tag of a component's text in the element's comment; empty for kinds
// without a text member.
std::string ComponentTag(uint8_t type, int component) {
  // Kind letter plus component number: a sound in third place gives "S3". The empty default is
  // what makes FilterElement skip the component.
  const std::string n = std::to_string(component);
  switch (type) {
    case ctText: return "T" + n;
    case ctSpell: return "P" + n;
    case ctSound: return "S" + n;
    case ctRTF: return "R" + n;
    case ctHTML: return "H" + n;
    default: return {};
  }
}

// Filters the text member once per run.
void FilterTextOnce(TTextRegistry& texts, int32_t member, int32_t element, const std::string& tag,
                    std::vector<bool>& done, int32_t& count) {
  if (member <= 0) return;
  // Grows on demand to keep the index valid: member 7 with 3 entries resizes to 8, the new ones
  // false.
  if (static_cast<size_t>(member) >= done.size()) done.resize(static_cast<size_t>(member) + 1);
  if (done[static_cast<size_t>(member)]) return;
  // Marked before the filtering, so a text that fails is not tried again for a later element
  // sharing it.
  done[static_cast<size_t>(member)] = true;
  FilterTag = tag;
  texts.FilterMember(member, element, count);
  // Skipped when FilterMember throws; the handler in FilterElement clears the tag then, so it
  // cannot stick to the next text.
  FilterTag.clear();
}

// Exceptions end here: a failure costs the remaining texts of this element, and the run goes on
// with the next one.
void FilterElement(TDatabase& db, TTextRegistry& texts, int32_t element, std::vector<bool>& done, int32_t& count) {
  try {
    FilterTextOnce(texts, db.GetTitle(element), element, "C", done, count);
    TComponentData data(db.ComponentData->Database);
    data.LoadElement(element);
    for (int i = 1; i <= data.ComponentNo; ++i) {
      const std::string tag = ComponentTag(data.GetComponentType(i), i);
      if (!tag.empty()) FilterTextOnce(texts, data.GetTextMember(i), element, tag, done, count);
    }
  } catch (const std::exception& e) {
    FilterTag.clear();
    ShowExceptionError("Error filtering " + db.ElementCaption(element), e);
  }
}

}  // namespace

int32_t ApplyFilterToCollection(TDatabase& db) {
  if (!ReplaceFilter.LoadFilter(db.Settings.ReplaceFilterPath)) return -1;
  auto* texts = dynamic_cast<TTextRegistry*>(db.GetRegistry(rkText));
  if (!texts) return -1;
  int32_t count = 0;
  try {
    db.CheckWriteAccess(TWriteKind::Content);
    if (!OpenReportFile("filter", true)) return -1;
    IElementWindowServices& window = *ElementWindowSeam;
    {
      TProgressBox box;
      box.Start("Filtering collection with " + db.Settings.ReplaceFilterPath, db.DataRecord.TotalElements);
      box.SetCounter("Replaced:", 0);
      window.DeactivateElement();
      std::vector<bool> done;
      const int32_t last = db.GetElementCount();
      for (int32_t e = 1; e <= last; ++e) {
        if (e % 5 == 0) {
          box.ShowDone(e);
          box.SetCounter("Replaced:", count);
          // Stopping only leaves the loop. Texts already changed stay changed, and the tree,
          // window and report steps below still run.
          if (box.Break()) break;
        }
        if (db.IsDeleted(e)) continue;
        FilterElement(db, *texts, e, done, count);
      }
      ContentsSeam->InvalidateTree();
      window.ActivateElement(true);
      box.AddMessage(ReportFilterChanges(count), false);
    }
    CloseReportFile(true);
    window.RefreshElement();
  } catch (const std::exception& e) {
    // The write check can throw before a report is open, hence the test.
    if (ReportToFile) CloseReportFile(false);
    ShowExceptionError("Error applying filter to the collection", e);
  }
  // After a failure this is the count reached so far, not -1.
  return count;
}

int32_t ApplyFilterToRegistry(TDatabase& db, IRegistry& registry, const std::vector<int32_t>& positions) {
  if (!LoadCollectionFilter(db)) return -1;
  int32_t count = 0;
  try {
    db.CheckWriteAccess(TWriteKind::Content);
    OpenReportFile("ApplyFilterReport", false);
    {
      TProgressBox box;
      box.Start("Filtering registry with " + db.Settings.ReplaceFilterPath, static_cast<int64_t>(positions.size()));
      box.SetCounter("Replaced:", 0);
      auto* texts = dynamic_cast<TTextRegistry*>(&registry);
      const int kind = registry.Kind();
      // False only for translations and comments; FilterPlainMember hands it on to RenameMember.
      const bool unique = kind != rkTranslation && kind != rkComment;
      for (size_t i = 0; i < positions.size(); ++i) {
        if (i % 10 == 0) {
          box.ShowDone(static_cast<int64_t>(i));
          box.SetCounter("Replaced:", count);
          if (box.Break()) break;
        }
        const int32_t p = positions[i];
        if (registry.IsMemberDeleted(p)) continue;
        // Texts have their own filter step, called with element 0 because a registry list belongs
        // to no element. Other kinds are filtered by name and renamed.
        if (texts)
          texts->FilterMember(p, 0, count);
        else
          FilterPlainMember(registry, p, unique, count);
      }
    }
    CloseReportFile(true);
    // After the report: with it open, the message would go there only.
    ShowInformation(ReportFilterChanges(count));
  } catch (const std::exception& e) {
    if (ReportToFile) CloseReportFile(false);
    ShowExceptionError("Error filtering registry", e);
  }
  return count;
}

}  // namespace kv
