/*
 * Builds a set of three components with distinct types, bounds and roles, checks the rows made
 * from it, then checks that refused orders leave it alone and that a valid order carries the facts
 * along with their slots.
 */
#include "element_window/component_order.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(ComponentOrder, RecordsTravelWithTheirSlotsAndBadOrdersChangeNothing) {
  TComponentData data(nullptr);
  data.Parameters.Scaled = 0;  // bounds in pixels
  const uint8_t types[] = {ctText, ctImage, ctHTML};
  for (int k = 1; k <= 3; ++k) {
    ASSERT_TRUE(data.AddComponent(k, types[k - 1]));
    data.SetComponentBounds(k, 10 * k, 0, 5, 5);
  }
  data.ComponentNo = 3;
  data.SetTestElement(2, 1);
  data.SetAnswerOnly(3);
  data.Parameters.ReadPointComponent = 3;

  const std::vector<TOrderRow> rows = ComponentOrderRows(data);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].TestRole, "W");
  EXPECT_EQ(rows[0].Answer + rows[2].Answer, "-T");
  EXPECT_EQ(rows[0].Name, "-");
  EXPECT_EQ(rows[2].Type, ComponentTypeName(ctHTML));

  // One order for each way to be refused: too short, a repeated number, a number below 1 and a
  // number above 3.
  for (const std::vector<int>& bad : {std::vector<int>{1, 2}, {1, 1, 2}, {0, 1, 2}, {1, 2, 4}})
    EXPECT_THROW(ReorderComponents(data, bad), std::invalid_argument);
  EXPECT_EQ(data.GetComponentType(1), ctText) << "a refused order moves nothing";

  // The list holds former numbers, so HTML moves from 3 to 1, text from 1 to 2 and the image from
  // 2 to 3.
  ReorderComponents(data, {3, 1, 2});
  EXPECT_EQ(data.GetComponentType(1), ctHTML);
  EXPECT_EQ(data.GetComponentType(2), ctText);
  EXPECT_EQ(data.GetComponentType(3), ctImage);
  int left = 0, top = 0, width = 0, height = 0;
  data.GetComponentBounds(3, left, top, width, height);
  // The left edge of 20 was set as 10 * 2 for former component 2, which is now number 3.
  EXPECT_EQ(left, 20);
  EXPECT_EQ(data.GetTestElement(3), 1);
  EXPECT_TRUE(TComponentData::IsAnswerComponent(data.GetDisplayAt(1)));
  EXPECT_EQ(data.Parameters.ReadPointComponent, 1) << "the read-point follows its component";
  data.DisposeComponents();
}

}  // namespace
}  // namespace kv
