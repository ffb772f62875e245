#pragma once
// Recording stand-ins for the shell, the exchange services and the open
// collection. Each installs itself in its seam for its lifetime.
#include <memory>
#include <string>
#include <vector>

#include "foundation/collection_info.h"
#include "foundation/exchange_services.h"
#include "foundation/shell_services.h"

namespace kv::testing {

// The headless shell (HaltProgram counts and throws THaltRequest), with a
// settable read-only flag for the program settings and a record of the
// about-box updates and hint texts.
class TFakeShell final : public TNoShell {
 public:
  TFakeShell();
  ~TFakeShell() override;
  bool ReadOnly = false;
  // The program settings file; empty: bin/kelvandor.ini under ProgramFolder.
  std::string SettingsPath;
  int AboutBoxUpdates = 0;
  std::vector<std::string> Hints;

  TIniFile* ProgramSettings() override {
    return SettingsPath.empty() ? TNoShell::ProgramSettings() : SettingsAt(SettingsPath);
  }
  bool SettingsReadOnly() override { return ReadOnly; }
  void UpdateAboutBox() override { ++AboutBoxUpdates; }
  void SetHintBar(const std::string& text) override { Hints.push_back(text); }
  // The answer to the choice of a text file to write (empty: cancelled).
  std::string TextFileName;
  void AskTextFileName(const std::string&, const std::string&, std::string& fileName) override {
    fileName = TextFileName;
  }

 private:
  IShellServices* previous_;
};

struct TMailRequest {
  std::string Text;
  std::string Address;
};

// Records every error report handed over for composing and review.
class TFakeExchange final : public TNoExchange {
 public:
  TFakeExchange();
  ~TFakeExchange() override;
  std::vector<TMailRequest> Mails;
  void SendErrorReport(const std::string& text, const std::string& address) override {
    Mails.push_back({text, address});
  }

 private:
  IExchangeServices* previous_;
};

// An open collection at path, with its settings file (collection.ini in the
// folder of the path) when iniPath is given.
class TFakeCollection final : public ICollectionInfo {
 public:
  explicit TFakeCollection(std::string path, std::string iniPath = {});
  ~TFakeCollection() override;
  bool CollectionOpen() override { return true; }
  std::string CollectionPath() override { return path_; }
  TIniFile* CollectionIni() override { return ini_.get(); }
  std::string LastFolder(TLastFolder kind) override { return LastFolders[kind]; }
  void SetLastFolder(TLastFolder kind, const std::string& folder) override { LastFolders[kind] = folder; }
  std::string LastFolders[13];

 private:
  std::string path_;
  std::unique_ptr<TIniFile> ini_;
  ICollectionInfo* previous_;
};

}  // namespace kv::testing
