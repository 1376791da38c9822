// The dialog manager, menus and the three modal drivers: scripted answers, unscripted modals
// failing at once, modal loops whose owner disappears, and the chooser entry points.
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>

#include "platform/com/com.h"
#include "platform/uitest/uitest.h"
#include "platform/winapi/module.h"
#include "platform/winapi/tests/test_support.h"
#include "platform_winapi_modal_tests_res.h"

using namespace wintest;
using ::testing::ElementsAre;
using ui::test::Modal;

namespace {

class Modals : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    ResetRecorder();
    owner_ = Popup(100, 100, 400, 300);
    ui::test::Pump();
    Log().clear();
  }
  void TearDown() override {
    if (IsWindow(owner_)) DestroyWindow(owner_);
    Desktop::TearDown();
  }
  HWND owner_ = nullptr;
};

std::wstring g_value;
INT_PTR CALLBACK SettingsProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) {
    SetDlgItemTextW(dlg, IDC_VALUE, L"initial");
    return TRUE;
  }
  if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    wchar_t buf[64];
    GetDlgItemTextW(dlg, IDC_VALUE, buf, 64);
    g_value = buf;
    EndDialog(dlg, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

TEST_F(Modals, ScriptedDialogGetsTheLiveDialogAndItsLayout) {
  g_value.clear();
  bool owner_disabled = false;
  Modal().ExpectDialog(IDD_SETTINGS).Do([&](ui::test::DialogDriver& d) {
    owner_disabled = !IsWindowEnabled(owner_);
    EXPECT_EQ(d.Text(IDC_VALUE), L"initial");  // after WM_INITDIALOG
    RECT c;
    GetClientRect(d.hwnd(), &c);
    EXPECT_EQ(c.right, 279);
    EXPECT_EQ(c.bottom, 146);
    EXPECT_TRUE(GetWindowLongPtrW(d.hwnd(), GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);  // DS_MODALFRAME
    RECT r;
    GetWindowRect(d.Item(IDC_VALUE), &r);
    POINT o{0, 0};
    ClientToScreen(d.hwnd(), &o);
    EXPECT_EQ(r.left - o.x, 10);
    EXPECT_EQ(r.top - o.y, 11);
    EXPECT_EQ(r.right - r.left, 150);
    EXPECT_EQ(r.bottom - r.top, 23);  // edges are mapped, not the size: 34 - 11
    EXPECT_EQ(GetFocus(), d.Item(IDC_VALUE));  // the first tab stop
    d.SetText(IDC_VALUE, L"5");
    d.Click(IDOK);
  });
  EXPECT_EQ(DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SETTINGS), owner_, SettingsProc, 0), IDOK);
  EXPECT_TRUE(owner_disabled);
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_EQ(g_value, L"5");
  ASSERT_EQ(Modal().Records().size(), 1u);
  EXPECT_EQ(Modal().Records()[0].text, L"Settings");
}

TEST_F(Modals, UnscriptedModalsFailAtOnceWithoutBlocking) {
  EXPECT_NONFATAL_FAILURE(
      EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_SETTINGS), owner_, SettingsProc, 0), IDCANCEL),
      "unscripted dialog");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(MessageBoxW(owner_, L"Overwrite?", L"Save", MB_YESNO), IDCANCEL),
                          "unscripted message box");
  HMENU m = CreatePopupMenu();
  AppendMenuW(m, MF_STRING, 1, L"One");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 0, 0, 0, owner_, nullptr), 0),
                          "unscripted popup menu");
  DestroyMenu(m);
  EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(Modals, DialogWhoseOwnerIsDestroyedInsideTheRunIsSafe) {
  Modal().ExpectDialog(IDD_SETTINGS).Do([&](ui::test::DialogDriver& d) {
    HWND dlg = d.hwnd();
    DestroyWindow(owner_);  // takes its owned dialog with it
    EXPECT_FALSE(IsWindow(dlg));
  });
  DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_SETTINGS), owner_, SettingsProc, 0);
  EXPECT_FALSE(IsWindow(owner_));
}

