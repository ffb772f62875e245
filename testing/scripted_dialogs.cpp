/*
 * Stands in for the message box, the file dialogs and the message bus while a test runs. Each
 * object puts itself into its seam on construction and hands the seam back to the previous holder
 * on destruction, so nested objects must go in reverse order. A test queues answers first; the
 * code under test then calls the dialog, which records the request and takes the front answer of
 * the matching queue. A dialog that finds its queue empty fails the test and returns a cancelling
 * or empty result, so the caller can run on. The bus has no queue: it only keeps what was posted.
 */
#include "testing/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace kv::testing {

namespace {
bool IsQuestion(TMsgKind k) {
  // Fatal counts as a question, so showing one uses up a queued answer; kinds outside this list
  // leave the queue alone.
  return k == TMsgKind::YesNo || k == TMsgKind::YesNoCancel ||
         k == TMsgKind::YesNoCancelDefaultNo || k == TMsgKind::Fatal;
}
}  // namespace

// The scripted box installs itself for its lifetime, so a test needs only to
// declare one.
TScriptedMessageBox::TScriptedMessageBox() { previous_ = MessageBoxSeam.Install(this); }

TScriptedMessageBox::~TScriptedMessageBox() {
  // The seam is handed back before the leftovers are counted, so it is restored whether or not the
  // script was used up.
  MessageBoxSeam.Install(previous_);
  if (!answers_.empty())
    ADD_FAILURE() << answers_.size() << " scripted answer(s) were never asked for";
  if (!choiceAnswers_.empty())
    ADD_FAILURE() << choiceAnswers_.size() << " scripted choice(s) were never asked for";
}

void TScriptedMessageBox::Answer(TModalResult result, std::string mustContain) {
  answers_.push_back({result, std::move(mustContain)});
}

void TScriptedMessageBox::Input(std::string value, bool accept) {
  inputs_.push_back({std::move(value), accept});
}

void TScriptedMessageBox::Choose(std::string answer, std::string mustContain) {
  choiceAnswers_.push_back({std::move(answer), std::move(mustContain)});
}

std::vector<std::string> TScriptedMessageBox::Texts() const {
  std::vector<std::string> r;
  for (const auto& m : shown_) r.push_back(m.Text);
  return r;
}

std::vector<std::string> TScriptedMessageBox::Errors() const {
  std::vector<std::string> r;
  for (const auto& m : shown_)
    if (m.Kind == TMsgKind::Error || m.Kind == TMsgKind::ErrorLink) r.push_back(m.Text);
  return r;
}

std::vector<std::string> TScriptedMessageBox::Informations() const {
  std::vector<std::string> r;
  for (const auto& m : shown_)
    if (m.Kind == TMsgKind::Information || m.Kind == TMsgKind::InformationAt ||
        m.Kind == TMsgKind::InformationLink)
      r.push_back(m.Text);
  return r;
}

// Forgets only what was shown. Queued answers stay, and still have to be asked for before the box
// goes.
void TScriptedMessageBox::Clear() {
  shown_.clear();
  plain_.clear();
  presets_.clear();
  choices_.clear();
}

TModalResult TScriptedMessageBox::NextAnswer(const std::string& text) {
  if (answers_.empty()) {
    ADD_FAILURE() << "Unexpected question: " << text;
    return mrCancel;
  }
  TAnswer a = answers_.front();
  answers_.pop_front();
  // A wrong text fails the test but still uses up the answer and returns it, so later questions
  // keep their places. An answer queued with "Delete" and met by "Save changes?" is reported, then
  // given.
  if (!a.MustContain.empty() && text.find(a.MustContain) == std::string::npos)
    ADD_FAILURE() << "Question \"" << text << "\" was expected to contain \"" << a.MustContain << "\"";
  return a.Result;
}

TModalResult TScriptedMessageBox::Show(const TMsgRequest& r) {
  // Recorded before the answer is looked up, so an unexpected question is also among the shown
  // messages.
  shown_.push_back({r.Kind, r.Caption, r.Text, r.Url});
  if (IsQuestion(r.Kind)) return NextAnswer(r.Text);
  return mrNone;
}

