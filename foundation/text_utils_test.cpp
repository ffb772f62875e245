/*
 * Checks the text helpers against small inputs with known results, from trimming and token cutting
 * through replacing, shortening and tag removal to HTML decoding. Many helpers change a string in
 * place or fill an output argument, so a test loads a variable, calls the helper and compares what
 * is left in it. Several outputs start as "junk" to prove that they are overwritten even when
 * nothing is found. One-byte texts use Windows-1252 bytes, and some cases hold UTF-8 to pin down
 * how such a text is treated. The long-text test watches and cancels the work through a scripted
 * progress object.
 */
#include "foundation/text_utils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/cursor.h"
#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(TrimCharSet, TrimsOnlyTheAskedEnds) {
  const TCharSet set = MakeCharSet(" -");
  struct Case {
    const char* in;
    bool atStart, atEnd;
    const char* out;
  } cases[] = {
      {" -a b- ", true, true, "a b"}, {" -a b- ", true, false, "a b- "}, {" -a b- ", false, true, " -a b"},
      {"- -", true, true, ""},        {"", true, true, ""},
  };
  // The blank inside "a b" stays in the first three cases, because trimming stops at the first
  // character outside the set. A text made up of set characters alone, such as "- -", becomes
  // empty.
  for (const auto& c : cases) {
    std::string s = c.in;
    TrimCharSet(s, set, c.atStart, c.atEnd);
    EXPECT_EQ(s, c.out) << '"' << c.in << '"';
  }
}

TEST(TrimWideChars, MatchesByAnsiFormAndNeverTrimsUnmappableCharacters) {
  std::u16string s = u"\u20ACx\u20AC";  // the euro sign is 0x80 in Windows-1252
  // The set holds the one-byte form of the euro sign, so the wide character has to be converted
  // before it is compared. Only the start is asked for, and the euro sign at the end stays.
  TrimWideChars(s, "\x80", true, false);
  EXPECT_EQ(s, u"x\u20AC");
  // A character without an ANSI form would be "?" there; it is not a "?".
  std::u16string greek = u"\u03A9a\u03A9";
  // A plain conversion that writes "?" for an unmappable letter would make the omegas match this
  // set and lose them at both ends.
  TrimWideChars(greek, "?", true, true);
  EXPECT_EQ(greek, u"\u03A9a\u03A9");
}

TEST(CutFirstToken, CutsTokensQuotedPartsAndEmptyRests) {
  struct Case {
    const char* in;
    char delimiter;
    const char* token;
    const char* rest;
  } cases[] = {
      {"key = value", '=', "key ", " value"},
      {"no delimiter here", '=', "no delimiter here", ""},
      {"'a=b'=c", '=', "a=b", "=c"},
      {"'unclosed=x", '=', "'unclosed", "x"},
      {"==a=b", '=', "a", "b"},     // leading delimiters are skipped ...
      {",,a,b", ',', "", ",a,b"},   // ... but never commas: an empty field stays a field
      {"a,b \r\n", ',', "a", "b"},  // trailing line ends and blanks go first
      {" \r\n", ',', "", ""},
      {"", ',', "", ""},
  };
  // Blanks around the delimiter belong to the parts: "key = value" gives "key " and " value".
  // After a quoted token the delimiter stays in the rest, so "'a=b'=c" leaves "=c". Without a
  // closing quote the quote is an ordinary character, and the cut falls at the delimiter as usual.
  for (const auto& c : cases) {
    std::string s = c.in, token = "junk";
    CutFirstToken(s, c.delimiter, token);
    EXPECT_EQ(token, c.token) << c.in;
    EXPECT_EQ(s, c.rest) << c.in;
  }
}

TEST(CutFirstToken, FindsDelimitersFarBeyondSixteenBitPositions) {
  // 70000 lies above 65535, so a position held in 16 bits would wrap and cut in the wrong place.
  std::string s = std::string(70000, 'x') + "=tail";
  std::string token;
  CutFirstToken(s, '=', token);
  EXPECT_EQ(token.size(), 70000u);
  EXPECT_EQ(s, "tail");
}

