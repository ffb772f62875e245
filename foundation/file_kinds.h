#pragma once
// Kinds of files by their extension, and what a pick of a kind shows: the
// file browser's filter and caption, the extensions tried for a typed name
// and the default extension.
#include <cstdint>
#include <string>

#include "foundation/codecs.h"

namespace kv {

// The kind of a file by its extension (GetFileKind); also the kind a file
// browser lists. Graphic 8-15, sound 16-21, video 22-26.
enum TFileKind : uint8_t {
  fkCollection = 0,  // .KNO
  fkBinary = 1,      // browsed kind only
  fkText = 2,        // .TXT .RTF .HTM .HTML .XML
  fkUnused = 3,
  fkHTML = 4,  // browsed kind only
  fkXML = 5,   // browsed kind only
  fkScript = 6,
  fkFilter = 7,
  fkBMP = 8,
  fkGIF = 9,
  fkJPG = 10,
  fkJPEG = 11,
  fkWMF = 12,
  fkPNG = 13,
  fkTIF = 14,
  fkPCX = 15,
  fkMID = 16,
  fkRMI = 17,
  fkMP3 = 18,
  fkM3U = 19,
  fkRA = 20,
  fkWAV = 21,
  fkAVI = 22,
  fkMPEG = 23,  // in the mask lists only
  fkMPG = 24,   // .MPG and .MPEG
  fkMOV = 25,
  fkWMV = 26,
  fkSubset = 27,
  fkOther = 28,
};

inline bool IsGraphicKind(TFileKind k) { return k >= fkBMP && k <= fkPCX; }
inline bool IsSoundKind(TFileKind k) { return k >= fkMID && k <= fkWAV; }
inline bool IsVideoKind(TFileKind k) { return k >= fkAVI && k <= fkWMV; }

// A set of file kinds, bit n for kind n: the kind mask a pick passes. 0 means
// any file.
using TFileKindSet = uint32_t;
inline constexpr TFileKindSet ksAnyFile = 0;
inline constexpr TFileKindSet ksCollection = 0x1;
inline constexpr TFileKindSet ksBinary = 0x2;
inline constexpr TFileKindSet ksText = 0x4;
inline constexpr TFileKindSet ksTextOrXml = 0x24;
inline constexpr TFileKindSet ksScript = 0x40;
inline constexpr TFileKindSet ksGraphic = 0xFF00;
inline constexpr TFileKindSet ksSound = 0x3F0000;
inline constexpr TFileKindSet ksVideo = 0x3C00000;
inline constexpr TFileKindSet ksSubset = 0x8000000;

// The kind of the path's extension (compared upper-cased, point included).
TFileKind GetFileKind(const std::string& path);
// The format code of an extension (without the point, any case) within its
// kind: TXT 0, RTF 1, HTM/HTML 2; BMP 0, GIF 1, JPG/JPEG 2, WMF 4, PNG 5;
// WAV 0, MID 1, RMI 2, MP3 4, RA 5, M3U 6; AVI 0, MPG/MPEG 2, MOV 3, WMV 4;
// anything else 0.
int ExtensionToFileFormat(const std::string& extension);

// The kind a browser lists for a kind mask: the first kind of the mask in the
// order subset, binary, filter, script, text, HTML, XML, video, sound,
// graphic, collection; fkOther when none.
TFileKind GetBrowserFilterIndex(TFileKindSet mask);
// The filter text of a browsed kind ("description|patterns"); "" (every
// file) for the kinds without one.
std::string GetBrowserFilterMask(TFileKind kind);
// The browser's caption for the kind ("Unknown type" for the others).
std::string GetKindCaption(TFileKind kind);
// The extensions tried for a typed name, "*.txt; *.htm; ..."; "" for the
// kinds without a list.
std::string GetKindMaskList(TFileKind kind);
// Cuts the next extension off a mask list: the text up to the point goes,
// the text up to the semicolon is the extension ("" when none is left).
std::string CutNextExtension(std::string& list);
// The first extension of the kind's mask list.
std::string GetKindDefaultExtension(TFileKind kind);

// Registry kinds (the collection's TRegistryKind) the picks know: 1 text,
// 4 image, 5 sound, 6 video, 7 script, 8 program, 14 OLE.
// The kind mask of a registry kind's files; any other kind: any file.
TFileKindSet GetKindFileMask(uint8_t registryKind);
// "txt", "bmp", "wav", "avi", "scr", "exe", "ole"; "*" for any other kind.
std::string GetDefaultExtension(uint8_t registryKind);

// The date and time of the file's time stamp ("c" format); "Unknown" when
// there is no such file.
std::string GetFileDateText(const std::string& path);
// The file's time stamp in local time; false when there is no such file.
bool GetFileDate(const std::string& path, TDateTime& when);

}  // namespace kv
