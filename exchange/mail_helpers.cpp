/*
 * Answers a user's question by mail, keeps each answer as a line in HTML FAQ files, and composes a
 * letter recommending the program. SendFAQAnswer leads the first path: it fills the gaps of the
 * caller's record, builds the FAQ entry, appends it to the files, and then mails a body built from
 * the same record. The country, looked up by the last label of the address, goes into both texts.
 * The letter goes to the mail program or, failing that, into a text file that is opened for the
 * user.
 */
#include "exchange/mail_helpers.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "collection/database.h"
#include "foundation/clock.h"
#include "foundation/day_numbers.h"
#include "foundation/document_text.h"
#include "foundation/errors.h"
#include "foundation/long_date_time.h"
#include "foundation/shell_open.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"
#include "platform/codepage.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace kv {

namespace {

// Top-level domains and what they tell of the sender.
constexpr std::pair<const char*, const char*> DomainCountryTable[] = {
    {"ad", "Andorra"}, {"ae", "United Arab Emirates"}, {"ar", "Argentina"}, {"arpa", "Old style Arpanet"},
    {"at", "Austria"}, {"au", "Australia"}, {"aw", "Aruba"}, {"ba", "Bosnia and Herzegovina"}, {"be", "Belgium"},
    {"bg", "Bulgaria"}, {"bm", "Bermuda"}, {"bn", "Brunei"}, {"bo", "Bolivia"}, {"br", "Brazil"}, {"by", "Belarus"},
    {"bz", "Belize"}, {"ca", "Canada"}, {"cc", "Cocos Islands"}, {"ch", "Switzerland"}, {"cl", "Chile"},
    {"cn", "China"}, {"co", "Colombia"}, {"cr", "Costa Rica"}, {"cy", "Cyprus"}, {"cz", "Czech Republic"},
    {"de", "Germany"}, {"dk", "Denmark"}, {"do", "Dominican Republic"}, {"ec", "Ecuador"},
    {"edu", "USA Educational"}, {"ee", "Estonia"}, {"eg", "Egypt"}, {"es", "Spain"}, {"fi", "Finland"},
    {"fr", "France"}, {"ge", "Georgia"}, {"gi", "Gibraltar"}, {"gov", "USA Government"}, {"gr", "Greece"},
    {"gt", "Guatemala"}, {"gy", "Guyana"}, {"hk", "Hong Kong"}, {"hr", "Croatia"}, {"hu", "Hungary"},
    {"id", "Indonesia"}, {"ie", "Ireland"}, {"il", "Israel"}, {"in", "India"}, {"int", "International"},
    {"ir", "Iran"}, {"is", "Iceland"}, {"it", "Italy"}, {"jm", "Jamaica"}, {"jo", "Jordan"}, {"jp", "Japan"},
    {"ke", "Kenya"}, {"kg", "Kyrgyzstan"}, {"kh", "Cambodia"}, {"kr", "Korea"}, {"kw", "Kuwait"},
    {"kz", "Kazakhstan"}, {"lb", "Lebanon"}, {"lc", "Saint Lucia"}, {"lt", "Lithuania"}, {"lu", "Luxembourg"},
    {"lv", "Latvia"}, {"md", "Moldova"}, {"mil", "USA Military"}, {"mk", "Macedonia"}, {"mo", "Macau"},
    {"mt", "Malta"}, {"mu", "Mauritius"}, {"mx", "Mexico"}, {"my", "Malaysia"}, {"na", "Namibia"},
    {"ni", "Nicaragua"}, {"nl", "Netherlands"}, {"no", "Norway"}, {"np", "Nepal"}, {"nu", "Niue"},
    {"nz", "New Zealand"}, {"om", "Oman"}, {"org", "Non-Profit Organisation"}, {"pa", "Panama"}, {"pe", "Peru"},
    {"ph", "Philippines"}, {"pk", "Pakistan"}, {"pl", "Poland"}, {"pt", "Portugal"}, {"py", "Paraguay"},
    {"ro", "Romania"}, {"ru", "Russia"}, {"sa", "Saudi Arabia"}, {"se", "Sweden"}, {"sg", "Singapore"},
    {"si", "Slovenia"}, {"sk", "Slovakia"}, {"sr", "Suriname"}, {"su", "Soviet Union"}, {"th", "Thailand"},
    {"to", "Tonga"}, {"tr", "Turkey"}, {"tt", "Trinidad and Tobago"}, {"tv", "TV"}, {"tw", "Taiwan"},
    {"ua", "Ukraine"}, {"uk", "United Kingdom"}, {"us", "USA"}, {"uy", "Uruguay"}, {"ve", "Venezuela"},
    {"ye", "Yemen"}, {"yu", "Yugoslavia"}, {"za", "South Africa"}, {"zm", "Zambia"}, {"zw", "Zimbabwe"},
};

// Changes only A to Z, so bytes above 127 pass through as they are, whatever the locale.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Binary mode keeps the line end as exactly "\r\n", and append mode creates a file that does not
// exist yet. The flush comes before the check so that a full disk is noticed here and not lost in
// the destructor; a file that could not be opened fails the same check.
void AppendLine(const fs::path& file, const std::string& line) {
  std::ofstream out(file, std::ios::binary | std::ios::app);
  out << line << "\r\n";
  if (!out.flush()) throw std::runtime_error("Cannot write " + file.string());
}

}  // namespace

