#pragma once
// What window placement tests share: program settings in a fresh folder and a
// 1280x1024 screen, the old screen size put back afterwards.
#include <gtest/gtest.h>

#include "foundation/window_placement.h"
#include "testing/fake_services.h"
#include "testing/temp_folder.h"

namespace kv::testing {

class TPlacementFixture : public ::testing::Test {
 protected:
  TTempFolder tmp;
  TFakeShell shell;
  int savedWidth = ScreenWidth, savedHeight = ScreenHeight;
  void SetUp() override {
    shell.SettingsPath = tmp / "bin/kelvandor.ini";
    ScreenWidth = 1280;
    ScreenHeight = 1024;
  }
  void TearDown() override {
    ScreenWidth = savedWidth;
    ScreenHeight = savedHeight;
  }
};

}  // namespace kv::testing