TEST(CutUntilDelimiter, SkipsSetCharactersOnBothSides) {
  std::string s = "//dog / cat", token;
  const TCharSet set = MakeCharSet("/ ");
  // The leading "//" is skipped, "dog" is taken, and the run " / " behind it goes too, so the rest
  // starts directly at "cat".
  CutUntilDelimiter(s, set, token);
  EXPECT_EQ(token, "dog");
  EXPECT_EQ(s, "cat");
  CutUntilDelimiter(s, set, token);
  EXPECT_EQ(token, "cat");
  EXPECT_EQ(s, "");
  // On an empty text the call still clears the token, so the "cat" of the call before does not
  // linger.
  CutUntilDelimiter(s, set, token);
  EXPECT_EQ(token, "");
}

TEST(SplitAtSubstring, SplitsAtFirstAndLastOccurrence) {
  std::string s = "a.B.c", head;
  // The flag false ignores case, so "b" finds "B". With true below there is no match, and then the
  // whole text moves to the head and the rest becomes empty.
  SplitAtSubstring(s, "b", false, head);
  EXPECT_EQ(head, "a.");
  EXPECT_EQ(s, ".c");
  s = "a.B.c";
  SplitAtSubstring(s, "b", true, head);
  EXPECT_EQ(head, "a.B.c");
  EXPECT_EQ(s, "");

  // The split at the last occurrence treats a miss the other way round: the text keeps everything
  // and the tail comes back empty. Callers can't swap the two functions without handling this
  // difference.
  struct Case {
    const char* in;
    const char* sub;
    const char* tail;
    const char* rest;
  } cases[] = {
      {"a.b.c", ".", "c", "a.b"},
      {"a.b.c", "x", "", "a.b.c"},
      {".abc", ".", "", ".abc"},  // an empty side leaves S alone
      {"abc.", ".", "", "abc."},
  };
  for (const auto& c : cases) {
    std::string t = c.in, tail = "junk";
    SplitAtLastSubstring(t, c.sub, true, tail);
    EXPECT_EQ(tail, c.tail) << c.in;
    EXPECT_EQ(t, c.rest) << c.in;
  }
}

TEST(SmallStringHelpers, RepeatReverseCapitalizeAndPrefix) {
  EXPECT_EQ(RepeatChar(3, '*'), "***");
  EXPECT_EQ(RepeatChar(300, 'x').size(), 300u);  // no 255 limit
  // A negative count gives an empty string instead of being turned into a huge unsigned size.
  EXPECT_EQ(SpaceString(-1), "");
  EXPECT_EQ(SpaceString(1000).size(), 1000u);
  EXPECT_EQ(ReverseString("abc"), "cba");
  EXPECT_EQ(CapitalizeFirst("hELLO wORLD"), "Hello world");
  EXPECT_EQ(CapitalizeFirst(""), "");

  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"example.com", "http://example.com"},
      {"http://example.com", "http://example.com"},
      {"HTTP://EXAMPLE.COM", "HTTP://EXAMPLE.COM"},
      {"https://example.com", "https://example.com"},
      {"", ""},
  };
  // Either scheme counts as already present, in any case of letters for http, and an empty address
  // stays empty instead of becoming a bare prefix.
  for (const auto& c : cases) {
    std::string a = c.in;
    EnsureHttpPrefix(a);
    EXPECT_EQ(a, c.out);
  }
}

TEST(RemoveLineBreaks, TrimsEndsReplacesReturnsAndDropsLineFeeds) {
  std::string s = "\r\n  one\r\ntwo\nthree \r\n";
  // Each return becomes the given text and each line feed vanishes. After the ends are trimmed,
  // "one\r\ntwo" turns into "one | two", while the lone line feed before "three" leaves no gap at
  // all.
  RemoveLineBreaks(s, " | ");
  EXPECT_EQ(s, "one | twothree");
}

TEST(StringLists, PopFirstAndKeyValueLines) {
  std::vector<std::string> list = {"Name = Some value", "NoEquals", "'a=b'=c"};
  std::string key, value;
  // Each call takes the first line off the list and splits it at "=". The key is trimmed but the
  // value is not, hence "Name" and " Some value". A line without "=" is all key, and the value
  // left from the previous call is cleared.
  PopKeyValueLine(list, key, value);
  EXPECT_EQ(key, "Name");
  EXPECT_EQ(value, " Some value");
  PopKeyValueLine(list, key, value);
  EXPECT_EQ(key, "NoEquals");
  EXPECT_EQ(value, "");
  PopKeyValueLine(list, key, value);
  EXPECT_EQ(key, "a=b");
  EXPECT_EQ(value, "=c");
  std::string s = "junk";
  // Three lines were popped above, so the list is empty here. Popping then empties the string and
  // leaves the list as it is.
  PopFirstString(list, s);
  EXPECT_EQ(s, "");
  EXPECT_TRUE(list.empty());
}

