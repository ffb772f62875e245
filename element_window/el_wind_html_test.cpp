// HTML components in the element window's engine.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "element_window/el_wind_fixture.h"
#include "foundation/document_text.h"
#include "foundation/shell_open.h"
#include "registries/text_registry.h"
#include "testing/deep_pages.h"
#include "testing/slot_folder.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// These tests drive the element window through its own commands and compare the web viewer, the
// component data and the page file on disk. AddPage registers a text member and writes its file
// straight into a slot; the test then ties the member to a component and shows it with
// GoToElement. From there a change passes from the viewer to the file when the component leaves
// the editing state or the components are saved. Web and Texts dereference their casts unchecked,
// so the element must be shown before Web is called.
class ElWindHtmlTest : public testing::TElWindFixture {
 protected:
  TTextRegistry& Texts() { return *dynamic_cast<TTextRegistry*>(Db().GetRegistry(rkText)); }
  TWeb& Web(int n) { return *dynamic_cast<TWeb*>(Viewer(n)->Document.get()); }
  // Format 2 marks the member as a page kept in a file. The file is written directly, without the
  // registry's own storing, so a test knows its exact bytes and finds it again by the same slot
  // number.
  int32_t AddPage(const std::string& name, int32_t slot, const std::string& html) {
    const int32_t member = Texts().AddObjectMember(name, slot);
    Texts().SetMemberFormat(member, 2);
    TTempFolder::Write(storage_.GetFilespacePath(slot, "HTM", 0), html);
    return member;
  }
  uint8_t Format(int32_t member) { return Texts().GetMemberFormat(member); }

  // The filespace lies inside the collection folder, as the program keeps it.
  testing::TSlotFolder storage_{std::filesystem::path(Scratch.Db.CollectionPath) / "slots"};
};

