// Cell styles: the records the style operations make, and the styles part written from them.
#include <strings.h>

#include <algorithm>
#include <cstdlib>

#include <pugixml.hpp>

#include "office/excel_xml.h"
#include "office/xml_text.h"
#include "platform/base/product_log.h"

namespace tabulon {

namespace cell_styles {

// The base for new indices is the list's count attribute, not its number of children, so in the
// template the two must agree. A null list or an absent count gives 0.
inline int ListCount(pugi::xml_node list) { return list ? std::atoi(list.attribute("count").value()) : 0; }
inline void SetListCount(pugi::xml_node list, int count) {
  // An absent count is not added: a list that came without one stays without one.
  if (list && list.attribute("count")) list.attribute("count") = count;
}

// Ignores case in element names and returns the first match. A null node comes back when nothing
// matches, and callers test for it.
inline pugi::xml_node FindChild(pugi::xml_node node, const char* name) {
  for (auto child : node.children())
    if (child.type() == pugi::node_element && strcasecmp(child.name(), name) == 0) return child;
  return {};
}

// A colour as the styles part writes it: red, green, blue, six lower-case digits.
inline std::string StyleRgb(int colour) {
  char text[8];
  // Red sits in the lowest byte, so 255 becomes "ff0000" and 0xFF0000 becomes "0000ff". The eight
  // characters hold six digits and the terminator.
  std::snprintf(text, sizeof text, "%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  return text;
}

inline bool SameFont(const SExcelFont& a, const SExcelFont& b) {
  // Row, column and sheet are left out on purpose: they only say which cell the font was made for,
  // and comparing them would keep equal fonts apart.
  return a.bold == b.bold && a.color == b.color && a.size == b.size && a.underline == b.underline;
}

inline SExcelXf KeyOf(const SExcelCellFormat& f) {
  // Holds just what decides the look of an xf, so records at different places can share one. The
  // order here must follow the members of SExcelXf, because the initialiser is positional.
  return SExcelXf{f.font, f.fill, f.border, f.indent, f.horizontal, f.vertical, f.wrap};
}

}  // namespace cell_styles

// The record the next style operation changes: the last record when it has the selection's
// position on the newest sheet, else the selection appended as a new record.
SExcelCellFormat& CExcelXml::CurrentCellFormat() {
  auto& list = styles_.formats;
  // The selection belongs to the newest sheet, so the sheet is stamped before the comparison that
  // depends on it.
  pending_.sheet = static_cast<int>(sheets_.size()) - 1;
  if (!list.empty()) {
    // Only the last record is compared. Going back to an earlier place after styling another one
    // therefore makes a second record for it.
    const SExcelCellFormat& last = list.back();
    if (last.sheet == pending_.sheet && last.first.column == pending_.first.column &&
        last.first.row == pending_.first.row && last.last.column == pending_.last.column &&
        last.last.row == pending_.last.row)
      return list.back();
  }
  list.push_back(pending_);
  // No xf exists yet; Prepare assigns it on the save's copy. Until then -1 marks the record as
  // having none.
  list.back().xf = -1;
  // The append uses up the selection, whose fields go back to their defaults. The returned
  // reference holds only until the next record is appended, since the vector may move.
  pending_ = SExcelCellFormat();
  return list.back();
}

// Looks for a single-cell record on the newest sheet and returns its index, or -1. Range records
// are passed over even when they cover the cell, and with duplicates the earliest record wins.
int CExcelXml::FindCellFormat(int row, int column) {
  auto& list = styles_.formats;
  const int newest = static_cast<int>(sheets_.size()) - 1;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!list[i].isRange && list[i].sheet == newest && list[i].first.row == row && list[i].first.column == column)
      return static_cast<int>(i);
  // A selection of just this cell that has no record yet becomes one here, so the lookup can
  // itself lengthen the list. Unlike CurrentCellFormat, this leaves pending_ as it is.
  if (!pending_.isRange && pending_.first.row == row && pending_.first.column == column && pending_.sheet == newest) {
    list.push_back(pending_);
    return static_cast<int>(list.size()) - 1;
  }
  return -1;
}

// With atCell the cell's own record is preferred; if there is none, the change goes to the current
// selection, whatever row and column say. The reference points into styles_.formats and must not
// be kept across another append.
SExcelCellFormat& CExcelXml::FormatFor(int row, int column, bool atCell) {
  if (atCell) {
    const int found = FindCellFormat(row, column);
    if (found >= 0) return styles_.formats[found];
  }
  return CurrentCellFormat();
}

// Fonts are found by cell and sheet, so successive calls for one cell gather in one font: bold and
// then size 14 leave a single entry with both. The kind is 1 for colour, 2 for bold, 4 for size
// and 8 for underline; another kind changes no attribute.
void CExcelXml::SetFontAttribute(int row, int column, bool atCell, int kind, int value) {
  SExcelCellFormat& record = FormatFor(row, column, atCell);
  auto set = [&](SExcelFont& font) {
    switch (kind) {
      case 1: font.color = value; break;
      case 2: font.bold = value != 0; break;
      case 4: font.size = value; break;
      case 8: font.underline = value; break;
    }
  };
  int last = -1;
  for (std::size_t i = 0; i < styles_.fonts.size(); ++i) {
    SExcelFont& font = styles_.fonts[i];
    // The sheet is part of the match; without it, the same row and column on another sheet would
    // change this font too.
    if (font.row == row && font.column == column && font.sheet == record.sheet) {
      set(font);
      last = static_cast<int>(i);
    }
  }
  // The first attribute for a cell starts from a default font, so the attributes not yet set keep
  // their defaults.
  if (last < 0) {
    SExcelFont font;
    font.row = row;
    font.column = column;
    font.sheet = record.sheet;
    set(font);
    styles_.fonts.push_back(font);
    last = static_cast<int>(styles_.fonts.size()) - 1;
  }
  // The record stores a position in styles_.fonts. Prepare renumbers it when it joins equal fonts.
  record.font = last;
}

// Colours are shared: a record stores an index into the fills, and a colour already listed is
// reused. With fills {255}, asking for 255 gives 0, and asking for 65280 appends it and gives 1.
void CExcelXml::SetFillColor(int row, int column, int color, bool atCell) {
  if (!Current()) return;
  auto& fills = styles_.fills;
  int index = -1;
  for (std::size_t i = 0; i < fills.size(); ++i)
    if (fills[i] == color) index = static_cast<int>(i);
  if (index < 0) {
    fills.push_back(color);
    index = static_cast<int>(fills.size()) - 1;
  }
  FormatFor(row, column, atCell).fill = index;
}
void CExcelXml::SetFontColor(int row, int column, int color, bool atCell) {
  if (Current()) SetFontAttribute(row, column, atCell, 1, color);
}
void CExcelXml::SetFontBold(int row, int column, bool bold, bool atCell) {
  if (Current()) SetFontAttribute(row, column, atCell, 2, bold ? 1 : 0);
}
void CExcelXml::SetFontSize(int row, int column, int size, bool atCell) {
  if (Current()) SetFontAttribute(row, column, atCell, 4, size);
}
void CExcelXml::SetFontUnderline(int row, int column, int kind, bool atCell) {
  if (Current()) SetFontAttribute(row, column, atCell, 8, kind);
}

void CExcelXml::SetBorder(int lineStyle) {
  if (!Current()) return;
  // Tested before the word lookup because it clears instead of drawing. The -1 counts as unset, so
  // Prepare may still give the record the border of a range around it.
  if (lineStyle == -4142) {
    CurrentCellFormat().border = -1;
    return;
  }
  if (LineStyleWord(lineStyle).empty()) {
    // A line style the format has no word for would make the styles part invalid.
    platform::WriteProductLog(1, L"Tabulon: unknown line style " + std::to_wstring(lineStyle) + L" ignored");
    return;
  }
  auto& borders = styles_.borders;
  int index = -1;
  // A new line style starts at weight 2, so only an entry of that weight can be reused;
  // SetBorderWeight may change the weight afterwards.
  for (std::size_t i = 0; i < borders.size(); ++i)
    if (borders[i].lineStyle == lineStyle && borders[i].weight == 2) index = static_cast<int>(i);
  if (index < 0) {
    // The 15 is a set of side bits: 1 left, 2 right, 4 top and 8 bottom, as WriteStyles reads
    // them.
    borders.push_back({lineStyle, 15, 2});
    index = static_cast<int>(borders.size()) - 1;
  }
  CurrentCellFormat().border = index;
}
// Weights outside the four accepted values are ignored and leave the record alone.
void CExcelXml::SetBorderWeight(int weight) {
  if (!Current() || (weight != 1 && weight != 2 && weight != -4138 && weight != 4)) return;
  SExcelCellFormat& record = CurrentCellFormat();
  // The weight changes but the line style stays; a record without a border gets style 1.
  const int lineStyle = record.border >= 0 ? styles_.borders[record.border].lineStyle : 1;
  auto& borders = styles_.borders;
  int index = -1;
  for (std::size_t i = 0; i < borders.size(); ++i)
    if (borders[i].lineStyle == lineStyle && borders[i].weight == weight && borders[i].sides == 15)
      index = static_cast<int>(i);
  // The entry in use is not edited, because other records may point at it. From {1, 15, 2}, weight
  // 4 adds {1, 15, 4} and moves only this record to the new entry.
  if (index < 0) {
    borders.push_back({lineStyle, 15, weight});
    index = static_cast<int>(borders.size()) - 1;
  }
  record.border = index;
}
void CExcelXml::MergeCells() {
  if (!Current()) return;
  CurrentCellFormat().merged = true;
  // The list-wide flag lets Prepare, WriteStyles and MergedCellStyleIndex skip the merge work when
  // nothing was merged.
  styles_.merged = true;
}
void CExcelXml::SetIndent(int level) {
  // Out-of-range levels are brought in: -3 becomes 0 and 300 becomes 250. A stored 0 counts as
  // set, so a surrounding range's indent does not replace it.
  if (Current()) CurrentCellFormat().indent = std::clamp(level, 0, 250);
}
void CExcelXml::SetAlignment(int horizontal, int vertical) {
  if (!Current()) return;
  SExcelCellFormat& f = CurrentCellFormat();
  // The two directions are judged separately, and an unlisted number leaves that direction as it
  // was. A caller can thus change one without the other. Zero is what Prepare treats as unset.
  if (horizontal == -4131 || horizontal == -4108 || horizontal == -4152) f.horizontal = horizontal;
  if (vertical == -4160 || vertical == -4108 || vertical == -4107) f.vertical = vertical;
}
void CExcelXml::SetWrapText(bool wrap) {
  // Kept as a number because there are three states: 1 wraps, 0 refuses wrapping, and a negative
  // value lets a surrounding range decide.
  if (Current()) CurrentCellFormat().wrap = wrap ? 1 : 0;
}

// The order of the steps matters: fonts are joined and range attributes handed down before the xf
// keys are built, so that equal looks give equal keys. Run it once, on a copy, since a second run
// would add the members again.
void SStyleLists::Prepare() {
  // Equal fonts become one; the first of each group is kept.
  if (!fonts.empty()) {
    std::vector<SExcelFont> kept;
    // Old font index to kept index. Fonts A, B, A give the map 0, 1, 0 and the kept list A, B.
    std::vector<int> map(fonts.size());
    for (std::size_t i = 0; i < fonts.size(); ++i) {
      const auto it = std::find_if(kept.begin(), kept.end(), [&](const SExcelFont& k) { return cell_styles::SameFont(k, fonts[i]); });
      // For a font not seen before, the distance equals the size of kept, which is the index it
      // gets from the push below. It must be taken before that push, which may invalidate the
      // iterator.
      map[i] = static_cast<int>(it - kept.begin());
      if (it == kept.end()) kept.push_back(fonts[i]);
    }
    // A record without a font keeps the template's default font.
    for (auto& f : formats)
      if (f.font >= 0) f.font = map[f.font];
    fonts = std::move(kept);
  }
  // A record inside a range takes the range's attributes where it has none of its own.
  for (std::size_t r = 0; r < formats.size(); ++r) {
    if (!formats[r].isRange) continue;
    for (std::size_t c = 0; c < formats.size(); ++c) {
      if (c == r) continue;
      SExcelCellFormat& R = formats[r];
      SExcelCellFormat& C = formats[c];
      // Records on other sheets, or starting left of or above the range, cannot lie inside it.
      if (C.sheet != R.sheet || C.first.column < R.first.column || C.first.row < R.first.row) continue;
      // Containment must be complete: a range that only overlaps R is no member and takes nothing
      // from it. A single cell is judged by its first position alone.
      if (!C.isRange ? (C.first.column > R.last.column || C.first.row > R.last.row)
                     : (C.last.column > R.last.column || C.last.row > R.last.row))
        continue;
      // The first range in record order that has a value supplies it, since later ones find it
      // set. A cell without a fill inside record 0 with fill 2 and record 1 with fill 3 ends with
      // 2.
      if (C.fill < 0) C.fill = R.fill;
      if (C.border < 0) C.border = R.border;
      if (C.font < 0) C.font = R.font;
      if (C.indent < 0) C.indent = R.indent;
      if (!C.horizontal) C.horizontal = R.horizontal;
      if (!C.vertical) C.vertical = R.vertical;
      if (C.wrap < 0) C.wrap = R.wrap;
      // Members are indices in record order, which decides who answers first in the later lookups.
      R.members.push_back(static_cast<int>(c));
      // Overwritten by later ranges, so with several around a record the parent is the one made
      // last.
      C.parent = static_cast<int>(r);
    }
  }
  // The border variants of merged ranges: only the outer edges carry the line.
  if (merged) {
    // Marks where the partial borders start, so WriteStyles can loop over just these. It must be
    // taken before any is appended.
    firstMergeBorder = static_cast<int>(borders.size());
    for (const auto& f : formats) {
      if (!f.merged || !f.isRange || f.border < 0) continue;
      // Both are one less than the number of columns and rows: B2:D2 gives w = 2 and h = 0.
      const int w = f.last.column - f.first.column, h = f.last.row - f.first.row;
      std::vector<int> masks;
      if (w == 0 && h >= 1) {
        // One column: 7 is left, right and top for the upper cell, 11 is left, right and bottom
        // for the lower one. From three rows on, 3 serves the cells between.
        masks = {7, 11};
        if (h >= 2) masks.push_back(3);
      } else if (h == 0 && w >= 1) {
        // One row: 13 is left, top and bottom for the first cell, 14 is right, top and bottom for
        // the last. From three columns on, 12 serves the cells between.
        masks = {13, 14};
        if (w >= 2) masks.push_back(12);
      } else if (w >= 1 && h >= 1) {
        // A block: the four corners first, then top and bottom edges (4, 8), left and right edges
        // (1, 2), and 0 for inner cells. A 2 by 2 block has corners only, a 3 by 3 block needs all
        // nine.
        masks = {5, 9, 6, 10};
        if (w >= 2) masks.insert(masks.end(), {4, 8});
        if (h >= 2) masks.insert(masks.end(), {1, 2});
        if (w >= 2 && h >= 2) masks.push_back(0);
      }
      // Copied out first, because the pushes below may move the borders. Ranges with the same line
      // share their variants.
      const int style = borders[f.border].lineStyle, weight = borders[f.border].weight;
      for (const int mask : masks)
        if (std::none_of(borders.begin(), borders.end(), [&](const SExcelBorder& b) {
              return b.lineStyle == style && b.weight == weight && b.sides == mask;
            }))
          borders.push_back({style, mask, weight});
    }
  }
  // One xf per distinct key, in the order of the records.
  for (auto& f : formats) {
    // Taken after the inheritance above, so an attribute from a range counts. Keys A, B, A give
    // the records xf 0, 1, 0.
    const SExcelXf key = cell_styles::KeyOf(f);
    const auto it = std::find(xfs.begin(), xfs.end(), key);
    f.xf = static_cast<int>(it - xfs.begin());
    if (it == xfs.end()) xfs.push_back(key);
  }
}

// Both ends of a range belong to it. The sheet is not tested here; callers compare it themselves.
bool SStyleLists::Covers(const SExcelCellFormat& f, int row, int column) const {
  if (!f.isRange) return f.first.row == row && f.first.column == column;
  return f.first.row <= row && row <= f.last.row && f.first.column <= column && column <= f.last.column;
}

// Picks the xf of a cell on currentSheet, or -1 when no record covers it. In a range with members,
// the first member covering the cell wins over the range; among such ranges, the one made last
// decides.
int SStyleLists::CellStyleIndex(int row, int column) const {
  int covering = 0, lastCovering = -1, result = -1;
  bool anyMembers = false;
  for (std::size_t i = 0; i < formats.size(); ++i) {
    const SExcelCellFormat& f = formats[i];
    if (f.sheet != currentSheet || f.xf < 0 || !Covers(f, row, column)) continue;
    ++covering;
    lastCovering = static_cast<int>(i);
    if (f.members.empty()) continue;
    anyMembers = true;
    // The range's own xf stands unless a member below covers the cell. For A1:C3 holding a record
    // for B2, B2 gets the member's xf and A1 the range's.
    result = f.xf;
    for (const int m : f.members) {
      const SExcelCellFormat& member = formats[m];
      if (member.sheet == currentSheet && member.xf >= 0 && Covers(member, row, column)) {
        result = member.xf;
        break;
      }
    }
  }
  if (covering == 0) return -1;
  // Covering records none of which holds others: the one made last.
  if (covering == 1 || !anyMembers) return formats[lastCovering].xf;
  return result;
}

// Finds the xf whose border draws only the sides this cell has on the outline of its merged range.
// When none fits, xf keeps the value the caller put in.
void SStyleLists::FindMergedCellXf(const SExcelCellFormat& record, int row, int column, int& xf) const {
  // A single-cell record has no outline of its own, so the range it lies in supplies the edges.
  const SExcelCellFormat& frame = record.isRange || record.parent < 0 ? record : formats[record.parent];
  // The same side bits as in Prepare. In B2:D4, B2 gives 1 + 4 = 5, C3 gives 0 and D4 gives 2 + 8
  // = 10.
  const int mask = (column == frame.first.column ? 1 : 0) | (column == frame.last.column ? 2 : 0) |
                   (row == frame.first.row ? 4 : 0) | (row == frame.last.row ? 8 : 0);
  // WriteStyles builds the variants from the first member's xf when there is one, so font and fill
  // must be compared with that same record.
  const SExcelCellFormat& reference = record.members.empty() ? record : formats[record.members.front()];
  if (record.border < 0 || record.border >= static_cast<int>(borders.size())) return;
  const int style = borders[record.border].lineStyle, weight = borders[record.border].weight;
  for (std::size_t i = 0; i < xfs.size(); ++i) {
    const SExcelXf& x = xfs[i];
    if (x.border < 0 || x.border >= static_cast<int>(borders.size())) continue;
    if (borders[x.border].sides == mask && borders[x.border].lineStyle == style &&
        borders[x.border].weight == weight && x.font == reference.font &&
        x.fill == reference.fill) {
      // The lists count from 0, while the cells need the position in the part's list, after the
      // template's own entries.
      xf = xfBase + static_cast<int>(i);
      return;
    }
  }
}

// Searches the members depth first and returns true only for a cell hidden by a merged range
// nested in this one. The top-left cell of such a range may get its xf, but stays visible and the
// search goes on.
bool SStyleLists::FindNestedMergedStyle(const SExcelCellFormat& range, int row, int column, int& xf,
                                        bool& hidden) const {
  for (const int m : range.members) {
    const SExcelCellFormat& member = formats[m];
    if (FindNestedMergedStyle(member, row, column, xf, hidden)) return true;
    if (member.merged && member.sheet == currentSheet && member.xf >= 0 && Covers(member, row, column)) {
      FindMergedCellXf(member, row, column, xf);
      if (row != member.first.row || column != member.first.column) {
        hidden = true;
        return true;
      }
    }
  }
  return false;
}

// Returns whether the cell is hidden by a merge; only the top-left cell of a merged range stays
// visible. The xf is both input and output: it arrives with the plain style and changes only if a
// border variant is found.
bool SStyleLists::MergedCellStyleIndex(int row, int column, int& xf) const {
  if (!merged) return false;
  bool hidden = false;
  for (const auto& f : formats) {
    if (!f.isRange || f.sheet != currentSheet || f.xf < 0 || !Covers(f, row, column) || !f.merged) continue;
    // A cell hidden by a nested merge is settled there; going on would let the outer range replace
    // its xf.
    if (FindNestedMergedStyle(f, row, column, xf, hidden)) break;
    FindMergedCellXf(f, row, column, xf);
    if (row != f.first.row || column != f.first.column) hidden = true;
  }
  return hidden;
}

// Appends the prepared lists to the template's styles part, then notes an index for the written
// cells that have one. List positions become file indices by adding the count each list had
// before. Failures return before WriteXml, so the part is not written half changed.
bool CExcelXml::WriteStyles(CPackage& package, std::vector<SSheetStyles>& cellStyles) {
  if (styles_.formats.empty()) return true;
  // The save works on a copy: the model stays as the caller left it, and a second save writes
  // the same part.
  SStyleLists lists = styles_;
  lists.Prepare();
  const std::string stylesPart = "xl/styles.xml";
  pugi::xml_document styles;
  // Without a styles part the cells name no style (a reader refuses an index it does not hold).
  if (!package.ReadXml(stylesPart, styles)) return true;
  // A styles part that holds no style sheet, or no font list, cannot take the workbook's
  // formats: the save stops there.
  auto sheet = cell_styles::FindChild(styles, "styleSheet");
  if (!sheet) return Fail(L"the template's styles part has no styleSheet element");

  auto fillsNode = cell_styles::FindChild(sheet, "fills");
  // Read before anything is appended, because it shifts our indices: with two fills in the
  // template, our fill 0 becomes fillId 2.
  const int fillBase = cell_styles::ListCount(fillsNode);
  if (fillsNode) {
    for (const int colour : lists.fills) {
      auto pattern = fillsNode.append_child("fill").append_child("patternFill");
      pattern.append_attribute("patternType") = "solid";
      // In a solid pattern the foreground colour is the one that shows.
      pattern.append_child("fgColor").append_attribute("rgb") = cell_styles::StyleRgb(colour).c_str();
      pattern.append_child("bgColor").append_attribute("indexed") = "64";
    }
    cell_styles::SetListCount(fillsNode, fillBase + static_cast<int>(lists.fills.size()));
  }
  auto bordersNode = cell_styles::FindChild(sheet, "borders");
  const int borderBase = cell_styles::ListCount(bordersNode);
  if (bordersNode) {
    for (const auto& b : lists.borders) {
      auto border = bordersNode.append_child("border");
      border.append_attribute("xmlns") = kMainNs;
      // The order serves twice: it is the sequence the format demands, and position k is the bit
      // tested in sides. Mask 5 thus draws left and top.
      const char* sides[] = {"left", "right", "top", "bottom", "diagonal"};
      for (int k = 0; k < 5; ++k) {
        auto side = border.append_child(sides[k]);
        side.append_attribute("xmlns") = kMainNs;
        // A side without its bit is still written, but empty, which means no line there.
        if (b.sides & (1 << k)) {
          side.append_attribute("style") = LineStyleWord(b.lineStyle, b.weight).c_str();
          auto colour = side.append_child("color");
          colour.append_attribute("xmlns") = kMainNs;
          colour.append_attribute("indexed") = "64";
        }
      }
    }
    cell_styles::SetListCount(bordersNode, borderBase + static_cast<int>(lists.borders.size()));
  }
  auto fontsNode = cell_styles::FindChild(sheet, "fonts");
  // Fonts are the one list that must exist; without fills, borders or cellXfs, the save goes on
  // and leaves that list out.
  if (!fontsNode) return Fail(L"the template's styles part has no fonts list");
  const int fontBase = cell_styles::ListCount(fontsNode);
  {
    for (const auto& f : lists.fonts) {
      auto font = fontsNode.append_child("font");
      if (f.bold) font.append_child("b");
      // An underline value other than the ones named here leaves a bare element, which the format
      // reads as a single underline.
      if (f.underline != -4142) {
        auto u = font.append_child("u");
        if (f.underline == -4119) u.append_attribute("val") = "double";
        else if (f.underline == 4) u.append_attribute("val") = "singleAccounting";
        else if (f.underline == 5) u.append_attribute("val") = "doubleAccounting";
      }
      if (f.size > 0) font.append_child("sz").append_attribute("val") = f.size;
      auto colour = font.append_child("color");
      // Colour 0 is written as a theme colour, not as six zeros, so that text follows the
      // workbook's theme.
      if (f.color == 0) colour.append_attribute("theme") = "1";
      else colour.append_attribute("rgb") = cell_styles::StyleRgb(f.color).c_str();
      font.append_child("name").append_attribute("val") = "Calibri";
      font.append_child("family").append_attribute("val") = "2";
      font.append_child("scheme").append_attribute("val") = "minor";
    }
    cell_styles::SetListCount(fontsNode, fontBase + static_cast<int>(lists.fonts.size()));
  }
  auto xfsNode = cell_styles::FindChild(sheet, "cellXfs");
  lists.xfBase = 0;
  const int xfCount = cell_styles::ListCount(xfsNode);
  if (xfsNode) {
    // The merged ranges' cells: for each border variant, the xfs of the ranges with that border.
    if (lists.merged) {
      // For each partial border, copies the xfs used by merged records and swaps the border in.
      // The inner loop also meets the variants it appends, but no record points at those, so they
      // are skipped and the loop ends.
      for (int b = lists.firstMergeBorder; b < static_cast<int>(lists.borders.size()); ++b)
        for (std::size_t x = 0; x < lists.xfs.size(); ++x) {
          const auto it = std::find_if(lists.formats.begin(), lists.formats.end(), [&](const SExcelCellFormat& f) {
            return f.merged && f.xf == static_cast<int>(x);
          });
          if (it == lists.formats.end()) continue;
          // A range with members takes the first member's look. FindMergedCellXf compares with the
          // same record, so the two choices must stay alike.
          int r = static_cast<int>(x);
          if (!it->members.empty() && lists.formats[it->members.front()].xf >= 0)
            r = lists.formats[it->members.front()].xf;
          SExcelXf variant = lists.xfs[r];
          // Still a position in our own list; borderBase is added when the xf is written below.
          variant.border = b;
          lists.xfs.push_back(variant);
        }
    }
    for (const auto& k : lists.xfs) {
      auto xf = xfsNode.append_child("xf");
      xf.append_attribute("numFmtId") = "0";
      // Unset parts point at entry 0, the template's first. With fontBase 3, our font 1 becomes
      // fontId 4.
      const int fontId = k.font < 0 ? 0 : fontBase + k.font;
      const int fillId = k.fill < 0 ? 0 : fillBase + k.fill;
      const int borderId = k.border < 0 ? 0 : borderBase + k.border;
      xf.append_attribute("fontId") = fontId;
      xf.append_attribute("fillId") = fillId;
      xf.append_attribute("borderId") = borderId;
      if (k.fill >= 0 && fillId != 0) xf.append_attribute("applyFill") = "1";
      if (k.border >= 0 && borderId != 0) xf.append_attribute("applyBorder") = "1";
      if (k.indent > 0 || k.horizontal || k.vertical || k.wrap > 0) {
        auto alignment = xf.append_child("alignment");
        // An indent forces left alignment, even over a stored centre or right.
        if (k.indent > 0 || k.horizontal == -4131) alignment.append_attribute("horizontal") = "left";
        else if (k.horizontal == -4108) alignment.append_attribute("horizontal") = "center";
        else if (k.horizontal == -4152) alignment.append_attribute("horizontal") = "right";
        if (k.vertical == -4160) alignment.append_attribute("vertical") = "top";
        else if (k.vertical == -4108) alignment.append_attribute("vertical") = "center";
        else if (k.vertical == -4107) alignment.append_attribute("vertical") = "bottom";
        if (k.wrap > 0) alignment.append_attribute("wrapText") = "1";
        if (k.indent > 0) alignment.append_attribute("indent") = k.indent;
      }
    }
    cell_styles::SetListCount(xfsNode, xfCount + static_cast<int>(lists.xfs.size()));
    // The records move to file positions only now, because the variant loop compares f.xf with
    // unshifted ones. With five template entries, xf 2 becomes 7. The xfs list itself stays
    // unshifted, which is why FindMergedCellXf adds xfBase.
    if (xfCount != 0) {
      lists.xfBase = xfCount;
      for (auto& f : lists.formats)
        if (f.xf >= 0) f.xf += xfCount;
    }
  }
  package.WriteXml(stylesPart, styles);

  // The index of each written cell, sheet by sheet.
  for (std::size_t i = 0; i < sheets_.size() && i < cellStyles.size(); ++i) {
    lists.currentSheet = static_cast<int>(i);
    const SExcelSheet& s = sheets_[i];
    for (std::size_t r = 0; r < s.rows.size(); ++r)
      for (const SCell& cell : s.rows[r]) {
        // Rows are stored from 0 but the records count them from 1.
        const int row = static_cast<int>(r) + 1;
        // The plain style must come first: the merge lookup replaces it only when it finds a
        // variant. Hidden cells are noted even when they get no xf.
        int xf = lists.CellStyleIndex(row, cell.column);
        if (lists.MergedCellStyleIndex(row, cell.column, xf)) cellStyles[i].hidden.insert({row, cell.column});
        // Without a cell-format list the cells name no style either: no index has an entry.
        if (xf >= 0 && xfsNode) cellStyles[i].xf[{row, cell.column}] = xf;
      }
  }
  return true;
}

}  // namespace tabulon
