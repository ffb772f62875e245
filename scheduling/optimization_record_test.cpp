/*
 * Checks the optimization record from its byte layout up to its file on disk. The first tests pin
 * field offsets, start values and the conversions between factors and categories on records in
 * memory. The lifecycle test then follows a working copy against the committed record, and the
 * fixture tests pass records through a real file in a temporary directory. Errors are collected by
 * a scripted message box, so the tests compare reported texts as well as results.
 */
#include "scheduling/optimization_record.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "scheduling/optimization_file.h"
#include "testing/optimization_fixture.h"
#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::TScriptedMessageBox;

// Fields are set through accessors with 1-based indices and read back from the raw bytes, so a
// change of packing or field order fails here even while the accessors still agree with each
// other.
TEST(OptimizationRecordTest, FieldsLieAtTheirFileOffsets) {
  TOptimizationRecord r;
  std::memset(&r, 0, sizeof r);
  r.SetOF(3, 4, 0x1234);
  r.SetRF(1, 2, 0x5678);
  r.SetCaseCount(20, 20, 60000);
  r.SetDFactor(5, 0x0A0B);
  r.SetRecalls(2, 3, 4, 7);
  r.SetRepetitions(2, 3, 4, 9);
  r.SetFirstGrade(3, 4.5);
  r.SetFIGradeCaseCount(30, 0x0102);
  unsigned char b[sizeof r];
  std::memcpy(b, &r, sizeof r);
  // Low byte first: 0x1234 must lie in the record as 34 12.
  auto u16 = [&](size_t off) { return static_cast<unsigned>(b[off] | b[off + 1] << 8); };
  EXPECT_EQ(u16(40 * 2 + 2 * 3), 0x1234u);
  EXPECT_EQ(u16(800 + 2), 0x5678u);
  EXPECT_EQ(u16(1600 + 40 * 19 + 2 * 19), 60000u);
  // D-Factors start at class 2, so class 5 is the fourth word of its table: 2400 + 2 * 3.
  EXPECT_EQ(u16(2400 + 2 * 3), 0x0A0Bu);
  // One byte per cell in 20 x 20 x 20 cells: index (2, 3, 4) gives 1 * 400 + 2 * 20 + 3 = 443 past
  // the start of the table.
  EXPECT_EQ(b[2476 + 400 + 40 + 3], 7);
  EXPECT_EQ(b[10476 + 400 + 40 + 3], 9);
  TReal48 grade;
  std::memcpy(grade.data(), b + 18476 + 12, 6);
  EXPECT_EQ(Real48ToDouble(grade), 4.5);
  EXPECT_EQ(u16(18816 + 58), 0x0102u);
  EXPECT_THROW(r.OF(0, 1), std::out_of_range);
  EXPECT_THROW(r.DFactor(1), std::out_of_range);
  EXPECT_THROW(r.FIGrade(31), std::out_of_range);
}

TEST(OptimizationRecordTest, NewRecordHoldsTheStartValues) {
  auto r = std::make_unique<TOptimizationRecord>();
  std::memset(r.get(), 0, sizeof *r);
  r->SetFIGrade(19, 2.5);  // classes beyond 18 are left as they are
  r->SetFIGradeCaseCount(19, 7);
  CreateOptimizationRecord(*r);

  // Factors and the first interval are stored in thousandths, so 1.2 reads as 1200.
  EXPECT_EQ(r->OF(1, 1), 2484);  // e^0.91 = 2.4843 days
  EXPECT_EQ(r->OF(1, 2), 1200);
  EXPECT_EQ(r->OF(20, 2), 6900);
  EXPECT_EQ(r->OF(20, 3), 4050);  // 1.2 + 5.7 / 2
  EXPECT_EQ(r->OF(2, 1), 2347);   // e^(0.91 - 0.057) = 2.3466
  EXPECT_EQ(r->OF(5, 11), 1320);  // 1.2 + 1.2 / 10
  EXPECT_EQ(std::memcmp(r->OFMatrix, r->RFactorMatrix, sizeof r->OFMatrix), 0);
  for (int c = 1; c <= 20; ++c) {
    EXPECT_EQ(r->CaseCount(c, 5), 0);
    const double af = 1.2 + 0.3 * (c - 1);
    // The upper clamp acts from class 17 on: A-Factor 6.0 gives 5.2 - e^-1.62 = 5.002, which is
    // held at 5.
    EXPECT_NEAR(r->FirstGrade(c), std::clamp(5.2 - std::exp(2.4 - 0.67 * af), 0.0, 5.0), 1e-9) << c;
    EXPECT_EQ(r->FirstGradeCaseCount(c), 1);
    if (c >= 2) {
      EXPECT_EQ(r->DFactor(c), 10000);
      EXPECT_EQ(r->DFactorCaseCount(c), 1);
    }
  }
  EXPECT_NEAR(r->FIGrade(1), 4.8, 1e-9);
  EXPECT_NEAR(r->FIGrade(9), 4.05, 1e-9);
  EXPECT_NEAR(r->FIGrade(18), 3.3, 1e-9);
  EXPECT_EQ(r->FIGradeCaseCount(18), 1);
  EXPECT_EQ(r->FIGrade(19), 2.5);
  EXPECT_EQ(r->FIGradeCaseCount(19), 7);
  // The memset above already zeroed these counts, so the loop shows that creating the record puts
  // nothing into the cells sampled.
  for (int n = 1; n <= 20; ++n) EXPECT_EQ(r->Repetitions(20, n, 20) + r->Recalls(1, n, 1), 0);
}

