/*
 * Asks the kernel, the C library and Qt about the running process and its machine, and joins the
 * answers into one text report. A probe that fails gives a placeholder such as an empty string,
 * "-" or false, so the report still gets its line. The browser part runs through shared state:
 * GetBrowserData fills the record it is given, GetIEVersion parses the global BrowserData and
 * stores the number in IEVersion, and BuildSystemReport picks its lines by that number.
 * BrowserData keeps its defaults until a caller has it filled, so that comes before the report.
 */
#include "foundation/system_info.h"

#include <ifaddrs.h>
#include <langinfo.h>
#include <malloc.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QLocale>
#include <QtGlobal>
#include <cstdio>

#include "foundation/conversions.h"
#include "foundation/desktop_integration.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "foundation/text_utils.h"

namespace kv {

TBrowserData BrowserData;
double IEVersion = 0;

bool IsWindowsNT() { return false; }

std::string GetWindowsVersionText() {
  utsname u{};
  if (uname(&u) != 0) return "Unknown system ";
  unsigned major = 0, minor = 0, build = 0;
  // The numbers start at zero because a release may hold fewer than three: "5.15.0-91-generic"
  // gives 5, 15 and 0, and the rest is ignored.
  std::sscanf(u.release, "%u.%u.%u", &major, &minor, &build);
  return std::string(u.sysname) + " " + std::to_string(major) + "." + std::to_string(minor) + " (Build " +
         std::to_string(build & 0xFFFF) + ") " + u.version;
}

std::string GetWindowsUserName() {
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return std::string(pw->pw_name).substr(0, 128);
  return "";
}

std::string GetComputerNameText() {
  char name[256] = {};
  // One byte is held back so that the zeroed buffer stays terminated even if the name is cut.
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return std::string(name).substr(0, 128);
}

void GetHostNameAndIP(std::string& host, std::string& ip) {
  host = GetComputerNameText();
  ip.clear();
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* list = nullptr;
  // On failure ip stays empty while host keeps its name; nothing has been allocated yet, so there
  // is nothing to free.
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) return;
  char text[INET_ADDRSTRLEN] = {};
  // The cast holds because the hints admit only AF_INET; just the first address of the list is
  // used.
  const auto* addr = reinterpret_cast<const sockaddr_in*>(list->ai_addr);
  if (inet_ntop(AF_INET, &addr->sin_addr, text, sizeof text)) ip = text;
  freeaddrinfo(list);
}

bool NetworkPresent() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool present = false;
  // Stops at the first interface that is up, is not loopback and has an IPv4 or IPv6 address.
  // ifa_addr can be null, so it is tested before its family is read.
  for (const ifaddrs* i = list; i && !present; i = i->ifa_next)
    present = (i->ifa_flags & IFF_UP) && !(i->ifa_flags & IFF_LOOPBACK) && i->ifa_addr &&
              (i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6);
  freeifaddrs(list);
  return present;
}

namespace {
// "XXXX-XXXX" of a file system UUID: a FAT serial as it is, the first eight
// hexadecimal digits of a longer one.
std::string SerialFromUuid(const std::string& uuid) {
  std::string hex;
  for (char c : uuid)
    if (std::isxdigit(static_cast<unsigned char>(c))) hex += UpCaseAscii(c);
  // "1a2b-3c4d" gives "1A2B-3C4D", and "0a1b2c3d-4e5f-..." gives "0A1B-2C3D"; fewer than eight
  // digits cannot fill both groups.
  if (hex.size() < 8) return "-";
  return hex.substr(0, 4) + "-" + hex.substr(4, 4);
}
}  // namespace

std::string GetVolumeSerialText(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  try {
    struct stat target {};
    if (stat(path.c_str(), &target) != 0) return "-";
    std::error_code ec;
    // With the error code passed, a missing directory gives an empty loop and so "-", not an
    // exception.
    for (const auto& entry : fs::directory_iterator("/dev/disk/by-uuid", ec)) {
      struct stat dev {};
      // stat follows the links in this directory to the device nodes. A node's own number is
      // st_rdev, while the device holding the target file is st_dev, so these two different fields
      // are what must match.
      if (stat(entry.path().c_str(), &dev) == 0 && S_ISBLK(dev.st_mode) && dev.st_rdev == target.st_dev)
        return SerialFromUuid(entry.path().filename().string());
    }
    return "-";
  } catch (const std::exception& e) {
    ShowExceptionError("HD ID Error", e);
    return "-";
  }
}

