// The report writer.
#include "office/office_manager.h"

#include <algorithm>
#include <cwctype>
#include <sstream>
#include <string_view>

#include "office/excel_xml.h"
#include "office/xml_text.h"
#include "platform/base/guid.h"
#include "platform/base/product_log.h"
#include "platform/base/text.h"

namespace fs = std::filesystem;

namespace tabulon {

namespace {

constexpr const char* kDocumentMain = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
constexpr const char* kTemplateMain = "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
constexpr const char* kWpNs = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";

// Maps the caller's style number to a w:styleId: 3 gives "Style3", 6 gives "Hyperlink". 0, 7 or a
// negative number gives an empty id, which Paragraph still writes when a style is pending.
std::string StyleId(int style) {
  if (style >= 1 && style <= 5) return "Style" + std::to_string(style);
  if (style == 6) return "Hyperlink";
  return {};
}

// Every text of a node and of the nodes under it, in document order.
void AppendText(pugi::xml_node node, std::string& out) {
  if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) out += node.value();
  for (auto child : node.children()) AppendText(child, out);
}

std::wstring NodeText(pugi::xml_node node) {
  std::string text;
  AppendText(node, text);
  return DecodeUtf8(text);
}

// The length test comes first, so texts of different size are told apart without lowering either
// one.
bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && LowerCase(a) == LowerCase(b);
}

}  // namespace

CZNQOfficeManager::CZNQOfficeManager() { Reset(); }

// Keeps the reason for LastError, logs it and returns false, so that a caller can leave with
// "return Fail(...)".
bool CZNQOfficeManager::Fail(std::wstring why) {
  lastError_ = std::move(why);
  platform::WriteProductLog(1, L"Tabulon: " + lastError_);
  return false;
}

// Drops the state of one report. entries_ holds node handles into held_, and run_ and markerText_
// may point into documents that are going away, so they are all cleared together. Table mode,
// headings already pushed and the charts in charts_ are not touched.
void CZNQOfficeManager::Reset() {
  stylePending_ = false;
  bookmarkId_ = 0;
  appendixOnly_ = links_ = false;
  entries_.clear();
  held_.reset();
  unplaced_.reset();
  run_ = pugi::xml_node();
  bookmarkNames_.clear();
  bookmarkTexts_.clear();
  insertBefore_ = pugi::xml_node();
  inlineMarker_ = false;
  markerPosition_ = -1;
  markerText_ = pugi::xml_node();
}

// Joins the text found from the grandchildren down. For a paragraph that is the content of its
// runs, so a marker split over two runs still reads as one text; for a table it is the text of all
// its cells in a row. Text lying directly under a child of the node's own level is not counted.
std::wstring CZNQOfficeManager::MatchText(pugi::xml_node node) {
  std::string text;
  for (auto child : node.children())
    for (auto grandchild : child.children()) AppendText(grandchild, text);
  return DecodeUtf8(text);
}

