// The interactive driver's own windows, worked by the mouse and keys from inside their modal
// loops: the message box, the popup-menu window, and the file, colour and folder choosers.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/comctl/tests/basic_support.h"
#include "platform/gdi/gdi.h"
#include "platform/winapi/modal.h"

using namespace comctl_test;
using ui::test::Input;

namespace {

// Runs `fn` from inside the next modal loop: a message posted now is taken by that loop once
// its window is up.
class InsideLoop {
 public:
  explicit InsideLoop(std::function<void()> fn) : fn_(std::move(fn)) {
    static const bool registered = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_USER) {
          (*reinterpret_cast<std::function<void()>*>(lp))();
          return 0;
        }
        return DefWindowProcW(h, m, wp, lp);
      };
      wc.lpszClassName = L"InsideLoop";
      return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    h_ = CreateWindowExW(0, L"InsideLoop", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    PostMessageW(h_, WM_USER, 0, reinterpret_cast<LPARAM>(&fn_));
  }
  ~InsideLoop() { DestroyWindow(h_); }

 private:
  std::function<void()> fn_;
  HWND h_ = nullptr;
};

// A key pressed for the running modal loop to take (a pump here would hand it to the focus
// window directly, past the loop's own key handling).
void Press(UINT vk) {
  platform::winapi::InjectKey(vk, true);
  platform::winapi::InjectKey(vk, false);
}

// A click for the running modal loop to take, as Press is a key.
void ClickForLoop(POINT p) {
  platform::winapi::InjectMouse(WM_MOUSEMOVE, p);
  platform::winapi::InjectMouse(WM_LBUTTONDOWN, p);
  platform::winapi::InjectMouse(WM_LBUTTONUP, p);
}

class Interactive : public Controls {
 protected:
  void SetUp() override {
    Controls::SetUp();
    previous_ = platform::winapi::SetModalDriver(platform::winapi::InteractiveDriver());
  }
  void TearDown() override {
    platform::winapi::SetModalDriver(previous_);
    Controls::TearDown();
  }
  static POINT Centre(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  std::shared_ptr<platform::winapi::IModalDriver> previous_;
};

TEST_F(Interactive, MessageBoxIsAWindowWithItsButtons) {
  std::wstring seen_text;
  int buttons = 0;
  InsideLoop act([&] {
    HWND box = ui::test::FindTopLevel(L"#32770", L"Save changes");
    ASSERT_NE(box, nullptr);
    seen_text = Text(ui::test::FindByClass(box, L"Static"));
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) buttons += IsWindowVisible(c) ? 1 : 0;
    Input::Click(Centre(ui::test::FindByClass(box, L"Button", L"&No")));
  });
  EXPECT_EQ(MessageBoxW(parent_, L"The study has changed.", L"Save changes", MB_YESNOCANCEL), IDNO);
  EXPECT_EQ(seen_text, L"The study has changed.");
  EXPECT_EQ(buttons, 4);  // the text and three buttons
  EXPECT_TRUE(IsWindowEnabled(parent_));
  EXPECT_EQ(ui::test::FindTopLevel(L"#32770"), nullptr);
  // Escape answers Cancel where there is one, and the access key its button.
  InsideLoop escape([] { Press(VK_ESCAPE); });
  EXPECT_EQ(MessageBoxW(parent_, L"Go on?", L"Question", MB_OKCANCEL), IDCANCEL);
  InsideLoop key([] { Press('Y'); });
  EXPECT_EQ(MessageBoxW(parent_, L"Go on?", L"Question", MB_YESNO), IDYES);
}

TEST_F(Interactive, PopupMenuWindowTakesClicksKeysAndSubmenus) {
  HMENU menu = CreatePopupMenu();
  HMENU more = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 11, L"&Copy");
  AppendMenuW(menu, MF_STRING | MF_GRAYED, 12, L"&Paste");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(more), L"&More");
  AppendMenuW(more, MF_STRING, 21, L"&Details");
  POINT at = At(parent_, 20, 20);
  // A click on an item chooses it; on a greyed one nothing happens.
  InsideLoop click([&] {
    HWND popup = ui::test::FindTopLevel(L"#32768");
    ASSERT_NE(popup, nullptr);
    RECT r;
    GetWindowRect(popup, &r);
    ClickForLoop({r.left + 20, r.top + 2 + 20 + 10});  // "Paste": greyed
    ClickForLoop({r.left + 20, r.top + 2 + 10});       // "Copy"
  });
  EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD, at.x, at.y, parent_, nullptr), 11);
  EXPECT_EQ(ui::test::FindTopLevel(L"#32768"), nullptr);
  // Keys: down to the submenu (greyed items count, separators do not), right into it, Enter.
  std::unique_ptr<InsideLoop> inner;
  InsideLoop keys([&] {
    Press(VK_DOWN);
    Press(VK_DOWN);
    Press(VK_DOWN);
    Press(VK_RIGHT);
    inner = std::make_unique<InsideLoop>([] {  // taken by the submenu's loop
      Press(VK_DOWN);
      Press(VK_RETURN);
    });
  });
  EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD, at.x, at.y, parent_, nullptr), 21);
  // A press outside dismisses the menu.
  InsideLoop away([&] { ClickForLoop(At(parent_, 300, 250)); });
  EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD, at.x, at.y, parent_, nullptr), 0);
  DestroyMenu(menu);
}

