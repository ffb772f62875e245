// Linking a registry member into the shown element as a person does it: a
// command of the element window opens the registry window of the kind in
// link mode, the person picks a member and presses Accept, and the element
// uses the member, or its HTML text links to it.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <filesystem>

#include "collection/collection_view.h"
#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/registry_services.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "element_window/registry_links.h"
#include "element_window/template_el_wind.h"
#include "element_window/ui/el_wind_form.h"
#include "element_window/web.h"
#include "registries/font_registry.h"
#include "registries/registry.h"
#include "registries/ui/registry_form.h"
#include "shell/ui/main_window_fixture.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

using testing::MainWindow;
using testing::Screenshot;
using testing::TProgram;

// Clicks the command's item in the element window's menu that holds it, as
// the pop-up shows it.
void ClickElementCommand(TElWindForm& form, QMenu& menu, TElementCommand command) {
  QAction* action = form.CommandAction(command);
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(menu.actions().contains(action)) << "not an item of " << menu.objectName().toStdString();
  menu.popup(form.mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }));
  ASSERT_TRUE(action->isVisible() && action->isEnabled());
  const QPoint at = menu.actionGeometry(action).center();
  QTest::mouseMove(&menu, at);
  QTest::mouseClick(&menu, Qt::LeftButton, {}, at);
  QApplication::processEvents();
}

// Clicks the member of the title in the registry window's list, then Accept.
void AcceptMember(TRegistryForm& reg, const QString& title) {
  QAbstractItemModel* model = reg.MemberListBox->model();
  QModelIndex row;
  for (int i = 0; i < model->rowCount() && !row.isValid(); ++i)
    if (model->index(i, 0).data().toString() == title) row = model->index(i, 0);
  ASSERT_TRUE(row.isValid()) << title.toStdString();
  reg.MemberListBox->scrollTo(row);
  QTest::mouseClick(reg.MemberListBox->viewport(), Qt::LeftButton, {}, reg.MemberListBox->visualRect(row).center());
  auto* accept = reg.findChild<QPushButton*>("AcceptButton");
  ASSERT_NE(accept, nullptr);
  ASSERT_TRUE(accept->isEnabled()) << "Accept waits for the member";
  EXPECT_TRUE(accept->isDefault()) << "Enter accepts";
  QTest::mouseClick(accept, Qt::LeftButton);
  QApplication::processEvents();
}

class RegistryLink : public MainWindow {
 protected:
  // The program on an item with two text components, the first current.
  void Open(TProgram& p) {
    p.Start();
    ASSERT_TRUE(p.Db().CollectionOpen);
    p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
    p.Key(Qt::Key_A, Qt::AltModifier);
    TElWind& w = p.Window->Engine();
    ASSERT_NE(w.ElementNo, 0);
    // Only the two texts of the test, not those of the item's template.
    w.DeleteAllComponents();
    ASSERT_EQ(w.GetComponentNo(), 0);
    ASSERT_TRUE(w.AddComponent(ctText, emEditing, 0.3));
    ASSERT_TRUE(w.SetComponentText(1, "Question"));
    ASSERT_TRUE(w.AddComponent(ctText, emEditing, 0.3));
    ASSERT_TRUE(w.SetComponentText(2, "Answer"));
    w.SaveComponents();
    w.SetCurrentComponent(1);
    IRegistry& texts = *p.Db().Registries.TextRegistry;
    osmosis_ = texts.AddMember("Osmosis");
    diffusion_ = texts.AddMember("Diffusion");
    ASSERT_GT(diffusion_, 0);
    p.Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));
  }
  std::vector<int32_t> Users(TProgram& p, int32_t member) {
    std::vector<int32_t> users;
    p.Db().Registries.TextRegistry->GetNoOfUser(member, users, false);
    return users;
  }
  int32_t osmosis_ = 0, diffusion_ = 0;
};

