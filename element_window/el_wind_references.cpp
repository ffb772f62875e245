// The reference labels of the shown element's texts: the block that travels
// with extracts, and the commands that show, cite and copy it.
#include <QClipboard>
#include <QGuiApplication>

#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/reference.h"
#include "element_window/text_document.h"
#include "foundation/errors.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {

// The text whose labels count: the control's text, or the stored text as
// plain text (an HTML member's markup is not part of any value).
std::string LabelledText(TElWind& w, int k) {
  // The control is preferred because it holds what has been typed; the stored text serves a
  // component that has no text control.
  if (TTextDocument* control = w.TextControl(k)) return control->PlainText();
  std::string text = w.GetComponentText(k);
  if (w.GetType(k) == ctHTML) {
    std::string plain;
    HtmlToAnsiText(text, plain);
    text = plain;
  }
  return text;
}

bool LabelledKind(uint8_t type) { return type == ctText || type == ctRTF || type == ctHTML; }

}  // namespace

// Builds the reference block of one component from its labels, the element's title and its
// article. An empty result, also given for an unsuitable component or after an error, tells the
// callers to try elsewhere.
std::string TElWind::MakeReferenceTag(int k) {
  if (!ValidComponent(k) || !LabelledKind(GetType(k))) return {};
  try {
    TReference r = ParseReference(LabelledText(*this, k), "", "");
    r.Element = ElementNo;
    r.Article = db_.GetReference(ElementNo);
    TReferenceSetting setting;
    setting.ElementTitle = db_.GetTitleText(ElementNo);
    setting.ArticleValid = r.Article != 0 && db_.IsValidElement(r.Article);
    // The article's title is fetched only for a valid article, as the reference may be 0 or name
    // an element that is no longer valid.
    if (setting.ArticleValid) setting.ArticleTitle = db_.GetTitleText(r.Article);
    setting.CollectionName = db_.CollectionName;
    std::string text = ReferenceToText(r, TReferenceForm::Element, setting);
    // Line feeds go first, so that each line end is one "\r": "a\r\nb" becomes "a\rb" and then
    // "a<br>\r\nb". In the other order the line feeds just added would be lost.
    ReplaceAll(text, "\n", "");
    ReplaceAll(text, "\r", "<br>\r\n");
    return text;
  } catch (const std::exception& e) {
    ShowExceptionError("Error generating reference tag", e);
    return {};
  }
}

// Takes the first component that yields a tag, in component order.
std::string TElWind::FindReferenceTag() {
  SaveEditors();
  for (int k = 1; k <= GetComponentNo(); ++k)
    if (std::string tag = MakeReferenceTag(k); !tag.empty()) return tag;
  return {};
}

void TElWind::ShowReference() {
  if (!Shown()) return;
  SaveEditors();
  std::string text = HasCurrentComponent() ? MakeReferenceTag(CurrentComponent) : std::string();
  // The current component has precedence, then any other with a reference, and at last the
  // window's caption, so there is something to show without labels.
  if (text.empty()) text = FindReferenceTag();
  if (text.empty()) text = Caption;
  ReplaceAllEx(text, "<br>", "\r\n", 0);
  std::string plain;
  HtmlToAnsiText(text, plain);
  ShowInformation(plain);
}

void TElWind::ShowCitation() {
  if (!Shown()) return;
  SaveEditors();
  int k = HasCurrentComponent() ? CurrentComponent : 0;
  // The loop stops once k is set, so without a current component the first text of a labelled kind
  // is cited.
  for (int n = 1; k == 0 && n <= GetComponentNo(); ++n)
    if (LabelledKind(GetType(n))) k = n;
  const TReference r = k != 0 && LabelledKind(GetType(k)) ? ParseReference(LabelledText(*this, k), "", "") : TReference{};
  // One of title, author or source is enough here, while InsertCitation insists on a title.
  if (r.Title.empty() && r.Author.empty() && r.From.empty()) {
    ShowInformation("No fields marked with reference labels");
    return;
  }
  ShowInformation(FormatCitation(r, false));
}

void TElWind::CopyReference() {
  if (!Shown()) return;
  SaveEditors();
  std::string text = HasCurrentComponent() ? MakeReferenceTag(CurrentComponent) : std::string();
  if (text.empty()) text = FindReferenceTag();
  // Unlike ShowReference, this does not fall back to the caption: without labels the clipboard
  // keeps what it had.
  if (text.empty()) {
    ShowInformation("No reference labels found");
    return;
  }
  const std::string block = "<KelvandorReference>\r\n<P><FONT style=\"BACKGROUND-COLOR: #ffb0ff\" color=#d9006c size=2><EM>\r\n" +
                            text + "\r\n</KelvandorReference>";
  QGuiApplication::clipboard()->setText(QString::fromUtf8(block.data(), static_cast<qsizetype>(block.size())));
}

}  // namespace kv
