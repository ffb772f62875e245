// The web-site export: pages, tables, navigation, footer and template.
#include "exchange/web_site_export.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/element_names.h"
#include "collection/registry_services.h"
#include "foundation/clock.h"
#include "foundation/document_text.h"
#include "foundation/errors.h"
#include "foundation/file_copy.h"
#include "foundation/file_ops.h"
#include "foundation/html_sanitizer.h"
#include "foundation/long_date_time.h"
#include "foundation/program_build.h"
#include "foundation/progress_box.h"
#include "foundation/shell_open.h"
#include "foundation/text_utils.h"
#include "platform/ini_file.h"
#include "registries/html_members.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// Turns one branch of the collection into linked HTML pages, or one element into a single
// self-contained page. ExportHTMLSite does its refusals first, then reads the template, prepares
// the folder and lets TSiteWriter walk the branch. Each page is collected in one string, either by
// PlainPage or by FillTemplate calling back into the writer at the tags, and goes to disk in one
// write. Writing a page's child tables also yields the list of children that need pages of their
// own, which is what drives the walk. Settings travel separately, between a shared object and the
// collection's settings file.
constexpr const char* Section = "HTML";

// Esc serves text between tags, Attr serves values inside a quoted attribute. A text used in both
// places, such as the e-mail address in ContactBlock, is passed through each separately.
std::string Esc(std::string_view text) { return HtmlEscape(text, false); }
std::string Attr(std::string_view text) { return HtmlEscape(text, true); }
// The first n characters of a title (Unicode characters, not bytes).
std::string ShortTitle(const std::string& title, size_t n) {
  // The cut is made on UTF-16 text because cutting the UTF-8 bytes could split a character: an
  // accented letter may take two bytes in UTF-8 but one unit here.
  const std::u16string wide = QString::fromStdString(title).toStdU16String();
  return QString::fromStdU16String(ShortenString(wide, n)).toStdString();
}

bool ParsesAsNumber(const std::string& text) {
  if (text.empty()) return false;
  bool ok = false;
  QString::fromStdString(text).trimmed().toDouble(&ok);
  return ok;
}

// Letters and digits of a file's extension: an image keeps its kind and
// nothing else of its name.
std::string SafeExtension(const std::string& file) {
  std::string ext = fs::path(file).extension().string();
  std::string clean;
  for (char c : ext)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) clean += c;
  // The dot is dropped by the filter as well, so ".jpg" gives "jpg" and a name without an
  // extension gives an empty text; callers add the dot themselves.
  return clean.substr(0, 10);
}

// A picture inside the page: a data: address of its bytes.
std::string ImageDataAddress(const std::string& file, const std::string& extension) {
  // The kind is judged by the extension alone, not by the bytes. Whatever is not PNG, GIF, JPG or
  // JPEG, an empty extension included, is declared as a bitmap.
  const std::string ext = UpperCaseAscii(extension);
  const char* type = ext == "PNG"                  ? "image/png"
                     : ext == "GIF"                ? "image/gif"
                     : ext == "JPG" || ext == "JPEG" ? "image/jpeg"
                                                   : "image/bmp";
  const QByteArray bytes = QByteArray::fromStdString(ReadFileToString(file));
  return std::string("data:") + type + ";base64," + bytes.toBase64().toStdString();
}

// The order has to match TTemplateTag, because FillTemplate casts the index straight to that type.
// The texts are in capitals since they are searched for in an upper-cased copy of the line. A new
// tag needs an entry here, an enum value, a case in Tag and a higher loop limit in FillTemplate.
const char* const TagNames[] = {"#CONTENT#", "#ELEMENT#", "#PAGES#", "#KELVANDOR#", "#AUTHOR#", "#DOWNLOAD#"};

// The site writer: one page at a time, built in memory and written whole.
class TSiteWriter final : public ITemplateSink {
 public:
  TSiteWriter(TDatabase& db, const THTMLExportSettings& settings, const std::string& templateText)
      : db_(db),
        s_(settings),
        templateText_(templateText),
        own_(db.ComponentData->Database),
        merged_(db.ComponentData->Database),
        templ_(db.ComponentData->Database) {}

  // The page of e alone, to file: no navigation and no pages of children,
  // and its pictures inside the page, so that it travels as one file.
  bool WriteSinglePage(int32_t e, const std::string& file) {
    // Set before PlainPage runs, since it makes that method leave out navigation and child tables
    // and makes ImageLine embed pictures. No progress box or list of children exists on this
    // route, so nothing that uses box_ may be reached from it.
    single_ = true;
    current_ = e;
    page_.clear();
    PlainPage(e);
    return WriteFile(file);
  }

