// The grid control in a window: the edit lifecycle, check cells, outline bar, selection and its
// events, text exchange with the clipboard, sizing, painting, units, hosting by CLSID, and calls
// from a worker thread. Events are recorded through the direct sink.
#include <QImage>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/comptr.h"
#include "platform/com/container.h"
#include "platform/com/font.h"
#include "platform/comctl/comctl.h"
#include "platform/flexgrid/grid.h"
#include "platform/gdi/gdi.h"
#include "platform/uitest/uitest.h"

using namespace gridkit;
using platform::com::InvokeByName;

namespace {

const char* EventName(DISPID id) {
  switch (id) {
    case event::kSelChange:
      return "SelChange";
    case event::kRowColChange:
      return "RowColChange";
    case event::kEnterCell:
      return "EnterCell";
    case event::kBeforeMouseDown:
      return "BeforeMouseDown";
    case event::kBeforeRowColChange:
      return "BeforeRowColChange";
    case event::kBeforeSelChange:
      return "BeforeSelChange";
    case event::kAfterSelChange:
      return "AfterSelChange";
    case event::kAfterUserResize:
      return "AfterUserResize";
    case event::kAfterCollapse:
      return "AfterCollapse";
    case event::kBeforeEdit:
      return "BeforeEdit";
    case event::kStartEdit:
      return "StartEdit";
    case event::kValidateEdit:
      return "ValidateEdit";
    case event::kAfterEdit:
      return "AfterEdit";
    case event::kKeyPressEdit:
      return "KeyPressEdit";
    case event::kChangeEdit:
      return "ChangeEdit";
    case event::kCompare:
      return "Compare";
    case event::kCellButtonClick:
      return "CellButtonClick";
    case event::kSetupEditWindow:
      return "SetupEditWindow";
    case event::kComboCloseUp:
      return "ComboCloseUp";
    default:
      return nullptr;  // mouse, key, focus and size events are left out of the logs
  }
}

/// Records the events of interest, and runs a test's handler on each.
struct Recorder : IGridEventSink {
  std::vector<std::string> log;
  std::function<void(DISPID, VARIANT*, UINT)> on;
  void OnGridEvent(DISPID id, VARIANT* args, UINT n) override {
    if (const char* name = EventName(id)) log.emplace_back(name);
    if (on) on(id, args, n);
  }
  std::string Joined() const {
    std::string s;
    for (const auto& e : log) s += (s.empty() ? "" : " ") + e;
    return s;
  }
};

/// Sets the out-value (the last argument) of an event.
void SetOut(VARIANT* args, UINT n, SHORT v) {
  ASSERT_GT(n, 0u);
  ASSERT_EQ(args[n - 1].vt, VT_I2 | VT_BYREF);
  *args[n - 1].piVal = v;
}

class Grid : public ui::test::Desktop {
 protected:
  void SetUp() override {
    // The common controls make their shared windows on first use, before the test counts.
    const INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    // So does the thread's apartment, when its first object is made.
    IGridControl* warm = nullptr;
    if (SUCCEEDED(CreateGridControl(&warm))) warm->Release();
    Desktop::SetUp();
    RegisterClass(L"GridTestParent", &DefWindowProcW);
    parent_ = CreateWindowExW(0, L"GridTestParent", L"parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700,
                              500, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent_);
    ASSERT_EQ(CreateGridWindow(parent_, 100, RECT{0, 0, 600, 400}, &g_), S_OK);
    g_->get_hWnd(&hwnd_);
    g_->SetDirectSink(&rec_);
    Put(L"Cols", 4);
    Put(L"Rows", 6);
    for (long r = 1; r < 6; ++r)
      for (long c = 1; c < 4; ++c) SetText(r, c, L"r" + std::to_wstring(r) + L"c" + std::to_wstring(c));
  }
  void TearDown() override {
    if (g_) {
      g_->SetDirectSink(nullptr);
      g_->Release();
    }
    if (IsWindow(parent_)) DestroyWindow(parent_);
    Desktop::TearDown();
  }

  HRESULT Put(const wchar_t* name, long v) {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return InvokeByName(g_, name, DISPATCH_PROPERTYPUT, &x, 1, nullptr);
  }
  HRESULT PutText(const wchar_t* name, const std::wstring& v) {
    _variant_t x(v.c_str());
    return InvokeByName(g_, name, DISPATCH_PROPERTYPUT, &x, 1, nullptr);
  }
  HRESULT PutAt(const wchar_t* name, long i, long v) {
    VARIANT x[2];
    VariantInit(&x[0]);
    VariantInit(&x[1]);
    x[0].vt = x[1].vt = VT_I4;
    x[0].lVal = i;
    x[1].lVal = v;
    return InvokeByName(g_, name, DISPATCH_PROPERTYPUT, x, 2, nullptr);
  }
  HRESULT PutTextAt(const wchar_t* name, long i, const wchar_t* v) {
    VARIANT x[2];
    VariantInit(&x[0]);
    x[0].vt = VT_I4;
    x[0].lVal = i;
    _variant_t t(v);
    x[1] = t;
    return InvokeByName(g_, name, DISPATCH_PROPERTYPUT, x, 2, nullptr);
  }
  long Get(const wchar_t* name, long index = -1) {
    _variant_t r;
    VARIANT i;
    VariantInit(&i);
    i.vt = VT_I4;
    i.lVal = index;
    EXPECT_EQ(InvokeByName(g_, name, DISPATCH_PROPERTYGET, index < 0 ? nullptr : &i, index < 0 ? 0 : 1, &r),
              S_OK)
        << "get " << std::string(name, name + wcslen(name));
    VARIANT x;
    VariantInit(&x);
    VariantChangeType(&x, &r, 0, VT_I4);
    return x.lVal;
  }
  std::wstring Text(long r, long c) {
    BSTR b = nullptr;
    EXPECT_EQ(g_->get_TextMatrix(r, c, &b), S_OK);
    std::wstring s(b ? b : L"");
    SysFreeString(b);
    return s;
  }
  void SetText(long r, long c, const std::wstring& t) {
    BSTR b = SysAllocString(t.c_str());
    EXPECT_EQ(g_->put_TextMatrix(r, c, b), S_OK);
    SysFreeString(b);
  }
  long CellValue(long setting, long r, long c) {
    VARIANT v;
    EXPECT_EQ(g_->get_Cell(setting, r, c, -1, -1, &v), S_OK);
    VARIANT x;
    VariantInit(&x);
    VariantChangeType(&x, &v, 0, VT_I4);
    VariantClear(&v);
    return x.lVal;
  }
  void PutCell(long setting, long r1, long c1, long r2, long c2, long v) {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    EXPECT_EQ(g_->put_Cell(setting, r1, c1, r2, c2, x), S_OK);
  }
  /// A point in a cell, in client pixels: dx from its left edge (-1: its middle).
  LPARAM At(long r, long c, int dx = -1) {
    const int dpi = platform::winapi::LogPixels();
    const long x = TwipsToPixels(CellValue(kCellLeft, r, c), dpi),
               y = TwipsToPixels(CellValue(kCellTop, r, c), dpi);
    const long w = TwipsToPixels(CellValue(kCellWidth, r, c), dpi),
               h = TwipsToPixels(CellValue(kCellHeight, r, c), dpi);
    return MAKELPARAM(dx < 0 ? x + w / 2 : x + dx, y + h / 2);
  }
  void Click(long r, long c, int dx = -1) {
    const LPARAM p = At(r, c, dx);
    SendMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, p);
    SendMessageW(hwnd_, WM_LBUTTONUP, 0, p);
  }
  HWND Editor() {
    HWND e = nullptr;
    g_->get_EditWindow(&e);
    return e;
  }
  void Key(HWND to, WPARAM vk) { SendMessageW(to, WM_KEYDOWN, vk, 0); }
  void Type(const wchar_t* text) {
    for (const wchar_t* p = text; *p; ++p) SendMessageW(Editor(), WM_CHAR, *p, 0);
  }

  HWND parent_ = nullptr, hwnd_ = nullptr;
  IGridControl* g_ = nullptr;
  Recorder rec_;
};

TEST_F(Grid, OutOfRangeMembersAnswerInvalidArgAndChangeNothing) {
  const std::wstring clip_before = [&] {
    g_->Select(0, 0, 5, 3);
    BSTR b = nullptr;
    g_->get_Clip(&b);
    std::wstring s(b);
    SysFreeString(b);
    return s;
  }();
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = 1;
  BSTR text = SysAllocString(L"x");
  struct Case {
    const char* what;
    HRESULT hr;
  } cases[] = {
      {"TextMatrix(6,0)", g_->put_TextMatrix(6, 0, text)},
      {"TextMatrix(0,-1)", g_->put_TextMatrix(0, -1, text)},
      {"Cell range", g_->put_Cell(kCellText, 1, 1, 9, 2, v)},
      {"Cell checked 8",
       [&] {
         VARIANT e = v;
         e.lVal = 8;
         return g_->put_Cell(kCellChecked, 1, 1, -1, -1, e);
       }()},
      {"Cell read-only", g_->put_Cell(kCellLeft, 1, 1, -1, -1, v)},
      {"RemoveItem(6)", g_->RemoveItem(6)},
      {"AddItem at 8", g_->AddItem(text, 8)},
      {"Row 6", g_->put_Row(6)},
      {"Col -1", g_->put_Col(-1)},
      {"Select", g_->Select(1, 1, 1, 4)},
      {"ColWidth(4)", g_->put_ColWidth(4, 100)},
      {"RowHeight(-1)", g_->put_RowHeight(-1, 100)},
      {"AutoSize", g_->AutoSize(0, 4, VARIANT_FALSE, 0)},
      {"ColPosition", PutAt(L"ColPosition", 1, 4)},
      {"IsSelected(9)", PutAt(L"IsSelected", 9, 1)},
      {"ColHidden(7)", PutAt(L"ColHidden", 7, 1)},
      {"SelectionMode 4", Put(L"SelectionMode", 4)},
      {"Editable 3", Put(L"Editable", 3)},
      {"Redraw 3", Put(L"Redraw", 3)},
      {"TopRow 9", Put(L"TopRow", 9)},
      {"OutlineCol 4", Put(L"OutlineCol", 4)},
  };
  SysFreeString(text);
  for (const Case& c : cases) EXPECT_EQ(c.hr, E_INVALIDARG) << c.what;
  g_->Select(0, 0, 5, 3);
  BSTR b = nullptr;
  g_->get_Clip(&b);
  EXPECT_EQ(std::wstring(b), clip_before);
  SysFreeString(b);
  EXPECT_EQ(Get(L"Rows"), 6);
  EXPECT_EQ(Get(L"Cols"), 4);
}

