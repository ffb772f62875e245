/*
 * Maps file extensions to registry kinds through a fixed table, and kind and format pairs to
 * display names through a switch. Both lookups are total: an unmatched extension gives rkProgram
 * and an unnamed pair gives "-", so callers need no error path.
 */
#include "collection/file_formats.h"

#include "collection/registry_services.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {
struct TExtension {
  const char* Name;
  uint8_t Kind;
};
// Names must be in capitals, since the lookup compares them with the upper-cased extension.
constexpr TExtension Extensions[] = {
    {"TXT", rkText},  {"RTF", rkText},  {"HTM", rkText},  {"HTML", rkText}, {"BMP", rkImage}, {"GIF", rkImage},
    {"JPG", rkImage}, {"JPEG", rkImage}, {"WMF", rkImage}, {"PNG", rkImage}, {"WAV", rkSound}, {"MID", rkSound},
    {"RMI", rkSound}, {"MP3", rkSound}, {"RA", rkSound},  {"M3U", rkSound}, {"AVI", rkVideo}, {"MPG", rkVideo},
    {"MPEG", rkVideo}, {"MOV", rkVideo}, {"WMV", rkVideo},
};
}  // namespace

// "jpeg" becomes "JPEG" and gives rkImage; ".jpeg" with its dot, or an empty string, matches
// nothing.
uint8_t ExtensionToRegistryKind(const std::string& extension) {
  const std::string upper = UpperCaseAscii(extension);
  for (const TExtension& e : Extensions)
    if (upper == e.Name) return e.Kind;
  return rkProgram;
}

std::string FileFormatName(uint8_t kind, uint8_t format) {
  // The format is the position in the list, so the order of names matters: for rkText, 2 gives
  // "HTML" and 3 is past the end.
  auto pick = [format](std::initializer_list<const char*> names) -> std::string {
    return format < names.size() ? names.begin()[format] : "-";
  };
  switch (kind) {
    case rkText: return pick({"TXT", "RTF", "HTML"});
    case rkImage: return pick({"BMP", "GIF", "JPG", "BMP (KV7)", "WMF", "PNG"});
    case rkSound: return pick({"WAV", "MIDI", "RMI", "WAV (KV7)", "MP3", "Real Audio", "M3U"});
    case rkVideo: return pick({"AVI", "MPG", "MPG", "MOV", "WMV"});
    case rkProgram:
      if (format == 0 || format == 88) return "Unsafe";
      if (format == 1 || format == 44) return "Safe";
      return "-";
    case rkTemplate: return pick({"Topic", "Item", "Task", "Template"});
    case rkNone: return "-";
    // Remaining kinds up to rkTasklist name format 0 alone.
    default: return kind > rkTasklist ? "-" : pick({"none"});
  }
}

}  // namespace kv
