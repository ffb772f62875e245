/*
 * Keeps named postpone settings per branch in the collection's postpone.ini. Three kinds of
 * section work together: one list of branches, one list of setting names for each branch, and one
 * section of values for each setting. Load and Save walk the same key table, VisitSettingKeys, so
 * a field is written and read under one key. Save and Delete change the lists and the values
 * together and finish with Write, which updates the file; errors are shown to the person and
 * returned as false.
 */
#include "scheduling/postpone_settings.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "collection/database.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/rounding.h"
#include "foundation/text_utils.h"
#include "platform/ini_file.h"

namespace kv {

namespace {

constexpr const char* BranchesSection = "Branches";
// Both kinds of list use this prefix for their entries, which leaves the "Branch" key in a list of
// names free for the title.
constexpr const char* ListPrefix = "Def";

// Branch 1 has its names in "1 Settings", while the values of its setting Exams are in "#1:
// Exams", so the two kinds of section cannot collide.
std::string SettingsListSection(int32_t branch) { return std::to_string(branch) + " Settings"; }

// Sorted as text, ignoring case, without repeats (the ini file cannot tell
// names apart by case either).
void SortDistinct(std::vector<std::string>& list) {
  auto less = [](const std::string& a, const std::string& b) { return LowerCaseAscii(a) < LowerCaseAscii(b); };
  // A stable sort followed by unique keeps the earliest of equal names. Save appends the new name
  // at the end, so saving "exams" where "Exams" is listed leaves the old spelling in the list.
  std::stable_sort(list.begin(), list.end(), less);
  list.erase(std::unique(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
               return SameTextAscii(a, b);
             }),
             list.end());
}

// "Topic skip AF" keeps the A-Factor times 1000 as a whole number.
struct TThousandths {
  // A reference, so that assigning to Value while loading changes the record. The type exists to
  // let the visitors tell this field from the others at compile time.
  double& Value;
};

// The keys of a setting's section in the file's order, each with its field.
template <class F>
void VisitSettingKeys(TPostponeData& d, F&& f) {
  // The key texts are the file format: after a rename, values saved under the old key would no
  // longer be found and Load would fall back to its default. A new field needs one line here to be
  // both saved and loaded.
  f("Item delay", d.ItemDelay);
  f("Topic delay", d.TopicDelay);
  f("Item max interval", d.ItemMaxInterval);
  f("Topic max interval", d.TopicMaxInterval);
  f("Item min interval", d.ItemMinInterval);
  f("Topic min interval", d.TopicMinInterval);
  f("Skip items", d.SkipItems);
  f("Skip topics", d.SkipTopics);
  f("Item skip interval", d.ItemSkipInterval);
  f("Topic skip interval", d.TopicSkipInterval);
  f("Item skip FI", d.ItemSkipFI);
  f("Topic skip AF", TThousandths{d.TopicSkipAF});
  f("Item skip postpone", d.ItemSkipPostpone);
  f("Topic skip postpone", d.TopicSkipPostpone);
  f("Item max delay", d.ItemMaxDelay);
  f("Topic max delay", d.TopicMaxDelay);
  f("Dilute", d.Dilute);
  f("Item modify by FI", d.ItemModifyByFI);
  f("Topic modify by AF", d.TopicModifyByAF);
  f("Sub-branch use", d.SubBranchUse);
}

// A value that fits the field; booleans are stored as a byte.
template <class T>
bool FitInto(long long v, T& field) {
  using Stored = std::conditional_t<std::is_same_v<T, bool>, uint8_t, T>;
  // The limits are those of the stored type. With uint8_t standing in for bool, 0 to 255 is
  // accepted and anything but 0 becomes true, while -1 or 256 is refused and the field keeps its
  // value.
  if (v < static_cast<long long>(std::numeric_limits<Stored>::min()) ||
      v > static_cast<long long>(std::numeric_limits<Stored>::max()))
    return false;
  field = static_cast<T>(v);
  return true;
}

}  // namespace