// Prepares a new report from a template or from the built-in parts. body_ is emptied first and set
// again only once a document part has been read, so after a failed Open the content calls find no
// body and Save refuses, even though package_ may still hold the package of an earlier report.
bool CZNQOfficeManager::Open(const wchar_t* templatePath, const wchar_t* outputPath) {
  Reset();
  lastError_.clear();
  // Handles into document_ must go before document_ is reset, since the reset frees the nodes they
  // point to.
  body_ = pugi::xml_node();
  // The table's nodes go with the old document; table mode and its counts stay as they were.
  table_ = row_ = cell_ = pugi::xml_node();
  templateBody_.clear();
  document_.reset();
  outputPath_ = outputPath && *outputPath ? platform::PathFromWide(outputPath) : fs::path();
  std::unique_ptr<CPackage> package;
  std::wstring why;
  if (templatePath && *templatePath &&
      !(package = std::make_unique<CPackage>())->Load(platform::PathFromWide(templatePath), why)) {
    // A template that cannot be read gives the report of the built-in parts.
    platform::WriteProductLog(1, L"Tabulon: the report template " + std::wstring(templatePath) + L" cannot be read: " + why);
    package.reset();
  }
  // Only a package that loaded counts as a template. One that loads but has the wrong kind of main
  // part ends in an error below; it does not fall back to the built-in parts.
  const bool fromTemplate = package != nullptr;
  if (fromTemplate) {
    const std::string main = package->FindRelated("", RelationshipType("officeDocument"));
    // Without an officeDocument relationship the type stays empty, which matches neither accepted
    // type and so takes the same error path.
    const std::string type = main.empty() ? std::string() : package->PartContentType(main);
    if (type != kDocumentMain && type != kTemplateMain)
      return Fail(L"the template " + std::wstring(templatePath) + L" is not a word-processing document or template");
    documentPart_ = main;
    // A template's main part becomes a document's.
    package->SetPart(main, *package->Part(main), kDocumentMain);
  } else {
    package = CPackageManager::TemplatePackage(kReportDocument);
    documentPart_ = "word/document.xml";
  }
  if (!package->ReadXml(documentPart_, document_) || !(body_ = document_.child("w:document").child("w:body")))
    return Fail(L"the report template's document part has no body");
  {
    // A snapshot of the body before anything is added. FindMarker answers its "is it there"
    // question from this text, so the answer does not change when markers are later removed or
    // content is written.
    std::ostringstream xml;
    body_.print(xml, "", pugi::format_raw);
    templateBody_ = xml.str();
  }
  auto root = document_.child("w:document");
  // The drawings declare their own drawing and chart prefixes; a template's root may lack these two.
  for (const auto& [prefix, ns] : {std::pair{"xmlns:r", kRelNs}, {"xmlns:wp", kWpNs}})
    if (!root.attribute(prefix)) root.append_attribute(prefix) = ns;
  // A template's styles part takes all the report's styles after its own.
  if (fromTemplate && package->Has("word/styles.xml")) {
    pugi::xml_document ours, styles;
    ours.load_string(CPackageManager::TemplateText(kReportStyles).c_str());
    if (package->ReadXml("word/styles.xml", styles)) {
      if (auto target = styles.child("w:styles")) {
        for (auto style : ours.child("w:styles").children("w:style")) target.append_copy(style);
        package->WriteXml("word/styles.xml", styles);
      }
    }
  }
  // Drawing ids and chart numbers start again with each document. Part names that a template
  // already uses are skipped in WriteChart.
  drawingId_ = 0;
  chartCount_ = 0;
  // The package is handed over last, so a return on error above leaves the previous package_ in
  // place.
  package_ = std::move(package);
  return true;
}

// Gives the node that new content goes into. With no insertion point it is appended to the body.
// Otherwise it goes before insertBefore_, which itself never moves, so successive blocks keep
// their call order: A and then B before X gives A, B, X. The result may be an existing paragraph
// that already has runs.
pugi::xml_node CZNQOfficeManager::Place(const char* name) {
  if (!body_) return {};
  // After a marker inside a template sentence, a new paragraph's content joins the marker's paragraph.
  if (insertBefore_ && inlineMarker_ && std::string_view(name) == "w:p")
    if (auto marker = insertBefore_.previous_sibling()) return marker;
  if (insertBefore_) return body_.insert_child_before(name, insertBefore_);
  return body_.append_child(name);
}

// True when Place answered with the marker's own paragraph and not a new one. It relies on nothing
// being inserted between that paragraph and insertBefore_ while inlineMarker_ is set, which is why
// BeginTable clears the flag.
bool CZNQOfficeManager::IntoMarkerParagraph(pugi::xml_node node) const {
  return inlineMarker_ && insertBefore_ && node && node == insertBefore_.previous_sibling();
}

// Must be called before any run is added, because w:pPr has to be the first child of its
// paragraph.
pugi::xml_node CZNQOfficeManager::Paragraph(pugi::xml_node p, bool styled, int style) {
  if (!styled) return p;
  const std::string id = StyleId(style);
  // Properties cannot follow the runs of a marker's paragraph: its own stay.
  if (IntoMarkerParagraph(p)) return p;
  // Any pending style is written, its id empty when the number names none.
  p.append_child("w:pPr").append_child("w:pStyle").append_attribute("w:val") = id.c_str();
  return p;
}