TEST_F(ElWindHtmlTest, PagesAreShownEditedAndStoredAsMembers) {
  // The title and the dir attribute lie outside the visible text. They are here so that the stored
  // file can be checked later for a head and body tag that survived the editing.
  const int32_t page = AddPage("Page text", 7,
                               "<html><head><title>T</title></head><body dir=\"rtl\"><p>Page <b>text</b></p></body></html>");
  // Component 1 gets the page member through the callback, while component 2 holds plain text with
  // a literal <b>, which must never be taken for markup.
  const int32_t e = MakeElement({{ctHTML, "", {10, 10, 300, 200}}, {ctHTML, "Plain <b> member"}}, etTopic, "Page",
                                [&](TComponentData& d) {
                                  d.SetComponentText(1, page, false);
                                  d.SetHTMLFlag(1, 1);
                                });
  W().GoToElement(e);
  EXPECT_EQ(Web(1).PageText(), "Page text");
  EXPECT_TRUE(Web(1).FullHTML);
  EXPECT_EQ(Web(1).LoadedMember, page);
  EXPECT_EQ(Web(1).GetDirection(), "rtl");
  EXPECT_EQ(Web(2).PageText(), "Plain <b> member") << "a plain member shows as typed";
  EXPECT_EQ(Web(2).BorderState, wbPlainText);
  EXPECT_FALSE(Web(1).Editing);

  // A page that is not edited is not written again.
  const std::string file = storage_.GetFilespacePath(7, "HTM", 0);
  const std::string original = ReadFileToString(file);
  // Entering and leaving the editing state without typing must leave the page unmodified; the file
  // is then compared byte for byte, since even a harmless reformatting would show as a rewrite.
  W().SetComponentState(1, emEditing);
  W().SetComponentState(1, emPresentation);
  W().SaveComponents();
  EXPECT_EQ(ReadFileToString(file), original);
  EXPECT_EQ(W().ModifyStatus, 0);

  // Editing: the control edits in place; the edited page is stored under its
  // new text, the member used by this element alone renamed.
  W().SetComponentState(1, emEditing);
  EXPECT_TRUE(Web(1).Editing);
  EXPECT_EQ(Web(1).Border(), wbEditing);
  // A selection of length 0 at position 4 is a caret right after "Page", so the insertion turns
  // "Page text" into "Page, edited text", the member name expected below.
  Web(1).SetSelection(4, 0);
  Web(1).InsertText(", edited");
  W().SetComponentState(1, emPresentation);
  EXPECT_FALSE(Web(1).Editing);
  EXPECT_EQ(W().ComponentData->GetTextMember(1), page);
  std::string name;
  int32_t p = page;
  Texts().GetMemberName(p, name);
  EXPECT_EQ(name, "Page, edited text");
  const std::string written = ReadFileToString(file);
  // With a start position of 0, rfind can match only at the very beginning, so this checks a
  // prefix: the head, title and direction must come through the edit unchanged.
  EXPECT_EQ(written.rfind("<html><head><title>T</title></head><body dir=\"rtl\">", 0), 0u) << written;
  EXPECT_NE(written.find(", edited"), std::string::npos);

  // A page reached through a link is never stored as the component's page.
  W().SetComponentState(1, emEditing);
  // The flag is set by hand instead of following a link. The text typed next makes the viewer
  // modified, so only this flag can keep SaveEditors from writing the file.
  Web(1).NavigatedAway = true;
  Web(1).InsertText("foreign ");
  W().SaveEditors();
  EXPECT_EQ(W().ComponentData->GetTextMember(1), page);
  EXPECT_EQ(ReadFileToString(file), written);
  // Both marks are cleared before the editing state is left. With the flag down and the page still
  // modified, leaving would store "foreign " in the member's file.
  Web(1).NavigatedAway = false;
  Web(1).SetModified(false);
  W().SetComponentState(1, emPresentation);

  // A plain member edited into a page becomes a member with a file.
  W().SetComponentState(2, emEditing);
  // Making the whole text bold gives it formatting that plain text cannot hold, which is what
  // forces the change to format 2.
  Web(2).SelectAll();
  Web(2).ToggleBold();
  W().SaveComponents();
  const int32_t bold = W().ComponentData->GetTextMember(2);
  EXPECT_EQ(Format(bold), 2);
  // Going to another element and back makes the viewer load from storage, so the checks below test
  // what was saved and not what was still on screen. The typed <b> must return as text beside the
  // real bold style.
  W().GoToElement(1);
  W().GoToElement(e);
  EXPECT_EQ(Web(2).PageText(), "Plain <b> member");
  EXPECT_EQ(Web(2).GetFont().Style & fsBold, fsBold);
}

// A page that cannot be written leaves the member with the page it had and
// stays edited, so that leaving the editing again stores it.
TEST_F(ElWindHtmlTest, AnUnwritablePageKeepsTheMembersPageAndTheEdit) {
  const std::string before = "<html><body><p>Kept <b>page</b></p></body></html>";
  const int32_t page = AddPage("Kept page", 8, before);
  const int32_t e = MakeElement({{ctHTML, ""}}, etTopic, "", [&](TComponentData& d) { d.SetComponentText(1, page, false); });
  W().GoToElement(e);
  const std::string file = storage_.GetFilespacePath(8, "HTM", 0);
  // Without the owner's write permission the file can still be read, so the page loads and
  // compares normally and only the storing fails.
  fs::permissions(file, fs::perms::owner_write, fs::perm_options::remove);

  W().SetComponentState(1, emEditing);
  // Characters 0 to 3 are "Kept", so the insertion replaces that word and the page reads "Edited
  // page".
  Web(1).SetSelection(0, 4);
  Web(1).InsertText("Edited");
  W().SetComponentState(1, emPresentation);
  ASSERT_FALSE(Scratch.Box.Errors().empty()) << "the failure is reported";
  EXPECT_EQ(ReadFileToString(file), before);
  EXPECT_EQ(Format(W().ComponentData->GetTextMember(1)), 2) << "still a page, not a plain text";
  EXPECT_TRUE(Web(1).Modified());

  fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
  // Nothing is typed this time. The page is stored only because the failed attempt left it marked
  // as modified, so clearing that mark on failure would lose the edit.
  W().SetComponentState(1, emEditing);
  W().SetComponentState(1, emPresentation);
  EXPECT_FALSE(Web(1).Modified());
  std::string stored;
  TMemberFileStatus status = mfsNone;
  // The member and its file are looked up afresh instead of reusing slot 8, so the check follows
  // whatever member the component holds after the second attempt.
  int32_t member = W().ComponentData->GetTextMember(1);
  Texts().GetMemberFile(member, 0, stored, false, status);
  EXPECT_NE(ReadFileToString(stored).find("Edited"), std::string::npos);
}