  void Run(TProgressBox& box) {
    box_ = &box;
    // Pre-order through the pages: a page's children come after it is
    // written, so only one page file is open at any time.
    std::vector<int32_t> pages{s_.Root};
    // The vector serves as a stack, so children are pushed in reverse to come off in tree order:
    // for children 5 and 7, 7 is pushed first and 5 is written first, followed by all of 5's own
    // pages before 7. A page that was not written adds no children, which drops its subtree.
    while (!pages.empty()) {
      const int32_t e = pages.back();
      pages.pop_back();
      std::vector<int32_t> children;
      if (!WritePage(e, children)) continue;
      for (auto it = children.rbegin(); it != children.rend(); ++it) pages.push_back(*it);
    }
  }

  // Both flags stay set once any page has met the tag; ExportHTMLSite reads them after Run to
  // decide on its warning.
  bool ContentTagSeen = false, PagesTagSeen = false;

  // ITemplateSink
  void Line(std::string_view text) override { Out(text); }
  // Called by FillTemplate while the page is being built, so output lands in page_ exactly where
  // the tag stood. The text before the tag is written first, except that the TopOfPages anchor,
  // the target of the "top" links, goes ahead of it for Content and Pages.
  void Tag(TTemplateTag tag, std::string_view before) override {
    switch (tag) {
      case TTemplateTag::Content:
        Out("<a name=\"TopOfPages\"> </a>");
        Out(before);
        ContentTagSeen = true;
        NavigationTable(current_);
        break;
      case TTemplateTag::Element:
        Out(before);
        ElementTable(current_, db_.GetDescendantCount(current_), true, true);
        break;
      case TTemplateTag::Pages:
        Out("<a name=\"TopOfPages\"> </a>");
        Out(before);
        PagesTagSeen = true;
        // This call also collects the children that get pages. A template without the Pages tag
        // leaves that list empty, so the walk ends after the root's page.
        ChildrenPages(current_);
        break;
      case TTemplateTag::Product:
        Out(before);
        AboutBlock();
        break;
      case TTemplateTag::Author:
        Out(before);
        ContactBlock();
        Out("<hr>");
        ErrorReportBlock();
        break;
      case TTemplateTag::Download:
        Out(before);
        DownloadBlock();
        break;
    }
  }

 private:
  void Out(std::string_view line) {
    page_ += line;
    page_ += '\n';
  }
  // Besides choosing how a page is built, this setting drops the background colours from the table
  // tags and puts an "Answer:" heading before answer texts.
  bool UseTemplate() const { return s_.UseTemplate; }
  std::string Page(int32_t e) const { return SitePageName(e, s_.Root); }
  std::string Title(int32_t e) { return db_.GetTitleText(e); }

  // Climbs the parents until the root of the export is met, so the root itself counts as inside.
  // The step limit ends the climb should the parent links ever form a circle, and the answer is
  // then false.
  bool InBranch(int32_t e) {
    for (int guard = 0; e > 0 && guard < 100000; ++guard, e = db_.GetParent(e))
      if (e == s_.Root) return true;
    return false;
  }

  // Writes the page of e; children receives the children whose pages follow.
  bool WritePage(int32_t e, std::vector<int32_t>& children) {
    // Pages are counted here and leaves in ChildrenPages, so the two together add up to the
    // progress total of descendants plus one. A root with two leaves and one child holding three
    // leaves gives 1 + 2 + 1 + 3 = 7.
    ++pageCount_;
    box_->ShowDone(pageCount_);
    if (box_->Break()) return false;
    // The template text is already in memory, but its file is looked for again before each page;
    // if it has disappeared meanwhile, the page and its subtree are left out.
    if (UseTemplate() && !fs::exists(s_.TemplateFile)) return false;
    current_ = e;
    // ChildrenPages fills the caller's vector through this pointer. It refers to a local of Run
    // and is replaced at the start of the next page, so it must not be used outside the building
    // of a page.
    childPages_ = &children;
    page_.clear();
    if (UseTemplate()) {
      FillTemplate(templateText_, *this);
    } else {
      PlainPage(e);
    }
    if (WriteFile((fs::path(s_.OutputFolder) / Page(e)).string())) return true;
    // The page and so its whole subtree are left out.
    children.clear();
    return false;
  }

