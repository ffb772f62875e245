// The registry window's commands on members, driven through its keys,
// buttons and menu as a person drives them: browsing the users of a member
// or of the whole subset, the translation memo, the member's path on the
// clipboard, files imported as members and the predefined templates.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "foundation/element_window_services.h"
#include "foundation/flag_scope.h"
#include "foundation/shell_services.h"
#include "registries/object_registry.h"
#include "registries/phonetic_registries.h"
#include "registries/registry.h"
#include "registries/registry_dialogs.h"
#include "registries/registry_factory.h"
#include "registries/text_registry.h"
#include "registries/translation_registry.h"
#include "registries/ui/registry_form.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using C = TRegistryCommand;

std::vector<int32_t> ReadElements(const fs::path& file) {
  std::vector<int32_t> elements(fs::file_size(file) / sizeof(int32_t));
  std::ifstream in(file, std::ios::binary);
  in.read(reinterpret_cast<char*>(elements.data()), static_cast<std::streamsize>(fs::file_size(file)));
  return elements;
}

// The subset browser: what it was opened on, as the file then held it.
struct TBrowsed {
  fs::path File;
  std::string Caption;
  std::vector<int32_t> Elements;
};
class TRecordingBrowser final : public IRegistryDialogs {
 public:
  bool OpenElementBrowser(const std::string& file, const std::string& caption) override {
    Browsed.push_back({file, caption, ReadElements(file)});
    return true;
  }
  std::vector<TBrowsed> Browsed;
};

