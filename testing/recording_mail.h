#pragma once
// The mail program for tests, installed for its lifetime: records the
// argument list of each mail handed over and each mailto: address opened,
// and answers with Code (0: handed over; -1: no mail program installed).
#include <string>
#include <vector>

#include "foundation/mail.h"

namespace kv::testing {

class TRecordingMail final : public IMailLauncher {
 public:
  TRecordingMail() : guard_(MailLauncherSeam, this) {}
  int Run(const std::string& program, const std::vector<std::string>& arguments) override {
    Programs.push_back(program);
    Runs.push_back(arguments);
    return Code;
  }
  bool OpenMailto(const std::string& address) override {
    Mailtos.push_back(address);
    return MailtoOpens;
  }
  // The value after an option of the last run ("" when absent).
  std::string Option(const std::string& name) const {
    const std::vector<std::string>& a = Runs.back();
    for (size_t i = 0; i + 1 < a.size(); ++i)
      if (a[i] == name) return a[i + 1];
    return {};
  }
  std::vector<std::string> Attachments() const {
    std::vector<std::string> files;
    const std::vector<std::string>& a = Runs.back();
    for (size_t i = 0; i + 1 < a.size(); ++i)
      if (a[i] == "--attach") files.push_back(a[i + 1]);
    return files;
  }

  int Code = 0;
  bool MailtoOpens = true;
  std::vector<std::string> Programs;
  std::vector<std::vector<std::string>> Runs;
  std::vector<std::string> Mailtos;

 private:
  TSeamGuard<IMailLauncher> guard_;
};

}  // namespace kv::testing