  bool WriteFile(const std::string& file) {
    try {
      // Binary mode keeps the line ends as they were put together, and truncation replaces an
      // older page of the same name completely.
      std::ofstream out(fs::path(file), std::ios::binary | std::ios::trunc);
      if (!out) throw std::runtime_error("The file cannot be created");
      out.write(page_.data(), static_cast<std::streamsize>(page_.size()));
      // Closing before the last test matters: the stream buffers its output, so a full disk may
      // show itself only when the rest is flushed. Failures of either kind end in the handler
      // below, which reports them and returns false.
      out.close();
      if (!out) throw std::runtime_error("The file cannot be written");
      return true;
    } catch (const std::exception& error) {
      ShowExceptionError("Error opening an HTML file\r\n" + file, error);
      return false;
    }
  }

  void PlainPage(int32_t e) {
    const std::string title = Title(e);
    Out("<html>");
    Out("");
    Out("<head>");
    Out("<meta http-equiv=\"description\" content=\"Kelvandor Collection: " + Attr(s_.Title) + ", Page: " +
        Attr(title) + "\">");
    Out("<meta http-equiv=\"keywords\" content=\"Kelvandor, " + Attr(s_.Title) + ", " + Attr(title) + "\">");
    Out(std::string("<meta name=\"GENERATOR\" content=\"Kelvandor for Linux (Build ") + ProgramBuild + ")\">");
    // The title is shortened before it is escaped. The other way round, the cut could fall inside
    // an entity such as "&amp;" and leave broken text.
    const std::string shortTitle = ShortTitle(title, 30);
    Out("<title>" + Esc(s_.Title) + ": " + Esc(shortTitle) + " (Kelvandor collection)</title>");
    const std::string heading =
        e == s_.Root || single_ ? Esc(s_.Title) + " (<a href=\"" + Attr(ProductIntroductionPage()) + "\">Kelvandor collection</a>)"
                     : Esc(s_.Title) + ": " + Esc(shortTitle);
    Out("</head>");
    Out("");
    Out("<body>");
    Out("");
    Out("<p align=\"center\"><b><font size=\"5\">" + heading + " </font></b><br>(" +
        CountText(db_.GetDescendantCount(e), "element") + ")</p>");
    Out("<a name=\"TopOfPages\"> </a>");
    Out("<b>Contents:</b>");
    if (!single_) {
      NavigationTable(e);
      Out("");
    }
    ElementTable(e, db_.GetDescendantCount(e), true, true);
    if (!single_) ChildrenPages(e);
    FooterTable();
    Out("</body>");
    Out("");
    Out("</html>");
  }

  // Links only to elements that have children, because leaves have no page. The searches for next,
  // previous and siblings therefore step over leaves. On the root's page only the Next link is
  // offered, as the others would lead out of the branch or to nothing.
  void NavigationTable(int32_t e) {
    Out("<div align=\"center\">");
    Out("<center>");
    Out(UseTemplate() ? "<table border=\"1\" cellpadding=\"5\" cellspacing=\"5\" width=\"100%\">"
                      : "<table border=\"1\" cellpadding=\"5\" cellspacing=\"5\" width=\"100%\" bgcolor=\"#FFCCFF\">");
    Out("<tr>");
    Out("<td width=\"100%\">");
    const bool isRoot = e == s_.Root;
    std::string line = isRoot ? " Root" : " <a href=\"index.htm\">Root</a>";
    int32_t next = db_.GetNextInTree(e);
    while (next > 0 && !db_.HasChildren(next)) next = db_.GetNextInTree(next);
    // The first later element with children may lie beyond the branch, where no page is written;
    // the word then stands without a link.
    line += next > 0 && InBranch(next) ? " <a href=\"" + Page(next) + "\"> - Next</a>" : " - Next";
    if (!isRoot) {
      int32_t previous = db_.GetPrevInTree(e);
      // Walks backwards in tree order until an element with children inside the branch is found,
      // and gives up on leaving the branch. The result may be the root, which Page turns into
      // "index.htm".
      while (previous > 0 && !(db_.HasChildren(previous) && InBranch(previous))) {
        if (!InBranch(previous)) {
          previous = 0;
          break;
        }
        previous = db_.GetPrevInTree(previous);
      }
      if (previous > 0) line += " - <a href=\"" + Page(previous) + "\">Previous</a>";
      line += " - <a href=\"" + Page(db_.GetParent(e)) + "\">Parent</a>";
      int32_t sibling = db_.GetNextSibling(e);
      while (sibling > 0 && !db_.HasChildren(sibling)) sibling = db_.GetNextSibling(sibling);
      if (sibling > 0) line += " - <a href=\"" + Page(sibling) + "\">Next sibling</a>";
      sibling = db_.GetPrevSibling(e);
      while (sibling > 0 && !db_.HasChildren(sibling)) sibling = db_.GetPrevSibling(sibling);
      if (sibling > 0) line += " - <a href=\"" + Page(sibling) + "\">Previous sibling</a>";
    }
    Out(line);
    Out("<font size=\"2\">");
    PathList(e);
    Out("</font>");
    Out("</td>");
    Out("</tr>");
    Out("</table>");
    Out("</center>");
    Out("</div>");
  }

