// Translations and phonetic transcriptions shown in place of the texts of
// components: on demand for all components, on a middle click, and
// transcribed progressively a batch of words at a time.
#include <QClipboard>
#include <QGuiApplication>

#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/text_document.h"
#include "element_window/transcription_walk.h"
#include "element_window/web.h"
#include "foundation/errors.h"
#include "foundation/message_bus.h"
#include "foundation/text_utils.h"
#include "platform/codepage.h"
#include "registries/phonetic_registries.h"

namespace kv {

TTwinRegistries* TElWind::PhoneticRegistries() {
  return dynamic_cast<TTwinRegistries*>(db_.Registries.PhoneticRegistries.get());
}

void TElWind::ShowAlternateText(int k, const std::string& utf8) {
  if (!ValidComponent(k) || GetComponentState(k) < emPresentation) return;
  ComponentData->SetTranslated(k, true);
  switch (GetType(k)) {
    case ctText:
    case ctSound:
      if (Viewers[k]) Viewers[k]->ShowText(utf8);
      break;
    case ctRTF:
      if (TTextDocument* control = TextControl(k)) control->SetPlainText(utf8);
      break;
    case ctHTML:
      if (TWeb* web = WebOf(k)) web->SetHTML(HtmlEscape(utf8, false));
      break;
    default: break;
  }
}

void TElWind::RestoreOriginal(int k) {
  if (!ValidComponent(k)) return;
  try {
    ComponentData->SetTranslated(k, false);
    ReloadComponent(k);
  } catch (const std::exception& e) {
    ShowExceptionError("Error reloading texts", e);
  }
}

bool TElWind::Translate(int k, bool forced) {
  try {
    if (!ValidComponent(k) || ComponentData->IsTranslated(k) || GetComponentState(k) < emPresentation) return false;
    const uint8_t type = GetType(k);
    if (type != ctText && type != ctSound && type != ctRTF) return false;
    IRegistry* translations = db_.GetRegistry(rkTranslation);
    if (!translations) return false;
    int32_t member = ComponentData->GetTextMember(k);
    if (member <= 0 || member > translations->CountMemberRecords()) return false;
    std::string text;
    translations->GetMemberName(member, text);
    if (text.empty() || text == "?") return false;
    ShowAlternateText(k, StoredToUtf8(text));
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot translate component", e);
    return false;
  }
}

void TElWind::MITranslateClick() {
  for (int k = 1; k <= GetComponentNo(); ++k) {
    if (GetType(k) != ctText) continue;
    if (ComponentData->IsTranslated(k)) RestoreOriginal(k);
    else Translate(k, true);
  }
}

void TElWind::MITransliterateClick() {
  for (int k = 1; k <= GetComponentNo(); ++k) {
    const uint8_t type = GetType(k);
    if (type != ctText && type != ctSound && type != ctRTF && type != ctHTML) continue;
    if (ComponentData->IsTranslated(k)) RestoreOriginal(k);
    else Transliterate(k);
  }
}

bool TElWind::Transliterate(int k) {
  try {
    TTwinRegistries* phonetic = PhoneticRegistries();
    if (!phonetic || !ValidComponent(k) || k >= int(Transliterations.size())) return false;
    const uint8_t type = GetType(k);
    if (type != ctText && type != ctSound && type != ctRTF && type != ctHTML) return false;
    if (ComponentData->IsTranslated(k) || GetComponentState(k) < emPresentation) return false;
    TTransliteration& t = Transliterations[k];
    t.Remaining = StoredToUtf8(GetComponentText(k));
    if (type == ctHTML) {
      std::string plain;
      HtmlToUtf8Text(t.Remaining, plain);
      t.Remaining = plain;
    }
    ShowAlternateText(k, "");
    phonetic->OpenFiles(t.Opened1, t.Opened2);
    t.Output.clear();
    t.Element = ElementNo;
    TransliterateWord(k);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot transliterate component", e);
    return false;
  }
}

void TElWind::TransliterateWord(int k) {
  if (k <= 0 || k >= int(Transliterations.size())) return;
  TTransliteration& t = Transliterations[k];
  TTwinRegistries* phonetic = PhoneticRegistries();
  auto stop = [&] {
    if (phonetic && (t.Opened1 || t.Opened2)) phonetic->CloseFiles(t.Opened1, t.Opened2);
    t.Opened1 = t.Opened2 = false;
    t.Remaining.clear();
    ++t.Steps;  // counted for the caller to see the walk ended
  };
  try {
    // Another element shown, or the component restored meanwhile: the
    // work ends here.
    if (!phonetic || t.Element != ElementNo || k > GetComponentNo() || !ComponentData->IsTranslated(k)) {
      stop();
      return;
    }
    TranscribeStep(t.Remaining, t.Output, [&](const std::string& word) {
      return StoredToUtf8(phonetic->GetWordTranscription(Utf8ToStored(word)));
    });
    ShowAlternateText(k, t.Output);
    ++t.Steps;
    if (!t.Remaining.empty()) PostUserMessage(TWindowId::ElementWindow, UM_TransliterateComponent, k, 0);
    else stop();
  } catch (const std::exception& e) {
    stop();
    ShowExceptionError("Cannot transliterate texts", e);
  }
}

void TElWind::MICopyTranscriptionClick() {
  TTwinRegistries* phonetic = PhoneticRegistries();
  if (!phonetic) {
    ShowError("No phonetic registries: choose a transcription language in the options");
    return;
  }
  if (!HasCurrentComponent()) return;
  const int k = CurrentComponent;
  view_.SetBusyCursor(true);
  try {
    if (ComponentData->IsTranslated(k)) RestoreOriginal(k);
    SaveEditors();
    const std::string transcription = phonetic->GetTextTranscription(GetComponentText(k));
    QGuiApplication::clipboard()->setText(AnsiToQString(transcription));
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot copy the transcription", e);
  }
  view_.SetBusyCursor(false);
}

bool TElWind::MiddleClick(int k) {
  try {
    if (!ValidComponent(k)) return false;
    const TCollectionSettings& s = db_.Settings;
    const TMiddleClickPlan plan = PlanMiddleClick(
        ComponentData->IsTranslated(k),
        {s.TranslationOnMouseMove, s.PhoneticOnMouseMove, s.TranslationOnMiddleClick, s.PhoneticOnMiddleClick});
    if (plan.Restore) RestoreOriginal(k);
    switch (plan.Then) {
      case TMiddleClickAction::Transliterate: Transliterate(k); break;
      case TMiddleClickAction::Translate: Translate(k, true); break;
      case TMiddleClickAction::Restore:
      case TMiddleClickAction::Nothing: break;
    }
    return plan.Restore || plan.Then != TMiddleClickAction::Nothing;
  } catch (const std::exception& e) {
    ShowExceptionError("Error processing middle button click", e);
    return false;
  }
}

}  // namespace kv