// A page nested too deep to be shown whole is shown simplified: it is never
// edited nor written back, so what the simplification left out stays in
// its file, whatever route would have changed it.
TEST_F(ElWindHtmlTest, ASimplifiedPageIsNeverWrittenBack) {
  // Each <b> is left open, so the repeats nest inside one another and do not stand side by side:
  // 3000 of them make a page 3000 levels deep.
  const std::string deep = "<html><body>" + testing::Repeated("<b>w", 3000) + "</body></html>";
  const int32_t page = AddPage("deep", 9, deep);
  const int32_t e = MakeElement({{ctHTML, ""}}, etTopic, "", [&](TComponentData& d) { d.SetComponentText(1, page, false); });
  W().GoToElement(e);
  const std::string file = storage_.GetFilespacePath(9, "HTM", 0);
  // The count is kept so that a page stored under a new member would be noticed, even if the old
  // file stayed untouched.
  const int32_t members = Texts().IndexCount();

  // The request to edit must be refused with exactly one information message and no error. The
  // component stays out of editing, so its border must not be the editing one.
  W().SetComponentState(1, emEditing);
  EXPECT_FALSE(Web(1).Editing);
  EXPECT_NE(Web(1).Border(), wbEditing);
  ASSERT_EQ(Scratch.Box.Informations().size(), 1u) << testing::JoinedLines(Scratch.Box.Informations());
  EXPECT_NE(Scratch.Box.Informations()[0].find("shown simplified"), std::string::npos);
  EXPECT_TRUE(Scratch.Box.Errors().empty());

  // Paste HTML changes the page shown; leaving it stores nothing.
  QGuiApplication::clipboard()->setText(QStringLiteral("<i>pasted</i>"));
  W().MIPasteHTMLClick();
  W().SetComponentState(1, emPresentation);
  W().SaveComponents();
  // Three things together show that nothing was stored: the file has its old bytes, the component
  // its old member, and the registry no additional one.
  EXPECT_EQ(ReadFileToString(file), deep);
  EXPECT_EQ(W().ComponentData->GetTextMember(1), page);
  EXPECT_EQ(Texts().IndexCount(), members);
  EXPECT_FALSE(Web(1).Modified());
  EXPECT_EQ(Scratch.Box.Informations().size(), 2u);

  // The same page within the bound is edited and stored as ever.
  TTempFolder::Write(file, "<html><body>" + testing::Repeated("<b>w", 30) + "</body></html>");
  W().GoToElement(1);
  W().GoToElement(e);
  W().SetComponentState(1, emEditing);
  EXPECT_TRUE(Web(1).Editing);
  Web(1).SetSelection(0, 0);
  Web(1).InsertText("edited ");
  W().SetComponentState(1, emPresentation);
  EXPECT_NE(ReadFileToString(file).find("edited "), std::string::npos);
  EXPECT_EQ(Scratch.Box.Informations().size(), 2u);
}