TEST(StringLists, AddMissingRemoveListedAndUpperCase) {
  std::vector<std::string> target = {"Alpha", "beta"};
  // Equality ignores case and the empty string is skipped. "Gamma" is compared with the growing
  // target, so the "gamma" after it finds the entry just added and is dropped.
  AddMissingStrings({"ALPHA", "", "Gamma", "gamma"}, target);
  EXPECT_THAT(target, ElementsAre("Alpha", "beta", "Gamma"));

  std::vector<std::string> t2 = {"a", "B", "c", "b", "d"};
  // "b" takes out "B", the first entry equal without regard to case, and the later "b" survives.
  // "D" takes out "d", and "x" matches nothing.
  RemoveListedStrings(t2, {"b", "D", "x"});
  EXPECT_THAT(t2, ElementsAre("a", "c", "b"));  // only the first equal entry per listed string

  // The literal is split before "e" because a hex escape takes in every hex digit that follows,
  // and "\xDFe" would be read as one oversized character.
  std::vector<std::string> words = {"caf\xE9", "\xE6on", "stra\xDF" "e", "5\xB5m", "\xCE\xB1\xCE\xB2"};
  UpperCaseStringList(words);
  // Accented letters follow the code page; sharp s has no one-letter capital,
  // the micro sign none in the code page; a text kept as UTF-8 stays UTF-8.
  EXPECT_THAT(words, ElementsAre("CAF\xC9", "\xC6ON", "STRA\xDF" "E", "5\xB5M", "\xCE\x91\xCE\x92"));
}

TEST(ReplaceAll, CountsNonOverlappingReplacementsAndNeverRescans) {
  struct Case {
    const char* in;
    const char* find;
    const char* repl;
    unsigned flags;
    int count;
    const char* out;
  } cases[] = {
      {"aaaa", "aa", "a", 0, 2, "aa"},
      {"Abc abc", "ABC", "x", 0, 2, "x x"},
      {"Abc abc", "abc", "x", rfCaseSensitive, 1, "Abc x"},
      {"ab", "a", "aa", 0, 1, "aab"},  // the replacement is not searched again
      {"abc", "", "x", 0, 0, "abc"},
      // Tags and references: a sign first, letters of any case after it.
      {"a<BR>b<br>c<Br", "<br>", "\n", 0, 2, "a\nb\nc<Br"},
      {"&amp;&AMP&Amp;", "&amp;", "&", 0, 2, "&&AMP&"},
      {"<<<b>", "<b>", "", 0, 1, "<<"},
  };
  // The count is the number of replacements, not of characters. In "aaaa" the matches start at 0
  // and 2, giving 2 and "aa"; the new "aa" is not matched again. An empty search text counts 0 and
  // changes nothing, where a naive loop would match forever.
  for (const auto& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(ReplaceAllEx(s, c.find, c.repl, c.flags), c.count) << c.in;
    EXPECT_EQ(s, c.out) << c.in;
  }
  std::string s = "x-X-x";
  // Case is ignored here as well, so the "X" matches the small "x" at the start, and the two later
  // ones stay.
  ReplaceFirst(s, "X", "y");
  EXPECT_EQ(s, "y-X-x");
}

TEST(FindWholeWord, NeedsDelimitersOrTextEndsAroundTheWord) {
  const TCharSet d = MakeCharSet(" ,.");
  struct Case {
    const char* word;
    const char* text;
    bool found;
  } cases[] = {
      {"cat", "cat", true},          {"cat", "a cat.", true},      {"cat", "concat cat", true},
      {"cat", "concat", false},      {"cat", "cats", false},       {"cat", "Cat", false},
      {"ab", "abab", false},  // a word is never found inside a longer one
      {"ab", "xab ab", true},        {"", "anything", false},
  };
  // The search goes on after a hit that fails the delimiter test: in "concat cat" the first "cat"
  // follows "n" and is passed over, and the second one counts. Case matters, and an empty word is
  // not found in any text.
  for (const auto& c : cases) EXPECT_EQ(FindWholeWord(c.word, c.text, d), c.found) << c.word << " in " << c.text;
}

