// The popup-menu window worked by the mouse from inside its own loop: resting on an item opens
// its submenu after the menu show delay, resting on another item closes it again, and a click on
// the menu a submenu came from is that menu's. Each step runs when the loop tells its owner it is
// idle, so the loop itself takes the input and the timers of the virtual clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/runtime/clock.h"
#include "platform/uitest/uitest.h"
#include "platform/winapi/modal.h"

namespace {

using Step = std::function<void(HWND idle_popup)>;

std::vector<Step>* g_steps = nullptr;
std::size_t g_next = 0;

LRESULT CALLBACK OwnerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ENTERIDLE && wp == MSGF_MENU && lp != 0 && g_steps) {
    bool ran = false;
    if (g_next < g_steps->size() && !::testing::Test::HasFatalFailure()) {
      (*g_steps)[g_next++](reinterpret_cast<HWND>(lp));
      ran = true;
    }
    if (!ran || ::testing::Test::HasFatalFailure()) {
      // The script is over, or stopped, and the menu still up: close it, so that the test ends.
      platform::winapi::InjectKey(VK_ESCAPE, true);
      platform::winapi::InjectKey(VK_ESCAPE, false);
    }
    return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

// Every popup-menu window on screen.
std::vector<HWND> Popups() {
  std::vector<HWND> out;
  wchar_t cls[16];
  for (HWND t : platform::winapi::TopLevelWindows())
    if (IsWindowVisible(t) && GetClassNameW(t, cls, 16) && std::wstring(cls) == L"#32768") out.push_back(t);
  return out;
}

// Lets ms of virtual time pass without running the queue, so that the menu loop takes the
// timers; the mouse stirs where it is, so that the loop wakes and goes idle again even when no
// timer is due.
void LetTimePass(int ms) {
  auto clock = platform::runtime::ProcessClock();
  ASSERT_TRUE(clock->is_virtual());
  static_cast<platform::runtime::VirtualClock&>(*clock).advance(std::chrono::milliseconds(ms));
  POINT at;
  GetCursorPos(&at);
  platform::winapi::InjectMouse(WM_MOUSEMOVE, at);
}

void MoveTo(POINT p) { platform::winapi::InjectMouse(WM_MOUSEMOVE, p); }

void ClickAt(POINT p) {
  platform::winapi::InjectMouse(WM_MOUSEMOVE, p);
  platform::winapi::InjectMouse(WM_LBUTTONDOWN, p);
  platform::winapi::InjectMouse(WM_LBUTTONUP, p);
}

// The middle of a menu's item row, by its top in client coordinates (items are 20 high,
// separators 8, below a margin of 2).
POINT Row(HWND popup, int top) {
  POINT p{30, top + 10};
  ClientToScreen(popup, &p);
  return p;
}

class MenuWindow : public ui::test::Desktop {
 protected:
  // The menu: Copy, Paste (greyed), a separator, More ▸ (Details, Deeper ▸ Leaf), Tools ▸ Options.
  static constexpr int kCopy = 2, kPaste = 22, kSeparator = 36, kMore = 50, kTools = 70, kFirst = 2;
  static constexpr UINT kCopyId = 11, kDetailsId = 21, kOptionsId = 31;

  void SetUp() override {
    Desktop::SetUp();
    gdi::EnsureGuiApp();
    previous_ = platform::winapi::SetModalDriver(platform::winapi::InteractiveDriver());
    RegisterClass(L"MenuOwner", OwnerProc);
    owner_ = CreateWindowExW(0, L"MenuOwner", L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400, 300, nullptr,
                             nullptr, nullptr, nullptr);
    menu_ = CreatePopupMenu();
    more_ = CreatePopupMenu();
    tools_ = CreatePopupMenu();
    AppendMenuW(menu_, MF_STRING, kCopyId, L"&Copy");
    AppendMenuW(menu_, MF_STRING | MF_GRAYED, 12, L"&Paste");
    AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(more_), L"&More");
    AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(tools_), L"&Tools");
    AppendMenuW(more_, MF_STRING, kDetailsId, L"&Details");
    deeper_ = CreatePopupMenu();
    AppendMenuW(more_, MF_POPUP, reinterpret_cast<UINT_PTR>(deeper_), L"D&eeper");
    AppendMenuW(deeper_, MF_STRING, 41, L"&Leaf");
    AppendMenuW(tools_, MF_STRING, kOptionsId, L"&Options");
  }
  void TearDown() override {
    g_steps = nullptr;
    DestroyMenu(menu_);
    DestroyWindow(owner_);
    platform::winapi::SetModalDriver(previous_);
    Desktop::TearDown();
  }

  // Runs the menu with the steps taken one per idle moment of its loop; the chosen id.
  UINT Track(std::vector<Step> steps) {
    g_steps = &steps;
    g_next = 0;
    const UINT chosen =
        static_cast<UINT>(TrackPopupMenuEx(menu_, TPM_RETURNCMD, 60, 60, owner_, nullptr));
    EXPECT_EQ(g_next, steps.size()) << "the menu closed before its script was done";
    g_steps = nullptr;
    EXPECT_TRUE(Popups().empty());
    return chosen;
  }

  // The one submenu on screen when it stands beside `row` of the menu `root`, or null.
  static HWND SubmenuBeside(HWND root, int row) {
    const auto all = Popups();
    if (all.size() != 2) return nullptr;
    HWND sub = all[0] == root ? all[1] : all[0];
    POINT item{0, row};
    ClientToScreen(root, &item);
    RECT r;
    GetWindowRect(sub, &r);
    return r.top == item.y - 2 ? sub : nullptr;
  }

  std::shared_ptr<platform::winapi::IModalDriver> previous_;
  HWND owner_ = nullptr;
  HMENU menu_ = nullptr, more_ = nullptr, tools_ = nullptr, deeper_ = nullptr;
};

