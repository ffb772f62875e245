#pragma once
// Facts about the running system: user, host, network,
// volume, heap, the HTML control, and the system report that goes into error
// mails.
#include <cstdint>
#include <filesystem>
#include <string>

namespace kv {

// Navigator data of the HTML control, in this order.
struct TBrowserData {
  std::string AppCodeName;
  std::string AppMinorVersion;
  std::string AppName;
  std::string AppVersion = "0";
  std::string UserAgent;
  std::string BrowserLanguage;
  std::string SystemLanguage;
  std::string UserLanguage;
};
extern TBrowserData BrowserData;
extern double IEVersion;

bool IsWindowsNT();
// "<system> <major>.<minor> (Build <n>) <version text>"
std::string GetWindowsVersionText();
std::string GetWindowsUserName();
std::string GetComputerNameText();
void GetHostNameAndIP(std::string& host, std::string& ip);
bool NetworkPresent();
// The serial of the volume holding path as "XXXX-XXXX"; "-" when unknown.
std::string GetVolumeSerialText(const std::filesystem::path& path);
void GetHeapUsage(uint64_t& freeBytes, uint64_t& allocated);
uint64_t GetAllocatedMemory();
// Fills the record with what is known of the HTML control (Qt's text
// browser); AppVersion stays "0", since it is no web browser.
void GetBrowserData(TBrowserData& data);
// The "MSIE n;" version of BrowserData.AppVersion as "0.0"; sets IEVersion.
std::string GetIEVersion();
std::string LanguageCodeToName(const std::string& code);
std::string BuildSystemReport();

}  // namespace kv
