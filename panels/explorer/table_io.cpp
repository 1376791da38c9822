/*
 * Writes tables as quoted tab-separated UTF-8 and reads them back from delimited text or from a
 * zipped workbook. WriteTabText drives TabTextWriter row by row; ReadDelimitedText lets
 * FindSeparator choose the separator and then splits by the same quoting rules, so quoted cells
 * survive the round trip. ReadWorkbookTable resolves the sheet's path, loads the shared strings
 * before the cells that index them, collects the cells by position and lays them out in the
 * smallest rectangle holding them. Both readers clear the table first, and its content counts only
 * when they return true.
 */
#include "panels/explorer/table_io.h"

#include <cstdint>
#include <map>
#include <memory>

#include <zip.h>

#include <pugixml.hpp>

#include "platform/base/text.h"

namespace component_explorer_logic {

namespace {
// The separator is the first tab or comma outside a quoted cell, wherever it stands: a first
// row of one cell, or one whose quoted cell holds a line break, says nothing about the rest.
wchar_t FindSeparator(const std::wstring& text) {
  bool quoted = false, cellStart = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t ch = text[i];
    if (quoted) {
      if (ch == L'"') {
        if (i + 1 < text.size() && text[i + 1] == L'"')
          ++i;
        else
          quoted = false;
      }
      continue;
    }
    if (ch == L'\t' || ch == L',') return ch;
    // A separator would have ended the search already, so a cell can start here only at the
    // beginning of the text or after a line break. A quote further inside a cell, as in 5" pipe,
    // is plain text and opens nothing.
    if (ch == L'"' && cellStart) {
      quoted = true;
      cellStart = false;
    } else {
      cellStart = ch == L'\r' || ch == L'\n';
    }
  }
  return L',';
}
}  // namespace

void TabTextWriter::BeginRow() {
  // The count is tested before it grows, so the first row gets no break and the text never ends in
  // one.
  if (rows_++) out_ += '\n';
  cells_ = 0;
}

// UTF-8 of the text: texts from the host may carry UTF-16 surrogate pairs as two units (one
// code point each); a lone surrogate half has no UTF-8 form and becomes the replacement
// character.
void TabTextWriter::Encode(std::wstring_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<char32_t>(text[i]);
    if (c < 0x80) {
      out_ += static_cast<char>(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
      const auto lo = static_cast<char32_t>(text[i + 1]);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        // The low half is then skipped so that it is not written a second time.
        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      }
    }
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    platform::AppendUtf8(out_, c);
  }
}

void TabTextWriter::Cell(std::wstring_view cell) {
  if (cells_++) out_ += '\t';
  // A leading byte-order mark would be taken for the file's own on reading.
  if (cell.find_first_of(L"\t\",\r\n") == std::wstring_view::npos && (cell.empty() || cell[0] != 0xFEFF)) {
    Encode(cell);
    return;
  }
  out_ += '"';
  // Copies the stretches between quotes and writes two quotes for each one found: a"b becomes
  // "a""b". Cutting at a quote cannot split a surrogate pair, so each stretch can be encoded
  // alone.
  for (std::size_t from = 0; from <= cell.size();) {
    const std::size_t quote = cell.find(L'"', from);
    const std::size_t end = quote == std::wstring_view::npos ? cell.size() : quote;
    Encode(cell.substr(from, end - from));
    if (quote == std::wstring_view::npos) break;
    out_ += "\"\"";
    from = quote + 1;
  }
  out_ += '"';
}

std::string WriteTabText(const TextTable& table) {
  TabTextWriter out;
  for (const auto& row : table) {
    out.BeginRow();
    for (const auto& cell : row) out.Cell(cell);
  }
  return out.Take();
}

