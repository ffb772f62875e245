/*
 * Puts links and pictures into the HTML component being edited. Each command first looks for an
 * editable HTML component and does nothing without one. Web addresses, files and element numbers
 * are asked for and linked at once, while elements and registry members are chosen in another
 * window. Such a request carries the element and component along, and the answering function
 * returns to them and checks them again before it changes the page. A picture takes a longer way,
 * through a marker saved with the page and replaced in its file.
 */
#include "element_window/html_links.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <filesystem>
#include <stdexcept>

#include "collection/collection_view.h"
#include "collection/component_data.h"
#include "collection/contents_services.h"
#include "collection/database.h"
#include "collection/history.h"
#include "element_window/component_links.h"
#include "element_window/el_wind.h"
#include "element_window/element_number_box.h"
#include "element_window/web.h"
#include "foundation/collection_access.h"
#include "foundation/document_text.h"
#include "foundation/errors.h"
#include "foundation/file_selection.h"
#include "foundation/message_box.h"
#include "foundation/text_utils.h"
#include "platform/atomic_replace.h"
#include "platform/inside_folder.h"
#include "registries/registry_window.h"

namespace kv {

namespace {

// The request codes the registry window hands back with the member.
constexpr uint8_t lrHTMLText = 11, lrHTMLImage = 12, lrHTMLScript = 13;
// Put at the caret while the page is saved, then replaced in the file by
// the picture.
constexpr const char* ImageMarker = "KelvandorInsertHTMLImageLink";

// The HTML component being edited that the links go into; 0 when there is
// none or the element may not change.
int LinkedComponent(TElWind& w) {
  // Cheap conditions come first; the type is asked only once a current component is known to
  // exist.
  if (CollectionAccess != amFullAccess || w.ElementNo == 0 || !w.HasCurrentComponent()) return 0;
  const int k = w.CurrentComponent;
  return w.GetType(k) == ctHTML ? k : 0;
}

// The component of a request answered later, at the element that asked.
int AnsweredComponent(TElWind& w, int32_t element, int component) {
  if (CollectionAccess != amFullAccess) throw std::runtime_error("The collection is not open for changes");
  // The user may have moved to another element while choosing. The element is compared again
  // below, since going back may not succeed, and the component may have been deleted or changed
  // its type.
  if (w.ElementNo != element) w.GoToElement(element);
  if (w.ElementNo != element || component < 1 || component > w.GetComponentNo() || w.GetType(component) != ctHTML)
    throw std::runtime_error("The HTML component is gone");
  return component;
}

std::string ElementAddress(int32_t element) { return "KelvandorElementNo=(" + std::to_string(element) + ")"; }

// The picture of the image member put where the marker stands in the page
// of component k.
void InsertImageLink(TElWind& w, int k, int32_t image) {
  TWeb* web = w.WebOf(k);
  if (!web) throw std::runtime_error("The component shows no page");
  if (w.GetComponentState(k) != emEditing) w.SetComponentState(k, emEditing);
  // At the caret: a selection stays in the text.
  web->CollapseSelection();
  web->InsertText(ImageMarker);
  // Writes the page with the marker to its file, which is what the rest of the function works on.
  w.SaveEditors();
  TDatabase& db = w.Db();
  // The address in the page is built from two slots, that of the page's own text and that of the
  // picture, so both members need one.
  const int32_t pageSlot = db.GetRegistry(rkText)->GetMemberSlot(w.ComponentData->GetTextMember(k));
  IRegistry* images = db.GetRegistry(rkImage);
  const int32_t imageSlot = images->GetMemberSlot(image);
  std::string picture;
  TMemberFileStatus status = mfsNone;
  int32_t position = image;
  images->GetMemberFile(position, 0, picture, false, status);
  const std::string extension = std::filesystem::path(picture).extension().string();
  // A picture without a slot, a present file or an extension has no address to write, and a
  // shortcut file is no picture.
  if (pageSlot == 0 || imageSlot == 0 || status != mfsPresent || extension.empty() ||
      UpperCaseAscii(extension) == ".LNK")
    throw std::runtime_error("The picture is not kept in the collection's filespace");
  const std::string page = w.GetComponentFile(k);
  const std::string tag =
      "<img src=\"" + HtmlEscape(CollectionViewSeam->SlotPathFromSlot(pageSlot, imageSlot) + extension, true) + "\">";
  QString html = QString::fromStdString(ReadFileToString(page));
  // Without the marker in the file, a replacement would change nothing and the picture would be
  // lost silently.
  const qsizetype found = html.count(QLatin1String(ImageMarker), Qt::CaseInsensitive);
  if (found == 0) throw std::runtime_error("The place of the picture was not saved with the page");
  html.replace(QLatin1String(ImageMarker), QString::fromStdString(tag), Qt::CaseInsensitive);
  // The page is written where it is: one linked outside is not.
  CheckInsideFolder(db.CollectionPath, page);
  ReplaceFile(page, html.toStdString());
  // The editor still holds the marker, so the page is loaded again from the file.
  w.ReloadComponent(k);
}

}  // namespace

std::string WebLinkAddress(const std::string& typed) {
  const std::string text = QString::fromStdString(typed).trimmed().toStdString();
  if (text.empty()) return {};
  // A scheme is letters before a colon that no port number follows
  // ("example.org:8080" has none).
  static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d)"));
  const QRegularExpressionMatch m = scheme.match(QString::fromStdString(text));
  if (!m.hasMatch()) return "http://" + text;
  const QString name = m.captured(1).toLower();
  if (name == QLatin1String("http") || name == QLatin1String("https") || name == QLatin1String("mailto")) return text;
  return {};
}