class RegistryMemberCommandsTest : public ::testing::Test {
 protected:
  RegistryMemberCommandsTest() : s_(0, &factory_) {}
  void SetUp() override {
    // The button panel shows above the basic level.
    UserLevel = ulProfessional;
    ASSERT_TRUE(s_.Open());
    texts_ = dynamic_cast<TTextRegistry*>(s_.Db.Registries.TextRegistry.get());
    ASSERT_NE(texts_, nullptr);
  }
  void TearDown() override {
    UserLevel = level_;
    CloseRegistryWindows();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  TRegistryForm& Open(TRegistryKind kind, int32_t at = 0) {
    EXPECT_TRUE(OpenRegistryWindow(kind, nullptr));
    TRegistryForm* form = RegistryWindow(kind);
    form->resize(760, 460);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    if (at != 0) form->Engine().GoToPosition(at);
    form->RefreshCommands();
    return *form;
  }
  static void Trigger(TRegistryForm& f, C id) {
    QAction* a = f.Action(id);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->isVisible() && a->isEnabled()) << RegistryCommandRow(id).Caption;
    a->trigger();
  }
  static void Grab(QWidget& w, const char* name) {
    w.grab().save(QString::fromStdString((fs::temp_directory_path() / name).string()));
  }
  fs::path SubsetsFile(const char* name) const {
    std::string folder;
    s_.Db.GetSubsetsFolder(folder);
    return fs::path(folder) / name;
  }
  TObjectRegistry& Images() { return *dynamic_cast<TObjectRegistry*>(s_.Db.Registries.ImageRegistry.get()); }
  int32_t AddPicture(const char* file, const char* name) {
    TFlagScope unattended(UnattendedRegistryAdd, true);
    return Images().AddObjectFileNoUser(Picture(file).string(), name);
  }
  fs::path Picture(const char* name, int size = 8) {
    const fs::path file = s_.Folder.Path() / name;
    QImage picture(size, size, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    EXPECT_TRUE(picture.save(QString::fromStdString(file.string())));
    return file;
  }

  const TUserLevel level_ = UserLevel;
  TRegistryFactory factory_;
  testing::TScratchCollection s_;
  TTextRegistry* texts_ = nullptr;
  TNoElementWindow element_;
  TSeamGuard<IElementWindowServices> elementGuard_{ElementWindowSeam, &element_};
  TRecordingBrowser browser_;
  TSeamGuard<IRegistryDialogs> browserGuard_{RegistryDialogsSeam, &browser_};
};

TEST_F(RegistryMemberCommandsTest, BrowseCurrentWritesTheUsersAndOpensTheBrowserOnThem) {
  const int32_t older = s_.AddElement(etTopic, 1, "Roots");
  const int32_t newer = s_.AddElement(etTopic, 1, "Leaves");
  int32_t used = texts_->AddItem("Chlorophyll", older);
  texts_->AddMemberUser(used, newer);
  // Each route to browsing: the key, the button panel's Browse, its key.
  struct TRoute {
    const char* Name;
    std::function<void(TRegistryForm&)> Fire;
  };
  const TRoute routes[] = {
      {"Ctrl+B", [](TRegistryForm& f) { QTest::keyClick(&f, Qt::Key_B, Qt::ControlModifier); }},
      {"Browse button", [](TRegistryForm& f) { QTest::mouseClick(f.findChild<QPushButton*>("BrowseButton"), Qt::LeftButton); }},
      {"Alt+B", [](TRegistryForm& f) { QTest::keyClick(&f, Qt::Key_B, Qt::AltModifier); }},
  };
  for (const TRoute& route : routes) {
    browser_.Browsed.clear();
    TRegistryForm& form = Open(rkText, used);
    const std::string caption = form.windowTitle().toStdString();
    route.Fire(form);
    ASSERT_EQ(browser_.Browsed.size(), 1u) << route.Name;
    EXPECT_EQ(browser_.Browsed[0].File, SubsetsFile("text.sub")) << route.Name;
    EXPECT_EQ(browser_.Browsed[0].Elements, (std::vector<int32_t>{older, newer})) << "oldest first";
    EXPECT_EQ(browser_.Browsed[0].Caption, "2 users of " + caption);
    EXPECT_EQ(RegistryWindow(rkText), nullptr) << route.Name << ": the registry window gives way to the browser";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // A member nobody uses opens nothing and leaves no file.
  const int32_t unused = texts_->AddMember("Xylem");
  TRegistryForm& form = Open(rkText, unused);
  browser_.Browsed.clear();
  s_.Box.Clear();
  QTest::keyClick(&form, Qt::Key_B, Qt::ControlModifier);
  EXPECT_TRUE(browser_.Browsed.empty());
  EXPECT_EQ(s_.Box.Informations(), std::vector<std::string>{"No elements found"});
  EXPECT_FALSE(fs::exists(SubsetsFile("text.sub")));
  EXPECT_EQ(RegistryWindow(rkText), &form);

  // Read-only: browsing would write the subset file, and is not offered.
  TAccessModeGuard readOnly(amReadOnly);
  form.RefreshCommands();
  EXPECT_FALSE(form.Action(C::BrowseCurrent)->isEnabled());
  EXPECT_FALSE(form.Action(C::BrowseAll)->isEnabled());
  QTest::keyClick(&form, Qt::Key_B, Qt::ControlModifier);
  EXPECT_TRUE(browser_.Browsed.empty());
}

TEST_F(RegistryMemberCommandsTest, AMemberWithMoreThan500UsersBrowsesOnlyTheListedOnesAndSaysSo) {
  const int32_t small = s_.AddElement(etTopic, 1, "Stem");
  int32_t few = texts_->AddItem("Cambium", small);
  // 600 users, of whom the first 499 are listed.
  const int32_t many = texts_->AddMember("Cell");
  std::vector<int32_t> listed;
  for (int32_t e = 1000; e < 1499; ++e) listed.push_back(e);
  texts_->SetMemberUsers(many, 600, listed, TLeftWithoutUsers::GoesAsItsKindLets);

  TRegistryForm& form = Open(rkText, many);
  s_.Box.Clear();
  QTest::keyClick(&form, Qt::Key_B, Qt::ControlModifier);
  ASSERT_EQ(browser_.Browsed.size(), 1u);
  EXPECT_EQ(browser_.Browsed[0].Elements.size(), 499u);
  EXPECT_EQ(browser_.Browsed[0].Caption.rfind("499 users of Text Registry", 0), 0u);
  EXPECT_EQ(s_.Box.Informations(), std::vector<std::string>{"Only first 500 will be displayed"});
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Browse all takes the users of the others; the member with too many
  // goes into the next subset instead.
  browser_.Browsed.clear();
  s_.Box.Clear();
  TRegistryForm& again = Open(rkText, few);
  QTest::keyClick(&again, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(browser_.Browsed.size(), 1u);
  EXPECT_EQ(browser_.Browsed[0].File, SubsetsFile("registry.sub"));
  EXPECT_EQ(browser_.Browsed[0].Elements, std::vector<int32_t>{small});
  EXPECT_EQ(browser_.Browsed[0].Caption.rfind("1 users of Text Registry (", 0), 0u) << browser_.Browsed[0].Caption;
  ASSERT_EQ(s_.Box.Informations().size(), 1u);
  EXPECT_EQ(s_.Box.Informations()[0].rfind("Some of members have more than 500 users", 0), 0u);
  EXPECT_EQ(texts_->SubsetCount(1), 1);
  EXPECT_EQ(RegistryWindow(rkText), nullptr);
}

TEST_F(RegistryMemberCommandsTest, TheTranslationMemoShowsAndStoresTheTranslationOfTheText) {
  s_.Db.Settings.TranslationLanguage = "German";
  s_.Db.CreateTranslationRegistry();
  ASSERT_NE(s_.Db.Registries.TranslationRegistry, nullptr);
  IRegistry& translations = *s_.Db.Registries.TranslationRegistry;
  const int32_t house = ReplaceTranslation(*texts_, 0, "house", "Haus");
  const int32_t tree = texts_->AddMember("tree");  // beyond the translations
  ASSERT_GT(tree, house);

  TRegistryForm& form = Open(rkText, house);
  ASSERT_NE(form.TranslationMemo, nullptr);
  EXPECT_EQ(form.TranslationMemo->toPlainText().toStdString(), "Haus");
  // Ctrl+T goes to the memo; what is typed there is the tree's translation
  // once another member is shown.
  form.Engine().GoToPosition(tree);
  EXPECT_TRUE(form.TranslationMemo->toPlainText().isEmpty());
  QTest::keyClick(&form, Qt::Key_T, Qt::ControlModifier);
  EXPECT_TRUE(form.TranslationMemo->hasFocus());
  QTest::keyClicks(form.TranslationMemo, "Baum");
  Grab(form, "registry_translation_memo.png");
  form.Engine().GoToPosition(house);
  std::string name;
  int32_t p = tree;
  translations.GetMemberName(p, name);
  EXPECT_EQ(name, "Baum");
  form.Engine().GoToPosition(tree);
  EXPECT_EQ(form.TranslationMemo->toPlainText().toStdString(), "Baum");

  // The translation window shows the text above its translation.
  TRegistryForm& translationForm = Open(rkTranslation, house);
  EXPECT_EQ(translationForm.Editor->toPlainText().toStdString(), "house");
  EXPECT_EQ(translationForm.TranslationMemo->toPlainText().toStdString(), "Haus");
  EXPECT_TRUE(translationForm.Action(C::EditTranslation)->isVisible());

  // Below full access the memo is read-only and nothing is stored.
  TAccessModeGuard learnOnly(amLearnOnly);
  form.activateWindow();
  form.Engine().GoToPosition(house);
  EXPECT_TRUE(form.TranslationMemo->isReadOnly());
}

// The lexicon's word: its texts' elements browsed from the Browse button,
// its transcription in the memo.
TEST_F(RegistryMemberCommandsTest, TheLexiconWindowBrowsesTheTextsOfAWordAndEditsItsTranscription) {
  auto twins = std::make_unique<TTwinRegistries>((s_.Folder.Path() / "program").string(), "English");
  TTwinRegistries& phonetic = *twins;
  s_.Db.Registries.PhoneticRegistries = std::move(twins);
  const int32_t element = s_.AddElement(etTopic, 1, "Sky");
  const int32_t text = texts_->AddItem("colour of the sky", element);
  // The word's user is the text that holds it.
  const int32_t word = s_.Db.Registries.LexiconRegistry->AddItem("colour", text);
  ASSERT_GT(word, 0);

  TRegistryForm& form = Open(rkLexicon, word);
  EXPECT_FALSE(form.Action(C::BrowseCurrent)->isEnabled()) << "the menu does not browse words";
  ASSERT_NE(form.TranslationMemo, nullptr);
  QTest::keyClick(&form, Qt::Key_T, Qt::ControlModifier);
  ASSERT_TRUE(form.TranslationMemo->hasFocus());
  form.TranslationMemo->selectAll();
  QTest::keyClicks(form.TranslationMemo, "kVl@");
  form.MemberListBox->setFocus();  // leaving the memo stores it
  int32_t stored = 0;
  ASSERT_TRUE(phonetic.WordRegistry().FindMember("colour", stored));
  EXPECT_EQ(phonetic.GetTranscriptionOf(stored), "kVl@");

  QTest::mouseClick(form.findChild<QPushButton*>("BrowseButton"), Qt::LeftButton);
  ASSERT_EQ(browser_.Browsed.size(), 1u);
  EXPECT_EQ(browser_.Browsed[0].File, SubsetsFile("lexicon.sub"));
  EXPECT_EQ(browser_.Browsed[0].Elements, std::vector<int32_t>{element});
  EXPECT_EQ(RegistryWindow(rkLexicon), nullptr);
}

TEST_F(RegistryMemberCommandsTest, CopyPathPutsTheMembersFileOnTheClipboard) {
  const int32_t leaf = AddPicture("leaf.png", "Leaf");
  ASSERT_GT(leaf, 0);
  std::string file;
  TMemberFileStatus status = mfsNone;
  int32_t p = leaf;
  Images().FindMemberFile(p, 2, file, false, status);
  ASSERT_EQ(status, mfsPresent);
  TRegistryForm& images = Open(rkImage, leaf);
  QApplication::clipboard()->clear();
  Trigger(images, C::CopyPath);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), file);

  // A plain text has no file: the clipboard keeps what it held.
  texts_->AddMember("Phloem");
  TRegistryForm& texts = Open(rkText);
  s_.Box.Clear();
  Trigger(texts, C::CopyPath);
  EXPECT_EQ(s_.Box.Informations(), std::vector<std::string>{"No file associated with the selected entry"});
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), file);
}