TEST_F(Modals, InteractiveLoopEndsOnEndDialogAndWhenTheOwnerGoes) {
  auto previous = platform::winapi::SetModalDriver(platform::winapi::InteractiveDriver());
  // A thread timer ends the first run by IDOK from inside the loop.
  UINT_PTR t = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND dlg = FindWindowExW(nullptr, nullptr, L"#32770", L"Settings");
    SendMessageW(dlg, WM_COMMAND, IDOK, 0);
  });
  (void)t;
  // The virtual clock only moves when told: move it from inside the loop with a post.
  PostMessageW(owner_, WM_USER + 50, 0, 0);
  Handlers()[WM_USER + 50] = [](HWND h, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
    Sleep(60);                      // the timer is now due
    PostMessageW(h, WM_NULL, 0, 0);  // wake the loop
    return 0;
  };
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_SETTINGS), owner_, SettingsProc, 0), IDOK);
  // The second run loses its owner in the middle of the loop.
  Handlers()[WM_USER + 51] = [](HWND h, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
    DestroyWindow(h);
    return 0;
  };
  PostMessageW(owner_, WM_USER + 51, 0, 0);
  DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_SETTINGS), owner_, SettingsProc, 0);
  EXPECT_FALSE(IsWindow(owner_));
  platform::winapi::SetModalDriver(previous);
}

// A template in memory runs as a modal dialog the same way; the driver sees its caption and
// no template id.
TEST_F(Modals, TemplateInMemoryRunsModally) {
  platform::resources::DialogTemplate t;
  t.caption = L"Made in memory";
  t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
  t.cx = 120;
  t.cy = 40;
  platform::resources::ControlTemplate edit;
  edit.id = IDC_VALUE;
  edit.cls = L"Recorder";
  edit.x = edit.y = 5;
  edit.cx = 100;
  edit.cy = 12;
  edit.style = WS_VISIBLE | WS_TABSTOP;
  t.controls.push_back(edit);
  g_value.clear();
  bool owner_disabled = false;
  Modal().ExpectDialog(L"Made in memory").Do([&](ui::test::DialogDriver& d) {
    owner_disabled = !IsWindowEnabled(owner_);
    EXPECT_EQ(d.Text(IDC_VALUE), L"initial");
    d.SetText(IDC_VALUE, L"typed");
    d.Click(IDOK);
  });
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t, owner_, SettingsProc, 0), IDOK);
  EXPECT_TRUE(owner_disabled);
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_EQ(g_value, L"typed");
  ASSERT_FALSE(Modal().Records().empty());
  EXPECT_EQ(Modal().Records().back().flags, 0u);
}

TEST_F(Modals, HeadlessDriverGivesDefaults) {
  auto previous = platform::winapi::SetModalDriver(platform::winapi::HeadlessDriver());
  EXPECT_EQ(MessageBoxW(nullptr, L"Continue?", L"Run", MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, L"Done", L"Run", MB_OK), IDOK);
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_SETTINGS), owner_, SettingsProc, 0), IDCANCEL);
  HMENU m = CreatePopupMenu();
  AppendMenuW(m, MF_STRING, 1, L"One");
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 0, 0, 0, owner_, nullptr), 0);
  DestroyMenu(m);
  platform::winapi::SetModalDriver(previous);
}

