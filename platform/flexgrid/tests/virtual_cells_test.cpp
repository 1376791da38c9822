// Virtual columns: cells supplied on demand by their owner, none stored, in the model and in
// the control.
#include <gtest/gtest.h>

#include "platform/com/variant.h"
#include "platform/flexgrid/grid.h"
#include "platform/flexgrid/grid_model.h"

using namespace gridkit;

namespace {

// The owner's data: cell (r, c) of the virtual block reads "r:c"; the upper triangle is grey.
void Provide(long r, long c, VirtualCell& cell) {
  cell.text = std::to_wstring(r) + L":" + std::to_wstring(c);
  if (c - 2 >= r) cell.style.back = 0xC0C0C0;
}

}  // namespace

TEST(VirtualCells, TheModelAsksTheOwnerAndStoresNothing) {
  GridModel m;
  m.SetCols(2);
  m.SetVirtualCols(2, Provide);
  ASSERT_EQ(m.SetCols(1002), S_OK);
  ASSERT_EQ(m.SetRows(1001), S_OK);
  for (long r = 0; r < m.rows(); ++r) ASSERT_EQ(m.Row(r).text.size(), 2u) << "only the stored columns";
  m.SetText(5, 1, L"stored");
  EXPECT_EQ(m.Text(5, 1), L"stored");
  EXPECT_EQ(m.Text(5, 7), L"5:7");
  EXPECT_EQ(m.SetText(5, 7, L"typed"), S_OK);
  EXPECT_EQ(m.Text(5, 7), L"5:7") << "a write to a virtual cell is dropped";
  m.MutableStyle(5, 7).back = 0x123456;
  EXPECT_EQ(m.Style(5, 3).back, kNoColor);
  EXPECT_EQ(m.Style(1, 3).back, 0xC0C0C0u);
  // Neighbours read together stay apart.
  const std::wstring& a = m.Text(1, 2);
  const std::wstring& b = m.Text(1, 3);
  EXPECT_NE(a, b);
  // AddItem keeps the stored fields only; the clip reads virtual cells too.
  ASSERT_EQ(m.AddItem(L"x\ty\tz", -1), S_OK);
  EXPECT_EQ(m.Text(m.rows() - 1, 1), L"y");
  EXPECT_EQ(m.Text(m.rows() - 1, 2), std::to_wstring(m.rows() - 1) + L":2");
  m.row = 3;
  m.col = 1;
  m.row_sel = 4;
  m.col_sel = 2;
  EXPECT_EQ(m.GetClip(), L"\t3:2\r\n\t4:2");
  EXPECT_EQ(m.MoveCol(3, 0), E_INVALIDARG) << "virtual columns stay where they are";
  // The end of the virtual columns: their cells start empty.
  ASSERT_EQ(m.SetVirtualCols(0, {}), S_OK);
  EXPECT_EQ(m.Text(5, 7), L"");
  EXPECT_EQ(m.Row(5).text.size(), 1002u);
}

// A block far larger than the stored-cell limit is taken when it is virtual.
TEST(VirtualCells, OnlyStoredCellsCountAgainstTheLimit) {
  GridModel m;
  m.SetCols(3);
  m.SetVirtualCols(3, Provide);
  EXPECT_EQ(m.SetCols(kMaxCols), S_OK);
  EXPECT_EQ(m.SetRows(100000), S_OK);
  EXPECT_EQ(m.Text(99999, kMaxCols - 1), L"99999:" + std::to_wstring(kMaxCols - 1));
  // Ending the virtual columns would store more than the limit: refused, nothing changed.
  EXPECT_EQ(m.SetVirtualCols(0, {}), E_INVALIDARG);
  EXPECT_TRUE(m.IsVirtualCol(5));
}

TEST(VirtualCells, TheControlReadsThemAndAutoSizeKeepsTheirWidths) {
  IGridControl* grid = nullptr;
  ASSERT_EQ(CreateGridControl(&grid), S_OK);
  ASSERT_EQ(grid->put_Cols(2), S_OK);
  ASSERT_EQ(grid->SetVirtualCells(2, Provide), S_OK);
  ASSERT_EQ(grid->put_Cols(12), S_OK);
  ASSERT_EQ(grid->put_Rows(11), S_OK);
  BSTR text = nullptr;
  ASSERT_EQ(grid->get_TextMatrix(4, 9, &text), S_OK);
  EXPECT_STREQ(text, L"4:9");
  SysFreeString(text);
  VARIANT back;
  VariantInit(&back);
  ASSERT_EQ(grid->get_Cell(kCellBackColor, 1, 5, 1, 5, &back), S_OK);
  EXPECT_EQ(static_cast<unsigned long>(back.lVal), 0xC0C0C0ul);
  ASSERT_EQ(grid->put_ColWidth(6, 777), S_OK);
  ASSERT_EQ(grid->AutoSize(0, 11, VARIANT_FALSE, 0), S_OK);
  long width = 0;
  ASSERT_EQ(grid->get_ColWidth(6, &width), S_OK);
  EXPECT_EQ(width, 777) << "the owner sizes a virtual column";
  ASSERT_EQ(grid->SetVirtualCells(-1, Provide), E_INVALIDARG);
  grid->Release();
}
