// A collection on a real file system (a small ext4 image mounted through a
// loop device) whose medium refuses writes in the middle of a session: a
// file made immutable, and the medium full. The change meets the refusal
// from the kernel itself, not from the file layer's test hook: it stops
// there and says so once with the cause, and the next opening finds the
// collection sound. Runs as root where loop devices work, else skips.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "collection/consistency_check.h"
#include "collection/element_state.h"
#include "foundation/element_window_services.h"
#include "foundation/stepwise_change.h"
#include "platform/file_changes.h"
#include "testing/immutable_file.h"
#include "testing/scratch_collection.h"
#include "testing/simple_algorithm.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::TScratchCollection;

class TLearningWindow final : public TNoElementWindow {
 public:
  uint8_t LearningMode() override { return 1; }
};

// An ext4 image of a few megabytes, mounted for the test's life. Why it
// could not be made, when it could not.
class TExt4Image {
 public:
  explicit TExt4Image(const fs::path& folder) : image_(folder / "medium.img"), mount_(folder / "medium") {
    if (::geteuid() != 0) {
      why_ = "not root: mounting an image needs root";
      return;
    }
    if (::access("/dev/loop-control", R_OK | W_OK) != 0) {
      why_ = "no loop device here (/dev/loop-control)";
      return;
    }
    const std::string make = "truncate -s 16M '" + image_.string() + "' && mkfs.ext4 -q -F -m 0 '" +
                             image_.string() + "' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
      why_ = "mkfs.ext4 could not make an image";
      return;
    }
    fs::create_directories(mount_);
    const std::string mount = "mount -o loop '" + image_.string() + "' '" + mount_.string() + "' 2>/dev/null";
    if (std::system(mount.c_str()) != 0) {
      why_ = "the image could not be mounted through a loop device";
      return;
    }
    mounted_ = true;
  }
  ~TExt4Image() {
    if (mounted_) ::umount2(mount_.c_str(), MNT_DETACH);
  }
  TExt4Image(const TExt4Image&) = delete;
  TExt4Image& operator=(const TExt4Image&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }
  const fs::path& Path() const { return mount_; }

  // Fills what room is left with a file of its own; false when the medium
  // never said it was full.
  bool Fill() {
    const fs::path filler = mount_ / "filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::vector<char> chunk(64 * 1024, 'f');
    bool full = false;
    for (size_t size = chunk.size(); size >= 512 && !full;) {
      const ssize_t n = ::write(fd, chunk.data(), size);
      if (n < 0 && errno == ENOSPC) size /= 2;
      else if (n < 0) break;
      full = n < 0 && size < 512;
    }
    ::fsync(fd);
    ::close(fd);
    return full;
  }
  void Empty() { fs::remove(mount_ / "filler"); }

 private:
  fs::path image_;
  fs::path mount_;
  std::string why_;
  bool mounted_ = false;
};

class RefusingMedium : public ::testing::Test {
 public:
  void SetUp() override {
    if (!image_.Mounted()) GTEST_SKIP() << image_.Why();
    S.KnoPath = (image_.Path() / "scratch.Kno").string();
    ASSERT_TRUE(S.Open());
    for (int i = 0; i < 3; ++i) {
      const int32_t e = S.AddPendingElement(etItem, 1);
      ASSERT_TRUE(Db.CommitElement(e, 1, false));
      Memorized.push_back(e);
    }
    S.Close();
    S.Clock.AdvanceDays(2);
    S.Box.Clear();
    ASSERT_TRUE(S.Open());
    ASSERT_FALSE(Db.IsReadOnly());
  }

  // Told once, with the cause, and nothing more written in the session.
  void ExpectToldOnce(const std::string& cause) {
    ASSERT_EQ(S.Box.Texts().size(), 1u) << testing::JoinedLines(S.Box.Texts());
    ASSERT_EQ(S.Box.Errors().size(), 1u);
    EXPECT_NE(S.Box.Errors()[0].find(cause), std::string::npos) << S.Box.Errors()[0];
    EXPECT_NE(S.Box.Errors()[0].find(HalfChangeStopped), std::string::npos) << S.Box.Errors()[0];
    EXPECT_TRUE(Db.IsReadOnly());
  }

  // Closed without a word more; the next opening asks nothing (a question
  // fails the scripted box), says at most what it set right, and finds the
  // collection sound.
  void ExpectSoundAtTheNextOpening() {
    S.Box.Clear();
    S.Close();
    EXPECT_TRUE(S.Box.Texts().empty()) << "at the closing: " << testing::JoinedLines(S.Box.Texts());
    ASSERT_TRUE(S.Open());
    EXPECT_TRUE(S.Box.Errors().empty()) << testing::JoinedLines(S.Box.Errors());
    EXPECT_FALSE(Db.IsReadOnly());
    TConsistencyOptions options;
    options.Retention = false;
    EXPECT_EQ(CheckCollectionConsistency(Db, options), std::vector<std::string>{});
  }

  TTempFolder Folder;
  TExt4Image image_{Folder.Path()};
  TScratchCollection S;
  TDatabase& Db = S.Db;
  testing::TSimpleAlgorithm Algorithm;
  TLearningWindow Window;
  TSeamGuard<IElementWindowServices> windowGuard_{ElementWindowSeam, &Window};
  std::vector<int32_t> Memorized;
};

// Forget on a memorized item whose element records were made immutable
// (chattr +i) while the collection was open.
TEST_F(RefusingMedium, AFileMadeImmutableStopsTheChangeAtItsWrite) {
  {
    testing::TImmutableFile flag(Db.CollectionFile("info\\elinfo.dat"));
    ASSERT_TRUE(flag.Set());
    S.Box.Clear();
    Db.ResetElement(Memorized[0], 0);
    ExpectToldOnce("Operation not permitted");
    // A change tried after the stop writes nothing.
    const uint64_t written = FileChangesSoFar();
    Db.ResetElement(Memorized[1], 0);
    EXPECT_EQ(FileChangesSoFar(), written);
  }
  ExpectSoundAtTheNextOpening();
}

// New items added and memorized until the full medium refuses one: the
// first refusal is told once, with the full medium named.
TEST_F(RefusingMedium, AFullMediumStopsTheChangeAtItsFirstRefusedWrite) {
  ASSERT_TRUE(image_.Fill()) << "the medium never said it was full";
  S.Box.Clear();
  for (int i = 0; i < 2000 && S.Box.Texts().empty(); ++i) {
    const int32_t e = Db.AddNewElement(-1, 1, etItem, lmLastChild);
    if (e > 0) Db.CommitElement(e, 1, false);
  }
  ExpectToldOnce("No space left on device");
  image_.Empty();
  ExpectSoundAtTheNextOpening();
}

}  // namespace
}  // namespace kv
