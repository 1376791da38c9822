// The setup dialog's window.
#include "remote/setup/setup_window.h"

#include "platform/base/bstr.h"
#include "platform/com/comptr.h"
#include "platform/comctl/comctl.h"
#include "platform/comctl/comctl_basic.h"
#include "platform/gdi/gdi.h"
#include "platform/present/desktop.h"
#include "platform/winapi/modal.h"
#include "remote/setup/strings.h"

namespace remsetta {

namespace {

// Shows the setup dialog's model in a grid control inside a window and runs it until OK or Cancel.
// The constructor builds the window, the grid and two buttons, and fills the grid before it
// listens to its events. From then on grid events go to setup_dialog, which updates the model, and
// ShowModel copies the model into the control. Proc turns the buttons and the close box into End,
// which stores the result that the loop in run_setup_dialog waits for.
constexpr const wchar_t* kSetupClass = L"RemsettaSetupDialog";
// Height in pixels kept free below the grid for the buttons. Layout puts their tops 38 above the
// client's bottom and makes them 26 high, which leaves 12 above and 12 below. Change these numbers
// together.
constexpr int kStrip = 50;

void PutText(IDispatch* d, const wchar_t* name, const std::wstring& text) {
  _variant_t v(text.c_str());
  platform::com::InvokeByName(d, name, DISPATCH_PROPERTYPUT, &v, 1, nullptr);
}

// An indexed property: the row goes first in the array and the new value last.
void PutRowHidden(IDispatch* d, long row, bool hidden) {
  VARIANT x[2];
  VariantInit(&x[0]);
  VariantInit(&x[1]);
  x[0].vt = VT_I4;
  x[0].lVal = row;
  x[1].vt = VT_BOOL;
  x[1].boolVal = hidden ? VARIANT_TRUE : VARIANT_FALSE;
  platform::com::InvokeByName(d, L"RowHidden", DISPATCH_PROPERTYPUT, x, 2, nullptr);
}

void PutLong(IDispatch* d, const wchar_t* name, long value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  platform::com::InvokeByName(d, name, DISPATCH_PROPERTYPUT, &v, 1, nullptr);
}

// Gives -1 for an argument that cannot be read as a number; the dialog's handlers refuse any row
// or column of 0 or less, so such an event changes nothing.
long ArgLong(const VARIANT& v) {
  VARIANT out;
  VariantInit(&out);
  if (FAILED(VariantChangeType(&out, &v, 0, VT_I4))) return -1;
  return out.lVal;
}

// An out-flag of an event: VT_I2 | VT_BYREF, -1 for true.
void SetFlag(VARIANT& v, bool on) {
  if ((v.vt & VT_BYREF) && v.piVal) *v.piVal = on ? -1 : 0;
}

}  // namespace

setup_window::setup_window(const product_identity& identity, std::chrono::milliseconds stop_limit) {
  InitCommonControls();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &setup_window::Proc;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = kSetupClass;
  RegisterClassExW(&wc);
  window_ =
      CreateWindowExW(0, kSetupClass, load_string(kTitleString).c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60,
                      60, 520, 380, nullptr, nullptr, nullptr, nullptr);
  if (!window_) return;
  // Messages sent while CreateWindowExW runs come before this pointer is stored, so Proc finds no
  // object and leaves them to DefWindowProcW.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  dialog_ = std::make_unique<setup_dialog>(identity, window_, stop_limit);
  dialog_->on_init_dialog();
  RECT client{};
  GetClientRect(window_, &client);
  // A constructor has no result to return, so a failure here or above shows only in window() and
  // grid(), which run_setup_dialog tests before it enters its loop.
  if (FAILED(gridkit::CreateGridWindow(window_, kSetupGridId,
                                       RECT{0, 0, client.right, client.bottom - kStrip}, &grid_)))
    return;
  ok_ = CreateWindowExW(0, WC_BUTTONW, L"OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 80, 26, window_,
                        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(IDOK)), nullptr, nullptr);
  cancel_ =
      CreateWindowExW(0, WC_BUTTONW, L"Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 80, 26, window_,
                      reinterpret_cast<HMENU>(static_cast<std::intptr_t>(IDCANCEL)), nullptr, nullptr);
  PutLong(grid_, L"Redraw", gridkit::kRedrawNone);
  grid_->put_Rows(dialog_->grid().rows());
  grid_->put_Cols(2);
  grid_->put_FixedRows(1);
  grid_->put_FixedCols(0);
  PutLong(grid_, L"ExtendLastCol", 1);
  PutLong(grid_, L"Editable", 2);
  // One row highlighted as in a list box, no focus frame over the value's text, long texts end
  // in an ellipsis.
  PutLong(grid_, L"SelectionMode", 1);
  PutLong(grid_, L"HighLight", 1);
  PutLong(grid_, L"FocusRect", 0);
  PutLong(grid_, L"AutoSizeMode", 0);
  PutLong(grid_, L"Ellipsis", 1);
  ShowModel();
  // Every column left-centre aligned; the label column fits its texts.
  for (long c = 0; c < 2; ++c) {
    VARIANT x[2];
    VariantInit(&x[0]);
    VariantInit(&x[1]);
    x[0].vt = x[1].vt = VT_I4;
    x[0].lVal = c;
    x[1].lVal = gridkit::kAlignLeftCenter;
    platform::com::InvokeByName(grid_, L"ColAlignment", DISPATCH_PROPERTYPUT, x, 2, nullptr);
  }
  grid_->AutoSize(0, 0, VARIANT_FALSE, 240);
  long width = 0;
  // A label column narrower than 600 after the fit is set to 3400; one of exactly 600 stays as it
  // is.
  if (grid_->get_ColWidth(0, &width) == S_OK && width < 600) grid_->put_ColWidth(0, 3400);
  PutLong(grid_, L"LeftCol", 0);
  PutLong(grid_, L"Redraw", gridkit::kRedrawBuffered);
  // Attached only after the grid is filled, so that the changes above do not come back to this
  // object as events.
  grid_->SetDirectSink(this);
  FitHeightToRows(false);
  // Needed even though WM_SIZE also calls it: when the fitted height equals the present one, no
  // size message comes and the buttons would stay at 0, 0.
  Layout();
  resizer_.Attach(window_, true, SIZE{GetSystemMetrics(SM_CXHSCROLL), GetSystemMetrics(SM_CYVSCROLL)});
}

