// The main() of every test executable: one QApplication for the whole run
// (windows are tested offscreen), then every test. The user's data,
// configuration and cache folders point into a scratch folder for the run, so
// that no test reads what another run or the user's own program left there
// (the desktop registration, the program settings) or writes into them.
// The engine reaches Qt's cursor, palette and pictures through the services
// the program installs at its start; the tests install them too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>

#include "gui/qt_gui_services.h"

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir home;
  if (home.isValid()) {
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
      std::filesystem::path folder = std::filesystem::path(home.path().toStdString()) / name;
      std::filesystem::create_directories(folder);
      setenv(name, folder.c_str(), 1);
    }
  }
  QApplication app(argc, argv);
  kv::InstallGuiServices();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