// Takes the first word of a line such as "0000001 (Title)", giving token "0000001" and branch 1.
// The token is filled in even when false is returned, but branch is not.
bool BranchOfListLine(const std::string& line, int64_t& branch, std::string& token) {
  const size_t start = line.find_first_not_of(' ');
  token = start == std::string::npos ? std::string() : line.substr(start, line.find(' ', start) - start);
  // Twelve digits fit easily in 64 bits, so stoll cannot overflow, and the digit test keeps it
  // from throwing on other text.
  if (token.empty() || token.size() > 12 || token.find_first_not_of("0123456789") != std::string::npos) return false;
  branch = std::stoll(token);
  return true;
}

std::string CleanSettingName(const std::string& typed) {
  std::string name;
  // The name becomes part of a section header in brackets, which a "]" or a line break would cut
  // short. Replacement comes before trimming, so a line break at either end disappears with the
  // spaces.
  for (char c : typed) name += c == '\r' || c == '\n' ? ' ' : c == ']' ? ')' : c;
  const size_t b = name.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return name.substr(b, name.find_last_not_of(' ') - b + 1);
}

std::string SettingSection(int32_t branch, const std::string& name) {
  // Cleaning here as well lets callers pass a typed or an already cleaned name and reach the same
  // section; a second cleaning changes nothing.
  return "#" + std::to_string(branch) + ": " + CleanSettingName(name);
}

TPostponeSettingsFile::TPostponeSettingsFile(TDatabase& db)
    : db_(db), ini_(std::make_unique<TIniFile>(db.CollectionFile("postpone.ini"))) {}

// Defined here, where TIniFile is a complete type, as unique_ptr needs that to delete it.
TPostponeSettingsFile::~TPostponeSettingsFile() = default;

std::vector<std::string> TPostponeSettingsFile::Branches() const {
  std::vector<std::string> list;
  ReadNumberedIniValues(*ini_, BranchesSection, ListPrefix, list);
  return list;
}

std::vector<std::string> TPostponeSettingsFile::SettingNames(int32_t branch) const {
  std::vector<std::string> list;
  ReadNumberedIniValues(*ini_, SettingsListSection(branch), ListPrefix, list);
  return list;
}

void TPostponeSettingsFile::Load(TPostponeData& data, int32_t branch, const std::string& name) const {
  // The reset comes first because the value each field then holds is passed as the default for a
  // missing key. The branch is set after it so that the reset cannot undo it.
  ResetPostponeSettings(data);
  data.Branch = branch;
  const std::string section = SettingSection(branch, name);
  bool ok = true;
  VisitSettingKeys(data, [&](const char* key, auto&& field) {
    // The visitor cannot be stopped early, so the remaining calls do nothing after a value that
    // does not fit. Fields before it keep what was loaded, those after it their defaults, and one
    // error is shown.
    if (!ok) return;
    using T = std::decay_t<decltype(field)>;
    if constexpr (std::is_same_v<T, TThousandths>) {
      // A missing key gives 1.01, not the program's default.
      field.Value = ini_->ReadInteger(section, key, 1010) / 1000.0;
    } else {
      ok = FitInto(ini_->ReadInteger(section, key, static_cast<long long>(field)), field);
    }
  });
  if (!ok) ShowError("Error loading postpone settings from postpone.ini");
}

std::string TPostponeSettingsFile::BranchTitle(int32_t branch) const {
  std::string title = db_.GetTitleText(branch);
  return branch == 1 ? "Global scope: " + title : title;
}

void TPostponeSettingsFile::RemoveBranchFromSettingsList(int32_t branch, std::vector<std::string>& list) const {
  try {
    std::erase_if(list, [&](const std::string& line) {
      int64_t n;
      std::string token;
      // The order of the test matters, since n is set only when the line could be parsed. Lines
      // without a leading number stay in the list.
      return BranchOfListLine(line, n, token) && n == branch;
    });
  } catch (const std::exception& e) {
    ShowExceptionError("Error removing branch from settings list: #" + std::to_string(branch), e);
  }
}

