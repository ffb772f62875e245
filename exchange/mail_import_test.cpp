// Mail from local mailboxes: a Maildir and an mbox built here (LF and CRLF
// mails, an HTML mail, attachments with odd names, a mail without From),
// the listing with its subject prefixes, the header block, attachments and
// their kinds, the topics made of mails and the archive decision.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "collection/component_data.h"
#include "collection/element_links.h"
#include "collection/element_state.h"
#include "collection/registry_services.h"
#include "exchange/mail_box.h"
#include "exchange/mail_import.h"
#include "exchange/mail_message.h"
#include "foundation/collection_access.h"
#include "platform/codepage.h"
#include "registries/html_members.h"
#include "registries/registry_factory.h"
#include "foundation/document_text.h"
#include "testing/recording_desktop.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_progress.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Adds '\r' before each '\n' and leaves the rest alone, so it expects LF text: a "\r\n" passed in
// would come out as "\r\r\n".
std::string Crlf(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// An LF mail without MIME headers, so its body is read as plain text. The subject is an encoded
// word that must be decoded to UTF-8 before its prefixes can be seen, and the "<the>" in the body
// shows whether plain text gets escaped.
const char* const PlainMail =
    "From: Ann Lee <ann@example.org>\n"
    "To: Bob Stone <bob@example.net>\n"
    "Subject: =?UTF-8?B?Rlc6IFJFOiBUaWRlcyDDvGJlcg==?=\n"
    "Date: Tue, 05 Mar 2024 10:20:30 +0000\n"
    "Message-ID: <plain@example.org>\n"
    "\n"
    "The moon pulls <the> sea.\n"
    "Twice a day.\n";

// CRLF, HTML with a script and a handler, and two attachments whose names
// try to leave the folder.
const char* const HtmlMail =
    "From: \"Carl <Boss>\" <carl@example.de>\n"
    "Reply-To: help@example.de\n"
    "To: bob@example.net\n"
    "Subject: Re: Waves\n"
    "Date: Wed, 06 Mar 2024 08:00:00 +0000\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"XX\"\n"
    "\n"
    "--XX\n"
    "Content-Type: text/html; charset=utf-8\n"
    "\n"
    "<p onclick=\"steal()\">Big <b>waves</b></p><script>alert(1)</script>"
    "<a href=\"javascript:alert(2)\">x</a>\n"
    "--XX\n"
    "Content-Type: image/png\n"
    "Content-Disposition: attachment; filename=\"../../pics/wave.png\"\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "iVBORw0KGgo=\n"
    "--XX\n"
    "Content-Type: application/octet-stream\n"
    "Content-Disposition: attachment; filename=\"..\\\\..\\\\run me.sh\"\n"
    "\n"
    "echo hi\n"
    "--XX--\n";

// Lacks both From and Date. The mailbox still reads it, and as it has no Message-ID either, its
// identity in an mbox must come from something else; TMailImport leaves it out of its list.
const char* const NoFromMail =
    "To: bob@example.net\n"
    "Subject: Nobody\n"
    "\n"
    "Who sent this?\n";

// The prefixes are in lower case, so the subject must pass through the listing unchanged, unlike
// the one of PlainMail.
const char* const LowerCaseMail =
    "From: dora@example.com\n"
    "Subject: fw: re: Tides again\n"
    "Date: Thu, 07 Mar 2024 08:00:00 +0000\n"
    "\n"
    "Plain.\n";

// Builds a Maildir of four mails for each test: one LF and one CRLF mail in "new", and the same in
// "cur". The archive is just a path here, so a test can tell whether the code under test created
// it.
class MailFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    maildir_ = Folder.Path() / "Inbox";
    // A Maildir consists of these three subfolders. They must exist before the writes below, since
    // an ofstream creates no folders.
    for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(maildir_ / sub);
    Write(maildir_ / "new" / "1709634030.a1.host", PlainMail);
    Write(maildir_ / "new" / "1709712000.a2.host", Crlf(HtmlMail));
    // The ":2,S" ending is the Maildir flag for a mail already seen. It is part of the file name,
    // and so of the mail's identity.
    Write(maildir_ / "cur" / "1709712001.a3.host:2,S", NoFromMail);
    Write(maildir_ / "cur" / "1709798400.a4.host:2,S", Crlf(LowerCaseMail));
    archive_ = Folder.Path() / "Archive";
  }
  // Binary mode keeps "\n" and "\r\n" as they were given. The stream is a temporary, closed at the
  // end of the statement, so the file is complete before a mailbox is opened on it.
  static void Write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }
  // Gives names such as "new/1709634030.a1.host", the same form as a mail's identity in a Maildir.
  // They are sorted, because a directory is walked in no fixed order and the tests compare whole
  // lists.
  std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const char* sub : {"new", "cur"}) {
      // With an error code, a missing folder gives an empty walk instead of an exception, so an
      // archive that was never created counts as having no files.
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(folder / sub, ec)) names.push_back(std::string(sub) + "/" + e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TTempFolder Folder;
  fs::path maildir_, archive_;
};

