#pragma once
// Rich texts in Qt's text document, the document of the program's rich-text
// and HTML controls: an RTF document shown and edited there and written back
// as RTF keeps its text and formatting. Fonts are shown in the installed font
// that fontconfig matches to the stored name, while the stored name stays
// the one the document keeps.
#include <cstdint>
#include <string>

#include "foundation/bounded_html.h"
#include "foundation/rtf_document.h"

class QTextDocument;
class QTextCharFormat;

namespace kv {

// Replaces the document's content, bounded for showing unless the whole
// text is asked for (see bounded_html.h): false when what it holds is not
// the whole text.
bool SetTextDocument(QTextDocument& target, const TRtfDocument& source, TTextExtent extent = TTextExtent::Shown);
TRtfDocument GetTextDocument(const QTextDocument& source);

// The same through RTF.
bool LoadRtfIntoDocument(QTextDocument& target, const std::string& rtf, TTextExtent extent = TTextExtent::Shown);
std::string DocumentToRtf(const QTextDocument& source);

// The font families of a character format for a stored family name: the
// name first, then the installed font fontconfig matches to it; nothing is
// set for an empty name. StoredFontFamily gives the name back.
void SetFormatFontFamily(QTextCharFormat& format, const std::string& family);
std::string StoredFontFamily(const QTextCharFormat& format);

}  // namespace kv
