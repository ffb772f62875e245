/*
 * Runs a table of titles through TDatabase's HasDispensableTitle and IsGeneratedTitle and compares
 * both answers with the expected pair. HasDispensableTitle ends by asking IsGeneratedTitle, so a
 * generated title is dispensable too and no row can expect false, true. The rows need an open
 * scratch collection with a known name.
 */
#include <gtest/gtest.h>

#include "testing/scratch_collection.h"

namespace kv {
namespace {

TEST(GeneratedTitles, DispensableAndGeneratedTitles) {
  testing::TScratchCollection s;
  ASSERT_TRUE(s.Open());
  // The default title is built from this name, so "#12 (Biology)" counts as generated and "#12
  // (Item)" does not.
  s.Db.CollectionName = "Biology";
  const struct {
    int32_t element;
    const char* title;
    bool dispensable, generated;
  } cases[] = {
      {12, "#12 (Biology)", true, true},   // the default title in this collection
      {12, "#12 (Item)", true, false},     // a new item's title before it has a text
      {5, "New: #5 (x)", true, false},
      {5, "[1.2] Chemistry", true, true},  // a folder
      {5, "[a] Chemistry", false, false},
      {5, "[...]", false, false},
      {5, "[] Empty brackets", false, false},
      {5, "Leftover: cells", true, true},
      {5, "[3] Leftover: cells", true, true},
      {5, "Duplicate: Mitosis", true, false},
      {5, "Template: Item", true, false},
      {5, "Child: Mitosis", true, false},
      {5, "Notes (untitled)", true, false},
      {5, "", true, false},
      {5, "#", false, false},
      {5, "#a tag", false, false},
      {5, "Capital of Peru?", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(s.Db.HasDispensableTitle(c.element, c.title), c.dispensable) << c.title;
    EXPECT_EQ(s.Db.IsGeneratedTitle(c.element, c.title), c.generated) << c.title;
  }
}

}  // namespace
}  // namespace kv