TEST_F(Grid, CellRangesGetAndPutAndTextSpreadsOverARange) {
  VARIANT t;
  VariantInit(&t);
  t.vt = VT_BSTR;
  t.bstrVal = SysAllocString(L"same");
  ASSERT_EQ(g_->put_Cell(kCellText, 1, 1, 2, 2, t), S_OK);
  VariantClear(&t);
  EXPECT_EQ(Text(1, 1), L"same");
  EXPECT_EQ(Text(2, 2), L"same");
  EXPECT_EQ(Text(3, 3), L"r3c3");
  t.vt = VT_BSTR;
  t.bstrVal = SysAllocString(L"a\tb\r\nc\td");
  ASSERT_EQ(g_->put_Cell(kCellText, 3, 2, 4, 3, t), S_OK);
  VariantClear(&t);
  VARIANT got;
  ASSERT_EQ(g_->get_Cell(kCellText, 3, 2, 4, 3, &got), S_OK);
  EXPECT_EQ(std::wstring(got.bstrVal), L"a\tb\r\nc\td");
  VariantClear(&got);
  PutCell(kCellBackColor, 1, 1, 5, 1, 0x00FF00);
  PutCell(kCellFontBold, 2, 2, 2, 3, 1);
  EXPECT_EQ(CellValue(kCellBackColor, 5, 1), 0x00FF00);
  EXPECT_EQ(CellValue(kCellFontBold, 2, 3), -1);
  EXPECT_EQ(CellValue(kCellFontBold, 3, 3), 0);
  EXPECT_TRUE(rec_.log.empty()) << rec_.Joined();  // cell writes fire no edit events
}

TEST_F(Grid, AddItemByNameWithTabsAndAnOptionalRow) {
  _variant_t args[2] = {_variant_t(L"x\ty\tz"), _variant_t(static_cast<long>(2))};
  ASSERT_EQ(InvokeByName(g_, L"AddItem", DISPATCH_METHOD, args, 2, nullptr), S_OK);
  ASSERT_EQ(InvokeByName(g_, L"additem", DISPATCH_METHOD, args, 1, nullptr), S_OK);
  EXPECT_EQ(Get(L"Rows"), 8);
  EXPECT_EQ(Text(2, 0) + Text(2, 1) + Text(2, 2), L"xyz");
  EXPECT_EQ(Text(3, 1), L"r2c1");
  EXPECT_EQ(Text(7, 2), L"z");
}

TEST_F(Grid, ColPositionMovesDataAndProperties) {
  ASSERT_EQ(g_->put_ColWidth(1, 2000), S_OK);
  ASSERT_EQ(PutAt(L"ColAlignment", 1, kAlignRightCenter), S_OK);
  ASSERT_EQ(PutAt(L"ColPosition", 1, 3), S_OK);
  EXPECT_EQ(Text(2, 3), L"r2c1");
  EXPECT_EQ(Text(2, 1), L"r2c2");
  long w = 0;
  g_->get_ColWidth(3, &w);
  EXPECT_EQ(w, 2000);
  EXPECT_EQ(Get(L"ColAlignment", 3), kAlignRightCenter);
}

TEST_F(Grid, EditLifecycleOrderAndCommit) {
  Put(L"Editable", kEditKeyboard);
  g_->Select(2, 2, -1, -1);
  rec_.log.clear();
  Key(hwnd_, VK_F2);
  ASSERT_TRUE(Editor());
  EXPECT_EQ(rec_.Joined(), "BeforeEdit StartEdit SetupEditWindow");
  rec_.log.clear();
  SendMessageW(Editor(), EM_SETSEL, 0, -1);
  Type(L"x");
  EXPECT_EQ(rec_.Joined(), "KeyPressEdit ChangeEdit");
  rec_.log.clear();
  std::wstring seen_cell, seen_edit;
  rec_.on = [&](DISPID id, VARIANT*, UINT) {
    if (id != event::kValidateEdit) return;
    seen_cell = Text(2, 2);
    _variant_t e;
    InvokeByName(g_, L"EditText", DISPATCH_PROPERTYGET, nullptr, 0, &e);
    seen_edit = e.bstrVal;
  };
  Key(Editor(), VK_RETURN);
  EXPECT_EQ(rec_.Joined(), "ValidateEdit AfterEdit");
  EXPECT_EQ(seen_cell, L"r2c2");  // the cell keeps its old text during ValidateEdit
  EXPECT_EQ(seen_edit, L"x");
  EXPECT_EQ(Text(2, 2), L"x");
  EXPECT_FALSE(Editor());
}

// Editing a cell out of view scrolls it in first; the scroll must not close the editor being
// opened, so what is typed reaches the cell.
TEST_F(Grid, EditingACellOutOfViewScrollsItInAndTakesTheTypedText) {
  Put(L"Editable", kEditKeyboard);
  Put(L"Rows", 80);
  g_->Select(70, 2, -1, -1);
  Put(L"TopRow", 1);
  rec_.log.clear();
  g_->EditCell();
  ASSERT_TRUE(Editor());
  SendMessageW(Editor(), EM_SETSEL, 0, -1);
  Type(L"typed");
  Key(Editor(), VK_RETURN);
  EXPECT_FALSE(Editor());
  EXPECT_EQ(Text(70, 2), L"typed");
  EXPECT_EQ(rec_.Joined().find("AfterEdit"), rec_.Joined().rfind("AfterEdit")) << rec_.Joined();
}

TEST_F(Grid, ValidateEditCancelKeepsTheEditorAndEscapeSkipsValidation) {
  Put(L"Editable", kEditKeyboard);
  g_->Select(1, 1, -1, -1);
  g_->EditCell();
  Type(L"q");
  rec_.on = [&](DISPID id, VARIANT* a, UINT n) {
    if (id == event::kValidateEdit) SetOut(a, n, -1);
  };
  rec_.log.clear();
  Key(Editor(), VK_RETURN);
  EXPECT_EQ(rec_.Joined(), "ValidateEdit");
  EXPECT_TRUE(Editor());
  EXPECT_EQ(Text(1, 1), L"r1c1");
  rec_.log.clear();
  Key(Editor(), VK_ESCAPE);
  EXPECT_EQ(rec_.Joined(), "AfterEdit");
  EXPECT_FALSE(Editor());
  EXPECT_EQ(Text(1, 1), L"r1c1");
}

// A validation that tells the user why (a message box) and refuses: the box shows once, not
// again when the box takes the focus from the editor; Escape then abandons the edit.
TEST_F(Grid, AValidationBoxShowsOnceAndEscapeThenAbandonsTheEdit) {
  Put(L"Editable", kEditKeyboard);
  g_->Select(1, 1, -1, -1);
  g_->EditCell();
  Type(L"q");
  int boxes = 0;
  rec_.on = [&](DISPID id, VARIANT* a, UINT n) {
    if (id != event::kValidateEdit) return;
    ++boxes;
    MessageBoxW(hwnd_, L"Not a number", L"Grid", MB_OK | MB_ICONWARNING);
    SetOut(a, n, -1);
  };
  ui::test::Modal().ExpectMessageBox(L"Not a number").Answer(IDOK);
  Key(Editor(), VK_RETURN);
  EXPECT_EQ(boxes, 1) << "the box shows once";
  ASSERT_TRUE(Editor()) << "the refused text stays in the editor";
  rec_.log.clear();
  Key(Editor(), VK_ESCAPE);
  EXPECT_FALSE(Editor());
  EXPECT_EQ(boxes, 1) << "Escape asks no validation";
  EXPECT_EQ(Text(1, 1), L"r1c1");
  ui::test::Modal().VerifyAndReset();
}

// Scroll bars only when the rows or columns do not fit, and never past the last page.
TEST_F(Grid, ScrollBarsShowOnlyWhenNeededAndStopAtTheLastPage) {
  auto styleHas = [&](DWORD bit) { return (GetWindowLongPtrW(hwnd_, GWL_STYLE) & bit) != 0; };
  EXPECT_FALSE(styleHas(WS_VSCROLL)) << "six rows fit";
  EXPECT_FALSE(styleHas(WS_HSCROLL)) << "four columns fit";
  Put(L"Rows", 200);
  EXPECT_TRUE(styleHas(WS_VSCROLL));
  for (int i = 0; i < 40; ++i) ui::test::Input::Wheel(ui::test::Input::At(hwnd_, 50, 50), -WHEEL_DELTA * 5);
  SetFocus(hwnd_);
  for (int i = 0; i < 40; ++i) ui::test::Input::Wheel(ui::test::Input::At(hwnd_, 50, 50), -WHEEL_DELTA * 5);
  const long top = Get(L"TopRow");
  EXPECT_LT(top, 190) << "the last page starts where the last rows fill the grid";
  EXPECT_GT(top, 150);
  EXPECT_TRUE(Get(L"RowIsVisible", 199));
  EXPECT_FALSE(Get(L"RowIsVisible", top - 1));
  Put(L"TopRow", 199);
  EXPECT_EQ(Get(L"TopRow"), top) << "not even asked to";
  Put(L"Rows", 6);
  EXPECT_FALSE(styleHas(WS_VSCROLL)) << "gone again when all fit";
  EXPECT_EQ(Get(L"TopRow"), 1);
}

// Rows added and removed with drawing paused: the position and the bars are fitted when drawing
// resumes, or at once when the position is asked, and the grid scrolled to its end comes back
// when the rows go.
TEST_F(Grid, RowsAddedWithDrawingPausedAreFittedWhenDrawingResumes) {
  auto styleHas = [&](DWORD bit) { return (GetWindowLongPtrW(hwnd_, GWL_STYLE) & bit) != 0; };
  Put(L"Rows", 200);
  Put(L"TopRow", 199);
  const long last_page = Get(L"TopRow");
  ASSERT_GT(last_page, 150);
  ASSERT_EQ(Put(L"Redraw", kRedrawNone), S_OK);
  Put(L"Rows", 6);
  EXPECT_EQ(Get(L"TopRow"), 1) << "asked while paused: fitted first";
  for (int i = 0; i < 300; ++i) {
    BSTR b = SysAllocString((L"added " + std::to_wstring(i)).c_str());
    ASSERT_EQ(g_->AddItem(b, -1), S_OK);
    SysFreeString(b);
  }
  Put(L"TopRow", 400);
  Put(L"Rows", 6);
  ASSERT_EQ(Put(L"Redraw", kRedrawDirect), S_OK);
  EXPECT_FALSE(styleHas(WS_VSCROLL)) << "six rows fit once drawing resumed";
  EXPECT_EQ(Get(L"TopRow"), 1);
  ASSERT_EQ(Put(L"Redraw", kRedrawNone), S_OK);
  for (int i = 0; i < 300; ++i) {
    BSTR b = SysAllocString(L"again");
    ASSERT_EQ(g_->AddItem(b, -1), S_OK);
    SysFreeString(b);
  }
  ui::test::Pump();
  EXPECT_TRUE(styleHas(WS_VSCROLL)) << "the pending layout is settled by the pump, as a width change's is";
  ASSERT_EQ(Put(L"Redraw", kRedrawDirect), S_OK);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(hwnd_, SB_VERT, &si));
  EXPECT_EQ(si.nMax - si.nMin + 1, 305) << "the bar's range counts every scrolling row";
}

