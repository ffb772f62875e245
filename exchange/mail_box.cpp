/*
 * Reads mail stored on disk through one interface, whether it is a Maildir folder with a file for
 * each mail or a single mbox file. OpenMailbox looks at the path and picks the class. In a Maildir
 * everything rests on Identities: ReadAll reads the files it lists, Move accepts only names it
 * lists, and Trash ends in Move. No listing is kept between calls, so each call sees the disk as
 * it is then. An mbox is only read, and callers can ask CanMove before trying to move or trash a
 * mail.
 */
#include "exchange/mail_box.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace kv {

namespace {

// Throws instead of returning an empty text, so a file that cannot be opened is not taken for an
// empty mail. The Maildir skips such a file; for an mbox the exception reaches the caller.
std::string ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open " + file.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A mail file's place: "new/..." or "cur/...", its identity in the folder.
class TMaildir final : public IMailbox {
 public:
  explicit TMaildir(fs::path folder) : folder_(std::move(folder)) {}
  std::string Path() const override { return folder_.string(); }

  std::vector<std::string> Identities() override {
    std::vector<std::string> ids;
    for (const char* sub : {"new", "cur"}) {
      std::error_code ec;
      // With the error code a missing subfolder gives an empty range instead of an exception.
      for (const auto& entry : fs::directory_iterator(folder_ / sub, ec)) {
        // Hidden files are the mail program's own, not mails.
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.' || !entry.is_regular_file(ec)) continue;
        ids.push_back(std::string(sub) + "/" + name);
      }
    }
    // Directory order is not defined. Sorting here also settles the order of mails with equal
    // dates, because the stable sort in ReadAll leaves them in this order.
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  std::vector<TMailItem> ReadAll() override {
    std::vector<TMailItem> items;
    for (const std::string& id : Identities()) {
      TMailItem item;
      try {
        if (!ParseMailMessage(ReadWhole(folder_ / id), item)) continue;
      } catch (const std::exception&) {
        continue;  // gone or unreadable meanwhile: not listed
      }
      // Set after parsing, so the id is the place in the folder, which is what Move looks up.
      item.Id = id;
      items.push_back(std::move(item));
    }
    // Oldest first, as a mail program lists them.
    std::stable_sort(items.begin(), items.end(), [](const TMailItem& a, const TMailItem& b) { return a.Date < b.Date; });
    return items;
  }

  bool CanMove() const override { return true; }

  void Move(const std::string& id, const std::string& target) override {
    // Only identities this folder listed: a name from elsewhere never
    // reaches rename().
    const std::vector<std::string> ids = Identities();
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) throw std::runtime_error("No such mail: " + id);
    const fs::path to(target);
    // Both paths are resolved first, so links, ".." and other spellings of the import folder are
    // recognised too.
    if (fs::weakly_canonical(to) == fs::weakly_canonical(folder_)) throw std::runtime_error("The archive is the import folder");
    // rename() does not create folders, so the target is made a full Maildir beforehand.
    for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(to / sub);
    // The id brings its subfolder along: "cur/a" becomes "cur/a" in the target.
    const fs::path destination = to / id;
    // On POSIX systems rename() would silently replace a file of the same name.
    if (fs::exists(destination)) throw std::runtime_error("Already in the archive: " + destination.string());
    fs::rename(folder_ / id, destination);
  }

  // Maildir++: the subfolders of a mailbox are its hidden Maildirs (".Sent",
  // ".Trash"); a subfolder's trash is its root's.
  std::string TrashFolder() const override {
    fs::path folder = folder_;
    if (folder.filename().empty()) folder = folder.parent_path();  // "Mail/.Sent/"
    // With Mail a Maildir, "Mail/.Sent" gives "Mail/.Trash"; if Mail is none, .Sent counts as a
    // root itself and gives "Mail/.Sent/.Trash".
    const fs::path root =
        folder.filename().string().rfind('.', 0) == 0 && IsMaildir(folder.parent_path().string()) ? folder.parent_path()
                                                                                                  : folder;
    return (root / ".Trash").string();
  }

  void Trash(const std::string& id) override {
    const fs::path trash(TrashFolder());
    std::error_code ec;
    // Asked before Move, whose own check would report the folder as the archive.
    if (fs::weakly_canonical(trash, ec) == fs::weakly_canonical(folder_, ec))
      throw std::runtime_error("The mail is in the trash already: empty the trash in your mail program");
    // Must be found out before Move, which creates the folder.
    const bool made = !fs::exists(trash, ec);
    Move(id, trash.string());
    // A new Maildir++ folder carries the mark mail programs look for.
    if (made) std::ofstream(trash / "maildirfolder", std::ios::binary);
  }

 private:
  fs::path folder_;
};

class TMbox final : public IMailbox {
 public:
  explicit TMbox(fs::path file) : file_(std::move(file)) {}
  std::string Path() const override { return file_.string(); }
  std::vector<TMailItem> ReadAll() override { return ParseMbox(ReadWhole(file_)); }
  // Parses the whole file again; the ids come in the order of ReadAll and are not sorted.
  std::vector<std::string> Identities() override {
    std::vector<std::string> ids;
    for (const TMailItem& item : ReadAll()) ids.push_back(item.Id);
    return ids;
  }
  bool CanMove() const override { return false; }
  void Move(const std::string&, const std::string&) override { throw std::runtime_error(ReadOnlyMailboxText(Path())); }
  std::string TrashFolder() const override { return {}; }
  void Trash(const std::string&) override { throw std::runtime_error(ReadOnlyMailboxText(Path())); }

 private:
  fs::path file_;
};

}  // namespace

std::string ReadOnlyMailboxText(const std::string& path) {
  return "The mailbox " + path +
         " is an mbox file: it is read here and never changed, so its mail is neither moved nor deleted here.\r\n"
         "Move or delete the mail in your mail program, or import from a Maildir folder to do it here.";
}

// Both subfolders are required, tmp is not. A path that does not exist gives false, not an
// exception.
bool IsMaildir(const std::string& folder) {
  std::error_code ec;
  return fs::is_directory(fs::path(folder) / "cur", ec) && fs::is_directory(fs::path(folder) / "new", ec);
}

// On success error is left as it was, so the caller has to test the pointer, not the text.
std::unique_ptr<IMailbox> OpenMailbox(const std::string& path, std::string& error) {
  std::error_code ec;
  if (IsMaildir(path)) return std::make_unique<TMaildir>(path);
  if (fs::is_regular_file(path, ec)) return std::make_unique<TMbox>(path);
  error = fs::is_directory(path, ec) ? "Not a Maildir folder (no cur and new folders): " + path
                                     : "No mailbox at " + path;
  return nullptr;
}

}  // namespace kv
