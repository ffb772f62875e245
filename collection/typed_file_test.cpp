/*
 * Fills ten records with their own index and checks ReadRange at its limits: 3 + 4 fits and 10 + 0
 * is allowed, while 8 + 3 = 11 and index -1 throw.
 */
#include "collection/typed_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#include "testing/temp_folder.h"

namespace kv {
namespace {

TEST(TypedFile, ARangeOfRecordsInOneRead) {
  TTempFolder folder;
  TTypedFile file(sizeof(int32_t));
  file.Create(folder / "numbers.dat");
  for (int32_t i = 0; i < 10; ++i) file.Write(i, &i);
  int32_t range[4] = {};
  file.ReadRange(3, 4, range);
  EXPECT_EQ(range[0], 3);
  EXPECT_EQ(range[3], 6);
  file.ReadRange(10, 0, range);  // nothing, at the end
  EXPECT_THROW(file.ReadRange(8, 3, range), std::runtime_error);
  EXPECT_THROW(file.ReadRange(-1, 1, range), std::runtime_error);
}

}  // namespace
}  // namespace kv