  // Collects the ancestors from e upwards to the export's root and reverses them, so the list
  // reads from the root down. Each level opens a list inside the one before, and all are closed
  // together at the end: for the path 1, 4, 9 there are three openings, then the children of 9,
  // then three closings.
  void PathList(int32_t e) {
    std::vector<int32_t> path;
    for (int32_t a = e; a > 0; a = db_.GetParent(a)) {
      path.push_back(a);
      if (a == s_.Root) break;
    }
    std::reverse(path.begin(), path.end());
    for (int32_t a : path) {
      Out("<ul>");
      if (a == e) {
        Out("<li>This page: " + Esc(Title(a)) + "</li>");
        ChildrenList(e);
      } else {
        Out("<li><a href=\"" + Page(a) + "\">" + Esc(Title(a)) + "</a></li>");
      }
    }
    for (size_t i = 0; i < path.size(); ++i) Out("</ul>");
  }

  // Children with children of their own link to their page; a leaf links to an anchor on this same
  // page. That anchor is its element number, written by ElementTable when the leaf's table is
  // made, so the two places have to agree.
  void ChildrenList(int32_t e) {
    Out("<ol>");
    for (int32_t c = db_.GetFirstChild(e); c > 0; c = db_.GetNextSibling(c)) {
      if (db_.HasChildren(c))
        Out("<li><a href=\"" + Page(c) + "\">" + Esc(Title(c)) + "</a> (" +
            CountText(db_.GetDescendantCount(c), "element") + ")");
      else
        Out("<li>" + Esc(Title(c)) + " (see <a href=\"#" + Num(c) + "\">below)</a>");
    }
    Out("</ol>");
  }

  void ChildrenPages(int32_t e) {
    bool first = true;
    for (int32_t c = db_.GetFirstChild(e); c > 0; c = db_.GetNextSibling(c)) {
      // The count includes the child itself, so 1 means a leaf. The flag for the first table
      // changes only after a table was really written; a child without components or with an error
      // does not use it up.
      if (ElementTable(c, db_.GetDescendantCount(c) + 1, first, false)) first = false;
      if (db_.HasChildren(c)) {
        if (childPages_) childPages_->push_back(c);
      } else {
        ++pageCount_;
      }
    }
  }

  // True when a table was written.
  bool ElementTable(int32_t e, int32_t count, bool first, bool subject) {
    // Remembers the length of the page so that a failure halfway can cut off the unfinished table.
    // A one-line note with the element number takes its place and the rest of the page goes on.
    const size_t mark = page_.size();
    try {
      // Fills the shared component buffers for e. The methods below that take a component number
      // read merged_, so they are valid only between this call and Clear.
      db_.MergeComponentData(e, own_, merged_, templ_);
      if (merged_.ComponentNo == 0) return false;
      std::string caption = Esc(db_.ElementCaption(e));
      if (!subject) {
        // A leaf gets a named anchor here because its full content is on this page; an element
        // with descendants gets a link to its own page and their number, count less the element
        // itself.
        if (count < 2)
          caption = "<b><a name=\"" + Num(e) + "\">" + caption + "</a>";
        else
          caption = "<b><a href=\"" + Page(e) + "\">" + caption + "</a></b> <font size=\"2\">(" +
                    CountText(count - 1, "element") + ")</font>";
        if (!first) caption += " (<a href=\"#TopOfPages\"><font size=\"1\">top</font></a></b>)";
        Out("<P align=\"center\">" + caption + "</P>");
      }
      Out("<div align=\"center\">");
      Out("<center>");
      if (subject) {
        Out(UseTemplate() ? "<table border=\"4\" cellpadding=\"5\" cellspacing=\"5\" width=\"100%\">"
                          : "<table border=\"4\" cellpadding=\"5\" cellspacing=\"5\" width=\"100%\" "
                            "bgcolor=\"#FFFF00\" bordercolor=\"#FF0000\">");
        Out("<tr>");
        Out("<td>");
        Out("<b>Subject: " + caption + "</b><p>");
        Out("</td>");
        Out("</tr>");
      } else {
        Out(UseTemplate() ? "<table border=\"1\" cellpadding=\"5\" cellspacing=\"5\" width=\"100%\">"
                          : "<table border=\"1\" cellpadding=\"5\" cellspacing=\"5\" width=\"100%\" "
                            "bgcolor=\"#99CCFF\">");
      }
      // Component numbers start at 1 and the last one is included.
      for (int i = 1; i <= merged_.ComponentNo; ++i) {
        const bool answer = TComponentData::IsAnswerComponent(merged_.GetDisplayAt(i));
        Out("<tr>");
        Out(subject  ? "<td bordercolor=\"#FFCC00\">"
            : answer ? "<td bordercolor=\"#0066FF\" bgcolor=\"#D0E8FF\"> "
                     : "<td bordercolor=\"#0066FF\">");
        ComponentHTML(i, answer);
        Out("</td>");
        Out("</tr>");
      }
      Out("</table>");
      Out("</center>");
      Out("</div>");
      Out("<hr>");
      Clear();
      return true;
    } catch (const std::exception&) {
      page_.resize(mark);
      Clear();
      Out("Error exporting element #" + Num(e));
      return false;
    }
  }

