/*
 * Turns the raw bytes of one mail, or of a whole mbox, into TMailItem values that hold no GMime
 * objects. Both parsers start GMime, normalise line ends and give each parsed message to
 * ReadMessage, which copies the headers and then walks the parts with CollectPart. The identity is
 * settled last, since it needs the Message-ID ReadMessage found or else a digest of the bytes.
 * Pointers borrowed from a message are used only while that message lives.
 */
#include "exchange/mail_message.h"

// GLib names a field "signals", which Qt's headers define as a word of
// their own when this file is compiled together with others.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include <map>
#include <mutex>

#include "foundation/text_utils.h"

namespace kv {

namespace {

// GMime must be initialised before its other calls. call_once lets several threads enter here: one
// does the work and the others wait until it is done.
void InitGMime() {
  static std::once_flag once;
  std::call_once(once, [] { g_mime_init(); });
}

// Holds one GObject reference and gives it back at scope end; null is allowed. Wrap only objects
// this code owns: a borrowed one, such as a part's content, would lose a reference its message
// still counts on. Copying is deleted because two holders would release the same reference twice.
template <class T>
struct TUnref {
  T* p;
  explicit TUnref(T* object) : p(object) {}
  ~TUnref() {
    if (p) g_object_unref(p);
  }
  TUnref(const TUnref&) = delete;
  TUnref& operator=(const TUnref&) = delete;
};

// Takes over a string GLib allocated: it is copied, then freed, so the caller must not touch text
// afterwards. Null gives an empty string, and g_free accepts null. Strings GMime keeps for itself
// go through Plain instead.
std::string Owned(char* text) {
  std::string s = text ? text : "";
  g_free(text);
  return s;
}

std::string Plain(const char* text) { return text ? text : ""; }

// Mail parsers expect LF; CRLF mails are read the same after this.
std::string WithLineFeeds(std::string_view bytes) {
  std::string s;
  s.reserve(bytes.size());
  // Only a CR directly before an LF goes; a lone CR stays, also as the last byte.
  for (size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) s += bytes[i];
  return s;
}

// An address group has no address of its own, so it gives an empty string, as null does.
std::string AddressOf(InternetAddress* address) {
  if (address && INTERNET_ADDRESS_IS_MAILBOX(address))
    return Plain(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
  return {};
}

InternetAddress* FirstAddress(InternetAddressList* list) {
  return list && internet_address_list_length(list) > 0 ? internet_address_list_get_address(list, 0) : nullptr;
}

// Writing the content wrapper to a stream undoes the transfer encoding, such as base64. The byte
// array belongs to the memory stream, so it is copied before the stream is released on return.
std::string PartBytes(GMimePart* part) {
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (!content) return {};
  TUnref<GMimeStream> stream(g_mime_stream_mem_new());
  g_mime_data_wrapper_write_to_stream(content, stream.p);
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.p));
  return bytes ? std::string(reinterpret_cast<const char*>(bytes->data), bytes->len) : std::string();
}

// GMime reads parts to a depth of its own; the deepest multipart it opens
// keeps the rest of the mail unread as its preamble, where its boundary
// still stands.
bool LeftOutBelow(GMimeMultipart* multipart) {
  if (g_mime_multipart_get_count(multipart) > 0) return false;
  const char* boundary = g_mime_multipart_get_boundary(multipart);
  const char* prologue = g_mime_multipart_get_prologue(multipart);
  return boundary && prologue && std::string_view(prologue).find("--" + std::string(boundary)) != std::string_view::npos;
}

void CollectPart(GMimeObject* parent, GMimeObject* object, gpointer data) {
  (void)parent;
  auto& item = *static_cast<TMailItem*>(data);
  if (GMIME_IS_MULTIPART(object)) {
    // Once set, the flag stays set for the whole mail, whatever later multiparts hold. The
    // children of a multipart arrive in calls of their own, so nothing else is done here.
    item.PartsLeftOut = item.PartsLeftOut || LeftOutBelow(GMIME_MULTIPART(object));
    return;
  }
  if (GMIME_IS_MESSAGE_PART(object)) {
    // A forwarded mail travels as an attachment of its own.
    GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
    if (!inner) return;
    TUnref<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, stream.p);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.p));
    const std::string subject = Plain(g_mime_message_get_subject(inner));
    item.Attachments.push_back({SafeAttachmentName((subject.empty() ? "message" : subject) + ".eml"),
                                bytes ? std::string(reinterpret_cast<const char*>(bytes->data), bytes->len)
                                      : std::string()});
    return;
  }
  if (!GMIME_IS_PART(object)) return;
  GMimePart* part = GMIME_PART(object);
  const char* file = g_mime_part_get_filename(part);
  GMimeContentType* type = g_mime_object_get_content_type(object);
  const bool text = type && g_mime_content_type_is_type(type, "text", "*");
  const bool html = type && g_mime_content_type_is_type(type, "text", "html");
  // A body is text that has neither a file name nor an attachment disposition. Text other than
  // HTML counts as plain; a named text/plain part becomes an attachment.
  if (!file && !g_mime_part_is_attachment(part) && text && GMIME_IS_TEXT_PART(object)) {
    std::string& body = html ? item.HtmlBody : item.PlainBody;
    // The first body of a kind is the mail's; later ones are alternatives
    // of attached mails or signatures.
    if (body.empty()) body = Owned(g_mime_text_part_get_text(GMIME_TEXT_PART(object)));
    return;
  }
  std::string name = Plain(file);
  // An unnamed image/png part becomes "attachment.png".
  if (name.empty() && type) name = std::string("attachment.") + Plain(g_mime_content_type_get_media_subtype(type));
  item.Attachments.push_back({SafeAttachmentName(name), PartBytes(part)});
}