TEST_F(ElWindHtmlTest, LinksAlignmentAndDirection) {
  const int32_t e = MakeElement({{ctHTML, "Linked words"}});
  W().GoToElement(e);
  // Start 0 and length 6 select "Linked". Linking must wrap that word without altering the visible
  // text.
  W().SetSelection(1, 0, false, 6);
  W().LinkHTMLSelection(1, "KelvandorElementNo=(3)\"");
  EXPECT_EQ(Web(1).LinkAt(1), "KelvandorElementNo=(3)\"");
  EXPECT_EQ(Web(1).PageText(), "Linked words");
  // "Linked words" has 12 characters, so this is a caret at its end. The inserted "Link" occupies
  // positions 12 to 15, and position 13 therefore lies inside the new link. The < in the address
  // must come back unchanged.
  W().SetSelection(1, 12, false, 0);
  W().LinkHTMLSelection(1, "https://example.com/?a<b");
  EXPECT_EQ(Web(1).PageText(), "Linked wordsLink") << "with nothing selected the link reads Link";
  EXPECT_EQ(Web(1).LinkAt(13), "https://example.com/?a<b");

  // Full HTML is switched off first so that its return to true can only come from the right
  // alignment. Centring in between must leave both the flag and the direction alone.
  W().SetFullHTML(1, false);
  Db().Settings.UseRTL = true;
  W().SetHTMLAlignment(1, taCenter);
  EXPECT_EQ(Web(1).GetDirection(), "ltr") << "centring changes no direction";
  EXPECT_FALSE(Web(1).FullHTML);
  W().SetAlignment(1, taRightJustify);
  EXPECT_EQ(Web(1).GetDirection(), "rtl");
  EXPECT_TRUE(Web(1).FullHTML);
  EXPECT_EQ(W().ComponentData->GetHTMLFlag(1), 1);
  // The click turns the setting from on to off. Left alignment then has no say over the direction,
  // which stays "rtl" from the step before.
  W().MIDefaultRTLClick();
  EXPECT_FALSE(Db().Settings.UseRTL);
  W().SetAlignment(1, taLeftJustify);
  EXPECT_EQ(Web(1).GetDirection(), "rtl") << "without Use RTL the direction stays";

  // The command is given while the component is only presented, so besides turning the direction
  // round it must leave the component in the state it found.
  W().SetCurrentComponent(1);
  W().SetComponentState(1, emPresentation);
  W().MITextRTLClick();
  EXPECT_EQ(Web(1).GetDirection(), "ltr");
  EXPECT_EQ(W().GetComponentState(1), emPresentation) << "back in its state";

  // The clipboard holds the markup as plain text. Pasted at position 0 it must appear as "pasted
  // source" at the start, without visible tags.
  QGuiApplication::clipboard()->setText("<i>pasted</i> source");
  W().SetSelection(1, 0, false, 0);
  W().MIPasteHTMLClick();
  EXPECT_EQ(Web(1).PageText().rfind("pasted source", 0), 0u) << "the markup is rendered";
}

// Links that lead out of a page: addresses go to the browser, a file is
// opened as a document, and neither a program nor a script address ever
// runs.
TEST_F(ElWindHtmlTest, LinksOutOfThePageRunNothing) {
  testing::TRecordingDesktop desktop;
  TTempFolder folder;
  const std::string document = (folder.Path() / "notes.pdf").string();
  const std::string program = (folder.Path() / "tool.sh").string();
  TTempFolder::Write(document, "%PDF");
  TTempFolder::Write(program, "#!/bin/sh\n");
  // The execute permission is what makes tool.sh a program here, beside its extension; notes.pdf
  // is left without it.
  fs::permissions(program, fs::perms::owner_exec, fs::perm_options::add);

  IWebHost& host = W().WebHost();
  host.OpenExternalLink("https://example.com/a?b=1");
  host.OpenExternalLink("mailto:someone@example.com");
  EXPECT_EQ(View.Addresses, (std::vector<std::string>{"https://example.com/a?b=1", "mailto:someone@example.com"}));
  EXPECT_TRUE(desktop.Opened.empty()) << "an address is no file to start";

  host.OpenExternalLink("file://" + document);
  EXPECT_EQ(desktop.Opened, std::vector<std::string>{document});

  host.OpenExternalLink(program);
  EXPECT_EQ(desktop.Opened.size(), 1u);
  EXPECT_TRUE(desktop.Started.empty()) << "a link never starts a program";

  host.OpenExternalLink("javascript:alert(1)");
  // Scheme names in addresses are compared without regard to case, so the mixed spelling must be
  // refused like the lower-case one. The counts below stay at 2 addresses and 1 document.
  host.OpenExternalLink("JavaScript:alert(1)");
  EXPECT_EQ(View.Addresses.size(), 2u);
  EXPECT_EQ(desktop.Opened.size(), 1u);
  EXPECT_TRUE(desktop.Started.empty());
  EXPECT_EQ(Scratch.Box.PendingAnswers(), 0u);
}