TEST(AnswerComparison, TrimmedEqualAndAlternatives) {
  // Brackets, the exclamation mark and blanks are stripped from both ends before the comparison.
  // Two texts that become empty do not count as equal, so an answer of dots alone can't match.
  EXPECT_TRUE(TrimmedEqual("(cat!)", " cat "));
  EXPECT_FALSE(TrimmedEqual("...", "..."));  // empty after trimming
  EXPECT_FALSE(TrimmedEqual("Cat", "cat"));

  struct Case {
    const char* answer;
    const char* expected;
    bool match;
  } cases[] = {
      {"cat", "dog / cat", true},
      {"Cat", "dog / cat", false},
      {"big  dog", "big dog", true},          // blank runs collapse
      {"a , b", "a,b", true},                 // blanks around title characters go
      {"cow", "dog;;cow", true},              // a run of separators is one split
      {"cow", "dog|cow", true},
      {"bird", "dog\\cat", false},
  };
  // The expected text is a list of alternatives, and one equal alternative is enough. The slash,
  // the semicolon, the bar and the backslash all separate them; case still has to agree.
  for (const auto& c : cases)
    EXPECT_EQ(TextMatchesAlternatives(c.answer, c.expected), c.match) << c.answer << " vs " << c.expected;
}

TEST(ShortenMiddle, KeepsStartAndEndAroundDots) {
  // The three dots count towards the limit: 8 leaves room for the last five characters. At a limit
  // of 10 the text fits exactly and is returned unchanged.
  EXPECT_EQ(ShortenMiddle("0123456789", 8), "...56789");
  EXPECT_EQ(ShortenMiddle("0123456789", 10), "0123456789");
  const std::string r = ShortenMiddle(std::string(600, 'a') + "END", 300);  // beyond a byte
  EXPECT_EQ(r.size(), 300u);
  EXPECT_EQ(r.substr(r.size() - 3), "END");
  EXPECT_NE(r.find("..."), std::string::npos);
}

TEST(ShortenMiddle, CountsCharactersOfTextsKeptAsUtf8) {
  // Twelve Greek letters, two bytes each: never cut inside a character.
  std::string greek;
  for (int i = 0; i < 12; ++i) greek += "\xCE\xB1";
  // The limit counts characters, so 8 means three dots and five letters, although these take 13
  // bytes.
  const std::string r = ShortenMiddle(greek, 8);
  EXPECT_EQ(r, "...\xCE\xB1\xCE\xB1\xCE\xB1\xCE\xB1\xCE\xB1");
  std::string words;
  for (int i = 0; i < 10; ++i) words += "\xCE\xB1\xCE\xB2\xCE\xB3 ";
  // Ten characters reach into the third word, and the cut goes back to the blank before it.
  // Counting ten bytes instead would end in the middle of a letter of the second word.
  ShortenAnsiString(words, 10);
  EXPECT_EQ(words, "\xCE\xB1\xCE\xB2\xCE\xB3 \xCE\xB1\xCE\xB2\xCE\xB3 ...");
}

TEST(ShortenString, CutsAtAWordBoundaryInTheSecondHalf) {
  struct Case {
    std::u16string in;
    size_t n;
    std::u16string out;
  } cases[] = {
      {u"abcdefghijklmnopqrstuvwxyz0123", 20, u"abcdefghij ..."},
      {u"short", 20, u"short"},
      {u"one two three four five six", 20, u"one two three four ..."},
      {u"one two three four five six", 3, u"one two ..."},  // N is at least 10
      {u"word1|word2-word3 word4 word5", 20, u"word1|word2-word3 ..."},
  };
  // With a limit of 20 the third text is first cut to "one two three four f" and then back to the
  // last blank. The first text has no boundary in its second half, so it is cut hard at 10, half
  // the limit. A limit of 3 is raised to 10, which gives "one two th" and then "one two ...".
  for (const auto& c : cases) EXPECT_EQ(ShortenString(c.in, c.n), c.out);
  std::string a = "abcdefghijklmnopqrstuvwxyz0123";
  ShortenAnsiString(a, 20);
  EXPECT_EQ(a, "abcdefghij ...");
}