TEST_F(MenuWindow, RestingOnAnItemOpensItsSubmenuAfterTheShowDelay) {
  HWND root = nullptr;
  const UINT chosen = Track({
      [&](HWND idle) {
        root = idle;
        MoveTo(Row(root, kMore));
      },
      [&](HWND idle) {
        EXPECT_EQ(idle, root);
        EXPECT_EQ(Popups().size(), 1u) << "the submenu opened on the move alone";
        LetTimePass(399);
      },
      [&](HWND) {
        EXPECT_EQ(Popups().size(), 1u) << "the submenu opened before the delay";
        LetTimePass(1);
      },
      [&](HWND idle) {
        HWND sub = SubmenuBeside(root, kMore);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(idle, sub);  // the submenu's own loop runs now
        ClickAt(Row(sub, kFirst));
      },
  });
  EXPECT_EQ(chosen, kDetailsId);
}

TEST_F(MenuWindow, MovingOnBeforeTheDelayOpensNothing) {
  HWND root = nullptr;
  const UINT chosen = Track({
      [&](HWND idle) {
        root = idle;
        MoveTo(Row(root, kMore));
      },
      [&](HWND) {
        LetTimePass(300);
        MoveTo(Row(root, kCopy));
      },
      [&](HWND) { LetTimePass(1000); },
      [&](HWND idle) {
        EXPECT_EQ(idle, root);
        EXPECT_EQ(Popups().size(), 1u);
        // A greyed item and a separator open nothing either.
        MoveTo(Row(root, kPaste));
        MoveTo(Row(root, kSeparator));
      },
      [&](HWND) { LetTimePass(1000); },
      [&](HWND) {
        EXPECT_EQ(Popups().size(), 1u);
        ClickAt(Row(root, kCopy));
      },
  });
  EXPECT_EQ(chosen, kCopyId);
}

