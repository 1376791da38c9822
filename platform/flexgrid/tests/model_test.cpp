// The cell model alone: structure, text exchange, column moves, outline, sorting, list syntax.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/flexgrid/grid_model.h"

using namespace gridkit;

namespace {

std::wstring Dump(const GridModel& m) {
  std::wstring out;
  for (long r = 0; r < m.rows(); ++r) {
    for (long c = 0; c < m.cols(); ++c) out += (c ? L"," : L"") + m.Text(r, c);
    out += L";";
  }
  return out;
}

GridModel Sized(long rows, long cols) {
  GridModel m;
  m.SetCols(cols);
  m.SetRows(rows);
  return m;
}

TEST(GridModel, AddItemSplitsOnTabsAndInsertsOrAppends) {
  struct Case {
    const wchar_t* text;
    long at;
    HRESULT hr;
    const wchar_t* after;
  } cases[] = {
      {L"a\tb\tc", -1, S_OK, L",,;a,b,c;"},
      {L"x\ty", 0, S_OK, L"x,y,;,,;"},
      {L"p\tq\tr\ts", 1, S_OK, L",,;p,q,r;"},  // fields beyond the columns are dropped
      {L"", 1, S_OK, L",,;,,;"},
      {L"z", 1, S_OK, L",,;z,,;"},  // at Rows: appends
      {L"z", 3, E_INVALIDARG, L",,;"},
      {L"z", -2, E_INVALIDARG, L",,;"},
  };
  for (const Case& c : cases) {
    GridModel m = Sized(1, 3);
    EXPECT_EQ(m.AddItem(c.text, c.at), c.hr) << c.text << " at " << c.at;
    EXPECT_EQ(Dump(m), c.after) << c.text << " at " << c.at;
  }
}

TEST(GridModel, OutOfRangeOperationsFailAndChangeNothing) {
  GridModel m = Sized(3, 3);
  m.SpreadText(0, 0, 2, 2, L"a\tb\tc\r\nd\te\tf\r\ng\th\ti");
  const std::wstring before = Dump(m);
  EXPECT_EQ(m.SetText(3, 0, L"x"), E_INVALIDARG);
  EXPECT_EQ(m.SetText(0, -1, L"x"), E_INVALIDARG);
  EXPECT_EQ(m.RemoveItem(3), E_INVALIDARG);
  EXPECT_EQ(m.RemoveItem(-1), E_INVALIDARG);
  EXPECT_EQ(m.MoveCol(0, 3), E_INVALIDARG);
  EXPECT_EQ(m.SetFixedRows(4), E_INVALIDARG);
  EXPECT_EQ(m.SetFrozenCols(3), E_INVALIDARG);
  EXPECT_EQ(m.SetRows(-1), E_INVALIDARG);
  EXPECT_EQ(m.SetCols(kMaxCols + 1), E_INVALIDARG);
  EXPECT_EQ(m.SetRows(kMaxRows + 1), E_INVALIDARG);
  EXPECT_EQ(m.SortRows(0, 3, 0, 0, kSortAscending, nullptr), E_INVALIDARG);
  EXPECT_EQ(m.SetCollapsed(9, true), E_INVALIDARG);
  EXPECT_EQ(m.Clear(3, 0), E_INVALIDARG);
  m.SpreadText(0, 0, 3, 3, L"zz");
  EXPECT_EQ(Dump(m), before);
}

TEST(GridModel, ClipReadsAndWritesWithEveryLineBreak) {
  for (const wchar_t* text : {L"1\t2\r\n3\t4", L"1\t2\r3\t4", L"1\t2\n3\t4", L"1\t2\r\n3\t4\r\n"}) {
    GridModel m = Sized(4, 3);
    m.row = 1;
    m.col = 1;
    m.row_sel = 2;
    m.col_sel = 2;
    m.PutClip(text);
    EXPECT_EQ(Dump(m), L",,;,1,2;,3,4;,,;") << text;
    EXPECT_EQ(m.GetClip(), L"1\t2\r\n3\t4");  // no final break
  }
}

TEST(GridModel, ClipWritesOfRaggedOrOversizedTextStayInsideTheSelection) {
  GridModel m = Sized(4, 4);
  m.row = 1;
  m.col = 1;
  m.row_sel = 2;
  m.col_sel = 2;
  m.PutClip(L"a\tb\tc\td\r\ne\r\nf\tg\th\r\ni\tj");
  EXPECT_EQ(Dump(m), L",,,;,a,b,;,e,,;,,,;");
  m.row = m.row_sel = 3;
  m.col = m.col_sel = 3;  // the last cell: everything else lies outside
  m.PutClip(L"x\ty\tz\r\nw\r\nv");
  EXPECT_EQ(m.Text(3, 3), L"x");
  EXPECT_EQ(Dump(m), L",,,;,a,b,;,e,,;,,,x;");
}

TEST(GridModel, MoveColCarriesTextsStylesAndProperties) {
  GridModel m = Sized(2, 4);
  for (long c = 0; c < 4; ++c) {
    m.SetText(1, c, std::wstring(1, static_cast<wchar_t>(L'a' + c)));
    m.Col(c).width = 100 * (c + 1);
  }
  m.MutableStyle(1, 1).checked = kChecked;
  m.Col(1).combo_list = L"x|y";
  ASSERT_EQ(m.MoveCol(1, 3), S_OK);
  EXPECT_EQ(Dump(m), L",,,;a,c,d,b;");
  EXPECT_EQ(m.Col(3).width, 200);
  EXPECT_EQ(m.Col(3).combo_list, L"x|y");
  EXPECT_EQ(m.Style(1, 3).checked, kChecked);
  EXPECT_EQ(m.Style(1, 1).checked, kCheckNone);
  ASSERT_EQ(m.MoveCol(3, 0), S_OK);
  EXPECT_EQ(Dump(m), L",,,;b,a,c,d;");
}

TEST(GridModel, CollapsingHidesDescendantsAndKeepsInnerCollapsedNodes) {
  GridModel m = Sized(1, 2);
  // level: node 0, child node 1 with two leaves, a leaf, then the next top node.
  struct R {
    bool node;
    int level;
  } rows[] = {{true, 0}, {true, 1}, {false, 2}, {false, 2}, {false, 1}, {true, 0}, {false, 1}};
  for (const R& r : rows) {
    m.AddItem(L"", -1);
    m.Row(m.rows() - 1).subtotal = r.node;
    m.Row(m.rows() - 1).level = r.level;
  }
  auto shown = [&] {
    std::string s;
    for (long r = 1; r < m.rows(); ++r) s += m.RowShown(r) ? '1' : '0';
    return s;
  };
  EXPECT_EQ(shown(), "1111111");
  m.SetCollapsed(2, true);
  EXPECT_EQ(shown(), "1100111");
  m.SetCollapsed(1, true);
  EXPECT_EQ(shown(), "1000011");
  m.SetCollapsed(1, false);
  EXPECT_EQ(shown(), "1100111");  // the inner node stays collapsed
}

// Collapsing and expanding updates only the node's own rows: on random outlines, what is shown
// after each step is what a pass over the whole outline gives.
TEST(GridModel, CollapsingMatchesAWholeOutlinePass) {
  std::mt19937 rng(20261218);
  for (int round = 0; round < 50; ++round) {
    GridModel m = Sized(1, 1);
    int level = 0;
    for (int i = 0; i < 40; ++i) {
      m.AddItem(L"", -1);
      level = std::max(0, level + static_cast<int>(rng() % 3) - 1);
      m.Row(m.rows() - 1).level = level;
      m.Row(m.rows() - 1).subtotal = rng() % 2;
    }
    m.RecomputeOutline();
    for (int step = 0; step < 60; ++step) {
      const long r = 1 + static_cast<long>(rng() % (m.rows() - 1));
      ASSERT_EQ(m.SetCollapsed(r, rng() % 3 != 0), S_OK);
      // The oracle: a row is hidden while a collapsed node above it is still open.
      std::vector<int> open;
      for (long i = 0; i < m.rows(); ++i) {
        const RowInfo& row = m.Row(i);
        while (!open.empty() && open.back() >= row.level) open.pop_back();
        ASSERT_EQ(m.RowShown(i), open.empty()) << "round " << round << " row " << i;
        if (row.subtotal && row.collapsed) open.push_back(row.level);
      }
    }
  }
}

TEST(GridModel, SortsByTextNumbersAndACustomOrder) {
  GridModel m = Sized(1, 2);
  for (const wchar_t* t : {L"b\t10", L"a\t9", L"C\t100"}) m.AddItem(t, -1);
  ASSERT_EQ(m.SortRows(1, 3, 0, 0, kSortAscending, nullptr), S_OK);
  EXPECT_EQ(Dump(m), L",;a,9;b,10;C,100;");
  ASSERT_EQ(m.SortRows(1, 3, 1, 1, kSortDescending, nullptr), S_OK);
  EXPECT_EQ(Dump(m), L",;C,100;b,10;a,9;");
  EXPECT_EQ(m.SortRows(1, 3, 0, 0, kSortCustom, nullptr), E_INVALIDARG);
  // An inconsistent compare ends in bounds.
  int calls = 0;
  ASSERT_EQ(m.SortRows(1, 3, 0, 0, kSortCustom, [&](long, long) { return ++calls % 2 ? -1 : 1; }), S_OK);
  EXPECT_GT(calls, 0);
}

TEST(GridModel, ComboListSyntax) {
  struct Case {
    const wchar_t* text;
    std::vector<std::wstring> items;
    std::vector<long> data;
    bool editable, button;
  } cases[] = {
      {L"a|b|", {L"a", L"b"}, {0, 0}, false, false},
      {L"|a|b", {L"a", L"b"}, {0, 0}, true, false},
      {L"#3;x|#5;y", {L"x", L"y"}, {3, 5}, false, false},
      {L"...", {}, {}, false, true},
      {L"|...", {}, {}, true, true},
      {L"", {}, {}, false, false},
      {L"#z;q|#7", {L"#z;q", L"#7"}, {0, 0}, false, false},  // not item data: the text as it is
  };
  for (const Case& c : cases) {
    const ComboList l = ParseComboList(c.text);
    EXPECT_EQ(l.items, c.items) << c.text;
    EXPECT_EQ(l.data, c.data) << c.text;
    EXPECT_EQ(l.editable, c.editable) << c.text;
    EXPECT_EQ(l.button, c.button) << c.text;
  }
}

// A column whose list gives item data shows a cell holding an item's number as that item's
// text; every other value, and a list without data, shows the cell's own text.
TEST(GridModel, AListWithItemDataShowsTheItemOfACellsNumber) {
  const struct Case {
    const wchar_t* list;
    const wchar_t* value;
    const wchar_t* shown;  // null: the cell's own text
  } cases[] = {
      {L"#0;Discrete|#1;Step|#4;Range|#6;Range", L"0", L"Discrete"},
      {L"#0;Discrete|#1;Step|#4;Range|#6;Range", L"6", L"Range"},
      {L"#0;Discrete|#1;Step", L"2", nullptr},
      {L"#0;Discrete|#1;Step", L"Step", nullptr},
      {L"#0;Discrete|#1;Step", L"", nullptr},
      {L"#0;Discrete|#1;Step", L"01", L"Step"},
      {L"a|b", L"0", nullptr},
      {L"", L"0", nullptr},
      {L"#z;q|#7", L"7", nullptr},
  };
  for (const Case& c : cases) {
    std::wstring shown = L"untouched";
    EXPECT_EQ(ComboListShows(c.list, c.value, shown), c.shown != nullptr) << c.list << L" " << c.value;
    EXPECT_EQ(shown, c.shown ? c.shown : L"untouched") << c.list << L" " << c.value;
  }
}

TEST(GridModel, CheckValuesCycle) {
  const int next[8] = {0, 2, 1, 5, 3, 4, 6, 7};
  for (int v = 0; v < 8; ++v) EXPECT_EQ(NextCheckValue(v), next[v]) << v;
}

}  // namespace

