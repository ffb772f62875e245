#pragma once
// A message box and file dialogs that answer everything by one rule, for
// tests that run commands without knowing what each will ask: every
// question is answered Cancel (or No), or Yes; every file pick is cancelled,
// or answered with a new file to save and a spare collection to open. They
// count what was asked and keep what was said.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/file_selection.h"
#include "foundation/message_box.h"
#include "foundation/seam.h"

namespace kv::testing {

enum class TAnswers { Cancel, Accept };

// Answers every question by the pass's rule and counts what was asked and
// said.
class TAnsweringBox final : public IMessageBox {
 public:
  TAnsweringBox() : guard_(MessageBoxSeam, this) {}
  TAnswers Rule = TAnswers::Cancel;
  int Questions = 0;
  std::vector<std::string> Messages;
  std::vector<std::string> Errors;

  TModalResult Show(const TMsgRequest& r) override {
    switch (r.Kind) {
      case TMsgKind::YesNo:
        ++Questions;
        return Rule == TAnswers::Accept ? mrYes : mrNo;
      case TMsgKind::YesNoCancel:
      case TMsgKind::YesNoCancelDefaultNo:
        ++Questions;
        return Rule == TAnswers::Accept ? mrYes : mrCancel;
      case TMsgKind::Error:
      case TMsgKind::ErrorLink:
      case TMsgKind::Fatal:
        Errors.push_back(r.Text);
        Messages.push_back(r.Text);
        return r.Kind == TMsgKind::Fatal ? mrYes : mrOk;
      case TMsgKind::Information:
      case TMsgKind::InformationAt:
      case TMsgKind::InformationLink: Messages.push_back(r.Text); return mrOk;
    }
    return mrNone;
  }
  TModalResult Confirm(const std::string&, unsigned buttons) override {
    ++Questions;
    if (Rule == TAnswers::Accept) return mrYes;
    return (buttons & cbCancel) ? mrCancel : mrNo;
  }
  void PlainMessage(const std::string& text) override { Messages.push_back(text); }
  bool InputQuery(const std::string&, const std::string&, std::string&) override {
    ++Questions;
    return Rule == TAnswers::Accept;
  }
  std::string SelectChoices(const TChoiceRequest& r) override {
    ++Questions;
    if (Rule == TAnswers::Cancel) return {};
    if (r.Kind == TChoiceKind::Choice) return r.Keys.empty() ? std::string() : r.Keys.front();
    std::string answer;  // the boxes as they were offered
    for (const std::string& k : r.Keys) answer += k;
    return answer;
  }

 private:
  TSeamGuard<IMessageBox> guard_;
};

// Cancels every file pick, or answers a save with a new file and the opening
// of a collection with a fresh copy of the test's collection.
class TAnsweringFiles final : public IFileDialogs {
 public:
  TAnsweringFiles() : guard_(FileDialogsSeam, this) {}
  TAnswers Rule = TAnswers::Cancel;
  int Requests = 0;
  std::filesystem::path Out;
  std::function<std::string()> SpareCollection;

  TFileBrowserResult BrowseFile(const TFileBrowserRequest& r) override {
    ++Requests;
    TFileBrowserResult result;
    if (Rule == TAnswers::Cancel) return result;
    if (!r.MustExist) {
      result.ResultFile = (Out / ("new" + std::to_string(Requests) + "." + r.DefaultExt)).string();
    } else if (r.FileKind == fkCollection) {
      result.ResultFile = SpareCollection();
    } else {
      return result;
    }
    result.Accepted = true;
    result.SelectedFiles = {result.ResultFile};
    return result;
  }
  bool SelectDirectory(const std::string&, std::string& folder) override {
    ++Requests;
    if (Rule == TAnswers::Cancel) return false;
    folder = Out.string();
    return true;
  }

 private:
  TSeamGuard<IFileDialogs> guard_;
};

}  // namespace kv::testing