void CZNQOfficeManager::RunText(pugi::xml_node paragraph, const std::wstring& text, int characterStyle,
                                bool atMarker) {
  // run_ becomes the target of later AddRunText calls. The run properties are written next because
  // w:rPr must stand before the run's text.
  run_ = paragraph.append_child("w:r");
  if (characterStyle == 6) run_.append_child("w:rPr").append_child("w:rStyle").append_attribute("w:val") = "Hyperlink";
  AddRunText(text, atMarker);
}

// Adds a text to the current run, or puts it where an inline marker stood. With the template text
// "Dear NAME, hello", the search leaves "Dear , hello" and position 5, and the text "Bob" then
// gives "Dear Bob, hello". Returns false when no run has been opened.
bool CZNQOfficeManager::AddRunText(const std::wstring& text, bool atMarker) {
  if (!run_) return false;
  if (atMarker) {
    // Only the first text after a marker search goes where the marker stood; its own run keeps
    // an empty text.
    pugi::xml_node marker = markerText_;
    // The position is taken and cleared before it is tested, so it serves one call at most, even
    // when that call's text is empty.
    const int at = markerPosition_;
    markerText_ = pugi::xml_node();
    markerPosition_ = -1;
    if (!text.empty() && inlineMarker_ && at != -1 && marker) {
      std::wstring held = DecodeUtf8(marker.value());
      held.insert(std::min(static_cast<std::size_t>(at), held.size()), DocumentText(text));
      marker.set_value(EncodeUtf8(held).c_str());
      // Without xml:space="preserve" a reader may drop spaces at the ends of the text, and the
      // insertion can change what stands there. The attribute is added once.
      if (auto t = marker.parent(); NeedsPreserve(held) && !t.attribute("xml:space"))
        t.append_attribute("xml:space") = "preserve";
      run_.append_child("w:t");
      return true;
    }
  }
  const std::wstring kept = DocumentText(text);
  auto t = run_.append_child("w:t");
  if (NeedsPreserve(kept)) t.append_attribute("xml:space") = "preserve";
  t.text() = EncodeUtf8(kept).c_str();
  return true;
}

bool CZNQOfficeManager::NewParagraph() { return CreateParagraph(!appendixOnly_); }

// Opens a paragraph with one empty run and makes that run current. An unplaced paragraph lives in
// unplaced_, so run_ stays valid and later AddRunText calls work without touching the report.
bool CZNQOfficeManager::CreateParagraph(bool placed) {
  if (!body_) return false;
  // Not placed, the paragraph goes nowhere, and so does its text.
  pugi::xml_node p = placed ? Place("w:p") : unplaced_.append_child("w:p");
  Paragraph(p, stylePending_, pendingStyle_);
  // A pending style serves one paragraph or cell text, and it is used up even when the paragraph
  // is not placed.
  stylePending_ = false;
  run_ = p.append_child("w:r");
  return true;
}

void CZNQOfficeManager::AddStyledParagraph(const wchar_t* text, int style) {
  stylePending_ = true;
  pendingStyle_ = style;
  if (!body_) return;
  NewParagraph();
  if (text) AddRunText(text);
}

// Sends a text one of three ways: to the appendix, to the current table cell, or to a paragraph of
// the main text. The appendix is tested first, so an appendix text given while a table is open
// does not take a cell. A null text is ignored for the appendix, makes an empty cell in a table,
// and in the main text becomes a link to the current entry's title.
void CZNQOfficeManager::AddText(const wchar_t* text, bool toAppendix) {
  if ((appendixOnly_ && !links_) || toAppendix) {
    if (!text) return;
    if (entries_.empty()) BeginAppendixEntry(L"", L"");  // content before any entry gets an untitled one
    // The paragraph is built in held_ and only its handle is kept in the entry. held_ must
    // therefore outlive entries_; WriteAppendix copies the nodes into the body later.
    auto p = held_.append_child("w:p");
    RunText(p, text, 0, false);
    entries_.back().paragraphs.push_back(p);
    return;
  }
  if (tableMode_) {
    CellText(text);
    return;
  }
  if (text) {
    // Appendix-only mode lets a text through to the main text only in link mode, and there it is shown.
    if (CreateParagraph(true)) AddRunText(text);
  } else if (body_) {
    Hyperlink(Place("w:p"), L"", entryTitle_);
  }
}

