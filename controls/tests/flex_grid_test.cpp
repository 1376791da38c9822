// The grid wrapper over a real grid in a window: defaults without a grid, set-up, out-values,
// the column-0 selection switch, silent SelectRows, the context menu by mouse and key, copies,
// cell tips, twips, the GUI-test registration and the exports through the dynamic loader.
#include <dlfcn.h>

#include <future>
#include <thread>

#include <string>
#include <vector>

#include "common/services/help_strings.h"
#include "controls/flex_grid.h"
#include "platform/base/product_log.h"
#include "controls/internal/dpi.h"
#include "controls/internal/grid_rot.h"
#include "controls/window_helpers.h"
#include "platform/com/com.h"
#include "platform/com/comptr.h"
#include "platform/com/connection.h"
#include "platform/com/rot.h"
#include "platform/comctl/comctl.h"
#include "platform/flexgrid/grid.h"
#include "platform/gdi/gdi.h"
#include "platform/registry/registry.h"
#include "platform/uitest/uitest.h"
#include "platform/winapi/modal.h"

using platform::com::InvokeByName;

namespace {

// Gives the clipboard's Unicode text, or an empty string when the clipboard cannot be opened or
// holds no such format. The memory handle stays the clipboard's, so the text is copied out before
// the unlock and nothing is freed here.
std::wstring Clipboard() {
  std::wstring out;
  if (!OpenClipboard(nullptr)) return out;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* p = static_cast<const wchar_t*>(GlobalLock(h))) out = p;
    GlobalUnlock(h);
  }
  CloseClipboard();
  return out;
}

// Reads a grid property by name and converts it to a long, so a property of another numeric type
// can be compared as well. The conversion goes into a second VARIANT because the first may own
// data and has to be cleared; an empty one converts to 0.
long GridLong(gridkit::IGridControl* g, const wchar_t* name) {
  VARIANT r;
  VariantInit(&r);
  InvokeByName(g, name, DISPATCH_PROPERTYGET, nullptr, 0, &r);
  VARIANT x;
  VariantInit(&x);
  VariantChangeType(&x, &r, 0, VT_I4);
  VariantClear(&r);
  return x.lVal;
}

// Gives the registry three states to test: a pointer writes that DWORD, null deletes the value so
// that it is absent rather than 0. The key is created when it does not exist yet. A failed
// assertion leaves just this helper; the calling test goes on.
void SetGuiTestValue(const DWORD* value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\GUIAutoTest\\", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  if (value)
    RegSetValueExW(key, L"Test", 0, REG_DWORD, reinterpret_cast<const BYTE*>(value), sizeof *value);
  else
    RegDeleteValueW(key, L"Test");
  RegCloseKey(key);
}

/// Whether an object runs under the grid's item name (made as the grid makes it).
bool Published(HWND window) {
  IRunningObjectTable* rot = nullptr;
  if (FAILED(GetRunningObjectTable(0, &rot))) return false;
  IMoniker* m = nullptr;
  bool running = false;
  // The window handle serves only to build the name, so the question can still be asked after the
  // window is destroyed.
  if (SUCCEEDED(CreateItemMoniker(L"", widgora::GridMonikerName(window).c_str(), &m))) {
    // IsRunning answers S_FALSE for an object that is not registered, and that is a success code
    // too. Comparing with S_OK is what tells the two apart.
    running = rot->IsRunning(m) == S_OK;
    m->Release();
  }
  rot->Release();
  return running;
}

/// A COM client of the grid's events that answers every cancel flag with true, before the
/// wrapper's sink sees the event.
class CancellingClient final : public IDispatch {
 public:
  // The grid's event interface is a dispatch interface whose events arrive through Invoke, so one
  // IDispatch pointer answers for all three ids. Any other id gets a null pointer and
  // E_NOINTERFACE.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IDispatch::kIid || riid == gridkit::kGridEventsIid) {
      *ppv = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The count is kept but nothing is deleted at zero: the object lives on a test's stack. It must
  // therefore be unadvised before its scope ends.
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }
  HRESULT GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*, UINT*) override {
    // BeforeEdit is the one event acted on; the others just get S_OK. The type check comes before
    // the write because piVal is a valid pointer only when the argument is a short passed by
    // reference. The value -1 is COM's true.
    if (id == gridkit::event::kBeforeEdit && p && p->cArgs > 0 && p->rgvarg[0].vt == (VT_I2 | VT_BYREF))
      *p->rgvarg[0].piVal = -1;  // the last argument comes first in DISPPARAMS
    return S_OK;
  }

 private:
  // Starts at 1 for the scope that declares the object, so balanced AddRef and Release calls from
  // the grid do not bring it to 0.
  ULONG refs_ = 1;
};

