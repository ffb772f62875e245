/*
 * Decides whether the native library a collection names may be loaded, and installs new ones. A
 * setting or a chosen path is reduced to a plain name, the name gives a file in the plug-in
 * folder, and the hash of that file is compared with the one in the program settings. Installing
 * copies the library into that folder, records the hash of the copy and loads it, so a later load
 * of the unchanged file finds a matching record and asks nothing.
 */
#include "scheduling/plugin_installation.h"

#include <QCryptographicHash>
#include <QFile>
#include <system_error>

#include "collection/database.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/shell_services.h"
#include "platform/atomic_replace.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "scheduling/algorithm_plugin.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

constexpr const char* InstalledPlugInsSection = "Plug-ins";

std::string RecordedHash(const std::string& name) {
  TIniFile* ini = ShellSeam->ProgramSettings();
  return ini ? ini->ReadString(InstalledPlugInsSection, name, "") : "";
}

// Does nothing without settings or when they are read-only, and a failed write is shown but not
// thrown, so the caller goes on to load the plug-in. A consent that was not recorded is asked for
// again at the next load.
void RecordHash(const std::string& name, const std::string& hash) {
  TIniFile* ini = ShellSeam->ProgramSettings();
  if (!ini || ShellSeam->SettingsReadOnly()) return;
  try {
    ini->WriteString(InstalledPlugInsSection, name, hash);
    ini->UpdateFile();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot record the plug-in " + name, e);
  }
}

}  // namespace

fs::path PlugInFolder() { return ProgramFolder() / "alg"; }

std::string PlugInLibraryName(const std::string& setting) {
  std::string name = setting.substr(setting.find_last_of("/\\") == std::string::npos ? 0
                                                                                      : setting.find_last_of("/\\") + 1);
  // Only the last extension goes: "Spacing.v2.so" gives "Spacing.v2". A dot in first place starts
  // no extension, so ".so" stays whole and is refused by the next check, as is "..", which shrinks
  // to ".".
  if (const size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  if (name.empty() || name.size() > 100 || name[0] == '.') return {};
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '-' && c != '_' && c != '.') return {};
  return name;
}

fs::path PlugInLibraryFile(const std::string& name) { return PlugInFolder() / (name + ".so"); }

std::string PlugInFileHash(const fs::path& file) {
  QFile f(QString::fromStdString(file.string()));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // addData reads to the end of the file and reports a failed read, so a partly read file yields
  // no hash.
  if (!hash.addData(&f)) return {};
  return hash.result().toHex().toStdString();
}

bool LoadCollectionPlugIn(const std::string& setting, const std::string& collectionFolder, bool initialize) {
  const std::string name = PlugInLibraryName(setting);
  if (name.empty()) {
    ShowError("Cannot load the algorithm plug-in \"" + setting +
              "\"\r\nA collection names its plug-in by the plain name of a library installed in " +
              PlugInFolder().string());
    return false;
  }
  const fs::path file = PlugInLibraryFile(name);
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    ShowError("Error loading " + file.string());
    return false;
  }
  const std::string hash = PlugInFileHash(file);
  // An unreadable file has an empty hash, which leads to the question whatever is recorded. No and
  // Cancel both load nothing and leave the record as it was.
  if (hash.empty() || hash != RecordedHash(name)) {
    // Not installed here by this user, or changed since: native code runs
    // only with the user's consent.
    if (AskYesNoCancelDefaultNo("This collection uses the algorithm plug-in library:\r\n" + file.string() +
                                "\r\nIt was not installed by you, or it changed since you installed it.\r\n"
                                "A plug-in runs as part of the program with your rights.\r\nLoad it?") != mrYes)
      return false;
    RecordHash(name, hash);
  }
  return AlgorithmPlugIn.Load(file.string(), collectionFolder, initialize);
}

TPlugInInstallation InstallAlgorithmPlugIn(TDatabase& db, const std::string& file,
                                           const std::function<void()>& resetLearningProcess) {
  TPlugInInstallation result;
  result.Setting = db.Settings.PluginPath;
  result.Description = "(none installed)";
  try {
    if (db.DataRecord.MemorizedItems > 0) {
      // The second question comes only after a Yes to the first. A refusal returns before the
      // plug-in in use is unloaded, with the collection's current setting in the result.
      if (AskYesNoCancelDefaultNo("There are memorized items in the collection\r\n"
                                  "You cannot switch the algorithm in the course of learning\r\n"
                                  "Do you want to reset the learning process?") != mrYes ||
          AskYesNoCancelDefaultNo("Sure?") != mrYes)
        return result;
      resetLearningProcess();
    }
    const std::string name = PlugInLibraryName(file);
    if (name.empty()) throw std::runtime_error("A plug-in library needs a plain file name: " + file);
    AlgorithmPlugIn.Unload();
    const fs::path target = PlugInLibraryFile(name);
    fs::create_directories(target.parent_path());
    // Copied whole before it replaces an older one of the name.
    const fs::path temp = target.string() + ".~tmp";
    fs::copy_file(file, temp, fs::copy_options::overwrite_existing);
    RenameDurably(temp, target);
    RecordHash(name, PlugInFileHash(target));
    // The extension stays in the setting because PlugInLibraryName strips the last one:
    // "Spacing.v2.so" leads back to "Spacing.v2", while a bare "Spacing.v2" would become
    // "Spacing".
    db.Settings.PluginPath = name + ".so";
    // Install is called only once Load has succeeded; if either returns false, the built-in
    // algorithm takes over below and the setting is cleared.
    if (AlgorithmPlugIn.Load(target.string(), db.CollectionPath, false) && AlgorithmPlugIn.Install(target.string())) {
      AlgorithmPlugIn.ResetAlgorithm();
      result.Valid = true;
      result.Setting = db.Settings.PluginPath;
      result.Description = AlgorithmPlugIn.Description();
      ShellSeam->SetPluginInUse(true);
      ShowInformation("Installation successful for: " + result.Description);
      return result;
    }
    RestoreBuiltInAlgorithm(db);
  } catch (const std::exception& e) {
    ShowExceptionError("Error installing plug-in", e);
  }
  result.Setting = db.Settings.PluginPath;
  return result;
}

void RestoreBuiltInAlgorithm(TDatabase& db) {
  AlgorithmPlugIn.Unload();
  db.Settings.PluginPath.clear();
  ShellSeam->SetPluginInUse(false);
}

}  // namespace kv