// Gives the same name for the same text each time, so a link and the caption it leads to meet
// whichever is written first. The comparison is exact, case included. A new name is a fresh GUID
// without braces and hyphens.
std::string CZNQOfficeManager::BookmarkName(const std::wstring& text) {
  for (std::size_t i = 0; i < bookmarkTexts_.size(); ++i)
    if (bookmarkTexts_[i] == text) return bookmarkNames_[i];
  std::string name;
  for (const wchar_t c : platform::GuidToString(platform::NewGuid()))
    if (c != L'{' && c != L'}' && c != L'-') name += static_cast<char>(c);
  bookmarkNames_.push_back(name);
  bookmarkTexts_.push_back(text);
  return name;
}

// Writes a link inside the document: w:anchor names a bookmark, so no relationship is needed. It
// leads somewhere once Caption has been called with exactly the same text.
void CZNQOfficeManager::Hyperlink(pugi::xml_node p, const std::wstring& prefix, const std::wstring& text) {
  if (!prefix.empty()) RunText(p, prefix);
  auto link = p.append_child("w:hyperlink");
  link.append_attribute("w:anchor") = BookmarkName(text).c_str();
  link.append_attribute("w:tooltip") = EncodeUtf8(DocumentText(text)).c_str();
  link.append_attribute("w:history") = 1;
  RunText(link, text, 6);
}

void CZNQOfficeManager::AddHyperlink(const wchar_t* prefix, const wchar_t* linkText) {
  if (!body_ || !linkText) return;
  if (tableMode_) {
    // The cell opens with an empty text; the link paragraph follows it in the same cell.
    CellText(L"");
    if (cell_) Hyperlink(cell_.append_child("w:p"), prefix ? prefix : L"", linkText);
    return;
  }
  Hyperlink(Place("w:p"), prefix ? prefix : L"", linkText);
}

// Opens the entry that later appendix texts and charts attach to. A null title only forgets the
// current title. In link mode combined with appendix-only mode just the title is kept, for the
// link AddText writes on a null text, and headings already pushed wait for the next real entry.
void CZNQOfficeManager::BeginAppendixEntry(const wchar_t* title, const wchar_t* linkText) {
  if (!title) {
    entryTitle_.clear();
    return;
  }
  entryTitle_ = title;
  if (links_ && appendixOnly_) return;
  AppendixEntry entry;
  // In link mode the entry is named by the link text, because that name becomes the caption and
  // must equal the text given to AddHyperlink below for both to get one bookmark.
  entry.name = links_ && linkText ? linkText : title;
  entry.headingTexts = std::move(headingTexts_);
  entry.headingStyles = std::move(headingStyles_);
  // A moved-from vector has no guaranteed content, so both are cleared before headings for the
  // next entry are collected.
  headingTexts_.clear();
  headingStyles_.clear();
  entries_.push_back(std::move(entry));
  if (links_ && linkText) AddHyperlink(title, linkText);
}

// Headings gather here, outermost first, until BeginAppendixEntry moves them into an entry. The
// two vectors run in parallel: one index gives a heading's text and its style.
void CZNQOfficeManager::PushHeading(const wchar_t* text, int style) {
  headingTexts_.push_back(text ? text : L"");
  headingStyles_.push_back(style);
}

// Writes a heading that links can reach. The properties go in first, then the bookmark's start,
// the text and its end. The text is not offered to a waiting marker, since that would move it out
// from between the bookmark's ends.
pugi::xml_node CZNQOfficeManager::Caption(pugi::xml_node p, const std::wstring& text, int style) {
  Paragraph(p, true, style);
  const std::string name = BookmarkName(text);
  auto start = p.append_child("w:bookmarkStart");
  start.append_attribute("w:id") = bookmarkId_;
  start.append_attribute("w:name") = name.c_str();
  RunText(p, text, 0, false);
  // The end carries the same id as the start, and only then does the id move on.
  p.append_child("w:bookmarkEnd").append_attribute("w:id") = bookmarkId_++;
  return p;
}

