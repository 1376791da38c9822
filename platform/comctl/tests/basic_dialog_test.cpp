// The edit, button, static, list, combo, up-down, progress and rich edit controls made from
// dialog templates: each is created by class name with its template style, its notifications
// reach the dialog procedure, Enter runs the default push button, and the brushes the dialog
// procedure answers to WM_CTLCOLOR* paint the controls.
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "platform/comctl/tests/basic_support.h"
#include "platform_comctl_basic_tests_res.h"

namespace comctl_test {
namespace {

constexpr COLORREF kDialogBrushColour = RGB(255, 230, 200);

struct DialogLog {
  std::vector<Event> events;
  HBRUSH brush = nullptr;  // answer to WM_CTLCOLOR*; null: leave the default
  bool Has(UINT msg, int id, UINT code) const {
    for (const auto& e : events)
      if (e.msg == msg && e.id == id && e.code == code) return true;
    return false;
  }
};

DialogLog& Log() {
  static DialogLog log;
  return log;
}

INT_PTR CALLBACK RecordingDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  DialogLog& log = Log();
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      log.events.push_back({msg, HIWORD(wp), LOWORD(wp), 0, 0});
      return TRUE;
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
      log.events.push_back({msg, hdr->code, static_cast<int>(hdr->idFrom), 0, 0});
      SetWindowLongPtrW(dlg, DWLP_MSGRESULT, 0);
      return TRUE;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
      log.events.push_back({msg, LOWORD(wp), GetDlgCtrlID(reinterpret_cast<HWND>(lp)), 0, 0});
      return TRUE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
      log.events.push_back({msg, msg, GetDlgCtrlID(reinterpret_cast<HWND>(lp)), 0, 0});
      return reinterpret_cast<INT_PTR>(log.brush);
    default:
      return FALSE;
  }
}

class TemplateDialogs : public Controls {
 protected:
  void SetUp() override {
    Controls::SetUp();
    Log() = DialogLog{};
  }
  void TearDown() override {
    if (dlg_ && IsWindow(dlg_)) DestroyWindow(dlg_);
    if (Log().brush) DeleteObject(Log().brush);
    Log() = DialogLog{};
    Controls::TearDown();
  }
  HWND Open(LPCWSTR name) {
    dlg_ = CreateDialogParamW(GetModuleHandleW(nullptr), name, parent_, RecordingDialogProc, 0);
    if (dlg_) ShowWindow(dlg_, SW_SHOW);
    ui::test::Pump();
    return dlg_;
  }
  HWND Item(int id) const { return GetDlgItem(dlg_, id); }
  /// A key pressed and released, retrieved through the dialog manager as a modeless loop does.
  void DialogKey(UINT vk) {
    platform::winapi::InjectKey(vk, true);
    platform::winapi::InjectKey(vk, false);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
      if (!IsDialogMessageW(dlg_, &m)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
  }
  HWND dlg_ = nullptr;
};

std::wstring ClassOf(HWND h) {
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  return cls;
}

TEST_F(TemplateDialogs, EveryControlIsMadeByItsClassNameWithTheTemplateStyle) {
  ASSERT_TRUE(Open(L"demo_controls_basic"));
  struct Case {
    int id;
    const wchar_t* cls;
    DWORD style;  // bits the template sets, all of which the control must keep
  };
  const Case cases[] = {
      {1000, WC_STATICW, SS_LEFT},
      {1001, WC_EDITW, WS_TABSTOP | ES_AUTOHSCROLL},
      {1003, WC_EDITW, ES_AUTOHSCROLL | ES_NUMBER},
      {1004, UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS},
      {1006, WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_VSCROLL},
      {1007, WC_BUTTONW, BS_AUTOCHECKBOX},
      {1008, WC_BUTTONW, BS_AUTORADIOBUTTON | WS_GROUP},
      {1010, WC_BUTTONW, BS_GROUPBOX},
      {1011, WC_LISTBOXW, LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | WS_BORDER},
      {1012, WC_CHECKLISTBOXW, LBS_NOTIFY | LBS_HASSTRINGS},
      {1013, RICHEDIT_CLASSW, ES_MULTILINE | ES_READONLY},
      {1014, WC_STATICW, SS_ICON},
      {1016, PROGRESS_CLASSW, 0},
      {IDOK, WC_BUTTONW, BS_DEFPUSHBUTTON | WS_TABSTOP},
      {IDCANCEL, WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    HWND h = Item(c.id);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(ClassOf(h), c.cls);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
    EXPECT_EQ(style & c.style, c.style);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_EQ(GetParent(h), dlg_);
  }
  // Dialog units: x * 6 / 4 and y * 13 / 8; the client edge is outside the client area.
  RECT r;
  GetWindowRect(Item(1001), &r);
  POINT origin{0, 0};
  ClientToScreen(dlg_, &origin);
  EXPECT_EQ(r.left - origin.x, 81);
  EXPECT_EQ(r.top - origin.y, 11);
  EXPECT_EQ(r.right - r.left, 144);
  EXPECT_EQ(r.bottom - r.top, 19);
  // The up-down took the edit before it as its buddy and sits at its right end, over the
  // edit's two-pixel client edge, which it continues.
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(Item(1004), UDM_GETBUDDY, 0, 0)), Item(1003));
  RECT buddy, spin;
  GetWindowRect(Item(1003), &buddy);
  GetWindowRect(Item(1004), &spin);
  EXPECT_EQ(spin.left, buddy.right - 2);
  // The icon static loaded the icon its text names and took its size.
  EXPECT_NE(SendMessageW(Item(1014), STM_GETICON, 0, 0), 0);
  RECT icon;
  GetClientRect(Item(1014), &icon);
  EXPECT_EQ(icon.right, 32);
  EXPECT_EQ(icon.bottom, 32);
  // The list box keeps its template height (no rounding to whole items).
  RECT list;
  GetWindowRect(Item(1011), &list);
  EXPECT_EQ(list.bottom - list.top, (83 + 54) * 13 / 8 - 83 * 13 / 8);
}