void GetHeapUsage(uint64_t& freeBytes, uint64_t& allocated) {
  try {
    const struct mallinfo2 info = mallinfo2();
    freeBytes = info.fordblks;
    allocated = info.uordblks;
  } catch (const std::exception& e) {
    ShowExceptionError("Out of memory", e);
  }
}

uint64_t GetAllocatedMemory() { return AllocatedMemory(); }

void GetBrowserData(TBrowserData& data) {
  // HTML is shown by Qt's own text browser: there is no web browser, no user
  // agent and no browser version; the languages are the system's.
  data.AppVersion = "0";
  data.AppCodeName = "QTextBrowser";
  data.AppName = "Qt";
  data.AppMinorVersion = qVersion();
  // Lower case matters: LanguageCodeToName compares case-sensitively with codes such as "en-us".
  const std::string language = LowerCaseAscii(QLocale::system().bcp47Name().toStdString());
  data.BrowserLanguage = language;
  data.SystemLanguage = language;
  data.UserLanguage = LowerCaseAscii(QLocale().bcp47Name().toStdString());
}

std::string GetIEVersion() {
  // Reset first, so a text without a usable token leaves 0 and not the number of an earlier call.
  IEVersion = 0;
  const std::string& v = BrowserData.AppVersion;
  const size_t p = FindIgnoreCase(v, "MSIE ");
  if (p != std::string::npos) {
    // In "4.0 (compatible; MSIE 6.0; X11)" the token is at 17, so the number runs from 22 up to
    // the semicolon at 25: "6.0". Without a semicolon it runs to the end of the text.
    const size_t start = p + 5;
    const size_t end = v.find(';', start);
    double value;
    int code;
    ValDecimal(std::string_view(v).substr(start, end == std::string::npos ? std::string::npos : end - start), value,
               code);
    if (code == 0) IEVersion = value;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", IEVersion);
  return buf;
}

std::string LanguageCodeToName(const std::string& code) {
  std::string r = code;
  // Later matches overwrite earlier ones, so the exact codes must come after the prefixes: "en-gb"
  // first becomes "English (en-gb)" and then "English (UK)". An unknown code comes back unchanged.
  if (code.starts_with("en-")) r = "English (" + code + ")";
  if (code.starts_with("ar")) r = "Arabic (" + code + ")";
  if (code == "pl") r = "Polish";
  if (code == "cs") r = "Czech";
  if (code == "sr") r = "Serbian (Latin)";
  if (code == "en-gb") r = "English (UK)";
  if (code == "en-us") r = "English (US)";
  return r;
}

std::string BuildSystemReport() {
  const std::string br = "\r\n";
  std::string r;
  try {
    r += GetWindowsVersionText() + br;
    // A copy, so that stripping the semicolons leaves the global record alone.
    std::string minor = BrowserData.AppMinorVersion;
    ReplaceAll(minor, ";", "");
    // This call also sets IEVersion, which the next condition reads, so it has to come first.
    r += "Internet Explorer " + GetIEVersion() + " (" + minor + ")" + br;
    if (IEVersion >= 4) {
      r += BrowserData.UserAgent + br;
      r += "User language: " + LanguageCodeToName(BrowserData.UserLanguage) + br;
      r += "System language: " + LanguageCodeToName(BrowserData.SystemLanguage) + br;
      r += "Browser language: " + LanguageCodeToName(BrowserData.BrowserLanguage) + br;
    }
    std::string host, ip;
    GetHostNameAndIP(host, ip);
    r += "User: " + GetWindowsUserName() + br;
    r += "Computer: " + GetComputerNameText() + br;
    r += "Memory Used: " + FormatByteSize(GetAllocatedMemory()) + br;
    r += "Active Code Page: 1252" + br;  // texts are kept in Windows-1252
    r += "OEM Code Page: " + std::string(nl_langinfo(CODESET)) + br;
    r += "Host: " + host + br;
    r += "Host HD: " + GetVolumeSerialText(std::filesystem::path(ProgramFilePath()).parent_path()) + br;
    r += "IP Address: " + ip + br;
    r += NetworkPresent() ? "Network installed" : "Network not installed";
  } catch (const std::exception& e) {
    // The lines gathered before the exception are kept, and the error is added after them.
    r += br + "Error processing system data" + br + "Error: " + e.what();
  }
  return r;
}

}  // namespace kv