TEST_F(Modals, MessageBoxIsRecordedAndAnswered) {
  Modal().ExpectMessageBox(L"changes").Answer(IDNO);
  wchar_t text[64];
  LoadStringW(nullptr, 61, text, 64);
  EXPECT_EQ(MessageBoxW(owner_, text, L"Study", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
  ASSERT_EQ(Modal().Records().size(), 1u);
  EXPECT_EQ(Modal().Records()[0].caption, L"Study");
  EXPECT_EQ(Modal().Records()[0].flags, MB_YESNOCANCEL | MB_ICONQUESTION);
}

std::vector<std::pair<UINT, WPARAM>>* g_cwp = nullptr;
HHOOK g_hook = nullptr;
LRESULT CALLBACK Watch(int code, WPARAM wp, LPARAM lp) {
  auto* c = reinterpret_cast<CWPSTRUCT*>(lp);
  if (g_cwp && (c->message == WM_ENTERIDLE || c->message == WM_MENUSELECT)) g_cwp->emplace_back(c->message, c->wParam);
  return CallNextHookEx(g_hook, code, wp, lp);
}

TEST_F(Modals, MenuLoopMessagesAndReturnCommand) {
  HMENU bar = LoadMenuW(nullptr, MAKEINTRESOURCEW(IDM_CONTEXT));
  ASSERT_TRUE(bar);
  HMENU popup = GetSubMenu(bar, 0);
  ASSERT_TRUE(popup);
  EXPECT_EQ(GetMenuItemCount(popup), 4);
  EXPECT_EQ(GetMenuState(popup, 5045, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  std::vector<std::pair<UINT, WPARAM>> seen;
  g_cwp = &seen;
  g_hook = SetWindowsHookExW(WH_CALLWNDPROC, Watch, nullptr, GetCurrentThreadId());
  bool during_ran = false;
  Modal().ExpectMenu().During([&] { during_ran = true; }).Choose(5044);
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, 10, 10, 0, owner_, nullptr), 5044);
  UnhookWindowsHookEx(g_hook);
  g_cwp = nullptr;
  EXPECT_TRUE(during_ran);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[seen.size() - 2], (std::pair<UINT, WPARAM>{WM_ENTERIDLE, MSGF_MENU}));
  EXPECT_EQ(seen.back(), (std::pair<UINT, WPARAM>{WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF)}));
  std::vector<UINT> loop;
  for (UINT m : Messages(owner_))
    if (m == WM_ENTERMENULOOP || m == WM_INITMENUPOPUP || m == WM_ENTERIDLE || m == WM_EXITMENULOOP) loop.push_back(m);
  EXPECT_THAT(loop, ElementsAre(WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_ENTERIDLE, WM_EXITMENULOOP));
  ui::test::Pump();
  EXPECT_THAT(Messages(owner_), ::testing::Not(::testing::Contains(WM_COMMAND)));  // TPM_RETURNCMD: no command
  const auto& items = Modal().Records().back().items;
  ASSERT_EQ(items.size(), 4u);
  EXPECT_TRUE(items[1].grayed);
  EXPECT_TRUE(items[2].separator);
  EXPECT_TRUE(items[3].checked);

  Log().clear();
  Modal().ExpectMenu().ChooseText(L"Details");
  EXPECT_TRUE(TrackPopupMenu(popup, 0, 10, 10, 0, owner_, nullptr));
  ui::test::Pump();
  bool command = false;
  for (auto& l : Log()) command = command || (l.msg == WM_COMMAND && LOWORD(l.wp) == 5046);
  EXPECT_TRUE(command);  // without TPM_RETURNCMD the choice is posted
  Modal().ExpectMenu().Dismiss();
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, owner_, nullptr), 0);
  DestroyMenu(bar);
}

TEST_F(Modals, FileAndColourChoosersAnswerAsScripted) {
  wchar_t file[260] = L"results.csv";
  OPENFILENAMEW ofn;
  ofn.hwndOwner = owner_;
  ofn.lpstrFilter = L"Text (*.txt)\0*.txt\0Values (*.csv)\0*.csv\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = 260;
  ofn.Flags = OFN_OVERWRITEPROMPT;
  Modal().ExpectSaveFile().Answer(L"/data/out.csv", 2);
  ASSERT_TRUE(GetSaveFileNameW(&ofn));
  EXPECT_STREQ(file, L"/data/out.csv");
  EXPECT_EQ(ofn.nFilterIndex, 2u);
  EXPECT_EQ(Modal().Records().back().caption, L"Text (*.txt)|*.txt|Values (*.csv)|*.csv|");
  Modal().ExpectOpenFile().Cancel();
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  CHOOSECOLORW cc;
  cc.rgbResult = 0x0000FF;
  Modal().ExpectColor().AnswerColor(0x00C0FF);
  ASSERT_TRUE(ChooseColorW(&cc));
  EXPECT_EQ(cc.rgbResult, 0x00C0FFu);
  wchar_t name[260];
  BROWSEINFOW bi;
  bi.hwndOwner = owner_;
  bi.pszDisplayName = name;
  bi.lpszTitle = L"Results folder";
  Modal().ExpectFolder().Answer(L"/data/results");
  PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
  ASSERT_TRUE(pidl);
  wchar_t path[260];
  ASSERT_TRUE(SHGetPathFromIDListW(pidl, path));
  EXPECT_STREQ(path, L"/data/results");
  EXPECT_STREQ(name, L"results");
  CoTaskMemFree(pidl);
  Modal().ExpectFolder().Cancel();
  EXPECT_EQ(SHBrowseForFolderW(&bi), nullptr);
  EXPECT_EQ(Modal().Records().back().text, L"Results folder");
}

