/*
 * Stores the grid's cells row by row and implements the operations on them. Each row holds its
 * texts and, once a style has been written, a parallel style vector, both sized to StoredCols();
 * columns from virtual_first_ on are read through Fetch from a provider instead. Whatever changes
 * the column count, the provider or the column order must resize or reorder both vectors in step.
 * SelectedRange turns cursor and opposite corner into ordered bounds, on which Clear, GetClip,
 * PutClip and SelectedRows build. Texts coming in pass through SplitClipText or AddItem's own tab
 * scan.
 */
#include "platform/flexgrid/grid_model.h"

#include <algorithm>
#include <cwctype>
#include <numeric>

namespace gridkit {
namespace {

// Style returns a reference to this one shared value for every cell of a row without a style
// vector.
const CellStyle kPlain{};

// Accepts an optional minus and decimal digits only, no spaces or plus sign; on failure *out keeps
// its old value.
bool ParseLong(std::wstring_view s, long* out) {
  // The limit of 10 characters counts the minus sign, so a negative number has at most 9 digits.
  if (s.empty() || s.size() > 10) return false;
  long v = 0;
  std::size_t i = 0;
  bool neg = false;
  if (s[0] == L'-') {
    neg = true;
    i = 1;
  }
  // A lone "-" has no digits and is refused.
  if (i == s.size()) return false;
  for (; i < s.size(); ++i) {
    if (s[i] < L'0' || s[i] > L'9') return false;
    v = v * 10 + (s[i] - L'0');
  }
  *out = neg ? -v : v;
  return true;
}

// Numbers compare as numbers when both texts are numbers.
bool AsNumber(const std::wstring& s, double* out) {
  if (s.empty()) return false;
  wchar_t* end = nullptr;
  *out = std::wcstod(s.c_str(), &end);
  // The whole text must be consumed: "12" passes, while "12 " and "12abc" stop early at a
  // character that is not the terminator. The decimal point wcstod accepts follows the C locale.
  return end && *end == 0;
}

// Two numbers compare by value, so "9" comes before "10" and "2" equals "2.0". If either text is
// not a number, both compare as text, ignoring case.
int CompareTexts(const std::wstring& a, const std::wstring& b) {
  double x, y;
  if (AsNumber(a, &x) && AsNumber(b, &y)) return x < y ? -1 : (x > y ? 1 : 0);
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const wint_t p = std::towlower(static_cast<wint_t>(a[i])), q = std::towlower(static_cast<wint_t>(b[i]));
    if (p != q) return p < q ? -1 : 1;
  }
  // With a common beginning the shorter text comes first: "ab" before "abc".
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

ComboList ParseComboList(std::wstring_view text) {
  ComboList out;
  if (text.empty()) return out;
  // The button forms match only as the complete text; "..." inside a longer list is an ordinary
  // entry.
  if (text == L"...") {
    out.button = true;
    return out;
  }
  if (text == L"|...") {
    out.button = true;
    out.editable = true;
    return out;
  }
  if (text.front() == L'|') {
    out.editable = true;
    text.remove_prefix(1);
  }
  while (!text.empty()) {
    const std::size_t bar = text.find(L'|');
    // For the last entry bar is npos, and substr then takes all that is left.
    std::wstring_view entry = text.substr(0, bar);
    long data = 0;
    if (!entry.empty() && entry.front() == L'#') {
      const std::size_t semi = entry.find(L';');
      long n = 0;
      // "#7;Seven" gives data 7 and the text "Seven". Without a semicolon, or with something other
      // than a number before it as in "#x;A", the entry stays whole as plain text with data 0.
      if (semi != std::wstring_view::npos && ParseLong(entry.substr(1, semi - 1), &n)) {
        data = n;
        entry.remove_prefix(semi + 1);
      }
    }
    // items and data grow together, so one index serves both. An empty entry between two bars, as
    // in "a||b", is kept as an empty item.
    out.items.emplace_back(entry);
    out.data.push_back(data);
    if (bar == std::wstring_view::npos) break;
    text.remove_prefix(bar + 1);  // a trailing "|" leaves nothing: no entry
  }
  return out;
}

// Scans the list text directly instead of building a ComboList, and the first matching entry wins.
// Numbers are compared, not spellings, so the value "07" finds "#7;Seven".
bool ComboListShows(std::wstring_view list, std::wstring_view value, std::wstring& shown) {
  if (list.find(L'#') == std::wstring_view::npos || value.empty()) return false;
  long wanted = 0;
  if (!ParseLong(value, &wanted)) return false;
  // The leading "|" of an editable list needs no special step here: it only yields an empty first
  // entry, which the test below passes over.
  while (!list.empty()) {
    const std::size_t bar = list.find(L'|');
    const std::wstring_view entry = list.substr(0, bar);
    const std::size_t semi = entry.find(L';');
    long n = 0;
    if (!entry.empty() && entry.front() == L'#' && semi != std::wstring_view::npos &&
        ParseLong(entry.substr(1, semi - 1), &n) && n == wanted) {
      shown.assign(entry.substr(semi + 1));
      return true;
    }
    if (bar == std::wstring_view::npos) break;
    list.remove_prefix(bar + 1);
  }
  return false;
}

int NextCheckValue(int value) {
  switch (value) {
    case kChecked:
      return kUnchecked;
    case kUnchecked:
      return kChecked;
    case kTriChecked:
      return kTriGreyed;
    case kTriGreyed:
      return kTriUnchecked;
    case kTriUnchecked:
      return kTriChecked;
    default:
      return value;
  }
}

std::vector<std::vector<std::wstring>> SplitClipText(std::wstring_view text) {
  std::vector<std::vector<std::wstring>> lines;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = i;
    while (end < text.size() && text[end] != L'\r' && text[end] != L'\n') ++end;
    std::vector<std::wstring> fields;
    std::size_t f = i;
    // k runs up to and including end so that the last field is closed as well: "a\t" gives "a" and
    // an empty field, and a blank line gives one empty field.
    for (std::size_t k = i; k <= end; ++k) {
      if (k == end || text[k] == L'\t') {
        fields.emplace_back(text.substr(f, k - f));
        f = k + 1;
      }
    }
    lines.push_back(std::move(fields));
    // Steps over the "\r" of a "\r\n" pair so that the two count as one break; "\r\r" still makes
    // two.
    if (end < text.size() && text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n') ++end;
    i = end + 1;
  }
  return lines;
}

GridModel::GridModel() {
  // Two by two with one fixed row and column leaves the initial cursor (1, 1) on the only cell
  // that is not fixed.
  SetCols(2);
  SetRows(2);
}

HRESULT GridModel::SetRows(long n) {
  if (n < 0 || n > kMaxRows || static_cast<long long>(n) * StoredCols() > kMaxCells) return E_INVALIDARG;
  const long old = rows();
  rows_.resize(static_cast<std::size_t>(n));
  for (long r = old; r < n; ++r) rows_[r].text.resize(static_cast<std::size_t>(StoredCols()));
  // Fixed rows are cut first, because the room for frozen rows is what remains after them. With n
  // = 0 both become 0 and the cursor goes to -1, meaning no row.
  fixed_rows = std::min(fixed_rows, n);
  frozen_rows = std::min(frozen_rows, std::max(0L, n - fixed_rows));
  const long last = n - 1;
  row = std::min(row, last);
  row_sel = std::min(row_sel, last);
  if (n > old) RecomputeOutline();
  return S_OK;
}

HRESULT GridModel::SetCols(long n) {
  // Virtual columns keep no cells: only the stored ones count against the limit.
  const long storedAfter = provider_ ? std::min(n, std::max(0L, virtual_first_)) : n;
  if (n < 0 || n > kMaxCols || static_cast<long long>(storedAfter) * rows() > kMaxCells) return E_INVALIDARG;
  // cols_ must have its new size before StoredCols() is asked, since that count is derived from
  // it.
  cols_.resize(static_cast<std::size_t>(n));
  const auto stored = static_cast<std::size_t>(StoredCols());
  for (auto& r : rows_) {
    r.text.resize(stored);
    if (r.styles) r.styles->resize(stored);
  }
  fixed_cols = std::min(fixed_cols, n);
  frozen_cols = std::min(frozen_cols, std::max(0L, n - fixed_cols));
  col = std::min(col, n - 1);
  col_sel = std::min(col_sel, n - 1);
  if (outline_col >= n) outline_col = -1;
  return S_OK;
}

HRESULT GridModel::SetFixedRows(long n) {
  if (n < 0 || n > rows()) return E_INVALIDARG;
  fixed_rows = n;
  // Frozen rows follow the fixed ones, so the two together may not exceed the row count: with 10
  // rows, 8 fixed and 3 frozen become 8 and 2.
  frozen_rows = std::min(frozen_rows, rows() - n);
  // A cursor caught in the fixed part moves to the first row after it and the selection shrinks to
  // that row. When all rows are fixed there is no such row, and the cursor stays.
  if (row < n && n < rows()) row = row_sel = n;
  return S_OK;
}
HRESULT GridModel::SetFixedCols(long n) {
  if (n < 0 || n > cols()) return E_INVALIDARG;
  fixed_cols = n;
  frozen_cols = std::min(frozen_cols, cols() - n);
  if (col < n && n < cols()) col = col_sel = n;
  return S_OK;
}
HRESULT GridModel::SetFrozenRows(long n) {
  if (n < 0 || n > rows() - fixed_rows) return E_INVALIDARG;
  frozen_rows = n;
  return S_OK;
}
HRESULT GridModel::SetFrozenCols(long n) {
  if (n < 0 || n > cols() - fixed_cols) return E_INVALIDARG;
  frozen_cols = n;
  return S_OK;
}

HRESULT GridModel::SetText(long r, long c, std::wstring_view text) {
  if (!RowOk(r) || !ColOk(c)) return E_INVALIDARG;
  if (IsVirtualCol(c)) return S_OK;  // the provider's text stands
  rows_[r].text[c].assign(text);
  return S_OK;
}

// For a virtual column the reference points into the small ring Fetch fills, so it must not be
// kept across many further reads.
const CellStyle& GridModel::Style(long r, long c) const {
  if (IsVirtualCol(c)) return Fetch(r, c).style;
  const auto& s = rows_[r].styles;
  return s ? (*s)[c] : kPlain;
}

// The first write to any cell of a row allocates styles for all its stored cells; use Style for
// reading to avoid that. The indexes are not checked here.
CellStyle& GridModel::MutableStyle(long r, long c) {
  if (IsVirtualCol(c)) {
    // Reset on each call, so that one dropped write does not show up in the next caller's
    // reference.
    discarded_ = CellStyle{};
    return discarded_;
  }
  auto& s = rows_[r].styles;
  if (!s) s = std::make_unique<std::vector<CellStyle>>(static_cast<std::size_t>(StoredCols()));
  return (*s)[c];
}

HRESULT GridModel::SetBorders(long r1, long c1, long r2, long c2, std::uint32_t color, long left, long top,
                              long right, long bottom, long vertical, long horizontal) {
  if (!RangeOk(r1, c1, r2, c2)) return E_INVALIDARG;
  // All widths are checked before the first cell is touched, which keeps a refused call without
  // effect and makes each width fit the byte it is stored in.
  for (long w : {left, top, right, bottom, vertical, horizontal})
    if (w > kMaxBorderWidth) return E_INVALIDARG;
  if (r1 > r2) std::swap(r1, r2);
  if (c1 > c2) std::swap(c1, c2);
  const auto put = [](std::uint8_t& edge, long width) {
    if (width >= 0) edge = static_cast<std::uint8_t>(width);
  };
  for (long r = r1; r <= r2; ++r)
    for (long c = c1; c <= c2; ++c) {
      CellStyle& s = MutableStyle(r, c);
      s.border_color = color;
      // An inner line belongs to the cell before it, so two cells never draw it twice.
      put(s.border_left, c == c1 ? left : (vertical >= 0 ? 0 : -1));
      // With columns 1 to 3, left 2, right 2 and vertical 1, the left/right widths become 2/1, 0/1
      // and 0/2. In a range of one column, left and right both apply and vertical is not used.
      put(s.border_right, c == c2 ? right : vertical);
      put(s.border_top, r == r1 ? top : (horizontal >= 0 ? 0 : -1));
      put(s.border_bottom, r == r2 ? bottom : horizontal);
    }
  return S_OK;
}

HRESULT GridModel::AddItem(std::wstring_view text, long at) {
  if (at < -1 || at > rows()) return E_INVALIDARG;
  if (rows() + 1 > kMaxRows || static_cast<long long>(rows() + 1) * StoredCols() > kMaxCells) return E_INVALIDARG;
  RowInfo info;
  info.text.resize(static_cast<std::size_t>(StoredCols()));
  std::size_t c = 0, f = 0;
  // The step at k == text.size() closes the last field. With three stored columns, "a\tb" fills
  // two and leaves the third empty; fields beyond the stored columns are dropped.
  for (std::size_t k = 0; k <= text.size() && c < info.text.size(); ++k) {
    if (k == text.size() || text[k] == L'\t') {
      info.text[c++].assign(text.substr(f, k - f));
      f = k + 1;
    }
  }
  if (at < 0 || at == rows()) {
    rows_.push_back(std::move(info));
  } else {
    rows_.insert(rows_.begin() + at, std::move(info));
    // Rows from at on move down by one, so cursor and selection corner follow the row they were
    // on.
    if (row >= at) ++row;
    if (row_sel >= at) ++row_sel;
  }
  return S_OK;
}

HRESULT GridModel::RemoveItem(long r) {
  if (!RowOk(r)) return E_INVALIDARG;
  rows_.erase(rows_.begin() + r);
  const long last = rows() - 1;
  // A cursor below the removed row moves up with its row. On the removed row itself the index
  // stays and now means the following row, or the new last one; in an emptied grid it becomes -1.
  if (row > r) --row;
  if (row_sel > r) --row_sel;
  row = std::min(row, last);
  row_sel = std::min(row_sel, last);
  fixed_rows = std::min(fixed_rows, rows());
  frozen_rows = std::min(frozen_rows, rows() - fixed_rows);
  // Removing a collapsed node can bring the rows it hid back into view.
  RecomputeOutline();
  return S_OK;
}

HRESULT GridModel::Clear(int where, int what) {
  if (where < kClearEverywhere || where > kClearSelection || what < kClearEverything || what > kClearText)
    return E_INVALIDARG;
  long r1 = 0, c1 = 0, r2 = rows() - 1, c2 = cols() - 1;
  if (where == kClearScrollable) {
    r1 = fixed_rows;
    c1 = fixed_cols;
  } else if (where == kClearSelection) {
    SelectedRange(&r1, &c1, &r2, &c2);
  }
  // The lower bounds guard against the -1 an empty grid's selection gives, and StoredCols() keeps
  // the loop off virtual columns, which have no cells to clear.
  for (long r = std::max(0L, r1); r <= r2 && r < rows(); ++r)
    for (long c = std::max(0L, c1); c <= c2 && c < StoredCols(); ++c) {
      if (what != kClearFormatting) rows_[r].text[c].clear();
      if (what != kClearText && rows_[r].styles) (*rows_[r].styles)[c] = CellStyle{};
    }
  return S_OK;
}

HRESULT GridModel::MoveCol(long c, long to) {
  if (!ColOk(c) || !ColOk(to) || IsVirtualCol(c) || IsVirtualCol(to)) return E_INVALIDARG;
  if (c == to) return S_OK;
  // Shifts the columns between the two places by one. Moving 0 to 2 turns A B C D into B C A D;
  // moving 2 to 0 turns it into C A B D.
  auto move = [&](auto& v) {
    if (c < to)
      std::rotate(v.begin() + c, v.begin() + c + 1, v.begin() + to + 1);
    else
      std::rotate(v.begin() + to, v.begin() + c, v.begin() + c + 1);
  };
  move(cols_);
  for (auto& r : rows_) {
    move(r.text);
    if (r.styles) move(*r.styles);
  }
  // Gives an index the same shift as the columns, so it stays with its column: when 0 moves to 2,
  // index 0 becomes 2, 1 becomes 0, 2 becomes 1 and 3 stays.
  auto follow = [&](long& x) {
    if (x == c)
      x = to;
    else if (c < to && x > c && x <= to)
      --x;
    else if (c > to && x >= to && x < c)
      ++x;
  };
  follow(col);
  follow(col_sel);
  if (outline_col >= 0) follow(outline_col);
  return S_OK;
}

void GridModel::RecomputeOutline() {
  // Walk the rows with a stack of the collapsed nodes still open above each row.
  std::vector<int> collapsed_levels;
  // Only this full pass can bring the flag back to false; SetCollapsed just raises it.
  any_collapsed_ = false;
  for (auto& r : rows_) {
    while (!collapsed_levels.empty() && collapsed_levels.back() >= r.level) collapsed_levels.pop_back();
    r.collapsed_away = !collapsed_levels.empty();
    // Hidden nodes are pushed too, so inner collapsed nodes keep their effect. For levels 1
    // (collapsed), 2, 2, 1 the two middle rows are hidden, and the last row pops the node and
    // shows.
    if (r.subtotal && r.collapsed) collapsed_levels.push_back(r.level);
    any_collapsed_ = any_collapsed_ || r.collapsed;
  }
}

HRESULT GridModel::SetCollapsed(long r, bool collapsed) {
  if (!RowOk(r)) return E_INVALIDARG;
  rows_[r].collapsed = collapsed;
  if (collapsed) any_collapsed_ = true;
  // Only the rows beneath r (up to the next row of its level or above) can change: collapsing
  // every node of a large outline one by one stays linear. Above r, the collapsed nodes still
  // open at r hide all of them exactly when they hide r itself.
  const int level = rows_[r].level;
  // The visibility of r depends on the nodes above it, so it is read here and not changed.
  const bool hiddenAbove = rows_[r].collapsed_away;
  std::vector<int> collapsed_levels;
  if (rows_[r].subtotal && collapsed) collapsed_levels.push_back(level);
  for (long i = r + 1; i < rows() && rows_[i].level > level; ++i) {
    // Inside this loop, row is the RowInfo and hides the cursor member of the same name.
    RowInfo& row = rows_[i];
    while (!collapsed_levels.empty() && collapsed_levels.back() >= row.level) collapsed_levels.pop_back();
    row.collapsed_away = hiddenAbove || !collapsed_levels.empty();
    if (row.subtotal && row.collapsed) collapsed_levels.push_back(row.level);
  }
  return S_OK;
}

void GridModel::SelectedRange(long* r1, long* c1, long* r2, long* c2) const {
  *r1 = std::min(row, row_sel);
  *r2 = std::max(row, row_sel);
  *c1 = std::min(col, col_sel);
  *c2 = std::max(col, col_sel);
  // These modes widen the selection to whole rows, starting after the fixed columns, or at column
  // 0 when all columns are fixed. The bounds can be -1 in a grid without rows or columns.
  if (selection_mode == kSelectByRow || selection_mode == kSelectListBox) {
    *c1 = fixed_cols < cols() ? fixed_cols : 0;
    *c2 = cols() - 1;
  } else if (selection_mode == kSelectByColumn) {
    *r1 = fixed_rows < rows() ? fixed_rows : 0;
    *r2 = rows() - 1;
  }
}

std::vector<long> GridModel::SelectedRows() const {
  std::vector<long> out;
  // List-box mode goes by each row's own selected flag; the cursor range plays no part.
  if (selection_mode == kSelectListBox) {
    for (long r = fixed_rows; r < rows(); ++r)
      if (rows_[r].selected) out.push_back(r);
    return out;
  }
  long r1, c1, r2, c2;
  SelectedRange(&r1, &c1, &r2, &c2);
  for (long r = std::max(r1, fixed_rows); r <= r2 && r >= 0; ++r) out.push_back(r);
  return out;
}

// Hidden rows and columns inside the range are included. Separators go before every row and cell
// but the first, so a two by two selection gives "a\tb\r\nc\td".
std::wstring GridModel::GetClip() const {
  long r1, c1, r2, c2;
  SelectedRange(&r1, &c1, &r2, &c2);
  std::wstring out;
  if (r1 < 0 || c1 < 0) return out;
  for (long r = r1; r <= r2; ++r) {
    if (r > r1) out += L"\r\n";
    for (long c = c1; c <= c2; ++c) {
      if (c > c1) out += L'\t';
      out += Text(r, c);
    }
  }
  return out;
}

void GridModel::SpreadText(long r1, long c1, long r2, long c2, std::wstring_view text) {
  if (!RangeOk(r1, c1, r2, c2)) return;
  if (r1 > r2) std::swap(r1, r2);
  if (c1 > c2) std::swap(c1, c2);
  const auto lines = SplitClipText(text);
  // Both loops stop at whichever ends first, text or range. "a\tb\r\nc" over two by two cells
  // writes three and leaves the fourth as it was.
  for (std::size_t i = 0; i < lines.size() && r1 + static_cast<long>(i) <= r2; ++i)
    for (std::size_t j = 0; j < lines[i].size() && c1 + static_cast<long>(j) <= c2; ++j)
      if (!IsVirtualCol(c1 + static_cast<long>(j))) rows_[r1 + i].text[c1 + j] = lines[i][j];
}

// Without a row or column the range holds -1, which SpreadText refuses, so nothing is written.
void GridModel::PutClip(std::wstring_view text) {
  long r1, c1, r2, c2;
  SelectedRange(&r1, &c1, &r2, &c2);
  SpreadText(r1, c1, r2, c2, text);
}

HRESULT GridModel::SortRows(long r1, long r2, long c1, long c2, int order,
                            const std::function<int(long, long)>& compare) {
  if (!RangeOk(r1, c1, r2, c2)) return E_INVALIDARG;
  if (r1 > r2) std::swap(r1, r2);
  if (c1 > c2) std::swap(c1, c2);
  if (order == kSortNone) return S_OK;
  if (order != kSortAscending && order != kSortDescending && order != kSortCustom) return E_INVALIDARG;
  if (order == kSortCustom && !compare) return E_INVALIDARG;
  std::vector<long> idx(static_cast<std::size_t>(r2 - r1 + 1));
  // Row numbers are sorted and the rows stay in place meanwhile, so a custom compare can look up
  // the rows by the numbers it is given.
  std::iota(idx.begin(), idx.end(), r1);
  auto key_less = [&](long a, long b) {
    if (order == kSortCustom) return compare(a, b) < 0;
    for (long c = c1; c <= c2; ++c) {
      // Both texts may come from a virtual column; Fetch gives each its own slot, so the second
      // read leaves the first intact.
      const int k = CompareTexts(Text(a, c), Text(b, c));
      if (k != 0) return order == kSortAscending ? k < 0 : k > 0;
    }
    return false;
  };
  // A merge sort of our own: it stays in bounds and ends whatever a custom compare answers.
  std::vector<long> tmp(idx.size());
  // Merges runs of width 1, 2, 4 and so on. The right run's element goes first only when strictly
  // less, so rows with equal keys keep their order, in descending sorts too.
  for (std::size_t width = 1; width < idx.size(); width *= 2) {
    for (std::size_t lo = 0; lo < idx.size(); lo += 2 * width) {
      // At the end of the list mid and hi are cut to its size. A run without a partner is then
      // simply copied, which tmp needs to be complete before the swap.
      const std::size_t mid = std::min(lo + width, idx.size()), hi = std::min(lo + 2 * width, idx.size());
      std::size_t a = lo, b = mid, o = lo;
      while (a < mid && b < hi) tmp[o++] = key_less(idx[b], idx[a]) ? idx[b++] : idx[a++];
      while (a < mid) tmp[o++] = idx[a++];
      while (b < hi) tmp[o++] = idx[b++];
    }
    idx.swap(tmp);
  }
  if (rows() <= r2) return E_FAIL;  // the compare changed the grid under the sort
  std::vector<RowInfo> sorted;
  sorted.reserve(idx.size());
  // Whole rows move, with their styles, heights and outline fields. They go through a second
  // vector because writing straight into place would overwrite rows still to be moved.
  for (long i : idx) sorted.push_back(std::move(rows_[i]));
  for (std::size_t i = 0; i < sorted.size(); ++i) rows_[r1 + i] = std::move(sorted[i]);
  return S_OK;
}

HRESULT GridModel::SetVirtualCols(long first, VirtualCellProvider provider) {
  // Ending virtual columns can be refused: 1,000,000 rows by 100 columns would need 100 million
  // stored cells, above the limit of 50 million, while a provider from column 10 on needs only 10
  // million.
  const long storedAfter = provider ? std::min(cols(), std::max(0L, first)) : cols();
  if (static_cast<long long>(storedAfter) * rows() > kMaxCells) return E_INVALIDARG;
  provider_ = std::move(provider);
  virtual_first_ = std::max(0L, first);
  // StoredCols() reads provider_ and virtual_first_, so both must already hold their new values.
  const auto stored = static_cast<std::size_t>(StoredCols());
  for (auto& r : rows_) {
    r.text.resize(stored);
    r.text.shrink_to_fit();
    if (r.styles) r.styles->resize(stored);
  }
  for (auto& cell : scratch_) cell = VirtualCell{};
  return S_OK;
}

// Takes the next of eight slots in turn, so a returned reference holds through seven more fetches
// and the eighth overwrites it.
const VirtualCell& GridModel::Fetch(long r, long c) const {
  VirtualCell& cell = scratch_[scratch_next_];
  scratch_next_ = (scratch_next_ + 1) % std::size(scratch_);
  // The slot still holds an earlier cell; clearing it first means that whatever the provider does
  // not set reads as empty and plain.
  cell.text.clear();
  cell.style = CellStyle{};
  provider_(r, c, cell);
  return cell;
}

}  // namespace gridkit