// Checks the mailbox layer alone, before TMailImport: here the mail without From is still present,
// subjects keep their prefixes and the HTML is not yet sanitised.
TEST_F(MailFixture, AMaildirListsItsMailsWithTheirHeadersBodiesAndSafeAttachments) {
  std::string error;
  auto box = OpenMailbox(maildir_.string(), error);
  ASSERT_TRUE(box) << error;
  EXPECT_TRUE(box->CanMove());
  EXPECT_EQ(box->Identities().size(), 4u);
  const std::vector<TMailItem> mails = box->ReadAll();
  ASSERT_EQ(mails.size(), 4u);  // the engine leaves out the one without From
  // Oldest first; the mail without a date before all.
  EXPECT_TRUE(mails[0].SenderName.empty()) << "the mail without From";
  // The mail without a date comes first although the number in its file name, 1709712001, lies
  // between those of the second and third mails below: the order follows the Date header, not the
  // file name.
  const TMailItem& plain = mails[1];
  EXPECT_EQ(plain.Id, "new/1709634030.a1.host");
  EXPECT_EQ(plain.SenderName, "Ann Lee");
  EXPECT_EQ(plain.SenderAddress, "ann@example.org");
  EXPECT_EQ(plain.FirstRecipient, "bob@example.net");
  // The literal is split before "ber" because 'b' and 'e' are hex digits and would otherwise be
  // read as part of the \xBC escape.
  EXPECT_EQ(plain.Subject, "FW: RE: Tides \xC3\xBC" "ber");
  EXPECT_EQ(plain.PlainBody, "The moon pulls <the> sea.\nTwice a day.\n");
  // Every header, in order, decoded.
  ASSERT_EQ(plain.Headers.size(), 5u);
  EXPECT_EQ(plain.Headers[0], (std::pair<std::string, std::string>{"From", "Ann Lee <ann@example.org>"}));
  // Index 2 because the headers keep the order of the mail: From, To, Subject, Date, Message-ID.
  EXPECT_EQ(plain.Headers[2], (std::pair<std::string, std::string>{"Subject", "FW: RE: Tides \xC3\xBC" "ber"}));
  const TMailItem& html = mails[2];
  // The quoted name itself holds angle brackets, so the address must be taken from the pair after
  // the closing quote.
  EXPECT_EQ(html.SenderName, "Carl <Boss>");
  // Reply-To differs from the From address here, which shows that the two are kept apart.
  EXPECT_EQ(html.ReplyAddress, "help@example.de");
  EXPECT_NE(html.HtmlBody.find("<b>waves</b>"), std::string::npos);
  EXPECT_EQ(html.HtmlBody.find('\r'), std::string::npos) << "CRLF mails read as LF ones";
  ASSERT_EQ(html.Attachments.size(), 2u);
  EXPECT_EQ(html.Attachments[0].Name, "wave.png");
  // The decoded bytes keep their "\r\n" although the mail's text lost its '\r': line ends are
  // unified in the text, never inside an attachment's decoded content.
  EXPECT_EQ(html.Attachments[0].Content, std::string("\x89PNG\r\n\x1a\n", 8));
  // In the mail the backslashes are doubled, as a quoted string needs; unescaped, the name is
  // "..\..\run me.sh", and just the part after the last backslash stays.
  EXPECT_EQ(html.Attachments[1].Name, "run me.sh");
  EXPECT_EQ(mails[3].Subject, "fw: re: Tides again");
}

