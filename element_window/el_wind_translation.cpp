// Translations and phonetic transcriptions shown in place of the texts of
// components: on demand for all components, on a middle click, while the
// mouse is over a component, and transcribed progressively a batch of words
// at a time; and the "Translation" dialog in which a text and its
// translation are edited together.
#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>

#include "collection/database.h"
#include "element_window/component_tests.h"
#include "element_window/el_wind.h"
#include "element_window/text_document.h"
#include "element_window/transcription_walk.h"
#include "element_window/web.h"
#include "foundation/errors.h"
#include "foundation/message_bus.h"
#include "foundation/text_utils.h"
#include "platform/codepage.h"
#include "element_window/translation_editor.h"
#include "registries/phonetic_registries.h"
#include "registries/translation_registry.h"

namespace kv {

// Null when the collection has no phonetic registries or they are of another class; the callers
// here test for that before using the result.
TTwinRegistries* TElWind::PhoneticRegistries() {
  return dynamic_cast<TTwinRegistries*>(db_.Registries.PhoneticRegistries.get());
}

// Replaces what the component displays, not the text stored for it, so that RestoreOriginal can
// get the original back by reloading. Below presentation mode nothing happens, so that an
// alternate text does not land in an editor.
void TElWind::ShowAlternateText(int k, const std::string& utf8) {
  if (!ValidComponent(k) || GetComponentState(k) < emPresentation) return;
  // Translations and transcriptions share this one flag. Translate and Transliterate refuse a
  // component that has it, and TransliterateWord stops once it is gone.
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
      // The page takes markup, so plain text has to be escaped: a "<" in a translation would
      // otherwise be read as the start of a tag.
      if (TWeb* web = WebOf(k)) web->SetHTML(HtmlEscape(utf8, false));
      break;
    default: break;
  }
}

void TElWind::RestoreOriginal(int k) {
  if (!ValidComponent(k)) return;
  try {
    // Clearing the flag also ends a transcription still under way: its next queued step finds the
    // component no longer translated and closes its files.
    ComponentData->SetTranslated(k, false);
    ReloadComponent(k);
  } catch (const std::exception& e) {
    ShowExceptionError("Error reloading texts", e);
  }
}

// A translation is found by number: the translation of text member 12 is the name of member 12 in
// the translation registry. False means that the component was left as it was, so that
// MouseOverComponent asks for no timer.
bool TElWind::Translate(int k, bool forced) {
  try {
    if (!ValidComponent(k) || ComponentData->IsTranslated(k) || GetComponentState(k) < emPresentation) return false;
    const uint8_t type = GetType(k);
    if (type != ctText && type != ctSound && type != ctRTF) return false;
    IRegistry* translations = db_.GetRegistry(rkTranslation);
    if (!translations) return false;
    // A passing mouse leaves alone what the learner works on: a choice of a
    // multiple-choice test, a label of a drag-and-match exercise, a sound
    // that plays, records or seeks.
    if (!forced) {
      if (ComponentData->GetTestElement(k) != 0) return false;
      const TComponentTestState& tests = Tests().State();
      // Only the first LabelCount entries of DragLabels are searched; what lies behind them does
      // not count as a label.
      if (tests.DragMatchKind != TDragMatchKind::None &&
          std::count(tests.DragLabels.begin(), tests.DragLabels.begin() + tests.LabelCount, k) > 0)
        return false;
      if (type == ctSound && Viewers[k]) {
        if (IMediaPlayer* player = Viewers[k]->MediaPlayer()) {
          const TPlayerMode mode = player->Mode();
          if (mode == TPlayerMode::Playing || mode == TPlayerMode::Recording || mode == TPlayerMode::Seeking)
            return false;
        }
      }
    }
    // The translation registry can be shorter than the text registry. With 10 translations, text
    // member 12 has none, and asking for its name would reach past the end.
    int32_t member = ComponentData->GetTextMember(k);
    if (member <= 0 || member > translations->CountMemberRecords()) return false;
    std::string text;
    translations->GetMemberName(member, text);
    // "?" is what the Translation dialog shows for a missing translation, so a stored "?" counts
    // as none.
    if (text.empty() || text == "?") return false;
    ShowAlternateText(k, StoredToUtf8(text));
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot translate component", e);
    return false;
  }
}