TEST_F(MenuWindow, RestingOnASiblingClosesTheSubmenuAndOpensThatOne) {
  HWND root = nullptr;
  const UINT chosen = Track({
      [&](HWND idle) {
        root = idle;
        MoveTo(Row(root, kMore));
      },
      [&](HWND) { LetTimePass(400); },
      [&](HWND) {
        ASSERT_NE(SubmenuBeside(root, kMore), nullptr);
        MoveTo(Row(root, kTools));
      },
      [&](HWND) {
        EXPECT_NE(SubmenuBeside(root, kMore), nullptr) << "the submenu closed before the delay";
        LetTimePass(200);
        // Back on the item the submenu is of, before the delay: it stays.
        MoveTo(Row(root, kMore));
      },
      [&](HWND) { LetTimePass(1000); },
      [&](HWND) {
        EXPECT_NE(SubmenuBeside(root, kMore), nullptr) << "the submenu closed with the mouse back on its item";
        MoveTo(Row(root, kTools));
      },
      [&](HWND) { LetTimePass(400); },
      [&](HWND idle) {
        HWND sub = SubmenuBeside(root, kTools);
        ASSERT_NE(sub, nullptr) << "the sibling's submenu is not the one open";
        EXPECT_EQ(idle, sub);
        ClickAt(Row(sub, kFirst));
      },
  });
  EXPECT_EQ(chosen, kOptionsId);
}

TEST_F(MenuWindow, BackOnTheItemASubmenuCameFromClosesOnlyTheSubmenusBeyondIt) {
  HWND root = nullptr, more = nullptr;
  const UINT chosen = Track({
      [&](HWND idle) {
        root = idle;
        MoveTo(Row(root, kMore));
      },
      [&](HWND) { LetTimePass(400); },
      [&](HWND idle) {
        more = SubmenuBeside(root, kMore);
        ASSERT_NE(more, nullptr);
        EXPECT_EQ(idle, more);
        MoveTo(Row(more, kFirst + 20));  // Deeper
      },
      [&](HWND) { LetTimePass(400); },
      [&](HWND) {
        EXPECT_EQ(Popups().size(), 3u);
        MoveTo(Row(root, kMore));
      },
      [&](HWND) { LetTimePass(400); },
      [&](HWND idle) {
        // The submenu of More is the one it was, and nothing beyond it is open.
        EXPECT_EQ(SubmenuBeside(root, kMore), more);
        EXPECT_EQ(idle, more);
        ClickAt(Row(more, kFirst));
      },
  });
  EXPECT_EQ(chosen, kDetailsId);
}

TEST_F(MenuWindow, RestingOnAPlainItemClosesTheSubmenu) {
  HWND root = nullptr;
  const UINT chosen = Track({
      [&](HWND idle) {
        root = idle;
        MoveTo(Row(root, kMore));
      },
      [&](HWND) { LetTimePass(400); },
      [&](HWND) {
        ASSERT_NE(SubmenuBeside(root, kMore), nullptr);
        MoveTo(Row(root, kCopy));
      },
      [&](HWND) { LetTimePass(400); },
      [&](HWND idle) {
        EXPECT_EQ(idle, root);
        EXPECT_EQ(Popups().size(), 1u);
        platform::winapi::InjectKey(VK_RETURN, true);  // Copy is the hot item now
        platform::winapi::InjectKey(VK_RETURN, false);
      },
  });
  EXPECT_EQ(chosen, kCopyId);
}

TEST_F(MenuWindow, AClickOnTheMenuASubmenuCameFromIsThatMenus) {
  HWND root = nullptr;
  const UINT chosen = Track({
      [&](HWND idle) {
        root = idle;
        MoveTo(Row(root, kMore));
      },
      [&](HWND) { LetTimePass(400); },
      [&](HWND) {
        ASSERT_NE(SubmenuBeside(root, kMore), nullptr);
        MoveTo(Row(root, kCopy));
        platform::winapi::InjectMouse(WM_LBUTTONDOWN, Row(root, kCopy));
      },
      [&](HWND idle) {
        // The press closed the submenu and left the menu it came from up, for the release.
        EXPECT_EQ(idle, root);
        EXPECT_EQ(Popups().size(), 1u);
        platform::winapi::InjectMouse(WM_LBUTTONUP, Row(root, kCopy));
      },
  });
  EXPECT_EQ(chosen, kCopyId);
}

// Keys as the menu loop takes them: a press and its release.
void Press(UINT key) {
  platform::winapi::InjectKey(key, true);
  platform::winapi::InjectKey(key, false);
}

