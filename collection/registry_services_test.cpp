/*
 * Pins down the byte offsets inside the packed registry records, the range of template kinds and
 * the throw of the factory that the seam starts with.
 */
#include "collection/registry_services.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>

namespace kv {
namespace {

TEST(RegistryServices, RecordLayouts) {
  // 4 + 1 + 1 + 4 = 10 bytes come before TextOffset; with natural alignment it would be 12.
  EXPECT_EQ(offsetof(TRegistryMemberRecord, TextOffset), 10u);
  EXPECT_EQ(offsetof(TRegistryMemberRecord, SlotData), 26u);
  EXPECT_EQ(offsetof(TCategoryRecord, AutoMerge), 24u);
  // Six 4-byte fields and two single bytes make 26; an aligned double would start at 32.
  EXPECT_EQ(offsetof(TCategoryRecord, Ordinal), 26u);
  EXPECT_EQ(offsetof(TTasklistRecord, Position), 24u);
}

TEST(RegistryServices, StandardTemplateNames) {
  EXPECT_EQ(GetStandardTemplateName(1), "RTF Item");
  EXPECT_EQ(GetStandardTemplateName(13), "Item");
  EXPECT_EQ(GetStandardTemplateName(0), "");
  EXPECT_EQ(GetStandardTemplateName(14), "");
}

TEST(RegistryServices, NoFactoryInstalledThrows) {
  // Holds only while nothing in the test program has installed another factory.
  EXPECT_THROW(RegistryFactorySeam->CreateRegistry(rkText, "/tmp", "text", nullptr), std::runtime_error);
}

}  // namespace
}  // namespace kv