  // Empties all three buffers, on success as well as after an error, so one element's components
  // do not stay behind while the next is handled.
  void Clear() {
    own_.DisposeComponents();
    merged_.DisposeComponents();
    templ_.DisposeComponents();
  }

  void TextLine(int i, bool answer) {
    std::string text;
    if (IRegistry* texts = db_.GetRegistry(rkText)) {
      int32_t member = merged_.GetTextMember(i);
      if (member > 0) texts->GetMemberName(member, text);
    }
    std::string line = Esc(text);
    // The dash stands for a component without a test setting, in which case no prefix is written.
    const std::string test = TriStateName(merged_.GetTestElement(i), "-");
    if (test != "-") line = test + ": " + line;
    if (UseTemplate() && answer) line = "<b>Answer:</b><br>" + line;
    Out(line);
  }

  // Without an image member nothing is written; with a member whose file is absent or cannot be
  // copied, the line falls back to the member's name. Otherwise the picture is embedded for a
  // single page or copied beside the pages for a site.
  void ImageLine(int i) {
    int32_t member = merged_.GetImageMember(i);
    IRegistry* images = db_.GetRegistry(rkImage);
    if (member <= 0 || !images) return;
    std::string name, file;
    images->GetMemberName(member, name);
    TMemberFileStatus status = mfsNone;
    int32_t position = member;
    images->GetMemberFile(position, 2, file, false, status);
    std::error_code ec;
    if (status != mfsPresent || !fs::is_regular_file(file, ec)) {
      Out("Image: " + Esc(name));
      return;
    }
    const std::string extension = SafeExtension(file);
    if (single_) {
      Out("<img src=\"" + ImageDataAddress(file, extension) + "\" alt=\"" + Attr(name) + "\">");
      return;
    }
    // The copy is named by member number: member 57 with a file ending in ".png" becomes "57.png".
    // An image used by several elements thus has one copy, and the test for an existing target
    // skips the repeated work.
    const std::string copied = Num(member) + (extension.empty() ? "" : "." + extension);
    const fs::path target = fs::path(s_.OutputFolder) / copied;
    if (!fs::exists(target, ec) && !fs::copy_file(file, target, ec)) {
      Out("Image: " + Esc(name));
      return;
    }
    Out("<img src=\"" + copied + "\" alt=\"" + Attr(name) + "\">");
  }

  void ComponentHTML(int i, bool answer) {
    // The highest bit of the low byte is masked off before comparing, so a type is recognised
    // whether or not that bit is set.
    switch (merged_.GetComponentType(i) & 0x7F) {
      case ctText:
      case ctSpell:
      case ctRTF: TextLine(i, answer); break;
      case ctImage: ImageLine(i); break;
      case ctSound: Out("<font size=\"1\">(sound not included)</font>"); break;
      case ctVideo: Out("<font size=\"1\">(video not included)</font>"); break;
      case ctScript: Out("<font size=\"1\">(interactive Kelvandor scripts cannot be executed in HTML</font>"); break;
      case ctProgram: Out("<font size=\"1\">(binary Kelvandor executables cannot be exported to HTML</font>"); break;
      case ctHTML: {
        std::string html;
        IRegistry* texts = db_.GetRegistry(rkText);
        const int32_t member = merged_.GetTextMember(i);
        if (texts && member > 0) html = ReadTextMemberHTML(*texts, member);
        // An HTML component with no readable markup is shown as its plain text instead. Markup
        // goes through the sanitizer rather than Esc, which would turn its tags into visible
        // characters.
        if (html.empty()) TextLine(i, answer);
        else Out(SanitizeHtml(html));
        break;
      }
      case ctOLE: Out("<font size=\"1\">(OLE components cannot be exported to HTML</font>"); break;
      default: break;  // shapes and lines, and any unknown type: nothing
    }
  }

