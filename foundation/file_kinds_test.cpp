/*
 * Checks the kind tables, the browser texts and the date text of files. Most tests run a table of
 * inputs and expected results through one function and print the input on a mismatch, so a failing
 * row can be found. Only the date test touches the disk, in a temporary folder of its own. The
 * tests share no state and can run in any order.
 */
#include "foundation/file_kinds.h"

#include <gtest/gtest.h>

#include "testing/temp_folder.h"

namespace kv {
namespace {

TEST(FileKinds, KindOfTheExtension) {
  // The rows mix upper and lower case on purpose, and the last ones have a point only in a folder
  // name, before either kind of separator.
  const std::pair<const char*, TFileKind> cases[] = {
      {"c:\\x\\Learn.KNO", fkCollection}, {"a.txt", fkText},  {"a.Rtf", fkText},     {"page.htm", fkText},
      {"page.HTML", fkText},              {"d.xml", fkText},  {"s.scr", fkScript},   {"f.flt", fkFilter},
      {"p.bmp", fkBMP},                   {"p.gif", fkGIF},   {"p.jpg", fkJPG},      {"p.jpeg", fkJPEG},
      {"p.wmf", fkWMF},                   {"p.png", fkPNG},   {"p.tif", fkTIF},      {"p.pcx", fkPCX},
      {"m.mid", fkMID},                   {"m.rmi", fkRMI},   {"m.mp3", fkMP3},      {"m.m3u", fkM3U},
      {"m.ra", fkRA},                     {"m.wav", fkWAV},   {"v.avi", fkAVI},      {"v.mpg", fkMPG},
      {"v.mpeg", fkMPG},                  {"v.mov", fkMOV},   {"v.wmv", fkWMV},      {"set.sub", fkSubset},
      {"readme", fkOther},                {"a.doc", fkOther}, {"dir.txt/name", fkOther}, {"dir.kno\\x", fkOther},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(GetFileKind(path), kind) << path;
  // These three lines pin the upper border of each range: the last kind is inside and the next
  // enum value is outside. A kind inserted between the groups would break them.
  EXPECT_TRUE(IsGraphicKind(fkPCX) && !IsGraphicKind(fkMID));
  EXPECT_TRUE(IsSoundKind(fkWAV) && !IsSoundKind(fkAVI));
  EXPECT_TRUE(IsVideoKind(fkWMV) && !IsVideoKind(fkSubset));
}

TEST(FileKinds, FormatCodesWithinAKind) {
  const std::pair<const char*, int> cases[] = {
      {"txt", 0}, {"RTF", 1}, {"htm", 2}, {"Html", 2}, {"bmp", 0}, {"gif", 1}, {"jpg", 2}, {"jpeg", 2},
      {"wmf", 4}, {"png", 5}, {"wav", 0}, {"mid", 1}, {"rmi", 2},  {"mp3", 4}, {"ra", 5},  {"m3u", 6},
      {"avi", 0}, {"mpg", 2}, {"MPEG", 2}, {"mov", 3}, {"wmv", 4}, {"xyz", 0}, {"", 0},
  };
  // The unknown "xyz" and the empty extension both have to give 0, the same code as the first
  // format of a kind.
  for (const auto& [ext, code] : cases) EXPECT_EQ(ExtensionToFileFormat(ext), code) << ext;
}

TEST(FileKinds, BrowsedKindOfAMaskFollowsThePriority) {
  // The combined masks test the priority: ksBinary with ksText gives fkBinary although both bits
  // are set. The bare numbers are single bits, such as 0x20 for kind 5, fkXML.
  const std::pair<TFileKindSet, TFileKind> cases[] = {
      {ksAnyFile, fkOther},   {ksCollection, fkCollection}, {ksTextOrXml, fkText}, {ksGraphic, fkBMP},
      {ksSound, fkWAV},       {ksVideo, fkAVI},             {ksScript, fkScript},  {ksBinary | ksText, fkBinary},
      {ksSubset | ksText, fkSubset}, {0x20, fkXML},         {0x10, fkHTML},        {0x80, fkFilter},
      {0x8, fkOther},  // the unused kind
  };
  // A mask is printed in hex so that its bits can be read from the message.
  for (const auto& [mask, kind] : cases) EXPECT_EQ(GetBrowserFilterIndex(mask), kind) << std::hex << mask;
}

TEST(FileKinds, FilterTextsCaptionsAndMaskLists) {
  EXPECT_EQ(GetBrowserFilterMask(fkText), "Text files (*.txt; *.htm; *.xml; *.rtf)|*.txt;*.htm;*.xml;*.rtf");
  EXPECT_EQ(GetBrowserFilterMask(fkBMP),
            "Graphic files (*.bmp; *.gif; *.jpg; *.wmf; *.png)|*.bmp;*.gif;*.jpg;*.wmf;*.png");
  EXPECT_EQ(GetBrowserFilterMask(fkCollection), "Collection (*.kno)|*.kno");
  EXPECT_EQ(GetBrowserFilterMask(fkOther), "");
  EXPECT_EQ(GetBrowserFilterMask(fkGIF), "") << "only the browsed kinds have a filter";

  const std::pair<TFileKind, const char*> captions[] = {
      {fkCollection, "Kelvandor collection"}, {fkBinary, "Binary files"}, {fkText, "Text files"},
      {fkXML, "Text files"},     {fkScript, "Script files"}, {fkFilter, "Filter files"},
      {fkBMP, "Graphic files"},  {fkPCX, "Graphic files"},   {fkMID, "Sound files"},
      {fkWAV, "Sound files"},    {fkAVI, "Video files"},     {fkMOV, "Video files"},
      {fkWMV, "Unknown type"},   {fkSubset, "Subset files"}, {fkOther, "Unknown type"},
  };
  // The kind is cast to int so that a failure prints its number.
  for (const auto& [kind, caption] : captions) EXPECT_EQ(GetKindCaption(kind), caption) << int(kind);

  std::string list = GetKindMaskList(fkText);
  std::vector<std::string> extensions;
  // CutNextExtension shortens the list in each round, and the first empty result ends the loop.
  // The text list therefore gives five extensions in their written order.
  for (std::string e = CutNextExtension(list); !e.empty(); e = CutNextExtension(list)) extensions.push_back(e);
  EXPECT_EQ(extensions, (std::vector<std::string>{"txt", "htm", "html", "xml", "rtf"}));
  EXPECT_EQ(GetKindDefaultExtension(fkBinary), "exe");
  // All graphic kinds share one mask list, so the default for a JPG is the head of that list,
  // "bmp".
  EXPECT_EQ(GetKindDefaultExtension(fkJPG), "bmp");
  EXPECT_EQ(GetKindDefaultExtension(fkMPEG), "mpg");
  EXPECT_EQ(GetKindDefaultExtension(fkCollection), "") << "collections have no mask list";
}

TEST(FileKinds, RegistryKindsMasksAndExtensions) {
  const struct {
    // The kind is a uint8_t, which a stream would print as a character; hence the int casts in the
    // messages below.
    uint8_t Kind;
    TFileKindSet Mask;
    const char* Extension;
  } cases[] = {
      {1, ksTextOrXml, "txt"}, {4, ksGraphic, "bmp"}, {5, ksSound, "wav"}, {6, ksVideo, "avi"},
      {7, ksScript, "scr"},    {8, ksBinary, "exe"},  {14, ksAnyFile, "ole"}, {2, ksAnyFile, "*"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetKindFileMask(c.Kind), c.Mask) << int(c.Kind);
    EXPECT_EQ(GetDefaultExtension(c.Kind), c.Extension) << int(c.Kind);
  }
}

TEST(FileKinds, DateTextOfAFile) {
  TTempFolder folder;
  EXPECT_EQ(GetFileDateText(folder / "missing.txt"), "Unknown");
  TTempFolder::Write(folder.Path() / "a.txt", "x");
  const std::string text = GetFileDateText(folder / "a.txt");
  EXPECT_NE(text, "Unknown");
  // The file is stamped at the moment of the run, so the test looks for a colon instead of
  // comparing the whole text.
  EXPECT_NE(text.find(':'), std::string::npos) << text << " holds the time";
}

}  // namespace
}  // namespace kv