TEST_F(ElWindHtmlTest, SelectionsAreRestoredAndFullHtmlMarksBorders) {
  const int32_t e = MakeElement({{ctHTML, "First paragraph words"}, {ctText, "Not a page"}});
  W().GoToElement(e);
  EXPECT_FALSE(W().RestoreHTMLSelection(1, 0, 0, 0));
  // Asking for start 6 and length 9 selects "paragraph" and returns true. The identical call
  // further down returns false, as that selection already stands.
  EXPECT_TRUE(W().RestoreHTMLSelection(1, 6, 0, 9));
  int start = 0, scroll = 0, length = 0;
  W().GetHTMLSelection(1, start, scroll, length);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(length, 9);
  EXPECT_FALSE(W().RestoreHTMLSelection(1, 6, 0, 9));

  // The stripped border needs two things at once, the setting switched on and full HTML switched
  // off. Each of the two cases after it removes one of them and expects no border.
  Db().Settings.MarkHTMLBorders = true;
  W().SetFullHTML(1, false);
  EXPECT_EQ(Web(1).Border(), wbStripped) << "a silver border marks a stripped page";
  W().SetFullHTML(1, true);
  EXPECT_EQ(Web(1).Border(), wbNone);
  Db().Settings.MarkHTMLBorders = false;
  W().SetFullHTML(1, false);
  EXPECT_EQ(Web(1).Border(), wbNone);

  // Component 2 is a text component, so the command must end in a message; component 1 passes the
  // same kind of check.
  W().IndentHTML(2, true);
  ASSERT_FALSE(Scratch.Box.Informations().empty());
  EXPECT_EQ(Scratch.Box.Informations().back(), "Only HTML components support indent commands");
  EXPECT_FALSE(W().HTMLUnsupported(1, false));

  W().SetReadOnly(1, true);
  EXPECT_TRUE(Web(1).ReadOnly());
  EXPECT_FALSE(Web(1).OwnMenu);
  W().SetComponentState(1, emEditing);
  EXPECT_FALSE(Web(1).Editing) << "a read-only page is never edited";
}

// AddHTMLNote must also move the window to the new element, as the checks below read the current
// one. The component count is asserted before component 1 is touched.
TEST_F(ElWindHtmlTest, HtmlNotesAreOnePageFillingTheWindow) {
  const int32_t e = MakeElement({{ctText, "Parent"}});
  W().GoToElement(e);
  const int32_t note = W().AddHTMLNote(nkTopic, 0);
  ASSERT_NE(note, 0);
  EXPECT_EQ(W().ElementNo, note);
  ASSERT_EQ(W().GetComponentNo(), 1);
  EXPECT_EQ(W().GetType(1), ctHTML);
  EXPECT_EQ(W().GetComponentBounds(1), (TRect{0, 0, View.Width, View.Height}));
  EXPECT_EQ(W().GetComponentState(1), emEditing);
  EXPECT_TRUE(Web(1).Editing);
}

}  // namespace
}  // namespace kv