// Picks the entry to write next and writes those of its headings not yet shown, so that entries
// under a common heading come together. With path {A, B} and entries {A, C} and {A, B, D}, the
// second shares two headings against one, so it is chosen and only D is written. Null means that
// no entry shares even the first heading. The pointer is good until entries_ changes.
CZNQOfficeManager::AppendixEntry* CZNQOfficeManager::TakeNextEntry(std::vector<std::wstring>& path) {
  if (entries_.empty()) return nullptr;
  auto write = [&](AppendixEntry& entry, std::size_t i) {
    AddStyledParagraph(entry.headingTexts[i].c_str(), entry.headingStyles[i]);
  };
  if (path.empty()) {
    AppendixEntry& entry = entries_.front();
    path = entry.headingTexts;
    for (std::size_t i = 0; i < entry.headingTexts.size(); ++i) write(entry, i);
    entry.headingTexts.clear();
    entry.headingStyles.clear();
    return &entry;
  }
  // The entry that shares the longest leading run of headings with the path, the earliest on ties.
  AppendixEntry* chosen = nullptr;
  std::size_t best = 0;
  for (auto& entry : entries_) {
    std::size_t common = 0;
    while (common < entry.headingTexts.size() && common < path.size() && entry.headingTexts[common] == path[common])
      ++common;
    if (common > best) {
      best = common;
      chosen = &entry;
    }
  }
  if (!chosen) return nullptr;
  bool wrote = false;
  for (std::size_t i = 0; i < chosen->headingTexts.size(); ++i)
    if (i >= path.size() || path[i] != chosen->headingTexts[i]) {
      write(*chosen, i);
      wrote = true;
    }
  // An entry whose headings are all on the path writes none and leaves the deeper path alone: {A}
  // after {A, B} keeps {A, B}.
  if (wrote) path = chosen->headingTexts;
  chosen->headingTexts.clear();
  chosen->headingStyles.clear();
  return chosen;
}

// Empties entries_ into the document, one entry at a time: headings, caption, then texts and
// charts in the order they were added. As entries are consumed, a second Save adds nothing twice.
void CZNQOfficeManager::WriteAppendix() {
  const std::wstring placeholder = L"CHART_DATA_INDEX";
  std::vector<std::wstring> path;
  while (!entries_.empty()) {
    AppendixEntry* entry = TakeNextEntry(path);
    if (!entry) {
      // Nothing left shares the path, so the next turn starts afresh with the first entry. This
      // ends, because an empty path gets an entry whenever one is left.
      path.clear();
      continue;
    }
    if (!entry->name.empty()) Caption(Place("w:p"), entry->name, report_style::kHeading3);
    // The last text copied into the body for this entry, kept so that it can be taken out again if
    // a chart repeats it.
    pugi::xml_node lastText;
    for (auto paragraph : entry->paragraphs) {
      const std::wstring text = MatchText(paragraph);
      if (text.compare(0, placeholder.size(), placeholder) != 0) {
        lastText = body_.append_copy(paragraph);
        continue;
      }
      // The number after the placeholder word is an index into charts_: "CHART_DATA_INDEX2" stands
      // for the third chart added.
      const int number = std::wcstol(text.c_str() + placeholder.size(), nullptr, 10);
      if (number < 0 || number >= static_cast<int>(charts_.size())) continue;  // names no chart
      // The chart brings its own title: a text just before it that repeats the title goes.
      if (lastText && MatchText(lastText) == charts_[number].reportTitle) {
        lastText.parent().remove_child(lastText);
        lastText = pugi::xml_node();
      }
      WriteChart(number);
    }
    // The entry is known only by its address, so it is looked up again to be erased. The erase
    // makes the pointer and the iterator invalid, hence the break at once.
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (&*it == entry) {
        entries_.erase(it);
        break;
      }
  }
  // Only now, with no entry left holding a handle into it, can the held document be emptied.
  held_.reset();
}