  void FooterTable() {
    Out("<div align=\"center\">");
    Out("<center>");
    Out(UseTemplate() ? "<table border=\"2\" cellpadding=\"5\" cellspacing=\"5\" width=\"100%\">"
                      : "<table border=\"2\" cellpadding=\"5\" cellspacing=\"5\" width=\"100%\" bgcolor=\"#FFCC66\">");
    for (int row = 0; row < 3; ++row) {
      Out("<tr>");
      Out("<td width=\"100%\">");
      if (row == 0) {
        AboutBlock();
        DownloadBlock();
      } else if (row == 1) {
        ContactBlock();
      } else {
        ErrorReportBlock();
      }
      Out("</td>");
      Out("</tr>");
    }
    Out("</table>");
    Out("</center>");
    Out("</div>");
  }

  void AboutBlock() {
    Out("<p><b>About using this material:</b></p>");
    Out("<p>The best way to <b>learn</b> this material is to use <a href=\"" + Attr(ProductIntroductionPage()) +
        "\">Kelvandor</a> software.<br>");
    Out("Kelvandor is the world's leader in accelerated learning technologies");
    Out(" (see: <a href=\"" + Attr(ProductWebSite) + "\">Kelvandor Website</a>)");
    Out("<p>");
  }

  void ContactBlock() {
    Out("<b>Contact data:</b></p>");
    if (!s_.Author.empty()) Out("<p><b>Author: " + Esc(s_.Author) + "</b><br>");
    if (!s_.EMail.empty()) Out("<a href=\"mailto: " + Attr(s_.EMail) + "\">" + Esc(s_.EMail) + "</a><br>");
    // The scheme is added here, so the setting has to hold the address without one; the default
    // from ProductWebsiteHost is cut to that form.
    if (!s_.Website.empty()) Out("<a href=\"http://" + Attr(s_.Website) + "\">" + Esc(s_.Website) + "</a><br>");
    if (!s_.Address.empty()) Out("Address: " + Esc(s_.Address) + "<br>");
    Out("date: " + Esc(LongDateTimeText(Now())) + "<br>");
    Out(std::string("Page generated with:<br> Kelvandor 2004 ") + ProgramEdition + "<br>Build: " + ProgramBuild +
        " of " + ProgramBuildDate);
  }

  void ErrorReportBlock() {
    if (s_.EMail.empty()) return;
    Out("<p><b>Error report:</b></p>");
    Out("<p>Please report errors on this page to <a href=\"mailto: " + Attr(s_.EMail) +
        "\">this e-mail address</a> </p>");
    Out("");
  }

  void DownloadBlock() {
    // Only when both addresses are empty does the fixed sentence appear; with either one present
    // the full text is built.
    Out(s_.DownloadURL.empty() && s_.InfoURL.empty() ? "No download URL currently available" : BuildDownloadText(s_));
  }

  TDatabase& db_;
  // Settings and template text are held by reference, so the caller's objects have to outlive the
  // writer.
  const THTMLExportSettings& s_;
  const std::string& templateText_;
  TComponentData own_, merged_, templ_;
  TProgressBox* box_ = nullptr;
  int64_t pageCount_ = 0;
  int32_t current_ = 0;
  std::vector<int32_t>* childPages_ = nullptr;
  // The page under construction, shared by every method that writes through Out. It is cleared at
  // the start of each page, and ElementTable shortens it when a table fails.
  std::string page_;
  bool single_ = false;
};

// The collection's html folder, and nothing that only resembles it: the
// same folder after resolving, and no link standing in its place.
bool IsOwnHtmlFolder(TDatabase& db, const std::string& folder) {
  if (folder.empty() || !db.CollectionOpen) return false;
  const fs::path own = CollectionHtmlFolder(db);
  std::error_code ec;
  if (fs::is_symlink(own, ec) || fs::is_symlink(folder, ec)) return false;
  // Both paths are resolved before they are compared, so different spellings of one folder match.
  // The weak form is needed because the folder may not exist before the first export.
  return fs::weakly_canonical(own, ec) == fs::weakly_canonical(folder, ec) && !ec;
}

}  // namespace