TEST_F(Modals, ModelessDialogNavigatesWithTabEnterAndEscape) {
  HWND dlg = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_SETTINGS), owner_, SettingsProc, 0);
  ASSERT_TRUE(dlg);
  ShowWindow(dlg, SW_SHOW);
  SetFocus(GetDlgItem(dlg, IDC_VALUE));
  auto key = [&](UINT vk) {
    platform::winapi::InjectKey(vk, true);
    platform::winapi::InjectKey(vk, false);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
      if (!IsDialogMessageW(dlg, &m)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
  };
  key(VK_TAB);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 1002));
  key(VK_TAB);  // the label without WS_TABSTOP is skipped
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDOK));
  platform::winapi::InjectKey(VK_SHIFT, true);
  key(VK_TAB);
  platform::winapi::InjectKey(VK_SHIFT, false);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 1002));
  SetDlgItemTextW(dlg, IDC_VALUE, L"typed");
  key(VK_RETURN);
  INT_PTR result = 0;
  EXPECT_TRUE(platform::winapi::DialogEnded(dlg, &result));
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(g_value, L"typed");
  EXPECT_EQ(SendMessageW(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
  DestroyWindow(dlg);
}

TEST_F(Modals, DialogWithAnUnknownControlClassFailsCleanly) {
  platform::resources::DialogTemplate t;
  t.caption = L"Broken";
  t.style = WS_POPUP;
  t.cx = 100;
  t.cy = 50;
  platform::resources::ControlTemplate c;
  c.id = 5;
  c.cls = L"NoSuchClass";
  c.cx = 10;
  c.cy = 10;
  t.controls.push_back(c);
  EXPECT_EQ(platform::winapi::CreateDialogFromTemplate(nullptr, t, owner_, nullptr, 0), nullptr);
  EXPECT_EQ(FindWindowExW(nullptr, nullptr, L"#32770", L"Broken"), nullptr);
  EXPECT_EQ(LoadMenuW(nullptr, MAKEINTRESOURCEW(999)), nullptr);
  EXPECT_EQ(CreateDialogParamW(nullptr, MAKEINTRESOURCEW(999), owner_, SettingsProc, 0), nullptr);
}

// A button stand-in that keeps its check state, as BM_SETCHECK/BM_GETCHECK do.
LRESULT CALLBACK CheckProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == 0x00F1) return SetWindowLongPtrW(h, GWLP_USERDATA, static_cast<LONG_PTR>(wp)), 0;
  if (msg == 0x00F0) return GetWindowLongPtrW(h, GWLP_USERDATA);
  return DefWindowProcW(h, msg, wp, lp);
}