TEST_F(RegistryLink, RegistryMemberPutsTheAcceptedTextIntoTheComponent) {
  TProgram p(Settings(), Bus);
  Open(p);
  TElWind& w = p.Window->Engine();
  const int32_t element = w.ElementNo;
  const int32_t before = w.ComponentData->GetTextMember(1);

  ClickElementCommand(*p.Window, *p.Window->Menu(TCommandGroup::ComponentLinks), TElementCommand::RegistryMember);
  TRegistryForm* reg = RegistryWindow(rkText);
  ASSERT_NE(reg, nullptr) << "the text registry opens in link mode";
  EXPECT_TRUE(reg->Engine().Linking());
  EXPECT_EQ(reg->Engine().CurrentPosition(), before) << "preset to the component's own text";
  Screenshot(*reg, "registry-link");

  AcceptMember(*reg, "Diffusion");
  EXPECT_EQ(RegistryWindow(rkText), nullptr) << "Accept closes the window";
  EXPECT_EQ(w.ElementNo, element);
  EXPECT_EQ(w.ComponentData->GetTextMember(1), diffusion_);
  int32_t answer = 0;
  ASSERT_TRUE(p.Db().Registries.TextRegistry->FindMember("Answer", answer));
  EXPECT_EQ(w.ComponentData->GetTextMember(2), answer) << "the other component keeps its text";
  EXPECT_EQ(Users(p, diffusion_), std::vector<int32_t>{element});
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();

  // The key does the same; accepting the member it has changes nothing.
  p.Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : p.Window.get(), Qt::Key_K,
                  Qt::ControlModifier | Qt::ShiftModifier);
  QApplication::processEvents();
  reg = RegistryWindow(rkText);
  ASSERT_NE(reg, nullptr);
  EXPECT_EQ(reg->Engine().CurrentPosition(), diffusion_);
  AcceptMember(*reg, "Diffusion");
  EXPECT_EQ(RegistryWindow(rkText), nullptr);
  EXPECT_EQ(w.ComponentData->GetTextMember(1), diffusion_);
  EXPECT_TRUE(p.Close());
}

TEST_F(RegistryLink, GroupLinkGivesEveryEditedComponentTheMember) {
  TProgram p(Settings(), Bus);
  Open(p);
  TElWind& w = p.Window->Engine();
  w.SetComponentState(1, emEditing);
  w.SetComponentState(2, emEditing);
  ClickElementCommand(*p.Window, *p.Window->Menu(TCommandGroup::ElementSelection), TElementCommand::SelectionLinks);
  TRegistryForm* reg = RegistryWindow(rkText);
  ASSERT_NE(reg, nullptr) << testing::JoinedLines(Box.Informations());
  AcceptMember(*reg, "Osmosis");
  EXPECT_EQ(w.ComponentData->GetTextMember(1), osmosis_);
  EXPECT_EQ(w.ComponentData->GetTextMember(2), osmosis_);
  EXPECT_EQ(Users(p, osmosis_), std::vector<int32_t>{w.ElementNo});

  // Components of two kinds make no group: nothing opens.
  ASSERT_TRUE(w.AddComponent(ctImage, emEditing, 0.2));
  ClickElementCommand(*p.Window, *p.Window->Menu(TCommandGroup::ElementSelection), TElementCommand::SelectionLinks);
  EXPECT_EQ(RegistryWindow(rkText), nullptr);
  EXPECT_EQ(RegistryWindow(rkImage), nullptr);
  ASSERT_FALSE(Box.Informations().empty());
  EXPECT_EQ(Box.Informations().back(), "All components must be of same type and in edit mode");
  EXPECT_TRUE(p.Close());
}

