// The registry window driven as a person drives it: opened per kind, its
// list moved by keys and typing, members edited, renamed, deleted and
// exported, users listed and visited, and a member accepted for a request.
#include "registries/ui/registry_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <filesystem>

#include "foundation/bounded_html.h"
#include "foundation/element_window_services.h"
#include "foundation/html_sanitizer.h"
#include "foundation/shell_services.h"
#include "registries/html_members.h"
#include "registries/object_registry.h"
#include "registries/registry.h"
#include "registries/registry_factory.h"
#include "registries/text_registry.h"
#include "testing/deep_pages.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Records what the registry window asks of the element window.
class TVisitedElements final : public TNoElementWindow {
 public:
  int32_t ElementNo() override { return shown; }
  // The assignment inside the call sets shown and yields the same number for the list, so
  // ElementNo then answers with the element visited last.
  void GoToElement(int32_t element) override { visited.push_back(shown = element); }
  // Counts the marks whatever the argument; tests ask for at least one, because a single change
  // may mark more than once.
  void MarkForReload(bool) override { ++reloads; }
  int32_t shown = 0;
  std::vector<int32_t> visited;
  int reloads = 0;
};

// The fixture of every test here: a scratch collection opened afresh, its text registry at hand,
// and a recording element window in the seam. Member order matters: factory_ precedes s_, which
// takes its address, and element_ precedes elementGuard_, so the guard lets go of the seam before
// the recorder is destroyed.
class RegistryFormTest : public ::testing::Test {
 protected:
  RegistryFormTest() : s_(0, &factory_) {}
  void SetUp() override {
    ASSERT_TRUE(s_.Open());
    // The registry is reached through its general interface; the cast gives access to the text
    // calls such as AddRtf, and a null result stops the test before its body runs.
    texts_ = dynamic_cast<TTextRegistry*>(s_.Db.Registries.TextRegistry.get());
    ASSERT_NE(texts_, nullptr);
  }
  void TearDown() override {
    // The windows work on the collection in s_, so they have to be gone before the fixture
    // destroys it. Closed widgets may only be queued for deletion, and processEvents outside a
    // running event loop does not carry such deletions out, hence the explicit DeferredDelete
    // pass.
    CloseRegistryWindows();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  TRegistryForm& Open(TRegistryKind kind) {
    EXPECT_TRUE(OpenRegistryWindow(kind, nullptr));
    TRegistryForm* form = RegistryWindow(kind);
    // A fixed size makes the number of visible rows follow from the window and not from the
    // desktop; waiting for exposure ensures layout is done before a test reads rows or sends keys.
    form->resize(700, 420);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    return *form;
  }
  static int32_t AddFile(TObjectRegistry& r, const fs::path& file, const char* name) {
    // The flag is global, so it is raised just around the add and dropped again before the
    // member's position goes back to the caller.
    UnattendedRegistryAdd = true;
    const int32_t member = r.AddObjectFileNoUser(file.string(), name);
    UnattendedRegistryAdd = false;
    return member;
  }
  // Asks the engine for the title at its current index, while Selected below reads the highlighted
  // row of the list widget. Comparing both with one expected name shows that engine and list
  // agree.
  static std::string Current(TRegistryForm& f) { return f.Engine().TitleAt(f.Engine().Place().Current); }
  static std::string Selected(TRegistryForm& f) {
    return f.MemberListBox->currentIndex().data().toString().toStdString();
  }
  // Leaves a picture in the system's temporary folder for a person to look at. The result of save
  // is ignored, so a folder that cannot be written does not fail a test.
  void Grab(TRegistryForm& f, const char* name) {
    f.grab().save(QString::fromStdString((fs::temp_directory_path() / name).string()));
  }

  TRegistryFactory factory_;
  testing::TScratchCollection s_;
  TTextRegistry* texts_ = nullptr;
  TVisitedElements element_;
  TSeamGuard<IElementWindowServices> elementGuard_{ElementWindowSeam, &element_};
};

TEST_F(RegistryFormTest, OpensOneWindowPerKindAnEmptyRegistryTooButNoMissingOne) {
  for (const char* name : {"Gamma", "Alpha", "Beta"}) texts_->AddMember(name);
  // UserLevel is global: the old value is kept here and put back before the empty registry part.
  // The new level has to be set before the window opens, because the panels checked next depend on
  // it.
  const TUserLevel level = UserLevel;
  UserLevel = ulProfessional;
  TRegistryForm& form = Open(rkText);
  // Tool bar, labels and buttons are offered above the basic level.
  EXPECT_TRUE(form.ButtonPanel->isVisible());
  EXPECT_TRUE(form.PathPanel->isVisible());
  const int32_t count = form.Engine().Count();
  // A lower bound, because the scratch collection may bring texts of its own; the title and the
  // list are then compared with the exact count.
  EXPECT_GE(count, 3);
  EXPECT_EQ(form.windowTitle().toStdString(), "Text Registry (" + std::to_string(count) + " members)");
  EXPECT_EQ(form.MemberListBox->model()->rowCount(), count);
  // A second request reveals the same window.
  EXPECT_TRUE(OpenRegistryWindow(rkText, nullptr));
  // Compares addresses: a second window of the same kind would have the same title and rows but
  // would fail here.
  EXPECT_EQ(RegistryWindow(rkText), &form);
  Grab(form, "registry_text.png");
  UserLevel = level;

  // An empty registry opens on an empty list: what needs a member waits
  // for one, what fills the registry is offered.
  s_.Box.Clear();
  ASSERT_EQ(s_.Db.Registries.SoundRegistry->IndexCount(), 0);
  TRegistryForm& sounds = Open(rkSound);
  // Brings the enabled state of the actions up to date before it is read below.
  sounds.RefreshCommands();
  EXPECT_EQ(sounds.Engine().Count(), 0);
  EXPECT_EQ(sounds.MemberListBox->model()->rowCount(), 0);
  for (TRegistryCommand id : {TRegistryCommand::ListElements, TRegistryCommand::Rename, TRegistryCommand::Delete,
                              TRegistryCommand::Play, TRegistryCommand::ExportFile})
    EXPECT_FALSE(sounds.Action(id)->isEnabled()) << RegistryCommandRow(id).Caption;
  EXPECT_TRUE(sounds.Action(TRegistryCommand::ImportFiles)->isEnabled());
  EXPECT_TRUE(s_.Box.Texts().empty()) << testing::JoinedLines(s_.Box.Texts());
  Grab(sounds, "registry_empty.png");
  // A registry the collection does not have is said to be empty.
  ASSERT_EQ(s_.Db.Registries.TranslationRegistry, nullptr);
  EXPECT_FALSE(OpenRegistryWindow(rkTranslation, nullptr));
  EXPECT_EQ(RegistryWindow(rkTranslation), nullptr);
  // The whole list is compared, so exactly one message may have appeared since the box was
  // cleared; opening the empty sound registry added none.
  EXPECT_EQ(s_.Box.Informations(), std::vector<std::string>{RegistryKindName(rkTranslation) + " registry is empty"});
}

TEST_F(RegistryFormTest, ImageAndTemplateWindowsShowTheirMembers) {
  auto* images = dynamic_cast<TObjectRegistry*>(s_.Db.Registries.ImageRegistry.get());
  ASSERT_NE(images, nullptr);
  const fs::path file = s_.Folder.Path() / "leaf.png";
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
  // Positions of real members are above zero, so this also catches a file that could not be added.
  ASSERT_GT(AddFile(*images, file, "Leaf"), 0);
  TRegistryForm& imageForm = Open(rkImage);
  EXPECT_EQ(imageForm.windowTitle().toStdString(), "Image registry (1 members)");
  EXPECT_FALSE(imageForm.ImageView->pixmap().isNull());
  EXPECT_NE(imageForm.PathLabel->text().toStdString().find(" bytes)"), std::string::npos);
  Grab(imageForm, "registry_image.png");

  IRegistry* templates = s_.Db.Registries.TemplateRegistry.get();
  // Adds a template just when the collection has none, so that the window has a member to show
  // either way.
  if (templates->IndexCount() == 0) templates->AddMember("Classic");
  TRegistryForm& templateForm = Open(rkTemplate);
  // Without an embedded element window the preview falls back to plain text, which is the
  // template's name.
  EXPECT_EQ(templateForm.Editor->toPlainText().toStdString(), Current(templateForm));
  EXPECT_FALSE(templateForm.Action(TRegistryCommand::ViewElement)->isEnabled());
  Grab(templateForm, "registry_template.png");
}

TEST_F(RegistryFormTest, KeysMoveTheListAndTypingFindsANameWithinTheFindBoxLimit) {
  // The literal fixes the buffer at ten characters and the terminator, which is exactly what
  // "Member %03d" needs for 0 to 149. The leading zeros make name order equal number order.
  char name[] = "Member 000";
  for (int i = 0; i < 150; ++i) {
    std::snprintf(name, sizeof name, "Member %03d", i);
    texts_->AddMember(name);
  }
  TRegistryForm& form = Open(rkText);
  const int32_t n = form.Engine().Count();
  const std::string last = form.Engine().TitleAt(n);
  form.MemberListBox->setFocus();
  const int32_t rows = form.VisibleRows();
  // With very few rows the page steps below would hardly differ from single steps, so the test
  // stops here instead of passing for the wrong reason.
  ASSERT_GT(rows, 3);
  struct TCase {
    Qt::Key Key;
    int32_t Current;  // index expected afterwards
  };
  // A page moves by one row less than is visible, so one row stays in view as overlap. With 10
  // rows: Home gives 1, Page Down 10 and then 19, Page Up 10 and then 1, and one more Page Up
  // stays at 1. The cases run in order, each starting where the one before ended.
  const TCase cases[] = {
      {Qt::Key_End, n},
      {Qt::Key_Home, 1},
      {Qt::Key_PageDown, rows},
      {Qt::Key_PageDown, 2 * rows - 1},
      {Qt::Key_PageUp, rows},
      {Qt::Key_PageUp, 1},
      {Qt::Key_PageUp, 1},
  };
  for (const TCase& c : cases) {
    QTest::keyClick(form.MemberListBox, c.Key);
    EXPECT_EQ(form.Engine().Place().Current, c.Current) << c.Key;
    // Model rows count from 0 and the engine's indexes from 1, hence the added one.
    EXPECT_EQ(form.MemberListBox->currentIndex().row() + 1, c.Current) << c.Key;
  }
  QTest::keyClick(form.MemberListBox, Qt::Key_End);
  EXPECT_EQ(Selected(form), last);
  EXPECT_TRUE(form.MemberListBox->viewport()->rect().contains(
      form.MemberListBox->visualRect(form.MemberListBox->currentIndex())))
      << "the last member is in view";

  // Typing in the list goes into the find box and finds the nearest name.
  form.MemberListBox->setFocus();
  // Only the first letter is sent to the list. That it ends up in the find box is proved by the
  // full text "member 12" after the rest is typed into the box itself.
  QTest::keyClicks(form.MemberListBox, "m");
  QTest::keyClicks(form.ComboBox1->lineEdit(), "ember 12");
  EXPECT_EQ(form.ComboBox1->currentText().toStdString(), "member 12");
  // The lookup ignores case and takes the first name that begins with the text: "member 12" fits
  // 120 to 129, and 120 comes first in name order.
  EXPECT_EQ(Current(form), "Member 120");
  EXPECT_EQ(Selected(form), "Member 120");
  // The find box holds no more than it can look up.
  QTest::keyClicks(form.ComboBox1->lineEdit(), QString(300, 'x'));
  // The box already holds 9 characters, so 300 more run past the limit; the exact size shows that
  // the surplus is cut off and the earlier text is not thrown away.
  EXPECT_EQ(form.ComboBox1->currentText().size(), MaxFindText);
}

TEST_F(RegistryFormTest, RenameDeleteAndUsersAreAskedAndShown) {
  const int32_t topic = s_.AddElement(etTopic, 1, "Plants");
  const int32_t older = s_.AddElement(etItem, topic, "Roots");
  const int32_t newer = s_.AddElement(etItem, topic, "Leaves");
  // This member gets two users, older first and newer second; the order in which they are added
  // decides which of them each Go to below visits.
  const int32_t used = texts_->AddItem("Chlorophyll", older);
  texts_->AddMemberUser(const_cast<int32_t&>(used), newer);
  const int32_t lone = texts_->AddMember("Xylem");
  TRegistryForm& form = Open(rkText);
  // GoToPosition takes the member's position in the registry, not its index in the sorted list, so
  // it still finds the member after a rename has moved it.
  form.Engine().GoToPosition(used);

  // Go to before listing visits the newest user; List then Go to the oldest.
  QTest::mouseClick(form.findChild<QPushButton*>("GotoButton"), Qt::LeftButton);
  EXPECT_EQ(element_.visited, std::vector<int32_t>{newer});
  ASSERT_EQ(RegistryWindow(rkText), nullptr) << "Go to closes the window";
  // Carries out the pending deletion of the closed window at once; form must not be touched from
  // here on, and the next Open makes a new window.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  TRegistryForm& again = Open(rkText);
  again.Engine().GoToPosition(used);
  QTest::mouseClick(again.findChild<QPushButton*>("ListButton"), Qt::LeftButton);
  ASSERT_EQ(again.ElementListBox->count(), 2);
  EXPECT_EQ(again.ElementListBox->item(0)->text().toStdString(), "Roots");
  EXPECT_EQ(again.ElementListBox->item(1)->text().toStdString(), "Leaves");
  // Forgets the earlier visit so that the comparison below sees this one alone. The list's first
  // entry is the one visited, hence older this time.
  element_.visited.clear();
  again.Action(TRegistryCommand::ViewElement)->trigger();
  EXPECT_EQ(element_.visited, std::vector<int32_t>{older});

  // F6 renames the member and the list follows it to its new place.
  again.MemberListBox->setFocus();
  // The new name is queued before the key is pressed, because the question is asked and answered
  // while the key event is still being handled.
  s_.Box.Input("Zeaxanthin");
  QTest::keyClick(&again, Qt::Key_F6);
  std::string name;
  // The position goes in through a copy, so used keeps its value for the deletions further down.
  int32_t p = used;
  texts_->GetMemberName(p, name);
  EXPECT_EQ(name, "Zeaxanthin");
  // The name moves from the C's to the end of the alphabet, so an engine that kept its old index
  // would now report another member.
  EXPECT_EQ(Current(again), "Zeaxanthin");

  // Delete asks first; No keeps the member.
  again.Engine().GoToPosition(lone);
  // Each scripted answer is tied to a piece of the question's text, so the test also checks which
  // question is asked.
  s_.Box.Answer(mrNo, "Do you want to delete this member:");
  again.Action(TRegistryCommand::Delete)->trigger();
  EXPECT_FALSE(texts_->IsMemberDeleted(lone));
  // A member without users goes on Yes.
  s_.Box.Answer(mrYes, "Do you want to delete this member:");
  again.Action(TRegistryCommand::Delete)->trigger();
  EXPECT_TRUE(texts_->IsMemberDeleted(lone));
  EXPECT_NE(Current(again), "Xylem");
  // A member with users is asked about once more.
  again.Engine().GoToPosition(used);
  s_.Box.Answer(mrYes, "Do you want to delete this member:");
  s_.Box.Answer(mrYes, "user(s)");
  again.MemberListBox->setFocus();
  QTest::keyClick(again.MemberListBox, Qt::Key_Delete);
  EXPECT_TRUE(texts_->IsMemberDeleted(used));
  // No scripted answer is left over, which proves that the second question about the users was
  // really asked and not skipped.
  EXPECT_EQ(s_.Box.PendingAnswers(), 0u);
  EXPECT_GE(element_.reloads, 1);
}

// Stands in for the media player: no audio device in the tests.
std::vector<std::string> PlayerCalls;
// The window owns its player and hides it behind the interface, so the calls go into a list
// outside the object that the test can read and clear.
class TRecordingPlayer final : public IMediaPlayerControl {
 public:
  void SetFileName(const std::string& file) override {
    // Keeps the file name without its folder, so the record does not depend on where the scratch
    // collection lies.
    PlayerCalls.push_back("file " + fs::path(file).filename().string());
  }
  void Play() override { PlayerCalls.push_back("play"); }
  void Close() override { PlayerCalls.push_back("close"); }
};
// A plain function, because the maker is a function pointer and cannot hold a lambda with
// captures; the panel is not needed without a video to show.
std::unique_ptr<IMediaPlayerControl> MakeRecordingPlayer(QWidget*) { return std::make_unique<TRecordingPlayer>(); }

TEST_F(RegistryFormTest, SoundWindowPlaysTheMemberShownUnlessPlayersAreBlocked) {
  const TRegistryPlayerMaker previous = MakeRegistryPlayer;
  // Must happen before the window opens: the player is made with the first sound and then kept, so
  // a later change would not reach this window.
  MakeRegistryPlayer = MakeRecordingPlayer;
  PlayerCalls.clear();
  auto* sounds = dynamic_cast<TObjectRegistry*>(s_.Db.Registries.SoundRegistry.get());
  ASSERT_NE(sounds, nullptr);
  // Just the start of a sound file's header; that is enough, since the recording player never
  // reads the file.
  TTempFolder::Write(s_.Folder.Path() / "bell.wav", "RIFF0000WAVE");
  TTempFolder::Write(s_.Folder.Path() / "gong.wav", "RIFF0000WAVE");
  AddFile(*sounds, s_.Folder.Path() / "bell.wav", "Bell");
  AddFile(*sounds, s_.Folder.Path() / "gong.wav", "Gong");
  TRegistryForm& form = Open(rkSound);
  ASSERT_EQ(Current(form), "Bell");
  // Opening may leave more than two calls, so only the last two are judged: the file is set, then
  // played. rfind with position 0 tests whether the entry begins with "file ".
  ASSERT_GE(PlayerCalls.size(), 2u);
  EXPECT_EQ(PlayerCalls[PlayerCalls.size() - 1], "play");
  EXPECT_EQ(PlayerCalls[PlayerCalls.size() - 2].rfind("file ", 0), 0u);
  EXPECT_EQ(form.Editor->toPlainText().toStdString(), "Bell") << "the sound's text under it";

  // The key plays it again; the next member plays as it is shown.
  PlayerCalls.clear();
  // Key shortcuts reach only an active window, so the test waits for activation before it sends
  // Ctrl+F10.
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  ASSERT_TRUE(form.Action(TRegistryCommand::Play)->isEnabled());
  QTest::keyClick(&form, Qt::Key_F10, Qt::ControlModifier);
  ASSERT_EQ(PlayerCalls.size(), 2u);
  EXPECT_EQ(PlayerCalls[0].rfind("file ", 0), 0u);
  EXPECT_EQ(PlayerCalls[1], "play");
  PlayerCalls.clear();
  form.MemberListBox->setFocus();
  QTest::keyClick(form.MemberListBox, Qt::Key_Down);
  EXPECT_EQ(Current(form), "Gong");
  // Exactly two calls, file and play: moving on starts the new sound once and not a second time
  // through the selection change.
  EXPECT_EQ(PlayerCalls.size(), 2u);
  EXPECT_EQ(PlayerCalls.back(), "play");

  s_.Db.Settings.BlockPlayers = true;
  PlayerCalls.clear();
  // Tries both ways to a sound under the block: showing another member and the Play command.
  QTest::keyClick(form.MemberListBox, Qt::Key_Up);
  form.Action(TRegistryCommand::Play)->trigger();
  EXPECT_TRUE(PlayerCalls.empty()) << "blocked players neither open nor play";
  s_.Db.Settings.BlockPlayers = false;
  Grab(form, "registry_sound.png");
  // The window goes while the recording maker is still installed; only then is the program's own
  // maker put back.
  CloseRegistryWindows();
  MakeRegistryPlayer = previous;
}

// Stands for the element window over a template: records what the template
// window asks of it; a member named "!Broken" fails to show.
std::vector<std::string> TemplateCalls;
class TRecordingTemplatePreview final : public ITemplatePreview {
 public:
  // The label belongs to the panel through Qt's parent rule, so label_ is a plain pointer and this
  // class deletes nothing.
  explicit TRecordingTemplatePreview(QWidget* panel) : label_(new QLabel(panel)) {
    label_->setObjectName("TemplateWindow");
  }
  QWidget* Widget() override { return label_; }
  void ShowTemplate(int32_t member) override {
    std::string name;
    Database->Registries.TemplateRegistry->GetMemberName(member, name);
    // Thrown before the call is recorded, so a template that fails to show leaves no "show" entry
    // behind.
    if (name == "!Broken") throw std::runtime_error("no components");
    TemplateCalls.push_back("show " + name);
  }
  void SaveTemplate() override { TemplateCalls.push_back("save"); }

