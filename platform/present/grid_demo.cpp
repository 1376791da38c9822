// The grid demo: what a panel's table looks like, made the way a panel fills its grid.
#include "platform/com/comptr.h"
#include "platform/com/dispatch.h"
#include "platform/flexgrid/grid.h"
#include "platform/gdi/gdi.h"
#include "platform/present/scenarios.h"

namespace present {
namespace {

constexpr const wchar_t* kDemoClass = L"TarnwellGridDemo";

// The window owns one reference to the grid, kept in its user data. It is given back at
// WM_NCDESTROY, the last message a window gets, when its child windows are already gone. The user
// data is still null if GridDemo destroys the window before a grid was made.
LRESULT CALLBACK DemoProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCDESTROY) {
    auto* g = reinterpret_cast<gridkit::IGridControl*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (g) g->Release();
  }
  return DefWindowProcW(h, msg, wp, lp);
}

// A VT_I4 variant owns no memory, so nothing here needs clearing after the call.
void Put(IDispatch* d, const wchar_t* name, long v) {
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_I4;
  x.lVal = v;
  platform::com::InvokeByName(d, name, DISPATCH_PROPERTYPUT, &x, 1, nullptr);
}
void PutAt(IDispatch* d, const wchar_t* name, long i, long v) {
  VARIANT x[2];
  VariantInit(&x[0]);
  VariantInit(&x[1]);
  // The index goes first and the value second; PutTextAt fills its array in the same order.
  x[0].vt = x[1].vt = VT_I4;
  x[0].lVal = i;
  x[1].lVal = v;
  platform::com::InvokeByName(d, name, DISPATCH_PROPERTYPUT, x, 2, nullptr);
}
void PutTextAt(IDispatch* d, const wchar_t* name, long i, const wchar_t* v) {
  VARIANT x[2];
  VariantInit(&x[0]);
  x[0].vt = VT_I4;
  x[0].lVal = i;
  _variant_t t(v);
  // This copies the variant bit by bit, so x[1] only borrows the string that t owns. t must
  // outlive the call, and x[1] must not be cleared, or the string would be freed twice.
  x[1] = t;
  platform::com::InvokeByName(d, name, DISPATCH_PROPERTYPUT, x, 2, nullptr);
}
void AddItem(IDispatch* d, const wchar_t* text) {
  _variant_t t(text);
  platform::com::InvokeByName(d, L"AddItem", DISPATCH_METHOD, &t, 1, nullptr);
}
void Cell(gridkit::IGridControl* g, long setting, long r1, long c1, long r2, long c2, long v) {
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_I4;
  x.lVal = v;
  g->put_Cell(setting, r1, c1, r2, c2, x);
}

}  // namespace

