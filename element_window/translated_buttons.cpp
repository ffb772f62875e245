/*
 * Pairs button commands with numbers of interface texts and builds the captions and the grade list
 * from them. Both functions build a new list at each call, so a caller has to ask again after the
 * translation is switched.
 */
#include "element_window/translated_buttons.h"

#include "foundation/interface_texts.h"
#include "foundation/shell_services.h"

namespace kv {

namespace {

struct TTranslatedButton {
  TElementCommand Command;
  int Text;  // the interface text's number
};

using C = TElementCommand;

// The order here is the order of the captions returned. Text 26 serves two commands.
constexpr TTranslatedButton Buttons[] = {
    {C::Contents, 9},           {C::SearchButton, 10},     {C::NextButton, 12},    {C::History, 13},
    {C::Learn, 19},             {C::AddNew, 20},           {C::Remember, 22},      {C::Reset, 23},
    {C::Dismiss, 24},           {C::ShowAnswer, 25},       {C::ShowAnswerCancel, 26},
    {C::GradeBright, 28},       {C::GradeGood, 29},        {C::GradePass, 30},     {C::GradeFail, 31},
    {C::GradeBad, 32},          {C::GradeNull, 33},        {C::CancelAtGrade, 26}, {C::StopLearning, 42},
    {C::NextRepetition, 27}};

// The range 28 to 33 matches the numbers of the six grade rows above, from GradeBright to
// GradeNull; renumbering one means changing the other.
constexpr int FirstGradeText = 28, GradeCount = 6;

}  // namespace

std::vector<TButtonCaption> TranslatedButtonCaptions() {
  const bool inUse = ShellSeam->TranslationInUse();
  std::vector<TButtonCaption> captions;
  for (const TTranslatedButton& b : Buttons)
    captions.push_back({b.Command, inUse ? ShellSeam->TranslatedText(b.Text) : CommandRow(b.Command).Caption});
  return captions;
}

std::vector<std::string> GradeListTexts() {
  std::vector<std::string> texts;
  for (int n = FirstGradeText; n < FirstGradeText + GradeCount; ++n) texts.push_back(InterfaceText(n));
  return texts;
}

}  // namespace kv
