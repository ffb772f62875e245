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
  columns[0].Descending = 1;
  ReadBrowserColumns(TIniFile(path), columns);
  EXPECT_EQ(columns[0].Name, "Selectio");  // cut to 8 characters
  EXPECT_EQ(columns[0].Width, 30);
  EXPECT_EQ(columns[0].Descending, 0);
  EXPECT_EQ(columns[1], (TBrowserColumn{"No", 77}));
  for (int n = 3; n < BrowserColumnCount; ++n) EXPECT_EQ(columns[n], DefaultBrowserColumns()[n]) << n;
  EXPECT_EQ(DefaultBrowserColumns()[16], (TBrowserColumn{"UF", 52}));

  columns[4] = {"Dif", 40};
  columns[12] = {"Laps", 0};
  {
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

}  // namespace
}  // namespace kv