// Each cell of a framed range keeps the lines along its own edges: the outer widths at the
// range's edges, the inner lines once, along the right or bottom edge of the cell before them;
// a negative width keeps a line, 0 takes it away.
TEST(GridModel, BordersGoToTheEdgesOfTheCellsOfARange) {
  GridModel m = Sized(6, 5);
  ASSERT_EQ(m.SetBorders(4, 3, 2, 1, 0x123456, 2, 3, 4, 5, 1, 6), S_OK);  // corners in any order
  struct Case {
    long r, c;
    int left, top, right, bottom;
  } cases[] = {
      {2, 1, 2, 3, 1, 6}, {2, 2, 0, 3, 1, 6}, {2, 3, 0, 3, 4, 6},  // top row
      {3, 1, 2, 0, 1, 6}, {3, 2, 0, 0, 1, 6}, {3, 3, 0, 0, 4, 6},  // middle row
      {4, 1, 2, 0, 1, 5}, {4, 2, 0, 0, 1, 5}, {4, 3, 0, 0, 4, 5},  // bottom row
      {1, 1, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0}, {2, 4, 0, 0, 0, 0}, {5, 2, 0, 0, 0, 0},  // outside
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "cell " << k.r << "," << k.c);
    const CellStyle& s = m.Style(k.r, k.c);
    EXPECT_EQ(s.border_left, k.left);
    EXPECT_EQ(s.border_top, k.top);
    EXPECT_EQ(s.border_right, k.right);
    EXPECT_EQ(s.border_bottom, k.bottom);
    EXPECT_EQ(s.Plain(), k.left + k.top + k.right + k.bottom == 0);
  }
  EXPECT_EQ(m.Style(3, 2).border_color, 0x123456u);
  // Only the outer lines change; the inner ones stay as they were.
  ASSERT_EQ(m.SetBorders(2, 1, 4, 3, 0, 0, 0, 0, 0, -1, -1), S_OK);
  EXPECT_EQ(m.Style(2, 1).border_left, 0);
  EXPECT_EQ(m.Style(2, 1).border_top, 0);
  EXPECT_EQ(m.Style(2, 1).border_right, 1);
  EXPECT_EQ(m.Style(2, 1).border_bottom, 6);
  EXPECT_EQ(m.Style(4, 3).border_bottom, 0);
  // No inner lines: the whole range is plain again.
  ASSERT_EQ(m.SetBorders(2, 1, 4, 3, 0, 0, 0, 0, 0, 0, 0), S_OK);
  for (long r = 2; r <= 4; ++r)
    for (long c = 1; c <= 3; ++c) EXPECT_TRUE(m.Style(r, c).Plain()) << r << "," << c;
  // Refused: a range out of bounds, a width above the widest line; nothing changes.
  EXPECT_EQ(m.SetBorders(2, 1, 6, 3, 0, 2, 2, 2, 2, 0, 0), E_INVALIDARG);
  EXPECT_EQ(m.SetBorders(2, 1, 4, 3, 0, 2, 2, kMaxBorderWidth + 1, 2, 0, 0), E_INVALIDARG);
  EXPECT_TRUE(m.Style(2, 1).Plain());
  // Rows carry their cells' lines when rows go in above them.
  ASSERT_EQ(m.SetBorders(1, 1, 1, 1, 0, 2, 2, 2, 2, 0, 0), S_OK);
  ASSERT_EQ(m.AddItem(L"", 1), S_OK);
  EXPECT_TRUE(m.Style(1, 1).Plain());
  EXPECT_EQ(m.Style(2, 1).border_top, 2);
}
