/*
 * Opens a sleep log for a chart that runs on its own and keeps its window state, log path and user
 * name in a settings file. Begin has to run before WriteWindowState, because it finds the user
 * name that is later saved and gives the timeline the file name that is remembered for the next
 * start.
 */
#include "analysis/standalone_sleep_chart.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "foundation/errors.h"
#include "foundation/system_info.h"

namespace fs = std::filesystem;

namespace kv {

namespace {

const char* const kState = "State";
const char* const kPath = "Path";
const char* const kSleepData = "Sleep data";
const char* const kName = "Name";
const char* const kUser = "User";

// A log named without a folder lives in the sleep folder.
std::string InSleepFolder(const std::string& name) {
  // An absolute path stays as it is. A relative one with a folder is resolved against the current
  // directory, and returned unchanged if that fails.
  const fs::path path(name);
  if (path.is_absolute()) return name;
  if (!path.has_parent_path()) return (SleepFolder() / path).string();
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  return ec ? name : absolute.string();
}

}  // namespace

TStandaloneSleepChart::TStandaloneSleepChart(const std::string& settingsFile) : ini_(settingsFile) {}

void TStandaloneSleepChart::Begin(TTimeline& timeline, const std::string& file) {
  timeline.SaveSilently = false;
  std::error_code ec;
  fs::create_directories(SleepFolder(), ec);
  if (ec) ShowError("Cannot create folder " + SleepFolder().string() + "\r\n" + ec.message());
  userName_ = ini_.ReadString(kName, kUser, GetComputerNameText() + "-" + GetWindowsUserName());
  std::string log = file;
  // The file passed in wins over the remembered path. The second test catches a path setting that
  // exists but is empty.
  if (log.empty()) log = ini_.ReadString(kPath, kSleepData, userName_ + ".tim");
  if (log.empty()) log = userName_ + ".tim";
  // The log keeps its name even while it has no file yet: its first save
  // makes it there.
  timeline.FileName = InSleepFolder(log);
  timeline.Load(timeline.FileName);
}

TSleepChartWindowState TStandaloneSleepChart::ReadWindowState() const {
  TSleepChartWindowState state;
  state.Maximized = ini_.ReadBool(kState, "Maximized", false);
  // Clamped as long long before the cast, so that a huge number in the settings cannot wrap into a
  // small or negative size.
  state.Width = static_cast<int>(std::clamp<long long>(ini_.ReadInteger(kState, "Width", state.Width), 300, 2000));
  state.Height = static_cast<int>(std::clamp<long long>(ini_.ReadInteger(kState, "Height", state.Height), 300, 1600));
  state.TopDay = static_cast<int32_t>(std::clamp<long long>(ini_.ReadInteger(kState, "Top day", 0), 0, TimelineLastDay));
  return state;
}

void TStandaloneSleepChart::WriteWindowState(const TSleepChartWindowState& state, const TTimeline& timeline) {
  // A failure is shown to the user and does not reach the caller.
  try {
    ini_.WriteBool(kState, "Maximized", state.Maximized);
    // A maximized or minimized window does not have its normal size, so the size saved earlier is
    // kept.
    if (!state.Maximized && !state.Minimized) {
      ini_.WriteInteger(kState, "Width", state.Width);
      ini_.WriteInteger(kState, "Height", state.Height);
    }
    ini_.WriteInteger(kState, "Top day", state.TopDay);
    // A new log that was never saved has no file to come back to.
    if (fs::path(timeline.FileName).is_absolute()) ini_.WriteString(kPath, kSleepData, timeline.FileName);
    ini_.WriteString(kName, kUser, userName_);
    ini_.UpdateFile();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot save the settings of the sleep chart", e);
  }
}

}  // namespace kv