// The mails come back in file order: the undated one stays third, and the last stays last although
// its Date equals that of the first. This differs from the Maildir, which sorts by date.
TEST_F(MailFixture, AnMboxOfLfAndCrlfMailsIsReadOnlyAndKeepsIdentitiesAcrossReadings) {
  const fs::path mbox = Folder.Path() / "saved.mbox";
  // A line starting with "From " and no colon begins a new mail; the "From:" header after it does
  // not. The second mail has CRLF throughout, its separator included, so both line ends must be
  // recognised in one file.
  Write(mbox, std::string("From ann@example.org Tue Mar  5 10:20:30 2024\n") + PlainMail + "\n" +
                  Crlf(std::string("From carl@example.de Wed Mar  6 08:00:00 2024\n") + HtmlMail + "\n") +
                  "From nobody Thu Mar  7 08:00:00 2024\n" + NoFromMail + "\n" +
                  "From dora@example.com Thu Mar  7 08:00:00 2024\n" + LowerCaseMail + "\n" +
                  // The same Message-ID again: another mail all the same.
                  "From ann@example.org Fri Mar  8 10:20:30 2024\n" + PlainMail + "Once more.\n");
  std::string error;
  auto box = OpenMailbox(mbox.string(), error);
  ASSERT_TRUE(box) << error;
  EXPECT_FALSE(box->CanMove());
  const std::vector<TMailItem> mails = box->ReadAll();
  ASSERT_EQ(mails.size(), 5u);
  EXPECT_EQ(mails[0].Id, "plain@example.org");
  // A repeated Message-ID gets "#2", so that archiving by identity cannot take one mail for the
  // other.
  EXPECT_EQ(mails[4].Id, "plain@example.org#2");
  EXPECT_EQ(mails[4].PlainBody, "The moon pulls <the> sea.\nTwice a day.\nOnce more.\n");
  EXPECT_EQ(mails[1].Attachments.size(), 2u);
  EXPECT_EQ(mails[3].Subject, "fw: re: Tides again");
  // Compares two separate readings. DecideArchive relies on this: an identity that changed between
  // readings would look like newly arrived mail.
  EXPECT_EQ(box->Identities(), box->Identities()) << "identities come from content, not position";
  // Neither of these two mails has a Message-ID, yet their identities must differ.
  EXPECT_NE(mails[2].Id, mails[3].Id);
  for (const std::string& id : {mails[0].Id, mails[4].Id}) {
    EXPECT_THROW(box->Move(id, archive_.string()), std::runtime_error);
    EXPECT_THROW(box->Trash(id), std::runtime_error);
  }
  // The refused Move must not leave even an empty archive folder behind.
  EXPECT_FALSE(fs::exists(archive_));
  EXPECT_EQ(box->TrashFolder(), "");
}

// Covers the trash as seen from the root mailbox, from a subfolder and from the trash itself, in
// that order; the later steps use the files left by the earlier ones.
TEST_F(MailFixture, ADeletedMailGoesToTheTrashOfItsMaildirRoot) {
  std::string error;
  auto box = OpenMailbox(maildir_.string(), error);
  ASSERT_TRUE(box) << error;
  const fs::path trash = maildir_ / ".Trash";
  EXPECT_EQ(box->TrashFolder(), trash.string());
  box->Trash("cur/1709798400.a4.host:2,S");
  // The file keeps its name and flags: the mail program shows it as it was.
  EXPECT_TRUE(fs::exists(trash / "cur" / "1709798400.a4.host:2,S"));
  // By the Maildir++ convention this marker file tells mail programs that the folder is a
  // subfolder of a mailbox.
  EXPECT_TRUE(fs::exists(trash / "maildirfolder"));
  // Four mails less one: those in ".Trash" below the root do not count as mails of the root.
  EXPECT_EQ(box->Identities().size(), 3u);
  EXPECT_THROW(box->Trash("cur/1709798400.a4.host:2,S"), std::runtime_error) << "gone already";
  // An identity that climbs out of the mailbox by ".." is refused with an exception, not resolved
  // as a path.
  EXPECT_THROW(box->Trash("../../elsewhere"), std::runtime_error);

  // A subfolder of the mailbox uses its root's trash; the trash itself
  // deletes nothing.
  for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(maildir_ / ".Sent" / sub);
  Write(maildir_ / ".Sent" / "cur" / "1.b.host:2,S", PlainMail);
  auto sent = OpenMailbox((maildir_ / ".Sent").string(), error);
  ASSERT_TRUE(sent);
  // The trash lies beside ".Sent" in the root, not inside it as ".Sent/.Trash".
  EXPECT_EQ(sent->TrashFolder(), trash.string());
  sent->Trash("cur/1.b.host:2,S");
  EXPECT_TRUE(fs::exists(trash / "cur" / "1.b.host:2,S"));
  // The trailing slash checks that the trash is recognised however its path is written.
  auto inTrash = OpenMailbox((trash.string() + "/"), error);
  ASSERT_TRUE(inTrash);
  EXPECT_THROW(inTrash->Trash("cur/1.b.host:2,S"), std::runtime_error);
  EXPECT_TRUE(fs::exists(trash / "cur" / "1.b.host:2,S"));
}

