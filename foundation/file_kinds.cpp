/*
 * Turns file extensions into kinds and format codes, and turns kinds into the filter texts,
 * captions and extension lists that a file pick shows. The lookups compare upper-cased text
 * against constant tables, so they need no set-up and no order of calls. A mask from
 * GetKindFileMask can go to GetBrowserFilterIndex, and the kind that comes out selects a text in
 * GetBrowserFilterMask. GetKindDefaultExtension takes the head of the list that GetKindMaskList
 * gives. Only the two date functions at the end look at the disk.
 */
#include "foundation/file_kinds.h"

#include <sys/stat.h>

#include <ctime>
#include <utility>

#include "foundation/codecs.h"
#include "foundation/day_numbers.h"
#include "foundation/text_utils.h"
#include "platform/paths.h"

namespace kv {

namespace {

// The extension with its point, upper-cased; "" when the name has none.
std::string UpperExtension(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  const size_t point = path.rfind('.');
  // A point before the last separator belongs to a folder name. In "dir.txt/name" the point is at
  // 3 and the slash at 7, so the path has no extension.
  if (point == std::string::npos || (slash != std::string::npos && point < slash)) return {};
  return UpperCaseAscii(std::string_view(path).substr(point));
}

}  // namespace

TFileKind GetFileKind(const std::string& path) {
  static const std::pair<const char*, TFileKind> kinds[] = {
      {".KNO", fkCollection}, {".TXT", fkText},  {".RTF", fkText},  {".HTM", fkText},   {".HTML", fkText},
      {".XML", fkText},       {".SCR", fkScript}, {".FLT", fkFilter}, {".BMP", fkBMP},   {".GIF", fkGIF},
      {".JPG", fkJPG},        {".JPEG", fkJPEG}, {".WMF", fkWMF},   {".PNG", fkPNG},    {".TIF", fkTIF},
      {".PCX", fkPCX},        {".MID", fkMID},   {".RMI", fkRMI},   {".MP3", fkMP3},    {".M3U", fkM3U},
      {".RA", fkRA},          {".WAV", fkWAV},   {".AVI", fkAVI},   {".MPG", fkMPG},    {".MPEG", fkMPG},
      {".MOV", fkMOV},        {".WMV", fkWMV},   {".SUB", fkSubset},
  };
  // An empty extension equals no entry of the table, so a name without a point falls through to
  // fkOther.
  const std::string ext = UpperExtension(path);
  for (const auto& [e, kind] : kinds)
    if (ext == e) return kind;
  return fkOther;
}

// The code means something only together with the kind: 2 stands for HTM, JPG, RMI and MPG alike.
// A result of 0 does not tell a known first format from an unknown extension.
int ExtensionToFileFormat(const std::string& extension) {
  static const std::pair<const char*, int> formats[] = {
      {"TXT", 0}, {"RTF", 1}, {"HTM", 2}, {"HTML", 2}, {"BMP", 0}, {"GIF", 1}, {"JPG", 2},
      {"JPEG", 2}, {"WMF", 4}, {"PNG", 5}, {"WAV", 0}, {"MID", 1}, {"RMI", 2}, {"MP3", 4},
      {"RA", 5},  {"M3U", 6}, {"AVI", 0}, {"MPG", 2},  {"MPEG", 2}, {"MOV", 3}, {"WMV", 4},
  };
  const std::string ext = UpperCaseAscii(extension);
  for (const auto& [e, format] : formats)
    if (ext == e) return format;
  return 0;
}

TFileKind GetBrowserFilterIndex(TFileKindSet mask) {
  static const TFileKind order[] = {fkSubset, fkBinary, fkFilter, fkScript, fkText, fkHTML,
                                    fkXML,    fkAVI,    fkWAV,    fkBMP,    fkCollection};
  // The order of the array decides, not the bit numbers. Mask 0x24 holds bits 2 and 5, and fkText
  // is met before fkXML. Graphic, sound and video masks are recognised by the bits of fkBMP, fkWAV
  // and fkAVI alone.
  for (TFileKind k : order)
    if (mask & (TFileKindSet{1} << k)) return k;
  return fkOther;
}

// Each kind that GetBrowserFilterIndex can return, except fkOther, needs a case here. A kind added
// to its order array without one would show no filter.
std::string GetBrowserFilterMask(TFileKind kind) {
  switch (kind) {
    case fkCollection: return "Collection (*.kno)|*.kno";
    case fkBinary: return "Binary (*.exe; *.dll; *.hlp; *.*)|*.exe;*.dll;*.hlp;*.*";
    case fkText: return "Text files (*.txt; *.htm; *.xml; *.rtf)|*.txt;*.htm;*.xml;*.rtf";
    case fkHTML: return "HTML files (*.htm; *.html)|*.htm;*.html";
    case fkXML: return "XML files (*.xml)|*.xml";
    case fkScript: return "Script files (*.scr)|*.scr";
    case fkFilter: return "Filter files (*.flt)|*.flt";
    case fkBMP: return "Graphic files (*.bmp; *.gif; *.jpg; *.wmf; *.png)|*.bmp;*.gif;*.jpg;*.wmf;*.png";
    case fkWAV: return "Sound files (*.wav; *.mp3; *.m3u; *.mid; *.rmi; *.ra)|*.wav;*.mp3;*.m3u;*.mid;*.rmi;*.ra";
    case fkAVI: return "Video files (*.avi;*.mpg;*.mpeg;*.mov;*.wmv)|*.avi;*.mpg;*.mpeg;*.mov;*.wmv";
    case fkSubset: return "Subset files (*.sub)|*.sub";
    default: return {};
  }
}

std::string GetKindCaption(TFileKind kind) {
  if (kind == fkCollection) return "Kelvandor collection";
  if (kind == fkBinary) return "Binary files";
  // The range test rests on the enum values: 2 to 5 takes in fkHTML and fkXML, so renumbering the
  // kinds changes captions.
  if (kind >= fkText && kind <= fkXML) return "Text files";
  if (kind == fkScript) return "Script files";
  if (kind == fkFilter) return "Filter files";
  if (IsGraphicKind(kind)) return "Graphic files";
  if (IsSoundKind(kind)) return "Sound files";
  if (kind >= fkAVI && kind <= fkMOV) return "Video files";
  if (kind == fkSubset) return "Subset files";
  return "Unknown type";
}

std::string GetKindMaskList(TFileKind kind) {
  if (kind == fkBinary) return "*.exe; *.dll; *.ocx; *.hlp";
  if (kind == fkText) return "*.txt; *.htm; *.html; *.xml; *.rtf";
  if (kind == fkScript) return "*.scr";
  if (IsGraphicKind(kind)) return "*.bmp; *.gif; *.jpg";
  if (IsSoundKind(kind)) return "*.wav; *.mp3; *.m3u; *.mid; *.rmi; *.ra";
  if (kind == fkAVI) return "*.avi";
  if (kind == fkMPEG) return "*.mpg; *.mpeg";
  if (kind == fkMOV) return "*.mov";
  if (kind == fkWMV) return "*.wmv";
  return {};
}

// The list shrinks with each call, so a loop can walk it. "*.txt; *.htm" loses "*.", yields "txt"
// and leaves " *.htm"; the next call yields "htm" and leaves "".
std::string CutNextExtension(std::string& list) {
  const size_t point = list.find('.');
  if (point == std::string::npos) {
    list.clear();
    return {};
  }
  list.erase(0, point + 1);
  const size_t semicolon = list.find(';');
  std::string ext = list.substr(0, semicolon);
  list.erase(0, semicolon == std::string::npos ? list.size() : semicolon + 1);
  // The blanks that may stand around an extension in a list are no part of it.
  TrimCharSet(ext, MakeCharSet(" "), true, true);
  return ext;
}

std::string GetKindDefaultExtension(TFileKind kind) {
  // The cutting eats this local copy, and a kind without a list gives "".
  std::string list = GetKindMaskList(kind);
  return CutNextExtension(list);
}

TFileKindSet GetKindFileMask(uint8_t registryKind) {
  switch (registryKind) {
    case 1: return ksTextOrXml;
    case 4: return ksGraphic;
    case 5: return ksSound;
    case 6: return ksVideo;
    case 7: return ksScript;
    case 8: return ksBinary;
    default: return ksAnyFile;
  }
}

std::string GetDefaultExtension(uint8_t registryKind) {
  switch (registryKind) {
    case 1: return "txt";
    case 4: return "bmp";
    case 5: return "wav";
    case 6: return "avi";
    case 7: return "scr";
    case 8: return "exe";
    case 14: return "ole";
    default: return "*";
  }
}

bool GetFileDate(const std::string& path, TDateTime& when) {
  struct stat st {};
  // A failed stat returns before the output is touched. A link is followed, so the stamp is its
  // target's.
  if (::stat(FindExistingPath(path).c_str(), &st) != 0) return false;
  std::tm local{};
  const time_t t = st.st_mtime;
  ::localtime_r(&t, &local);
  if (!TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, when)) return false;
  // The day number carries the time as a fraction of its 86400 seconds: 18:00:00 is 64800 seconds
  // and adds 0.75.
  when += (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
  return true;
}

std::string GetFileDateText(const std::string& path) {
  TDateTime when;
  // The date has no value until GetFileDate succeeds, so it is read only on that branch.
  return GetFileDate(path, when) ? FormatDateTime("c", when) : "Unknown";
}

}  // namespace kv
