// The registry window's rules without a window: the list keys, the Escape
// rules, the proposed export names and which commands each kind offers.
#include <gtest/gtest.h>

#include <tuple>

#include "registries/registry_window.h"

namespace kv {
namespace {

// Checks the new top row and current member as pure arithmetic on 1-based positions, with no list
// control involved.
TEST(RegistryListKeys, MoveTopAndCurrentAsTheTableSays) {
  // From and To hold the top member first and the current one second.
  struct TCase {
    TListKey Key;
    TListPlace From;
    int32_t Rows, Count;
    TListPlace To;
  };
  // A page is one row less than the list shows: with 10 rows, PageDown adds 9 to both numbers, so
  // 1,3 becomes 10,12 and the last row shown before is the first one after. End puts the top at
  // 100 - 10 + 3 = 93. From 95,98 a PageDown would give 104,107, and both are cut to the count of
  // 100. With 5 members End would give a top of -2, which is raised to 1.
  const TCase cases[] = {
      {TListKey::Home, {40, 45}, 10, 100, {1, 1}},
      // End leaves two empty rows below the last member.
      {TListKey::End, {1, 1}, 10, 100, {93, 100}},
      {TListKey::PageDown, {1, 3}, 10, 100, {10, 12}},
      {TListKey::PageUp, {20, 25}, 10, 100, {11, 16}},
      // Near the start the current index never falls below 1.
      {TListKey::PageUp, {2, 4}, 10, 100, {1, 1}},
      {TListKey::PageDown, {95, 98}, 10, 100, {100, 100}},
      // A list shorter than the rows keeps its top at the first member.
      {TListKey::End, {1, 1}, 10, 5, {1, 5}},
  };
  // The message names key and start, since the cases share one assertion.
  for (const TCase& c : cases)
    EXPECT_EQ(MoveByKey(c.Key, c.From, c.Rows, c.Count), c.To)
        << static_cast<int>(c.Key) << " from " << c.From.Top << "," << c.From.Current;
}

// Walks the focus inward to outward: from an editor or element list to the member list, from there
// to the combo, and only from the combo to closing.
TEST(RegistryEscape, MovesTheFocusBackBeforeItCloses) {
  using F = TEscapeFocus;
  using A = TEscapeAction;
  // The second argument differs between this case and the next, yet both go to the list, so it is
  // the focus that decides here.
  EXPECT_EQ(EscapeAction(F::ElementList, false, false), A::FocusList);
  EXPECT_EQ(EscapeAction(F::Editor, true, false), A::FocusList);
  EXPECT_EQ(EscapeAction(F::MemberList, false, false), A::EmptyAndFocusCombo);
  // In the combo the second argument decides: false empties it, true closes the window. Two
  // presses are thus needed to leave when text is still there.
  EXPECT_EQ(EscapeAction(F::Combo, false, false), A::EmptyCombo);
  EXPECT_EQ(EscapeAction(F::Combo, true, false), A::CloseWindow);
  EXPECT_EQ(EscapeAction(F::Other, true, false), A::FocusCombo);
}

// A title is free text, so whatever could split a path or end a name must be replaced before it
// reaches the file system.
TEST(RegistryExportName, NamesOneFileWhateverTheTitleHolds) {
  // The dot inside the title is replaced as well, which leaves the one before the extension as the
  // only dot.
  EXPECT_EQ(ExportFileName("Fig. 2: leaf", "jpg"), "Fig_ 2_ leaf.jpg");
  // Each of the six characters in "../../" becomes one underscore, so the name cannot climb out of
  // the chosen folder.
  EXPECT_EQ(ExportFileName("../../etc/passwd", "png"), "______etc_passwd.png");
  // Carriage return and line feed are replaced one by one, hence two underscores.
  EXPECT_EQ(ExportFileName("a\\b\r\nc", "htm"), "a_b__c.htm");
  // An empty title still gives a base name, so the result is never just an extension.
  EXPECT_EQ(ExportFileName("", "wav"), "_.wav");
}

// Subset 0 is the whole registry and is left out of the caption; a higher number is written
// between title and count.
TEST(RegistryCaption, ShowsSubsetAndCount) {
  EXPECT_EQ(RegistryCaption(RegistryKindTitle(rkText), 0, 12), "Text Registry (12 members)");
  EXPECT_EQ(RegistryCaption(RegistryKindTitle(rkImage), 2, 3), "Image registry Subset 2 (3 members)");
  EXPECT_EQ(RegistryKindTitle(rkTemplate), "Template registry");
}

// Titles of some kinds depend on facts about the collection, which are passed in so that no
// registry is needed.
TEST(RegistryCaption, TranslationShareAndPronunciationLanguage) {
  // The first number is the total and the second the part: 1 of 3 gives 33.33. Trailing zeros are
  // dropped, so 4 of 8 reads 50% and 1 of 40 reads 2.5%.
  struct TCase {
    TRegistryKind Kind;
    TRegistryTitleFacts Facts;
    const char* Title;
  } cases[] = {
      {rkTranslation, {3, 1, ""}, "Translation registry (33.33%)"},
      {rkTranslation, {8, 4, ""}, "Translation registry (50%)"},
      {rkTranslation, {40, 1, ""}, "Translation registry (2.5%)"},
      {rkTranslation, {0, 0, ""}, "Translation registry (0%)"},  // no texts: no division by zero
      {rkPhoneticWord, {0, 0, "Polish"}, "Phonetic Transcription for Polish"},
      {rkPhoneticTranscription, {0, 0, "Polish"}, "Phonetic Transcription for Polish"},
      {rkLexicon, {}, "Search"},
  };
  for (const TCase& c : cases) EXPECT_EQ(RegistryKindTitle(c.Kind, c.Facts), c.Title) << c.Title;
}

// Compares single points of the availability rule, mostly in pairs that differ in one input, so
// that a failure shows which condition moved.
TEST(RegistryCommandAvailability, FollowsKindAccessAndState) {
  using C = TRegistryCommand;
  // Only Enabled is compared in this table; Visible gets its own checks further down.
  struct TCase {
    C Command;
    TRegistryKind Kind;
    TAccessMode Access;
    int32_t Count;
    bool Linking;
    bool Enabled;
  };
  const TCase cases[] = {
      {C::Rename, rkText, amFullAccess, 3, false, true},
      {C::Rename, rkText, amReadOnly, 3, false, false},
      {C::Delete, rkImage, amLearnOnly, 3, false, false},
      {C::ExportFile, rkImage, amReadOnly, 3, false, true},
      {C::ExportFile, rkTemplate, amFullAccess, 3, false, false},
      {C::OverwriteFile, rkSound, amFullAccess, 3, false, true},
      {C::OverwriteFile, rkSound, amReadOnly, 3, false, false},
      {C::ViewElement, rkTemplate, amFullAccess, 3, false, false},
      {C::ViewElement, rkText, amFullAccess, 3, false, true},
      {C::Accept, rkText, amReadOnly, 3, true, true},
      {C::Accept, rkText, amFullAccess, 3, false, false},
      {C::RandomPick, rkText, amFullAccess, 1, false, false},
      {C::EditText, rkText, amFullAccess, 1, false, true},
      {C::EditText, rkText, amReadOnly, 1, false, false},  // its view takes no typing
      {C::EditText, rkImage, amFullAccess, 1, false, false},
      {C::Path, rkImage, amFullAccess, 1, false, true},
      {C::Path, rkText, amFullAccess, 1, false, false},
      {C::Find, rkText, amFullAccess, 3, false, true},
      {C::Find, rkText, amReadOnly, 3, false, false},  // it writes a subset file
      {C::FindFirst, rkText, amReadOnly, 3, false, true},
      {C::FindAndReplace, rkText, amLearnOnly, 3, false, false},
      {C::SortForFrequency, rkText, amLearnOnly, 3, false, true},
      {C::SortForFrequency, rkText, amReadOnly, 3, false, false},
      {C::SelectFormat, rkSound, amFullAccess, 3, false, false},
      {C::SelectFormat, rkImage, amFullAccess, 3, false, true},
      {C::Repair, rkText, amLearnOnly, 3, false, false},
      {C::PreviousSubset, rkText, amFullAccess, 3, false, false},  // subset 0
      {C::Add, rkCategory, amFullAccess, 1, false, true},
      {C::Add, rkTasklist, amLearnOnly, 1, false, false},
      {C::Add, rkPhoneticWord, amFullAccess, 1, false, true},
      {C::Add, rkTranslation, amFullAccess, 1, false, false},
      {C::Add, rkSound, amFullAccess, 1, false, true},  // imports files
      // Browsing writes a subset file: never in a read-only collection.
      {C::BrowseCurrent, rkImage, amLearnOnly, 3, false, true},
      {C::BrowseCurrent, rkImage, amReadOnly, 3, false, false},
      {C::BrowseAll, rkText, amFullAccess, 3, false, true},
      {C::BrowseAll, rkText, amFullAccess, 0, false, false},
      // The lexicon browses its words from the button, the pronunciations
      // not at all.
      {C::BrowseCurrent, rkLexicon, amFullAccess, 3, false, false},
      {C::Browse, rkLexicon, amFullAccess, 3, false, true},
      {C::Browse, rkPhoneticWord, amFullAccess, 3, false, false},
      {C::BrowseAll, rkPhoneticTranscription, amFullAccess, 3, false, false},
      {C::CopyPath, rkText, amReadOnly, 1, false, true},
      {C::CopyPath, rkImage, amReadOnly, 0, false, false},
      {C::ImportFiles, rkImage, amFullAccess, 0, false, true},
      {C::ImportFiles, rkImage, amLearnOnly, 3, false, false},
      {C::ImportFiles, rkScript, amFullAccess, 3, false, true},
      {C::ImportFiles, rkOLE, amFullAccess, 0, false, true},
      {C::ImportFiles, rkLexicon, amFullAccess, 0, false, true},  // the typed word
      {C::ImportFiles, rkLexicon, amLearnOnly, 3, false, false},
      {C::ImportFiles, rkText, amFullAccess, 3, false, false},
      {C::Insert, rkTemplate, amFullAccess, 3, false, true},  // says why not
      {C::Insert, rkImage, amLearnOnly, 3, false, false},
      {C::GenerateElements, rkOLE, amFullAccess, 3, false, true},
      {C::GenerateElements, rkFont, amFullAccess, 3, false, false},
      {C::GenerateElements, rkSound, amReadOnly, 3, false, false},
      {C::AddPredefinedTemplates, rkTemplate, amFullAccess, 3, false, true},
      {C::AddPredefinedTemplates, rkTemplate, amLearnOnly, 3, false, false},
  };
  for (const TCase& c : cases) {
    // The fields not listed keep their defaults: subset 0, no next subset, no translations and no
    // phonetic registries. Cases that need one of these are tested separately below.
    TRegistryCommandContext context{c.Kind, c.Access, c.Count, c.Linking};
    EXPECT_EQ(RegistryCommandState(c.Command, context).Enabled, c.Enabled)
        << RegistryCommandRow(c.Command).Caption << " kind " << int(c.Kind) << " access " << int(c.Access);
  }
  // Only the kind is given, so access is full and the count is 0; visibility must not depend on
  // either.
  EXPECT_FALSE(RegistryCommandState(C::AddPredefinedTemplates, {rkText}).Visible);
  EXPECT_FALSE(RegistryCommandState(C::SortForPriority, {rkText}).Visible);
  EXPECT_TRUE(RegistryCommandState(C::SortForPriority, {rkVideo}).Visible);
  // The chain: back from any subset above 0, on only where a subset file is above.
  TRegistryCommandContext inSubset{rkText, amLearnOnly, 3, false, 2, false};
  // Going back needs no file check, only a subset number above 0, here 2.
  EXPECT_TRUE(RegistryCommandState(C::PreviousSubset, inSubset).Enabled);
  EXPECT_FALSE(RegistryCommandState(C::NextSubset, inSubset).Enabled);
  EXPECT_FALSE(RegistryCommandState(C::DeleteSubset, inSubset).Enabled) << "needs full access";
  // Changes this one field, so the switch from disabled to enabled can come from nothing else.
  inSubset.NextSubsetExists = true;
  EXPECT_TRUE(RegistryCommandState(C::NextSubset, inSubset).Enabled);
  // The flag for an existing next file stays true, which shows that the upper limit alone turns
  // the command off.
  inSubset.Subset = 5;
  EXPECT_FALSE(RegistryCommandState(C::NextSubset, inSubset).Enabled);
  // The phonetic character needs the phonetic registries and a kind that
  // takes it.
  for (auto [kind, registries, enabled] : {std::tuple{rkPhoneticTranscription, true, true},
                                           std::tuple{rkLexicon, true, true}, std::tuple{rkPhoneticWord, false, false},
                                           std::tuple{rkText, true, false}}) {
    // Read-only access is used on purpose: inserting the character is not tied to write access, so
    // the enabled cases must hold here too.
    const TRegistryCommandContext context{.Kind = kind, .Access = amReadOnly, .Count = 1, .PhoneticRegistries = registries};
    EXPECT_EQ(RegistryCommandState(C::PhoneticChar, context).Enabled, enabled) << int(kind);
  }
  // The translation memo, and with it its command, where there is a
  // translation to show.
  for (auto [kind, translations, phonetic, offered] :
       {std::tuple{rkText, true, false, true}, std::tuple{rkText, false, true, false},
        std::tuple{rkTranslation, true, false, true}, std::tuple{rkLexicon, false, true, true},
        std::tuple{rkLexicon, true, false, false}, std::tuple{rkImage, true, true, false}}) {
    // Each kind is tried with the flag that is not its own, such as a text registry with only the
    // phonetic registries, to catch a rule that mixes the two.
    const TRegistryCommandContext context{
        .Kind = kind, .Access = amReadOnly, .Count = 1, .HasTranslations = translations, .PhoneticRegistries = phonetic};
    const TRegistryCommandState s = RegistryCommandState(C::EditTranslation, context);
    EXPECT_EQ(s.Visible, offered) << int(kind);
    // With one member the count condition is met, so Enabled must equal Visible, even with
    // read-only access.
    EXPECT_EQ(s.Enabled, offered) << int(kind);
  }
}

// No row stands in the table for later work: each is enabled in some window
// at some access and state.
TEST(RegistryCommandAvailability, EveryRowActsSomewhere) {
  // Runs over the table itself, so a new row is covered without any change here. A row whose
  // command has no case in the rule would stay disabled and fail.
  for (const TRegistryCommandRow& row : RegistryCommands()) {
    bool enabled = false;
    // Counting through the kinds relies on their values running without gaps from rkText to
    // rkTasklist. The search stops at the next kind once a state has enabled the row.
    for (int kind = rkText; kind <= rkTasklist && !enabled; ++kind)
      for (TAccessMode access : {amReadOnly, amLearnOnly, amFullAccess})
        for (int subset : {0, 2})
          for (bool flags : {false, true}) {
            // Three members satisfy RandomPick, which needs more than one. Subset 2 is there for
            // the commands that need a subset above 0, and also leaves room for a next one. One
            // flag drives linking, next subset, translations and phonetic registries together,
            // since no command needs one of them to be false.
            const TRegistryCommandContext c{static_cast<TRegistryKind>(kind), access, 3, flags, subset, flags, flags,
                                            flags};
            // Keeps an earlier success, so later states in the inner loops cannot undo it.
            enabled = enabled || RegistryCommandState(row.Id, c).Enabled;
          }
    EXPECT_TRUE(enabled) << row.Caption << " is disabled in every state";
  }
}

}  // namespace
}  // namespace kv
