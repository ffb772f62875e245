#include "foundation/ui/desktop_shell.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class TUrlCatcher : public QObject {
  Q_OBJECT
 public slots:
  void Open(const QUrl& url) { urls.push_back(url); }

 public:
  std::vector<QUrl> urls;
};

class DesktopShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QDesktopServices::setUrlHandler("file", &catcher_, "Open");
    InstallDesktopShell();
  }
  void TearDown() override {
    DesktopShellSeam.Install(nullptr);
    QDesktopServices::unsetUrlHandler("file");
    for (const char* v : {"VISUAL", "EDITOR"}) unsetenv(v);
  }
  std::string Put(const std::string& name, const std::string& content, mode_t mode = 0644) {
    std::string p = dir_ + "/" + name;
    std::ofstream(p, std::ios::binary) << content;
    chmod(p.c_str(), mode);
    return p;
  }
  // A program that writes its arguments, one a line, to the file `out`.
  std::string Recorder(const std::string& name, const std::string& out) {
    return Put(name, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + out + ".tmp'; mv '" + out + ".tmp' '" +
                         out + "'\n",
               0755);
  }
  static std::string WaitForFile(const std::string& path) {
    for (int i = 0; i < 500 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }

  TTempFolder folder_;
  std::string dir_ = folder_.Path().string();
  TUrlCatcher catcher_;
  testing::TScriptedMessageBox box_;
};

TEST_F(DesktopShellTest, OpenHandsTheDocumentToTheDesktop) {
  std::string doc = Put("Report.txt", "text");
  EXPECT_GT(ShellOpenFile(doc), 32);
  // a document with the execute bit is still a document
  std::string marked = Put("marked.txt", "#not a program\n", 0755);
  EXPECT_GT(ShellOpenDefault(marked), 32);
  ASSERT_EQ(catcher_.urls.size(), 2u);
  EXPECT_EQ(catcher_.urls[0], QUrl::fromLocalFile(QString::fromStdString(doc)));
  EXPECT_EQ(catcher_.urls[1], QUrl::fromLocalFile(QString::fromStdString(marked)));
  EXPECT_TRUE(box_.Errors().empty());
}

TEST_F(DesktopShellTest, MissingFileIsReported) {
  EXPECT_EQ(ShellOpenFile(dir_ + "/gone.txt"), SE_ERR_FNF);
  EXPECT_EQ(box_.Errors().size(), 1u);
  EXPECT_TRUE(catcher_.urls.empty());
}

TEST_F(DesktopShellTest, EditUsesTheUsersEditorWithTheFileAsOneArgument) {
  std::string out = dir_ + "/args";
  std::string editor = Recorder("my editor", out);
  std::string doc = Put("a b; c.txt", "x");
  setenv("VISUAL", ("\"" + editor + "\" --wait").c_str(), 1);
  EXPECT_GT(ShellEditFile(doc), 32);
  EXPECT_EQ(WaitForFile(out), "--wait\n" + doc + "\n");
  EXPECT_TRUE(catcher_.urls.empty());

  // without an editor the document is opened instead
  unsetenv("VISUAL");
  EXPECT_GT(ShellEditFile(doc), 32);
  ASSERT_EQ(catcher_.urls.size(), 1u);
}

TEST_F(DesktopShellTest, ProgramsStartWithTheirParametersAsArguments) {
  std::string out = dir_ + "/run";
  std::string program = Recorder("tool", out);
  EXPECT_GT(ShellExecuteFile(program, "one \"two words\" $(touch " + dir_ + "/pwned)", dir_, "Open"), 32);
  EXPECT_EQ(WaitForFile(out), "one\ntwo words\n$(touch\n" + dir_ + "/pwned)\n");
  EXPECT_FALSE(fs::exists(dir_ + "/pwned"));
}

}  // namespace
}  // namespace kv

#include "desktop_shell_test.moc"