TEST_F(Interactive, ChoosersAreWindowsOfOurOwn) {
  const auto dir = Folder();
  std::filesystem::create_directories(dir / "runs");
  std::ofstream(dir / "flow.csv") << "1\n";
  std::ofstream(dir / "notes.txt") << "x\n";
  // The file chooser lists folders and the files of the filter; a double click picks a file.
  std::vector<std::wstring> listed;
  InsideLoop pick([&] {
    HWND box = ui::test::FindTopLevel(L"#32770", L"Open");
    ASSERT_NE(box, nullptr);
    HWND list = ui::test::FindByClass(box, L"ListBox");
    const int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      wchar_t item[64];
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
      listed.emplace_back(item);
    }
    RECT r;
    SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    Input::DoubleClick(Input::At(list, r.left + 5, (r.top + r.bottom) / 2));
  });
  wchar_t file[260] = L"";
  const std::wstring initial = dir.wstring();
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = parent_;
  ofn.lpstrFilter = L"Tables\0*.csv\0All files\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = 260;
  ofn.lpstrInitialDir = initial.c_str();
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_THAT(listed, ::testing::ElementsAre(L"runs/", L"flow.csv"));
  EXPECT_EQ(std::filesystem::path(file), dir / "flow.csv");
  // The colour chooser takes three numbers.
  InsideLoop colour([&] {
    HWND box = ui::test::FindTopLevel(L"#32770", L"Colour");
    ASSERT_NE(box, nullptr);
    SetDlgItemTextW(box, 102, L"10");
    SetDlgItemTextW(box, 103, L"20");
    SetDlgItemTextW(box, 104, L"30");
    Input::Click(Centre(GetDlgItem(box, IDOK)));
  });
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = parent_;
  ASSERT_TRUE(ChooseColorW(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(10, 20, 30));
  // Cancel gives nothing back.
  InsideLoop cancel([&] { Press(VK_ESCAPE); });
  BROWSEINFOW bi{};
  bi.hwndOwner = parent_;
  EXPECT_EQ(SHBrowseForFolderW(&bi), nullptr);
}

// A check box of the save chooser: shown with its first state under the list, clicked by the
// user, and its new state handed back with the path; a cancelled chooser leaves it as it was.
TEST_F(Interactive, SaveChooserCheckBoxReturnsTheUsersState) {
  const auto dir = Folder();
  std::ofstream(dir / "old.csv") << "1\n";
  platform::winapi::FileCheckBox boxes[] = {{1, L"Hidden columns too", true}, {2, L"Open afterwards", false}};
  bool shownFirst = false;
  InsideLoop save([&] {
    HWND box = ui::test::FindTopLevel(L"#32770", L"Save As");
    ASSERT_NE(box, nullptr);
    HWND first = ui::test::FindByClass(box, L"Button", L"Hidden columns too");
    HWND second = ui::test::FindByClass(box, L"Button", L"Open afterwards");
    ASSERT_TRUE(first && second);
    shownFirst = static_cast<WPARAM>(SendMessageW(first, BM_GETCHECK, 0, 0)) == BST_CHECKED;
    RECT ok{}, check{};
    GetWindowRect(GetDlgItem(box, IDOK), &ok);
    GetWindowRect(second, &check);
    EXPECT_LE(check.bottom, ok.top) << "the buttons sit below the boxes";
    Input::Click(Centre(first));
    Input::Click(Centre(second));
    SetDlgItemTextW(box, 100, L"new.csv");
    Input::Click(Centre(GetDlgItem(box, IDOK)));
  });
  wchar_t file[260] = L"";
  const std::wstring initial = dir.wstring();
  OPENFILENAMEW ofn{};
  ofn.hwndOwner = parent_;
  ofn.lpstrFilter = L"Tables\0*.csv\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = 260;
  ofn.lpstrInitialDir = initial.c_str();
  ofn.lpCheckBoxes = boxes;
  ofn.nCheckBoxes = 2;
  ASSERT_TRUE(GetSaveFileNameW(&ofn));
  EXPECT_TRUE(shownFirst);
  EXPECT_EQ(std::filesystem::path(file), dir / "new.csv");
  EXPECT_FALSE(boxes[0].checked);
  EXPECT_TRUE(boxes[1].checked);
  InsideLoop cancel([&] { Press(VK_ESCAPE); });
  ASSERT_FALSE(GetSaveFileNameW(&ofn));
  EXPECT_FALSE(boxes[0].checked);
  EXPECT_TRUE(boxes[1].checked);
}

}  // namespace