std::string TopLevelDomain(const std::string& address) {
  const size_t dot = address.rfind('.');
  // A text that ends in a dot gives an empty label, since dot + 1 is then the length of the text,
  // which substr accepts.
  return dot == std::string::npos ? address : address.substr(dot + 1);
}

std::string CountryOfAddress(const std::string& address) {
  const std::string domain = TopLevelDomain(Lower(address));
  for (const auto& [tld, country] : DomainCountryTable)
    if (domain == tld) return country;
  return {};
}

void CompleteFAQAnswer(TFAQAnswer& a) {
  // Fills the caller's record itself, so the entry and the mail built from it later agree. The
  // name is what stands before the first '@'; in a list of addresses that is the first addressee.
  if (a.Name.empty()) {
    const size_t at = a.Address.find('@');
    if (at != std::string::npos) a.Name = a.Address.substr(0, at);
  }
  // A second check and not an else: "@example.org" has an '@' but nothing before it, so its name
  // is still empty here.
  if (a.Name.empty()) a.Name = "Unknown";
  if (a.Date.empty()) a.Date = FormatDateTime("mmm dd, yyyy", Now());
}

std::string FAQAnswerBody(const TFAQAnswer& a) {
  const std::string country = CountryOfAddress(a.Address);
  // Plain text for a mail, so nothing is escaped. Without a country its comma goes too: "Ann
  // asked:" against "Ann, Germany, asked:".
  return "---------- " + a.Name + (country.empty() ? " asked:" : ", " + country + ", asked:") + "\r\n\r\n" +
         a.Question + "\r\n\r\n---------- " + a.SenderName + " responded:\r\n\r\n" + a.Answer + "\r\n\r\n" +
         a.ReferenceBlock;
}

std::string FAQEntry(const TFAQAnswer& a, const std::string& id) {
  auto esc = [](const std::string& stored) { return HtmlEscape(stored, false); };
  std::string country = CountryOfAddress(a.Address);
  if (!country.empty()) country += ", ";
  // Escaped before the line breaks are replaced; the other way round the <br> tags would be
  // escaped and shown as text.
  std::string q = esc(a.Question), answer = esc(a.Answer);
  // One line per entry: the texts' line breaks become <br>.
  for (std::string* t : {&q, &answer}) {
    // The pair goes first. If "\r" and "\n" were replaced one by one, a single "\r\n" would give
    // two breaks.
    ReplaceAll(*t, "\r\n", "<br>");
    ReplaceAll(*t, "\n", "<br>");
    ReplaceAll(*t, "\r", "<br>");
  }
  const std::string number = std::to_string(a.Element);
  // The id is used twice, as the link's target and as the anchor's name, and the two must stay
  // equal. For element 12 and id "12-77" the link shows "#12" and leads to "#12-77".
  return "<hr><p><b>" + esc(a.Subject) + "</b> <font size=\"1\">(<a href=\"#" + esc(id) + "\">#" + number +
         "</a>)</font><br><font size=\"2\"><i>(" + esc(a.Name) + ", " + esc(country) + esc(a.Date) +
         ")</i></font><br><b><a name=\"" + esc(id) + "\">Question</a>:</b><br>" + q + "<br><b>Answer:<br></b>" +
         answer;
}