THTMLExportSettings& HTMLExportSettings() {
  // Created on the first call and returned by reference, so changes made by one caller are seen by
  // the next for as long as the program runs.
  static THTMLExportSettings settings{.Website = ProductWebsiteHost()};
  return settings;
}

std::string ProductIntroductionPage() { return ProductWebSite + "/intro.htm"; }

std::string ProductWebsiteHost() {
  const std::string site = ProductWebSite;
  const size_t scheme = site.find("://");
  return scheme == std::string::npos ? site : site.substr(scheme + 3);
}

std::string CollectionHtmlFolder(TDatabase& db) { return db.CollectionFile("html"); }

// Without a settings file s is left untouched. Most missing keys keep the value in s, but the
// title falls back to the collection's name, the template switch to off, the price to empty and
// the status to Free. Root and OutputFolder are not stored, so the caller sets them.
void LoadHTMLSettings(TDatabase& db, THTMLExportSettings& s) {
  TIniFile* ini = db.CollectionIni.get();
  if (!ini) return;
  s.Title = ini->ReadString(Section, "Title", db.CollectionName);
  s.Author = ini->ReadString(Section, "Author", s.Author);
  s.EMail = ini->ReadString(Section, "EMail", s.EMail);
  s.Website = ini->ReadString(Section, "Website", s.Website);
  s.Address = ini->ReadString(Section, "Address", s.Address);
  s.UseTemplate = ini->ReadBool(Section, "Use Template", false);
  s.TemplateFile = ini->ReadString(Section, "Template", s.TemplateFile);
  s.DownloadURL = ini->ReadString(Section, "Download", s.DownloadURL);
  s.InfoURL = ini->ReadString(Section, "Info URL", s.InfoURL);
  s.Price = ini->ReadString(Section, "Price", "");
  const long long status = ini->ReadInteger(Section, "Status", 0);
  // The range is tested before the cast because the enum is one byte wide: a stored 257 would
  // otherwise wrap to 1 and pass as Shareware.
  s.Status = status >= 0 && status <= 2 ? static_cast<THTMLStatus>(status) : THTMLStatus::Free;
}

// Section and key names must stay the same as in LoadHTMLSettings, or a saved value is not found
// again.
void SaveHTMLSettings(TDatabase& db, const THTMLExportSettings& s) {
  TIniFile* ini = db.CollectionIni.get();
  if (!ini) return;
  ini->WriteString(Section, "Title", s.Title);
  ini->WriteString(Section, "Author", s.Author);
  ini->WriteString(Section, "EMail", s.EMail);
  ini->WriteString(Section, "Website", s.Website);
  ini->WriteString(Section, "Address", s.Address);
  ini->WriteBool(Section, "Use Template", s.UseTemplate);
  ini->WriteString(Section, "Template", s.TemplateFile);
  ini->WriteString(Section, "Download", s.DownloadURL);
  ini->WriteString(Section, "Info URL", s.InfoURL);
  ini->WriteString(Section, "Price", s.Price);
  ini->WriteInteger(Section, "Status", static_cast<int>(s.Status));
}

// File names and links both come from here, which keeps them in step. With root 5, element 5 gives
// "index.htm" and element 8 gives "8.htm".
std::string SitePageName(int32_t element, int32_t root) {
  return element == root ? "index.htm" : std::to_string(element) + ".htm";
}

std::string BuildDownloadText(const THTMLExportSettings& s) {
  const std::string d = Attr(s.DownloadURL), dText = Esc(s.DownloadURL);
  // A price that is not a number is left out altogether, and a Free collection shows none even
  // when one is set.
  const std::string price = ParsesAsNumber(s.Price) ? " (Price=$" + Esc(s.Price) + ")" : "";
  std::string text;
  switch (s.Status) {
    case THTMLStatus::Free:
      text = "You can <b>download</b> this collection free from <a href=\"" + d + "\"> " + dText + "</a><br>";
      break;
    case THTMLStatus::Shareware:
      text = "You can <b>download</b> this shareware collection from <a href=\"" + d + "\"> " + dText + "</a><br>" +
             price;
      break;
    case THTMLStatus::Commercial:
      text = "You can <b>order</b> this collection in Kelvandor format from <a href=\"" + d + "\"> " + dText +
             "</a><br>" + price;
      break;
  }
  return text + "<br>For more <b>information</b> about this collection see:<br> <a href=\"" + Attr(s.InfoURL) +
         "\">About \"" + Esc(s.Title) + "\"</a>";
}