TModalResult TScriptedMessageBox::Confirm(const std::string& text, unsigned) {
  // The buttons asked for are ignored: each confirmation is recorded as YesNoCancel.
  shown_.push_back({TMsgKind::YesNoCancel, "Confirm", text, {}});
  return NextAnswer(text);
}

void TScriptedMessageBox::PlainMessage(const std::string& text) { plain_.push_back(text); }

bool TScriptedMessageBox::InputQuery(const std::string& caption, const std::string& prompt,
                                     std::string& value) {
  // Recorded as Information, so the prompt also turns up in Informations().
  shown_.push_back({TMsgKind::Information, caption, prompt, {}});
  // Must come before the answer is written, since value carries the preset in and the reply out.
  presets_.push_back(value);
  if (inputs_.empty()) {
    ADD_FAILURE() << "Unexpected input box: " << caption << " / " << prompt;
    return false;
  }
  TInput in = inputs_.front();
  inputs_.pop_front();
  if (in.Accept) value = in.Value;
  return in.Accept;
}

std::string TScriptedMessageBox::SelectChoices(const TChoiceRequest& request) {
  choices_.push_back(request);
  if (choiceAnswers_.empty()) {
    ADD_FAILURE() << "Unexpected choice dialog: " << request.Message;
    return {};
  }
  TChoiceAnswer a = choiceAnswers_.front();
  choiceAnswers_.pop_front();
  if (!a.MustContain.empty() && request.Message.find(a.MustContain) == std::string::npos)
    ADD_FAILURE() << "Choice \"" << request.Message << "\" was expected to contain \"" << a.MustContain << "\"";
  return a.Answer;
}

TScriptedFileDialogs::TScriptedFileDialogs() { previous_ = FileDialogsSeam.Install(this); }

TScriptedFileDialogs::~TScriptedFileDialogs() {
  FileDialogsSeam.Install(previous_);
  if (!browses_.empty()) ADD_FAILURE() << browses_.size() << " scripted file pick(s) were never asked for";
  if (!folders_.empty()) ADD_FAILURE() << folders_.size() << " scripted folder pick(s) were never asked for";
}

void TScriptedFileDialogs::Accept(std::string file, std::vector<std::string> selected) {
  browses_.push_back({true, std::move(file), std::move(selected)});
}

// A cancel takes its own place in the queue, as a default result.
void TScriptedFileDialogs::CancelBrowser() { browses_.push_back({}); }

void TScriptedFileDialogs::Folder(std::string folder, bool accept) { folders_.emplace_back(std::move(folder), accept); }

TFileBrowserResult TScriptedFileDialogs::BrowseFile(const TFileBrowserRequest& request) {
  requests_.push_back(request);
  if (browses_.empty()) {
    ADD_FAILURE() << "Unexpected file browser for " << request.InitialFolder;
    return {};
  }
  TFileBrowserResult r = browses_.front();
  browses_.pop_front();
  return r;
}

bool TScriptedFileDialogs::SelectDirectory(const std::string& start, std::string& folder) {
  folderStarts_.push_back(start);
  if (folders_.empty()) {
    ADD_FAILURE() << "Unexpected folder dialog at " << start;
    return false;
  }
  auto [answer, accept] = folders_.front();
  folders_.pop_front();
  // On cancel the caller's folder keeps its value.
  if (accept) folder = answer;
  return accept;
}

TRecordingMessageBus::TRecordingMessageBus() { previous_ = MessageBusSeam.Install(this); }
TRecordingMessageBus::~TRecordingMessageBus() { MessageBusSeam.Install(previous_); }

void TRecordingMessageBus::Post(TWindowId target, TUserMessage message, int64_t wParam,
                                int64_t lParam) {
  posted_.push_back({target, message, wParam, lParam});
}

int TRecordingMessageBus::Withdraw(TWindowId target, TUserMessage message) {
  const size_t before = posted_.size();
  // Both target and message must match; the parameters play no part. With three posted and two
  // matching, one stays and 3 - 1 = 2 is returned.
  std::erase_if(posted_, [&](const TPostedMessage& p) { return p.Target == target && p.Message == message; });
  return static_cast<int>(before - posted_.size());
}

size_t TRecordingMessageBus::Count(TUserMessage message) const {
  size_t n = 0;
  for (const auto& p : posted_) n += p.Message == message;
  return n;
}

}  // namespace kv::testing