void ReadMessage(GMimeMessage* message, TMailItem& item) {
  item.MessageId = Plain(g_mime_message_get_message_id(message));
  item.Subject = Plain(g_mime_message_get_subject(message));
  // Without a From header the sender's name and address stay empty, and the reply address below
  // may then be empty too.
  if (InternetAddress* from = FirstAddress(g_mime_message_get_from(message))) {
    item.SenderAddress = AddressOf(from);
    item.SenderName = Plain(internet_address_get_name(from));
    if (item.SenderName.empty()) item.SenderName = item.SenderAddress;
  }
  item.ReplyAddress = AddressOf(FirstAddress(g_mime_message_get_reply_to(message)));
  if (item.ReplyAddress.empty()) item.ReplyAddress = item.SenderAddress;
  InternetAddressList* to = g_mime_message_get_to(message);
  if (to) item.Recipients = Owned(internet_address_list_to_string(to, nullptr, FALSE));
  item.FirstRecipient = AddressOf(FirstAddress(to));
  if (GDateTime* date = g_mime_message_get_date(message)) item.Date = g_date_time_to_unix(date);
  if (GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(message))) {
    const int count = g_mime_header_list_get_count(headers);
    for (int i = 0; i < count; ++i)
      if (GMimeHeader* header = g_mime_header_list_get_header_at(headers, i))
        item.Headers.emplace_back(Plain(g_mime_header_get_name(header)), Plain(g_mime_header_get_value(header)));
  }
  // The walk goes through a C callback, so the item travels as an untyped pointer that CollectPart
  // casts back; both ends must name the same type.
  g_mime_message_foreach(message, CollectPart, &item);
}

// An identity that stays with the mail: its Message-ID, else a digest of
// its bytes.
std::string ContentIdentity(std::string_view bytes) {
  // Each byte is mixed in by xor and then a multiplication that wraps at 64 bits. Changing a
  // constant or this order gives the same mail another identity.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  char buf[24];
  snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return std::string("content-") + buf;
}

}  // namespace