// Starts a table and turns table mode on, after which AddText and AddHyperlink fill cells from
// left to right until EndTable. Clearing inlineMarker_ comes first: a table cannot sit inside a
// paragraph, so it and what follows go after the marker's paragraph.
bool CZNQOfficeManager::BeginTable(int columns) {
  inlineMarker_ = false;
  // A table of no column has no cell width.
  if (columns < 1) return false;
  columns_ = columns;
  column_ = 0;
  tableMode_ = true;
  // Handles from an earlier table are dropped so that no text can land in its last row. Without a
  // body, table mode is still on and CellText returns false.
  row_ = cell_ = pugi::xml_node();
  if (!body_) return true;
  table_ = Place("w:tbl");
  auto pr = table_.append_child("w:tblPr");
  auto borders = pr.append_child("w:tblBorders");
  for (const char* side : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"}) {
    auto b = borders.append_child(side);
    b.append_attribute("w:val") = "single";
    b.append_attribute("w:sz") = "4";
    b.append_attribute("w:space") = "0";
    b.append_attribute("w:color") = "auto";
  }
  pr.append_child("w:shd").append_attribute("w:val") = "nil";
  auto grid = table_.append_child("w:tblGrid");
  // Whole-number division, repeated in CellText, so the grid and the cells agree on one width; any
  // remainder is left off the table's total.
  for (int c = 0; c < columns; ++c) grid.append_child("w:gridCol").append_attribute("w:w") = kTableWidth / columns;
  return true;
}

// Writes one text as a paragraph of its own and moves on through the table. In a two-column table
// the first text opens a row and its first cell, and the second fills the other cell and ends the
// row. After SetCellLineCount(3), three texts share one cell beyond the first column: the count
// goes 2, 1, 0, and the third text moves to the next column.
bool CZNQOfficeManager::CellText(const wchar_t* text) {
  if (!tableMode_) return false;
  if (column_ == 0) row_ = table_.append_child("w:tr");
  if (!row_) return false;
  // A new cell opens for a plain text or for the first text of a multi-line cell, when no line has
  // been used yet. Later lines find the count lowered and join the open cell.
  if (cellLinesTotal_ == 0 || cellLinesLeft_ == cellLinesTotal_) {
    cell_ = row_.append_child("w:tc");
    auto width = cell_.append_child("w:tcPr").append_child("w:tcW");
    width.append_attribute("w:w") = kTableWidth / columns_;
    width.append_attribute("w:type") = "dxa";
  }
  if (!cell_) return false;
  auto p = Paragraph(cell_.append_child("w:p"), stylePending_, pendingStyle_);
  stylePending_ = false;
  run_ = p.append_child("w:r");
  AddRunText(text ? text : L"");
  // The first column takes one text; a multi-line cell takes its further texts; the row ends
  // with its last column.
  if (column_ == 0) {
    column_ = 1;
  } else if (cellLinesLeft_ != 0) {
    --cellLinesLeft_;
  } else if (++column_ == columns_) {
    // The end of a row also ends multi-line counting. Within a row the total stays, so a following
    // cell needs its own SetCellLineCount.
    column_ = cellLinesTotal_ = 0;
  }
  return true;
}

// Stores how many texts follow the first, so 1 gives 0, a plain cell. The count is expected to be
// at least 1.
void CZNQOfficeManager::SetCellLineCount(int lines) { cellLinesTotal_ = cellLinesLeft_ = lines - 1; }

void CZNQOfficeManager::EndTable() {
  tableMode_ = false;
  cellLinesTotal_ = cellLinesLeft_ = columns_ = 0;
}

// With "now" false it only tells whether the opened template held the marker, and changes nothing.
// With "now" true it searches the body's direct children in order and moves the insertion point to
// the first match. A block that is the marker and nothing else matches in any letter case and is
// removed; a marker within other text must match exactly, and its paragraph stays.
bool CZNQOfficeManager::FindMarker(const wchar_t* marker, bool now) {
  if (templateBody_.empty() || !body_) return false;
  // An empty marker is in every text: it names no place.
  if (!marker || !*marker) return false;
  const std::wstring wanted = marker;
  if (!now) return templateBody_.find(EncodeUtf8(wanted)) != std::string::npos;
  // The old place is forgotten before the search, so when nothing is found new content goes to the
  // end of the body.
  insertBefore_ = pugi::xml_node();
  inlineMarker_ = false;
  markerPosition_ = -1;
  markerText_ = pugi::xml_node();
  for (auto child = body_.first_child(); child; child = child.next_sibling()) {
    const std::wstring text = MatchText(child);
    if (text.empty()) continue;
    if (SameIgnoringCase(text, wanted)) {
      // New blocks appear where the marker's paragraph was.
      insertBefore_ = child.next_sibling();
      body_.remove_child(child);
      return true;
    }
    if (text.find(wanted) != std::wstring::npos) {
      inlineMarker_ = true;
      // Place finds the marker's paragraph again as the sibling just before this node.
      insertBefore_ = child.next_sibling();
      EraseMarker(child, wanted);
      return true;
    }
  }
  return false;
}

