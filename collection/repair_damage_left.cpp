// The end of a repair: what the collection's own check still finds is named
// in the report, each finding with why the repair left it, so that a repair
// that leaves damage never reads as plain success.
#include <algorithm>
#include <filesystem>

#include "collection/consistency_check.h"
#include "collection/repair_database.h"
#include "foundation/progress_box.h"

namespace kv {

namespace {

// The words a report line starts with when it names damage the repair left.
constexpr const char* NotMended = "Not mended: ";

// Why damage of the area is still there after a repair that ran its steps.
const char* WhyLeft(TFaultArea area) {
  switch (area) {
    case TFaultArea::Schedule: return "the element records the schedule is built from contradict each other";
    case TFaultArea::PendingQueue:
    case TFaultArea::FinalDrill:
    case TFaultArea::Subset: return "the element records the queue is built from contradict it";
    case TFaultArea::ElementRecord: return "the record is the only copy of its data";
    case TFaultArea::Totals: return "the element records they are counted from contradict them";
    case TFaultArea::Tree: return "the links left in the knowledge tree do not tell where the element belongs";
    case TFaultArea::RecordFile: return "the file could not be cut back to whole records";
    case TFaultArea::History: return "the repetition history is the only copy of the repetitions, and it is damaged";
    case TFaultArea::Retention: return "the repetition history they are counted from is damaged";
    case TFaultArea::MemberUses: return "the registry's files are damaged beyond what its rebuild can read";
    case TFaultArea::Filespace: return "the filespace step could not set the member's slot";
    case TFaultArea::FontLinks: return "the text registry could not be rebuilt";
    case TFaultArea::Unreadable: return "the collection could not be read to the end";
  }
  return "";
}

// Areas only the basic checkup sets right.
bool BasicCheckupArea(TFaultArea area) {
  switch (area) {
    case TFaultArea::Schedule:
    case TFaultArea::PendingQueue:
    case TFaultArea::FinalDrill:
    case TFaultArea::Subset:
    case TFaultArea::ElementRecord:
    case TFaultArea::Totals:
    case TFaultArea::Tree:
    case TFaultArea::RecordFile: return true;
    case TFaultArea::History:
    case TFaultArea::Retention:
    case TFaultArea::MemberUses:
    case TFaultArea::Filespace:
    case TFaultArea::FontLinks:
    case TFaultArea::Unreadable: return false;
  }
  return false;
}

// The option whose step sets right damage of the area, when it was not
// chosen; none otherwise.
const char* StepNotChosen(TFaultArea area) {
  if (BasicCheckupArea(area) && !RepairOptions.BasicCheckup) return "Basic checkup";
  if ((area == TFaultArea::MemberUses || area == TFaultArea::FontLinks) && !RepairOptions.RebuildRegistries)
    return "Rebuild registries";
  if (area == TFaultArea::Filespace && !RepairOptions.VerifyFilespace) return "Verify filespace";
  return nullptr;
}

}  // namespace

std::string TRDatabase::DamageLeftLine(const TConsistencyFault& fault, bool stoppedEarly) {
  std::string place = fault.File;
  if (place.empty())
    place = fault.Area == TFaultArea::Totals   ? "the collection file " + std::filesystem::path(KnoPath()).filename().string()
            : fault.Area == TFaultArea::Subset ? std::string("the subset being learned")
                                               : std::string("the collection");
  if (fault.Day > 0) place += ", the day " + DayToString(fault.Day);
  if (fault.Element > 0) place += ", " + ElementCaption(fault.Element);
  const char* option = StepNotChosen(fault.Area);
  const std::string why = stoppedEarly ? "the repair stopped at a failure before it was done"
                          : option     ? "\"" + std::string(option) + "\", which sets it right, was not chosen"
                                       : WhyLeft(fault.Area);
  return NotMended + place + ": " + fault.Text + " (" + why + ")";
}

void TRDatabase::ReportDamageLeft(bool stoppedEarly) {
  // The checks match what the repair covers: the repetition history is
  // held against the records only when its step ran; the registries'
  // members against what names them and their links to files and fonts,
  // whose steps set them right.
  // The outstanding counts live in memory, counted at the opening: the
  // schedule the repair rebuilt is counted again, as the reopening will.
  CountOutstanding(OutstandingItems, OutstandingTopics);
  TConsistencyOptions options;
  options.History = options.Retention = RepairOptions.VerifyRepHistory;
  std::vector<TConsistencyFault> faults = FindConsistencyFaults(*this, options);
  try {
    CheckMemberUses(*this, faults);
    CheckMemberLinks(*this, faults);
  } catch (const std::exception& e) {
    faults.push_back({TFaultArea::Unreadable, "", 0, 0, std::string("Cannot check the registries: ") + e.what()});
  }
  const size_t listed = std::min(faults.size(), DamageLeftListed);
  for (size_t i = 0; i < listed; ++i) ReportError(DamageLeftLine(faults[i], stoppedEarly));
  if (faults.size() > listed)
    ReportError(NotMended + std::string("and ") + std::to_string(faults.size() - listed) + " more");
  if (Progress != nullptr) Progress->SetDamageLeft(static_cast<int64_t>(faults.size()));
}

}  // namespace kv