// A bar the grid is told not to have goes, even one that showed a moment before.
TEST_F(Grid, ABarTakenAwayByScrollBarsGoes) {
  auto styleHas = [&](DWORD bit) { return (GetWindowLongPtrW(hwnd_, GWL_STYLE) & bit) != 0; };
  Put(L"Cols", 60);
  Put(L"Rows", 200);
  ASSERT_TRUE(styleHas(WS_HSCROLL));
  ASSERT_TRUE(styleHas(WS_VSCROLL));
  Put(L"ScrollBars", 2);
  EXPECT_FALSE(styleHas(WS_HSCROLL)) << "vertical only";
  EXPECT_TRUE(styleHas(WS_VSCROLL));
  Put(L"ScrollBars", 0);
  EXPECT_FALSE(styleHas(WS_VSCROLL));
  Put(L"ScrollBars", 3);
  EXPECT_TRUE(styleHas(WS_HSCROLL)) << "and back when asked for";
}

// Widths set one after another are laid out before the grid shows or answers anything: the
// bar comes with the next pump or when drawing resumes, and the scroll position answers for
// the widths in force.
TEST_F(Grid, WidthChangesAreLaidOutBeforeTheGridShowsOrAnswers) {
  auto styleHas = [&](DWORD bit) { return (GetWindowLongPtrW(hwnd_, GWL_STYLE) & bit) != 0; };
  auto widen = [&](long twips) {
    for (long c = 0; c < 4; ++c) ASSERT_EQ(g_->put_ColWidth(c, twips), S_OK);
  };
  ui::test::Pump();
  ASSERT_FALSE(styleHas(WS_HSCROLL));
  widen(6000);
  ui::test::Pump();
  EXPECT_TRUE(styleHas(WS_HSCROLL)) << "wider than the grid after the pump";
  widen(500);
  ui::test::Pump();
  EXPECT_FALSE(styleHas(WS_HSCROLL)) << "all fit again after the pump";
  ASSERT_EQ(Put(L"Redraw", kRedrawNone), S_OK);
  widen(6000);
  ASSERT_EQ(Put(L"Redraw", kRedrawDirect), S_OK);
  EXPECT_TRUE(styleHas(WS_HSCROLL)) << "drawing resumed";
  ASSERT_EQ(Put(L"LeftCol", 3), S_OK);
  ASSERT_EQ(Get(L"LeftCol"), 3);
  widen(500);
  EXPECT_EQ(Get(L"LeftCol"), 1) << "narrowed until all fit: scrolled back";
  const int dpi = platform::winapi::LogPixels();
  EXPECT_EQ(CellValue(kCellLeft, 1, 1), PixelsToTwips(TwipsToPixels(500, dpi), dpi))
      << "the first scrolling column next to the fixed one";
}

TEST_F(Grid, KeyPressEditChangesOrSwallowsKeys) {
  Put(L"Editable", kEditKeyboard);
  g_->Select(1, 1, -1, -1);
  g_->EditCell();
  SendMessageW(Editor(), EM_SETSEL, 0, -1);
  rec_.on = [&](DISPID id, VARIANT* a, UINT n) {
    if (id != event::kKeyPressEdit) return;
    if (*a[n - 1].piVal == L'a') SetOut(a, n, L'b');
    if (*a[n - 1].piVal == L'z') SetOut(a, n, 0);
  };
  Type(L"azc");
  g_->FinishEditing(VARIANT_FALSE);
  EXPECT_EQ(Text(1, 1), L"bc");
}

TEST_F(Grid, BeforeEditCancelsAndItsComboListWins) {
  Put(L"Editable", kEditKeyboard);
  g_->Select(1, 1, -1, -1);
  rec_.log.clear();
  rec_.on = [&](DISPID id, VARIANT* a, UINT n) {
    if (id == event::kBeforeEdit) SetOut(a, n, -1);
  };
  g_->EditCell();
  EXPECT_FALSE(Editor());
  EXPECT_EQ(rec_.Joined(), "BeforeEdit");
  PutAt(L"ColComboList", 1, 0);  // a number as text: "0"
  rec_.on = [&](DISPID id, VARIANT*, UINT) {
    if (id == event::kBeforeEdit) PutText(L"ComboList", L"#3;x|#5;y");
  };
  g_->EditCell();
  ASSERT_TRUE(Editor());
  EXPECT_EQ(Get(L"ComboCount"), 2);
  EXPECT_EQ(Get(L"ComboIndex"), -1);  // "r1c1" is in no entry
  Key(Editor(), VK_DOWN);
  Key(Editor(), VK_DOWN);
  EXPECT_EQ(Get(L"ComboIndex"), 1);
  EXPECT_EQ(Get(L"ComboData"), 5);
  g_->FinishEditing(VARIANT_FALSE);
  EXPECT_EQ(Text(1, 1), L"y");
}

TEST_F(Grid, ComboCloseUpFinishCommitsAndFinishEditingReenters) {
  Put(L"Editable", kEditKeyboard);
  PutText(L"ColComboList", L"");  // refused: no index
  VARIANT a[2];
  VariantInit(&a[0]);
  a[0].vt = VT_I4;
  a[0].lVal = 2;
  _variant_t list(L"a|b|");
  a[1] = list;
  ASSERT_EQ(InvokeByName(g_, L"ColComboList", DISPATCH_PROPERTYPUT, a, 2, nullptr), S_OK);
  for (int reenter = 0; reenter < 2; ++reenter) {
    g_->Select(1 + reenter, 2, -1, -1);
    g_->EditCell();
    ASSERT_TRUE(Editor());
    EXPECT_EQ(Get(L"ComboCount"), 2);
    rec_.log.clear();
    rec_.on = [&](DISPID id, VARIANT* args, UINT n) {
      if (id != event::kComboCloseUp) return;
      if (reenter)
        g_->FinishEditing(VARIANT_FALSE);
      else
        SetOut(args, n, -1);
    };
    Key(Editor(), VK_DOWN);
    EXPECT_EQ(rec_.Joined(), "ChangeEdit ComboCloseUp ValidateEdit AfterEdit");
    EXPECT_FALSE(Editor());
    EXPECT_EQ(Text(1 + reenter, 2), L"a");
    rec_.on = nullptr;
  }
}

TEST_F(Grid, DropDownPickUpdatesTheEditAndFiresComboCloseUp) {
  Put(L"Editable", kEditKeyboardMouse);
  PutTextAt(L"ColComboList", 3, L"|one|two|three");
  g_->Select(2, 3, -1, -1);
  g_->EditCell();
  ASSERT_TRUE(Editor());
  Key(Editor(), 0x73);  // F4 opens the list
  HWND list = FindWindowExW(hwnd_, nullptr, L"ListBox", nullptr);
  ASSERT_TRUE(list);
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 3);
  rec_.log.clear();
  SendMessageW(list, LB_SETCURSEL, 2, 0);
  SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(0, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  EXPECT_FALSE(IsWindow(list));
  EXPECT_EQ(rec_.Joined(), "ChangeEdit ComboCloseUp");
  EXPECT_EQ(Get(L"ComboIndex"), 2);
  _variant_t e;
  InvokeByName(g_, L"EditText", DISPATCH_PROPERTYGET, nullptr, 0, &e);
  EXPECT_EQ(std::wstring(e.bstrVal), L"three");
  Type(L"!");  // the list is editable: typing goes on, and the text leaves the list
  EXPECT_EQ(Get(L"ComboIndex"), -1);
  Key(Editor(), VK_RETURN);
  EXPECT_EQ(Text(2, 3), L"three!");
}

TEST_F(Grid, ButtonListsFireCellButtonClick) {
  Put(L"Editable", kEditKeyboard);
  for (const wchar_t* list : {L"...", L"|..."}) {
    rec_.on = [&](DISPID id, VARIANT*, UINT) {
      if (id == event::kBeforeEdit) PutText(L"ComboList", list);
    };
    g_->Select(3, 1, -1, -1);
    g_->EditCell();
    ASSERT_TRUE(Editor());
    rec_.log.clear();
    SendMessageW(Editor(), EM_SETSEL, 0, -1);
    Type(L"k");
    Key(Editor(), 0x73);  // F4
    const bool typed = std::wstring(list) == L"|...";
    EXPECT_EQ(rec_.Joined(), typed ? "KeyPressEdit ChangeEdit CellButtonClick" : "CellButtonClick");
    g_->FinishEditing(VARIANT_FALSE);
    EXPECT_EQ(Text(3, 1), typed ? L"k" : L"r3c1");
  }
}

TEST_F(Grid, CheckClicksCycleAndCanBeCancelled) {
  Put(L"Editable", kEditKeyboardMouse);
  struct Case {
    long start;
    std::vector<long> after;
  } cases[] = {
      {kChecked, {2, 1, 2}}, {kTriChecked, {5, 4, 3}}, {kDisabledUnchecked, {7, 7}}, {kDisabledChecked, {6}}};
  for (const Case& c : cases) {
    PutCell(kCellChecked, 2, 1, -1, -1, c.start);
    for (long want : c.after) {
      rec_.log.clear();
      long seen = -1;
      rec_.on = [&](DISPID id, VARIANT*, UINT) {
        if (id == event::kValidateEdit) seen = CellValue(kCellChecked, 2, 1);
      };
      Click(2, 1);
      EXPECT_EQ(CellValue(kCellChecked, 2, 1), want) << c.start;
      if (want != c.start || c.start < kDisabledChecked) {
        EXPECT_NE(rec_.Joined().find("BeforeEdit ValidateEdit AfterEdit"), std::string::npos)
            << rec_.Joined();
        EXPECT_NE(seen, want);  // still the old value during ValidateEdit
      }
    }
  }
  PutCell(kCellChecked, 2, 1, -1, -1, kChecked);
  rec_.on = [&](DISPID id, VARIANT* a, UINT n) {
    if (id == event::kValidateEdit) SetOut(a, n, -1);
  };
  Click(2, 1);
  EXPECT_EQ(CellValue(kCellChecked, 2, 1), kChecked);
  rec_.on = nullptr;
  Key(hwnd_, VK_SPACE);  // Space on the current check cell
  EXPECT_EQ(CellValue(kCellChecked, 2, 1), kUnchecked);
}

TEST_F(Grid, OutlineBarClickCollapsesAndRaisesAfterCollapse) {
  Put(L"OutlineCol", 1);
  Put(L"OutlineBar", 1);
  PutAt(L"IsSubtotal", 1, 1);
  PutAt(L"RowOutlineLevel", 2, 1);
  PutAt(L"RowOutlineLevel", 3, 1);
  PutAt(L"IsSubtotal", 4, 1);
  long state = -1, row = -1;
  rec_.on = [&](DISPID id, VARIANT* a, UINT) {
    if (id != event::kAfterCollapse) return;
    row = a[0].lVal;
    state = a[1].lVal;
  };
  Click(1, 1, 4);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(state, 2);
  EXPECT_EQ(Get(L"IsCollapsed", 1), 2);
  for (long r : {2, 3}) EXPECT_EQ(Get(L"RowIsVisible", r), 0) << r;
  EXPECT_EQ(Get(L"RowIsVisible", 4), -1);
  EXPECT_EQ(CellValue(kCellHeight, 2, 1), 0);
  Click(1, 1, 4);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(Get(L"RowIsVisible", 2), -1);
}

