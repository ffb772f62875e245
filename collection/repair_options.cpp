/*
 * Keeps the repair's check boxes apart from the options they stand for, with no widget involved.
 * Building a form writes the mode's presets into the shared RepairOptions and then sets the boxes
 * from them; clicks change only the boxes, and Ok copies the boxes back. ShowRepairOptions ties
 * this together by building the form from the open collection and handing it to whatever dialog
 * the seam holds.
 */
#include "collection/repair_options.h"

namespace kv {

namespace {
class TCancelledRepairDialog final : public IRepairOptionsDialog {
 public:
  // The form is left untouched and Ok is not called, so RepairOptions stays as the form's
  // constructor preset it.
  bool Execute(TRepairOptionsForm&) override { return false; }
};
TCancelledRepairDialog cancelled;
}  // namespace

TSeam<IRepairOptionsDialog> RepairOptionsDialogSeam(&cancelled);

// Rows stand in the order of TRepairBox, so a row's position equals its box's index.
const std::array<TRepairBoxRow, RepairBoxCount> RepairBoxRows = {{
    {TRepairBox::BasicCheckup, "BasicRecoveryButton", "&Basic checkup",
     "Recover element parameters and the learning process"},
    {TRepairBox::RebuildRegistries, "RecoverRegistriesButton", "&Rebuild registries",
     "Rebuild registries and compare them with the old registries (long lasting!)"},
    {TRepairBox::VerifyTasklists, "VerifyTasklistsButton", "Verify &tasklists", "Verify all tasklists"},
    {TRepairBox::VerifyFilespace, "CheckFilespaceButton", "Verify &filespace",
     "Check the integrity of filespace and its registry references"},
    {TRepairBox::RebuildLexicon, "RebuildLexiconButton", "Rebuild &lexicon",
     "Build a new lexicon from all texts in the collection"},
    {TRepairBox::VerifyTranslation, "RebuildTranslationButton", "Verify tra&nslation",
     "Rebuild the entire translation registry and looks for missing entries"},
    {TRepairBox::VerifyRepHistory, "VerifyRepHistButton", "Verify rep. &history", "Verify the history of repetitions"},
    {TRepairBox::MakeBackup, "Backup", "&Make a backup", "Create a quick collection backup before repair"},
}};

TRepairOptionsForm::TRepairOptionsForm(int mode, const TContext& context) : hasTranslation_(context.HasTranslation) {
  // The options are preset by mode; the backup keeps its value.
  TRepairOptions& o = RepairOptions;
  o.BasicCheckup = true;
  // Mode 1 turns on these four; with any other mode only the basic checkup is preset.
  o.RebuildLexicon = o.RebuildRegistries = o.VerifyTranslation = o.VerifyRepHistory = mode == 1;
  o.VerifyFilespace = o.VerifyTasklists = false;

  // The boxes as the form shows them.
  enabled_.fill(true);
  Set(TRepairBox::BasicCheckup, true);
  Set(TRepairBox::RebuildLexicon, o.RebuildLexicon);
  Set(TRepairBox::RebuildRegistries, o.RebuildRegistries);
  Set(TRepairBox::VerifyFilespace, o.VerifyFilespace);
  enabled_[Index(TRepairBox::VerifyTranslation)] = context.HasTranslation;
  // In mode 1 without a translation registry the option is preset true but its box stays clear,
  // and Ok then writes false.
  Set(TRepairBox::VerifyTranslation, context.HasTranslation && o.VerifyTranslation);
  Set(TRepairBox::VerifyTasklists, o.VerifyTasklists);
  Set(TRepairBox::VerifyRepHistory, o.VerifyRepHistory);
  // The box starts clear whatever the option holds, so OK without a click on it turns the backup
  // off.
  Set(TRepairBox::MakeBackup, false);
  cancelEnabled_ = !context.OlderStructure;
}

void TRepairOptionsForm::Toggle(TRepairBox box) {
  if (!Enabled(box)) return;
  Set(box, !Checked(box));
  // Without a translation registry the translation box must stay disabled, so the rebuild click
  // ends here.
  if (box != TRepairBox::RebuildRegistries || !hasTranslation_) return;
  // The translation registry is checked only as part of the rebuild.
  const bool rebuild = Checked(TRepairBox::RebuildRegistries);
  enabled_[Index(TRepairBox::VerifyTranslation)] = rebuild;
  // Checking the rebuild only enables the translation box; unchecking it also clears that box,
  // since Ok reads disabled boxes too.
  if (!rebuild) Set(TRepairBox::VerifyTranslation, false);
}

void TRepairOptionsForm::CheckAll() {
  // Going through Toggle lets the rebuild box enable the translation box; boxes already checked
  // are skipped because a toggle would clear them.
  for (TRepairBox b : {TRepairBox::BasicCheckup, TRepairBox::RebuildRegistries, TRepairBox::VerifyTasklists,
                       TRepairBox::VerifyFilespace})
    if (!Checked(b)) Toggle(b);
}

void TRepairOptionsForm::Ok() const {
  TRepairOptions& o = RepairOptions;
  o.BasicCheckup = Checked(TRepairBox::BasicCheckup);
  o.RebuildRegistries = Checked(TRepairBox::RebuildRegistries);
  o.VerifyTasklists = Checked(TRepairBox::VerifyTasklists);
  o.VerifyFilespace = Checked(TRepairBox::VerifyFilespace);
  o.RebuildLexicon = Checked(TRepairBox::RebuildLexicon);
  o.VerifyTranslation = Checked(TRepairBox::VerifyTranslation);
  o.VerifyRepHistory = Checked(TRepairBox::VerifyRepHistory);
  o.MakeBackup = Checked(TRepairBox::MakeBackup);
}

bool ShowRepairOptions(int mode) {
  TRepairOptionsForm::TContext context;
  // With no collection open the context keeps its defaults: no translation registry, and Cancel
  // enabled.
  if (Database != nullptr) {
    context.HasTranslation = Database->Registries.TranslationRegistry != nullptr;
    context.OlderStructure = Database->OlderStructure;
  }
  TRepairOptionsForm form(mode, context);
  return RepairOptionsDialogSeam->Execute(form);
}

}  // namespace kv