void FillTemplate(std::string_view text, ITemplateSink& sink) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end;
    // CR LF is taken as one line end, while a lone CR or LF also counts as one. Two LFs in a row
    // therefore give an empty line, and a line end at the very end of the text adds no further
    // line.
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
    const std::string upper = UpperCaseAscii(std::string(line));
    bool tagged = false;
    std::string_view after;
    for (int t = 0; t < 6; ++t) {
      const std::string_view tag = TagNames[t];
      // The position is found in the upper-cased copy but applied to the original line, which
      // relies on both having the same length. For "<td>#Pages#</td>" the sink gets "<td>" with
      // the tag and then "</td>" as the line.
      const size_t found = upper.find(tag);
      if (found == std::string::npos) continue;
      tagged = true;
      sink.Tag(static_cast<TTemplateTag>(t), line.substr(0, found));
      after = line.substr(found + tag.size());
    }
    sink.Line(tagged ? after : line);
  }
}

bool WriteBranchHTMLPage(TDatabase& db, int32_t element, const std::string& fileName) {
  if (!db.CollectionOpen || element <= 0 || element > db.GetElementCount() || db.IsDeleted(element)) {
    ShowError("Cannot write the HTML page\r\nNo such element: #" + std::to_string(element));
    return false;
  }
  // A named variable rather than a temporary, because the writer keeps a reference to it.
  const std::string noTemplate;
  TSiteWriter writer(db, HTMLExportSettings(), noTemplate);
  return writer.WriteSinglePage(element, fileName);
}

bool MayWriteHTMLSite(TDatabase& db) {
  if (!db.IsReadOnly()) return true;
  ShowInformation("Cannot export to HTML\r\nThe site is written into the collection's folder " +
                  CollectionHtmlFolder(db) + ", and the collection is read-only.\r\n"
                  "Open the collection with full access, or copy it to a place you may write, to export it.");
  return false;
}

bool ExportHTMLSite(TDatabase& db, const THTMLExportSettings& given, bool openWhenDone) {
  // Works on a copy, since the template may be switched off below without changing the caller's
  // settings.
  THTMLExportSettings s = given;
  if (!db.CollectionOpen || !MayWriteHTMLSite(db)) return false;
  if (s.Root <= 0 || s.Root > db.GetElementCount() || db.IsDeleted(s.Root)) {
    ShowError("Cannot export to HTML\r\nNo such element: #" + std::to_string(s.Root));
    return false;
  }
  if (!IsOwnHtmlFolder(db, s.OutputFolder)) {
    // Only the collection's own folder is ever emptied.
    ShowError("Cannot export to HTML\r\nThe pages go into the collection's own folder: " + CollectionHtmlFolder(db));
    return false;
  }
  std::error_code ec;
  if (s.UseTemplate && !fs::is_regular_file(s.TemplateFile, ec)) {
    if (AskYesNo("Template file does not exist\r\nFile: " + (s.TemplateFile.empty() ? "none specified" : s.TemplateFile) +
                 "\r\nContinue?") != mrYes)
      return false;
    s.UseTemplate = false;
  }
  std::string templateText;
  if (s.UseTemplate) {
    try {
      // Read before the output folder is touched, so an unreadable template leaves an earlier site
      // as it was.
      templateText = ReadFileToString(s.TemplateFile);
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot read the template " + s.TemplateFile, e);
      return false;
    }
  }
  if (!MakeDirectory(s.OutputFolder, false, true)) return false;
  TProgressBox box;
  box.Start("Exporting to HTML", static_cast<int64_t>(db.GetDescendantCount(s.Root)) + 1);
  if (s.UseTemplate) {
    // The template's own files ("page_files") go along under their name.
    const fs::path templ(s.TemplateFile);
    // For a template "page.htm" this is the folder "page_files" beside it. Keeping that name in
    // the output folder lets the template's relative links work from the exported pages.
    const fs::path files = templ.parent_path() / (templ.stem().string() + "_files");
    if (fs::is_directory(files, ec))
      CopyDirectoryTree(files.string(), (fs::path(s.OutputFolder) / files.filename()).string(), true);
  }
  TSiteWriter writer(db, s, templateText);
  writer.Run(box);
  box.Finish();
  if (s.UseTemplate && (!writer.ContentTagSeen || !writer.PagesTagSeen))
    ShowInformation(
        "Warning! You need to insert the text #Content# and #Pages# in your template file\r\n"
        "These tags are needed to fill your template with collection data\r\n"
        "Other tags: #element#, #kelvandor#, #author#");
  if (openWhenDone) ShowFinishedFile((fs::path(s.OutputFolder) / "index.htm").string());
  return true;
}

}  // namespace kv