// Levels and nodes set row by row, before and after a node is collapsed: what is shown is what
// a fresh pass over the outline gives.
TEST_F(Grid, OutlineChangesKeepRowsUnderCollapsedNodesHidden) {
  const auto visible = [&] {
    std::string s;
    for (long r = 1; r <= 6; ++r) s += Get(L"RowIsVisible", r) ? '1' : '0';
    return s;
  };
  Put(L"Rows", 7);
  PutAt(L"IsSubtotal", 1, 1);
  PutAt(L"RowOutlineLevel", 2, 1);
  EXPECT_EQ(visible(), "111111");
  PutAt(L"IsCollapsed", 1, 2);
  EXPECT_EQ(visible(), "101111");
  PutAt(L"RowOutlineLevel", 3, 1);  // joins the collapsed node
  EXPECT_EQ(visible(), "100111");
  PutAt(L"IsSubtotal", 4, 1);  // a node of level 0 ends it
  PutAt(L"RowOutlineLevel", 5, 1);
  EXPECT_EQ(visible(), "100111");
  PutAt(L"IsCollapsed", 4, 2);
  EXPECT_EQ(visible(), "100101");
  PutAt(L"IsCollapsed", 1, 0);
  PutAt(L"IsCollapsed", 4, 0);
  EXPECT_EQ(visible(), "111111");
  // A row collapsed before it is a node hides its children once it becomes one.
  PutAt(L"IsCollapsed", 5, 2);
  PutAt(L"RowOutlineLevel", 6, 2);
  EXPECT_EQ(visible(), "111111");
  PutAt(L"IsSubtotal", 5, 1);
  EXPECT_EQ(visible(), "111110");
}

TEST_F(Grid, ProgrammaticCursorChangesFireTheSelectionEvents) {
  rec_.log.clear();
  ASSERT_EQ(Put(L"Row", 3), S_OK);
  EXPECT_EQ(rec_.Joined(),
            "BeforeRowColChange BeforeSelChange RowColChange EnterCell AfterSelChange SelChange");
  rec_.log.clear();
  Put(L"RowSel", 4);
  EXPECT_EQ(rec_.Joined(), "BeforeSelChange AfterSelChange SelChange");
  rec_.on = [&](DISPID id, VARIANT* a, UINT n) {
    if (id == event::kBeforeRowColChange) SetOut(a, n, -1);
  };
  Put(L"Row", 1);
  EXPECT_EQ(Get(L"Row"), 3);  // cancelled
}

TEST_F(Grid, SelectionModesAndSelectedRowsAscending) {
  Put(L"SelectionMode", kSelectByRow);
  g_->Select(2, 2, 3, 2);
  _variant_t clip;
  InvokeByName(g_, L"Clip", DISPATCH_PROPERTYGET, nullptr, 0, &clip);
  EXPECT_EQ(std::wstring(clip.bstrVal), L"r2c1\tr2c2\tr2c3\r\nr3c1\tr3c2\tr3c3");
  Put(L"SelectionMode", kSelectByColumn);
  g_->Select(2, 3, -1, -1);
  EXPECT_EQ(Get(L"SelectedRows"), 5);
  Put(L"SelectionMode", kSelectListBox);
  rec_.log.clear();
  for (long r : {4, 1, 3}) PutAt(L"IsSelected", r, 1);
  EXPECT_EQ(rec_.Joined(),
            "BeforeSelChange AfterSelChange SelChange BeforeSelChange AfterSelChange SelChange "
            "BeforeSelChange AfterSelChange SelChange");
  EXPECT_EQ(PutAt(L"IsSelected", 0, 1), E_INVALIDARG);  // the fixed row is never selected
  ASSERT_EQ(Get(L"SelectedRows"), 3);
  EXPECT_EQ(Get(L"SelectedRow", 0), 1);
  EXPECT_EQ(Get(L"SelectedRow", 1), 3);
  EXPECT_EQ(Get(L"SelectedRow", 2), 4);
  // Clicks: a plain click selects one row, a Ctrl click adds another.
  Click(2, 2);
  SendMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, At(5, 2));
  EXPECT_EQ(Get(L"SelectedRows"), 2);
  EXPECT_EQ(Get(L"SelectedRow", 0), 2);
  EXPECT_EQ(Get(L"SelectedRow", 1), 5);
}

TEST_F(Grid, CopyPutsTheSelectionOnTheClipboard) {
  g_->Select(1, 1, 2, 2);
  ASSERT_EQ(InvokeByName(g_, L"Copy", DISPATCH_METHOD, nullptr, 0, nullptr), S_OK);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE h = GetClipboardData(CF_UNICODETEXT);
  ASSERT_TRUE(h);
  const std::wstring got(static_cast<const wchar_t*>(GlobalLock(h)));
  GlobalUnlock(h);
  CloseClipboard();
  EXPECT_EQ(got, L"r1c1\tr1c2\r\nr2c1\tr2c2");
}

TEST_F(Grid, AutoSizeIsTheMeasuredTextPlusExtra) {
  SetText(3, 2, L"A much longer text than the others");
  PutCell(kCellFontBold, 4, 3, -1, -1, 1);
  HDC dc = GetDC(hwnd_);
  LOGFONTW lf{};
  const int dpi = platform::winapi::LogPixels();
  lf.lfHeight = -((11 * dpi + 48) / 96);
  wcscpy(lf.lfFaceName, L"DejaVu Sans Condensed");
  auto measure = [&](const std::wstring& s, bool bold) {
    lf.lfWeight = bold ? 700 : 400;
    HFONT f = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, f);
    SIZE sz{};
    GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &sz);
    SelectObject(dc, old);
    DeleteObject(f);
    return sz.cx;
  };
  const long w2 = measure(L"A much longer text than the others", false);
  const long w3 = measure(L"r4c3", true);
  ReleaseDC(hwnd_, dc);
  ASSERT_EQ(g_->AutoSize(2, 3, VARIANT_FALSE, 120), S_OK);
  long got2 = 0, got3 = 0;
  g_->get_ColWidth(2, &got2);
  g_->get_ColWidth(3, &got3);
  EXPECT_EQ(got2, PixelsToTwips(w2, dpi) + 120);
  EXPECT_GE(got3, PixelsToTwips(w3, dpi) + 120);  // the widest of the column, at least the bold one
  ASSERT_EQ(g_->AutoSize(2, 3, VARIANT_TRUE, 0), S_OK);
  g_->get_ColWidth(3, &got3);
  EXPECT_EQ(got3, PixelsToTwips(w2, dpi));
}

// A button release fires MouseUp with the button and the cell under it; a left release then
// fires Click, the other buttons none.
TEST_F(Grid, ReleasesFireMouseUpBeforeTheClick) {
  std::vector<std::string> seen;
  rec_.on = [&](DISPID id, VARIANT* args, UINT n) {
    if (id == event::kMouseUp) {
      ASSERT_EQ(n, 4u);
      seen.push_back("up" + std::to_string(args[0].lVal) + " " + std::to_string(Get(L"MouseRow")) + "," +
                     std::to_string(Get(L"MouseCol")));
    }
    if (id == event::kClick) seen.push_back("click");
    if (id == event::kMouseDown) seen.push_back("down");
  };
  struct Case {
    UINT down, up;
    long r, c;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {WM_LBUTTONDOWN, WM_LBUTTONUP, 2, 3, {"down", "up1 2,3", "click"}},
      {WM_RBUTTONDOWN, WM_RBUTTONUP, 4, 1, {"down", "up2 4,1"}},
      {WM_MBUTTONDOWN, WM_MBUTTONUP, 1, 2, {"down", "up4 1,2"}},
  };
  for (const Case& c : cases) {
    seen.clear();
    SendMessageW(hwnd_, c.down, 0, At(c.r, c.c));
    SendMessageW(hwnd_, c.up, 0, At(c.r, c.c));
    EXPECT_EQ(seen, c.expected) << c.r << "," << c.c;
  }
  // Pressed in one cell, released in another: the release reports where it happened.
  seen.clear();
  SendMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, At(1, 1));
  SendMessageW(hwnd_, WM_LBUTTONUP, 0, At(5, 2));
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "up1 5,2", "click"}));
  // Below the last row: no cell.
  seen.clear();
  SendMessageW(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(5, 395));
  EXPECT_EQ(seen, (std::vector<std::string>{"up1 -1,-1", "click"}));
}