TEST_F(RegistryLink, ReplaceWithTemplateAppliesTheAcceptedTemplate) {
  TProgram p(Settings(), Bus);
  Open(p);
  TElWind& w = p.Window->Engine();
  IRegistry& templates = *p.Db().Registries.TemplateRegistry;
  int32_t classic = 0;
  ASSERT_TRUE(templates.FindMember("Classic", classic));
  ClickElementCommand(*p.Window, *p.Window->Menu(TCommandGroup::ElementTemplate), TElementCommand::ChooseTemplate);
  TRegistryForm* reg = RegistryWindow(rkTemplate);
  ASSERT_NE(reg, nullptr) << "the template registry opens in link mode";
  if (w.TemplateUsed != 0) {
    EXPECT_EQ(reg->Engine().CurrentPosition(), w.TemplateUsed) << "preset to the element's template";
  }
  AcceptMember(*reg, "Classic");
  EXPECT_EQ(RegistryWindow(rkTemplate), nullptr);
  EXPECT_EQ(w.TemplateUsed, classic);
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

// The template registry window shows each template in an element window of
// its own, which types the template member, never an element.
TEST_F(RegistryLink, TemplateWindowShowsTheChosenTemplateInAnElementWindow) {
  TProgram p(Settings(), Bus);
  Open(p);
  const int32_t shown = p.Window->Engine().ElementNo;
  IRegistry& templates = *p.Db().Registries.TemplateRegistry;
  int32_t classic = 0;
  ASSERT_TRUE(templates.FindMember("Classic", classic));
  p.ClickMenu({"MISearch", "MITemplates"});
  TRegistryForm* reg = RegistryWindow(rkTemplate);
  ASSERT_NE(reg, nullptr);
  ASSERT_NE(reg->TemplatePreview(), nullptr) << "the program previews templates in the element window";
  auto* preview = reg->findChild<TElWindForm*>("TemplateElWind");
  ASSERT_NE(preview, nullptr);
  QAbstractItemModel* model = reg->MemberListBox->model();
  QModelIndex row;
  for (int i = 0; i < model->rowCount() && !row.isValid(); ++i)
    if (model->index(i, 0).data().toString() == "Classic") row = model->index(i, 0);
  ASSERT_TRUE(row.isValid());
  reg->MemberListBox->scrollTo(row);
  QTest::mouseClick(reg->MemberListBox->viewport(), Qt::LeftButton, {}, reg->MemberListBox->visualRect(row).center());
  QApplication::processEvents();
  auto* engine = dynamic_cast<TTemplateElWind*>(&preview->Engine());
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->TemplateMember, classic);
  EXPECT_TRUE(preview->isVisible());
  EXPECT_GT(engine->GetComponentNo(), 0) << "the template's components are shown";
  Screenshot(*reg, "template_registry_preview");
  reg->close();
  QApplication::processEvents();
  EXPECT_EQ(p.Window->Engine().ElementNo, shown) << "the main element window stays on its element";
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

// Linking writes the element: without full access no registry window waits
// for a member, and one that waits when the access drops changes nothing.
TEST_F(RegistryLink, NoLinkWithoutFullAccess) {
  TProgram p(Settings(), Bus);
  Open(p);
  TElWind& w = p.Window->Engine();
  const int32_t before = w.ComponentData->GetTextMember(1);
  ClickElementCommand(*p.Window, *p.Window->Menu(TCommandGroup::ComponentLinks), TElementCommand::RegistryMember);
  TRegistryForm* reg = RegistryWindow(rkText);
  ASSERT_NE(reg, nullptr);
  CollectionAccess = amReadOnly;
  AcceptMember(*reg, "Diffusion");
  EXPECT_EQ(w.ComponentData->GetTextMember(1), before);
  EXPECT_EQ(Users(p, diffusion_), std::vector<int32_t>{});
  ASSERT_FALSE(Box.Errors().empty());
  EXPECT_EQ(Box.Errors().back().rfind("Error establishing new registry link", 0), 0u) << Box.Errors().back();

  p.Window->RefreshCommands();
  EXPECT_FALSE(p.Window->CommandAction(TElementCommand::RegistryMember)->isEnabled());
  ChooseComponentMember(w, false);
  EXPECT_EQ(RegistryWindow(rkText), nullptr);
  CollectionAccess = amFullAccess;
  EXPECT_TRUE(p.Close());
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// Links into the selection of an HTML text whose targets come from the
// registry windows and the knowledge tree.
class HtmlLinkFromRegistry : public RegistryLink {
 protected:
  // The program on an element of one HTML component in editing, whose page
  // reads "Read more here" with "more" selected.
  TWeb& OpenPage(TProgram& p) {
    Open(p);
    TElWind& w = p.Window->Engine();
    w.DeleteAllComponents();
    EXPECT_TRUE(w.AddComponent(ctHTML, emEditing, 0.5));
    w.SetCurrentComponent(1);
    TWeb* web = w.WebOf(1);
    EXPECT_NE(web, nullptr);
    web->SetHTML("<p>Read more here</p>");
    w.SaveEditors();
    w.SaveComponents();
    EXPECT_TRUE(web->Find("more", true, false, false));
    return *web;
  }
  static std::string Href(TWeb& web, const char* word) {
    QTextCursor at = web.Document().find(QString::fromLatin1(word));
    if (at.isNull()) return std::string("<missing ") + word + ">";
    at.setPosition(at.selectionStart() + 1);
    return at.charFormat().anchorHref().toStdString();
  }
  // A member of the kind whose file lies in a new filespace slot.
  int32_t SlotMember(TProgram& p, uint8_t kind, const std::string& name, const std::string& extension,
                     int32_t& slot) {
    slot = CollectionViewSeam->AllocateSlot();
    const std::string file = CollectionViewSeam->GetFilespacePath(slot, extension, 1);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    if (kind == rkImage) {
      QImage picture(30, 20, QImage::Format_RGB32);
      picture.fill(Qt::blue);
      EXPECT_TRUE(picture.save(QString::fromStdString(file)));
    } else {
      TTempFolder::Write(file, "Hello");
    }
    auto* registry = dynamic_cast<TRegistry*>(p.Db().GetRegistry(kind));
    const int32_t member = registry->AddObjectMember(name, slot);
    if (kind == rkImage) registry->SetMemberFormat(member, 5);
    return member;
  }
};

TEST_F(HtmlLinkFromRegistry, TextAndScriptMembersAreLinkedByTheirOwnAddresses) {
  TProgram p(Settings(), Bus);
  TWeb& web = OpenPage(p);
  ClickElementCommand(*p.Window, *p.Window->Menu(TCommandGroup::ComponentHTMLLink), TElementCommand::HTMLLinkText);
  TRegistryForm* reg = RegistryWindow(rkText);
  ASSERT_NE(reg, nullptr) << "the text registry waits for the member";
  AcceptMember(*reg, "Osmosis");
  EXPECT_EQ(Href(web, "more"), "KelvandorRegistryMember=(" + std::to_string(osmosis_) + ",text)");

  int32_t slot = 0;
  SlotMember(p, rkScript, "Greeting", "SCR", slot);
  ASSERT_TRUE(web.Find("here", true, false, false));
  ClickElementCommand(*p.Window, *p.Window->Menu(TCommandGroup::ComponentHTMLLink), TElementCommand::HTMLLinkScript);
  reg = RegistryWindow(rkScript);
  ASSERT_NE(reg, nullptr);
  AcceptMember(*reg, "Greeting");
  EXPECT_EQ(Href(web, "here"), "KelvandorSlotFile=(" + std::to_string(slot) + ")");
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

TEST_F(HtmlLinkFromRegistry, ARegistryImageIsPutIntoThePageAndShown) {
  TProgram p(Settings(), Bus);
  OpenPage(p);
  TElWind& w = p.Window->Engine();
  int32_t slot = 0;
  SlotMember(p, rkImage, "Blue box", "png", slot);
  ClickElementCommand(*p.Window, *p.Window->Menu(TCommandGroup::ComponentHTMLLink), TElementCommand::HTMLLinkImage);
  TRegistryForm* reg = RegistryWindow(rkImage);
  ASSERT_NE(reg, nullptr) << "the image registry waits for the picture";
  AcceptMember(*reg, "Blue box");
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();

  const std::string page = TTempFolder::Read(w.GetComponentFile(1));
  EXPECT_EQ(page.find("KelvandorInsertHTMLImageLink"), std::string::npos) << page;
  const std::string tag = "<img src=\"" + CollectionViewSeam->SlotPathFromSlot(
                                              p.Db().GetRegistry(rkText)->GetMemberSlot(
                                                  w.ComponentData->GetTextMember(1)), slot) + ".png\"";
  EXPECT_NE(page.find(tag), std::string::npos) << page;
  // The page shown again holds the picture, loaded from its file.
  TWeb* shown = w.WebOf(1);
  ASSERT_NE(shown, nullptr);
  bool pictured = false;
  for (QTextBlock b = shown->Document().begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat()) {
        const QString name = it.fragment().charFormat().toImageFormat().name();
        pictured = !shown->Document().resource(QTextDocument::ImageResource, QUrl(name)).isNull();
      }
  EXPECT_TRUE(pictured);
  Screenshot(*p.Window, "html-image-link");
  EXPECT_TRUE(p.Close());
}

TEST_F(HtmlLinkFromRegistry, AnElementChosenInTheTreeIsLinked) {
  TProgram p(Settings(), Bus);
  TWeb& web = OpenPage(p);
  TElWind& w = p.Window->Engine();
  const int32_t source = w.ElementNo;
  ClickElementCommand(*p.Window, *p.Window->Menu(TCommandGroup::ComponentHTMLLink), TElementCommand::HTMLLinkElement);
  TContentsForm& tree = p.Main.ContentsWindows().Contents();
  ASSERT_TRUE(tree.isVisible()) << "the tree comes up for the choice";
  tree.Engine().MakeVisible(1, true);
  QTest::mouseClick(tree.AcceptButton, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(w.ElementNo, source);
  EXPECT_EQ(Href(web, "more"), "KelvandorElementNo=(1)");
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

TEST_F(HtmlLinkFromRegistry, SelectedTextsGetOneRegistryFont) {
  TProgram p(Settings(), Bus);
  Open(p);
  TElWind& w = p.Window->Engine();
  TFont font;
  font.Name = "Serif";
  font.Height = -19;
  auto* fonts = dynamic_cast<TFontRegistry*>(p.Db().GetRegistry(rkFont));
  ASSERT_NE(fonts, nullptr);
  Box.Input("Headline");  // the new font's name
  const int32_t member = fonts->RegisterFont(font);
  ASSERT_GT(member, 0);
  w.SetComponentState(1, emEditing);
  w.SetComponentState(2, emEditing);
  ClickElementCommand(*p.Window, *p.Window->Menu(TCommandGroup::ElementSelection), TElementCommand::SelectionFonts);
  TRegistryForm* reg = RegistryWindow(rkFont);
  ASSERT_NE(reg, nullptr) << testing::JoinedLines(Box.Informations());
  AcceptMember(*reg, "Headline");
  EXPECT_EQ(w.ComponentData->GetFontMember(1), member);
  EXPECT_EQ(w.ComponentData->GetFontMember(2), member);

  // A picture among them has no font: nothing opens.
  ASSERT_TRUE(w.AddComponent(ctImage, emEditing, 0.2));
  ClickElementCommand(*p.Window, *p.Window->Menu(TCommandGroup::ElementSelection), TElementCommand::SelectionFonts);
  EXPECT_EQ(RegistryWindow(rkFont), nullptr);
  ASSERT_FALSE(Box.Informations().empty());
  EXPECT_EQ(Box.Informations().back(), "All components must use fonts and be in edit mode");
  EXPECT_TRUE(p.Close());
}

}  // namespace
}  // namespace kv