// A window with a menu bar: File (New), Edit (Undo, More ▸ Deep), a plain item Go, Help (greyed),
// View (Zoom). The menus that open from it are followed by Left and Right.
class MenuBar : public MenuWindow {
 protected:
  static constexpr UINT kNewId = 51, kUndoId = 61, kDeepId = 71, kGoId = 81, kZoomId = 91;
  static constexpr int kFile = 0, kEdit = 1, kView = 4;

  void SetUp() override {
    MenuWindow::SetUp();
    bar_ = CreateMenu();
    HMENU file = CreatePopupMenu(), edit = CreatePopupMenu(), more = CreatePopupMenu(), help = CreatePopupMenu(),
          view = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, kNewId, L"&New");
    AppendMenuW(edit, MF_STRING, kUndoId, L"&Undo");
    AppendMenuW(edit, MF_POPUP, reinterpret_cast<UINT_PTR>(more), L"&More");
    AppendMenuW(more, MF_STRING, kDeepId, L"&Deep");
    AppendMenuW(help, MF_STRING, 99, L"&About");
    AppendMenuW(view, MF_STRING, kZoomId, L"&Zoom");
    AppendMenuW(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    AppendMenuW(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), L"&Edit");
    AppendMenuW(bar_, MF_STRING, kGoId, L"&Go");
    AppendMenuW(bar_, MF_POPUP | MF_GRAYED, reinterpret_cast<UINT_PTR>(help), L"&Help");
    AppendMenuW(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&View");
    ASSERT_TRUE(SetMenu(owner_, bar_));
  }

