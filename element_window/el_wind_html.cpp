// HTML components in the element window: loading a member into the HTML
// control, storing an edited page as a member, browsing and editing, Full
// HTML, alignment and direction, pasting HTML and wrapping a selection into
// a link.
#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

#include "collection/database.h"
#include "collection/font_links.h"
#include "element_window/el_wind.h"
#include "collection/internal_links.h"
#include "element_window/web.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "registries/html_members.h"
#include "registries/text_registry.h"

namespace kv {

namespace {

// A link of a page that leads out of the program. Only web and mail
// addresses go to the desktop; a file goes through the linked-file opening,
// which opens existing documents only and never runs a program or script.
// Any other address (scripts, other programs' schemes) is refused.
void OpenPageLink(const std::string& link, IElementView& view) {
  const QUrl url(QString::fromUtf8(link.data(), static_cast<qsizetype>(link.size())));
  const QString scheme = url.scheme().toLower();
  if (scheme == "http" || scheme == "https" || scheme == "mailto") {
    view.OpenAddress(link);
  } else if (url.isLocalFile()) {
    OpenLinkedFile(url.toLocalFile().toStdString());
  } else if (scheme.size() <= 1) {  // a path; one letter is a drive
    OpenLinkedFile(link);
  } else {
    ShowError("Cannot follow the link\r\n" + link + "\r\nOnly web and mail addresses are followed");
  }
}

// The element window as the host of its HTML controls.
class TElWindWebHost final : public IWebHost {
 public:
  explicit TElWindWebHost(TElWind& window) : w_(window) {}
  bool HandleInternalLink(const std::string& link) override { return HandleInternalHyperlink(link); }
  void OpenExternalLink(const std::string& address) override { OpenPageLink(address, w_.View()); }
  bool MarkBorders() override { return w_.Db().Settings.MarkHTMLBorders; }
  TFont DefaultFont() override { return w_.CollectionFont(false); }

