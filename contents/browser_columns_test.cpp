/*
 * Checks the column settings against real files in a temporary folder: defaults for missing keys,
 * a write followed by a read, and the cutting of long names in both encodings.
 */
#include "contents/browser_columns.h"

#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

TEST(BrowserColumns, SettingsRoundTripWithDefaultsAndShortNames) {
  TTempFolder folder;
  const std::string path = folder / "kelvandor.ini";
  TTempFolder::Write(path, "[Browser]\nCol1 Name=Selection\nCol2 Width=77\nCol3 Name=Title\n");
  TBrowserColumns columns;
  // Set beforehand so that the check for 0 below shows that reading resets the direction.
  columns[0].Descending = 1;
  ReadBrowserColumns(TIniFile(path), columns);
  EXPECT_EQ(columns[0].Name, "Selectio");  // cut to 8 characters
  EXPECT_EQ(columns[0].Width, 30);
  EXPECT_EQ(columns[0].Descending, 0);
  EXPECT_EQ(columns[1], (TBrowserColumn{"No", 77}));
  // Here n is an array index: 3 to 16 are columns 4 to 17, for which the file has no keys.
  for (int n = 3; n < BrowserColumnCount; ++n) EXPECT_EQ(columns[n], DefaultBrowserColumns()[n]) << n;
  EXPECT_EQ(DefaultBrowserColumns()[16], (TBrowserColumn{"UF", 52}));

  columns[4] = {"Dif", 40};
  // Width 0 is the lowest value the clamp in the read lets through, so it must come back
  // unchanged.
  columns[12] = {"Laps", 0};
  {
    // The block ends the life of the TIniFile before the file is read as text.
    TIniFile ini(path);
    WriteBrowserColumns(ini, columns);
  }
  const std::string text = TTempFolder::Read(path);
  EXPECT_NE(text.find("Col5 Name=Dif"), std::string::npos);
  EXPECT_NE(text.find("Col13 Width=0"), std::string::npos);
  TBrowserColumns back;
  ReadBrowserColumns(TIniFile(path), back);
  EXPECT_EQ(back, columns);
}

// Names are cut at 8 characters as they read, never inside a character: a
// name kept in UTF-8 (it has characters Windows-1252 lacks) keeps whole
// characters, a Windows-1252 one its first 8 bytes.
TEST(BrowserColumns, LongNamesAreCutByCharacters) {
  TTempFolder folder;
  const std::string path = folder / "kelvandor.ini";
  TTempFolder::Write(path, "[Browser]\nCol1 Name=a\u0414\u0414\u0414\u0414\u0414\u0414\u0414\u0414\n"
                           "Col2 Name=\xdc\xdc\xdc\xdc\xdc\xdc\xdc\xdc\xdc\xdc\n"
                           "Col3 Name=\u0414\u0430\u0442\u0430 \u043f\u043e\u0432\u0442\n");
  TBrowserColumns columns;
  ReadBrowserColumns(TIniFile(path), columns);
  // One letter and seven two-byte characters make 8 characters in 15 bytes; the ninth character is
  // dropped.
  EXPECT_EQ(columns[0].Name, "a\u0414\u0414\u0414\u0414\u0414\u0414\u0414");
  EXPECT_EQ(columns[1].Name, "\xdc\xdc\xdc\xdc\xdc\xdc\xdc\xdc");
  // The space counts too: 4 + 1 + 4 characters lose the last one.
  EXPECT_EQ(columns[2].Name, "\u0414\u0430\u0442\u0430 \u043f\u043e\u0432");
}

}  // namespace
}  // namespace kv
