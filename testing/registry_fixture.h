#pragma once
// What registry tests share: a fresh folder, scripted dialogs, a seeded random
// source and full access to the collection.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "foundation/clock.h"
#include "foundation/collection_access.h"
#include "foundation/seam.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv::testing {

class TRegistryFixture : public ::testing::Test {
 protected:
  explicit TRegistryFixture(uint64_t seed) : random_(seed) {}

  TTempFolder folder_;
  std::filesystem::path dir_{folder_.Path()};
  TScriptedMessageBox box_;
  TSeededRandom random_;
  TSeamGuard<IRandom> randomGuard_{RandomSeam, &random_};
  TAccessModeGuard access_{amFullAccess};
};

}  // namespace kv::testing