Scene GridDemo() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &DemoProc;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = kDemoClass;
  RegisterClassExW(&wc);
  HWND top = CreateWindowExW(0, kDemoClass, L"Study parameters", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                             660, 400, nullptr, nullptr, nullptr, nullptr);
  if (!top) return {};
  RECT client{};
  GetClientRect(top, &client);
  gridkit::IGridControl* g = nullptr;
  // On failure the top window is destroyed too, so the caller gets an empty scene and no bare
  // frame stays on screen.
  if (FAILED(gridkit::CreateGridWindow(top, 1001, RECT{8, 8, client.right - 8, client.bottom - 8}, &g))) {
    DestroyWindow(top);
    return {};
  }
  // From here the window holds the reference and DemoProc releases it; g and d below are borrowed
  // pointers.
  SetWindowLongPtrW(top, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(g));
  IDispatch* d = g;
  // Drawing stays off while the grid is filled and is turned on again by the last Put.
  Put(d, L"Redraw", gridkit::kRedrawNone);
  Put(d, L"Cols", 6);
  Put(d, L"Rows", 2);
  Put(d, L"FixedRows", 2);
  Put(d, L"FixedCols", 1);
  Put(d, L"ExtendLastCol", 1);
  // Two header rows: group captions merged over their columns, then the column captions.
  const wchar_t* groups[] = {L"", L"Inputs", L"Inputs", L"Inputs", L"Options", L"Options"};
  const wchar_t* heads[] = {L"", L"Parameter", L"Value", L"Unit", L"Active", L"Method"};
  for (long c = 0; c < 6; ++c) {
    // The caller keeps ownership of strings passed in, so both are freed after the two calls.
    BSTR a = SysAllocString(groups[c]), b = SysAllocString(heads[c]);
    g->put_TextMatrix(0, c, a);
    g->put_TextMatrix(1, c, b);
    SysFreeString(a);
    SysFreeString(b);
  }
  Put(d, L"MergeCells", gridkit::kMergeFree);
  // Only row 0 is set to merge: its equal neighbours become one "Inputs" over columns 1 to 3 and
  // one "Options" over columns 4 and 5.
  PutAt(d, L"MergeRow", 0, 1);
  Cell(g, gridkit::kCellAlignment, 0, 1, 1, 5, gridkit::kAlignCenterCenter);
  struct Line {
    const wchar_t* text;
    bool node;
    int level;
    int check;
  } lines[] = {
      {L"\tGeometry\t\t\t\t", true, 0, 0},
      {L"\tLength\t120.5\tmm\t\tUniform", false, 1, gridkit::kChecked},
      {L"\tWidth\t40\tmm\t\tNormal", false, 1, gridkit::kChecked},
      {L"\tFillet radius\t2.5\tmm\t\tUniform", false, 1, gridkit::kUnchecked},
      {L"\tMaterial\t\t\t\t", true, 0, 0},
      {L"\tYoung's modulus\t210000\tMPa\t\tNormal", false, 1, gridkit::kChecked},
      {L"\tDensity\t7.85e-9\tt/mm³\t\tFixed", false, 1, gridkit::kDisabledUnchecked},
      {L"\tLoads\t\t\t\t", true, 0, 0},
      {L"\tForce\t1500\tN\t\tLognormal", false, 1, gridkit::kTriGreyed},
      {L"\tTemperature\t293.15\tK\t\tUniform", false, 1, gridkit::kUnchecked},
      {L"\tPressure\t0.25\tMPa\t\tNormal", false, 1, gridkit::kChecked},
  };
  for (const Line& l : lines) {
    AddItem(d, l.text);
    long rows = 0;
    g->get_Rows(&rows);
    // The added row is the last one. The first line makes three rows, so r is 2, and its number in
    // column 0 is r - 1 = 1.
    const long r = rows - 1;
    PutAt(d, L"IsSubtotal", r, l.node ? 1 : 0);
    PutAt(d, L"RowOutlineLevel", r, l.level);
    if (l.node) {
      Cell(g, gridkit::kCellFontBold, r, 1, r, 5, 1);
      Cell(g, gridkit::kCellBackColor, r, 1, r, 5, 0xF2E8DC);
    }
    // A check of 0 means no box, which leaves column 4 of the heading rows blank.
    if (l.check) Cell(g, gridkit::kCellChecked, r, 4, -1, -1, l.check);
    BSTR n = SysAllocString(std::to_wstring(r - 1).c_str());
    g->put_TextMatrix(r, 0, n);
    SysFreeString(n);
  }
  Put(d, L"OutlineCol", 1);
  Put(d, L"OutlineBar", 1);
  PutAt(d, L"IsCollapsed", 9, 2);  // "Loads" shows collapsed
  PutAt(d, L"IsCollapsed", 9, 0);
  PutTextAt(d, L"ColComboList", 5, L"Uniform|Normal|Lognormal|Fixed");
  PutAt(d, L"ColAlignment", 2, gridkit::kAlignRightCenter);
  // Row numbers here count the two header rows: lines[5], Young's modulus, is row 7. Adding a line
  // above it means changing this number, and likewise the other fixed rows below the header.
  Cell(g, gridkit::kCellForeColor, 7, 2, -1, -1, 0x0000C0);  // a value out of its range
  g->put_ColWidth(0, 450);
  g->AutoSize(1, 3, VARIANT_FALSE, 240);
  // Column 1 is sized a second time with a larger extra, so this call has to follow the one for
  // columns 1 to 3. Both need the texts in place.
  g->AutoSize(1, 1, VARIANT_FALSE, 600);  // room for the outline bar and indent
  g->put_ColWidth(4, 800);
  g->Select(4, 1, 4, 5);
  Put(d, L"SelectionMode", gridkit::kSelectByRow);
  Put(d, L"Redraw", gridkit::kRedrawBuffered);
  return Scene{{top}, {}};
}

}  // namespace present