TEST_F(RegistryMemberCommandsTest, ImportFilesTakesEachFileIntoTheFilespaceAndRefusesBelowFullAccess) {
  AddPicture("first.png", "First");
  const fs::path folder = s_.Folder.Path() / "pictures";
  fs::create_directories(folder / "deep");
  const fs::path bark = Picture("pictures/bark.png", 12);
  const fs::path empty = folder / "empty.png";
  std::ofstream(empty).close();
  const fs::path twisted = folder / "deep" / ".." / "bark.png";  // the same file by a longer way
  TRegistryForm& form = Open(rkImage);
  const int32_t before = form.Engine().Count();
  testing::TScriptedFileDialogs dialogs;

  // Learn-only: the command is not offered, and its route through Add
  // refuses before any file is picked.
  {
    TAccessModeGuard learnOnly(amLearnOnly);
    form.RefreshCommands();
    EXPECT_FALSE(form.Action(C::ImportFiles)->isEnabled());
    s_.Box.Clear();
    form.Engine().Run(C::Add);
    form.Engine().Run(C::ImportFiles);
    EXPECT_TRUE(dialogs.Requests().empty());
    EXPECT_EQ(form.Engine().Count(), before);
  }

  form.RefreshCommands();
  s_.Box.Clear();
  dialogs.Accept(empty.string(), {empty.string()});
  Trigger(form, C::ImportFiles);
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_TRUE(dialogs.Requests()[0].MultiSelect);
  EXPECT_EQ(s_.Box.Informations(), std::vector<std::string>{"File is empty: " + empty.string()});
  EXPECT_EQ(form.Engine().Count(), before);
  // Several files go on past one that fails (its message goes into the
  // progress box's log).
  dialogs.Accept(bark.string(), {bark.string(), empty.string(), twisted.string()});
  Trigger(form, C::ImportFiles);
  EXPECT_EQ(form.Engine().Count(), before + 2) << "the empty file is refused, the others imported";
  // Each member's file is a copy of its own in the collection's filespace.
  const fs::path collection = fs::weakly_canonical(s_.Folder.Path());
  for (int32_t index = 1; index <= form.Engine().Count(); ++index) {
    int32_t position = form.Engine().PositionAt(index);
    std::string file;
    TMemberFileStatus status = mfsNone;
    Images().FindMemberFile(position, 2, file, false, status);
    ASSERT_EQ(status, mfsPresent);
    const fs::path stored = fs::weakly_canonical(file);
    EXPECT_EQ(stored.string().rfind(collection.string(), 0), 0u) << stored;
    EXPECT_NE(stored.parent_path(), fs::weakly_canonical(folder)) << stored;
  }
  EXPECT_TRUE(fs::exists(bark)) << "the picked file stays where it was";
  // The window shows the last file imported, named after the file, not its path.
  const std::string shown = form.Engine().TitleAt(form.Engine().Place().Current);
  EXPECT_NE(shown.find("bark"), std::string::npos) << shown;
  EXPECT_EQ(shown.find(folder.string()), std::string::npos) << shown;
  Grab(form, "registry_imported.png");
}