bool ReadDelimitedText(std::string_view bytes, TextTable& table) {
  table.clear();
  // The mark must go before parsing, or it would become part of the first cell and keep a quote
  // there from opening a quoted cell.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (!platform::IsValidUtf8(bytes)) return false;
  const std::wstring text = platform::FromUtf8(bytes);
  const wchar_t sep = FindSeparator(text);
  std::vector<std::wstring> row;
  std::wstring cell;
  // any records that the current row has begun even though its cell may still be empty, which
  // decides at the end whether a last row is owed.
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t ch = text[i];
    if (quoted) {
      if (ch == L'"') {
        if (i + 1 < text.size() && text[i + 1] == L'"') {
          cell += L'"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        cell += ch;
      }
      continue;
    }
    // A quote opens a quoted cell only while nothing has been collected; after other characters it
    // is kept as text. Setting any lets a final "" count as a row of one empty cell.
    if (ch == L'"' && cell.empty()) {
      quoted = any = true;
    } else if (ch == sep) {
      row.push_back(std::move(cell));
      cell.clear();
      any = true;
    } else if (ch == L'\r' || ch == L'\n') {
      // CR LF is one break; without the skip the LF would add a row with a single empty cell.
      if (ch == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
      row.push_back(std::move(cell));
      cell.clear();
      table.push_back(std::move(row));
      row.clear();
      any = false;
    } else {
      cell += ch;
      any = true;
    }
  }
  // Rows completed before the unclosed quote are still in the table at this point, so a caller has
  // to go by the result.
  if (quoted) return false;
  // Text ending in a line break leaves nothing pending and adds no row, while "a," still owes a
  // row of two cells, the second empty.
  if (any || !cell.empty()) {
    row.push_back(std::move(cell));
    table.push_back(std::move(row));
  }
  return true;
}

namespace {
struct ZipCloser {
  // The archive is only read, so it is discarded rather than closed with a write-back.
  void operator()(zip_t* z) const { zip_discard(z); }
};

bool ReadEntry(zip_t* z, const std::string& name, std::string& out) {
  zip_stat_t st;
  // The size has to be known up front because the buffer is sized from it and the read is checked
  // against it.
  if (zip_stat(z, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
  if (st.size > (64u << 20)) return false;  // no sheet of the explorer is that large
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> f(zip_fopen(z, name.c_str(), 0), &zip_fclose);
  if (!f) return false;
  out.resize(st.size);
  zip_int64_t got = out.empty() ? 0 : zip_fread(f.get(), out.data(), out.size());
  return got == static_cast<zip_int64_t>(out.size());
}

// "BC12" -> column 55 (1-based) and row 12; false for anything else.
bool CellPosition(const char* ref, long& row, long& col) {
  col = 0;
  row = 0;
  const char* p = ref;
  while (*p >= 'A' && *p <= 'Z') {
    // Letters are base-26 digits from 1 to 26: B gives 2, then C gives 2 * 26 + 3 = 55. Checking
    // the limit after each letter also keeps a long run of them from overflowing.
    col = col * 26 + (*p - 'A' + 1);
    if (col > 16384) return false;
    ++p;
  }
  while (*p >= '0' && *p <= '9') {
    row = row * 10 + (*p - '0');
    if (row > 1048576) return false;
    ++p;
  }
  // A missing reference arrives as an empty text and fails here, as do "12", "BC" and "A1B".
  return *p == 0 && col > 0 && row > 0;
}

std::wstring InlineText(const pugi::xml_node& is) {
  std::string t;
  // Formatted text is split over several runs, each with its own t element, so the pieces are
  // joined in document order.
  for (const pugi::xpath_node& n : is.select_nodes(".//t")) t += n.node().child_value();
  return platform::FromUtf8(t);
}
}  // namespace

bool ReadWorkbookTable(std::string_view package, TextTable& table) {
  table.clear();
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the buffer with the caller. The package therefore has to stay alive as long as
  // the archive, which is closed before this function returns.
  zip_source_t* src = zip_source_buffer_create(package.data(), package.size(), 0, &error);
  if (!src) return false;
  std::unique_ptr<zip_t, ZipCloser> z(zip_open_from_source(src, ZIP_RDONLY, &error));
  if (!z) {
    // An opened archive owns its source; after a failed open the source is still ours to free.
    zip_source_free(src);
    return false;
  }
  // The first sheet of the workbook, through its relationship; the usual name otherwise.
  std::string sheetPath = "xl/worksheets/sheet1.xml";
  std::string xml;
  if (ReadEntry(z.get(), "xl/workbook.xml", xml)) {
    pugi::xml_document wb, rels;
    std::string relsXml;
    if (wb.load_buffer(xml.data(), xml.size()) && ReadEntry(z.get(), "xl/_rels/workbook.xml.rels", relsXml) &&
        rels.load_buffer(relsXml.data(), relsXml.size())) {
      pugi::xml_node sheet = wb.child("workbook").child("sheets").child("sheet");
      const char* id = sheet.attribute("r:id").value();
      // Targets are relative to xl/ unless they begin with a slash: "worksheets/sheet2.xml"
      // becomes "xl/worksheets/sheet2.xml", and "/xl/a.xml" becomes "xl/a.xml". With no id or no
      // match the default path stays.
      for (pugi::xml_node rel : rels.child("Relationships").children("Relationship"))
        if (*id && std::string(rel.attribute("Id").value()) == id) {
          std::string target = rel.attribute("Target").value();
          if (!target.empty() && target[0] == '/') sheetPath = target.substr(1);
          else if (!target.empty()) sheetPath = "xl/" + target;
        }
    }
  }
  std::vector<std::wstring> shared;
  std::string sharedXml;
  // A package without this part can still be read; only a cell that refers to a shared string then
  // fails. A part that is there but does not parse fails the whole read.
  if (ReadEntry(z.get(), "xl/sharedStrings.xml", sharedXml)) {
    pugi::xml_document doc;
    if (!doc.load_buffer(sharedXml.data(), sharedXml.size())) return false;
    for (pugi::xml_node si : doc.child("sst").children("si")) shared.push_back(InlineText(si));
  }
  std::string sheetXml;
  if (!ReadEntry(z.get(), sheetPath, sheetXml)) return false;
  pugi::xml_document sheet;
  if (!sheet.load_buffer(sheetXml.data(), sheetXml.size())) return false;
  std::map<std::pair<long, long>, std::wstring> cells;
  long r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  for (pugi::xml_node row : sheet.child("worksheet").child("sheetData").children("row"))
    for (pugi::xml_node c : row.children("c")) {
      long r = 0, col = 0;
      if (!CellPosition(c.attribute("r").value(), r, col)) return false;
      const std::string type = c.attribute("t").value();
      std::wstring text;
      if (type == "s") {
        const long index = c.child("v").text().as_llong(-1);
        // A cell without a value reads as -1, so it is refused here together with indexes past the
        // end of the list.
        if (index < 0 || index >= static_cast<long>(shared.size())) return false;
        text = shared[index];
      } else if (type == "inlineStr") {
        text = InlineText(c.child("is"));
      } else {
        text = platform::FromUtf8(c.child_value("v"));
      }
      // The first cell seeds the rectangle; starting from zeros would pull its upper left corner
      // to row and column 0.
      if (cells.empty()) r1 = r2 = r, c1 = c2 = col;
      r1 = std::min(r1, r), r2 = std::max(r2, r), c1 = std::min(c1, col), c2 = std::max(c2, col);
      cells[{r, col}] = std::move(text);
    }
  // A sheet without cells is a successful read of an empty table.
  if (cells.empty()) return true;
  if ((r2 - r1 + 1) * (c2 - c1 + 1) > 50'000'000) return false;
  table.assign(r2 - r1 + 1, std::vector<std::wstring>(c2 - c1 + 1));
  // Positions become relative to the rectangle: with only B3 and D4 used the table has 2 rows of 3
  // texts, B3 at [0][0] and D4 at [1][2].
  for (auto& [pos, text] : cells) table[pos.first - r1][pos.second - c1] = std::move(text);
  return true;
}

}  // namespace component_explorer_logic