bool ParseMailMessage(std::string_view bytes, TMailItem& item) {
  InitGMime();
  // The item is emptied first, so nothing of an earlier mail is left in it, even when the parse
  // fails.
  item = TMailItem{};
  const std::string text = WithLineFeeds(bytes);
  TUnref<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(text.data(), text.size()));
  TUnref<GMimeParser> parser(g_mime_parser_new_with_stream(stream.p));
  TUnref<GMimeMessage> message(g_mime_parser_construct_message(parser.p, nullptr));
  if (!message.p) return false;
  ReadMessage(message.p, item);
  // The digest is taken from the normalised text, so a CRLF copy and an LF copy of one mail get
  // the same identity.
  item.Id = item.MessageId.empty() ? ContentIdentity(text) : item.MessageId;
  return true;
}

std::vector<TMailItem> ParseMbox(std::string_view bytes) {
  InitGMime();
  std::vector<TMailItem> items;
  const std::string text = WithLineFeeds(bytes);
  TUnref<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(text.data(), text.size()));
  TUnref<GMimeParser> parser(g_mime_parser_new_with_stream(stream.p));
  g_mime_parser_set_format(parser.p, GMIME_FORMAT_MBOX);
  std::map<std::string, int> seen;
  while (!g_mime_parser_eos(parser.p)) {
    const gint64 start = g_mime_parser_tell(parser.p);
    TUnref<GMimeMessage> message(g_mime_parser_construct_message(parser.p, nullptr));
    // A message that cannot be built ends the reading; the mails before it are still returned.
    if (!message.p) break;
    const gint64 end = g_mime_parser_tell(parser.p);
    TMailItem item;
    ReadMessage(message.p, item);
    if (!item.MessageId.empty()) {
      item.Id = item.MessageId;
    } else {
      // The parser's positions cut this mail's bytes out of the mbox. They are held within the
      // text: a start of -1 with an end of 50 gives bytes 0 to 50.
      const size_t from = static_cast<size_t>(std::max<gint64>(start, 0));
      const size_t to = std::min(text.size(), static_cast<size_t>(std::max<gint64>(end, start)));
      item.Id = ContentIdentity(std::string_view(text).substr(from, to - from));
    }
    // Counting uses the identity before its suffix, so a third "a" becomes "a#3". Equal mails
    // without a Message-ID are told apart in the same way.
    if (const int n = ++seen[item.Id]; n > 1) item.Id += "#" + std::to_string(n);
    items.push_back(std::move(item));
    // A parser that did not move forward would loop forever; the mail just read is kept.
    if (end <= start) break;
  }
  return items;
}

std::string StripSubjectPrefixes(std::string subject) {
  // The order matters, as each prefix is tried once: "FW: RE: Plan" gives "Plan", but "RE: FW:
  // Plan" gives "FW: Plan".
  for (const char* prefix : {"FW:", "RE:"}) {
    if (subject.compare(0, 3, prefix) == 0) {
      subject.erase(0, 3);
      if (!subject.empty() && subject[0] == ' ') subject.erase(0, 1);
    }
  }
  return subject;
}

std::string SafeAttachmentName(std::string_view name) {
  std::string base(name);
  // Both separators count on every platform, as the mail may come from another system:
  // "..\docs/a?.txt" gives "a_.txt".
  const size_t slash = base.find_last_of("/\\");
  if (slash != std::string::npos) base.erase(0, slash + 1);
  std::string clean;
  for (char c : base) {
    // Without the cast, bytes above 127 could be negative where char is signed and pass for
    // control characters, which would spoil UTF-8 names.
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127 || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
      clean += '_';
    else
      clean += c;
  }
  // The end of a long name keeps its extension; the cut comes before the
  // trimming, so that the name never starts with a dot after it.
  if (clean.size() > 120) clean.erase(0, clean.size() - 120);
  while (!clean.empty() && (clean[0] == '.' || clean[0] == ' ' || clean[0] == '-')) clean.erase(0, 1);
  while (!clean.empty() && (clean.back() == '.' || clean.back() == ' ')) clean.pop_back();
  // Names such as ".." or "folder/" have nothing left by now.
  return clean.empty() ? "attachment" : clean;
}

}  // namespace kv
