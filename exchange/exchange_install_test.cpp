// The exchange services the collection and the foundation call through
// their seam: categories named by imported elements, and the error report.
#include <gtest/gtest.h>

#include "collection/database.h"
#include "collection/registry_services.h"
#include "exchange/exchange_install.h"
#include "foundation/exchange_services.h"
#include "registries/registry_factory.h"
#include "testing/recording_mail.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

using testing::TScratchCollection;

// Gives each test the real services in the seam and puts back what was there before, so tests do
// not affect one another.
class ExchangeServices : public ::testing::Test {
 protected:
  // The initializer runs before the body, so previous_ holds the earlier services and not the ones
  // installed here.
  ExchangeServices() : previous_(ExchangeSeam.Install(nullptr)) { InstallExchangeServices(); }
  ~ExchangeServices() override { ExchangeSeam.Install(previous_); }

 private:
  IExchangeServices* previous_;
};

// Element 1 holds europe, with france and spain below it, and asia, with japan below it.
// Integrating in that order first makes the category, then finds it, then forces its root upward.
TEST_F(ExchangeServices, ANamedCategoryIsMadeOnceAndItsRootFollowsItsElements) {
  TRegistryFactory registries;
  TScratchCollection s(0, &registries);
  ASSERT_TRUE(s.Open());
  // Catches the information messages, so the change of root can be checked without a dialog.
  testing::TScriptedMessageBox box;
  const int32_t europe = s.Db.AddNewElement(0, 1, etTopic, lmLastChild);
  const int32_t france = s.Db.AddNewElement(0, europe, etItem, lmLastChild);
  const int32_t spain = s.Db.AddNewElement(0, europe, etItem, lmLastChild);
  const int32_t asia = s.Db.AddNewElement(0, 1, etTopic, lmLastChild);
  const int32_t japan = s.Db.AddNewElement(0, asia, etItem, lmLastChild);

  EXPECT_EQ(ExchangeSeam->IntegrateCategory(france, "", europe, 0), 0);
  const int32_t geography = ExchangeSeam->IntegrateCategory(france, "Geography", europe, 0);
  ASSERT_GT(geography, 0);
  EXPECT_EQ(ExchangeSeam->IntegrateCategory(spain, "Geography", europe, 0), geography) << "found by its name";
  auto* categories = dynamic_cast<ICategoryRegistry*>(s.Db.Registries.CategoryRegistry.get());
  ASSERT_NE(categories, nullptr);
  TCategoryRecord record{};
  int32_t at = geography;
  categories->GetCategory(at, record);
  EXPECT_EQ(record.Root, europe);
  EXPECT_EQ(record.Hook, france) << "a hook of 0 is the element itself";
  // France and Spain both lie under the root europe, so nothing was moved and nothing announced.
  EXPECT_TRUE(box.Informations().empty());

  // An element outside the branch moves the root up to what holds both.
  EXPECT_EQ(ExchangeSeam->IntegrateCategory(japan, "Geography", asia, 0), geography);
  at = geography;
  categories->GetCategory(at, record);
  // Element 1 is the nearest element above both europe and japan; the hook becomes japan's parent,
  // not japan.
  EXPECT_EQ(record.Root, 1);
  EXPECT_EQ(record.Hook, asia);
  ASSERT_EQ(box.Informations().size(), 1u);
  EXPECT_EQ(box.Informations()[0].rfind("Category root for category \"Geography\" changed", 0), 0u);
  std::vector<int32_t> users;
  // The three elements are listed once each, including the one whose integration moved the root.
  categories->GetNoOfUser(geography, users, false);
  EXPECT_EQ(users, (std::vector<int32_t>{france, spain, japan}));
}

// Sends one report with an error text and one without, and reads the recorded mail runs back.
TEST_F(ExchangeServices, TheErrorReportIsComposedForTheUserToSend) {
  testing::TRecordingMail mail;
  ExchangeSeam->SendErrorReport("Disk full", "help@example.org");
  ExchangeSeam->SendErrorReport("", "");
  ASSERT_EQ(mail.Runs.size(), 2u);
  const std::vector<std::string>& first = mail.Runs[0];
  EXPECT_EQ(first.back(), "help@example.org");
  // Finds the argument after a named option. The loop stops one short of the end so that run[i +
  // 1] exists; a missing option gives an empty string.
  auto option = [](const std::vector<std::string>& run, const std::string& name) {
    for (size_t i = 0; i + 1 < run.size(); ++i)
      if (run[i] == name) return run[i + 1];
    return std::string();
  };
  EXPECT_EQ(option(first, "--subject"), "Kelvandor error: Disk full");
  // Just the start of the body is compared, because the system report that follows depends on the
  // machine.
  EXPECT_EQ(option(first, "--body").rfind("Kelvandor displayed this error while I was trying to ... [please explain]"
                                          "\r\n\r\n\"Disk full\"",
                                          0),
            0u);
  EXPECT_EQ(option(mail.Runs[1], "--subject"), "Kelvandor Report");
}

}  // namespace
}  // namespace kv