// Dragging a far edge in the fixed area resizes that column or row to the release point and
// fires AfterUserResize(row, col) once, instead of the mouse events; AllowUserResizing gates it.
TEST_F(Grid, UserResizeByDraggingAnEdgeFiresAfterUserResize) {
  const int dpi = platform::winapi::LogPixels();
  std::vector<std::pair<long, long>> resized;
  int mouse_events = 0;  // MouseDown, MouseUp and Click
  rec_.on = [&](DISPID id, VARIANT* args, UINT n) {
    if (id == event::kAfterUserResize) {
      ASSERT_EQ(n, 2u);
      resized.emplace_back(args[0].lVal, args[1].lVal);
    }
    if (id == event::kMouseDown || id == event::kMouseUp || id == event::kClick) ++mouse_events;
  };
  auto px = [&](long setting, long r, long c) { return static_cast<int>(TwipsToPixels(CellValue(setting, r, c), dpi)); };
  // Presses and releases in client pixels; the press on column 2's right edge in the fixed row.
  auto drag = [&](int x0, int y0, int x1, int y1) {
    mouse_events = 0;
    SendMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0, y0));
    SendMessageW(hwnd_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x1, y1));
    SendMessageW(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(x1, y1));
  };
  const int col2_left = px(kCellLeft, 0, 2), col2_right = col2_left + px(kCellWidth, 0, 2);
  const int row0_mid = px(kCellHeight, 0, 2) / 2;
  const long width2 = Get(L"ColWidth", 2), width1 = Get(L"ColWidth", 1);
  struct Case {
    long allow;
    bool resizes;
  };
  for (const Case& c : {Case{0, false}, Case{2, false}, Case{1, true}, Case{3, true}}) {
    SCOPED_TRACE(c.allow);
    ASSERT_EQ(PutAt(L"ColWidth", 2, width2), S_OK);
    ASSERT_EQ(Put(L"AllowUserResizing", c.allow), S_OK);
    resized.clear();
    drag(col2_right - 1, row0_mid, col2_right + 40, row0_mid);
    if (c.resizes) {
      EXPECT_EQ(resized, (std::vector<std::pair<long, long>>{{-1, 2}}));
      EXPECT_EQ(Get(L"ColWidth", 2), PixelsToTwips(col2_right + 40 - col2_left, dpi));
      EXPECT_EQ(mouse_events, 0);
      EXPECT_EQ(Get(L"ColWidth", 1), width1);
    } else {
      EXPECT_TRUE(resized.empty());
      EXPECT_EQ(Get(L"ColWidth", 2), width2);
    }
  }
  // Just right of an edge is the edge of the column before; dragged far left, a grip is left.
  resized.clear();
  drag(col2_left + 1, row0_mid, 0, row0_mid);
  EXPECT_EQ(resized, (std::vector<std::pair<long, long>>{{-1, 1}}));
  EXPECT_GT(Get(L"ColWidth", 1), 0);
  EXPECT_LT(Get(L"ColWidth", 1), width1);
  // A row by its bottom edge in the fixed column.
  const int row3_top = px(kCellTop, 3, 0), row3_bottom = row3_top + px(kCellHeight, 3, 0);
  const int col0_mid = px(kCellWidth, 3, 0) / 2;
  resized.clear();
  drag(col0_mid, row3_bottom - 1, col0_mid, row3_bottom + 30);
  EXPECT_EQ(resized, (std::vector<std::pair<long, long>>{{3, -1}}));
  EXPECT_EQ(Get(L"RowHeight", 3), PixelsToTwips(row3_bottom + 30 - row3_top, dpi));
  // The middle of a fixed cell and an edge among the scrolling cells are ordinary presses.
  const long row_before = Get(L"Row");
  resized.clear();
  drag(col2_left + (col2_right - col2_left) / 2, row0_mid, col2_right + 50, row0_mid);
  const LPARAM inner = At(3, 2);
  drag(col2_right - 1, HIWORD(inner), col2_right + 50, HIWORD(inner));
  EXPECT_TRUE(resized.empty());
  EXPECT_EQ(mouse_events, 3);
  EXPECT_NE(Get(L"Row"), row_before);  // the last press moved the cursor
  // A resize whose capture is taken away is abandoned.
  const long height3 = Get(L"RowHeight", 3);
  SendMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(col0_mid, row3_top + px(kCellHeight, 3, 0) - 1));
  ReleaseCapture();
  SendMessageW(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(col0_mid, row3_top + 100));
  EXPECT_TRUE(resized.empty());
  EXPECT_EQ(Get(L"RowHeight", 3), height3);
}

// With AutoSizeMode 1, AutoSize fits row heights to the columns' text and leaves widths alone.
TEST_F(Grid, AutoSizeModeOneFitsRowHeights) {
  const long width_before = Get(L"ColWidth", 2), plain = Get(L"RowHeight", 1);
  ASSERT_EQ(Put(L"AutoSizeMode", 1), S_OK);
  SetText(2, 2, L"one\ntwo\nthree");
  SetText(3, 3, L"a\nb");
  SetText(4, 2, L"a few words that wrap inside a narrow column when wrapping is on");
  ASSERT_EQ(g_->AutoSize(1, 3, VARIANT_FALSE, 0), S_OK);
  EXPECT_EQ(Get(L"ColWidth", 2), width_before);
  const long h1 = Get(L"RowHeight", 1), h2 = Get(L"RowHeight", 2), h3 = Get(L"RowHeight", 3);
  EXPECT_EQ(h1, plain);  // one line: the default height stays
  EXPECT_GT(h2, h3);     // three lines beyond two
  EXPECT_GT(h3, plain);
  EXPECT_GT(h2 - h3, plain / 3);  // the third line is a whole line more
  EXPECT_EQ(Get(L"RowHeight", 4), plain);  // no wrapping: one line
  ASSERT_EQ(Put(L"WordWrap", -1), S_OK);
  ASSERT_EQ(PutAt(L"ColWidth", 2, 900), S_OK);
  ASSERT_EQ(g_->AutoSize(2, 2, VARIANT_FALSE, 0), S_OK);
  EXPECT_GT(Get(L"RowHeight", 4), h2);  // wrapped into more than three lines
  EXPECT_EQ(Get(L"RowHeight", 3), plain);  // column 3 was not asked about
  // Equal: every row the tallest; extra twips on top.
  ASSERT_EQ(g_->AutoSize(1, 3, VARIANT_TRUE, 30), S_OK);
  const long tallest = Get(L"RowHeight", 4);
  for (long r = 0; r < 6; ++r) EXPECT_EQ(Get(L"RowHeight", r), tallest) << r;
  // Back in mode 0 the columns are sized again.
  ASSERT_EQ(Put(L"AutoSizeMode", 0), S_OK);
  ASSERT_EQ(g_->AutoSize(2, 2, VARIANT_FALSE, 0), S_OK);
  EXPECT_NE(Get(L"ColWidth", 2), 900);
}

// A wrapped text beside an outline indentation, a check box or a picture wraps in what they
// leave of its cell: the row grows to the lines it is drawn in.
TEST_F(Grid, WrappedRowsFitTheRoomTheirCellsLeaveTheText) {
  const int dpi = platform::winapi::LogPixels();
  const long plain = Get(L"RowHeight", 2);
  ASSERT_EQ(Put(L"AutoSizeMode", 1), S_OK);
  ASSERT_EQ(Put(L"WordWrap", -1), S_OK);
  SetText(2, 1, L"Heat sink");
  // The narrowest column that holds the text on one line by itself.
  int fits = 0;
  for (int px = 20; px < 300 && !fits; ++px) {
    ASSERT_EQ(g_->put_ColWidth(1, PixelsToTwips(px, dpi)), S_OK);
    ASSERT_EQ(g_->AutoSize(1, 1, VARIANT_FALSE, 0), S_OK);
    if (Get(L"RowHeight", 2) == plain) fits = px;
  }
  ASSERT_GT(fits, 0);
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = 16;
  bi.bmiHeader.biHeight = -16;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP picture = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(picture);
  struct Case {
    const char* what;
    std::function<void()> lead, undo;
  } cases[] = {
      {"outline level 2",
       [&] {
         Put(L"OutlineCol", 1);
         Put(L"OutlineBar", 1);
         PutAt(L"RowOutlineLevel", 2, 2);
       },
       [&] {
         PutAt(L"RowOutlineLevel", 2, 0);
         Put(L"OutlineBar", 0);
       }},
      {"check box", [&] { PutCell(kCellChecked, 2, 1, -1, -1, kChecked); },
       [&] { PutCell(kCellChecked, 2, 1, -1, -1, kCheckNone); }},
      {"picture on the left",
       [&] {
         VARIANT x;
         VariantInit(&x);
         x.vt = VT_I8;
         x.llVal = static_cast<LONGLONG>(reinterpret_cast<std::intptr_t>(picture));
         ASSERT_EQ(g_->put_Cell(kCellPicture, 2, 1, -1, -1, x), S_OK);
       },
       [&] { PutCell(kCellPicture, 2, 1, -1, -1, 0); }},
  };
  ASSERT_EQ(g_->put_ColWidth(1, PixelsToTwips(fits, dpi)), S_OK);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.lead();
    ASSERT_EQ(g_->AutoSize(1, 1, VARIANT_FALSE, 0), S_OK);
    EXPECT_GT(Get(L"RowHeight", 2), plain + plain / 2) << "the second line is cut by the row's bottom";
    c.undo();
    ASSERT_EQ(g_->AutoSize(1, 1, VARIANT_FALSE, 0), S_OK);
    EXPECT_EQ(Get(L"RowHeight", 2), plain);
  }
  DeleteObject(picture);
}