TEST_F(Modals, NoFailCreateKeepsTheDialogWithoutTheControlsNoClassMakes) {
  WNDCLASSEXW wc;
  wc.lpfnWndProc = CheckProc;
  wc.lpszClassName = L"CheckKeeper";
  RegisterClassExW(&wc);
  platform::resources::DialogTemplate t;
  t.caption = L"Partial";
  t.style = WS_POPUP | DS_NOFAILCREATE;
  t.cx = 100;
  t.cy = 80;
  const std::pair<int, const wchar_t*> controls[] = {
      {10, L"CheckKeeper"}, {11, L"NoSuchClass"}, {12, L"CheckKeeper"}, {13, L"CheckKeeper"}};
  for (auto [id, cls] : controls) {
    platform::resources::ControlTemplate c;
    c.id = id;
    c.cls = cls;
    c.y = (id - 10) * 12;
    c.cx = 50;
    c.cy = 10;
    c.style = WS_VISIBLE;
    t.controls.push_back(c);
  }
  HWND dlg = platform::winapi::CreateDialogFromTemplate(nullptr, t, owner_, nullptr, 0);
  ASSERT_NE(dlg, nullptr);
  EXPECT_NE(GetDlgItem(dlg, 10), nullptr);
  EXPECT_EQ(GetDlgItem(dlg, 11), nullptr);
  EXPECT_NE(GetDlgItem(dlg, 13), nullptr);  // the controls after the missing one are made too
  // The button helpers go through BM_SETCHECK/BM_GETCHECK; ids without a control are skipped.
  EXPECT_TRUE(CheckDlgButton(dlg, 10, 1));
  EXPECT_FALSE(CheckDlgButton(dlg, 11, 1));
  EXPECT_EQ(IsDlgButtonChecked(dlg, 10), 1u);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 11), 0u);
  EXPECT_EQ(SendDlgItemMessageW(dlg, 11, 0x00F0, 0, 0), 0);
  struct Case {
    int check;
    BOOL result;
    UINT expect[3];  // ids 10, 12, 13
  };
  const Case cases[] = {
      {12, TRUE, {0, 1, 0}}, {13, TRUE, {0, 0, 1}}, {10, TRUE, {1, 0, 0}}, {11, FALSE, {0, 0, 0}}};
  for (const auto& c : cases) {
    EXPECT_EQ(CheckRadioButton(dlg, 10, 13, c.check), c.result) << c.check;
    EXPECT_EQ(IsDlgButtonChecked(dlg, 10), c.expect[0]) << c.check;
    EXPECT_EQ(IsDlgButtonChecked(dlg, 12), c.expect[1]) << c.check;
    EXPECT_EQ(IsDlgButtonChecked(dlg, 13), c.expect[2]) << c.check;
  }
  DestroyWindow(dlg);
  UnregisterClassW(L"CheckKeeper", nullptr);
}

}  // namespace

