#pragma once
// The local mailboxes mail is imported from. A Maildir is a folder with
// cur/, new/ and tmp/: each mail one file, listed by its file name and moved
// to another Maildir by renaming it. A deleted mail goes to the trash of
// Maildir++, the ".Trash" folder of the mailbox's root, where mail programs
// show it and it can be taken back. An mbox is one file of mails, read
// only: its mails are listed by Message-ID and never moved nor deleted.
#include <memory>
#include <string>
#include <vector>

#include "exchange/mail_message.h"

namespace kv {

class IMailbox {
 public:
  virtual ~IMailbox() = default;
  // The folder or file the mailbox is.
  virtual std::string Path() const = 0;
  // Every mail now in the mailbox, parsed (mails that are no mail left out).
  virtual std::vector<TMailItem> ReadAll() = 0;
  // The identities of every mail file now in the mailbox, parsed or not:
  // what an archive decision compares.
  virtual std::vector<std::string> Identities() = 0;
  // Whether mails can be moved out of it.
  virtual bool CanMove() const = 0;
  // Moves the mail of that identity into the Maildir target (created when
  // missing). Throws with the cause when it cannot.
  virtual void Move(const std::string& id, const std::string& target) = 0;
  // The folder a deleted mail goes to ("" where mails cannot be moved).
  virtual std::string TrashFolder() const = 0;
  // Moves the mail of that identity to the trash. Throws with the cause.
  virtual void Trash(const std::string& id) = 0;
};

// Why mails of a read-only mailbox (an mbox file) are neither moved nor
// deleted here, and what to do instead.
std::string ReadOnlyMailboxText(const std::string& path);

// The mailbox at path: a Maildir folder or an mbox file; nullptr when it is
// neither (error says why).
std::unique_ptr<IMailbox> OpenMailbox(const std::string& path, std::string& error);

// True when the folder is a Maildir (has cur/ and new/).
bool IsMaildir(const std::string& folder);

}  // namespace kv