// CellBorder frames the selection in a window as a person sees it: lines of their widths in the
// colour inside the outer cells' edges, none between the cells when the inner widths are 0, and
// the frame gone again after widths of 0. Calls with too few arguments or too wide a line are
// refused.
TEST_F(Grid, CellBorderFramesTheSelectionAndDrawsItsLines) {
  const int dpi = platform::winapi::LogPixels();
  Put(L"Cols", 5);  // a column beyond the block: the sheet's own border is not the block's
  for (long r = 1; r < 6; ++r)
    for (long c = 1; c < 4; ++c) SetText(r, c, L"");
  auto border = [&](std::vector<long> a) {
    std::vector<VARIANT> args(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) args[i] = platform::com::VariantOfI4(a[i]);
    return InvokeByName(g_, L"CellBorder", DISPATCH_METHOD, args.data(), static_cast<UINT>(args.size()), nullptr);
  };
  auto px = [&](long setting, long r, long c) { return static_cast<int>(TwipsToPixels(CellValue(setting, r, c), dpi)); };
  const int left = px(kCellLeft, 2, 1), top = px(kCellTop, 2, 1);
  const int right = px(kCellLeft, 4, 3) + px(kCellWidth, 4, 3), bottom = px(kCellTop, 4, 3) + px(kCellHeight, 4, 3);
  const int inner_x = px(kCellLeft, 3, 2), inner_y = px(kCellTop, 3, 2);  // where cells meet inside
  const int mid_x = inner_x + px(kCellWidth, 3, 2) / 2, mid_y = inner_y + px(kCellHeight, 3, 2) / 2;
  const QRgb green = qRgb(0, 160, 0);
  ASSERT_EQ(g_->Select(2, 1, 4, 3), S_OK);
  ASSERT_EQ(border({0x00A000, 2, 2, 2, 2, 0, 0}), S_OK);
  ASSERT_EQ(g_->Select(5, 3, 5, 3), S_OK);  // the block not selected, so drawn in its own colours
  struct Point {
    const char* what;
    int x, y;
    bool line;
  };
  const Point points[] = {
      {"left edge", left, mid_y, true},          {"left edge, second pixel", left + 1, mid_y, true},
      {"inside the left edge", left + 2, mid_y, false}, {"top edge", mid_x, top, true},
      {"top edge, second pixel", mid_x, top + 1, true}, {"inside the top edge", mid_x, top + 2, false},
      {"right edge", right - 1, mid_y, true},    {"right edge, second pixel", right - 2, mid_y, true},
      {"inside the right edge", right - 3, mid_y, false}, {"bottom edge", mid_x, bottom - 1, true},
      {"bottom edge, second pixel", mid_x, bottom - 2, true}, {"inside the bottom edge", mid_x, bottom - 3, false},
      {"between two columns", inner_x, mid_y, false}, {"between two columns, before", inner_x - 1, mid_y, false},
      {"between two rows", mid_x, inner_y, false},  {"between two rows, above", mid_x, inner_y - 1, false},
      {"below the block", mid_x, bottom, false},    {"right of the block", right, mid_y, false},
  };
  QImage image = gdi::RenderWindow(hwnd_);
  for (const Point& p : points)
    EXPECT_EQ(image.pixel(p.x, p.y) == green, p.line) << p.what << " at " << p.x << "," << p.y;
  // Widths of 0 take the frame away.
  ASSERT_EQ(g_->Select(2, 1, 4, 3), S_OK);
  ASSERT_EQ(border({0x00A000, 0, 0, 0, 0, 0, 0}), S_OK);
  ASSERT_EQ(g_->Select(5, 3, 5, 3), S_OK);
  image = gdi::RenderWindow(hwnd_);
  for (const Point& p : points) EXPECT_NE(image.pixel(p.x, p.y), green) << p.what;
  EXPECT_EQ(border({0, 2, 2, 2, 2, 0}), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(border({0, 2, 2, 2, kMaxBorderWidth + 1, 0, 0}), E_INVALIDARG);
}

// A wrapped text stands where its alignment puts it, beside a picture centred in its row: its
// lines in the middle of a tall row, not at its top.
TEST_F(Grid, WrappedTextCentresBesideItsPicture) {
  const int dpi = platform::winapi::LogPixels();
  ASSERT_EQ(Put(L"WordWrap", -1), S_OK);
  ASSERT_EQ(g_->put_ColWidth(1, PixelsToTwips(200, dpi)), S_OK);
  ASSERT_EQ(g_->put_RowHeight(2, PixelsToTwips(80, dpi)), S_OK);
  SetText(2, 1, L"Heat sink");
  PutCell(kCellAlignment, 2, 1, -1, -1, kAlignLeftCenter);
  PutCell(kCellBackColor, 2, 1, -1, -1, 0xFFFFFF);
  PutCell(kCellForeColor, 2, 1, -1, -1, 0x000000);
  const QImage image = gdi::RenderWindow(hwnd_);
  const long left = TwipsToPixels(CellValue(kCellLeft, 2, 1), dpi), top = TwipsToPixels(CellValue(kCellTop, 2, 1), dpi);
  const long width = TwipsToPixels(CellValue(kCellWidth, 2, 1), dpi),
             height = TwipsToPixels(CellValue(kCellHeight, 2, 1), dpi);
  int first = -1, last = -1;
  for (long y = top + 1; y < top + height - 1; ++y)
    for (long x = left + 1; x < left + width - 1; ++x) {
      const QColor p = image.pixelColor(static_cast<int>(x), static_cast<int>(y));
      if (p.red() < 128 && p.green() < 128 && p.blue() < 128) {
        if (first < 0) first = static_cast<int>(y);
        last = static_cast<int>(y);
        break;
      }
    }
  ASSERT_GE(first, 0) << "no text drawn";
  const int middle = (first + last) / 2, cell_middle = static_cast<int>(top + height / 2);
  EXPECT_LE(std::abs(middle - cell_middle), 4) << "the text's lines " << first << " to " << last << ", the cell "
                                               << top << " to " << top + height;
}

// A stretched last column is drawn as wide as the window: its text wraps at that width.
TEST_F(Grid, WrappedRowsOfAStretchedLastColumnFitItsDrawnWidth) {
  const long plain = Get(L"RowHeight", 1);
  ASSERT_EQ(Put(L"AutoSizeMode", 1), S_OK);
  ASSERT_EQ(Put(L"WordWrap", -1), S_OK);
  ASSERT_EQ(PutAt(L"ColWidth", 3, 600), S_OK);  // about 40 px of a 600 px window
  SetText(1, 3, L"a sentence of several words");
  struct Case {
    long extend;
    bool one_line;
  } cases[] = {{-1, true}, {0, false}};
  for (const auto& c : cases) {
    ASSERT_EQ(Put(L"ExtendLastCol", c.extend), S_OK);
    ASSERT_EQ(g_->AutoSize(3, 3, VARIANT_FALSE, 0), S_OK);
    if (c.one_line)
      EXPECT_EQ(Get(L"RowHeight", 1), plain) << "stretched";
    else
      EXPECT_GT(Get(L"RowHeight", 1), 2 * plain) << "at its own width";
  }
}

TEST_F(Grid, FontChangesTheMeasuredWidths) {
  ASSERT_EQ(g_->AutoSize(1, 1, VARIANT_FALSE, 0), S_OK);
  long before = 0, after = 0;
  g_->get_ColWidth(1, &before);
  FONTDESC fd{
      sizeof(FONTDESC), const_cast<LPOLESTR>(L"DejaVu Sans Condensed"), {}, 700, 0, FALSE, FALSE, FALSE};
  fd.cySize.int64 = 160000;  // 16 pt
  IDispatch* font = nullptr;
  ASSERT_EQ(OleCreateFontIndirect(&fd, IFontDisp::kIid, reinterpret_cast<void**>(&font)), S_OK);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_DISPATCH;
  v.pdispVal = font;
  ASSERT_EQ(InvokeByName(g_, L"Font", DISPATCH_PROPERTYPUTREF, &v, 1, nullptr), S_OK);
  font->Release();
  ASSERT_EQ(g_->AutoSize(1, 1, VARIANT_FALSE, 0), S_OK);
  g_->get_ColWidth(1, &after);
  EXPECT_GT(after, before * 3 / 2);
  _variant_t back;
  ASSERT_EQ(InvokeByName(g_, L"Font", DISPATCH_PROPERTYGET, nullptr, 0, &back), S_OK);
  ASSERT_EQ(back.vt, VT_DISPATCH);
  IFont* f = nullptr;
  ASSERT_EQ(back.pdispVal->QueryInterface(IFont::kIid, reinterpret_cast<void**>(&f)), S_OK);
  CY size{};
  BOOL bold = FALSE;
  f->get_Size(&size);
  f->get_Bold(&bold);
  f->Release();
  EXPECT_EQ(size.int64, 160000);
  EXPECT_TRUE(bold);
}

TEST_F(Grid, CustomSortCallsCompare) {
  for (long r = 1; r < 6; ++r) SetText(r, 1, std::to_wstring((r * 7) % 5));  // 2 4 1 3 0
  g_->Select(1, 1, 5, 1);
  int calls = 0;
  rec_.on = [&](DISPID id, VARIANT* a, UINT n) {
    if (id != event::kCompare) return;
    ++calls;
    // Descending by the number in column 1.
    const long x = std::stol(Text(a[0].lVal, 1)), y = std::stol(Text(a[1].lVal, 1));
    SetOut(a, n, static_cast<SHORT>(x > y ? -1 : (x < y ? 1 : 0)));
  };
  ASSERT_EQ(g_->put_Sort(kSortCustom), S_OK);
  EXPECT_GT(calls, 0);
  std::wstring order;
  for (long r = 1; r < 6; ++r) order += Text(r, 1);
  EXPECT_EQ(order, L"43210");
  EXPECT_EQ(Text(1, 2), L"r2c2");  // whole rows move
}

TEST_F(Grid, RedrawZeroSuppressesPainting) {
  ui::test::Pump();
  const long before = g_->PaintCount();
  Put(L"Redraw", kRedrawNone);
  SetText(1, 1, L"changed");
  InvalidateRect(hwnd_, nullptr, FALSE);
  ui::test::Pump();
  UpdateWindow(hwnd_);
  EXPECT_EQ(g_->PaintCount(), before);
  Put(L"Redraw", kRedrawDirect);
  ui::test::Pump();
  EXPECT_GT(g_->PaintCount(), before);
}

// The area a cell takes in the grid's client area, in pixels.
RECT CellPixels(IGridControl* g, long r, long c) {
  const int dpi = platform::winapi::LogPixels();
  LONG v[4] = {};
  for (long k = 0; k < 4; ++k) {
    VARIANT x;
    EXPECT_EQ(g->get_Cell(kCellLeft + k, r, c, -1, -1, &x), S_OK);
    v[k] = static_cast<LONG>(TwipsToPixels(x.lVal, dpi));
  }
  return RECT{v[0], v[1], v[0] + v[2], v[1] + v[3]};
}

TEST_F(Grid, ACellWriteAsksToPaintThatCellAloneAndALayoutChangeTheWholeGrid) {
  RECT client{};
  GetClientRect(hwnd_, &client);
  const RECT cell = CellPixels(g_, 2, 2);
  struct Case {
    const char* what;
    std::function<void()> write;
    RECT want;  // empty: nothing to paint
  } cases[] = {
      {"TextMatrix", [&] { SetText(2, 2, L"changed"); }, cell},
      {"TextMatrix by name", [&] {
         VARIANT x[3] = {platform::com::VariantOfI4(2), platform::com::VariantOfI4(2),
                         platform::com::VariantOfText(L"by name")};
         EXPECT_EQ(InvokeByName(g_, L"TextMatrix", DISPATCH_PROPERTYPUT, x, 3, nullptr), S_OK);
         VariantClear(&x[2]);
       },
       cell},
      {"BackColor", [&] { PutCell(kCellBackColor, 2, 2, -1, -1, 255); }, cell},
      {"ForeColor", [&] { PutCell(kCellForeColor, 2, 2, -1, -1, 255); }, cell},
      {"FontBold", [&] { PutCell(kCellFontBold, 2, 2, -1, -1, 1); }, cell},
      {"FontItalic", [&] { PutCell(kCellFontItalic, 2, 2, -1, -1, 1); }, cell},
      {"Alignment", [&] { PutCell(kCellAlignment, 2, 2, -1, -1, kAlignRightCenter); }, cell},
      {"PictureAlignment", [&] { PutCell(kCellPictureAlignment, 2, 2, -1, -1, kAlignRightCenter); }, cell},
      {"Picture", [&] { PutCell(kCellPicture, 2, 2, -1, -1, 0); }, cell},
      {"Checked", [&] { PutCell(kCellChecked, 2, 2, -1, -1, kChecked); }, cell},
      {"Text over a block", [&] {
         VARIANT t = platform::com::VariantOfText(L"b");
         EXPECT_EQ(g_->put_Cell(kCellText, 2, 2, 3, 3, t), S_OK);
         VariantClear(&t);
       },
       RECT{cell.left, cell.top, CellPixels(g_, 3, 3).right, CellPixels(g_, 3, 3).bottom}},
      {"ColWidth", [&] { EXPECT_EQ(g_->put_ColWidth(3, 2000), S_OK); }, client},
      {"RowHidden", [&] { PutAt(L"RowHidden", 4, 1); }, client},
      {"Rows", [&] { Put(L"Rows", 7); }, client},
  };
  for (const Case& c : cases) {
    ui::test::Pump();
    RECT before{};
    ASSERT_FALSE(GetUpdateRect(hwnd_, &before, FALSE)) << c.what;
    c.write();
    RECT got{};
    const BOOL dirty = GetUpdateRect(hwnd_, &got, FALSE);
    EXPECT_EQ(dirty != FALSE, !IsRectEmpty(&c.want)) << c.what;
    EXPECT_TRUE(EqualRect(&got, &c.want)) << c.what << ": " << got.left << "," << got.top << "," << got.right
                                          << "," << got.bottom;
  }
  // Moving the cursor asks to paint the cell it leaves and the cell it comes to.
  ui::test::Pump();
  const RECT from = CellPixels(g_, 1, 1), to = CellPixels(g_, 2, 3);
  ASSERT_EQ(g_->Select(2, 3, 2, 3), S_OK);
  RECT moved{}, both{};
  UnionRect(&both, &from, &to);
  EXPECT_TRUE(GetUpdateRect(hwnd_, &moved, FALSE));
  EXPECT_TRUE(EqualRect(&moved, &both));
  // A cell scrolled out of view, or in a hidden column, asks for no painting. (The grid is
  // made shorter than its rows first: a grid whose rows all fit does not scroll.)
  const RECT head = CellPixels(g_, 0, 1), row2 = CellPixels(g_, 2, 1);
  MoveWindow(hwnd_, 0, 0, 600, head.bottom + 2 * (row2.bottom - row2.top), TRUE);
  ui::test::Pump();
  ASSERT_EQ(Put(L"TopRow", 4), S_OK);
  ASSERT_EQ(Get(L"TopRow"), 4);
  ui::test::Pump();
  SetText(2, 2, L"out of view");
  EXPECT_FALSE(GetUpdateRect(hwnd_, nullptr, FALSE));
  PutAt(L"ColHidden", 1, 1);
  ui::test::Pump();
  SetText(5, 1, L"hidden");
  EXPECT_FALSE(GetUpdateRect(hwnd_, nullptr, FALSE));
  // The fixed row stays in view whatever the scrolling.
  SetText(0, 2, L"header");
  RECT got{};
  EXPECT_TRUE(GetUpdateRect(hwnd_, &got, FALSE));
  const RECT header = CellPixels(g_, 0, 2);
  EXPECT_TRUE(EqualRect(&got, &header));
}

TEST_F(Grid, APartialPaintDrawsTheChangedCellAndLeavesEverythingElseAsItWas) {
  gdi::KeepSurface(parent_);
  gdi::RepaintSurface(parent_);
  RECT wr{};
  GetWindowRect(parent_, &wr);
  POINT origin{0, 0};
  ClientToScreen(hwnd_, &origin);
  const int ox = origin.x - wr.left, oy = origin.y - wr.top;  // the grid's client in the surface
  const auto pixel = [&](const QImage& img, int x, int y) { return img.pixel(ox + x, oy + y) & 0xFFFFFFu; };
  // A mark drawn straight onto another cell: only a painting of that cell would cover it.
  const RECT marked = CellPixels(g_, 3, 3);
  HDC dc = GetDC(hwnd_);
  HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
  FillRect(dc, &marked, magenta);
  DeleteObject(magenta);
  ReleaseDC(hwnd_, dc);
  const long paints = g_->PaintCount();
  SetText(2, 2, L"WWWW");
  PutCell(kCellBackColor, 2, 2, -1, -1, RGB(200, 220, 255));
  UpdateWindow(hwnd_);
  EXPECT_EQ(g_->PaintCount(), paints + 1);
  const QImage partial = gdi::SurfaceOf(parent_);
  ASSERT_FALSE(partial.isNull());
  const int mx = marked.right - 4, my = (marked.top + marked.bottom) / 2;  // right of its text
  EXPECT_EQ(pixel(partial, mx, my), 0xFF00FFu);
  // The changed cell holds what a painting of the whole grid draws there: its new text.
  const QImage whole = gdi::RenderWindow(parent_);
  const RECT cell = CellPixels(g_, 2, 2);
  int differing = 0, text_pixels = 0;
  for (int y = cell.top; y < cell.bottom; ++y)
    for (int x = cell.left; x < cell.right; ++x) {
      differing += pixel(partial, x, y) != pixel(whole, x, y);
      text_pixels += pixel(partial, x, y) != 0xC8DCFFu && pixel(partial, x, y) != 0xC0C0C0u;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(text_pixels, 20);  // "WWWW" in black over the new background
  EXPECT_EQ(pixel(whole, mx, my), 0xFFFFFFu);  // a painting of the whole grid covers the mark
  gdi::KeepSurface(parent_, false);
}

TEST_F(Grid, OwnerDrawnCellsAskTheirOwnerAndAHandlerMayChangeTheGrid) {
  Put(L"OwnerDraw", 1);
  int asked = 0, removed = 0;
  rec_.on = [&](DISPID id, VARIANT* a, UINT n) {
    if (id != event::kDrawCell) return;
    ++asked;
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(a[0].vt, VT_I8);                               // the DC
    if (a[1].lVal == 2 && a[2].lVal == 2) SetOut(a, n, -1);  // drawn by the owner
    if (a[1].lVal == 4 && !removed) {
      removed = 1;
      g_->RemoveItem(5);  // the painting stops and starts again
    }
  };
  InvalidateRect(hwnd_, nullptr, FALSE);
  ui::test::Pump();
  EXPECT_GE(asked, 6 * 4);
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(Get(L"Rows"), 5);
}

TEST_F(Grid, TwipsFollowTheScreenResolution) {
  const int dpi = platform::winapi::LogPixels();
  ASSERT_EQ(g_->put_ColWidth(1, 1440), S_OK);  // one inch
  EXPECT_EQ(CellValue(kCellWidth, 1, 1), 1440);
  EXPECT_EQ(TwipsToPixels(1440, dpi), dpi);
  const long left1 = CellValue(kCellLeft, 1, 1), left2 = CellValue(kCellLeft, 1, 2);
  EXPECT_EQ(left2 - left1, 1440);
  RECT client{};
  GetClientRect(hwnd_, &client);
  EXPECT_EQ(client.right, 600) << "the rows fit: no scroll bar takes room";
  EXPECT_EQ(Get(L"ClientWidth"), PixelsToTwips(client.right, dpi));
  // Mouse positions: the cell under the pointer, -1 outside the cells.
  SendMessageW(hwnd_, WM_MOUSEMOVE, 0, At(2, 1));
  EXPECT_EQ(Get(L"MouseRow"), 2);
  EXPECT_EQ(Get(L"MouseCol"), 1);
  SendMessageW(hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(590, 380));
  EXPECT_EQ(Get(L"MouseRow"), -1);
}

// Handlers that remove rows, clear the grid or destroy it while an edit is open.
TEST_F(Grid, HandlersMayRemoveRowsClearOrDestroyDuringAnEdit) {
  Put(L"Editable", kEditKeyboard);
  struct Case {
    DISPID at;
    int action;  // 0 remove the edited row, 1 Rows = 0, 2 destroy the window, 3 release the grid
  } cases[] = {{event::kValidateEdit, 0}, {event::kValidateEdit, 1},   {event::kValidateEdit, 2},
               {event::kAfterEdit, 1},    {event::kKeyPressEdit, 2},   {event::kChangeEdit, 0},
               {event::kValidateEdit, 3}, {event::kSetupEditWindow, 2}};
  for (const Case& c : cases) {
    if (!g_) {
      ASSERT_EQ(CreateGridWindow(parent_, 100, RECT{0, 0, 600, 400}, &g_), S_OK);
      g_->get_hWnd(&hwnd_);
      g_->SetDirectSink(&rec_);
      Put(L"Editable", kEditKeyboard);
    }
    Put(L"Cols", 4);
    Put(L"Rows", 6);
    g_->Select(3, 2, -1, -1);
    bool done = false;
    rec_.on = [&](DISPID id, VARIANT*, UINT) {
      if (id != c.at || done) return;
      done = true;
      switch (c.action) {
        case 0:
          g_->RemoveItem(3);
          break;
        case 1:
          Put(L"Rows", 0);
          break;
        case 2:
          DestroyWindow(hwnd_);
          break;
        case 3:
          DestroyWindow(hwnd_);
          g_->SetDirectSink(nullptr);
          g_->Release();
          g_ = nullptr;
          break;
      }
    };
    g_->EditCell();
    if (HWND e = Editor()) {
      Type(L"ab");
      if (g_ && (e = Editor())) Key(e, VK_RETURN);
    }
    EXPECT_TRUE(done) << c.at << "/" << c.action;
    rec_.on = nullptr;
    if (g_ && !IsWindow(hwnd_)) {
      g_->SetDirectSink(nullptr);
      g_->Release();
      g_ = nullptr;
    }
  }
}

// Created by CLSID the way a dialog template names it, with persisted properties; events reach
// the container by DISPID; members answer by name.
TEST_F(Grid, HostedByClsidWithPersistedPropertiesAndEventsByDispid) {
  DWORD cookie = 0;
  ASSERT_EQ(RegisterGridClass(&cookie), S_OK);
  {
    platform::com::ControlContainer container;
    platform::com::PropertyMap props;
    std::string error;
    ASSERT_EQ(platform::com::PropertiesFromJson(
                  R"({"FixedRows": 3, "Rows": 9, "Cols": 3, "FixedCols": 0, "Editable": 2, "SelectionMode": 1,
                      "CheckClickToggles": false, "NoSuchProperty": 5, "AddItem": "x", "BackColor": 255})",
                  &props, &error),
              S_OK)
        << error;
    HRESULT hr = E_FAIL;
    HWND site = container.CreateControl(parent_, 42, L"clsid:{3F6B2A10-9C4D-4E21-8B57-1D6247726964}",
                                        RECT{10, 10, 310, 210}, props, &hr);
    ASSERT_TRUE(site) << std::hex << hr;
    IDispatch* d = container.DispatchOf(site);
    ASSERT_TRUE(d);
    auto get = [&](const wchar_t* name) {
      _variant_t v;
      EXPECT_EQ(InvokeByName(d, name, DISPATCH_PROPERTYGET, nullptr, 0, &v), S_OK);
      VARIANT x;
      VariantInit(&x);
      VariantChangeType(&x, &v, 0, VT_I4);
      return x.lVal;
    };
    EXPECT_EQ(get(L"Rows"), 9);  // the method named in the properties was not called
    EXPECT_EQ(get(L"Cols"), 3);
    EXPECT_EQ(get(L"FixedCols"), 0);
    EXPECT_EQ(get(L"FixedRows"), 3);  // applied after Rows, whatever the order in the template
    EXPECT_EQ(get(L"Editable"), 2);
    EXPECT_EQ(get(L"SelectionMode"), 1);
    EXPECT_EQ(get(L"CheckClickToggles"), 0);
    EXPECT_EQ(get(L"BackColor"), 255);
    container.ClearEvents();
    _variant_t row(static_cast<long>(4));
    ASSERT_EQ(InvokeByName(d, L"Row", DISPATCH_PROPERTYPUT, &row, 1, nullptr), S_OK);
    std::vector<DISPID> ids;
    for (const auto& e : container.Events()) ids.push_back(e.id);
    EXPECT_EQ(ids,
              (std::vector<DISPID>{event::kBeforeRowColChange, event::kBeforeSelChange, event::kRowColChange,
                                   event::kEnterCell, event::kAfterSelChange, event::kSelChange}));
    ASSERT_FALSE(container.Events().empty());
    EXPECT_EQ(container.Events()[0].control_id, 42);
    d->Release();
  }
  CoRevokeClassObject(cookie);
}

