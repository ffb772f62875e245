#pragma once
// Scripted stand-ins for the message box and the message bus. The box records
// every text it is shown and answers questions from a queue; a question that
// finds the queue empty fails the running test.
#include <deque>
#include <string>
#include <vector>

#include "foundation/file_selection.h"
#include "foundation/message_box.h"
#include "foundation/message_bus.h"

namespace kv::testing {

// Message texts one per line, for a failing expectation to show them all.
inline std::string JoinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

struct TShownMessage {
  TMsgKind Kind;
  std::string Caption;
  std::string Text;
  std::string Url;
};

class TScriptedMessageBox final : public IMessageBox {
 public:
  TScriptedMessageBox();
  ~TScriptedMessageBox() override;

  // Queue the answer to the next question (Show of a question or fatal kind,
  // Confirm). Each answer may name the text the question must contain.
  void Answer(TModalResult result, std::string mustContain = {});
  // Queue the text the next input box returns (nullopt-like: cancel = false).
  void Input(std::string value, bool accept = true);
  // The text each input box showed when it opened, in order.
  const std::vector<std::string>& InputPresets() const { return presets_; }
  // Queue the answer of the next choice dialog ("" = cancelled); it may name
  // the text its message must contain.
  void Choose(std::string answer, std::string mustContain = {});
  // Every choice dialog asked, in order.
  const std::vector<TChoiceRequest>& Choices() const { return choices_; }

  const std::vector<TShownMessage>& Shown() const { return shown_; }
  std::vector<std::string> Texts() const;
  std::vector<std::string> Errors() const;        // texts of error boxes
  std::vector<std::string> Informations() const;  // texts of information boxes
  const std::vector<std::string>& PlainMessages() const { return plain_; }
  void Clear();
  size_t PendingAnswers() const { return answers_.size(); }

  TModalResult Show(const TMsgRequest& request) override;
  TModalResult Confirm(const std::string& text, unsigned buttons) override;
  void PlainMessage(const std::string& text) override;
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  std::string SelectChoices(const TChoiceRequest& request) override;

 private:
  struct TAnswer {
    TModalResult Result;
    std::string MustContain;
  };
  struct TInput {
    std::string Value;
    bool Accept;
  };
  TModalResult NextAnswer(const std::string& text);

  std::deque<TAnswer> answers_;
  std::deque<TInput> inputs_;
  struct TChoiceAnswer {
    std::string Answer;
    std::string MustContain;
  };
  std::deque<TChoiceAnswer> choiceAnswers_;
  std::vector<TChoiceRequest> choices_;
  std::vector<TShownMessage> shown_;
  std::vector<std::string> plain_;
  std::vector<std::string> presets_;
  TSeam<IMessageBox>* installedOn_ = nullptr;
  IMessageBox* previous_ = nullptr;
};

// Scripted file browser and folder dialog: records every request and answers
// from queues; a dialog that finds its queue empty fails the running test.
class TScriptedFileDialogs final : public IFileDialogs {
 public:
  TScriptedFileDialogs();
  ~TScriptedFileDialogs() override;

  // The browser closes with OK on file (in multi-select mode: the typed
  // text file and the selected files).
  void Accept(std::string file, std::vector<std::string> selected = {});
  void CancelBrowser();
  // The folder dialog returns folder; accept = false cancels it.
  void Folder(std::string folder, bool accept = true);

  const std::vector<TFileBrowserRequest>& Requests() const { return requests_; }
  const std::vector<std::string>& FolderStarts() const { return folderStarts_; }

  TFileBrowserResult BrowseFile(const TFileBrowserRequest& request) override;
  bool SelectDirectory(const std::string& start, std::string& folder) override;

 private:
  std::deque<TFileBrowserResult> browses_;
  std::deque<std::pair<std::string, bool>> folders_;
  std::vector<TFileBrowserRequest> requests_;
  std::vector<std::string> folderStarts_;
  IFileDialogs* previous_;
};

struct TPostedMessage {
  TWindowId Target;
  TUserMessage Message;
  int64_t WParam;
  int64_t LParam;
};

// Records every posted window message; installs itself for its lifetime.
class TRecordingMessageBus final : public IMessageBus {
 public:
  TRecordingMessageBus();
  ~TRecordingMessageBus() override;
  void Post(TWindowId target, TUserMessage message, int64_t wParam, int64_t lParam) override;
  // Nothing is delivered here: a withdrawn message leaves the record.
  int Withdraw(TWindowId target, TUserMessage message) override;
  const std::vector<TPostedMessage>& Posted() const { return posted_; }
  size_t Count(TUserMessage message) const;
  void Clear() { posted_.clear(); }

 private:
  std::vector<TPostedMessage> posted_;
  IMessageBus* previous_;
};

}  // namespace kv::testing
