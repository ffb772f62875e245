// The spelling check of a text component: its words walked one by one, each
// word the dictionary does not know shown in the "Spelling" dialog with the
// dictionary's suggestions, and the chosen replacement put in its place.
#include <algorithm>
#include <map>

#include "element_window/el_wind.h"
#include "element_window/spell_checker.h"
#include "element_window/text_document.h"
#include "element_window/web.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "foundation/text_utils.h"

namespace kv {

void TElWind::MISpellCheckClick() {
  if (HasCurrentComponent()) SpellCheckComponent(CurrentComponent);
}

void TElWind::ReplaceSelectedText(int k, const std::string& utf8) {
  if (!ValidComponent(k) || !IsTextKind(k)) return;
  if (GetComponentState(k) != emEditing) SetComponentState(k, emEditing);
  TTextDocument* control = TextControl(k);
  if (!control) return;
  const uint8_t type = GetType(k);
  const int start = control->SelStart();
  if (type == ctHTML) {
    // The text goes in as text, never as markup of its own.
    if (TWeb* web = WebOf(k)) web->PasteHTML(HtmlEscape(utf8, false));
  } else {
    control->InsertText(utf8);
  }
  if (type == ctRTF || type == ctHTML) control->SetSelection(start, control->SelStart() - start);
}

void TElWind::SpellCheckComponent(int k) {
  if (!ValidComponent(k) || !IsTextKind(k) || Access() != amFullAccess) return;
  TSpellChecker checker(SpellDictionary.empty() ? TSpellChecker::DefaultDictionary() : SpellDictionary);
  if (!checker.Ready()) {
    ShowError("Cannot open the spelling dictionary\r\nInstall a Hunspell dictionary (hunspell-en-us)");
    return;
  }
  bool cancelled = false;
  try {
    SetComponentState(k, emEditing);
    TTextDocument* control = TextControl(k);
    if (!control) return;
    QString text = control->Document().toPlainText();
    int total = control->CharacterCount();
    TProgressBox progress(false);
    progress.Start("Spell-checking", total);
    progress.SetReportText("Connecting to the spelling checker");
    std::map<QString, std::string> changeAll;  // words changed wherever they come
    int p = -1, length = 0;
    for (;;) {
      progress.ShowDone(std::max(p, 0));
      if (progress.Break()) break;
      const int previous = p;
      const int from = std::max(p + length, 0);
      p = from;
      length = std::min(WordWithSeparatorLength(text, from), total - from);
      if (previous >= p) p = previous + 1;  // the walk always advances
      if (p >= total) break;
      const QString word = WordWithoutSeparators(text.mid(p, length));
      if (word.isEmpty()) continue;
      const std::string utf8 = word.toStdString();
      progress.SetReportText(utf8);
      if (checker.Check(utf8)) continue;
      std::string replacement;
      using A = IElementView::TSpellAnswer;
      A answer = A::Change;
      if (auto known = changeAll.find(word); known != changeAll.end()) {
        replacement = known->second;
      } else {
        control->SetSelection(p, int(word.size()));
        answer = view_.AskSpelling(utf8, checker.Suggest(utf8), replacement);
        if (answer == A::Cancel) {
          cancelled = true;
          break;
        }
        if (answer == A::ChangeAll && !replacement.empty()) changeAll[word] = replacement;
      }
      if (answer == A::Ignore || replacement.empty()) continue;
      // The word alone is replaced, never the separator after it.
      control->SetSelection(p, int(word.size()));
      ReplaceSelectedText(k, replacement);
      text = control->Document().toPlainText();
      total = control->CharacterCount();
      length += int(QString::fromStdString(replacement).size()) - int(word.size());
    }
    control->SetSelection(0, 0);
    progress.Finish();
  } catch (const std::exception& e) {
    ShowExceptionError("Error checking the spelling", e);
  }
  SetComponentState(k, emPresentation);
  if (!cancelled) ShowInformation("Spelling check complete");
}

}  // namespace kv
