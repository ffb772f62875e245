// The category wizard without its dialog: its pages, the name it proposes,
// the templates it takes, and the category it makes at the place chosen in
// the knowledge tree.
#include "contents/category_wizard.h"

#include <gtest/gtest.h>

#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/element_state.h"
#include "contents/contents_fixture.h"

namespace kv {
namespace {

class CategoryWizardTest : public ::testing::Test, public testing::TSmallTree {
 protected:
  // The view is set before the rebuild, so that the folding of the root at the end of RebuildTree
  // reaches it.
  CategoryWizardTest() {
    tree_.SetView(&view_);
    tree_.RebuildTree();
  }
  // The reference cast throws std::bad_cast when the registry lacks the interface, so a wrong
  // setup fails the test instead of giving a null pointer.
  ICategoryRegistry& Categories() { return dynamic_cast<ICategoryRegistry&>(*S.Db.Registries.CategoryRegistry); }
  TCategoryRecord Category(int32_t position) {
    TCategoryRecord r{};
    Categories().GetCategory(position, r);
    return r;
  }
  std::string MemberName(IRegistry& registry, int32_t position) {
    std::string name;
    registry.GetMemberName(position, name);
    return name;
  }
  testing::TQuietContentsView view_;
  testing::TShownElements elWind_;
  // Declared after elWind_ and so destroyed before it, which keeps the guard's pointer valid for
  // as long as the guard lives.
  TSeamGuard<IElementWindowServices> elWindGuard_{ElementWindowSeam, &elWind_};
  TContents tree_{S.Db};
};

TEST_F(CategoryWizardTest, PagesEnableTheirButtonsAndTheNameStartsAsTheChosenPlace) {
  using C = TCategoryWizardCommand;
  TCategoryWizard wizard(tree_, false);
  // The wizard holds the tree by reference, so a place selected after its construction still
  // counts.
  tree_.MakeVisible(Beta, true);
  const struct {
    TWizardPage Page;
    bool Back, Next, Finish;
  } pages[] = {{TWizardPage::Location, false, true, false},
               {TWizardPage::Name, true, true, false},
               {TWizardPage::Templates, true, false, true}};
  for (const auto& p : pages) {
    EXPECT_EQ(wizard.Page(), p.Page);
    EXPECT_EQ(wizard.Enabled(C::Back), p.Back);
    EXPECT_EQ(wizard.Enabled(C::Next), p.Next);
    EXPECT_EQ(wizard.Enabled(C::Finish), p.Finish);
    // The third call finds the wizard on the last page and changes nothing. The loop therefore
    // ends on Templates, and the two calls of Back below lead to Location.
    wizard.Next();
  }
  EXPECT_EQ(wizard.Name, "Beta");
  wizard.Back();
  wizard.Back();
  wizard.Name = "Mine";
  tree_.MakeVisible(Gamma, true);
  wizard.Next();
  EXPECT_EQ(wizard.Name, "Mine") << "a name given is kept";
}

TEST_F(CategoryWizardTest, TheTopicTemplateIsTheTaskTemplateOfANewTasklist) {
  for (bool tasklist : {false, true}) {
    TCategoryWizard wizard(tree_, tasklist);
    // Read before any change: without a tasklist the task template must keep the value copied from
    // the current category's record.
    const int32_t task = wizard.Record().TaskTemplate;
    wizard.SetTemplate(7, 19);
    wizard.SetTemplate(9, 20);
    EXPECT_EQ(+wizard.Record().ItemTemplate, 7);
    EXPECT_EQ(+wizard.Record().TopicTemplate, 9);
    EXPECT_EQ(+wizard.Record().TaskTemplate, tasklist ? 9 : task);
    EXPECT_THROW(wizard.SetTemplate(9, 21), std::logic_error);
  }
}

TEST_F(CategoryWizardTest, FinishMakesTheRootWhereTheTreeStands) {
  struct Case {
    const char* Name;
    // A pointer to member, because the element numbers belong to the fixture object and are known
    // only while a test runs; this->* reads the number.
    int32_t CategoryWizardTest::*Selected;  // null: the root
    bool Tasklist;
  } cases[] = {{"Physics", nullptr, false}, {"", &CategoryWizardTest::Beta, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const int32_t selected = c.Selected ? this->*c.Selected : 1;
    tree_.MakeVisible(selected, true);
    TCategoryWizard wizard(tree_, c.Tasklist);
    wizard.Name = c.Name;
    const int32_t category = wizard.Finish();
    ASSERT_NE(category, 0);
    const TCategoryRecord r = Category(category);
    const int32_t root = r.Root;
    // The unary plus hands EXPECT_EQ a copy of the value, where it would otherwise bind a
    // reference to the field of the record.
    EXPECT_EQ(+r.Hook, root);
    EXPECT_EQ(+r.Ordinal, 100);
    const std::string name = *c.Name ? c.Name : "New category";
    EXPECT_EQ(S.Db.GetTitleText(root), name);
    EXPECT_EQ(MemberName(*S.Db.Registries.CategoryRegistry, category), name);
    EXPECT_EQ(CurrentCategory, category);
    EXPECT_EQ(S.Db.GetCategory(root), category);
    if (selected == 1) {
      EXPECT_EQ(S.Db.GetParent(root), 1);
      EXPECT_EQ(S.Db.GetLastChild(1), root) << "the root's last child";
    } else {
      EXPECT_EQ(S.Db.GetParent(root), S.Db.GetParent(selected));
      EXPECT_EQ(S.Db.GetNextSibling(root), selected) << "just before the selected element";
    }
    EXPECT_EQ(elWind_.Current, root);
    int32_t tasklist = 0;
    // The tasklist must exist exactly when it was asked for. The two cases end with different
    // names, "Physics" and "New category", so one cannot answer for the other.
    EXPECT_EQ(S.Db.Registries.TasklistRegistry->FindMember(name, tasklist) && tasklist != 0, c.Tasklist);
  }
  EXPECT_TRUE(S.Box.Errors().empty());
}

TEST_F(CategoryWizardTest, FinishWithoutFullAccessMakesNothing) {
  TAccessModeGuard access(amLearnOnly);
  // Both counts are taken because Finish makes the topic before the category: a refusal that came
  // too late would leave one element more and no category.
  const int32_t count = S.Db.GetElementCount();
  const int32_t categories = S.Db.Registries.CategoryRegistry->IndexCount();
  TCategoryWizard wizard(tree_, true);
  EXPECT_EQ(wizard.Finish(), 0);
  EXPECT_EQ(S.Db.GetElementCount(), count);
  EXPECT_EQ(S.Db.Registries.CategoryRegistry->IndexCount(), categories);
  // The catch in Finish shows the refusal, and shows it once.
  EXPECT_EQ(S.Box.Errors().size(), 1u);
}

}  // namespace
}  // namespace kv
