/*
 * Each constructor puts its object in a seam and keeps what stood there, and the destructor puts
 * that back, so overlapping fakes of one kind must end in reverse order.
 */
#include "testing/fake_services.h"

#include <filesystem>

#include "platform/ini_file.h"

namespace kv::testing {

TFakeShell::TFakeShell() : previous_(ShellSeam.Install(this)) {}
TFakeShell::~TFakeShell() { ShellSeam.Install(previous_); }

TFakeExchange::TFakeExchange() : previous_(ExchangeSeam.Install(this)) {}
TFakeExchange::~TFakeExchange() { ExchangeSeam.Install(previous_); }

TFakeCollection::TFakeCollection(std::string path, std::string iniPath)
    : path_(std::move(path)), previous_(CollectionInfoSeam.Install(this)) {
  // Without a settings path ini_ stays null, and CollectionIni returns null.
  if (!iniPath.empty()) {
    std::filesystem::create_directories(std::filesystem::path(iniPath).parent_path());
    ini_ = std::make_unique<TIniFile>(iniPath);
  }
}
TFakeCollection::~TFakeCollection() { CollectionInfoSeam.Install(previous_); }

}  // namespace kv::testing
