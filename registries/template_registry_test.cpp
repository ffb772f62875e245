/*
 * Runs the template registry inside a scratch collection, with scripted answers to its questions.
 * The tests cover the predefined set, replacing a template under its name, and deletion when it is
 * completed, cancelled, stopped midway or refused. They check the registry member together with
 * the elements that use it, and where it matters the stored components or the use counts of the
 * members these name.
 */
#include "registries/template_registry.h"

#include <gtest/gtest.h>

#include "registries/registry_factory.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_progress.h"

namespace kv {
namespace {

// Member order matters: s_ takes the address of factory_, and host_ is taken from s_, so each must
// be declared after the one it depends on.
class TemplateRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(s_.Open()); }
  TTemplateRegistry& Templates() { return *dynamic_cast<TTemplateRegistry*>(s_.Db.GetRegistry(rkTemplate)); }
  std::string Name(int32_t p) {
    std::string name;
    Templates().GetMemberName(p, name);
    return name;
  }
  // The component count of a template's stored data.
  int Components(int32_t p) {
    // Reads the components back from the store through the member's slot, so a count above 0 shows
    // that the slot leads to real content.
    TComponentData data(host_);
    int32_t slot = Templates().GetMemberSlot(p);
    data.LoadComponentData(0, "", slot);
    return data.ComponentNo;
  }

  TRegistryFactory factory_;
  testing::TScratchCollection s_{0, &factory_};
  ICollectionView* host_ = &s_.Db.View();
};

TEST_F(TemplateRegistryTest, NewCollectionHoldsThePredefinedTemplatesInOrder) {
  TTemplateRegistry& templates = Templates();
  ASSERT_EQ(templates.CountMemberRecords(), 13);
  for (int n = 1; n <= 13; ++n) {
    EXPECT_EQ(Name(n), GetStandardTemplateName(n)) << n;
    int32_t p = n;
    EXPECT_EQ(templates.GetMemberFormat(p), 3) << n;
    EXPECT_GT(Components(n), 0) << n;
  }
  // Asking for number 8 again returns its position through the name lookup, and the record count
  // stays at 13.
  EXPECT_EQ(templates.AddPredefinedTemplate(8), 8) << "found, not added again";
  EXPECT_EQ(templates.CountMemberRecords(), 13);
  EXPECT_TRUE(s_.Box.Errors().empty()) << s_.Box.Errors().front();
}

// The second AddTemplate must replace the content and nothing else: the same position comes back
// and the element's use still counts as 1. The format does change, from etItem to 3, because the
// second call names no element.
TEST_F(TemplateRegistryTest, AddingUnderAnExistingNameKeepsPositionAndUsers) {
  TTemplateRegistry& templates = Templates();
  const int32_t item = s_.AddElement(etItem, 1, "an item");
  TComponentData two(host_);
  two.SetPredefinedTemplate(13);
  const int32_t mine = templates.AddTemplate("Mine", item, false, two);
  ASSERT_GT(mine, 0);
  int32_t p = mine;
  EXPECT_EQ(templates.GetMemberFormat(p), etItem);
  s_.Db.SetTemplate(item, mine);
  EXPECT_EQ(templates.GetUseCount(mine), 1);

  TComponentData one(host_);
  one.SetPredefinedTemplate(6);
  // The two layouts must differ in component count, or the later comparison could not tell new
  // content from old.
  ASSERT_NE(one.ComponentNo, two.ComponentNo);
  EXPECT_EQ(templates.AddTemplate("Mine", 0, false, one), mine);
  EXPECT_EQ(templates.GetUseCount(mine), 1);
  EXPECT_EQ(Components(mine), one.ComponentNo);
  p = mine;
  EXPECT_EQ(templates.GetMemberFormat(p), 3);
}

// Only the gap left by the deleted member is filled: the twelve others are found by name and
// skipped, which brings the index back to 13. The new position is looked up, not assumed to be 8.
TEST_F(TemplateRegistryTest, MissingPredefinedTemplatesAreAddedAlone) {
  TTemplateRegistry& templates = Templates();
  templates.DeleteMember(8, false);  // "Sound"
  EXPECT_TRUE(templates.IsMemberDeleted(8));
  templates.AddPredefinedTemplates();
  int32_t sound = 0;
  ASSERT_TRUE(templates.FindMember("Sound", sound));
  EXPECT_EQ(templates.IndexCount(), 13);
  EXPECT_GT(Components(sound), 0);
}