TEST(OptimizationRecordTest, Categories) {
  TScriptedMessageBox box;
  EXPECT_EQ(ItemAFactorCategory(1.5), 2);  // through the added 0.000001
  EXPECT_EQ(ItemAFactorCategory(0.5), 1);
  EXPECT_EQ(ItemAFactorCategory(50), 20);
  EXPECT_EQ(ItemAFactorCategory(3.0), 7);
  EXPECT_EQ(TopicAFactorCategory(1.01), 1);
  EXPECT_EQ(TopicAFactorCategory(0.5), 1);
  EXPECT_EQ(TopicAFactorCategory(9), 20);
  EXPECT_EQ(TopicAFactorCategory(1.01 + 27 / 2000.0), 4);  // (27)^(1/3) + 1
  // The flag 1 selects the item scale and 0 the topic scale. It comes first here but second in
  // CategoryToAFactor.
  EXPECT_EQ(AFactorToCategory(1, 1.5), 2);
  EXPECT_EQ(AFactorToCategory(0, 1.01), 1);
  EXPECT_DOUBLE_EQ(CategoryToAFactor(20, 1), 6.9);
  // A topic category stands for the middle of its span: category 1 runs from 1.01 to 1.0105 and
  // gives 1.01025.
  EXPECT_DOUBLE_EQ(CategoryToAFactor(1, 0), (1.01 + 1 / 2000.0 + 1.01) / 2);
  // Values outside the scale were moved to category 1 or 20 without a message; only the NAN cases
  // below report.
  EXPECT_TRUE(box.Errors().empty());

  // At repetition 1 the U-Factor is the category number itself, not a point on a scale.
  for (int c : {1, 7, 20}) EXPECT_EQ(UFactorFromCategory(c, 1, 13), 13);
  // Category 5 is A-Factor 2.4 (whole part 2): repetition 2 spans 1.1 .. 3.0.
  EXPECT_DOUBLE_EQ(UFactorFromCategory(5, 2, 1), 1.1);
  EXPECT_DOUBLE_EQ(UFactorFromCategory(5, 2, 20), 3.0);
  // Category 7 is A-Factor 3.0 exactly, so its top category reaches 1 + 3.
  EXPECT_DOUBLE_EQ(UFactorFromCategory(7, 4, 20), 4.0);
  EXPECT_EQ(UFactorCategory(5, 2, 0.5), 1);
  EXPECT_EQ(UFactorCategory(5, 2, 9), 20);
  EXPECT_EQ(UFactorCategory(5, 1, 3), 3);
  EXPECT_EQ(UFactorCategory(5, 2, 2.1), 11);  // round(1.0 / 1.9 * 19) + 1

  // NAN has no category, so a fixed one comes back (10 here, 1 for the U-Factor) and each call
  // reports one error.
  EXPECT_EQ(ItemAFactorCategory(NAN), 10);
  EXPECT_EQ(UFactorCategory(5, 2, NAN), 1);
  ASSERT_EQ(box.Errors().size(), 2u);
  EXPECT_EQ(box.Errors()[0].rfind("Cannot compute item A-Factor category", 0), 0u);
  EXPECT_EQ(box.Errors()[1], "Cannot compute U-Factor");
}

