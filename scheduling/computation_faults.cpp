/*
 * Gathers the causes of failed steps without repeats and shows them as one message, with a help
 * link when a cause has one.
 */
#include "scheduling/computation_faults.h"

#include "foundation/errors.h"

namespace kv {

void TComputationFaults::Add(std::string text, std::string helpUrl) {
  // Only the text is compared, so a repeat with another help page is dropped together with that
  // page.
  for (const TComputationFault& f : faults_)
    if (f.Text == text) return;
  faults_.push_back({std::move(text), std::move(helpUrl)});
}

void TComputationFaults::Report(const std::string& operation, bool headed) const {
  if (faults_.empty()) return;
  std::string text, url;
  if (faults_.size() == 1 && !headed) {
    text = faults_[0].Text;
  } else {
    text = operation;
    for (const TComputationFault& f : faults_) text += "\r\n" + f.Text;
  }
  // The first non-empty help page wins.
  for (const TComputationFault& f : faults_)
    if (url.empty()) url = f.HelpUrl;
  if (url.empty())
    ShowError(text);
  else
    ShowErrorWithLink(text, url);
}

}  // namespace kv
