#include "collection/file_formats.h"

#include "collection/registry_services.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {
struct TExtension {
  const char* Name;
  uint8_t Kind;
  uint8_t Format;
};
constexpr TExtension Extensions[] = {
    {"TXT", rkText, 0},  {"RTF", rkText, 1},  {"HTM", rkText, 2},   {"HTML", rkText, 2},
    {"BMP", rkImage, 0}, {"GIF", rkImage, 1}, {"JPG", rkImage, 2},  {"JPEG", rkImage, 2},
    {"WMF", rkImage, 4}, {"PNG", rkImage, 5}, {"WAV", rkSound, 0},  {"MID", rkSound, 1},
    {"RMI", rkSound, 2}, {"MP3", rkSound, 4}, {"RA", rkSound, 5},   {"M3U", rkSound, 6},
    {"AVI", rkVideo, 0}, {"MPG", rkVideo, 2}, {"MPEG", rkVideo, 2}, {"MOV", rkVideo, 3},
    {"WMV", rkVideo, 4},
};

const TExtension* Find(const std::string& extension) {
  const std::string upper = UpperCaseAscii(extension);
  for (const TExtension& e : Extensions)
    if (upper == e.Name) return &e;
  return nullptr;
}
}  // namespace

uint8_t ExtensionToRegistryKind(const std::string& extension) {
  const TExtension* e = Find(extension);
  return e ? e->Kind : uint8_t{rkProgram};
}

uint8_t ExtensionToFileFormat(const std::string& extension) {
  const TExtension* e = Find(extension);
  return e ? e->Format : 0;
}

std::string FileFormatName(uint8_t kind, uint8_t format) {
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
    default: return kind > rkTasklist ? "-" : pick({"none"});
  }
}

}  // namespace kv