// The cases fit a single pass that takes off a leading "FW:" and then a leading "RE:", once each.
// So "FW: RE: Tides" loses both, while "RE: FW: Tides" loses just the "RE:".
TEST(MailText, SubjectPrefixesGoInCapitalsAndOnlyAtTheStart) {
  const std::pair<const char*, const char*> cases[] = {
      {"FW: RE: Tides", "Tides"}, {"RE: Tides", "Tides"}, {"RE:Tides", "Tides"},
      {"Re: Tides", "Re: Tides"}, {"fw: Tides", "fw: Tides"},  // only the capitals are prefixes
      {"RE: FW: Tides", "FW: Tides"},  // a reply to a forward keeps the inner prefix
      {"About RE: Tides", "About RE: Tides"}, {"", ""}, {"RE:", ""},
  };
  for (const auto& [subject, listed] : cases) EXPECT_EQ(StripSubjectPrefixes(subject), listed) << subject;
}

TEST(MailText, AttachmentNamesBecomeBaseNamesOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"../../etc/passwd", "passwd"}, {"..\\..\\boot.ini", "boot.ini"}, {"..", "attachment"}, {"", "attachment"},
      {"a\x01" "b\x7f.txt", "a_b_.txt"}, {".hidden", "hidden"}, {"-rf", "rf"}, {"C:evil.exe", "C_evil.exe"},
      {"report (final).pdf", "report (final).pdf"}, {"dir/", "attachment"},
      // Cut to its last 120 characters, a long name may not begin with a dot.
      {std::string(10, 'x') + std::string(120, '.') + "pdf", "pdf"},
      {std::string(200, 'y') + ".pdf", std::string(116, 'y') + ".pdf"},
  };
  // The cut comes before the leading dots go. 200 'y' and ".pdf" make 204 characters, and the last
  // 120 are 116 'y' and ".pdf". Ten 'x', 120 dots and "pdf" make 133; the last 120 are 117 dots
  // and "pdf", which leaves "pdf".
  for (const auto& [name, safe] : cases) EXPECT_EQ(SafeAttachmentName(name), safe) << name;
}

TEST(MailText, AttachmentKindsNeverMakeProgramsOrScripts) {
  const std::pair<const char*, uint8_t> cases[] = {
      {"wave.png", rkImage}, {"WAVE.JPG", rkImage}, {"song.wav", rkSound}, {"clip.avi", rkVideo},
      {"run.sh", rkOLE},     {"setup.exe", rkOLE},  {"macro.vbs", rkOLE},  {"noextension", rkOLE},
      {"notes.txt", rkOLE},
  };
  // The unary plus turns uint8_t into int, so that a failed check prints a number instead of a
  // character.
  for (const auto& [name, kind] : cases) EXPECT_EQ(+AttachmentRegistryKind(name), +kind) << name;
}