// Takes the marker out of the paragraph's runs and remembers the text node and offset where it
// stood, for the next AddRunText. If several items hold the marker, each is changed and the last
// one gives the place.
void CZNQOfficeManager::EraseMarker(pugi::xml_node paragraph, const std::wstring& marker) {
  for (auto run : paragraph.children())
    for (auto item : run.children()) {
      const std::wstring text = NodeText(item);
      if (SameIgnoringCase(text, marker)) {
        item.text().set("");
        // The place must be a text node, as AddRunText writes to its value; for an element such as
        // w:t that is its first child.
        markerText_ = item.type() == pugi::node_element ? item.first_child() : item;
        markerPosition_ = 0;
      } else if (text.find(marker) != std::wstring::npos) {
        for (auto node : item.children()) {
          if (node.type() != pugi::node_pcdata && node.type() != pugi::node_cdata) continue;
          std::wstring piece = DecodeUtf8(node.value());
          auto at = piece.find(marker);
          if (at == std::wstring::npos) continue;
          markerPosition_ = static_cast<int>(at);
          // Every occurrence in the node goes, while the position stays that of the first: "NAME
          // and NAME" leaves " and " with position 0.
          for (; at != std::wstring::npos; at = piece.find(marker, at)) piece.erase(at, marker.size());
          node.set_value(EncodeUtf8(piece).c_str());
          markerText_ = node;
          break;
        }
      }
    }
}

// Stores the chart and leaves a placeholder paragraph in the current appendix entry; the chart
// itself is made in WriteAppendix. With no points on either axis nothing is added.
void CZNQOfficeManager::AddChart(const wchar_t* title, const std::vector<std::wstring>& axisTitles,
                                 const std::vector<double>& x, const std::vector<double>& y, int unitRange) {
  if (x.empty() || y.empty()) return;
  // Points are pairs, so the longer list is cut: five x values and three y values give three
  // points.
  const std::size_t n = std::min(x.size(), y.size());
  SExcelChart chart;
  chart.reportTitle = title ? title : L"";
  chart.xAxis.title = axisTitles.size() > 0 ? axisTitles[0] : L"";
  chart.yAxis.title = axisTitles.size() > 1 ? axisTitles[1] : L"";
  chart.unitRangeY = unitRange != 0;
  chart.xData.assign(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
  chart.yData.assign(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n));
  charts_.push_back(std::move(chart));
  // Its place in the appendix: a placeholder paragraph the appendix writer replaces.
  const std::wstring placeholder = L"CHART_DATA_INDEX" + std::to_wstring(charts_.size() - 1);
  if (entries_.empty()) BeginAppendixEntry(L"", L"");  // content before any entry gets an untitled one
  auto p = held_.append_child("w:p");
  RunText(p, placeholder, 0, false);
  entries_.back().paragraphs.push_back(p);
}

