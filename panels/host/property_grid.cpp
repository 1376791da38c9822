/*
 * Fills a two-column grid from a tree of properties. SetupColumns empties the table, writes and
 * freezes the title and caption rows, then lets AddItems walk the tree depth first, one row per
 * shown property, with SetCell choosing the form of a value by its kind. Without items ShowEmpty
 * leaves a one-column message instead, which is why SetupColumns sets the column count afresh.
 * Both return at once while there is no grid.
 */
#include "panels/host/property_grid.h"

#include <cstdio>

#include "panels/host/tabrix_module.h"
#include "platform/com/dispatch.h"
#include "platform/flexgrid/grid.h"
#include "platform/flexgrid/grid_model.h"

namespace {

// A property of the grid kit that the wrapper does not carry, put through its dispatch side.
void PutGridKitProperty(FlexGrid::IFlexGrid& grid, DISPID id, long value) {
  gridkit::IGridControl* kit = grid.GetGrid();
  if (!kit) return;
  VARIANT arg;
  arg.vt = VT_I4;
  arg.lVal = value;
  // A property put through IDispatch has to name its value argument DISPID_PROPERTYPUT.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params;
  params.rgvarg = &arg;
  params.cArgs = 1;
  params.rgdispidNamedArgs = &named;
  params.cNamedArgs = 1;
  kit->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
}

std::wstring ModuleText(UINT id) { return std::wstring(LoadModuleString(id).GetString()); }

}  // namespace

bool CPropertyGrid::Create(mfc::CWnd* parent) {
  if (!CMVFlexGrid::Create(parent)) return false;
  grid->SetColumnsLayout(2);
  grid->SetColAlignment(0, gridkit::kAlignLeftCenter);
  grid->SetExtendLastCol(true);
  grid->SetFixedRows(0);
  grid->SetEditable(gridkit::kEditNone);
  grid->SetColumnsLayout(1);
  return true;
}

void CPropertyGrid::TitleRow(int row, const std::wstring& text) {
  if (row >= grid->GetRows()) return;
  grid->SetCellProperty(gridkit::kCellBackColor, row, 0, row, 1, static_cast<int>(kPropertyTitleBackground));
  grid->SetCellProperty(gridkit::kCellForeColor, row, 0, row, 1, 0xFFFFFF);
  grid->SetCellProperty(gridkit::kCellFontBold, row, 0, row, 1, 1);
  grid->SetTextMatrix(row, 0, text.c_str());
  // The same text goes into both cells because free merging joins neighbours with equal contents;
  // the title then spans the row.
  grid->SetTextMatrix(row, 1, text.c_str());
  grid->SetMergeRow(row, true);
  grid->SetMergeCells(gridkit::kMergeFree);
}

void CPropertyGrid::SetupColumns(const znq_shared_array<PropertyItem>& items) {
  if (!grid) return;
  if (items.size() == 0) {
    ShowEmpty();
    return;
  }
  // Going through zero rows drops the rows of the object shown before.
  grid->SetRows(0);
  grid->SetCols(2);
  grid->SetRows(2);
  grid->SetOutlineCol(0);
  grid->SetOutlineBar(5);
  grid->SetIsSubtotal(-1, true);
  TitleRow(0, ModuleText(41053));
  const COLORREF fixed = grid->GetBackColorFixed();
  grid->SetCellBackColor(1, 0, fixed);
  grid->SetCellBackColor(1, 1, fixed);
  grid->SetTextMatrix(1, 0, ModuleText(32506).c_str());
  grid->SetTextMatrix(1, 1, ModuleText(127).c_str());
  // Must come before AddItems: the row count is still 2 here, so the title and captions stay put
  // while the properties scroll.
  PutGridKitProperty(*grid, gridkit::member::kFrozenRows, grid->GetRows());
  AddItems(items, 0);
  // Integer halves: a client width of 301 gives 150 and 150, and the extended last column takes up
  // the odd pixel.
  const int half = grid->GetClientWidth() / 2;
  grid->SetColWidth(0, half);
  grid->SetColWidth(1, half);
  grid->SetMergeRow(1, true);
  grid->SetMergeCells(gridkit::kMergeFree);
  grid->SetExtendLastCol(true);
  grid->SetColAlignment(1, gridkit::kAlignLeftCenter);
}

void CPropertyGrid::AddItems(const znq_shared_array<PropertyItem>& items, int level) {
  for (const PropertyItem& item : items) {
    // A property without exactly two values is left out together with its children.
    if (item.values.size() != 2) continue;
    // The old row count is the index of the new row: the first property lands in row 2, below the
    // title and captions.
    const int r = grid->GetRows();
    grid->SetRows(r + 1);
    grid->SetIsSubtotal(r, true);
    grid->SetRowOutlineLevel(r, level);
    SetCell(r, 0, item.values[0]);
    SetCell(r, 1, item.values[1]);
    if (item.children.size() != 0) {
      AddItems(item.children, level + 1);
      // Set after the recursion, when the rows of the group exist below it.
      grid->SetIsCollapsed(r, 2);
    }
  }
}

void CPropertyGrid::SetCell(int row, int column, const PropertyValue& value) {
  std::wstring text;
  switch (value.kind) {
    case 0:
      text = value.text;
      break;
    case 2:
      if (converter_) {
        CZNQString formatted;
        converter_->Format(value.unit, value.number, formatted);
        text = formatted.str();
      } else {
        // Without a converter the number is shown bare, with six significant digits: 1234567 reads
        // 1.23457e+06.
        wchar_t buf[64];
        std::swprintf(buf, 64, L"%lg", value.number);
        text = buf;
      }
      break;
    case 3:
      // A flag is shown as a check box, so the text step below is skipped.
      grid->SetCellChecked(row, column, value.flag);
      return;
    // Other kinds, 1 among them, keep the empty text and give a blank cell.
    default:
      break;
  }
  grid->SetTextMatrix(row, column, text.c_str());
}

void CPropertyGrid::ShowEmpty() {
  if (!grid) return;
  grid->SetRows(2);
  grid->SetCols(1);
  grid->SetCellProperty(gridkit::kCellBackColor, 0, 0, 0, 0, static_cast<int>(kPropertyTitleBackground));
  grid->SetCellProperty(gridkit::kCellForeColor, 0, 0, 0, 0, 0);
  grid->SetTextMatrix(0, 0, ModuleText(41053).c_str());
  grid->SetTextMatrix(1, 0, ModuleText(32512).c_str());
  grid->SetCellProperty(gridkit::kCellForeColor, 1, 0, 1, 0, 0);
  grid->SetColWidth(0, grid->GetClientWidth());
}