// The item is filled by hand, without a parser, so hostile text reaches the HTML functions exactly
// as written here.
TEST(MailText, TheHeaderBlockEscapesEveryTextAndMakesNoLinks) {
  TMailItem item;
  item.SenderName = "Carl <Boss>";
  item.ReplyAddress = "x\"><script>@example.de";
  item.Recipients = "Bob & Co";
  item.Subject = "<img src=x onerror=alert(1)>";
  const std::string html = MailHeaderHTML(item);
  // The reply address is the one shown. Its double quote stays as it is, because text between tags
  // needs no escape for it, unlike an attribute value.
  EXPECT_NE(html.find("<b>From:</b> Carl &lt;Boss&gt; [mailto:x\"&gt;&lt;script&gt;@example.de]"), std::string::npos)
      << html;
  // FirstRecipient was left empty, and "Unknown" takes its place.
  EXPECT_NE(html.find("<b>To:</b> Bob &amp; Co [mailto:Unknown]"), std::string::npos) << html;
  EXPECT_NE(html.find("<strong>&lt;img src=x onerror=alert(1)&gt;</strong>"), std::string::npos) << html;
  EXPECT_EQ(html.find("<a "), std::string::npos);
  // rfind with position 0 can match only at the start, so this asks whether the block begins with
  // the coloured font tag.
  EXPECT_EQ(html.rfind("<font style=\"BACKGROUND-COLOR: #ffff80\" size=\"1\"><b>From:</b>", 0), 0u);
  // The body: HTML sanitised, plain text escaped with its lines kept.
  item.HtmlBody = "<p onclick=\"x()\">Hi</p><script>alert(1)</script><a href=\"javascript:y()\">z</a>";
  const std::string body = MailBodyHTML(item);
  // Searching for the bare words also catches markup that was merely escaped instead of removed.
  for (const char* gone : {"script", "onclick", "javascript"}) EXPECT_EQ(body.find(gone), std::string::npos) << body;
  EXPECT_NE(body.find("Hi"), std::string::npos);
  // The HTML body wins over the plain one, so it must be empty for the plain text to be used.
  item.HtmlBody.clear();
  item.PlainBody = "a < b\r\nc";
  // The "\r\n" becomes one <br>, not two, and nothing is added to a mail that was read whole.
  EXPECT_EQ(MailBodyHTML(item), "a &lt; b<br>c");
}

// In the third case the start is a, b, c, the folder now holds a, c, and a, b were imported: only
// a is in both. In the fourth, d was not there at the start, so the list stays empty although all
// the others were imported.
TEST(MailText, OnlyImportedMailsAreArchivedAndNothingWhenMailArrived) {
  const std::vector<std::string> start = {"new/a", "new/b", "new/c"};
  struct TCase {
    std::vector<std::string> now, imported, archived;
    bool arrived;
  } cases[] = {
      {start, start, start, false},
      {start, {"new/b"}, {"new/b"}, false},                     // cancelled or failed after one
      {{"new/a", "new/c"}, {"new/a", "new/b"}, {"new/a"}, false},  // b was moved meanwhile
      {{"new/a", "new/b", "new/c", "new/d"}, start, {}, true},      // d arrived
      {start, {}, {}, false},
  };
  for (const TCase& c : cases) {
    const TArchiveDecision d = DecideArchive(start, c.now, c.imported);
    EXPECT_EQ(d.NewMailArrived, c.arrived);
    EXPECT_EQ(d.ToArchive, c.archived);
  }
}

// Adds an open collection to the mailbox. The factory is declared before the collection, which
// keeps its address, so it is built first and destroyed last.
class MailImportCollection : public MailFixture {
 protected:
  MailImportCollection() : s_(0, &factory_) {}
  void SetUp() override {
    // The mailbox comes first. If an ASSERT in here fails, GoogleTest does not run the test body,
    // so the tests can count on an open collection and on branch_.
    MailFixture::SetUp();
    ASSERT_TRUE(s_.Open());
    branch_ = s_.AddElement(etTopic, 1, "Mail");
  }
  TRegistryFactory factory_;
  testing::TScratchCollection s_;
  int32_t branch_ = 0;
};

