#pragma once
// The day a branch or subset learning began, as the collection's settings
// keep it ("Learning", "Subset date"): "yyyy-mm-dd", the same in every
// locale. Older collections stored the short date of the locale they were
// written in; such a text is still read and becomes the ISO form.
#include <string>
#include <string_view>

#include "foundation/codecs.h"

namespace kv {

std::string SubsetDateText(TDateTime date);
// The stored text as "yyyy-mm-dd": the ISO form itself, or an older short
// date (the locale's own, "d.m.y" or "m/d/y"; a two-digit year is
// 1987-2086). "" for a text that is no date.
std::string ReadSubsetDate(std::string_view stored);

}  // namespace kv