// Gives each test a visible parent window on the test desktop and an empty wrapper pointer. A test
// fills w_ through Make, or by CreateNew and Create when it wants the untouched defaults, and
// TearDown takes everything down in reverse order.
class Wrapper : public ui::test::Desktop {
 protected:
  void SetUp() override {
    // The Win95 set includes the tooltip class that the tip tests look up by its class name.
    const INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    // One grid is created and released up front, so whatever a first grid sets up once per process
    // exists before the desktop and the tests start.
    gridkit::IGridControl* warm = nullptr;
    if (SUCCEEDED(gridkit::CreateGridControl(&warm))) warm->Release();
    widgora::InstallGridRotHooks();
    Desktop::SetUp();
    RegisterClass(L"WrapperTestParent", &DefWindowProcW);
    parent_ = CreateWindowExW(0, L"WrapperTestParent", L"parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700,
                              500, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent_);
  }
  void TearDown() override {
    // The wrapper goes first, while the parent of its grid window still exists; destroying the
    // parent first would take the child window away under it.
    w_.reset();
    if (IsWindow(parent_)) DestroyWindow(parent_);
    Desktop::TearDown();
  }
  /// A created wrapper at 600 x 400 with rows x cols, texts "rNcM", selection style.
  void Make(int rows, int cols, int style) {
    // Row 0 is left without text, which is why a copy of the whole grid begins with a line of
    // single spaces. With rows = 3 and cols = 2 the texts run from r1c0 to r2c1.
    w_ = FlexGrid::CreateNew();
    ASSERT_TRUE(w_->Create(parent_, nullptr));
    w_->Move(0, 0, 600, 400);
    w_->Setup(rows, cols, style, 1, true, false);
    for (int r = 1; r < rows; ++r)
      for (int c = 0; c < cols; ++c)
        w_->SetTextMatrix(r, c, (L"r" + std::to_wstring(r) + L"c" + std::to_wstring(c)).c_str());
    ui::test::Pump();
  }
  // The cell rectangle is relative to the grid window and At turns its centre into a screen point
  // for the input helpers. The check is an EXPECT because a fatal assertion cannot be used in a
  // function that returns a value.
  POINT CellCentre(int row, int col) {
    RECT rc{};
    EXPECT_TRUE(w_->GetCellRect(row, col, rc));
    return ui::test::Input::At(w_->GetHwnd(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  }
  HWND parent_ = nullptr;
  // Resetting this destroys the grid window of a wrapper made with Create, so a test that needs
  // the handle afterwards has to fetch it first.
  boost::shared_ptr<FlexGrid::IFlexGrid> w_;
};

TEST_F(Wrapper, WithoutGridOperationsGiveTheirDefaults) {
  auto w = FlexGrid::CreateNew();
  EXPECT_EQ(w->AddItem(L"x"), -1);
  EXPECT_EQ(w->GetOutlineCol(), -1);
  EXPECT_EQ(w->GetCellCheckState(1, 1), 6);
  EXPECT_EQ(w->GetRows(), 0);
  EXPECT_TRUE(w->GetText(0, 0).empty());
  EXPECT_EQ(w->GetGrid(), nullptr);
  EXPECT_EQ(w->GetHwnd(), nullptr);
  // The non-zero start values show the difference between two getters without a grid: GetSelection
  // overwrites its outputs with zeros, while GetCellRect answers false and leaves the rectangle as
  // it was.
  int r1 = 7, c1 = 7, r2 = 7, c2 = 7;
  w->GetSelection(r1, c1, r2, c2);
  EXPECT_EQ(r1 + c1 + r2 + c2, 0);
  RECT rc{1, 2, 3, 4};
  EXPECT_FALSE(w->GetCellRect(0, 0, rc));
  EXPECT_EQ(rc.left, 1);
  w->SetColumnsLayout(1);  // stored only
  EXPECT_FALSE(FlexGrid::FromControl(nullptr));
}

TEST_F(Wrapper, CreateSetsTheGridsDefaultsAndAddItemCountsRows) {
  w_ = FlexGrid::CreateNew();
  ASSERT_TRUE(w_->Create(parent_, nullptr));
  ASSERT_TRUE(IsWindow(w_->GetHwnd()));
  EXPECT_EQ(GetParent(w_->GetHwnd()), parent_);
  EXPECT_EQ(w_->GetFixedRows(), 1);
  EXPECT_EQ(w_->GetSelectionStyle(), 1);  // list box
  EXPECT_EQ(w_->GetEditable(), 0);
  EXPECT_TRUE(widgora::IsKeyboardInputWindow(w_->GetHwnd()));
  // With neither fixed nor other rows the index AddItem returns starts at 0, so the two calls give
  // 0 and 1. The tab splits a text over the columns, which puts "c" in row 1, column 0.
  w_->SetFixedRows(0);
  w_->SetRows(0);
  EXPECT_EQ(w_->AddItem(L"a\tb"), 0);
  EXPECT_EQ(w_->AddItem(L"c\td"), 1);
  EXPECT_EQ(std::wstring(w_->GetText(1, 0).c_str()), L"c");
  EXPECT_TRUE(w_->AddItemAt(L"z", 0));
  EXPECT_FALSE(w_->RemoveItem(99));
  // Kept because the wrapper can no longer be asked after the reset. The window's keyboard
  // registration has to go with it, and with no grid window left the hook goes too.
  HWND h = w_->GetHwnd();
  w_.reset();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(widgora::IsKeyboardInputWindow(h));
  EXPECT_FALSE(widgora::KeyboardInputHookInstalled());
}

TEST_F(Wrapper, SetupAndGettersFollowTheGrid) {
  Make(5, 3, 0);
  EXPECT_EQ(w_->GetRows(), 5);
  EXPECT_EQ(w_->GetCols(), 3);
  EXPECT_EQ(w_->GetSelectionStyle(), 2);  // free
  // Set-up can be repeated on a live grid. The final argument, false in Make, is true here, and
  // the outline column and bar checked below follow from it. Style 1 reads back as 1, whereas
  // Make's style 0 read back as 2.
  w_->Setup(4, 2, 1, 1, true, true);
  EXPECT_EQ(w_->GetSelectionStyle(), 1);
  EXPECT_EQ(w_->GetOutlineCol(), 0);
  EXPECT_EQ(w_->GetOutlineBar(), 5);
  EXPECT_TRUE(w_->HasOutlineBar());
  w_->SetCellChecked(1, 1, false);
  EXPECT_EQ(w_->GetCellCheckState(1, 1), 2);
  w_->SetRowOutlineLevel(2, 3);
  EXPECT_EQ(w_->GetRowOutlineLevel(2), 3);
  // Text states read back as set.
  for (int state : {1, 2, 3}) {
    w_->SetCellTextState(1, 0, state);
    EXPECT_EQ(w_->GetCellTextState(1, 0), state) << state;
  }
  w_->SetCellPicture(1, 1, boost::any(42));  // not a bitmap: nothing, no throw
}

// A shared picture shown by several cells is one bitmap, alive while its maker or any cell
// keeps it, deleted with the last; a bare bitmap is still the cell's own.
TEST_F(Wrapper, SharedPictureLivesWhileItsMakerOrACellKeepsIt) {
  Make(4, 3, 1);
  // The grid hands the bitmap handle back in a long. It is widened through intptr_t to pointer
  // size before the cast, so that it compares equal to the original handle.
  auto picture = [&](int row, int col) {
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(w_->GetGrid()->get_Cell(gridkit::kCellPicture, row, col, -1, -1, &v), S_OK);
    return reinterpret_cast<HBITMAP>(static_cast<std::intptr_t>(v.lVal));
  };
  // GetObjectW returns 0 for a handle that has been deleted, which makes it a probe that does not
  // itself touch the bitmap's lifetime.
  auto alive = [](HBITMAP b) {
    BITMAP info{};
    return b && GetObjectW(b, sizeof info, &info) > 0;
  };
  const std::size_t before = gdi::ObjectCount();
  HBITMAP made = CreateCompatibleBitmap(nullptr, 4, 4);
  {
    // The holder takes over the bitmap, and each cell keeps a share. That makes four holders
    // inside the block, three after it and one after two cells are cleared; clearing the last cell
    // deletes the bitmap and brings the object count back to its start.
    FlexGrid::SharedCellPicture shared(made);
    for (int row : {1, 2, 3}) w_->SetCellPicture(row, 0, boost::any(shared));
    EXPECT_EQ(gdi::ObjectCount(), before + 1) << "one bitmap for the three cells";
    for (int row : {1, 2, 3}) EXPECT_EQ(picture(row, 0), made) << row;
    w_->SetCellPicture(1, 1, boost::any(FlexGrid::SharedCellPicture()));  // empty: nothing
    EXPECT_EQ(picture(1, 1), nullptr);
  }
  w_->ClearCellPicture(1, 0);
  w_->ClearCellPicture(2, 0);
  EXPECT_TRUE(alive(made)) << "a cell still shows it";
  w_->ClearCellPicture(3, 0);
  EXPECT_FALSE(alive(made));
  EXPECT_EQ(gdi::ObjectCount(), before);
  // A bare bitmap goes with its cell.
  HBITMAP own = CreateCompatibleBitmap(nullptr, 4, 4);
  // A plain handle passes to the cell, so the test must not delete it; the object count after the
  // clear shows that the cell did.
  w_->SetCellPicture(2, 2, boost::any(own));
  EXPECT_EQ(picture(2, 2), own);
  w_->ClearCellPicture(2, 2);
  EXPECT_EQ(gdi::ObjectCount(), before);
}

TEST_F(Wrapper, ColumnsLayoutSplitsTheClientWidth) {
  Make(4, 3, 1);
  w_->SetColumnsLayout(1);
  // Client width and column width are compared in the same unit. The division drops a remainder of
  // at most 2 for three columns; the last column is extended over the rest, so only columns 0 and
  // 1 are compared with the exact third.
  const int width = w_->GetClientWidth() / 3;
  EXPECT_GT(width, 0);
  long w0 = 0, w1 = 0;
  w_->GetGrid()->get_ColWidth(0, &w0);
  w_->GetGrid()->get_ColWidth(1, &w1);
  EXPECT_EQ(w0, width);
  EXPECT_EQ(w1, width);
  EXPECT_TRUE(w_->GetExtendLastCol());
  EXPECT_EQ(GridLong(w_->GetGrid(), L"ScrollBars"), 2);
  // Re-applied on every resize.
  w_->SetColWidth(0, 100);
  w_->Move(0, 0, 450, 300);
  ui::test::Pump();
  w_->GetGrid()->get_ColWidth(0, &w0);
  EXPECT_EQ(w0, w_->GetClientWidth() / 3);
}

TEST_F(Wrapper, AutoSizeKeepsTheSizingModeAndSkipsAnEmptyGrid) {
  Make(3, 2, 1);
  w_->SetTextMatrix(1, 0, L"a rather long text that needs room");
  w_->AutoSize(true, true);
  long w0 = 0;
  w_->GetGrid()->get_ColWidth(0, &w0);
  EXPECT_GT(w0, 960);
  EXPECT_EQ(GridLong(w_->GetGrid(), L"AutoSizeMode"), 0);
  // The mode was 0 after the first AutoSize. Setting it to 1 on a grid without columns gives a
  // marker: it must still read 1 after the second call.
  w_->SetCols(0);
  // The lambda fills a VARIANT in place, and the temporary vector holding it lives until the end
  // of the whole statement, so the pointer from data() is valid during the call.
  InvokeByName(w_->GetGrid(), L"AutoSizeMode", DISPATCH_PROPERTYPUT,
               std::vector<VARIANT>{[] {
                 VARIANT v;
                 VariantInit(&v);
                 v.vt = VT_I4;
                 v.lVal = 1;
                 return v;
               }()}
                   .data(),
               1, nullptr);
  w_->AutoSize(true, true);
  EXPECT_EQ(GridLong(w_->GetGrid(), L"AutoSizeMode"), 1);
}

TEST_F(Wrapper, ACallbackAnswerOverwritesTheIncomingCancel) {
  Make(4, 3, 1);
  // A created grid is not editable by default, and EditCell is meant to get as far as the
  // BeforeEdit event.
  w_->SetEditable(2);
  // A COM client cancels first; the wrapper's callback answers false, and that answer holds.
  CancellingClient client;
  IConnectionPointContainer* cpc = nullptr;
  ASSERT_EQ(w_->GetGrid()->QueryInterface(IConnectionPointContainer::kIid, reinterpret_cast<void**>(&cpc)),
            S_OK);
  IConnectionPoint* cp = nullptr;
  ASSERT_EQ(cpc->FindConnectionPoint(gridkit::kGridEventsIid, &cp), S_OK);
  DWORD cookie = 0;
  // The connection now refers to a client on the stack, so the Unadvise at the end has to run
  // before the client goes out of scope.
  ASSERT_EQ(cp->Advise(&client, &cookie), S_OK);
  int calls = 0;
  // The handler sees false although the client has already written true, and it leaves the flag
  // alone. That unchanged false is what goes back to the grid, so the edit starts.
  w_->SetBeforeEditHandler([&](int, int, bool& cancel) {
    ++calls;
    EXPECT_FALSE(cancel);
  });
  int after = 0;
  w_->SetAfterEditHandler([&](int, int) { ++after; });
  InvokeByName(w_->GetGrid(), L"EditCell", DISPATCH_METHOD, nullptr, 0, nullptr);
  EXPECT_EQ(calls, 1);
  HWND editor = nullptr;
  w_->GetGrid()->get_EditWindow(&editor);
  EXPECT_TRUE(editor) << "the edit started";
  EXPECT_TRUE(widgora::IsKeyboardInputWindow(editor));
  EXPECT_TRUE(w_->FinishEditing(true) == false);
  EXPECT_EQ(after, 1);
  EXPECT_FALSE(widgora::IsKeyboardInputWindow(editor));
  // Without the callback the client's cancel stands.
  w_->SetBeforeEditHandler({});
  InvokeByName(w_->GetGrid(), L"EditCell", DISPATCH_METHOD, nullptr, 0, nullptr);
  // Cleared so that the editor handle of the first edit cannot be mistaken for a new one.
  editor = nullptr;
  w_->GetGrid()->get_EditWindow(&editor);
  EXPECT_FALSE(editor);
  cp->Unadvise(cookie);
  cp->Release();
  cpc->Release();
}

TEST_F(Wrapper, ColumnZeroSelectsRowsOtherColumnsSelectCells) {
  Make(7, 4, 0);
  int changes = 0;
  w_->SetSelChangeHandler([&] { ++changes; });
  // A range within column 0 turns the grid to mode 3, and a cell in another column turns it back
  // to 0. The number of notifications is checked as a minimum, because one selection may report
  // more than one change.
  w_->GetGrid()->Select(1, 0, 5, 0);
  EXPECT_EQ(GridLong(w_->GetGrid(), L"SelectionMode"), 3);
  w_->GetGrid()->Select(1, 2, 1, 2);
  EXPECT_EQ(GridLong(w_->GetGrid(), L"SelectionMode"), 0);
  EXPECT_GE(changes, 2);
  // A stored style of 0 after a list-box set-up keeps list-box mode until the next change.
  w_->Setup(7, 4, 1, 1, true, false);
  w_->SetSelectionStyle(0);
  EXPECT_EQ(GridLong(w_->GetGrid(), L"SelectionMode"), 3);
}

TEST_F(Wrapper, SelectRowsIsSilentAndSelectsTheRows) {
  Make(8, 3, 1);
  int changes = 0;
  w_->SetSelChangeHandler([&] { ++changes; });
  // The same flag goes to SelectRows and GetSelectedRows, so the rows come back in the numbering
  // they were given in, and in order: index 0 holds 0 and index 2 holds 4.
  w_->SelectRows(znq_shared_array<int>{0, 2, 4}, true);
  EXPECT_EQ(changes, 0);
  znq_shared_array<int> rows;
  EXPECT_EQ(w_->GetSelectedRows(rows, true), 3);
  EXPECT_EQ(rows[0], 0);
  EXPECT_EQ(rows[2], 4);
  EXPECT_TRUE(w_->HasSelection());
  w_->GetGrid()->Select(6, 0, 6, 2);  // not suppressed any more
  EXPECT_GT(changes, 0);
}

TEST_F(Wrapper, CopyWritesCheckStatesAndLeavesHiddenRowsOut) {
  Make(5, 3, 0);
  w_->SetTextMatrix(1, 1, L"");
  w_->SetCellChecked(1, 1, false);
  w_->SetTextMatrix(3, 2, L"");  // no check box: one space
  w_->SetRowHidden(2, true);
  // The range covers rows 1 to 3. Row 1 has an empty cell with an unchecked box, copied as
  // "false"; row 2 is hidden and dropped; row 3 ends in an empty cell without a box, copied as a
  // space.
  w_->GetGrid()->Select(1, 0, 3, 2);
  w_->CopySelection();
  EXPECT_EQ(Clipboard(), L"r1c0\tfalse\tr1c2\r\nr3c0\tr3c1\t ");
  // The first list names rows and the second columns to leave out. Without row 3 and column 0 only
  // columns 1 and 2 of row 1 remain.
  w_->CopySelectionExcept({3}, {0});
  EXPECT_EQ(Clipboard(), L"false\tr1c2");
  w_->SetCellCheckState(1, 1, 3);
  // Copies the whole grid whatever is selected, including the textless row 0, but still skips
  // hidden row 2. Check state 3 in the empty cell is written as "true".
  w_->CopyAll();
  EXPECT_EQ(Clipboard(), L" \t \t \r\nr1c0\ttrue\tr1c2\r\nr3c0\tr3c1\t \r\nr4c0\tr4c1\tr4c2");
  // An empty result leaves the clipboard as it was.
  w_->SetRowHidden(1, true);
  w_->SetRowHidden(3, true);
  // Rows 1 and 2 are both hidden by now, so this range yields no text and the clipboard must still
  // hold the result of CopyAll.
  w_->GetGrid()->Select(1, 0, 2, 2);
  w_->CopySelection();
  EXPECT_EQ(Clipboard(), L" \t \t \r\nr1c0\ttrue\tr1c2\r\nr3c0\tr3c1\t \r\nr4c0\tr4c1\tr4c2");
}

// The menu's two items carry the product's strings of their ids.
TEST_F(Wrapper, TheMenuItemsAreTheProductsStrings) {
  Make(4, 2, 1);
  auto old = services::SetUIStringSource([](unsigned id) { return L"string " + std::to_wstring(id); });
  // The answer is queued before the click because the menu runs inside it: without a prepared
  // answer there would be nobody to close it.
  ui::test::Modal().ExpectMenu().Cancel();
  ui::test::Input::RightClick(CellCentre(1, 1));
  // The menu has already been built and closed inside the click, so the previous source can go
  // back before the results are checked, even if an assertion then ends the test early.
  services::SetUIStringSource(old);
  const auto records = ui::test::Modal().Records();
  ui::test::Modal().VerifyAndReset();
  ASSERT_EQ(records.size(), 1u);
  ASSERT_EQ(records[0].items.size(), 2u);
  EXPECT_EQ(records[0].items[0].id, 5062u);
  EXPECT_EQ(records[0].items[0].text, L"string 5062");
  EXPECT_EQ(records[0].items[1].id, 5064u);
  EXPECT_EQ(records[0].items[1].text, L"string 5064");
}

// With no text source set, the items read the UI library the build puts beside the program.
TEST_F(Wrapper, TheMenuItemsReadTheUiLibrary) {
  Make(4, 2, 1);
  // Relies on no string source being left over, which is why a test that sets one has to put the
  // old one back.
  ui::test::Modal().ExpectMenu().Cancel();
  ui::test::Input::RightClick(CellCentre(1, 1));
  const auto records = ui::test::Modal().Records();
  ui::test::Modal().VerifyAndReset();
  ASSERT_EQ(records.size(), 1u);
  ASSERT_EQ(records[0].items.size(), 2u);
  EXPECT_EQ(records[0].items[0].text, L"Copy");
  EXPECT_EQ(records[0].items[1].text, L"Copy All");
}

// A clipboard held by another thread takes nothing: the helper answers false and the copy says
// so in the product log instead of passing for done.
TEST_F(Wrapper, ACopyTheClipboardRefusesIsReported) {
  Make(3, 2, 0);
  // The first promise tells the test that the thread has the clipboard, the second tells the
  // thread to let go. Without the first wait the copy could run before the clipboard is taken.
  std::promise<void> held, release;
  std::thread holder([&] {
    OpenClipboard(nullptr);
    held.set_value();
    release.get_future().wait();
    CloseClipboard();
  });
  held.get_future().wait();
  std::vector<std::pair<int, std::wstring>> lines;
  auto old = platform::SetProductLogObserver([&](int level, const std::wstring& text) { lines.push_back({level, text}); });
  EXPECT_FALSE(widgora::SetClipboardText(L"x"));
  w_->CopyAll();
  platform::SetProductLogObserver(old);
  // The thread waits for this signal, so joining without it would hang. Up to the join the checks
  // are non-fatal, since returning early would destroy a thread that is still joinable.
  release.set_value();
  holder.join();
  // Two writes were refused but one line is expected: the helper only answers false, and the copy
  // is what reports the failure.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].first, platform::kLogProblem);
  EXPECT_NE(lines[0].second.find(L"clipboard"), std::wstring::npos);
  EXPECT_TRUE(widgora::SetClipboardText(L"x")) << "once free again";
}

TEST_F(Wrapper, RightClickOpensTheMenuAndItsCommandsCopy) {
  Make(4, 2, 1);
  int downs = 0;
  w_->SetMouseDownHandler([&](short, short, float, float) { ++downs; });
  ui::test::Modal().ExpectMenu().Choose(5064);
  ui::test::Input::RightClick(CellCentre(1, 1));
  ui::test::Modal().VerifyAndReset();
  EXPECT_EQ(downs, 0);
  EXPECT_EQ(Clipboard(), L" \t \r\nr1c0\tr1c1\r\nr2c0\tr2c1\r\nr3c0\tr3c1");
  // With a callback the callback gets the position and no menu shows; Ctrl+C still copies.
  POINT got{-1, -1};
  w_->SetContextMenuHandler([&](POINT p) { got = p; });
  const POINT at = CellCentre(2, 0);
  ui::test::Input::RightClick(at);
  EXPECT_EQ(got.x, at.x);
  EXPECT_EQ(got.y, at.y);
  // A left click selects row 2 and counts as the first mouse-down, so the right clicks before it
  // did not reach that handler. In whole-row style Ctrl+C then copies both cells of the row.
  ui::test::Input::Click(at);
  EXPECT_EQ(downs, 1);
  SetFocus(w_->GetHwnd());
  ui::test::Input::Key('C', ui::test::Input::kCtrl);
  EXPECT_EQ(Clipboard(), L"r2c0\tr2c1");
}

TEST_F(Wrapper, EdgesOfCellRectsClicksAndColumnCopies) {
  Make(4, 3, 1);  // whole-row style: no column-0 switch changes the mode under the test
  // Valid rows are 0 to 3 and valid columns 0 to 2, so 4 and 3 are the first indexes outside. Four
  // sevens add up to 28, which shows that a failed call writes nothing.
  RECT rc{7, 7, 7, 7};
  EXPECT_FALSE(w_->GetCellRect(4, 0, rc)) << "row = Rows";
  EXPECT_FALSE(w_->GetCellRect(0, 3, rc));
  EXPECT_EQ(rc.left + rc.top + rc.right + rc.bottom, 28) << "left untouched";
  // A middle click reaches neither the MouseDown callback nor the menu.
  int downs = 0, menus = 0;
  w_->SetMouseDownHandler([&](short, short, float, float) { ++downs; });
  w_->SetContextMenuHandler([&](POINT) { ++menus; });
  RECT cell{};
  ASSERT_TRUE(w_->GetCellRect(1, 1, cell));
  HWND h = w_->GetHwnd();
  const POINT at = ui::test::Input::At(h, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  POINT client = at;
  // The message is sent straight to the window, and mouse messages of this kind carry client
  // coordinates, so the screen point is converted back.
  ScreenToClient(h, &client);
  SendMessageW(h, WM_MBUTTONDOWN, 0x0010, MAKELPARAM(client.x, client.y));
  EXPECT_EQ(downs + menus, 0);
  // In by-column mode the grid's own copy runs and the exclusions do not apply.
  InvokeByName(w_->GetGrid(), L"SelectionMode", DISPATCH_PROPERTYPUT,
               std::vector<VARIANT>{[] {
                 VARIANT v;
                 VariantInit(&v);
                 v.vt = VT_I4;
                 v.lVal = 2;
                 return v;
               }()}
                   .data(),
               1, nullptr);
  w_->GetGrid()->Select(1, 1, 2, 1);
  // If the exclusions applied, nothing would be left of the selected cells. Instead the result
  // runs to row 3, beyond the selection.
  w_->CopySelectionExcept({1, 2}, {1});
  EXPECT_EQ(Clipboard(), L"r1c1\r\nr2c1\r\nr3c1") << "the whole column, nothing left out";
}

TEST_F(Wrapper, TheTipZoneShowsTheTipTextInsideTheZoneOnly) {
  Make(4, 2, 1);
  w_->SetColWidth(0, 1500);
  w_->SetTipText(L"zone tip");
  w_->SetTipZone(true, 0, 300);  // the first 20 pixels of every cell
  RECT cell{};
  ASSERT_TRUE(w_->GetCellRect(2, 0, cell));
  HWND h = w_->GetHwnd();
  // The outside point is tried first, while no tip has been shown yet, so a tip found after the
  // second move comes from that move.
  ui::test::Input::Move(ui::test::Input::At(h, cell.left + 60, (cell.top + cell.bottom) / 2));
  EXPECT_FALSE(ui::test::FindTopLevel(L"tooltips_class32")) << "outside the zone";
  ui::test::Input::Move(ui::test::Input::At(h, cell.left + 5, (cell.top + cell.bottom) / 2));
  HWND tip = ui::test::FindTopLevel(L"tooltips_class32");
  ASSERT_TRUE(tip);
  wchar_t buf[64] = {};
  TTTOOLINFOW ti{};
  ti.hwnd = h;
  ti.lpszText = buf;
  SendMessageW(tip, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&ti));
  EXPECT_STREQ(buf, L"zone tip");
  w_->HideTip();
}

TEST_F(Wrapper, TheMenuKeyOpensTheMenuBesideTheCellOnlyWhenEnabled) {
  Make(4, 3, 1);
  POINT got{-1, -1};
  int calls = 0;
  w_->SetContextMenuHandler([&](POINT p) {
    got = p;
    ++calls;
  });
  // With false the number is the grid's own row, which is why the cell rectangle below is asked
  // for row 2 as well.
  w_->SelectRows(znq_shared_array<int>{2}, false);
  SetFocus(w_->GetHwnd());
  ui::test::Input::Key(0x5D);
  EXPECT_EQ(calls, 0);
  w_->EnableContextMenuKey(true);
  ui::test::Input::Key(0x5D);
  ASSERT_EQ(calls, 1);
  RECT wr{}, cell{};
  GetWindowRect(w_->GetHwnd(), &wr);
  // The position is taken from the leftmost scrolled-in column, not from column 0. Horizontally it
  // is 10 pixels inside the cell, vertically the middle: a cell from 20 to 40 gives 30 below the
  // window's top.
  ASSERT_TRUE(w_->GetCellRect(2, GridLong(w_->GetGrid(), L"LeftCol"), cell));
  EXPECT_EQ(got.x, wr.left + cell.left + 10);
  EXPECT_EQ(got.y, wr.top + cell.top + (cell.bottom - cell.top) / 2);
}

TEST_F(Wrapper, CellTipsShowOnlyForTextWiderThanItsColumn) {
  Make(4, 2, 1);
  // At 96 pixels per inch 600 twips are 40 pixels, since one pixel is 15 twips.
  w_->SetColWidth(0, 600);
  w_->SetTextMatrix(1, 0, L"a text much wider than forty pixels");
  w_->SetTextMatrix(2, 0, L"ab");
  w_->EnableCellTips(true);
  HWND tip = ui::test::FindTopLevel(L"tooltips_class32");
  (void)tip;
  // The last case returns to row 1 to show that a tip comes back after a cell whose text fits has
  // hidden it.
  struct Case {
    int row;
    bool shown;
  } cases[] = {{1, true}, {2, false}, {1, true}};
  for (const Case& c : cases) {
    ui::test::Input::Move(CellCentre(c.row, 0));
    HWND shown = ui::test::FindTopLevel(L"tooltips_class32");
    EXPECT_EQ(shown != nullptr, c.shown) << c.row;
  }
  w_->HideTip();
}

TEST_F(Wrapper, ShowTipKeepsItsOwnCopyOfTheText) {
  Make(3, 2, 1);
  std::wstring text = L"first";
  w_->ShowTip(text.c_str());
  // Assigning to the string invalidates the pointer passed to ShowTip, so the tip can still show
  // "first" only from a copy.
  text.assign(200, L'x');  // the caller's buffer changes after the call
  HWND tip = ui::test::FindTopLevel(L"tooltips_class32");
  ASSERT_TRUE(tip);
  wchar_t buf[64] = {};
  TTTOOLINFOW ti{};
  ti.hwnd = w_->GetHwnd();
  ti.lpszText = buf;
  SendMessageW(tip, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&ti));
  EXPECT_STREQ(buf, L"first");
  w_->HideTip();
}

TEST_F(Wrapper, ToolTipMeasuresTheTextItWasGiven) {
  // Made with a caller's buffer that then changes: the tip is placed by the text it copied.
  std::wstring text = L"ab";
  widgora::CQJToolTip tip(parent_, text.c_str(), false, false, 1500);
  text.assign(300, L'W');
  // The virtual screen may start at a non-zero coordinate, so its right edge is origin plus width.
  // Near that edge the tip has to move left by its own width: little for "ab", far more than 200
  // pixels for 300 wide letters.
  const int right = GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  POINT at{right - 40, 10};
  tip.ShowAt(&at);
  EXPECT_EQ(tip.text(), L"ab");
  RECT r{};
  GetWindowRect(tip.window(), &r);
  EXPECT_GT(r.left, right - 200);
  tip.Hide();
}

TEST_F(Wrapper, TwipsFollowTheScreen) {
  // The conversion factor is cached, so it is dropped first to make the results match the
  // resolution read on the next line.
  widgora::internal::ResetTwipsCache();
  const int lp = widgora::GetScreenLogPixels();
  EXPECT_EQ(FlexGrid::XPixelsToTwips(0), 0);
  // An inch has 1440 twips, so 96 pixels per inch give 15 twips per pixel and -2 becomes -30. At
  // 144 it is 10 twips, but 10 units first scale to 15 pixels, which again makes 150.
  if (lp == 96) {
    EXPECT_EQ(FlexGrid::XPixelsToTwips(-2), -30);
    EXPECT_EQ(FlexGrid::YPixelsToTwips(10), 150);
  } else if (lp == 144) {
    // Sizes in 96-per-inch units scale up, then 10 twips per pixel.
    EXPECT_TRUE(widgora::IsDpiAware());
    EXPECT_EQ(FlexGrid::XPixelsToTwips(10), 150);
    EXPECT_EQ(FlexGrid::YPixelsToTwips(-2), -30);
    EXPECT_EQ(widgora::TwipsToPixels(1440), 144);
  } else {
    GTEST_SKIP() << "screen at " << lp << " pixels per inch";
  }
}

TEST_F(Wrapper, TwipsIgnoreANonPositiveScreenValue) {
  const char* old = std::getenv("QVD_SCREEN_LOG_PIXELS");
  // Copied because setenv may change the storage getenv returned. The old pointer is later tested
  // for null only, which keeps an unset variable apart from an empty one.
  const std::string keep = old ? old : "";
  for (const char* bad : {"0", "-96", "abc"}) {
    setenv("QVD_SCREEN_LOG_PIXELS", bad, 1);
    EXPECT_GT(widgora::GetScreenLogPixels(), 0) << bad;
    EXPECT_GT(widgora::GetDpiScaleFactor(), 0.0f) << bad;
    EXPECT_EQ(widgora::TwipsToPixels(0), 0);
  }
  if (old)
    setenv("QVD_SCREEN_LOG_PIXELS", keep.c_str(), 1);
  else
    unsetenv("QVD_SCREEN_LOG_PIXELS");
}

TEST_F(Wrapper, GridsAreInTheRunningObjectTableOnlyWithTheTestValue) {
  // The handle need not belong to a window here; it is just formatted as 16 upper-case hexadecimal
  // digits padded with zeros.
  EXPECT_EQ(widgora::GridMonikerName(reinterpret_cast<HWND>(0x1A2B)), L"TEQ_FLEXGRID_HWND_0000000000001A2B");
  struct Case {
    const DWORD* value;
    bool published;
  };
  const DWORD zero = 0, one = 1, two = 2;
  for (const Case& c : {Case{nullptr, false}, Case{&zero, false}, Case{&two, false}, Case{&one, true}}) {
    // Written before Make so that the grid is created with the value in place. Absent, 0 and 2 all
    // leave the grid unpublished; only 1 publishes it.
    SetGuiTestValue(c.value);
    Make(3, 2, 1);
    const HWND h = w_->GetHwnd();
    EXPECT_EQ(Published(h), c.published) << (c.value ? *c.value : 99);
    w_.reset();
    EXPECT_FALSE(Published(h)) << "revoked with the window";
  }
  SetGuiTestValue(nullptr);
}

TEST_F(Wrapper, FromControlWrapsAHostedGridWithoutOwningIt) {
  gridkit::IGridControl* g = nullptr;
  // The test holds its own reference to this grid. The wrapper's scope ends before the window is
  // checked, so the check shows that dropping the wrapper leaves the grid window standing.
  ASSERT_EQ(gridkit::CreateGridWindow(parent_, 7, RECT{0, 0, 300, 200}, &g), S_OK);
  {
    auto w = FlexGrid::FromControl(g);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->GetGrid(), g);
    w->SetRows(3);
    EXPECT_EQ(w->GetRows(), 3);
    w->ShowTip(L"no tooltip here");  // nothing: no tooltip on such a wrapper
  }
  HWND h = nullptr;
  g->get_hWnd(&h);
  EXPECT_TRUE(IsWindow(h));
  g->Release();
  IUnknown* notGrid = nullptr;
  IRunningObjectTable* rot = nullptr;
  ASSERT_EQ(GetRunningObjectTable(0, &rot), S_OK);
  // The running object table serves as a COM object that is certainly not a grid, and FromControl
  // must answer it with an empty pointer.
  rot->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&notGrid));
  EXPECT_FALSE(FlexGrid::FromControl(notGrid));
  notGrid->Release();
  rot->Release();
}