TEST(OptimizationRecordTest, CopiesAndDirtyFlagFollowTheLifecycle) {
  TScriptedMessageBox box;
  auto committed = testing::NewOptimizationRecord();
  TOptimizationState s;
  // Calls made before allocation report an error and return; they do not throw, unlike Working()
  // after the release below.
  s.FreeOptimizationRecord();
  s.UpdateOptimizationRecord();
  EXPECT_EQ(box.Errors(), (std::vector<std::string>{
                              "Optimization memory must be allocated before calling FreeOptimizationRecord",
                              "Cannot update optimization record"}));
  box.Clear();

  // The state edits its own copy but keeps the address of the committed record, so that record
  // must outlive it.
  s.AllocateOptimizationRecord(committed.get());
  ASSERT_TRUE(s.Allocated());
  EXPECT_EQ(std::memcmp(&s.Working(), committed.get(), sizeof *committed), 0);
  EXPECT_FALSE(s.Dirty());
  TOptimizationRecord other;
  // A second allocation is refused and the state stays bound to the first record.
  s.AllocateOptimizationRecord(&other);
  EXPECT_EQ(box.Errors(), std::vector<std::string>{"Optimization memory already allocated"});
  EXPECT_EQ(&s.Committed(), committed.get());

  s.Working().SetOF(4, 4, 1);
  s.SetDirty(true);
  s.SetTemporaryOptimizationRecord();  // a preview is thrown away
  EXPECT_FALSE(s.Dirty());
  EXPECT_EQ(committed->OF(4, 4), s.Working().OF(4, 4));
  s.Working().SetOF(4, 4, 1);
  s.SetDirty(true);
  // Updating is the only step here that carries an edit into the committed record; until then the
  // change to OF(4, 4) lives in the working copy.
  s.UpdateOptimizationRecord();
  EXPECT_FALSE(s.Dirty());
  EXPECT_EQ(committed->OF(4, 4), 1);
  s.FreeOptimizationRecord();
  EXPECT_FALSE(s.Allocated());
  EXPECT_THROW(s.Working(), std::logic_error);
}

class OptimizationFileTest : public ::testing::Test {
 protected:
  // The process id keeps parallel runs apart, and clearing first removes what an aborted run with
  // the same id left behind.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kv_optfile_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "info");
    file_ = dir_ / "info" / "kv8opt.dat";
  }
  void TearDown() override {
    std::error_code ec;
    // The error code overload is needed because some tests never create the file, and the throwing
    // one would fail on a missing path.
    fs::permissions(file_, fs::perms::owner_all, ec);
    fs::remove_all(dir_);
  }
  fs::path dir_, file_;
  TScriptedMessageBox box_;
};

TEST_F(OptimizationFileTest, MissingFileGetsStartValuesWrittenWhole) {
  TOptimizationRecord r;
  EXPECT_EQ(ReadOptimizationFile(file_, r, false).State, TOptimizationFileState::Missing);
  EXPECT_EQ(box_.Errors().at(0), "Cannot find optimization file\r\n" + file_.string());
  EXPECT_EQ(r.OF(1, 1), 2484);
  ASSERT_TRUE(fs::exists(file_));
  EXPECT_EQ(fs::file_size(file_), 18876u);
  TOptimizationRecord back;
  // The second read finds the file the first one wrote, so the state changes from Missing to Whole
  // and the bytes must match exactly.
  EXPECT_EQ(ReadOptimizationFile(file_, back, false).State, TOptimizationFileState::Whole);
  EXPECT_EQ(std::memcmp(&r, &back, sizeof r), 0);
}

TEST_F(OptimizationFileTest, WriteProtectedFileIsReadNotReplaced) {
  auto learned = testing::NewOptimizationRecord();
  learned->SetOF(6, 6, 4321);
  ASSERT_TRUE(WriteOptimizationFile(file_, *learned, false));
  // Without write permission the file must still count as present. If start values took its place,
  // OF(6, 6) would be 1.2 + 1.5 / 5, stored as 1500, and not 4321.
  fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  TOptimizationRecord r;
  EXPECT_EQ(ReadOptimizationFile(file_, r, false).State, TOptimizationFileState::Whole);
  EXPECT_EQ(r.OF(6, 6), 4321);
  EXPECT_TRUE(box_.Errors().empty());
}

TEST_F(OptimizationFileTest, ReadOnlyCollectionIsNeverWritten) {
  TOptimizationRecord r;
  EXPECT_EQ(ReadOptimizationFile(file_, r, true).State, TOptimizationFileState::Missing);
  EXPECT_EQ(r.OF(1, 1), 2484);  // start values in memory only
  EXPECT_FALSE(fs::exists(file_));
  // Skipping the write counts as success, so callers see no failure for a read-only collection.
  EXPECT_TRUE(WriteOptimizationFile(file_, r, true));
  EXPECT_FALSE(fs::exists(file_));
}

TEST_F(OptimizationFileTest, AFileOfAnotherSizeKeepsItsBytesOverStartValuesAndStaysAsItIs) {
  // 100 bytes cover only the first 50 words of the record. OF(1, 1) lies at offset 0 and comes
  // from the file; OF(20, 2) lies at 762 and keeps its start value.
  std::ofstream(file_, std::ios::binary) << std::string(100, '\x01');
  TOptimizationRecord r;
  const TOptimizationFileRead read = ReadOptimizationFile(file_, r, false);
  EXPECT_EQ(read.State, TOptimizationFileState::WrongSize);
  EXPECT_EQ(read.FileSize, 100);
  EXPECT_TRUE(box_.Errors().empty()) << "the collection reports it, knowing its format";
  EXPECT_EQ(r.OF(1, 1), 0x0101);   // read
  EXPECT_EQ(r.OF(20, 2), 6900);    // a start value
  EXPECT_EQ(fs::file_size(file_), 100u);
}

}  // namespace
}  // namespace kv
