/*
 * Checks the report and the probes behind it on whatever machine runs the tests. Values that
 * differ between machines are compared with a second call of the same probe or with a pattern,
 * while the browser lines are driven by fixed strings put into the global BrowserData. The fixture
 * saves that record before each test and restores it afterwards, so tests may overwrite it freely.
 */
#include "foundation/system_info.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "testing/temp_folder.h"

namespace kv {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Keeps the browser record of the run as it was.
class SystemInfo : public ::testing::Test {
 protected:
  ~SystemInfo() override {
    BrowserData = saved_;
    // IEVersion is derived from the record, so it is computed again once the record is back.
    GetIEVersion();
  }
  TBrowserData saved_ = BrowserData;
};

TEST_F(SystemInfo, LanguageNames) {
  struct Case {
    const char* code;
    const char* name;
  } cases[] = {{"en-us", "English (US)"}, {"en-gb", "English (UK)"}, {"en-au", "English (en-au)"},
               {"ar-eg", "Arabic (ar-eg)"}, {"pl", "Polish"},        {"cs", "Czech"},
               {"sr", "Serbian (Latin)"},   {"de", "de"},            {"EN-US", "EN-US"}};
  for (const auto& c : cases) EXPECT_EQ(LanguageCodeToName(c.code), c.name) << c.code;
}

TEST_F(SystemInfo, BrowserVersionComesFromTheMsieToken) {
  // The lower-case token shows that the search ignores case.
  BrowserData.AppVersion = "4.0 (compatible; msie 6.0; Windows NT 5.1)";
  EXPECT_EQ(GetIEVersion(), "6.0");
  EXPECT_DOUBLE_EQ(IEVersion, 6.0);
  GetBrowserData(BrowserData);
  EXPECT_EQ(BrowserData.AppVersion, "0");  // no web browser here
  EXPECT_EQ(GetIEVersion(), "0.0");
  EXPECT_FALSE(BrowserData.UserLanguage.empty());
}

TEST_F(SystemInfo, ReportNamesSystemUserHostAndNetwork) {
  GetBrowserData(BrowserData);
  const std::string r = BuildSystemReport();
  EXPECT_THAT(r, StartsWith(GetWindowsVersionText() + "\r\n"));
  EXPECT_THAT(r, HasSubstr("\r\nInternet Explorer 0.0 ("));
  // Version "0" holds no token, so IEVersion is 0, below the 4 needed for the language lines.
  EXPECT_THAT(r, Not(HasSubstr("User language: ")));
  EXPECT_THAT(r, HasSubstr("\r\nUser: " + GetWindowsUserName() + "\r\n"));
  EXPECT_THAT(r, HasSubstr("\r\nComputer: " + GetComputerNameText() + "\r\n"));
  EXPECT_THAT(r, HasSubstr("\r\nMemory Used: "));
  EXPECT_THAT(r, HasSubstr("\r\nHost HD: "));
  EXPECT_THAT(r, HasSubstr("\r\nIP Address: "));
  EXPECT_THAT(r, EndsWith(NetworkPresent() ? "\r\nNetwork installed" : "\r\nNetwork not installed"));

  // Version 6.0 passes that limit, so the agent and language lines now appear.
  BrowserData.AppVersion = "4.0 (compatible; MSIE 6.0; X11)";
  BrowserData.UserAgent = "Agent/1.0";
  BrowserData.UserLanguage = "en-gb";
  const std::string withBrowser = BuildSystemReport();
  EXPECT_THAT(withBrowser, HasSubstr("\r\nAgent/1.0\r\nUser language: English (UK)\r\n"));
}

TEST_F(SystemInfo, VolumeSerialIsTwoHexGroupsOrADash) {
  TTempFolder dir;
  const std::string serial = GetVolumeSerialText(dir.Path());
  // A dash is valid too: a temporary folder may lie on a file system without a block device, such
  // as tmpfs.
  EXPECT_TRUE(serial == "-" || std::regex_match(serial, std::regex("[0-9A-F]{4}-[0-9A-F]{4}"))) << serial;
  EXPECT_EQ(GetVolumeSerialText(dir.Path() / "missing"), "-");
}

TEST_F(SystemInfo, VersionTextHasTheBuildShape) {
  EXPECT_TRUE(std::regex_search(GetWindowsVersionText(), std::regex("^\\S+ \\d+\\.\\d+ \\(Build \\d+\\) ")))
      << GetWindowsVersionText();
}

}  // namespace
}  // namespace kv