bool TPostponeSettingsFile::Save(const TPostponeData& data, const std::string& typedName) {
  if (db_.IsReadOnly()) {
    ShowError("Cannot save postpone settings in a read-only collection");
    return false;
  }
  const std::string name = CleanSettingName(typedName);
  if (name.empty()) {
    ShowError("Cannot save postpone settings without a name");
    return false;
  }
  const int32_t branch = data.Branch;
  const std::string title = db_.GetTitleText(branch);
  try {
    std::vector<std::string> branches = Branches();
    // The branch's old line is matched by number, not by text. If its title has changed,
    // SortDistinct would see two different lines and keep both.
    RemoveBranchFromSettingsList(branch, branches);
    char number[16];
    // Padding makes the text order of the list agree with the numbers: "0000002" sorts before
    // "0000010", whereas "2" would come after "10".
    std::snprintf(number, sizeof number, "%07d", branch);
    branches.push_back(std::string(number) + " (" + title + ")");
    SortDistinct(branches);
    WriteNumberedIniValues(*ini_, BranchesSection, ListPrefix, branches, true);

    std::vector<std::string> names = SettingNames(branch);
    names.push_back(name);
    SortDistinct(names);
    WriteNumberedIniValues(*ini_, SettingsListSection(branch), ListPrefix, names, true);
    ini_->WriteString(SettingsListSection(branch), "Branch", BranchTitle(branch));

    const std::string section = SettingSection(branch, name);
    TIniFile& ini = *ini_;
    ini.WriteString(section, "Branch", title);
    // VisitSettingKeys hands out non-const references because Load writes through them, so the
    // const record is copied.
    TPostponeData values = data;
    VisitSettingKeys(values, [&](const char* key, auto&& field) {
      using T = std::decay_t<decltype(field)>;
      if constexpr (std::is_same_v<T, TThousandths>) {
        // A factor of 1.3 is written as 1300. Rounding takes care of products just off a whole
        // number, and digits beyond the third decimal are lost: 2.3456 is written as 2346.
        ini.WriteInteger(section, key, RoundHalfEven(field.Value * 1000));
      } else if constexpr (std::is_same_v<T, bool>) {
        ini.WriteBool(section, key, field);
      } else {
        ini.WriteInteger(section, key, field);
      }
    });
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot save postpone settings", e);
    return false;
  }
  return Write("Cannot save postpone settings");
}

bool TPostponeSettingsFile::Delete(int32_t branch, const std::string& typedName) {
  if (db_.IsReadOnly()) {
    ShowError("Cannot delete postpone settings in a read-only collection");
    return false;
  }
  const std::string name = CleanSettingName(typedName);
  try {
    ini_->EraseSection(SettingSection(branch, name));
    std::vector<std::string> names = SettingNames(branch);
    // Compared without case, like the duplicates in SortDistinct, so "exams" removes "Exams".
    std::erase_if(names, [&](const std::string& n) { return SameTextAscii(n, name); });
    // With its last setting gone the branch has nothing to list, so its section of names goes and
    // its line leaves the list of branches too.
    if (names.empty()) {
      ini_->EraseSection(SettingsListSection(branch));
      std::vector<std::string> branches = Branches();
      RemoveBranchFromSettingsList(branch, branches);
      WriteNumberedIniValues(*ini_, BranchesSection, ListPrefix, branches, true);
    } else {
      WriteNumberedIniValues(*ini_, SettingsListSection(branch), ListPrefix, names, true);
      ini_->WriteString(SettingsListSection(branch), "Branch", BranchTitle(branch));
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot delete postpone settings", e);
    return false;
  }
  return Write("Cannot delete postpone settings");
}

// Turns a failed update into a message headed by what and a false result, so Save and Delete can
// return it directly.
bool TPostponeSettingsFile::Write(const char* what) {
  try {
    ini_->UpdateFile();
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError(what, e);
    return false;
  }
}

void LoadPostponeSettings(TPostponeData& data, int32_t branch, const std::string& name) {
  if (!Database || !Database->CollectionOpen) {
    ResetPostponeSettings(data);
    data.Branch = branch;
    // The same value Load gives when the key is missing, 1010 / 1000, so having no collection and
    // having no saved setting give the same result.
    data.TopicSkipAF = 1.01;
    return;
  }
  TPostponeSettingsFile(*Database).Load(data, branch, name);
}

}  // namespace kv
