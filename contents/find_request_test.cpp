// The fields of the "Find elements" dialog as the lists of a search, and
// the web query of its terms.
#include "contents/find_request.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(FindFields, BecomeTheListsOfTheSearchAndOneWebQuery) {
  struct Case {
    TFindFields Fields;
    std::vector<std::string> Must, May, MustNot;
    bool MayIgnored;
    std::string Query;
  } cases[] = {
      {{"cat", "", "dog\nbird\n", "fish", false, false}, {}, {"cat", "dog", "bird"}, {"fish"}, false,
       "cat OR dog OR bird -fish"},
      // A Must-find phrase takes the find text along and leaves the May-find
      // memo aside.
      {{"cat", "wing\r\ncat\n", "dog", "", false, false}, {"cat", "wing"}, {}, {}, true, "cat wing"},
      {{"", "", "", "x\n\ny", false, false}, {}, {}, {"x", "y"}, false, "-x -y"},
      {{"", "", "", "", false, false}, {}, {}, {}, false, ""},
  };
  for (const Case& c : cases) {
    TSearchDefinition d;
    d.MayFind = {"left over"};
    EXPECT_EQ(ReadFindFields(c.Fields, d), c.MayIgnored) << c.Query;
    EXPECT_EQ(d.MustFind, c.Must) << c.Query;
    EXPECT_EQ(d.MayFind, c.May) << c.Query;
    EXPECT_EQ(d.MustNotFind, c.MustNot) << c.Query;
    EXPECT_EQ(WebQuery(d), c.Query);
  }
  // The whole query is one encoded parameter.
  EXPECT_EQ(WebSearchAddress("a&b=c #d é"), "https://www.google.com/search?q=a%26b%3Dc%20%23d%20%C3%A9");
}

TEST(UnicodeFind, TakesTheHtmlTextElseThePlainOneAsOneExactPhrase) {
  struct Case {
    std::string Html, Plain;
    bool Both;
    std::string Expected;
  } cases[] = {
      {"été", "", false, "été"},
      {"", "ÉTÉ", false, "ÉTÉ"},
      {"été", "summer", true, "été"},
      {"", "", false, ""},
      // Cut at a character boundary.
      {std::string(119, 'a') + "é", "", false, std::string(119, 'a')},
  };
  for (const Case& c : cases) {
    TSearchDefinition d;
    d.MustFind = {"m"};
    d.MayFind = {"x"};
    d.MustNotFind = {"n"};
    d.MatchWords = true;
    d.MultiTerm = true;
    EXPECT_EQ(TakeUnicodeFind(c.Html, c.Plain, d), c.Both) << c.Expected;
    EXPECT_EQ(d.SearchText, c.Expected);
    EXPECT_TRUE(d.MustFind.empty() && d.MayFind.empty() && d.MustNotFind.empty()) << c.Expected;
    EXPECT_TRUE(d.CaseSensitive);
    EXPECT_FALSE(d.MatchWords);
    EXPECT_FALSE(d.MultiTerm);
  }
}

}  // namespace
}  // namespace kv
