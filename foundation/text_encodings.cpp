/*
 * Converts between UTF-8, Windows-1252 and other code pages. The Windows-1252 functions rely on
 * the platform's code page helpers and hand back the input when it does not convert;
 * DecodeCodePage goes through iconv and reports failure by its result.
 */
#include "foundation/text_encodings.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

#include "platform/codepage.h"

namespace kv {

namespace {

// The converter's name for a Windows code page number.
std::string IconvName(int codePage) {
  if (codePage == 65001) return "UTF-8";
  if (codePage == 65000) return "UTF-7";
  if (codePage == 1200) return "UTF-16LE";
  if (codePage == 1201) return "UTF-16BE";
  if (codePage == 20866) return "KOI8-R";
  if (codePage == 21866) return "KOI8-U";
  if (codePage == 20127) return "ASCII";
  if (codePage == 51932) return "EUC-JP";
  if (codePage == 51949) return "EUC-KR";
  if (codePage == 50220) return "ISO-2022-JP";
  if (codePage == 54936) return "GB18030";
  // The sixteen numbers map to parts 1 to 16: 28597 gives "ISO-8859-7".
  if (codePage >= 28591 && codePage <= 28606) return "ISO-8859-" + std::to_string(codePage - 28590);
  return "CP" + std::to_string(codePage);
}

struct TIconvClose {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

}  // namespace

std::string Utf8BytesAsAnsi(std::string_view utf8) { return Cp1252ToUtf8(utf8); }

std::string RepairMisreadUtf8(std::string_view utf8) {
  std::string bytes;
  // Both tests are needed: a lone "é" converts to the byte E9, but that is not valid UTF-8, so the
  // text stays.
  if (!Utf8ToCp1252(utf8, bytes) || !IsValidUtf8(bytes)) return std::string(utf8);
  return bytes;
}

std::string AnsiBytesOf(std::string_view utf8) {
  std::string bytes;
  if (Utf8ToCp1252(utf8, bytes)) return bytes;
  return std::string(utf8);
}

bool DecodeCodePage(std::string_view bytes, int codePage, std::string& utf8) {
  // Cleared first, so a failed call leaves it empty; bytes must therefore not view this same
  // string.
  utf8.clear();
  const iconv_t cd = iconv_open("UTF-8", IconvName(codePage).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Taken only after the check above, since the failure value is not null and would be closed too.
  const std::unique_ptr<void, TIconvClose> guard(cd);
  std::string in(bytes);
  char* inPtr = in.data();
  size_t inLeft = in.size();
  std::string out(in.size() * 4 + 16, '\0');
  char* outPtr = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0) {
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) continue;
    // Only a full buffer is recoverable; an invalid or cut-off sequence ends the decoding.
    if (errno != E2BIG) return false;
    const size_t used = out.size() - outLeft;
    out.resize(out.size() * 2);
    // Resizing may move the buffer, so the write position is rebuilt from the count of bytes used.
    outPtr = out.data() + used;
    outLeft = out.size() - used;
  }
  out.resize(out.size() - outLeft);
  utf8 = std::move(out);
  return true;
}

}  // namespace kv
