#pragma once
// Small text helpers the planner's files, lines and reports share.
#include <string>
#include <string_view>

namespace kv {

// The text without the characters of set at both ends.
std::string TrimmedOf(std::string_view text, std::string_view set = " \r\n");
// A whole text read as a decimal number (a point or a comma); false for
// an empty text or one that is not a number.
bool ReadNumber(const std::string& text, double& value);

}  // namespace kv