TEST(TitleLines, OneLineOfAtMostAboutNinetyCharacters) {
  std::string s = "  First\r\nsecond   line  ";
  MakeTitleLine(s);
  EXPECT_EQ(s, "First second line");
  std::string longText;
  // This makes 200 characters, well above the limit. The bound of 94 below leaves room for 90
  // characters and the four of " ...".
  for (int i = 0; i < 40; ++i) longText += "word ";
  MakeTitleLine(longText);
  EXPECT_LE(longText.size(), 94u);
  EXPECT_EQ(longText.substr(longText.size() - 4), " ...");

  std::u16string title;
  // Line ends at the outside are dropped, while the one between the two lines becomes ".. ", so
  // the reader can still see where the question stopped.
  MakeTitleLineWide(u"\r\n Question\r\nAnswer \r\n", title);
  EXPECT_EQ(title, u"Question.. Answer");
}

TEST(CutTagBlocks, CutsRepeatsReplacesAndCutsToTheEnd) {
  std::string s = "a <REF>x</ref> b <ref>y</ref> c", removed;
  // The flag true after the replacement asks for all blocks, and tags match in any case. Each cut
  // leaves a blank on both sides, "a " and " b", which are merged into one. The removed blocks are
  // joined with their tags.
  EXPECT_TRUE(CutTagBlocks(s, removed, "<ref>", "</ref>", "", true, false));
  EXPECT_EQ(s, "a b c");
  EXPECT_EQ(removed, "<REF>x</ref><ref>y</ref>");

  s = "a <ref>x</ref> b <ref>y</ref>";
  // With the repeat flag off only the first block goes.
  CutTagBlocks(s, removed, "<ref>", "</ref>", "", false, false);
  EXPECT_EQ(s, "a b <ref>y</ref>");

  s = "keep <ref>unclosed";
  EXPECT_FALSE(CutTagBlocks(s, removed, "<ref>", "</ref>", "", true, false));
  EXPECT_EQ(s, "keep <ref>unclosed");
  // The last flag decides about a missing closing tag. Off, the call above returns false and keeps
  // the text; on, everything from the opening tag is cut. The removed text then holds this cut
  // alone, without blocks from earlier calls.
  EXPECT_TRUE(CutTagBlocks(s, removed, "<ref>", "</ref>", "", true, true));
  EXPECT_EQ(s, "keep ");
  EXPECT_EQ(removed, "<ref>unclosed");

  s = "<ref>all</ref>";
  EXPECT_TRUE(RemoveTagBlocks(s, "<ref>", "</ref>"));
  EXPECT_EQ(s, "");
}

TEST(CutTagBlocks, AReplacementHoldingTheOpeningTagEnds) {
  std::string s = "1 [a] 2 [b] 3", removed;
  // The search has to go on behind the inserted text. If it started at the replacement, "[x]"
  // would be found and replaced by itself without end.
  EXPECT_TRUE(CutTagBlocks(s, removed, "[", "]", "[x]", true, false));
  EXPECT_EQ(s, "1 [x] 2 [x] 3");
  EXPECT_EQ(removed, "[a][b]");
}

TEST(RemoveReferenceBlocks, RemovesTheElementReference) {
  std::string s = "Text<KelvandorReference>#Title: T</KelvandorReference>";
  EXPECT_TRUE(RemoveReferenceBlocks(s));
  EXPECT_EQ(s, "Text");
}

TEST(ExtractImgSrcTag, TakesTheSourceAttribute) {
  std::string tag;
  // The tag is rebuilt rather than copied: the name is written in small letters and attributes
  // other than the source are left out. A line break directly after the tag name is accepted as a
  // separator.
  ExtractImgSrcTag("<p>x</p><IMG\r\n alt=\"a\" src=\"pic.png\" width=3>", tag);
  EXPECT_EQ(tag, "<img src=\"pic.png\">");
  ExtractImgSrcTag("<p>no image</p>", tag);
  EXPECT_EQ(tag, "");
}

TEST(ExtractMailAddress, FromMailLinksAndReplyTo) {
  struct Case {
    std::string text;
    const char* address;
  } cases[] = {
      {"Write to [mailto:someone@example.com] today", "someone@example.com"},
      {"[MAILTO:a@b.c no bracket", "a@b.c"},
      {"From: x\r\nReply-To: <reply@example.com>\r\n", "reply@example.com"},
      {"[mailto:" + std::string(81, 'a') + "]", ""},
      {"no address", ""},
  };
  // Without a closing bracket the address ends at the first blank, as in the second case. A run of
  // 81 characters gives an empty result, not a shortened one.
  for (const auto& c : cases) {
    std::string a = "junk";
    ExtractMailAddress(c.text, a);
    EXPECT_EQ(a, c.address) << c.text;
  }
}