TEST_F(MailImportCollection, AMailBecomesATopicWithItsHeaderBodyAndAttachments) {
  TMailImport engine(s_.Db);
  engine.SetImportFolder(maildir_.string());
  ASSERT_TRUE(engine.LoadMail());
  ASSERT_EQ(engine.Mails().size(), 3u) << "the mail without From is not listed";
  EXPECT_EQ(engine.Mails()[0].Subject, "Tides \xC3\xBC" "ber");
  EXPECT_EQ(engine.Mails()[2].Subject, "fw: re: Tides again");
  // Index 1 is the HTML mail, since the mail without From no longer takes a place: 0 is PlainMail,
  // 2 is LowerCaseMail.
  engine.SetCurrent(1);
  // The topic joins the current category.
  auto* categories = dynamic_cast<ICategoryRegistry*>(s_.Db.GetRegistry(rkCategory));
  ASSERT_NE(categories, nullptr);
  TCategoryRecord record{};
  // InitCategory fills the record, so the hook must be set after it.
  categories->InitCategory(record);
  record.Hook = branch_;
  const int32_t category = categories->AddCategory(record, "Mail", false);
  ASSERT_GT(category, 0);
  const int32_t current = CurrentCategory;
  CurrentCategory = category;
  const int32_t before = s_.Db.GetElementCount();
  const bool imported = engine.ImportCurrent(branch_, 3);
  // CurrentCategory is global and outlives the test. It is restored before the next ASSERT, which
  // would leave the function when it fails.
  CurrentCategory = current;
  ASSERT_TRUE(imported) << testing::JoinedLines(s_.Box.Errors());
  // The new element takes the highest number, so the element count is also its number.
  const int32_t e = s_.Db.GetElementCount();
  ASSERT_EQ(e, before + 1);
  EXPECT_EQ(s_.Db.GetParent(e), branch_);
  EXPECT_EQ(s_.Db.GetCategory(e), category);
  std::vector<int32_t> users;
  categories->GetNoOfUser(category, users, false);
  EXPECT_EQ(users, std::vector<int32_t>{e});
  EXPECT_EQ(s_.Db.GetTitleText(e), "Carl <Boss> (Re: Waves)");
  {
    // The last repetition plus the interval is the day of the next review: today plus the 3 passed
    // to ImportCurrent.
    const TItemInfo info = s_.Db.GetItemInfo(e);
    EXPECT_EQ(info.LastRepetition + info.Interval, s_.Db.GetToday() + 3);
  }
  TComponentData data(&s_.Db.View());
  ASSERT_TRUE(data.LoadElement(e));
  // One component for the HTML and one for each of the two attachments, in the order of the mail.
  ASSERT_EQ(data.ComponentNo, 3);
  EXPECT_EQ(+data.GetComponentType(1), +ctHTML);
  EXPECT_EQ(+data.GetComponentType(2), +ctImage);
  EXPECT_EQ(+data.GetComponentType(3), +RegistryKindToComponentType(rkOLE));
  const std::string html = StoredToUtf8(data.GetComponentText(1));
  // The component's text as the person reads it.
  for (const char* part : {"From: Carl <Boss> [mailto:help@example.de]", "Attachments: [wave.png] [run me.sh]",
                           "Big waves"})
    EXPECT_NE(html.find(part), std::string::npos) << part << "\n" << html;
  EXPECT_EQ(html.find("alert"), std::string::npos) << "the script went whole";
  // The picture is linked to its file; the embedded document opens from its
  // component.
  IRegistry* images = s_.Db.GetRegistry(rkImage);
  // Reads the stored HTML itself, since the component text above has no tags and could not show
  // the links.
  const std::string source = ReadTextMemberHTML(*s_.Db.GetRegistry(rkText), data.GetTextMember(1));
  const std::string link =
      "<a href=\"KelvandorSlotFile=(" + std::to_string(images->GetMemberSlot(data.GetImageMember(2))) + ")\">[wave.png]</a>";
  EXPECT_NE(source.find(link), std::string::npos) << source;
  // The name follows the end of the picture's link and has no link of its own.
  EXPECT_NE(source.find("</a> [run me.sh] "), std::string::npos) << source;
  // Nothing was written outside the temporary folder, and nothing stays.
  EXPECT_FALSE(fs::exists(Folder.Path() / "pics"));
  std::string temp;
  ASSERT_TRUE(s_.Db.GetTempFolder(temp));
  for (const auto& f : fs::directory_iterator(temp)) EXPECT_EQ(f.path().filename().string().find("Mail Attachment"), std::string::npos);
  // The next mail is current; the imported one left the list.
  ASSERT_EQ(engine.Mails().size(), 2u);
  // The mail at index 1 is gone and the one after it moved into its place, so the current index
  // now points at the former third mail.
  EXPECT_EQ(engine.CurrentMail()->Subject, "fw: re: Tides again");
}