// Switches each text component by itself: where some are translated and others not, the two groups
// change places. As the flag is shared, a transcribed text is restored here as well.
void TElWind::MITranslateClick() {
  for (int k = 1; k <= GetComponentNo(); ++k) {
    if (GetType(k) != ctText) continue;
    if (ComponentData->IsTranslated(k)) RestoreOriginal(k);
    else Translate(k, true);
  }
}

// A component showing a translation is first restored, not transcribed; it takes a second use of
// the command to transcribe it.
void TElWind::MITransliterateClick() {
  for (int k = 1; k <= GetComponentNo(); ++k) {
    const uint8_t type = GetType(k);
    if (type != ctText && type != ctSound && type != ctRTF && type != ctHTML) continue;
    if (ComponentData->IsTranslated(k)) RestoreOriginal(k);
    else Transliterate(k);
  }
}

// Prepares the component's entry and transcribes the first batch at once; the other batches follow
// through UM_TransliterateComponent. True therefore means that the work was started, not that the
// whole text is transcribed.
bool TElWind::Transliterate(int k) {
  try {
    TTwinRegistries* phonetic = PhoneticRegistries();
    // Components are counted from 1 and index Transliterations directly, so the list has to be
    // longer than k.
    if (!phonetic || !ValidComponent(k) || k >= int(Transliterations.size())) return false;
    const uint8_t type = GetType(k);
    if (type != ctText && type != ctSound && type != ctRTF && type != ctHTML) return false;
    if (ComponentData->IsTranslated(k) || GetComponentState(k) < emPresentation) return false;
    TTransliteration& t = Transliterations[k];
    t.Remaining = StoredToUtf8(GetComponentText(k));
    // Tags are taken out first, or their names would be transcribed like words of the text.
    if (type == ctHTML) {
      std::string plain;
      HtmlToUtf8Text(t.Remaining, plain);
      t.Remaining = plain;
    }
    ShowAlternateText(k, "");
    // The two flags stay in the entry between batches, because the files remain open until stop()
    // hands the same flags to CloseFiles.
    phonetic->OpenFiles(t.Opened1, t.Opened2);
    t.Output.clear();
    // Kept so that a batch message arriving after the window has moved on is not applied to a
    // component of the same number in another element.
    t.Element = ElementNo;
    TransliterateWord(k);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot transliterate component", e);
    return false;
  }
}

// Handles one batch and posts a message for the next instead of looping, so that the window can
// deal with other messages in between. Remaining holds what is still to be done and Output what
// has been transcribed so far; the work is over when Remaining is empty.
void TElWind::TransliterateWord(int k) {
  if (k <= 0 || k >= int(Transliterations.size())) return;
  TTransliteration& t = Transliterations[k];
  TTwinRegistries* phonetic = PhoneticRegistries();
  // Every ending of the walk goes through here. Resetting the flags keeps a second call from
  // closing the files again, and a null registry pair is tolerated because one of the endings is
  // that very case.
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
    // The walk runs on UTF-8 while the registries work in the stored encoding, so each word is
    // converted on the way in and its transcription on the way out.
    TranscribeStep(t.Remaining, t.Output, [&](const std::string& word) {
      return StoredToUtf8(phonetic->GetWordTranscription(Utf8ToStored(word)));
    });
    // The whole output so far is shown again, since ShowAlternateText replaces the text and does
    // not append to it.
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
    // The original has to be back before the editors are saved and the text is read; otherwise a
    // translation on the screen could be taken for the component's own text.
    if (ComponentData->IsTranslated(k)) RestoreOriginal(k);
    SaveEditors();
    const std::string transcription = phonetic->GetTextTranscription(GetComponentText(k));
    QGuiApplication::clipboard()->setText(AnsiToQString(transcription));
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot copy the transcription", e);
  }
  // Stands after the try block so that the cursor is also reset when the transcription failed.
  view_.SetBusyCursor(false);
}