 private:
  QLabel* label_;
};
std::unique_ptr<ITemplatePreview> MakeRecordingTemplatePreview(QWidget* panel) {
  return std::make_unique<TRecordingTemplatePreview>(panel);
}

// Follows the preview through opening on a template that fails, stepping to two good ones and
// closing, and reads the order of stores and shows from TemplateCalls.
TEST_F(RegistryFormTest, TemplateWindowShowsEachTemplateInItsElementWindowAndStoresItWhenLeft) {
  IRegistry& templates = *s_.Db.Registries.TemplateRegistry;
  // Before the predefined templates in name order.
  for (const char* name : {"!Broken", "!Cloze", "!Classic"}) templates.AddMember(name);
  const TTemplatePreviewMaker previous = MakeTemplatePreview;
  MakeTemplatePreview = MakeRecordingTemplatePreview;
  TemplateCalls.clear();
  TRegistryForm& form = Open(rkTemplate);
  ASSERT_NE(form.TemplatePreview(), nullptr);
  // The embedded widget replaces the text preview, so it has to be visible and the Editor hidden.
  QWidget* window = form.TemplatePreview()->Widget();
  EXPECT_TRUE(window->isVisible()) << "the element window fills the right panel";
  EXPECT_FALSE(form.Editor->isVisible());
  // The window opens on the first name, the broken one, so the error is already reported here, and
  // the path label is filled all the same.
  ASSERT_EQ(Current(form), "!Broken");
  EXPECT_EQ(s_.Box.Errors().size(), 1u);
  EXPECT_NE(s_.Box.Errors().back().find("Cannot view a template"), std::string::npos);
  EXPECT_NE(form.PathLabel->text().toStdString().find("compon.dat"), std::string::npos);

  form.MemberListBox->setFocus();
  QTest::keyClick(form.MemberListBox, Qt::Key_Down);
  QTest::keyClick(form.MemberListBox, Qt::Key_Down);
  // Name order puts !Classic before !Cloze although they were added the other way round. Each step
  // stores first and shows second; the reverse order would store the new template in place of the
  // one being left.
  EXPECT_EQ(TemplateCalls, (std::vector<std::string>{"save", "show !Classic", "save", "show !Cloze"}))
      << "each template is stored before the next is shown";
  TemplateCalls.clear();
  form.close();
  // Leaving the window and closing it each store it: a second store of an
  // unchanged template writes nothing.
  ASSERT_FALSE(TemplateCalls.empty()) << "closing stores the template shown";
  // Every entry left must be a "save", however many there are: closing may store, but it must not
  // show a template again. std::ssize gives a signed number to match the result of std::count.
  EXPECT_EQ(std::count(TemplateCalls.begin(), TemplateCalls.end(), "save"), std::ssize(TemplateCalls));
  MakeTemplatePreview = previous;
}

TEST_F(RegistryFormTest, ExportWritesOneSafelyNamedFileIntoTheChosenFolder) {
  auto* images = dynamic_cast<TObjectRegistry*>(s_.Db.Registries.ImageRegistry.get());
  const fs::path file = s_.Folder.Path() / "source.png";
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
  const int32_t member = AddFile(*images, file, "x");
  // The title holds characters that would change the path. Each dot, colon and slash becomes an
  // underscore while letters, digits and spaces stay, so "Fig. 1: ../leaf" is offered as "Fig_ 1_
  // ___leaf" with the extension of the stored file.
  images->RenameMember(member, "Fig. 1: ../leaf", false);
  TRegistryForm& form = Open(rkImage);

  testing::TScriptedFileDialogs dialogs;
  const fs::path folder = s_.Folder.Path() / "out";
  fs::create_directories(folder);
  // The dialog's answer is queued before the command runs, since the command waits for it.
  dialogs.Accept((folder / "Fig_ 1_ ___leaf.png").string());
  form.Action(TRegistryCommand::ExportFile)->trigger();
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(fs::path(dialogs.Requests()[0].InitialName).filename().string(), "Fig_ 1_ ___leaf.png");
  EXPECT_TRUE(fs::exists(folder / "Fig_ 1_ ___leaf.png"));
  EXPECT_EQ(s_.Box.Informations().back(), "Object saved as:\n" + (folder / "Fig_ 1_ ___leaf.png").string());

  // An existing target is overwritten only when the user says so.
  s_.Box.Answer(mrNo, "Overwrite file?");
  dialogs.Accept((folder / "Fig_ 1_ ___leaf.png").string());
  // Cutting the file to 3 bytes marks it: a picture written over it would have another size, so 3
  // bytes afterwards prove that No was respected.
  fs::resize_file(folder / "Fig_ 1_ ___leaf.png", 3);
  form.Action(TRegistryCommand::ExportFile)->trigger();
  EXPECT_EQ(fs::file_size(folder / "Fig_ 1_ ___leaf.png"), 3u);
}

TEST_F(RegistryFormTest, OverwriteFileKeepsTheOldFileUntilTheNewOneIsInPlace) {
  auto* images = dynamic_cast<TObjectRegistry*>(s_.Db.Registries.ImageRegistry.get());
  const fs::path file = s_.Folder.Path() / "first.png";
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
  const int32_t member = AddFile(*images, file, "x");
  std::string stored;
  TMemberFileStatus status = mfsNone;
  int32_t at = member;
  // Yields the path of the member's stored file and its status; the path is kept to look at the
  // same file after the failed copy.
  images->FindMemberFile(at, 0, stored, false, status);
  ASSERT_EQ(status, mfsPresent);
  TRegistryForm& form = Open(rkImage);

  // A file that cannot be copied leaves the member's own file as it was.
  testing::TScriptedFileDialogs dialogs;
  // This file is never created, so the copy must fail after the dialog was accepted, which is the
  // moment when the old file could be lost.
  dialogs.Accept((s_.Folder.Path() / "gone.png").string());
  form.Action(TRegistryCommand::OverwriteFile)->trigger();
  EXPECT_TRUE(fs::exists(stored));

  // A copied file takes its place.
  const fs::path second = s_.Folder.Path() / "second.png";
  picture = QImage(16, 16, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(QString::fromStdString(second.string())));
  dialogs.Accept(second.string());
  form.Action(TRegistryCommand::OverwriteFile)->trigger();
  std::string now;
  at = member;
  // The path is asked for again and not taken from stored, so the check holds whatever name the
  // replacement has. Equal sizes show that it is the second picture.
  images->FindMemberFile(at, 0, now, false, status);
  ASSERT_EQ(status, mfsPresent);
  EXPECT_EQ(fs::file_size(now), fs::file_size(second));
}

TEST_F(RegistryFormTest, EditedTextsAreSavedOnLeavingAndAFailedSaveKeepsTheEdit) {
  const int32_t topic = s_.AddElement(etTopic, 1, "Cells");
  const int32_t plain = texts_->AddItem("Mitochondria", topic);
  // In C++ each doubled backslash is one, so this is a small rich text with a font table whose
  // visible text is "Ribosome".
  const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Ribosome}";
  const int32_t rich = texts_->AddRtf(rtf);
  ASSERT_GT(rich, 0);
  texts_->AddMember("Zygote");
  TRegistryForm& form = Open(rkText);

