#pragma once
// Numbers as the program's texts show them, by a small picture: "0" is a
// digit always shown, "#" one shown only when it is not a leading or trailing
// zero, "." the decimal point and "," a thousands separator anywhere before
// it. "0.##" shows 1.5 as "1.5" and 1 as "1"; "0.00" shows 1 as "1.00";
// "#0.#" and "0.#" read alike. Halves are rounded away from zero, so that the
// text of 0.125 in "0.##" is "0.13". The decimal point is always a point.
#include <string>
#include <string_view>

namespace kv {

std::string FormatFloat(std::string_view picture, double value);

}  // namespace kv