  // Opens bar item `index` as a click on it does and runs the steps; the command the owner is sent.
  UINT TrackBar(int index, std::vector<Step> steps) {
    g_steps = &steps;
    g_next = 0;
    platform::winapi::TrackMenuBar(owner_, index);
    EXPECT_EQ(g_next, steps.size()) << "the menus closed before the script was done";
    g_steps = nullptr;
    EXPECT_TRUE(Popups().empty());
    EXPECT_EQ(platform::winapi::MenuBarPressedItem(owner_), -1);
    MSG m;
    UINT command = 0;
    while (PeekMessageW(&m, owner_, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
      EXPECT_EQ(command, 0u) << "more than one command";
      command = LOWORD(m.wParam);
    }
    return command;
  }

  // True when the one menu on screen is `popup`, dropped below bar item `index`, shown pressed.
  ::testing::AssertionResult OpenBelow(HWND popup, int index) {
    const auto all = Popups();
    if (all.size() != 1 || all[0] != popup)
      return ::testing::AssertionFailure() << all.size() << " menus on screen";
    if (platform::winapi::MenuBarPressedItem(owner_) != index)
      return ::testing::AssertionFailure() << "bar item " << platform::winapi::MenuBarPressedItem(owner_)
                                           << " is pressed, not " << index;
    RECT wr, pr;
    GetWindowRect(owner_, &wr);
    GetWindowRect(popup, &pr);
    const RECT item = platform::winapi::MenuBarItemRects(owner_)[static_cast<std::size_t>(index)];
    if (pr.left != wr.left + item.left || pr.top != wr.top + item.bottom)
      return ::testing::AssertionFailure() << "the menu stands at " << pr.left << "," << pr.top;
    return ::testing::AssertionSuccess();
  }

  HMENU bar_ = nullptr;
};

TEST_F(MenuBar, LeftAndRightGoOnToTheNeighbouringMenusOfTheBarRoundItsEnds) {
  const UINT command = TrackBar(kFile, {
      [&](HWND idle) {
        EXPECT_TRUE(OpenBelow(idle, kFile));
        Press(VK_RIGHT);  // New has no submenu
      },
      [&](HWND idle) {
        EXPECT_TRUE(OpenBelow(idle, kEdit));
        Press(VK_RIGHT);  // nothing hot
      },
      [&](HWND idle) {
        EXPECT_TRUE(OpenBelow(idle, kView)) << "the plain item and the greyed menu are passed over";
        Press(VK_RIGHT);
      },
      [&](HWND idle) {
        EXPECT_TRUE(OpenBelow(idle, kFile)) << "Right on the last menu goes round to the first";
        Press(VK_LEFT);
      },
      [&](HWND idle) {
        EXPECT_TRUE(OpenBelow(idle, kView)) << "Left on the first menu goes round to the last";
        Press(VK_LEFT);
      },
      [&](HWND idle) {
        EXPECT_TRUE(OpenBelow(idle, kEdit));
        Press(VK_DOWN);
        Press(VK_DOWN);  // More
      },
      [&](HWND idle) {
        EXPECT_TRUE(OpenBelow(idle, kEdit));
        Press(VK_RIGHT);
      },
      [&](HWND) {
        EXPECT_EQ(Popups().size(), 2u) << "Right on an item with a submenu opens it";
        EXPECT_EQ(platform::winapi::MenuBarPressedItem(owner_), kEdit);
        Press(VK_LEFT);
      },
      [&](HWND idle) {
        EXPECT_TRUE(OpenBelow(idle, kEdit)) << "Left in a submenu closes it back to its menu";
        Press(VK_RIGHT);  // More is still the hot item
      },
      [&](HWND) {
        ASSERT_EQ(Popups().size(), 2u);
        Press(VK_DOWN);   // Deep
        Press(VK_RIGHT);  // no submenu there: the bar's next menu, every menu between closed
      },
      [&](HWND idle) {
        EXPECT_TRUE(OpenBelow(idle, kView));
        Press(VK_DOWN);
        Press(VK_RETURN);
      },
  });
  EXPECT_EQ(command, kZoomId) << "the choice in a menu reached by the keys is the owner's command";
}

TEST_F(MenuBar, EscapeInAMenuReachedByTheKeysClosesItWithoutACommand) {
  const UINT command = TrackBar(kEdit, {
      [&](HWND) { Press(VK_LEFT); },
      [&](HWND idle) {
        EXPECT_TRUE(OpenBelow(idle, kFile));
        Press(VK_ESCAPE);
      },
  });
  EXPECT_EQ(command, 0u);
}

// A person who holds Right down goes round the bar for as long as the key repeats: every menu
// opened on the way runs at one depth of the stack, not one deeper for each.
TEST_F(MenuBar, HoldingRightGoesRoundTheBarAtOneDepthOfTheStack) {
  constexpr int kCrossings = 20000;
  std::vector<std::uintptr_t> depth;
  std::vector<Step> steps;
  for (int i = 0; i < kCrossings; ++i)
    steps.push_back([&depth](HWND) {
      int here = 0;
      depth.push_back(reinterpret_cast<std::uintptr_t>(&here));
      Press(VK_RIGHT);
    });
  steps.push_back([&](HWND idle) {
    // File, Edit and View in turn, from File: 20000 = 3 × 6666 + 2 crossings land on View.
    EXPECT_TRUE(OpenBelow(idle, kView));
    Press(VK_DOWN);
    Press(VK_RETURN);
  });
  EXPECT_EQ(TrackBar(kFile, steps), kZoomId);
  ASSERT_EQ(depth.size(), static_cast<std::size_t>(kCrossings));
  // The first menu runs where the bar opened it; every later one runs one level in, all alike.
  for (std::size_t i = 2; i < depth.size(); ++i)
    if (depth[i] != depth[1]) FAIL() << "crossing " << i << " ran " << static_cast<long long>(depth[1] - depth[i])
                                     << " bytes deeper than the first crossing";
}

TEST_F(MenuWindow, LeftAndRightOnAMenuOfNoBarMoveNowhere) {
  HWND root = nullptr;
  const UINT chosen = Track({
      [&](HWND idle) {
        root = idle;
        Press(VK_DOWN);  // Copy
        Press(VK_RIGHT);
        Press(VK_LEFT);
      },
      [&](HWND idle) {
        EXPECT_EQ(idle, root);
        EXPECT_EQ(Popups().size(), 1u) << "the menu closed";
        Press(VK_RETURN);
      },
  });
  EXPECT_EQ(chosen, kCopyId);
}

}  // namespace