TEST_F(TemplateRegistryTest, DeletingATemplateDetachesOrImposesIt) {
  TTemplateRegistry& templates = Templates();
  const int32_t a = s_.AddElement(etItem, 1, "a"), b = s_.AddElement(etItem, 1, "b");
  s_.Db.SetTemplate(a, 13);
  s_.Db.SetTemplate(b, 11);
  s_.Box.Choose("D", "How to eliminate the template?");
  templates.DeleteMember(13, true);
  EXPECT_TRUE(templates.IsMemberDeleted(13));
  EXPECT_EQ(s_.Db.GetTemplate(a), 0) << "detached";
  EXPECT_EQ(templates.GetMemberSlot(13), -1);

  // The cancelled question makes DeleteMember return before any element is touched, so b keeps
  // template 11.
  s_.Box.Choose("");
  templates.DeleteMember(11, true);
  EXPECT_FALSE(templates.IsMemberDeleted(11)) << "cancelled";
  EXPECT_EQ(s_.Db.GetTemplate(b), 11);
}

// A stop halfway must leave a usable template. Of 160 elements 149 are detached before the stop,
// so the use count falls to 11 and the last element still has template 13. ReferencesRemoved then
// ends the deletion, and the slot stays valid.
TEST_F(TemplateRegistryTest, DeletingStoppedInTheProgressKeepsTheTemplate) {
  TTemplateRegistry& templates = Templates();
  std::vector<int32_t> users;
  for (int i = 0; i < 160; ++i) {
    users.push_back(s_.AddElement(etItem, 1, "e"));
    s_.Db.SetTemplate(users.back(), 13);
  }
  testing::TScriptedProgress progress;
  progress.CancelAfterPolls(0);  // the progress is polled every 150 elements
  s_.Box.Choose("D", "How to eliminate the template?");
  s_.Box.Clear();
  templates.DeleteMember(13, true);
  EXPECT_FALSE(templates.IsMemberDeleted(13));
  EXPECT_EQ(s_.Box.Informations(),
            std::vector<std::string>{"Deletion stopped\r\n" + templates.DescribeMember(13) +
                                     " stays for the elements that still use it"});
  EXPECT_EQ(s_.Db.GetTemplate(users.front()), 0) << "detached before the stop";
  EXPECT_EQ(s_.Db.GetTemplate(users.back()), 13) << "still uses it";
  EXPECT_EQ(templates.GetUseCount(13), 11);
  EXPECT_GE(templates.GetMemberSlot(13), 0);
}

// The access check has to come before the question, the detaching and the unregistering. Each of
// these would leave a trace that is checked here: a recorded choice, a changed template of the
// element, or a lower use count of the label.
TEST_F(TemplateRegistryTest, BelowFullAccessDeletingATemplateChangesNothing) {
  TTemplateRegistry& templates = Templates();
  IRegistry& texts = *s_.Db.GetRegistry(rkText);
  TComponentData labelled(host_);
  labelled.AddComponent(1, ctText);
  const int32_t label = texts.AddMember("Label");
  labelled.SetComponentText(1, label, false);
  // keepMembers is true here so that the stored template names the label and counts as its user;
  // with false the label would be cleared from the copy and its count would prove nothing.
  const int32_t t = templates.AddTemplate("Labelled", 0, true, labelled);
  ASSERT_GT(t, 0);
  const int32_t labelUses = texts.GetUseCount(label);
  ASSERT_GT(labelUses, 0) << "the template counts";
  const int32_t a = s_.AddElement(etItem, 1, "a");
  s_.Db.SetTemplate(a, t);
  const int32_t slot = templates.GetMemberSlot(t);
  for (TAccessMode access : {amLearnOnly, amReadOnly}) {
    SCOPED_TRACE(int(access));
    TAccessModeGuard guard(access);
    s_.Box.Clear();
    // One call without and one with confirmation, hence two equal errors in each access mode.
    for (bool confirm : {false, true}) templates.DeleteMember(t, confirm);
    EXPECT_TRUE(s_.Box.Choices().empty()) << "refused before it asks";
    EXPECT_EQ(s_.Box.Errors(), std::vector<std::string>(2, "Cannot delete a registry member: the collection is not "
                                                           "open with full access"));
    EXPECT_FALSE(templates.IsMemberDeleted(t));
    EXPECT_EQ(s_.Db.GetTemplate(a), t) << "neither imposed nor detached";
    EXPECT_EQ(templates.GetUseCount(t), 1);
    EXPECT_EQ(templates.GetMemberSlot(t), slot);
    EXPECT_EQ(texts.GetUseCount(label), labelUses) << "the template still counts as the label's user";
  }
}

}  // namespace
}  // namespace kv