 private:
  TElWind& w_;
};

}  // namespace

IWebHost& TElWind::WebHost() {
  if (!webHost_) webHost_ = std::make_unique<TElWindWebHost>(*this);
  return *webHost_;
}

void TElWind::SetEditingFont(int k, int32_t fontMember) {
  TWeb* web = WebOf(k);
  if (!web) return;
  auto* fonts = dynamic_cast<TFontRegistry*>(db_.GetRegistry(rkFont));
  // A font the registry does not have (a damaged slot) is none until the
  // repair sets the slot right: the page is shown at each refresh, where no
  // box may come.
  if (fontMember != 0 && fonts) fontMember = LiveLinkedFont(*fonts, fontMember);
  if (fontMember != 0) {
    if (fonts) {
      TFont font;
      fonts->AssignToFont(fontMember, font);
      web->EditingFont = font;
    }
  } else if (db_.Settings.UseHTMLFont) {
    web->EditingFont = CollectionFont(web->AnswerComponent);
  }
}

void TElWind::RefreshHTML(int k) {
  try {
    TWeb* web = WebOf(k);
    if (!web) return;
    web->SetHost(&WebHost());
    web->Tag = k;
    const bool readOnly = ComponentData->GetReadOnly(k) != 0;
    web->SetReadOnly(readOnly);
    if (readOnly) web->OwnMenu = false;
    web->AnswerComponent = IsAnswerComponent(k);
    web->FullHTML = ComponentData->GetHTMLFlag(k) != 0;
    web->BorderState = web->FullHTML ? wbNone : wbStripped;
    SetEditingFont(k, ComponentData->GetFontMember(k));
    ReadBackSource(k);
    int32_t member = ComponentData->GetTextMember(k);
    auto* texts = dynamic_cast<TTextRegistry*>(db_.GetRegistry(rkText));
    if (member != 0 && texts) {
      const int32_t asked = member;
      LoadHTMLComponent(*texts, *web, member);
      // A redirected or converted member takes the component with it.
      if (member != asked) LinkComponentText(k, member, false);
    } else {
      web->ClearDocument();
    }
    web->SetEditable(GetComponentState(k) == emEditing);
    if (!web->Editing) web->SetBorderState(web->BorderState);
    PlaceViewer(k);
  } catch (const std::exception& e) {
    ShowExceptionError("Error updating HTM object", e);
  }
}

void TElWind::SaveHTMLEditor(int k) {
  TWeb* web = WebOf(k);
  // A page reached through a link is not the component's page.
  if (!web || !web->Modified() || web->NavigatedAway || ComponentData->IsTranslated(k)) return;
  if (Access() != amFullAccess) return;
  if (web->RefusesWriting()) {
    // The stored page stays whole; the change made to what was shown goes.
    web->SetModified(false);
    return;
  }
  auto* texts = dynamic_cast<TTextRegistry*>(db_.GetRegistry(rkText));
  if (!texts) return;
  // An emptied page leaves the component without a text.
  if (PageName(*web).empty()) {
    LinkComponentText(k, 0, false);
    web->LoadedMember = 0;
    web->SetModified(false);
    AdjustTitle();
    return;
  }
  // A member made for the page counts the element from its first write,
  // its use noted first: a kill before the element names it leaves nothing
  // the opening cannot take back.
  const int32_t shown = web->LoadedMember;
  TTextUser user;
  if (const int32_t element = ComponentData->ParentElement; element > 0)
    user = {element, [this](int32_t position) { ComponentData->NoteTextUse(position); }};
  const int32_t member = StoreWebText(*texts, *web, user);
  if (member != 0) {
    LinkComponentText(k, member, false, user.User > 0 && member != shown);
    web->LoadedMember = member;
  }
  // A page that could not be written stays modified, to be stored again.
  if (member == 0) web->SetModified(false);
  AdjustTitle();
}

void TElWind::SetHTMLEditing(int k, bool toEditor) {
  try {
    TWeb* web = WebOf(k);
    if (!web) return;
    const int scroll = web->ScrollTop();
    // Entering editing shows the stored page; leaving it shows what was
    // stored from the edit.
    if (!web->Modified()) LoadViewer(k);
    web->SetEditable(GetComponentState(k) == emEditing);
    if (scroll != 0) web->ScrollTo(scroll);
    if (!toEditor) PlaceViewer(k);
  } catch (const std::exception& e) {
    ShowExceptionError("Error editing HTML", e);
  }
}

void TElWind::SetFullHTML(int k, bool on) {
  TWeb* web = WebOf(k);
  if (!web) return;
  ComponentData->SetHTMLFlag(k, on ? 1 : 0);
  web->FullHTML = on;
  web->BorderState = on ? wbNone : wbStripped;
  if (!web->Editing) web->SetBorderState(web->BorderState);
}

void TElWind::MIFullHTMLClick() {
  FullHTMLChecked = !FullHTMLChecked;
  if (!HasCurrentComponent() || GetType(CurrentComponent) != ctHTML) return;
  SetFullHTML(CurrentComponent, FullHTMLChecked);
  SetModifyStatus(mbTemplate | mbElement);
}

void TElWind::SetHTMLAlignment(int k, TAlignment alignment) {
  TWeb* web = WebOf(k);
  if (!web) return;
  if (alignment == taCenter) {
    web->ExecEditCommand(wcJustifyCenter);
    return;
  }
  const bool right = alignment == taRightJustify;
  web->ExecEditCommand(right ? wcJustifyRight : wcJustifyLeft);
  // With "Use RTL" the side a text keeps to is its direction too.
  if (db_.Settings.UseRTL) {
    SetFullHTML(k, true);
    web->SetDirection(right ? "rtl" : "ltr");
  }
}

void TElWind::MITextRTLClick() {
  if (!HasCurrentComponent() || GetType(CurrentComponent) != ctHTML) return;
  const int k = CurrentComponent;
  const uint8_t state = GetComponentState(k);
  if (state != emEditing) SetComponentState(k, emEditing);
  SetFullHTML(k, true);
  if (TWeb* web = WebOf(k)) web->SwapDirection();
  if (state != emEditing) SetComponentState(k, state);
}

void TElWind::MIDefaultRTLClick() { db_.Settings.UseRTL = !db_.Settings.UseRTL; }

void TElWind::MIPasteHTMLClick() {
  if (!HasCurrentComponent()) return;
  if (TWeb* web = WebOf(CurrentComponent)) web->PasteHTML(QGuiApplication::clipboard()->text().toStdString());
}

void TElWind::MIHTMLMenuClick() {
  if (!HasCurrentComponent()) return;
  const int k = CurrentComponent;
  TWeb* web = WebOf(k);
  if (!web) return;
  web->OwnMenu = false;
  Viewers[k]->ShowOwnMenu();
}

bool TElWind::ShowsOwnMenu(int k) {
  const TWeb* web = WebOf(k);
  return web && !web->OwnMenu;
}

void TElWind::LinkHTMLSelection(int k, const std::string& address) {
  TWeb* web = WebOf(k);
  if (!web) return;
  if (GetComponentState(k) != emEditing) SetComponentState(k, emEditing);
  std::string text = web->GetSelectedText();
  if (text.empty()) text = "Link";
  web->PasteHTML(HtmlLink(address, text));
}

void TElWind::IndentHTML(int k, bool in) {
  if (k == 0 || !ValidComponent(k)) return;
  TWeb* web = WebOf(k);
  if (!web) {
    ShowInformation("Only HTML components support indent commands");
    return;
  }
  if (GetComponentState(k) != emEditing) SetComponentState(k, emEditing);
  web->Indent(in);
  web->SetModified(true);
}

void TElWind::GetHTMLSelection(int k, int& start, int& scrollTop, int& length) {
  start = scrollTop = length = 0;
  if (TWeb* web = WebOf(k)) {
    start = web->SelStart();
    length = web->SelLength();
    scrollTop = web->ScrollTop();
  }
}

bool TElWind::RestoreHTMLSelection(int k, int start, int scrollTop, int length) {
  try {
    TWeb* web = WebOf(k);
    if (!web) return false;
    const int current = web->SelLength();
    const bool changed = length != current || start != web->SelStart() ||
                         (current >= 1 && scrollTop != web->ScrollTop());
    web->ScrollTo(scrollTop);
    web->SetSelection(start, length);
    return changed;
  } catch (const std::exception& e) {
    ShowExceptionError("Error restoring HTML selection", e);
    return false;
  }
}

bool TElWind::HTMLUnsupported(int, bool) { return false; }

int32_t TElWind::AddHTMLNote(TNewElementKind kind, uint8_t categorySource) {
  const int32_t element = AppendElement(kind, categorySource, false, false);
  if (element == 0) return 0;
  DeleteAllComponents();
  AddComponent(ctHTML, emEditing, 1.0);
  SetCurrentComponent(1);
  SetDefaultFocus();
  return element;
}

}  // namespace kv