// Adds the chart's three pieces to the package, namely its data workbook, its chart part and the
// relationships between them, then the title and drawing paragraphs to the document. The workbook
// is built first, so a failure there leaves package and document as they were.
void CZNQOfficeManager::WriteChart(int number) {
  if (!package_ || !body_) return;
  const SExcelChart& chart = charts_[number];
  std::string bytes;
  std::wstring why;
  if (!CExcelXml::BuildChartDataWorkbook(chart, bytes, why)) {
    // Never a chart over data that is not its own: the failure is reported and no chart is made.
    Fail(L"the data of chart \"" + chart.reportTitle + L"\" cannot be written: " + why);
    return;
  }
  std::string chartPart, embeddingPart;
  // Counts up until both part names are free. If the template already has word/charts/chart1.xml,
  // the first chart here becomes number 2, for the workbook as well.
  int n = ++chartCount_;
  for (;; n = ++chartCount_) {
    chartPart = "word/charts/chart" + std::to_string(n) + ".xml";
    embeddingPart = "word/embeddings/Microsoft_Office_Excel_Worksheet" + std::to_string(n) + ".xlsx";
    if (!package_->Has(chartPart) && !package_->Has(embeddingPart)) break;
  }
  const std::string dataRelId = "rId" + std::to_string(n);
  package_->SetPart(embeddingPart, std::move(bytes), ContentType("spreadsheetml.sheet"));
  // Targets are relative to the part that holds them. substr(16) cuts "word/embeddings/" to leave
  // the file name, reached from word/charts through "..".
  package_->SetRelationships(chartPart, {{dataRelId, RelationshipType("package"), "../embeddings/" + embeddingPart.substr(16)}});
  package_->SetPart(chartPart, WriteReportChart(chart, nextAxisId_, dataRelId), ContentType("drawingml.chart"));
  // Moves past the ids this chart started from, so the next chart begins two further on.
  nextAxisId_ += 2;
  // substr(5) cuts "word/", so the document refers to "charts/chart1.xml". The id that comes back
  // is what the drawing names in r:id.
  const std::string chartRel = package_->AddRelationship(documentPart_, RelationshipType("chart"), chartPart.substr(5));

  // The title paragraph, kept on the page of the chart, then the chart's own paragraph.
  auto title = Place("w:p");
  if (!IntoMarkerParagraph(title)) {
    auto titleProperties = title.append_child("w:pPr");
    titleProperties.append_child("w:keepNext");
    titleProperties.append_child("w:keepLines");
  }
  title.append_child("w:r").append_child("w:t").text() = EncodeUtf8(DocumentText(chart.reportTitle)).c_str();
  // Numbered apart from the chart parts: a template's charts can push the part number ahead, while
  // drawing ids simply count the drawings added here.
  ++drawingId_;
  auto run = Place("w:p").append_child("w:r");
  run.append_child("w:rPr").append_child("w:noProof");
  auto inlineNode = run.append_child("w:drawing").append_child("wp:inline");
  for (const char* d : {"distT", "distB", "distL", "distR"}) inlineNode.append_attribute(d) = 0;
  auto extent = inlineNode.append_child("wp:extent");
  // Sizes are in EMU, 12700 to the point, so every chart is 276 points wide and 201 high.
  extent.append_attribute("cx") = 3505200;
  extent.append_attribute("cy") = 2552700;
  auto effect = inlineNode.append_child("wp:effectExtent");
  effect.append_attribute("l") = 0;
  effect.append_attribute("t") = 0;
  effect.append_attribute("r") = 19050;
  effect.append_attribute("b") = 7620;
  auto docPr = inlineNode.append_child("wp:docPr");
  docPr.append_attribute("id") = drawingId_;
  docPr.append_attribute("name") = ("Object " + std::to_string(drawingId_)).c_str();
  auto locks = inlineNode.append_child("wp:cNvGraphicFramePr").append_child("a:graphicFrameLocks");
  locks.append_attribute("xmlns:a") = kDrawNs;
  locks.append_attribute("noChangeAspect") = 1;
  auto graphic = inlineNode.append_child("a:graphic");
  graphic.append_attribute("xmlns:a") = kDrawNs;
  auto graphicData = graphic.append_child("a:graphicData");
  graphicData.append_attribute("uri") = kChartNs;
  auto c = graphicData.append_child("c:chart");
  c.append_attribute("xmlns:c") = kChartNs;
  c.append_attribute("xmlns:r") = kRelNs;
  // The frame holds no chart data, only this id, which leads through the document part's
  // relationships to the chart part.
  c.append_attribute("r:id") = chartRel.c_str();
}

// Finishes the report and writes the package to the given path, or to the one from Open when the
// path is null or empty. A chart that could not be made does not stop the save: its reason stays
// in lastError_ while the result is still true.
bool CZNQOfficeManager::Save(void*, const wchar_t* path) {
  lastError_.clear();
  if (!package_ || !body_) return Fail(L"no report was opened");
  // The appendix must come before WriteXml, which puts document_ as it stands into the package;
  // nodes added later would not be in the file.
  WriteAppendix();
  package_->WriteXml(documentPart_, document_, kDocumentMain);
  const fs::path target = path && *path ? platform::PathFromWide(path) : outputPath_;
  // By now the appendix is in document_, so a further call with a path can still save the whole
  // report.
  if (target.empty()) return Fail(L"no file was given to save the report to");
  std::wstring why;
  package_->SetStored(true);
  if (!package_->Save(target, why)) return Fail(why);
  return true;
}

}  // namespace tabulon
