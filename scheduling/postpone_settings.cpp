#include "scheduling/postpone_settings.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "collection/database.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/rounding.h"
#include "foundation/text_utils.h"
#include "platform/ini_file.h"

namespace kv {

namespace {

constexpr const char* BranchesSection = "Branches";
constexpr const char* ListPrefix = "Def";

std::string SettingsListSection(int32_t branch) { return std::to_string(branch) + " Settings"; }

// Sorted as text, ignoring case, without repeats (the ini file cannot tell
// names apart by case either).
void SortDistinct(std::vector<std::string>& list) {
  auto less = [](const std::string& a, const std::string& b) { return LowerCaseAscii(a) < LowerCaseAscii(b); };
  std::stable_sort(list.begin(), list.end(), less);
  list.erase(std::unique(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
               return SameTextAscii(a, b);
             }),
             list.end());
}

// Reads the keys of one setting in order and stops at the first value that
// does not fit its field.
class TSettingReader {
 public:
  TSettingReader(const TIniFile& ini, std::string section) : ini_(ini), section_(std::move(section)) {}
  template <typename T>
  TSettingReader& Number(const char* key, T& field) {
    if (ok_) {
      const long long v = ini_.ReadInteger(section_, key, static_cast<long long>(field));
      if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
          v > static_cast<long long>(std::numeric_limits<T>::max())) {
        ok_ = false;
      } else {
        field = static_cast<T>(v);
      }
    }
    return *this;
  }
  // Booleans are stored as a byte.
  TSettingReader& Flag(const char* key, bool& field) {
    uint8_t byte = field ? 1 : 0;
    Number(key, byte);
    if (ok_) field = byte != 0;
    return *this;
  }
  bool Ok() const { return ok_; }

 private:
  const TIniFile& ini_;
  std::string section_;
  bool ok_ = true;
};

}  // namespace

bool BranchOfListLine(const std::string& line, int64_t& branch, std::string& token) {
  const size_t start = line.find_first_not_of(' ');
  token = start == std::string::npos ? std::string() : line.substr(start, line.find(' ', start) - start);
  if (token.empty() || token.size() > 12 || token.find_first_not_of("0123456789") != std::string::npos) return false;
  branch = std::stoll(token);
  return true;
}

std::string CleanSettingName(const std::string& typed) {
  std::string name;
  for (char c : typed) name += c == '\r' || c == '\n' ? ' ' : c == ']' ? ')' : c;
  const size_t b = name.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return name.substr(b, name.find_last_not_of(' ') - b + 1);
}

std::string SettingSection(int32_t branch, const std::string& name) {
  return "#" + std::to_string(branch) + ": " + CleanSettingName(name);
}

TPostponeSettingsFile::TPostponeSettingsFile(TDatabase& db)
    : db_(db), ini_(std::make_unique<TIniFile>(db.CollectionFile("postpone.ini"))) {}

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
  ResetPostponeSettings(data);
  data.Branch = branch;
  TSettingReader r(*ini_, SettingSection(branch, name));
  int64_t af = 1010;
  r.Number("Item delay", data.ItemDelay)
      .Number("Topic delay", data.TopicDelay)
      .Number("Item max interval", data.ItemMaxInterval)
      .Number("Topic max interval", data.TopicMaxInterval)
      .Number("Item min interval", data.ItemMinInterval)
      .Number("Topic min interval", data.TopicMinInterval)
      .Flag("Skip items", data.SkipItems)
      .Flag("Skip topics", data.SkipTopics)
      .Number("Item skip interval", data.ItemSkipInterval)
      .Number("Topic skip interval", data.TopicSkipInterval)
      .Number("Item skip FI", data.ItemSkipFI)
      .Number("Topic skip AF", af);
  if (r.Ok()) data.TopicSkipAF = af / 1000.0;
  r.Number("Item skip postpone", data.ItemSkipPostpone)
      .Number("Topic skip postpone", data.TopicSkipPostpone)
      .Number("Item max delay", data.ItemMaxDelay)
      .Number("Topic max delay", data.TopicMaxDelay)
      .Flag("Dilute", data.Dilute)
      .Flag("Item modify by FI", data.ItemModifyByFI)
      .Flag("Topic modify by AF", data.TopicModifyByAF)
      .Number("Sub-branch use", data.SubBranchUse);
  if (!r.Ok()) ShowError("Error loading postpone settings from postpone.ini");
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
    RemoveBranchFromSettingsList(branch, branches);
    char number[16];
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
    ini.WriteInteger(section, "Item delay", data.ItemDelay);
    ini.WriteInteger(section, "Topic delay", data.TopicDelay);
    ini.WriteInteger(section, "Item max interval", data.ItemMaxInterval);
    ini.WriteInteger(section, "Topic max interval", data.TopicMaxInterval);
    ini.WriteInteger(section, "Item min interval", data.ItemMinInterval);
    ini.WriteInteger(section, "Topic min interval", data.TopicMinInterval);
    ini.WriteBool(section, "Skip items", data.SkipItems);
    ini.WriteBool(section, "Skip topics", data.SkipTopics);
    ini.WriteInteger(section, "Item skip interval", data.ItemSkipInterval);
    ini.WriteInteger(section, "Topic skip interval", data.TopicSkipInterval);
    ini.WriteInteger(section, "Item skip FI", data.ItemSkipFI);
    ini.WriteInteger(section, "Topic skip AF", RoundHalfEven(data.TopicSkipAF * 1000));
    ini.WriteInteger(section, "Item skip postpone", data.ItemSkipPostpone);
    ini.WriteInteger(section, "Topic skip postpone", data.TopicSkipPostpone);
    ini.WriteInteger(section, "Item max delay", data.ItemMaxDelay);
    ini.WriteInteger(section, "Topic max delay", data.TopicMaxDelay);
    ini.WriteBool(section, "Dilute", data.Dilute);
    ini.WriteBool(section, "Item modify by FI", data.ItemModifyByFI);
    ini.WriteBool(section, "Topic modify by AF", data.TopicModifyByAF);
    ini.WriteInteger(section, "Sub-branch use", data.SubBranchUse);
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
    std::erase_if(names, [&](const std::string& n) { return SameTextAscii(n, name); });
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
    data.TopicSkipAF = 1.01;
    return;
  }
  TPostponeSettingsFile(*Database).Load(data, branch, name);
}

}  // namespace kv