// Persisted sizes are limited under any spelling the member lookup takes, so a template cannot
// size the grid beyond what it would refuse under the exact name.
TEST(GridProperties, SizeLimitsHoldWhateverTheLetterCase) {
  struct Case {
    const char* json;
    long rows, cols;
  } cases[] = {
      {R"({"rows": 7, "cols": 4})", 7, 4},            // the lookup takes any case
      {R"({"Rows": 100000, "Cols": 1})", 100000, 1},  // the limits themselves
      {R"({"Cols": 1001})", 50, 10},
      {R"({"cols": 1001})", 50, 10},
      {R"({"COLS": 1001})", 50, 10},
      {R"({"Rows": 100001})", 50, 10},
      {R"({"rows": 10000000})", 50, 10},
      {R"({"rOwS": 100001, "cOlS": -1})", 50, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    IGridControl* g = nullptr;
    ASSERT_EQ(CreateGridControl(&g), S_OK);
    ASSERT_EQ(g->put_Rows(50), S_OK);
    ASSERT_EQ(g->put_Cols(10), S_OK);
    platform::com::PropertyMap props;
    std::string error;
    ASSERT_EQ(platform::com::PropertiesFromJson(c.json, &props, &error), S_OK) << error;
    ApplyGridProperties(g, props);
    long rows = 0, cols = 0;
    g->get_Rows(&rows);
    g->get_Cols(&cols);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(cols, c.cols);
    g->Release();
  }
}

TEST_F(Grid, CallsFromAWorkerThreadRunOnTheOwner) {
  std::atomic<bool> done{false};
  std::atomic<HRESULT> put{E_FAIL}, by_name{E_FAIL};
  std::thread::id ran_on;
  rec_.on = [&](DISPID id, VARIANT*, UINT) {
    if (id == event::kRowColChange) ran_on = std::this_thread::get_id();
  };
  std::thread worker([&] {
    BSTR b = SysAllocString(L"from the worker");
    put = g_->put_TextMatrix(2, 2, b);
    SysFreeString(b);
    VARIANT r;
    VariantInit(&r);
    r.vt = VT_I4;
    r.lVal = 4;
    by_name = InvokeByName(g_, L"Row", DISPATCH_PROPERTYPUT, &r, 1, nullptr);
    done = true;
  });
  while (!done) {
    ui::test::Pump();
    std::this_thread::yield();
  }
  worker.join();
  EXPECT_EQ(put.load(), S_OK);
  EXPECT_EQ(by_name.load(), S_OK);
  EXPECT_EQ(Text(2, 2), L"from the worker");
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

}  // namespace

// A virtual cell keeps nothing: during its AfterEdit, EditText still gives what was typed, and
// the cell reads its owner's text.
TEST_F(Grid, AVirtualCellsTypedTextReachesAfterEditThroughEditText) {
  Put(L"Editable", kEditKeyboard);
  ASSERT_EQ(g_->SetVirtualCells(2, [](long r, long c, VirtualCell& cell) {
    cell.text = L"v" + std::to_wstring(r) + std::to_wstring(c);
  }), S_OK);
  g_->Select(2, 2, -1, -1);
  Key(hwnd_, VK_F2);
  ASSERT_TRUE(Editor());
  SendMessageW(Editor(), EM_SETSEL, 0, -1);
  Type(L"7");
  std::wstring seen = L"(none)";
  rec_.on = [&](DISPID id, VARIANT*, UINT) {
    if (id != event::kAfterEdit) return;
    _variant_t e;
    InvokeByName(g_, L"EditText", DISPATCH_PROPERTYGET, nullptr, 0, &e);
    seen = e.bstrVal ? e.bstrVal : L"";
  };
  Key(Editor(), VK_RETURN);
  EXPECT_EQ(seen, L"7");
  EXPECT_EQ(Text(2, 2), L"v22");
  rec_.on = nullptr;
  _variant_t after;
  InvokeByName(g_, L"EditText", DISPATCH_PROPERTYGET, nullptr, 0, &after);
  EXPECT_EQ(std::wstring(after.bstrVal ? after.bstrVal : L""), L"") << "only during AfterEdit";
}


// What a layout check reads of a grid: a cell's picture larger than the row or the column is
// named with both sizes; a row and a column grown to it are no longer.
TEST_F(Grid, AViewOfTheColumnsNamesThePicturesTheirCellsCut) {
  BITMAPINFO bi;
  bi.bmiHeader.biWidth = 32;
  bi.bmiHeader.biHeight = -32;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP picture = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(picture);
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_I8;
  x.llVal = static_cast<LONGLONG>(reinterpret_cast<std::intptr_t>(picture));
  ASSERT_EQ(g_->put_Cell(kCellPicture, 2, 1, -1, -1, x), S_OK);
  GridColumnsView view;
  ASSERT_TRUE(ViewGridColumns(hwnd_, view));
  if (view.font) DeleteObject(view.font);
  ASSERT_EQ(view.cut_pictures.size(), 1u);
  EXPECT_EQ(view.cut_pictures[0].row, 2);
  EXPECT_EQ(view.cut_pictures[0].col, 1);
  EXPECT_EQ(view.cut_pictures[0].height, 32);
  EXPECT_LT(view.cut_pictures[0].cell_height, 33);
  const int dpi = platform::winapi::LogPixels();
  ASSERT_EQ(g_->put_RowHeight(2, PixelsToTwips(40, dpi)), S_OK);
  ASSERT_EQ(g_->put_ColWidth(1, PixelsToTwips(60, dpi)), S_OK);
  ASSERT_TRUE(ViewGridColumns(hwnd_, view));
  if (view.font) DeleteObject(view.font);
  EXPECT_TRUE(view.cut_pictures.empty());
  ASSERT_EQ(g_->put_ColWidth(1, PixelsToTwips(20, dpi)), S_OK);
  ASSERT_TRUE(ViewGridColumns(hwnd_, view));
  if (view.font) DeleteObject(view.font);
  EXPECT_EQ(view.cut_pictures.size(), 1u) << "a column narrower than the picture cuts it too";
  DeleteObject(picture);
}


// A narrow grid keeps its leading columns readable: the first column past the fixed ones ends at
// the edge, down to its header's word; fixed names too wide give way to it; a next column the
// edge would cut short of its header's word is left to the scroll bar; widths that fit stay.
TEST_F(Grid, LeadingColumnsFitANarrowWindow) {
  struct Case {
    const char* what;
    int window;  // the grid window's width
    std::vector<int> widths;
    std::vector<std::wstring> headers;
  };
  const std::vector<Case> cases = {
      {"all fit", 400, {40, 80, 80, 80}, {L"", L"Name", L"Capacitance", L"Power"}},
      {"first past the edge", 100, {30, 160, 80, 80}, {L"", L"Receives", L"Type", L"Unit"}},
      {"fixed names too wide", 80, {90, 40, 40, 40}, {L"", L"Min", L"Max", L"Cells"}},
      {"next column a sliver", 120, {12, 60, 90, 90}, {L"", L"Name", L"Capacitance", L"Power"}},
      {"next column readable", 160, {12, 60, 90, 90}, {L"", L"Name", L"Capacitance", L"Power"}},
  };
  const int dpi = platform::winapi::LogPixels();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    MoveWindow(hwnd_, 0, 0, k.window, 300, TRUE);
    for (long c = 0; c < 4; ++c) {
      SetText(0, c, k.headers[static_cast<std::size_t>(c)]);
      ASSERT_EQ(g_->put_ColWidth(c, PixelsToTwips(k.widths[static_cast<std::size_t>(c)], dpi)), S_OK);
    }
    GridColumnsView before;
    ASSERT_TRUE(ViewGridColumns(hwnd_, before));
    if (before.font) DeleteObject(before.font);
    const bool changed = FitLeadingColumns(hwnd_);
    GridColumnsView view;
    ASSERT_TRUE(ViewGridColumns(hwnd_, view));
    RECT client{};
    GetClientRect(hwnd_, &client);
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, view.font);
    auto word = [&](long c) {
      SIZE sz{};
      const std::wstring& h = view.headers[static_cast<std::size_t>(c)];
      GetTextExtentPoint32W(dc, h.c_str(), static_cast<int>(h.size()), &sz);
      return h.empty() ? 0 : static_cast<int>(sz.cx) + 5;
    };
    const int fixed = view.widths[0], first = view.widths[1], next = view.widths[2];
    EXPECT_LE(fixed + first, client.right) << "the fixed column and the first within reach";
    EXPECT_GE(first, word(1)) << "the first column shows its header";
    const int edge = static_cast<int>(client.right) - fixed - first;
    EXPECT_TRUE(edge < 4 || edge >= std::min(next, word(2))) << "no sliver of the next column: " << edge << " px";
    EXPECT_EQ(view.widths[3], before.widths[3]) << "the columns past them keep their widths";
    EXPECT_EQ(next, before.widths[2]);
    if (before.widths[0] + before.widths[1] + std::min(before.widths[2], word(2)) <= client.right) {
      EXPECT_FALSE(changed) << "widths that fit stay";
      EXPECT_EQ(view.widths, before.widths);
    } else {
      EXPECT_TRUE(changed);
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    if (view.font) DeleteObject(view.font);
  }
}