// Import files in the windows of scripts and OLE objects takes the picked
// files in; in the lexicon it adds the word typed into the find box. The
// registries start empty: their windows are where they are filled.
TEST_F(RegistryMemberCommandsTest, ImportFilesInTheScriptOleAndLexiconWindows) {
  testing::TScriptedFileDialogs dialogs;
  for (TRegistryKind kind : {rkScript, rkOLE, rkLexicon}) ASSERT_EQ(s_.Db.Registries.Get(kind)->IndexCount(), 0);
  struct Case {
    TRegistryKind kind;
    const char* file;
  };
  for (const Case& c : {Case{rkScript, "greet.scr"}, Case{rkOLE, "budget.ods"}}) {
    const fs::path file = s_.Folder.Path() / c.file;
    std::ofstream(file) << "a file of its own";
    TRegistryForm& form = Open(c.kind);
    const int32_t before = form.Engine().Count();
    dialogs.Accept(file.string(), {file.string()});
    Trigger(form, C::ImportFiles);
    EXPECT_EQ(form.Engine().Count(), before + 1) << c.file;
    const std::string shown = form.Engine().TitleAt(form.Engine().Place().Current);
    EXPECT_NE(shown.find(fs::path(c.file).stem().string()), std::string::npos) << shown;
    form.close();
  }
  TRegistryForm& lexicon = Open(rkLexicon);
  const int32_t before = lexicon.Engine().Count();
  lexicon.ComboBox1->setEditText({});
  Trigger(lexicon, C::ImportFiles);
  EXPECT_EQ(s_.Box.Informations().back(), "Cannot add empty items");
  QTest::keyClicks(lexicon.ComboBox1->lineEdit(), "zephyr");
  Trigger(lexicon, C::ImportFiles);
  ASSERT_EQ(lexicon.Engine().Count(), before + 1);
  EXPECT_EQ(lexicon.Engine().TitleAt(lexicon.Engine().Place().Current), "zephyr");
  EXPECT_TRUE(s_.Box.Errors().empty()) << testing::JoinedLines(s_.Box.Errors());
}

