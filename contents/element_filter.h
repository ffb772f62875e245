#pragma once
// The element filter: ranges of an element's repetition data and sets of
// types and statuses. Two filters live for the whole run: the current filter
// (the "Filtered elements" browser) and the leech filter (what counts as a
// leech). Filters are kept by name as sections of the collection's
// filter.ini.
#include <cstdint>
#include <string>
#include <vector>

#include "collection/item_info.h"

namespace kv {

class TIniFile;

struct TFilterRecord {
  int32_t RepMax = 100, RepMin = 0;
  int32_t LapMax = 100, LapMin = 0;
  int32_t LastRepMin = 1, LastRepMax = 10000;  // collection day numbers
  uint16_t NextRepMin = 1, NextRepMax = 10000;
  uint16_t IntMax = 1000, IntMin = 100;
  double OrdMin = 0, OrdMax = 1000000;
  double AFMax = 10.0, AFMin = 1.2;
  double UFMax = 60.0, UFMin = 1.0;
  uint8_t FIMax = 20, FIMin = 3;
  uint8_t PostMax = 250, PostMin = 0;
  uint8_t Types = (1 << etTopic) | (1 << etItem);  // bit t: type t passes
  uint8_t Statuses = 1 << esMemorized;             // bit s: status s passes
  bool UseRep = false, UseLap = false, UseInt = true, UseLastRep = false, UseNextRep = false,
       UseAF = false, UseUF = false, UseFI = false, UsePost = false, UseOrd = false;

  bool operator==(const TFilterRecord&) const = default;
};

// Memorized topics and items with an interval of 100 to 1000 days.
TFilterRecord DefaultCurrentFilter();
// Memorized items with at least 5 lapses and an interval of at most 60 days.
TFilterRecord DefaultLeechFilter();

// The two filters of the run, at their defaults when the program starts.
extern TFilterRecord CurrentFilter;
extern TFilterRecord LeechFilter;

// Whether an element record passes the filter; with oneMoreLapse the element
// is tested as it would be after one more lapse (lapses + 1, interval 1). A
// requested forgetting index of 0 is tested as the collection's default.
bool ElementMatchesFilter(const TItemInfo& info, const TFilterRecord& filter, bool oneMoreLapse,
                          uint8_t defaultForgettingIndex);

// Section names of filter.ini in use besides the names the user saves.
inline constexpr const char* LastUsedFilter = "Last used";
inline constexpr const char* LeechFilterSection = "Leech";

// One named filter as a section of filter.ini. Reading takes the record's
// present values for missing keys; ordinals are stored rounded to whole
// numbers and A- and U-Factors times 1000, rounded.
void ReadFilterSection(const TIniFile& ini, const std::string& section, TFilterRecord& filter);
void WriteFilterSection(TIniFile& ini, const std::string& section, const TFilterRecord& filter);

}  // namespace kv