bool TElWind::MiddleClick(int k) {
  try {
    if (!ValidComponent(k)) return false;
    const TCollectionSettings& s = db_.Settings;
    const TMiddleClickPlan plan = PlanMiddleClick(
        ComponentData->IsTranslated(k),
        {s.TranslationOnMouseMove, s.PhoneticOnMouseMove, s.TranslationOnMiddleClick, s.PhoneticOnMiddleClick});
    // Restoring comes first because Translate and Transliterate do nothing on a component whose
    // flag is still set. A plan may ask for both, which replaces one alternate text by another.
    if (plan.Restore) RestoreOriginal(k);
    switch (plan.Then) {
      case TMiddleClickAction::Transliterate: Transliterate(k); break;
      case TMiddleClickAction::Translate: Translate(k, true); break;
      case TMiddleClickAction::Restore:
      case TMiddleClickAction::Nothing: break;
    }
    // Tells whether the settings gave the click a meaning, not whether a text appeared: it is true
    // even if Translate found no translation.
    return plan.Restore || plan.Then != TMiddleClickAction::Nothing;
  } catch (const std::exception& e) {
    ShowExceptionError("Error processing middle button click", e);
    return false;
  }
}

// ---------------------------------------------------------------- on mouse move

void TElWind::MouseOverComponent(int k) {
  try {
    if (!Shown() || !ValidComponent(k) || GetComponentState(k) < emPresentation) return;
    const TCollectionSettings& s = db_.Settings;
    // Translation goes before transcription, and a component without a translation is not
    // transcribed instead. A sound falls through to the phonetic branch while
    // TranslateSoundsOnMouseMove is off.
    if (s.TranslationOnMouseMove && (GetType(k) != ctSound || s.TranslateSoundsOnMouseMove)) {
      // The timer is requested only by the call that changed the display. Further moves over the
      // same component find it translated, get false and post nothing.
      if (Translate(k, false)) PostUserMessage(TWindowId::ElementWindow, UM_StartUntranslateTimer, k, 0);
    } else if (s.PhoneticOnMouseMove) {
      if (Transliterate(k)) PostUserMessage(TWindowId::ElementWindow, UM_StartUntranslateTimer, k, 0);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot translate component", e);
  }
}

// Restores transcriptions too, as they carry the same flag. With forced the position of the mouse
// does not matter.
void TElWind::Untranslate(int k, bool forced) {
  if (k == 0 || !ValidComponent(k) || !ComponentData->IsTranslated(k)) return;
  // Still under the mouse: the translation stays, and is looked at again
  // when the timer next fires.
  if (forced || !view_.IsMouseOverComponent(k)) RestoreOriginal(k);
  else PostUserMessage(TWindowId::ElementWindow, UM_StartUntranslateTimer, k, 0);
}

void TElWind::UntranslateAll(bool forced) {
  try {
    // Stopped before the loop: a component still under the mouse asks for the timer again through
    // Untranslate.
    view_.SetUntranslateTimer(false);
    for (int k = 1; k <= GetComponentNo(); ++k) Untranslate(k, forced);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot untranslate a component", e);
  }
}

void TElWind::InstantTranslationClick() {
  TCollectionSettings& s = db_.Settings;
  s.TranslationOnMouseMove = !s.TranslationOnMouseMove;
  // The two mouse modes exclude each other. Switching one on switches the other off, while
  // switching it off leaves both off.
  if (s.TranslationOnMouseMove) s.PhoneticOnMouseMove = false;
  // Forced, so that a text shown under the old setting goes away even from the component under the
  // mouse.
  UntranslateAll(true);
}

void TElWind::InstantTranscriptionClick() {
  TCollectionSettings& s = db_.Settings;
  s.PhoneticOnMouseMove = !s.PhoneticOnMouseMove;
  if (s.PhoneticOnMouseMove) {
    // Only a warning: the mode is switched on all the same.
    if (SameTextAscii(s.PhoneticFontName, "System")) ShowInformation("Warning! Chose a True Type font for transcriptions");
    s.TranslationOnMouseMove = false;
  }
  UntranslateAll(true);
}

// ---------------------------------------------------------------- the Translation dialog

bool TElWind::OpenTranslationDialog(int k) {
  try {
    if (!db_.GetRegistry(rkTranslation)) return false;
    bool changed = false;
    LockDeactivation(true, changed);
    ShowTranslationDialog(k);
    UnlockDeactivation(changed);
    // True says that there is a translation registry. The dialog may still not have opened, for
    // instance on an empty text.
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot open translation dialog", e);
    return false;
  }
}

// Collects what the editor needs into a request that also names the component and element, by
// which SaveTranslation later recognizes them. Spelling components are accepted here although
// Translate passes them over.
void TElWind::ShowTranslationDialog(int k) {
  if (!ValidComponent(k) || GetComponentState(k) < emPresentation) return;
  const uint8_t type = GetType(k);
  if (type != ctText && type != ctSpell && type != ctSound && type != ctRTF) return;
  auto* translations = dynamic_cast<TRegistry*>(db_.GetRegistry(rkTranslation));
  if (!translations) return;
  if (ComponentData->IsTranslated(k)) RestoreOriginal(k);
  const std::string text = GetComponentText(k);
  if (TrimmedEqual(text, "")) {
    ShowInformation("Cannot translate empty strings");
    return;
  }
  TTranslationRequest r;
  r.Component = k;
  r.Element = ElementNo;
  r.Caption = CapitalizeFirst(LowerCaseAscii(db_.Settings.TranslationLanguage));
  r.Text = StoredToUtf8(text);
  // Without full access the dialog is still shown, but neither the component's text nor the
  // translation registry is touched.
  r.Editable = Access() == amFullAccess;
  // The text is registered as the component's own, and the translations
  // reach its position.
  if (r.Editable) SetComponentText(k, text);
  // Read after SetComponentText, which may have given the component another text member.
  const int32_t m = ComponentData->GetTextMember(k);
  if (r.Editable && m > 0) translations->FillUpToPosition(m);
  std::string translation;
  // Without full access the registry was not filled up, so the member can still lie beyond its
  // end; the dialog then shows "?".
  if (int32_t at = m; at > 0 && at <= translations->CountMemberRecords()) translations->GetMemberName(at, translation);
  r.Translation = translation.empty() ? "?" : StoredToUtf8(translation);
  GetTextFont(k, r.TextFont);
  r.TranslationFont = r.TextFont;
  db_.AssignTranslationFont(r.TranslationFont);
  r.BackColor = GetTextBackColor(k);
  r.Alignment = static_cast<uint8_t>(ComponentData->GetAlignment(k));
  view_.ShowTranslationEditor(r);
}

void TElWind::SaveTranslation(const TTranslationRequest& shown, const std::string& text, const std::string& translation) {
  // Access is asked again on saving; the Editable of the request dates from when the dialog
  // opened.
  if (Access() != amFullAccess) return;
  try {
    IRegistry* texts = db_.GetRegistry(rkText);
    if (!texts || !db_.GetRegistry(rkTranslation)) return;
    // The component is only linked while its element is still shown:
    // another element's component of that number is none of the dialog's.
    const bool same = Shown() && ElementNo == shown.Element && ValidComponent(shown.Component);
    const int32_t m = same ? ComponentData->GetTextMember(shown.Component) : 0;
    // With m = 0 the text and its translation are still stored, but no component is tied to them.
    const int32_t member = ReplaceTranslation(*texts, m, Utf8ToStored(text), Utf8ToStored(translation));
    if (!same || member <= 0) return;
    // The component may have to move to another text member, the one returned for the edited text.
    // It is reloaded only if the link succeeded.
    if (LinkComponentText(shown.Component, member, false)) ReloadComponent(shown.Component);
    SaveComponents();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot store the translation", e);
  }
}

}  // namespace kv