// The dialog opens showing the rows of the settings that apply above the button strip, without
// an empty grey half or a scroll bar; when a run-mode change shows more rows it grows to fit
// them (it never shrinks below the size a user gave it).
void setup_window::FitHeightToRows(bool grow_only) {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  int rows_px = 2;  // the sheet border
  for (long r = 0; r < dialog_->grid().rows(); ++r) {
    // Hidden rows take no height, but the heading row is always counted. With the heading and 7
    // shown settings at 255 twips and 96 dpi, each row is 17 pixels, so rows_px is 2 + 8 * 17 =
    // 138 and the client area becomes 188 high.
    if (r > 0 && dialog_->grid().Row(r).hidden) continue;
    long twips = 0;
    if (grid_->get_RowHeight(r, &twips) != S_OK || twips <= 0) return;
    rows_px += static_cast<int>(gridkit::TwipsToPixels(twips, dpi > 0 ? dpi : 96));
  }
  RECT window{}, client{};
  GetWindowRect(window_, &window);
  GetClientRect(window_, &client);
  // Title bar and borders together; SetWindowPos takes the outer height, so this is added to the
  // wanted client height.
  const int frame = (window.bottom - window.top) - client.bottom;
  if (grow_only && client.bottom - kStrip >= rows_px) return;
  SetWindowPos(window_, nullptr, 0, 0, window.right - window.left, rows_px + kStrip + frame,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

setup_window::~setup_window() {
  if (grid_) {
    // The order matters: the sink goes first so that no grid event reaches an object being
    // destroyed, and the stored pointer is cleared before DestroyWindow so that its messages no
    // longer find this object.
    grid_->SetDirectSink(nullptr);
    grid_->Release();
  }
  if (window_) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

setup_window* setup_window::of(HWND window) {
  wchar_t cls[64] = {};
  // The class is checked first because another class may keep something quite different in its
  // user data, which must not be read as a setup_window.
  if (!window || !GetClassNameW(window, cls, 64) || std::wstring(cls) != kSetupClass) return nullptr;
  return reinterpret_cast<setup_window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void setup_window::ShowModel() {
  const gridkit::GridModel& m = dialog_->grid();
  for (long r = 0; r < m.rows(); ++r) {
    for (long c = 0; c < 2; ++c) {
      BSTR t = SysAllocString(m.Text(r, c).c_str());
      // The caller keeps ownership of a BSTR passed in, so it is freed here after each cell.
      grid_->put_TextMatrix(r, c, t);
      SysFreeString(t);
    }
    if (r > 0) PutRowHidden(grid_, r, m.Row(r).hidden);
  }
}

void setup_window::Layout() {
  RECT client{};
  GetClientRect(window_, &client);
  HWND grid_window = nullptr;
  // WM_SIZE can arrive before the grid or the buttons exist, so each is tested on its own.
  if (grid_ && grid_->get_hWnd(&grid_window) == S_OK && grid_window)
    MoveWindow(grid_window, 0, 0, client.right, client.bottom - kStrip, TRUE);
  if (ok_) MoveWindow(ok_, client.right - 184, client.bottom - 38, 80, 26, TRUE);
  if (cancel_) MoveWindow(cancel_, client.right - 92, client.bottom - 38, 80, 26, TRUE);
}

void setup_window::OnGridEvent(DISPID id, VARIANT* args, UINT count) {
  if (count < 2) return;
  const long row = ArgLong(args[0]), col = ArgLong(args[1]);
  switch (id) {
    case gridkit::event::kBeforeEdit: {
      std::wstring list;
      const bool editable = dialog_->on_before_edit(row, col, list);
      // The flag cancels the edit, so it is the opposite of the handler's answer; the same holds
      // for validation below.
      if (count > 2) SetFlag(args[2], !editable);
      if (editable) PutText(grid_, L"ComboList", list);
      break;
    }
    case gridkit::event::kValidateEdit: {
      VARIANT text;
      VariantInit(&text);
      // During validation the typed text is still in the editor, so it is read from EditText and
      // not from the cell.
      platform::com::InvokeByName(grid_, L"EditText", DISPATCH_PROPERTYGET, nullptr, 0, &text);
      const std::wstring typed = text.vt == VT_BSTR && text.bstrVal ? text.bstrVal : L"";
      VariantClear(&text);
      const bool taken = dialog_->on_validate_edit(row, col, typed);
      if (count > 2) SetFlag(args[2], !taken);
      break;
    }
    case gridkit::event::kAfterEdit:
      dialog_->on_after_edit(row, col);
      // The model must be shown before the height is fitted, as the row heights are read from the
      // control.
      ShowModel();
      FitHeightToRows(true);
      break;
    case gridkit::event::kCellButtonClick:
      dialog_->on_cell_button_click(row, col);
      ShowModel();
      break;
    default:
      break;
  }
}

// Only hides the window; the destructor destroys it, so the caller can still read the result and
// the exit code.
void setup_window::End(int result) {
  result_ = result;
  ShowWindow(window_, SW_HIDE);
  // Wakes a loop that waits for the dialog to end (it looks after each message).
  PostMessageW(window_, WM_NULL, 0, 0);
}

LRESULT CALLBACK setup_window::Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<setup_window*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (self && msg == WM_SIZE) self->Layout();
  if (self && msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    // When on_ok gives false, End is not called, result() stays 0 and the dialog goes on.
    if (LOWORD(wp) == IDOK && self->dialog_->on_ok())
      self->End(1);
    else if (LOWORD(wp) == IDCANCEL)
      self->End(2);
    return 0;
  }
  // The frame's close button cancels, as a dialog's does; the window stays for its owner.
  if (self && msg == WM_CLOSE) {
    self->End(2);
    return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

int run_setup_dialog(const product_identity& identity) {
  gdi::EnsureGuiApp();
  // The boxes and choosers the settings open are windows of their own on the display.
  const auto previous = platform::winapi::SetModalDriver(platform::winapi::InteractiveDriver());
  // Stays 1 when the window or its grid could not be created. Cancel gives 0, and OK gives the
  // dialog's own code, such as 3 after a failed restart.
  int code = 1;
  {
    setup_window dialog(identity);
    if (dialog.window() && dialog.grid()) {
      present::Desktop desktop(dialog.window());
      desktop.Sync();
      desktop.Follow();
      MSG m;
      while (dialog.result() == 0 && GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
      // OK after a service that did not restart ends as the command line does.
      code = dialog.result() == 1 ? dialog.dialog().exit_code() : 0;
    }
  }
  platform::winapi::SetModalDriver(previous);
  return code;
}

}  // namespace remsetta
