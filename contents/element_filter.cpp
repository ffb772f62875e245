/*
 * Tests an element's repetition data against a filter, and moves a filter to and from one section
 * of an ini file. Matching needs only the two records it is given: every range that is switched on
 * must hold, and so must the type and status sets. Reading and writing share the same keys and the
 * same scaling, because ordinals and factors are stored as whole numbers. A filter that is written
 * and read back is therefore equal apart from that rounding.
 */
#include "contents/element_filter.h"

#include <algorithm>
#include <limits>

#include "foundation/rounding.h"
#include "platform/ini_file.h"

namespace kv {

TFilterRecord CurrentFilter = DefaultCurrentFilter();
TFilterRecord LeechFilter = DefaultLeechFilter();

TFilterRecord DefaultCurrentFilter() { return TFilterRecord{}; }

TFilterRecord DefaultLeechFilter() {
  TFilterRecord f;
  // Fields not set here keep the struct's defaults: LapMax stays 100, Statuses stays memorized
  // only, and UseInt is already true, so only UseLap has to be switched on.
  f.LapMin = 5;
  f.IntMax = 60;
  f.IntMin = 0;
  f.AFMax = 5.0;
  f.Types = 1 << etItem;
  f.UseLap = true;
  return f;
}

bool ElementMatchesFilter(const TItemInfo& info, const TFilterRecord& f, bool oneMoreLapse,
                          uint8_t defaultForgettingIndex) {
  // Held in 64 bits so that the extra lapse and the sum of last repetition and interval are not
  // computed in a narrower type.
  int64_t lapses = info.Lapses;
  int64_t interval = info.Interval;
  if (oneMoreLapse) {
    ++lapses;
    interval = 1;
  }
  // Both ends belong to the range: with 100 to 1000, the values 100 and 1000 pass and 99 fails. A
  // minimum above the maximum lets nothing through.
  auto outside = [](double value, double min, double max) { return value < min || value > max; };
  bool passes = true;
  if (f.UseRep && outside(info.Repetitions, f.RepMin, f.RepMax)) passes = false;
  if (f.UseLap && outside(lapses, f.LapMin, f.LapMax)) passes = false;
  if (f.UseLastRep && outside(info.LastRepetition, f.LastRepMin, f.LastRepMax)) passes = false;
  // The next repetition is not stored but derived: a last repetition on day 50 with interval 200
  // gives day 250.
  if (f.UseNextRep && outside(info.LastRepetition + interval, f.NextRepMin, f.NextRepMax)) passes = false;
  if (f.UseInt && outside(interval, f.IntMin, f.IntMax)) passes = false;
  if (f.UseOrd && outside(Real48ToDouble(info.Ordinal), f.OrdMin, f.OrdMax)) passes = false;
  // The element holds its factors in thousandths and the filter in plain units, so 2500 is
  // compared as 2.5.
  if (f.UseAF && outside(info.AFactor / 1000.0, f.AFMin, f.AFMax)) passes = false;
  if (f.UseUF && outside(info.UFactor / 1000.0, f.UFMin, f.UFMax)) passes = false;
  const uint8_t fi = info.ForgettingIndex != 0 ? info.ForgettingIndex : defaultForgettingIndex;
  if (f.UseFI && outside(fi, f.FIMin, f.FIMax)) passes = false;
  if (f.UsePost && outside(info.Postpones, f.PostMin, f.PostMax)) passes = false;
  // A set of a byte holds the values 0 to 7 only.
  if (info.ElementType > 7 || (f.Types & (1u << info.ElementType)) == 0) passes = false;
  // Types and statuses have no Use flag and are tested every time, so an empty set rejects every
  // element.
  if (info.Status > 7 || (f.Statuses & (1u << info.Status)) == 0) passes = false;
  return passes;
}

namespace {

template <class T>
T ClampedTo(long long value) {
  // Clamping happens before the cast; 70000 read for a 16-bit field becomes 65535, where a bare
  // cast would wrap it to 4464.
  return static_cast<T>(std::clamp<long long>(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

template <class T>
void ReadInt(const TIniFile& ini, const std::string& section, const char* key, T& value) {
  value = ClampedTo<T>(ini.ReadInteger(section, key, value));
}

long long Thousandths(double value) { return RoundHalfEven(value * 1000); }

void ReadThousandths(const TIniFile& ini, const std::string& section, const char* key, double& value) {
  // The fallback goes through the same rounding, so a missing key still leaves whole thousandths:
  // 1.2346 becomes 1.235.
  value = ini.ReadInteger(section, key, Thousandths(value)) / 1000.0;
}

void ReadWhole(const TIniFile& ini, const std::string& section, const char* key, double& value) {
  value = static_cast<double>(ini.ReadInteger(section, key, RoundHalfEven(value)));
}

}  // namespace

// Fields are changed one by one, so an exception midway would leave the record half read;
// LoadFilter passes a copy for that reason.
void ReadFilterSection(const TIniFile& ini, const std::string& s, TFilterRecord& f) {
  ReadInt(ini, s, "RepMax", f.RepMax);
  ReadInt(ini, s, "RepMin", f.RepMin);
  ReadInt(ini, s, "LapMax", f.LapMax);
  ReadInt(ini, s, "LapMin", f.LapMin);
  ReadInt(ini, s, "LastRepMax", f.LastRepMax);
  ReadInt(ini, s, "LastRepMin", f.LastRepMin);
  ReadInt(ini, s, "NextRepMax", f.NextRepMax);
  ReadInt(ini, s, "NextRepMin", f.NextRepMin);
  ReadInt(ini, s, "IntMax", f.IntMax);
  ReadInt(ini, s, "IntMin", f.IntMin);
  ReadWhole(ini, s, "OrdMin", f.OrdMin);
  ReadWhole(ini, s, "OrdMax", f.OrdMax);
  ReadThousandths(ini, s, "AFMax", f.AFMax);
  ReadThousandths(ini, s, "AFMin", f.AFMin);
  ReadThousandths(ini, s, "UFMax", f.UFMax);
  ReadThousandths(ini, s, "UFMin", f.UFMin);
  ReadInt(ini, s, "FIMax", f.FIMax);
  ReadInt(ini, s, "FIMin", f.FIMin);
  ReadInt(ini, s, "PostMax", f.PostMax);
  ReadInt(ini, s, "PostMin", f.PostMin);
  // Only the low byte of a stored set counts.
  f.Types = static_cast<uint8_t>(ini.ReadInteger(s, "Types", f.Types) & 0xFF);
  f.Statuses = static_cast<uint8_t>(ini.ReadInteger(s, "Statuses", f.Statuses) & 0xFF);
  f.UseRep = ini.ReadBool(s, "UseRep", f.UseRep);
  f.UseLap = ini.ReadBool(s, "UseLap", f.UseLap);
  f.UseInt = ini.ReadBool(s, "UseInt", f.UseInt);
  f.UseLastRep = ini.ReadBool(s, "UseLastRep", f.UseLastRep);
  f.UseNextRep = ini.ReadBool(s, "UseNextRep", f.UseNextRep);
  f.UseAF = ini.ReadBool(s, "UseAF", f.UseAF);
  f.UseUF = ini.ReadBool(s, "UseUF", f.UseUF);
  f.UseFI = ini.ReadBool(s, "UseFI", f.UseFI);
  f.UsePost = ini.ReadBool(s, "UsePost", f.UsePost);
  f.UseOrd = ini.ReadBool(s, "UseOrd", f.UseOrd);
}

// The keys must stay the same as in ReadFilterSection; a new field needs a line in both.
void WriteFilterSection(TIniFile& ini, const std::string& s, const TFilterRecord& f) {
  ini.WriteInteger(s, "RepMax", f.RepMax);
  ini.WriteInteger(s, "RepMin", f.RepMin);
  ini.WriteInteger(s, "LapMax", f.LapMax);
  ini.WriteInteger(s, "LapMin", f.LapMin);
  ini.WriteInteger(s, "LastRepMax", f.LastRepMax);
  ini.WriteInteger(s, "LastRepMin", f.LastRepMin);
  ini.WriteInteger(s, "NextRepMax", f.NextRepMax);
  ini.WriteInteger(s, "NextRepMin", f.NextRepMin);
  ini.WriteInteger(s, "IntMax", f.IntMax);
  ini.WriteInteger(s, "IntMin", f.IntMin);
  ini.WriteInteger(s, "OrdMin", RoundHalfEven(f.OrdMin));
  ini.WriteInteger(s, "OrdMax", RoundHalfEven(f.OrdMax));
  ini.WriteInteger(s, "AFMax", Thousandths(f.AFMax));
  ini.WriteInteger(s, "AFMin", Thousandths(f.AFMin));
  ini.WriteInteger(s, "UFMax", Thousandths(f.UFMax));
  ini.WriteInteger(s, "UFMin", Thousandths(f.UFMin));
  ini.WriteInteger(s, "FIMax", f.FIMax);
  ini.WriteInteger(s, "FIMin", f.FIMin);
  ini.WriteInteger(s, "PostMax", f.PostMax);
  ini.WriteInteger(s, "PostMin", f.PostMin);
  ini.WriteInteger(s, "Types", f.Types);
  ini.WriteInteger(s, "Statuses", f.Statuses);
  ini.WriteBool(s, "UseRep", f.UseRep);
  ini.WriteBool(s, "UseLap", f.UseLap);
  ini.WriteBool(s, "UseInt", f.UseInt);
  ini.WriteBool(s, "UseLastRep", f.UseLastRep);
  ini.WriteBool(s, "UseNextRep", f.UseNextRep);
  ini.WriteBool(s, "UseAF", f.UseAF);
  ini.WriteBool(s, "UseUF", f.UseUF);
  ini.WriteBool(s, "UseFI", f.UseFI);
  ini.WriteBool(s, "UsePost", f.UsePost);
  ini.WriteBool(s, "UseOrd", f.UseOrd);
}

}  // namespace kv