// A mail nested deeper than the parser reads keeps the text it reaches and
// says, in the topic and to the person, what was left out; within the
// parser's depth every text is read as ever.
TEST_F(MailImportCollection, AMailNestedTooDeeplyKeepsWhatIsReachedAndSaysWhatIsLeftOut) {
  // Puts a readable text part first, then the given number of multiparts inside one another, with
  // the HTML part innermost. With 2 levels, b0 and b1 are opened in that order and closed as b1,
  // b0.
  const auto nested = [](int levels) {
    std::string mail = "From: Deep <deep@example.com>\nSubject: Deep\nMIME-Version: 1.0\n"
                       "Content-Type: multipart/mixed; boundary=\"top\"\n\n--top\n"
                       "Content-Type: text/plain\n\nreachable text\n--top\n";
    for (int i = 0; i < levels; ++i)
      mail += "Content-Type: multipart/mixed; boundary=\"b" + std::to_string(i) + "\"\n\n--b" + std::to_string(i) + "\n";
    mail += "Content-Type: text/html\n\n<p>innermost text</p>\n";
    for (int i = levels - 1; i >= 0; --i) mail += "--b" + std::to_string(i) + "--\n";
    return mail + "--top--\n";
  };
  TMailItem shallow, deep;
  // 1000 levels must be read whole and 5000 must not, so the parser's limit may change between
  // these two without breaking the test.
  ASSERT_TRUE(ParseMailMessage(nested(1000), shallow));
  EXPECT_FALSE(shallow.PartsLeftOut);
  EXPECT_NE(shallow.HtmlBody.find("innermost text"), std::string::npos);
  EXPECT_EQ(MailBodyHTML(shallow).find(kMailPartsLeftOut), std::string::npos);
  ASSERT_TRUE(ParseMailMessage(nested(5000), deep));
  EXPECT_TRUE(deep.PartsLeftOut);
  EXPECT_NE(deep.PlainBody.find("reachable text"), std::string::npos);

  // Calls the import directly, without a mailbox or TMailImport, so the one message below comes
  // from the import of this mail.
  const int32_t e = ImportMailItem(s_.Db, branch_, deep, 3);
  ASSERT_GT(e, 0) << testing::JoinedLines(s_.Box.Errors());
  TComponentData data(&s_.Db.View());
  ASSERT_TRUE(data.LoadElement(e));
  const std::string html = StoredToUtf8(data.GetComponentText(1));
  EXPECT_NE(html.find("reachable text"), std::string::npos) << html;
  EXPECT_NE(html.find(kMailPartsLeftOut), std::string::npos) << html;
  // The loss is told once and as information, not as an error: the topic was made.
  ASSERT_EQ(s_.Box.Informations().size(), 1u);
  EXPECT_NE(s_.Box.Informations()[0].find(kMailPartsLeftOut), std::string::npos);
  EXPECT_TRUE(s_.Box.Errors().empty()) << s_.Box.Errors().front();
}

// Each mail keeps its subfolder and file name in the archive, so new stays new and seen stays
// seen.
TEST_F(MailImportCollection, ImportAllArchivesExactlyTheImportedMailsByFileName) {
  TMailImport engine(s_.Db);
  engine.SetImportFolder(maildir_.string());
  engine.SetArchiveFolder(archive_.string());
  ASSERT_TRUE(engine.LoadMail());
  engine.ImportAll(branch_, 2);
  EXPECT_TRUE(engine.Mails().empty());
  EXPECT_EQ(s_.Db.GetChildrenCount(branch_), 3);
  // The mail without From was never imported: it stays in the inbox.
  EXPECT_EQ(FilesIn(maildir_), std::vector<std::string>{"cur/1709712001.a3.host:2,S"});
  EXPECT_EQ(FilesIn(archive_), (std::vector<std::string>{"cur/1709798400.a4.host:2,S", "new/1709634030.a1.host",
                                                         "new/1709712000.a2.host"}));
  // The folders are the collection's settings.
  EXPECT_EQ(TMailImport(s_.Db).ArchiveFolder(), archive_.string());
}