TEST(HtmlToPlainText, StripsTagsAndDecodesReferences) {
  struct Case {
    const char* html;
    const char* text;
  } cases[] = {
      {"<p>A&amp;B&#65;</p>", "A&BA"},
      {"A &lt;b&gt; &quot;q&quot; &apos;s&apos;", "A <b> \"q\" 's'"},
      {"Fish & chips; more", "Fish & chips; more"},  // a lone & stays
      {"x&unknownname;y", "xy"},                      // an unknown name is dropped
      {"&amp;#65;", "&#65;"},                         // decoded once only
      {"caf&eacute;&nbsp;", "caf\xE9\xA0"},           // a no-break space is not trimmed
      {"<b>one</b><BR>two<p><p>three", "one\r\ntwo\r\nthree"},
      {"  <p>  </p> ", ""},
  };
  // A break tag gives one line end, and two paragraph tags in a row also give just one. References
  // are decoded in a single pass, so the "&" that comes out of "&amp;#65;" does not start a new
  // reference.
  for (const auto& c : cases) {
    std::string t;
    HtmlToAnsiText(c.html, t);
    EXPECT_EQ(t, c.text) << c.html;
  }
  std::string u;
  HtmlToUtf8Text("&eacute;&#8364;", u);
  EXPECT_EQ(u, "\xC3\xA9\xE2\x82\xAC");
}

TEST(DecodeNumericEntities, DecodesReadableNumbersOnly) {
  struct Case {
    const char* in;
    bool utf8;
    const char* out;
  } cases[] = {
      {"&#65;&#x42;c", false, "ABc"},
      {"&#8364;", false, "\x80"},                 // the euro sign in Windows-1252
      {"&#128512;", true, "\xF0\x9F\x98\x80"},    // above 16 bits
      {"&#128512;", false, "\xF0\x9F\x98\x80"},  // no ANSI form: the text is kept as UTF-8
      {"a&#zz;b &#;", false, "a&#zz;b &#;"},      // unreadable numbers stay as written
      {"&#65 no semicolon", false, "&#65 no semicolon"},
      {"&#1114112;&#55296;", false, "&#1114112;&#55296;"},  // beyond Unicode, a lone surrogate
      {"&amp;", false, "&amp;"},                  // names are not numbers
  };
  // 8364 is U+20AC, which has the one-byte form 0x80. 128512 is U+1F600, which has none, so the
  // result is UTF-8 even where the flag asks for Ansi. 1114112 is 0x110000, one past the last code
  // point, and 55296 is 0xD800, a surrogate; both stay as text.
  for (const auto& c : cases) {
    std::string r;
    DecodeNumericEntities(c.in, c.utf8, r);
    EXPECT_EQ(r, c.out) << c.in;
  }
}

TEST(WideToHtmlEntities, WritesNonAsciiAsCodePointsThatDecodeBack) {
  std::string s8;
  // The last character takes two UTF-16 units. They have to be joined into one reference, 128512,
  // since two surrogate numbers would not decode back.
  WideToHtmlEntities(u"a\u00E9\U0001F600", s8);
  EXPECT_EQ(s8, "a&#233;&#128512;");
  std::string back;
  DecodeNumericEntities(s8, true, back);
  EXPECT_EQ(back, "a\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(Utf8OrAnsiToWide, ReadsUtf8AndFallsBackToAnsi) {
  std::u16string w;
  Utf8OrAnsiToWide("caf\xC3\xA9", w);
  EXPECT_EQ(w, u"caf\u00E9");
  // 0xE9 opens a three-byte sequence in UTF-8, but a blank follows, so the text fails as UTF-8 and
  // all of it is read as Windows-1252.
  Utf8OrAnsiToWide("caf\xE9 \x80", w);  // not UTF-8: Windows-1252
  EXPECT_EQ(w, u"caf\u00E9 \u20AC");
  Utf8OrAnsiToWide("", w);
  EXPECT_EQ(w, u"");
}

TEST(AnsiToWideCodePage, ConvertsAtMostTenThousandCharactersPrecomposed) {
  std::u16string w;
  // 65001 is the code page number of UTF-8. The letter and the combining accent are two characters
  // in the input and come out as the single U+00E9.
  AnsiToWideCodePage("e\xCC\x81", 65001, w);  // e + combining acute
  EXPECT_EQ(w, u"\u00E9");
  AnsiToWideCodePage("\x80", 1252, w);
  EXPECT_EQ(w, u"\u20AC");
  AnsiToWideCodePage(std::string(12000, 'a'), 1252, w);
  EXPECT_EQ(w.size(), 10000u);
}

TEST(ContainsHtmlMarkup, LooksForReferencesAndAngles) {
  EXPECT_TRUE(ContainsHtmlMarkup("a &#65;"));
  EXPECT_TRUE(ContainsHtmlMarkup("a < b"));
  EXPECT_FALSE(ContainsHtmlMarkup("a & b"));
}

}  // namespace
}  // namespace kv