TEST(WidgoraLibrary, ExportsResolveThroughTheDynamicLoader) {
  // RTLD_NOW makes an unresolved function reference fail here instead of at its first call, and
  // RTLD_LOCAL keeps the library's symbols out of later global lookups.
  void* lib = dlopen(WIDGORA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(lib) << dlerror();
  using Twips = int (*)(int);
  // The mangled name includes the parameter types, so changing the signature changes the symbol
  // and this lookup returns null.
  auto x = reinterpret_cast<Twips>(dlsym(lib, "_ZN8FlexGrid14XPixelsToTwipsEi"));
  auto y = reinterpret_cast<Twips>(dlsym(lib, "_ZN8FlexGrid14YPixelsToTwipsEi"));
  ASSERT_TRUE(x);
  ASSERT_TRUE(y);
  EXPECT_EQ(x(4), FlexGrid::XPixelsToTwips(4));
  EXPECT_EQ(y(4), FlexGrid::YPixelsToTwips(4));
  EXPECT_TRUE(dlsym(lib, "_ZN8FlexGrid9CreateNewEv"));
  EXPECT_TRUE(dlsym(lib, "_ZN8FlexGrid11FromControlEP8IUnknown"));
  EXPECT_FALSE(dlsym(lib, "_ZN7widgora14TwipsPerPixelXEv")) << "internals stay hidden";
  dlclose(lib);
}

}  // namespace