// A mail that cannot be archived does not undo its import: all three topics are still made, and
// the error concerns the archive alone.
TEST_F(MailImportCollection, ImportAllKeepsItsReportAndOpensItAfterAnError) {
  TMailImport engine(s_.Db);
  engine.SetImportFolder(maildir_.string());
  engine.SetArchiveFolder(archive_.string());
  ASSERT_TRUE(engine.LoadMail());
  // A mail of that name is in the archive already: it cannot go there.
  fs::create_directories(archive_ / "new");
  Write(archive_ / "new" / "1709634030.a1.host", PlainMail);
  // Must exist before ImportAll and outlive it, to record the opening of the report.
  testing::TRecordingDesktop desktop;
  engine.ImportAll(branch_, 2);
  EXPECT_EQ(s_.Db.GetChildrenCount(branch_), 3);
  const std::string report = (fs::path(s_.Db.CollectionFile("reports")) / "MailImport.txt").string();
  EXPECT_EQ(desktop.Opened, std::vector<std::string>{report});
  const std::string text = ReadFileToString(report);
  EXPECT_NE(text.find("ERROR #1"), std::string::npos) << text;
  EXPECT_NE(text.find("Already in the archive"), std::string::npos) << text;
  EXPECT_TRUE(s_.Box.Errors().empty()) << "the errors went into the report";
}

// The oldest mail, PlainMail, is first in the list, so it is the one imported before the cancel
// takes effect and the only name the archive may hold.
TEST_F(MailImportCollection, ACancelledImportAllArchivesOnlyWhatItImported) {
  TMailImport engine(s_.Db);
  engine.SetImportFolder(maildir_.string());
  engine.SetArchiveFolder(archive_.string());
  ASSERT_TRUE(engine.LoadMail());
  testing::TScriptedProgress progress;
  progress.CancelAfterPolls(1);  // cancelled after the first mail
  engine.ImportAll(branch_, 2);
  const int32_t imported = s_.Db.GetChildrenCount(branch_);
  ASSERT_EQ(imported, 1);
  EXPECT_EQ(engine.Mails().size(), 2u) << "the mails not imported stay listed";
  // The archive's own box was cancelled too: what it moved is the imported
  // mail or nothing, never one that was not imported.
  const std::vector<std::string> archived = FilesIn(archive_);
  EXPECT_LE(archived.size(), 1u);
  for (const std::string& name : archived) EXPECT_EQ(name, "new/1709634030.a1.host");
  // Whatever the archive took must be missing from the inbox, and nothing else: 4 files less 0 or
  // 1.
  EXPECT_EQ(FilesIn(maildir_).size(), 4u - archived.size());
}

TEST_F(MailImportCollection, MailArrivedDuringTheImportKeepsEverythingInTheInbox) {
  TMailImport engine(s_.Db);
  engine.SetImportFolder(maildir_.string());
  engine.SetArchiveFolder(archive_.string());
  ASSERT_TRUE(engine.LoadMail());
  // Written after LoadMail, so its identity is not among those listed, and DecideArchive sees it
  // as new when the import is over.
  Write(maildir_ / "new" / "1709900000.a5.host", PlainMail);
  engine.ImportAll(branch_, 2);
  // The four first mails and the new one: even those imported stay where they are, for the person
  // to look at.
  EXPECT_EQ(FilesIn(maildir_).size(), 5u);
  EXPECT_TRUE(FilesIn(archive_).empty());
  ASSERT_FALSE(s_.Box.Informations().empty());
  EXPECT_EQ(s_.Box.Informations().back().rfind("Warning! Some mail NOT imported!", 0), 0u);
}

TEST_F(MailImportCollection, AReadOnlyCollectionImportsAndArchivesNothing) {
  TMailImport engine(s_.Db);
  engine.SetImportFolder(maildir_.string());
  engine.SetArchiveFolder(archive_.string());
  ASSERT_TRUE(engine.LoadMail());
  const int32_t before = s_.Db.GetElementCount();
  // Set after LoadMail so that the import has mails to try, and reset before the checks, because
  // the access mode is global and would affect later tests.
  CollectionAccess = amReadOnly;
  engine.ImportAll(branch_, 2);
  CollectionAccess = amFullAccess;
  EXPECT_EQ(s_.Db.GetElementCount(), before);
  // A mail leaves the list only when its import succeeded, so all three remain to be tried again.
  EXPECT_EQ(engine.Mails().size(), 3u);
  EXPECT_EQ(FilesIn(maildir_).size(), 4u);
  EXPECT_TRUE(FilesIn(archive_).empty());
  EXPECT_FALSE(s_.Box.Errors().empty());
}

}  // namespace
}  // namespace kv