bool IsFAQFileName(const std::string& path) {
  // Only the last extension counts: "faq.htm.sh" gives ".sh" and is refused. A bare ".htm" is
  // refused too, because std::filesystem takes a name with nothing before its only dot as a stem
  // without extension.
  const std::string extension = Lower(fs::path(path).extension().string());
  return !fs::path(path).stem().empty() && (extension == ".htm" || extension == ".html");
}

void AppendFAQEntry(const std::string& faqFile, const std::string& tempFolder, const std::string& entry) {
  // An empty path means that this file is not wanted. The name is checked before the first write,
  // and a throw here also skips the copy in the temporary folder.
  if (!faqFile.empty()) {
    if (!IsFAQFileName(faqFile)) throw std::runtime_error("The FAQ file must be an HTML file (.htm or .html)");
    AppendLine(faqFile, entry);
  }
  if (!tempFolder.empty()) AppendLine(fs::path(tempFolder) / "faq.htm", entry);
}

bool SendFAQAnswer(TFAQAnswer& a, const std::string& faqFile, const std::string& tempFolder) {
  CompleteFAQAnswer(a);
  // The random part is there to tell apart the anchors of several answers about one element, which
  // share the first number.
  const std::string id = std::to_string(a.Element) + "-" + std::to_string(Random(10000));
  try {
    AppendFAQEntry(faqFile, tempFolder, FAQEntry(a, id));
  } catch (const std::exception& e) {
    ShowExceptionError("Error writing FAQ reponse\r\nFile: " + faqFile, e);
  }
  std::string error;
  // Refused ends without a message, while Failed shows the cause. In both cases the entry already
  // written stays in the FAQ files.
  switch (SendMapiMail({a.Name, a.Address, "FAQ #" + std::to_string(a.Element) + ": " + a.Subject, FAQAnswerBody(a), {}},
                       error)) {
    case TMailResult::Sent: return true;
    case TMailResult::Refused: return false;
    case TMailResult::Failed: ShowError("Error sending the answer\r\n" + error); return false;
  }
  return false;
}

std::string RecommendationLetter() {
  // The pages of the product's web site the letter points to.
  const std::pair<const char*, const char*> links[] = {
      {"- Introduction to Kelvandor: ", "/intro.htm"},
      {"- Kelvandor Website summary: ", "/summary.htm"},
      {"- General principles of Kelvandor: ", "/principles.htm"},
      {"- Six steps to excellent memory: ", "/sixsteps.htm"},
      {"- Kelvandor in pictures: ", "/pictures.htm"},
      {"- ABC of Kelvandor: ", "/abc.htm"},
  };
  std::string letter =
      "Dear Friend,\r\n\r\nThis is to let you know that I am using a good software product for learning: "
      "Kelvandor.\r\n\r\nTo find out more about Kelvandor see these links:\r\n";
  for (const auto& [label, page] : links) letter += std::string(label) + ProductWebSite + page + "\r\n";
  letter += "\r\nI think you might be interested\r\n\r\nGreetings";
  letter += "\r\n\r\n" + std::string(50, '=') + "\r\nThis message was generated by " +
            ShellSeam->GetProgramVersion() + "\r\n" + LongDateTimeText(Now()) + "\r\n";
  return letter;
}

void RecommendByMail() {
  const std::string letter = RecommendationLetter();
  std::string error;
  // The order matters: after a No the mail routine is not called at all. A No and a mail that was
  // not sent both go on to the file below.
  if (AskYesNo("Send e-mail now?") == mrYes &&
      SendMapiMail({"", "", "Forget about forgetting: Kelvandor", letter, {}}, error) == TMailResult::Sent)
    return;
  // The letter stays at hand: the user sends it in another way.
  const std::string file = (ProgramFolder() / "recommend.txt").string();
  // The file is opened only when it was written, so an older letter is not shown in place of this
  // one.
  if (WriteStringToTextFile(file, letter)) ShowFinishedFile(file);
}

}  // namespace kv