#include "testing/scripted_progress.h"

namespace kv {
namespace {

TEST(CutTagBlocks, LongTextsShowTheirOwnBoxAndStopOnCancel) {
  testing::TScriptedProgress progress;
  std::string block = std::string(27, 'x') + "<b>y</b> ";  // 36 characters
  // The loop stops at 3056 blocks, which are 110016 characters.
  std::string text;
  while (text.size() <= 110000) text += block;
  const size_t blocks = text.size() / block.size();
  std::string s = text, removed;
  EXPECT_TRUE(RemoveTagBlocks(s, "<b>", "</b>"));
  EXPECT_EQ(s.find("<b>"), std::string::npos);
  ASSERT_EQ(progress.Views().size(), 1u);
  EXPECT_GT(progress.Polls(), 0);

  testing::TScriptedProgress cancelling;
  // The cancel comes through the polls that the cutting makes while it works, so some blocks are
  // already gone when it stops.
  cancelling.CancelAfterPolls(1);
  s = text;
  EXPECT_TRUE(CutTagBlocks(s, removed, "<b>", "</b>", "", true, false));
  // One removed block with its tags is 8 characters long, so this is the number of blocks cut.
  const size_t cut = removed.size() / 8;
  EXPECT_GT(cut, 0u);
  EXPECT_LT(cut, blocks);  // stopped early, with what was cut so far kept
  // The sizes add up exactly because each block has a blank on one side only, and there is no pair
  // of blanks to merge.
  EXPECT_EQ(s.size(), text.size() - removed.size());

  std::string shortText = "<b>y</b>";
  testing::TScriptedProgress none;
  RemoveTagBlocks(shortText, "<b>", "</b>");
  EXPECT_TRUE(none.Views().empty());
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST(CutTagBlocks, TagsJoinedByACutAndBlanksAroundIt) {
  std::string s = "a <<b>>b>>c", removed;
  // Removing "<b>" joins "<" and "b>" into a new tag, which goes too.
  EXPECT_TRUE(RemoveTagBlocks(s, "<b>", ">"));
  // The first cut takes the inner tag up to the nearest ">", and "a <" meets "b>>c". This forms
  // the opening tag again, so the search has to step back before the cut instead of going on
  // behind it.
  EXPECT_EQ(s, "a c");
  s = "x<<!---->!-- y -->z";
  EXPECT_TRUE(CutTagBlocks(s, removed, "<!--", "-->", "", true, false));
  EXPECT_EQ(s, "xz");
  EXPECT_EQ(removed, "<!---->" "<!-- y -->");
  s = "one  <i>x</i>  two";
  RemoveTagBlocks(s, "<i>", "</i>");
  EXPECT_EQ(s, "one  two");  // the cut leaves four blanks; two shrink away near the cut
  s = "one <i>x</i> two";
  RemoveTagBlocks(s, "<i>", "</i>");
  EXPECT_EQ(s, "one two");
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST(HtmlToPlainTextCursor, TheHourglassGoesWithTheConversion) {
  // The cursor must be off beforehand, or the check after the call would say nothing about the
  // conversion.
  ASSERT_FALSE(WaitCursorShown());
  std::string text;
  HtmlToPlainText("<p>A&amp;B</p>", true, text);
  EXPECT_EQ(text, "A&B");
  EXPECT_FALSE(WaitCursorShown());
}

}  // namespace
}  // namespace kv