TEST_F(RegistryMemberCommandsTest, AddPredefinedTemplatesAddsOnlyTheMissingOnes) {
  auto& templates = *dynamic_cast<TRegistry*>(s_.Db.Registries.TemplateRegistry.get());
  std::map<std::string, int32_t> positions;
  for (int number = 1; number <= 13; ++number) {
    const std::string name = GetStandardTemplateName(number);
    ASSERT_TRUE(templates.FindMember(name, positions[name])) << name;
  }
  templates.DeleteMember(positions["Sound"], false);
  int32_t sound = 0;
  ASSERT_FALSE(templates.FindMember("Sound", sound));
  TRegistryForm& form = Open(rkTemplate);
  const int32_t before = form.Engine().Count();
  Trigger(form, C::AddPredefinedTemplates);
  EXPECT_EQ(form.Engine().Count(), before + 1);
  ASSERT_TRUE(templates.FindMember("Sound", sound));
  EXPECT_EQ(form.Engine().CurrentPosition(), form.Engine().PositionAt(1)) << "the list stays at its member";
  // The others stand as they stood: none was added twice.
  for (const auto& [name, position] : positions) {
    int32_t found = 0;
    EXPECT_TRUE(templates.FindMember(name, found) && (name == "Sound" || found == position)) << name;
  }

  // Templates make no components: Insert says so, Generate is not offered.
  EXPECT_FALSE(form.Action(C::GenerateElements)->isEnabled());
  s_.Box.Clear();
  QTest::mouseClick(form.findChild<QPushButton*>("InsertButton"), Qt::LeftButton);
  EXPECT_EQ(s_.Box.Informations(),
            std::vector<std::string>{"template registry members cannot be used to generate new elements"});
}

}  // namespace
}  // namespace kv
