/*
 * Builds a top-level window from a compare frame: a tab strip, the definition list in a left grid
 * and the current tab's table in a right one. The frame is read once, during creation, so later
 * changes to it do not reach the window. Both grid references live in a heap record tied to the
 * window's user data, which the window procedure releases when the window goes.
 */
#include "panels/compare/compare_window.h"

#include <string>

#include "platform/comctl/comctl.h"
#include "platform/flexgrid/grid.h"
#include "platform/flexgrid/grid_model.h"

namespace compare_panel {
namespace {

constexpr const wchar_t* kCompareWindowClass = L"TarnwellCompareConfigurations";
constexpr int kCompareTabId = 101, kCompareListId = 102, kCompareTableId = 103;

// The grids the window holds, released with it.
struct CompareWindowGrids {
  gridkit::IGridControl* list = nullptr;
  gridkit::IGridControl* table = nullptr;
};

LRESULT CALLBACK CompareWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // WM_NCDESTROY is the last message a window gets, after its children are destroyed, so the
  // references are dropped once the grid windows are gone.
  if (msg == WM_NCDESTROY) {
    auto* grids = reinterpret_cast<CompareWindowGrids*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    // Null if the window goes before CreateCompareWindow has stored the record.
    if (grids) {
      if (grids->list) grids->list->Release();
      if (grids->table) grids->table->Release();
      delete grids;
    }
  }
  return DefWindowProcW(h, msg, wp, lp);
}

void CompareGridText(gridkit::IGridControl* g, long r, long c, const std::wstring& text) {
  // The caller keeps ownership of a BSTR passed in, so it is freed here after the call.
  BSTR b = SysAllocString(text.c_str());
  g->put_TextMatrix(r, c, b);
  SysFreeString(b);
}

// A VT_I4 variant owns no memory, so it needs no VariantClear.
void CompareGridCell(gridkit::IGridControl* g, long setting, long r, long c, long v) {
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_I4;
  x.lVal = v;
  g->put_Cell(setting, r, c, -1, -1, x);
}

// The definition list: text with its outline indent, then the check box.
void CompareFillList(gridkit::IGridControl* g, const CCompareFeatureList& list) {
  const auto& rows = list.rows();
  g->put_Cols(2);
  g->put_FixedCols(0);
  g->put_Rows(static_cast<long>(rows.size()) + 1);
  g->put_FixedRows(1);
  CompareGridText(g, 0, 0, L"Features to compare");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const long r = static_cast<long>(i) + 1;
    // Three spaces per level, so level 2 is indented by six; the level must not be negative, as
    // the cast would turn it into a huge length.
    CompareGridText(g, r, 0, std::wstring(static_cast<std::size_t>(rows[i].level) * 3, L' ') + rows[i].text);
    // The row's state goes to the grid unchanged, so its values must be the grid's own check
    // codes.
    CompareGridCell(g, gridkit::kCellChecked, r, 1, rows[i].state);
    if (rows[i].kind != CompareListRow::Kind::kFeature) CompareGridCell(g, gridkit::kCellFontBold, r, 0, 1);
  }
  g->AutoSize(0, 1, VARIANT_FALSE, 120);
}

// The table of the current tab: the row names, then one column per compared item.
void CompareFillTable(gridkit::IGridControl* g, const znq_compare::CompareTableData& table) {
  g->put_Cols(static_cast<long>(table.columns.size()) + 1);
  g->put_FixedCols(1);
  g->put_Rows(static_cast<long>(table.rows.size()) + 1);
  g->put_FixedRows(1);
  for (std::size_t c = 0; c < table.columns.size(); ++c) CompareGridText(g, 0, static_cast<long>(c) + 1, table.columns[c]);
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    CompareGridText(g, static_cast<long>(r) + 1, 0, table.rows[r].name);
    // Runs over the row's own cells: a shorter row leaves its last columns unwritten, and a row
    // must not have more cells than the table has columns.
    for (std::size_t c = 0; c < table.rows[r].cells.size(); ++c)
      CompareGridText(g, static_cast<long>(r) + 1, static_cast<long>(c) + 1, table.rows[r].cells[c]);
  }
  g->AutoSize(0, static_cast<long>(table.columns.size()), VARIANT_FALSE, 200);
}

}  // namespace

HWND CreateCompareWindow(CCompareConfigurationsFrame& frame, const wchar_t* title) {
  InitCommonControls();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &CompareWindowProc;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = kCompareWindowClass;
  // A second window finds the class already registered; that failure is ignored because the first
  // registration still serves.
  RegisterClassExW(&wc);
  HWND top = CreateWindowExW(0, kCompareWindowClass, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 860, 380,
                             nullptr, nullptr, nullptr, nullptr);
  if (!top) return nullptr;
  RECT client{};
  GetClientRect(top, &client);
  HWND tabs = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, client.right,
                              client.bottom, top, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCompareTabId)), nullptr,
                              nullptr);
  std::vector<std::wstring> captions;
  if (frame.GetMode() == 0) captions.push_back(L"Definition");
  int current = 0;
  for (const auto& name : frame.TabStrip()) {
    // The index is taken before the caption is added, so it counts the definition page: the second
    // feature tab is 2 in mode 0 and 1 when embedded. Without a current tab the first item stays
    // selected.
    if (const auto tab = frame.GetCurrentTab(); tab && tab->GetName() == name) current = static_cast<int>(captions.size());
    captions.push_back(name);
  }
  for (std::size_t i = 0; i < captions.size(); ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = captions[i].data();
    SendMessageW(tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
  SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(current), 0);
  RECT page = client;
  // Shrinks the rectangle to the area below the tabs; it comes after the insertions because the
  // tab row's height depends on the items.
  SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
  // The list takes 35 percent of the width: a page from 4 to 844 splits at 298, so the list ends
  // at 296 and the table starts at 300.
  const LONG split = page.left + (page.right - page.left) * 35 / 100;
  auto* grids = new CompareWindowGrids;
  // Stored before any grid is made, so whatever exists at destruction is released; the references
  // below write straight into this record.
  SetWindowLongPtrW(top, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(grids));
  gridkit::IGridControl*& list = grids->list;
  if (SUCCEEDED(gridkit::CreateGridWindow(tabs, kCompareListId, RECT{page.left + 4, page.top + 4, split - 2, page.bottom - 4}, &list))) {
    CompareFillList(list, frame.FeatureList());
  }
  gridkit::IGridControl*& table = grids->table;
  const auto tab = frame.GetCurrentTab();
  // Without a table no right grid is made and its pointer stays null, which the window procedure
  // allows for.
  if (tab && tab->Table() &&
      SUCCEEDED(gridkit::CreateGridWindow(tabs, kCompareTableId, RECT{split + 2, page.top + 4, page.right - 4, page.bottom - 4}, &table))) {
    CompareFillTable(table, *tab->Table());
  }
  return top;
}

}  // namespace compare_panel