TEST_F(TemplateDialogs, UserActionsNotifyTheDialogProcedureAndSettersDoNot) {
  ASSERT_TRUE(Open(L"demo_controls_basic"));
  for (const wchar_t* s : {L"Inlet", L"Outlet", L"Wall"}) {
    SendMessageW(Item(1011), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessageW(Item(1012), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessageW(Item(1006), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  }
  SendMessageW(Item(1013), EM_SETEVENTMASK, 0, ENM_CHANGE);
  ui::test::Pump();

  using ui::test::Input;
  struct Case {
    const char* what;
    std::function<void()> act;
    UINT msg;
    int id;
    UINT code;
  };
  const Case user[] = {
      {"check box click", [&] { Input::Click(At(Item(1007), 5, 5)); }, WM_COMMAND, 1007, BN_CLICKED},
      {"radio click", [&] { Input::Click(At(Item(1009), 5, 5)); }, WM_COMMAND, 1009, BN_CLICKED},
      {"push button click", [&] { Input::Click(At(Item(IDCANCEL), 10, 10)); }, WM_COMMAND, IDCANCEL,
       BN_CLICKED},
      {"typing in the edit",
       [&] {
         Input::Click(At(Item(1001), 5, 5));
         Input::Type(L"x");
       },
       WM_COMMAND, 1001, EN_CHANGE},
      {"edit focus",
       [&] {
         SetFocus(Item(IDCANCEL));
         Input::Click(At(Item(1001), 5, 5));
       },
       WM_COMMAND, 1001, EN_SETFOCUS},
      {"list click", [&] { Input::Click(At(Item(1011), 20, 20)); }, WM_COMMAND, 1011, LBN_SELCHANGE},
      {"check list box click", [&] { Input::Click(At(Item(1012), 6, 6)); }, WM_COMMAND, 1012, CLBN_CHKCHANGE},
      {"combo key",
       [&] {
         SetFocus(Item(1006));
         Input::Key(VK_DOWN);
       },
       WM_COMMAND, 1006, CBN_SELCHANGE},
      {"combo drop", [&] { Input::Click(At(Item(1006), 10, 8)); }, WM_COMMAND, 1006, CBN_DROPDOWN},
      {"up-down arrow", [&] { Input::Click(At(Item(1004), 4, 3)); }, WM_NOTIFY, 1004, UDN_DELTAPOS},
      {"up-down scroll", [&] { Input::Click(At(Item(1004), 4, 3)); }, WM_VSCROLL, 1004, SB_THUMBPOSITION},
      {"rich edit text",
       [&] { SendMessageW(Item(1013), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"note")); }, WM_COMMAND,
       1013, EN_CHANGE},
  };
  for (const auto& c : user) {
    SCOPED_TRACE(c.what);
    ui::test::Advance(1000);  // no click pairs into a double click with the one before
    Log().events.clear();
    c.act();
    ui::test::Pump();
    EXPECT_TRUE(Log().Has(c.msg, c.id, c.code));
    if (SendMessageW(Item(1006), CB_GETDROPPEDSTATE, 0, 0)) {
      SendMessageW(Item(1006), CB_SHOWDROPDOWN, FALSE, 0);
      ui::test::Pump();
    }
  }

  // Setters: nothing from the control itself (an up-down's buddy still reports its new text).
  const Case silent[] = {
      {"BM_SETCHECK", [&] { SendMessageW(Item(1007), BM_SETCHECK, BST_UNCHECKED, 0); }, 0, 1007, 0},
      {"radio BM_SETCHECK", [&] { SendMessageW(Item(1008), BM_SETCHECK, BST_CHECKED, 0); }, 0, 1008, 0},
      {"LB_SETCURSEL", [&] { SendMessageW(Item(1011), LB_SETCURSEL, 2, 0); }, 0, 1011, 0},
      {"CB_SETCURSEL", [&] { SendMessageW(Item(1006), CB_SETCURSEL, 2, 0); }, 0, 1006, 0},
      {"CLB_SETCHECK", [&] { SendMessageW(Item(1012), CLB_SETCHECK, 1, BST_CHECKED); }, 0, 1012, 0},
      {"UDM_SETPOS32", [&] { SendMessageW(Item(1004), UDM_SETPOS32, 0, 40); }, 0, 1004, 0},
      {"PBM_SETPOS", [&] { SendMessageW(Item(1016), PBM_SETPOS, 30, 0); }, 0, 1016, 0},
      {"rich edit without ENM_CHANGE",
       [&] {
         SendMessageW(Item(1013), EM_SETEVENTMASK, 0, ENM_NONE);
         SendMessageW(Item(1013), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"more"));
       },
       0, 1013, 0},
  };
  for (const auto& c : silent) {
    SCOPED_TRACE(c.what);
    Log().events.clear();
    c.act();
    ui::test::Pump();
    for (const auto& e : Log().events) {
      if (e.msg == WM_COMMAND || e.msg == WM_NOTIFY || e.msg == WM_VSCROLL) {
        EXPECT_NE(e.id, c.id) << "message " << e.msg << " code " << e.code;
      }
    }
  }
  EXPECT_EQ(GetDlgItemInt(dlg_, 1003, nullptr, FALSE), 40u);
}

TEST_F(TemplateDialogs, EnterRunsTheTemplatesDefaultPushButton) {
  ASSERT_TRUE(Open(MAKEINTRESOURCEW(IDD_DEFAULT_BUTTON)));
  EXPECT_EQ(SendMessageW(dlg_, DM_GETDEFID, 0, 0), MAKELONG(IDC_APPLY, DC_HASDEFID));
  struct Case {
    const char* what;
    std::function<void()> before;
    UINT key;
    int expect;  // the command id, 0 for none
  };
  const Case cases[] = {
      {"Enter in the edit", [&] { SetFocus(Item(IDC_VALUE)); }, VK_RETURN, IDC_APPLY},
      {"Enter on another push button", [&] { SetFocus(Item(IDOK)); }, VK_RETURN, IDOK},
      {"Escape", [&] { SetFocus(Item(IDC_VALUE)); }, VK_ESCAPE, IDCANCEL},
      {"Enter with the default disabled",
       [&] {
         EnableWindow(Item(IDC_APPLY), FALSE);
         SetFocus(Item(IDC_VALUE));
       },
       VK_RETURN, 0},
      {"Enter after DM_SETDEFID",
       [&] {
         EnableWindow(Item(IDC_APPLY), TRUE);
         SendMessageW(dlg_, DM_SETDEFID, IDOK, 0);
         SetFocus(Item(IDC_VALUE));
       },
       VK_RETURN, IDOK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    ui::test::Pump();
    Log().events.clear();
    DialogKey(c.key);
    std::vector<int> commands;
    for (const auto& e : Log().events)
      if (e.msg == WM_COMMAND && e.code == BN_CLICKED) commands.push_back(e.id);
    if (c.expect)
      EXPECT_EQ(commands, std::vector<int>{c.expect});
    else
      EXPECT_TRUE(commands.empty());
  }
}

// The colour at a client point of a control, in the rendered dialog.
COLORREF PixelAt(const QImage& image, HWND dlg, HWND ctl, int x, int y) {
  RECT wr;
  GetWindowRect(dlg, &wr);
  POINT p{x, y};
  ClientToScreen(ctl, &p);
  return RGB(qRed(image.pixel(p.x - wr.left, p.y - wr.top)), qGreen(image.pixel(p.x - wr.left, p.y - wr.top)),
             qBlue(image.pixel(p.x - wr.left, p.y - wr.top)));
}

TEST_F(TemplateDialogs, TheDialogProceduresColourBrushesPaintTheControls) {
  ASSERT_TRUE(Open(L"demo_controls_basic"));
  Log().brush = CreateSolidBrush(kDialogBrushColour);
  struct Case {
    int id;
    UINT msg;
    int x, y;  // a background point; negative counts from the right or bottom of the client area
  };
  const Case cases[] = {
      {1001, WM_CTLCOLOREDIT, -3, -3},  {1000, WM_CTLCOLORSTATIC, -1, 6}, {1011, WM_CTLCOLORLISTBOX, 3, -4},
      {1007, WM_CTLCOLORSTATIC, -2, 7}, {IDCANCEL, WM_CTLCOLORBTN, 4, 4},
  };
  Log().events.clear();
  QImage image = gdi::RenderWindow(dlg_);
  ASSERT_FALSE(image.isNull());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_TRUE(Log().Has(c.msg, c.id, c.msg));
    RECT rc;
    GetClientRect(Item(c.id), &rc);
    const int x = c.x < 0 ? rc.right + c.x : c.x, y = c.y < 0 ? rc.bottom + c.y : c.y;
    EXPECT_EQ(PixelAt(image, dlg_, Item(c.id), x, y), kDialogBrushColour);
  }
  // A read-only edit asks for the static colours instead.
  SendMessageW(Item(1001), EM_SETREADONLY, TRUE, 0);
  Log().events.clear();
  image = gdi::RenderWindow(dlg_);
  EXPECT_TRUE(Log().Has(WM_CTLCOLORSTATIC, 1001, WM_CTLCOLORSTATIC));
  EXPECT_FALSE(Log().Has(WM_CTLCOLOREDIT, 1001, WM_CTLCOLOREDIT));
  RECT rc;
  GetClientRect(Item(1001), &rc);
  EXPECT_EQ(PixelAt(image, dlg_, Item(1001), rc.right - 3, rc.bottom - 3), kDialogBrushColour);
}

// The up-down joined to its edit: it takes the edit's height and right end (the edit narrowed
// by its width less the shared frame), continues the edit's sunken frame around its arrows, shows
// its value in the edit, and the arrows, the arrow keys in the edit and the wheel over the edit
// all change that value.
TEST_F(TemplateDialogs, TheUpDownJoinsItsEditAndEveryInputChangesTheValueShownThere) {
  ASSERT_TRUE(Open(L"demo_controls_basic"));
  HWND edit = Item(1003), spin = Item(1004);
  SendMessageW(spin, UDM_SETRANGE32, 0, 500);
  SendMessageW(spin, UDM_SETPOS32, 0, 250);
  EXPECT_EQ(Text(edit), L"250");
  RECT e, u;
  GetWindowRect(edit, &e);
  GetWindowRect(spin, &u);
  EXPECT_EQ(u.top, e.top);
  EXPECT_EQ(u.bottom, e.bottom);
  EXPECT_EQ(u.right, e.right + (u.right - u.left) - 2) << "the spin ends the field";
  // The frame: the edit's sunken top edge runs on along the spin's top row and closes on its
  // right, where a spin of its own would show a raised box.
  const QImage image = gdi::RenderWindow(dlg_);
  ASSERT_FALSE(image.isNull());
  RECT frame;
  GetWindowRect(dlg_, &frame);
  auto at = [&](int x, int y) {
    const QRgb p = image.pixel(x - frame.left, y - frame.top);
    return RGB(qRed(p), qGreen(p), qBlue(p));
  };
  EXPECT_EQ(at(u.left + 3, u.top), at(e.left + 5, e.top)) << "the sunken top edge continues";
  EXPECT_EQ(at(u.right - 1, u.top + 3), GetSysColor(COLOR_BTNHIGHLIGHT)) << "the edge closes on the right";

  using ui::test::Input;
  struct Case {
    const char* what;
    std::function<void()> act;
    const wchar_t* shown;
  };
  const Case cases[] = {
      {"the up arrow", [&] { Input::Click(Input::At(spin, (u.right - u.left) / 2, 3)); }, L"251"},
      {"the down arrow", [&] { Input::Click(Input::At(spin, (u.right - u.left) / 2, u.bottom - u.top - 3)); }, L"250"},
      {"Up in the edit",
       [&] {
         SetFocus(edit);
         Input::Key(VK_UP);
       },
       L"251"},
      {"Down in the edit", [&] { Input::Key(VK_DOWN); }, L"250"},
      {"the wheel over the edit", [&] { Input::Wheel(Input::At(edit, 5, 5), 2 * WHEEL_DELTA); }, L"252"},
  };
  for (const Case& c : cases) {
    ui::test::Advance(1000);  // no double click, no repeat
    c.act();
    ui::test::Pump();
    EXPECT_EQ(Text(edit), c.shown) << c.what;
  }
}

// Tabbing into a check list box with nothing selected shows the focus frame on its first item,
// and Space then toggles that item's check; an empty one frames its first row.
TEST_F(TemplateDialogs, TabbingIntoACheckListShowsItsFocusAndSpaceTogglesTheFramedItem) {
  ASSERT_TRUE(Open(L"demo_controls_basic"));
  HWND checks = Item(1012);
  struct Case {
    const char* what;
    std::vector<const wchar_t*> items;
  };
  for (const Case& c : {Case{"with items", {L"Inlet", L"Outlet", L"Wall"}}, Case{"empty", {}}}) {
    SCOPED_TRACE(c.what);
    SendMessageW(checks, LB_RESETCONTENT, 0, 0);
    for (const wchar_t* s : c.items) SendMessageW(checks, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SetFocus(Item(1011));
    ui::test::Pump();
    const QImage without = gdi::RenderWindow(checks);
    DialogKey(VK_TAB);
    ui::test::Pump();
    ASSERT_EQ(GetFocus(), checks);
    const QImage with = gdi::RenderWindow(checks);
    ASSERT_FALSE(with.isNull());
    // The frame runs along the first row's top edge (the check box sits inside the row).
    RECT first{0, 0, 0, 0};
    if (!c.items.empty()) SendMessageW(checks, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    RECT window, client;
    GetWindowRect(checks, &window);
    GetClientRect(checks, &client);
    POINT origin{0, 0};
    ClientToScreen(checks, &origin);
    const int dx = origin.x - window.left, y = origin.y - window.top + first.top;
    int changed = 0;
    for (int x = dx; x < dx + client.right; ++x)
      if (with.pixel(x, y) != without.pixel(x, y)) ++changed;
    EXPECT_GT(changed, client.right / 4) << "the focus frame is drawn on the first row";
    if (!c.items.empty()) {
      EXPECT_EQ(SendMessageW(checks, CLB_GETCHECK, 0, 0), 0);
      DialogKey(VK_SPACE);
      EXPECT_EQ(SendMessageW(checks, CLB_GETCHECK, 0, 0), 1) << "Space toggles the framed item";
    }
  }
}

// The demo dialog with content in every control, written as a picture for people to look at.
TEST_F(TemplateDialogs, DemoDialogRendersToPng) {
  ASSERT_TRUE(Open(L"demo_controls_basic"));
  for (const wchar_t* s : {L"Inlet", L"Outlet", L"Wall", L"Symmetry"})
    SendMessageW(Item(1011), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessageW(Item(1011), LB_SETCURSEL, 1, 0);
  for (const wchar_t* s : {L"Pressure", L"Velocity", L"Temperature"})
    SendMessageW(Item(1012), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessageW(Item(1012), CLB_SETCHECKSTYLE, BS_AUTO3STATE, 0);
  SendMessageW(Item(1012), CLB_SETCHECK, 0, BST_CHECKED);
  SendMessageW(Item(1012), CLB_SETCHECK, 2, BST_INDETERMINATE);
  for (const wchar_t* s : {L"Segregated", L"Coupled"})
    SendMessageW(Item(1006), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessageW(Item(1006), CB_SETCURSEL, 1, 0);
  SendMessageW(Item(1007), BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(Item(1008), BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(Item(1004), UDM_SETRANGE32, 1, 10000);
  SendMessageW(Item(1004), UDM_SETPOS32, 0, 250);
  HWND notes = Item(1013);
  SetWindowTextW(notes, L"Residuals fell below 1e-5.\r\nWarning: 3 cells skewed.");
  CHARRANGE warn{27, 35};
  SendMessageW(notes, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&warn));
  CHARFORMATW cf;
  cf.dwMask = CFM_COLOR | CFM_BOLD;
  cf.dwEffects = CFE_BOLD;
  cf.crTextColor = RGB(192, 0, 0);
  SendMessageW(notes, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  SendMessageW(notes, EM_SETSEL, 0, 0);
  SendMessageW(Item(1016), PBM_SETPOS, 60, 0);
  ui::test::Pump();

  const std::string file = (Folder() / "demo_controls_basic.png").string();  // this test's own folder
  ASSERT_TRUE(present::SaveWindowPng(dlg_, file));
  QImage image(QString::fromStdString(file));
  ASSERT_FALSE(image.isNull());
  RECT wr;
  GetWindowRect(dlg_, &wr);
  EXPECT_EQ(image.width(), wr.right - wr.left);
  // Fills only: the icon's opaque blue, the background through its transparent corner, the
  // progress bar's filled and empty parts.
  EXPECT_EQ(PixelAt(image, dlg_, Item(1014), 16, 6), RGB(0, 120, 215));
  EXPECT_EQ(PixelAt(image, dlg_, Item(1014), 0, 0), GetSysColor(COLOR_BTNFACE));
  RECT bar;
  GetClientRect(Item(1016), &bar);
  EXPECT_EQ(PixelAt(image, dlg_, Item(1016), bar.right / 4, bar.bottom / 2), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_NE(PixelAt(image, dlg_, Item(1016), bar.right * 9 / 10, bar.bottom / 2),
            GetSysColor(COLOR_HIGHLIGHT));
}

// Images a static loads from its template text are its own: they go with the dialog.
TEST_F(TemplateDialogs, ClosingTheDialogReleasesTheImagesItsStaticsLoaded) {
  const std::size_t before = gdi::ObjectCount();
  ASSERT_TRUE(Open(L"demo_controls_basic"));
  EXPECT_GT(gdi::ObjectCount(), before);
  DestroyWindow(dlg_);
  dlg_ = nullptr;
  ui::test::Pump();
  EXPECT_EQ(gdi::ObjectCount(), before);
  // Missing or unreadable icons give nothing to draw, and drawing nothing fails cleanly.
  EXPECT_EQ(LoadIconW(GetModuleHandleW(nullptr), L"NO_SUCH_ICON"), nullptr);
  EXPECT_EQ(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_DEFAULT_BUTTON)), nullptr);
  HDC dc = GetDC(parent_);
  EXPECT_FALSE(DrawIconEx(dc, 0, 0, nullptr, 0, 0, 0, nullptr, DI_NORMAL));
  ReleaseDC(parent_, dc);
}

// A message box on the desktop shows the sign of its kind beside its text: the box's icon
// control holds an icon for a warning, and a box without a kind has none.
TEST_F(TemplateDialogs, MessageBoxesShowTheSignOfTheirKind) {
  auto previous = platform::winapi::SetModalDriver(platform::winapi::InteractiveDriver());
  static bool signed_box = false, looked = false;
  signed_box = looked = false;
  RegisterClass(L"BoxOwner", [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_APP + 7) {
      // Inside the box's loop: look at the box, then answer it.
      HWND box = FindWindowExW(nullptr, nullptr, L"#32770", L"Export");
      if (box) {
        looked = true;
        HWND sign = GetDlgItem(box, 0x14);
        signed_box = sign && SendMessageW(sign, STM_GETICON, 0, 0) != 0;
        const int answer = GetDlgItem(box, IDOK) ? IDOK : IDYES;
        SendMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, answer)));
      }
      return 0;
    }
    return DefWindowProcW(h, m, w, l);
  });
  HWND owner = CreateWindowExW(0, L"BoxOwner", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                               nullptr, nullptr, nullptr);
  struct Case {
    UINT style;
    bool sign;
  };
  for (const Case& c : {Case{MB_OK | MB_ICONWARNING, true}, Case{MB_YESNO | MB_ICONQUESTION, true},
                        Case{MB_OK | MB_ICONERROR, true}, Case{MB_OK, false}}) {
    looked = signed_box = false;
    PostMessageW(owner, WM_APP + 7, 0, 0);
    MessageBoxW(owner, L"The folder is not writable.", L"Export", c.style);
    EXPECT_TRUE(looked) << c.style;
    EXPECT_EQ(signed_box, c.sign) << c.style;
  }
  DestroyWindow(owner);
  platform::winapi::SetModalDriver(previous);
}

// The file chooser on the desktop shows where it looks (the folder, the folders above it), the
// file types of the filter, and the files of the chosen type; the type chosen comes back.
TEST_F(TemplateDialogs, TheFileChooserShowsWhereItLooksAndItsFileTypes) {
  namespace fs = std::filesystem;
  const fs::path dir = Folder() / "runs";
  fs::create_directories(dir / "old");
  for (const char* name : {"inlet.csv", "outlet.csv", "notes.txt"}) std::ofstream(dir / name) << "x";
  auto previous = platform::winapi::SetModalDriver(platform::winapi::InteractiveDriver());
  static std::wstring look_in, shown_types;
  static int files_before = 0, files_after = 0;
  look_in.clear();
  shown_types.clear();
  files_before = files_after = 0;
  RegisterClass(L"ChooserOwner", [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_APP + 8) {
      HWND box = FindWindowExW(nullptr, nullptr, L"#32770", L"Open a table");
      if (!box) return 0;
      wchar_t text[512] = {};
      GetWindowTextW(GetDlgItem(box, 106), text, 512);
      look_in = text;
      HWND types = GetDlgItem(box, 107);
      for (int i = 0; i < static_cast<int>(SendMessageW(types, CB_GETCOUNT, 0, 0)); ++i) {
        SendMessageW(types, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        shown_types += std::wstring(text) + L";";
      }
      HWND list = GetDlgItem(box, 101);
      files_before = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
      // The second type: the text files.
      SendMessageW(types, CB_SETCURSEL, 1, 0);
      SendMessageW(box, WM_COMMAND, MAKEWPARAM(107, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
      files_after = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
      SetDlgItemTextW(box, 100, L"notes.txt");
      SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      return 0;
    }
    return DefWindowProcW(h, m, w, l);
  });
  HWND owner = CreateWindowExW(0, L"ChooserOwner", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                               nullptr, nullptr, nullptr, nullptr);
  wchar_t file[1024] = L"";
  const std::wstring initial = dir.wstring();
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = L"Tables (*.csv)\0*.csv\0Notes (*.txt)\0*.txt\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = 1024;
  ofn.lpstrInitialDir = initial.c_str();
  ofn.lpstrTitle = L"Open a table";
  PostMessageW(owner, WM_APP + 8, 0, 0);
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(look_in, initial) << "it shows the folder it looks in";
  EXPECT_EQ(shown_types, L"Tables (*.csv);Notes (*.txt);");
  EXPECT_EQ(files_before, 3) << "the folder and the two tables";
  EXPECT_EQ(files_after, 2) << "the folder and the notes";
  EXPECT_EQ(fs::path(file), dir / "notes.txt");
  EXPECT_EQ(ofn.nFilterIndex, 2u) << "the type chosen comes back";
  DestroyWindow(owner);
  platform::winapi::SetModalDriver(previous);
}

}  // namespace
}  // namespace comctl_test