namespace {

// A dialog of recorder controls whose WM_GETDLGCODE answers say what each one is.
class Navigation : public Modals {
 protected:
  enum : int { kRadioA = 11, kRadioB = 12, kRadioC = 13, kLabel = 20, kEdit = 21, kApply = 30, kLoad = 31 };
  void SetUp() override {
    Modals::SetUp();
    platform::resources::DialogTemplate t;
    t.caption = L"Navigation";
    t.style = WS_POPUP | WS_CAPTION;
    t.cx = 200;
    t.cy = 120;
    auto add = [&](int id, const wchar_t* text, DWORD style, int y) {
      platform::resources::ControlTemplate c;
      c.id = id;
      c.cls = L"Recorder";
      c.text = text;
      c.x = 5;
      c.y = y;
      c.cx = 80;
      c.cy = 10;
      c.style = WS_CHILD | WS_VISIBLE | style;
      t.controls.push_back(c);
    };
    add(kRadioA, L"Laminar", WS_GROUP | WS_TABSTOP, 5);
    add(kRadioB, L"Transitional", WS_DISABLED, 17);
    add(kRadioC, L"Turbulent", 0, 29);
    add(kLabel, L"&Name:", WS_GROUP, 41);
    add(kEdit, L"", WS_TABSTOP, 53);
    add(kApply, L"&Apply", WS_GROUP | WS_TABSTOP, 65);
    add(kLoad, L"Save && &Load", WS_TABSTOP, 77);
    dlg_ = platform::winapi::CreateDialogFromTemplate(nullptr, t, owner_, nullptr, 0);
    ASSERT_TRUE(dlg_);
    ShowWindow(dlg_, SW_SHOW);
    Handlers()[WM_GETDLGCODE] = [](HWND h, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
      switch (GetDlgCtrlID(h)) {
        case kRadioA:
        case kRadioB:
        case kRadioC: return DLGC_RADIOBUTTON | DLGC_BUTTON;
        case kLabel: return DLGC_STATIC;
        case kEdit: return DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
        case kApply:
        case kLoad: return DLGC_UNDEFPUSHBUTTON | DLGC_BUTTON;
        default: return 0;
      }
    };
    ui::test::Pump();
    Log().clear();
  }
  void Press(UINT vk, bool alt = false) {
    if (alt) platform::winapi::InjectKey(VK_MENU, true);
    platform::winapi::InjectKey(vk, true);
    platform::winapi::InjectKey(vk, false);
    if (alt) platform::winapi::InjectKey(VK_MENU, false);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
      if (!IsDialogMessageW(dlg_, &m)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
  }
  int Focused() const { return GetDlgCtrlID(GetFocus()); }
  bool Got(int id, UINT msg) const {
    for (auto& l : Log())
      if (l.hwnd == GetDlgItem(dlg_, id) && l.msg == msg) return true;
    return false;
  }
  HWND dlg_ = nullptr;
};

constexpr UINT kBmClick = 0x00F5, kEmSetSel = 0x00B1;

TEST_F(Navigation, ArrowsMoveWithinTheGroupSkippingDisabledAndClickRadios) {
  SetFocus(GetDlgItem(dlg_, kRadioA));
  struct Step {
    UINT vk;
    int focus;
  };
  // The group is A, B (disabled), C; the label starts the next group.
  for (Step s : {Step{VK_DOWN, kRadioC}, Step{VK_DOWN, kRadioA}, Step{VK_UP, kRadioC}, Step{VK_LEFT, kRadioA},
                 Step{VK_RIGHT, kRadioC}}) {
    Log().clear();
    Press(s.vk);
    EXPECT_EQ(Focused(), s.focus) << "key " << s.vk;
    EXPECT_TRUE(Got(s.focus, kBmClick)) << "an unchecked radio reached by arrow is clicked";
  }
  // The edit wants its arrows: they stay there.
  SetFocus(GetDlgItem(dlg_, kEdit));
  Press(VK_DOWN);
  EXPECT_EQ(Focused(), kEdit);
  EXPECT_TRUE(Got(kEdit, WM_KEYDOWN));
  DestroyWindow(dlg_);
}

TEST_F(Navigation, MnemonicsFocusLabelledControlsAndClickButtons) {
  SetFocus(GetDlgItem(dlg_, kRadioA));
  Press('N', true);  // Alt+N: the label hands the focus to the edit after it
  EXPECT_EQ(Focused(), kEdit);
  EXPECT_TRUE(Got(kEdit, kEmSetSel));
  Log().clear();
  Press('A');  // the edit wants characters: a bare letter is typed, not a mnemonic
  EXPECT_EQ(Focused(), kEdit);
  EXPECT_TRUE(Got(kEdit, WM_CHAR));
  SetFocus(GetDlgItem(dlg_, kRadioA));
  Log().clear();
  Press('A');  // a radio wants no characters: the bare letter is the "&Apply" mnemonic
  EXPECT_EQ(Focused(), kApply);
  EXPECT_TRUE(Got(kApply, kBmClick));
  Log().clear();
  Press('L', true);  // "Save && &Load": the doubled ampersand is a literal
  EXPECT_EQ(Focused(), kLoad);
  EXPECT_TRUE(Got(kLoad, kBmClick));
  Log().clear();
  Press('S', true);  // no control has "&S"
  EXPECT_EQ(Focused(), kLoad);
  EXPECT_FALSE(Got(kLoad, kBmClick));
  DestroyWindow(dlg_);
}

TEST_F(Navigation, EnterClicksTheFocusedPushButtonElseTheDefault) {
  std::vector<int> commands;
  // No dialog procedure: the owner-less commands are seen through the dialog's WM_COMMAND hook.
  auto hook = platform::winapi::InstallHook(WH_CALLWNDPROC, [&](int, WPARAM, LPARAM lp) -> LRESULT {
    auto* c = reinterpret_cast<CWPSTRUCT*>(lp);
    if (c->hwnd == dlg_ && c->message == WM_COMMAND) commands.push_back(LOWORD(c->wParam));
    return 0;
  });
  SetFocus(GetDlgItem(dlg_, kApply));
  Press(VK_RETURN);
  SetFocus(GetDlgItem(dlg_, kEdit));
  Press(VK_RETURN);
  EXPECT_THAT(commands, ElementsAre(kApply, IDOK));
  hook.reset();
  DestroyWindow(dlg_);
}

}  // namespace
