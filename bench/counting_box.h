#pragma once
// A message box that counts what a benchmark run reported and keeps the
// first text: a benchmark run must report nothing.
#include <cstdio>
#include <string>

#include "foundation/message_box.h"

namespace kv::bench {

class TCountingBox final : public IMessageBox {
 public:
  int Messages = 0;
  std::string First;
  TModalResult Show(const TMsgRequest& r) override {
    if (Messages++ == 0) First = r.Text;
    std::fprintf(stderr, "%s\n", r.Text.c_str());
    return mrNo;
  }
  TModalResult Confirm(const std::string& text, unsigned) override { return Show({TMsgKind::YesNo, "", text, {}}); }
  void PlainMessage(const std::string& text) override { Show({TMsgKind::Error, "", text, {}}); }
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
};

}  // namespace kv::bench