  form.Engine().GoToPosition(plain);
  form.Action(TRegistryCommand::EditText)->trigger();
  // Ctrl+End puts the cursor behind the last character, so the typed words are appended to the
  // text.
  QTest::keyClick(form.WebView, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(form.WebView, " matrix");
  // Leaving the member is what stores the edit; no save command is given anywhere in this test.
  form.Engine().GoToPosition(rich);
  std::string name;
  int32_t p = plain;
  texts_->GetMemberName(p, name);
  EXPECT_EQ(name, "Mitochondria matrix");
  EXPECT_EQ(texts_->GetMemberFormat(p), 0) << "a plain text stays plain";
  EXPECT_GE(element_.reloads, 1);

  // A rich text is stored back as rich text.
  QTest::keyClick(form.WebView, Qt::Key_End, Qt::ControlModifier);
  // No second EditText is triggered: the page view still takes typing after the move to another
  // member.
  QTest::keyClicks(form.WebView, "s");
  // Home in the list is another way to leave the member, and it has to store the edit just as
  // GoToPosition does.
  QTest::keyClick(form.MemberListBox, Qt::Key_Home);
  std::string stored;
  ASSERT_TRUE(texts_->GetMemberRtf(rich, stored));
  EXPECT_NE(stored.find("Ribosomes"), std::string::npos);
  p = rich;
  texts_->GetMemberName(p, name);
  // The member's name follows the visible text of the rich text, without its formatting codes.
  EXPECT_EQ(name, "Ribosomes");

  // A save that cannot be made keeps the member current with its edit.
  form.Engine().GoToPosition(plain);
  // Typed without moving the cursor first, so the word lands in front of the text, as the last
  // check of this test expects.
  QTest::keyClicks(form.WebView, "Outer ");
  {
    // The collection is read-only just inside this block; when the guard goes, the kept edit can
    // be stored.
    TAccessModeGuard readOnly(amReadOnly);
    s_.Box.Clear();
    form.Engine().GoToPosition(rich);
    // The move is refused as a whole: the engine stays on the member whose edit could not be
    // stored, so the typed text is not replaced by the next member's.
    EXPECT_EQ(form.Engine().CurrentPosition(), plain);
    EXPECT_NE(form.WebView->toPlainText().toStdString().find("Outer "), std::string::npos);
    ASSERT_EQ(s_.Box.Errors().size(), 1u);
    EXPECT_EQ(s_.Box.Errors()[0].rfind("Cannot modify registry member text", 0), 0u);
  }
  // The same move now succeeds and stores the edit that survived the failure, without any new
  // typing.
  form.Engine().GoToPosition(rich);
  p = plain;
  texts_->GetMemberName(p, name);
  EXPECT_EQ(name.rfind("Outer ", 0), 0u) << name;
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// View > Clear applies the Escape rules to the window's own focus, from its
// menu as from the key: the member list hands over to an emptied combo, a
// filled combo is emptied, an empty one closes the window.
// The page of a text member nested far deeper than Qt's reader takes in
// time is shown within the bound, every word of it.
// Members of one long word, plain, rich and a page: what the page view
// lays out is bounded, it takes no typing, and leaving stores nothing in
// their place.
TEST_F(RegistryFormTest, LongWordsShowBoundedAndStayWhole) {
  const std::string word(60000, 'w');
  const int32_t plain = texts_->AddMember(word);
  const std::string rtf = "{\\rtf1\\ansi " + std::string(60000, 'r') + "}";
  const int32_t rich = texts_->AddRtf(rtf);
  const int32_t page = texts_->AddMember("Long page");
  SaveHTMLText(*texts_, "<p>" + std::string(60000, 'p'), page);
  ASSERT_GT(plain, 0);
  ASSERT_GT(rich, 0);
  std::string storedRich;
  // Reads the rich text back before the window opens, so the later comparison is with what the
  // registry really holds and not with the string passed in.
  ASSERT_TRUE(texts_->GetMemberRtf(rich, storedRich));
  TRegistryForm& form = Open(rkText);
  for (const int32_t member : {plain, rich, page}) {
    form.Engine().GoToPosition(member);
    EXPECT_LE(size_t(testing::LongestRun(*form.WebView->document())), MaxUnbrokenRun) << member;
    EXPECT_TRUE(form.WebView->isReadOnly()) << member;
    // Asks for editing on purpose: the view must refuse the typing even then, because it shows a
    // bounded form that would damage the whole word if stored.
    form.Action(TRegistryCommand::EditText)->trigger();
    QTest::keyClick(form.WebView, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(form.WebView, "typed");
    EXPECT_FALSE(form.WebView->toPlainText().contains(QStringLiteral("typed"))) << member;
  }
  QTest::keyClick(form.MemberListBox, Qt::Key_Home);
  std::string name, stored;
  int32_t p = plain;
  texts_->GetMemberName(p, name);
  // Compared inside EXPECT_TRUE so that a failure does not print 60000 characters twice.
  EXPECT_TRUE(name == word);
  ASSERT_TRUE(texts_->GetMemberRtf(rich, stored));
  EXPECT_TRUE(stored == storedRich);
  p = rich;
  EXPECT_EQ(texts_->GetMemberFormat(p), 1);
  // The text after the check is evaluated only when it fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(s_.Box.Errors().empty()) << s_.Box.Errors().front();
}

TEST_F(RegistryFormTest, DeepPagesShowWithinTheBound) {
  const int32_t page = texts_->AddMember("Deep lists");
  ASSERT_GT(page, 0);
  // Far more levels than the view accepts, in lists and in tables, so both limits checked below
  // have to take effect.
  SaveHTMLText(*texts_, testing::NestedLists(20000) + testing::NestedTables(40), page);
  TRegistryForm& form = Open(rkText);
  form.Engine().GoToPosition(page);
  const QTextDocument& shown = *form.WebView->document();
  EXPECT_LE(testing::DeepestListLevel(shown), int(MaxHtmlNesting));
  EXPECT_LE(testing::DeepestTableLevel(shown), int(MaxHtmlTableNesting));
  const std::string text = testing::ReadText(shown).toStdString();
  // Words from the outermost and the innermost levels: the limit may flatten the nesting but must
  // not drop text beyond it.
  for (const char* word : {"w0", "w19999", "bottom", "t39"}) EXPECT_NE(text.find(word), std::string::npos) << word;
  EXPECT_TRUE(s_.Box.Errors().empty()) << s_.Box.Errors().front();
}

TEST_F(RegistryFormTest, ClearFromTheMenuMovesTheFocusEmptiesTheComboAndCloses) {
  for (const char* name : {"Gamma", "Alpha", "Beta"}) texts_->AddMember(name);
  TRegistryForm& form = Open(rkText);
  QAction* clear = form.Action(TRegistryCommand::Clear);
  ASSERT_TRUE(clear->isEnabled());
  form.MemberListBox->setFocus();
  // Setting the text from code leaves the focus in the list, so the first Clear starts from the
  // list with a filled find box.
  form.ComboBox1->setEditText("Al");
  clear->trigger();
  // An editable combo box may hand the focus to its inner line edit, so either widget counts.
  EXPECT_TRUE(form.focusWidget() == form.ComboBox1 || form.focusWidget() == form.ComboBox1->lineEdit());
  EXPECT_TRUE(form.ComboBox1->currentText().isEmpty());
  form.ComboBox1->setEditText("Beta");
  clear->trigger();
  EXPECT_TRUE(form.ComboBox1->currentText().isEmpty());
  EXPECT_TRUE(form.isVisible());
  // The focus is in the find box and the box is empty, so nothing is left to clear and the third
  // call closes the window.
  clear->trigger();
  EXPECT_FALSE(form.isVisible());
}

}  // namespace
}  // namespace kv
