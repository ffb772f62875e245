#include "collection/subset_date.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "foundation/day_numbers.h"

namespace kv {
namespace {

TEST(SubsetDate, WrittenInTheIsoFormWhateverTheLocale) {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const std::string text = SubsetDateText(EncodeDate(2024, 3, 1));
  QLocale::setDefault(before);
  EXPECT_EQ(text, "2024-03-01");
}

TEST(SubsetDate, OlderShortDatesAreReadAsIsoAndOtherTextsAsNoDate) {
  const struct {
    const char* Stored;
    const char* Read;
  } cases[] = {
      {"2024-03-01", "2024-03-01"},
      {" 2024-03-01 ", "2024-03-01"},
      {"1.3.2024", "2024-03-01"},   // day first, with dots
      {"01.03.2024", "2024-03-01"},
      {"1.3.24", "2024-03-01"},     // a short year lies in 1987-2086
      {"1.3.90", "1990-03-01"},
      {"3/1/2024", "2024-03-01"},   // month first, with slashes
      {"12/31/99", "1999-12-31"},
      {"", ""},
      {"yesterday", ""},
      {"31.2.2024", ""},            // no such day
      {"2024-13-01", ""},
      {"1.3.1975", ""},             // before the first day number
      {"1.3.", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadSubsetDate(c.Stored), c.Read) << '"' << c.Stored << '"';
}

}  // namespace
}  // namespace kv