void InsertWebLink(TElWind& w) {
  const int k = LinkedComponent(w);
  if (k == 0) return;
  std::string typed = "https://";
  if (!MessageBoxSeam->InputQuery("World Wide Web Address", "Input URL", typed)) return;
  const std::string address = WebLinkAddress(typed);
  if (address.empty()) {
    // A blank entry ends quietly; an address that was refused is reported.
    if (!QString::fromStdString(typed).trimmed().isEmpty()) ShowError("Only a web or e-mail address can be linked:\r\n" + typed);
    return;
  }
  w.LinkHTMLSelection(k, address);
}

void ChooseHTMLLinkElement(TElWind& w) {
  const int k = LinkedComponent(w);
  if (k == 0) return;
  TElementChoice choice;
  choice.Kind = TElementChoiceKind::HTMLLinkElement;
  // Element and component travel with the request, so that LinkHTMLToElement finds its way back
  // whatever is shown by then.
  choice.Element = w.ElementNo;
  choice.Parameter = static_cast<uint8_t>(k);
  choice.Caller = &w;
  ContentsSeam->StartElementChoice(choice);
}

void LinkHTMLToElement(TElWind& w, int32_t element, uint8_t component, int32_t target) {
  // Errors end here as a message and do not reach the window that delivers the answer.
  try {
    const int k = AnsweredComponent(w, element, component);
    w.LinkHTMLSelection(k, ElementAddress(target));
    w.ShowElementWindow();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot insert HTML link", e);
  }
}

void InsertElementNumberLink(TElWind& w) {
  const int k = LinkedComponent(w);
  if (k == 0) return;
  int32_t preset = 0;
  TWeb* web = w.WebOf(k);
  // The proposal is taken from the selected text, then the clipboard, then the front of the back
  // queue. Zero counts as no number at each step, so the next source is tried.
  if (!web || !ReadElementNumber(web->GetSelectedText(), preset) || preset == 0) {
    const std::string clipboard = QGuiApplication::clipboard()->text().toStdString();
    if (!ReadElementNumber(clipboard, preset) || preset == 0)
      preset = w.Db().History ? w.Db().History->BackQueue.PeekFirst() : 0;
  }
  // A number beyond the collection is no proposal: the shown element is.
  if (preset < 1 || preset > w.Db().GetElementCount()) preset = w.ElementNo;
  const int32_t element = AskElementNumber(w.Db(), preset);
  // Zero means that no element was chosen, and the page stays as it is.
  if (element != 0) w.LinkHTMLSelection(k, ElementAddress(element));
}

void InsertHTMLFileLink(TElWind& w) {
  const int k = LinkedComponent(w);
  if (k == 0) return;
  const std::string file = BrowseForRegistryFile("", rkText, true);
  if (!file.empty()) w.LinkHTMLSelection(k, file);
}

void ChooseHTMLLinkMember(TElWind& w, uint8_t kind) {
  const int k = LinkedComponent(w);
  if (k == 0) return;
  TLinkRequest request;
  // A kind other than text or image is sent as a script request. The code comes back in
  // LinkHTMLToMember and selects the branch there.
  request.Request = kind == rkText ? lrHTMLText : kind == rkImage ? lrHTMLImage : lrHTMLScript;
  request.Context = w.ElementNo;
  request.Argument = static_cast<uint8_t>(k);
  RegistryWindowsSeam->OpenLink(static_cast<TRegistryKind>(kind), request);
}

void LinkHTMLToMember(TElWind& w, const TLinkRequest& request, int32_t member) {
  try {
    const int k = AnsweredComponent(w, request.Context, request.Argument);
    switch (request.Request) {
      case lrHTMLText:
        w.LinkHTMLSelection(k, "KelvandorRegistryMember=(" + std::to_string(member) + ",text)");
        break;
      case lrHTMLImage: InsertImageLink(w, k, member); break;
      // A script is linked by the slot of its file, looked up now, whereas a text is linked by its
      // member number.
      case lrHTMLScript: {
        const int32_t slot = w.Db().GetRegistry(rkScript)->GetMemberSlot(member);
        if (slot == 0) throw std::runtime_error("The script has no file");
        w.LinkHTMLSelection(k, "KelvandorSlotFile=(" + std::to_string(slot) + ")");
        break;
      }
      // Thrown inside the try block, so an unknown code is shown as an error like the other
      // failures.
      default: throw std::logic_error("Not a request for an HTML link: " + std::to_string(request.Request));
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot insert HTML link", e);
  }
}

}  // namespace kv