// A header of two words in a column narrower than both but wider than each wraps: fitting the
// leading columns grows the header row to two lines; one that fits keeps its row.
TEST_F(Grid, FittingTheLeadingColumnsGivesAWrappedHeaderItsLines) {
  const int dpi = platform::winapi::LogPixels();
  MoveWindow(hwnd_, 0, 0, 300, 300, TRUE);
  SetText(0, 1, L"Goal name");
  SetText(0, 2, L"Kind");
  ASSERT_EQ(g_->put_ColWidth(0, PixelsToTwips(12, dpi)), S_OK);
  ASSERT_EQ(g_->put_ColWidth(1, PixelsToTwips(200, dpi)), S_OK);
  ASSERT_EQ(g_->put_ColWidth(2, PixelsToTwips(60, dpi)), S_OK);
  const long single = Get(L"RowHeight", 0);
  FitLeadingColumns(hwnd_);
  EXPECT_EQ(Get(L"RowHeight", 0), single) << "a header that fits keeps its row";
  // Narrowed so that the names column ends at the edge, past the width of "Goal name".
  MoveWindow(hwnd_, 0, 0, 45, 300, TRUE);
  ASSERT_TRUE(FitLeadingColumns(hwnd_));
  GridColumnsView view;
  ASSERT_TRUE(ViewGridColumns(hwnd_, view));
  HDC dc = GetDC(hwnd_);
  HGDIOBJ old = SelectObject(dc, view.font);
  SIZE whole{}, word{};
  GetTextExtentPoint32W(dc, L"Goal name", 9, &whole);
  GetTextExtentPoint32W(dc, L"name", 4, &word);
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  if (view.font) DeleteObject(view.font);
  ASSERT_LT(view.widths[1], whole.cx + 5) << "the column is narrower than its header";
  ASSERT_GE(view.widths[1], word.cx + 5) << "and wider than each word";
  EXPECT_GT(Get(L"RowHeight", 0), single);
  EXPECT_GE(TwipsToPixels(Get(L"RowHeight", 0), dpi), 2 * whole.cy) << "two lines";
}
