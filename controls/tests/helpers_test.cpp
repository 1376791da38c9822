// The module's shared services: the keyboard-input registry and its hook, the mouse-move relay
// and the UI colour mode.
#include "platform/testgroup/product_functions_stub.h"
#include <vector>

#include "platform/core/product_functions.h"
#include "controls/controls.h"
#include "controls/hooked_window.h"
#include "controls/relay.h"
#include "controls/window_helpers.h"
#include "platform/uitest/uitest.h"

namespace {

// Adds one window class and a window factory to the desktop fixture. The colour-mode tests of this
// file use plain TEST instead, as they need no window.
class Helpers : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    RegisterClass(L"HelpersTestWindow", &DefWindowProcW);
  }
  // Without a parent the result is an overlapped top-level window, with one a child placed in the
  // parent's client area. The caller destroys it; destroying a parent takes its children along, so
  // the relay test ends with one DestroyWindow.
  HWND Make(HWND parent, int x, int y, int w, int h) {
    return CreateWindowExW(0, L"HelpersTestWindow", L"",
                           (parent ? WS_CHILD : WS_OVERLAPPEDWINDOW) | WS_VISIBLE, x, y, w, h, parent,
                           nullptr, nullptr, nullptr);
  }
};

TEST_F(Helpers, AWindowRegisteredTwiceIsKeptOnceAndOneUnregistrationRemovesTheHook) {
  HWND w = Make(nullptr, 0, 0, 100, 100);
  EXPECT_FALSE(widgora::KeyboardInputHookInstalled());
  // Both registrations hand out a token, yet there is one entry behind them: resetting first
  // already removes the window and the hook, and second.reset() later finds the entry gone.
  auto first = widgora::RegisterKeyboardInputWindow(w);
  auto second = widgora::RegisterKeyboardInputWindow(w);
  EXPECT_TRUE(widgora::IsKeyboardInputWindow(w));
  EXPECT_TRUE(widgora::KeyboardInputHookInstalled());
  first.reset();
  EXPECT_FALSE(widgora::IsKeyboardInputWindow(w));
  EXPECT_FALSE(widgora::KeyboardInputHookInstalled());
  second.reset();
  DestroyWindow(w);
}

TEST_F(Helpers, TheMenuLoopFlagFollowsTheMenusMessages) {
  HWND w = Make(nullptr, 0, 0, 100, 100);
  auto reg = widgora::RegisterKeyboardInputWindow(w);
  SendMessageW(w, WM_ENTERIDLE, MSGF_MENU, 0);
  EXPECT_TRUE(widgora::IsInMenuLoop());
  // 0xFFFF in the high-level flags position with a null menu handle is how Windows reports a
  // closed menu, and that clears the flag.
  SendMessageW(w, WM_MENUSELECT, MAKEWPARAM(0xFFFF, 0), 0);
  EXPECT_FALSE(widgora::IsInMenuLoop());
  SendMessageW(w, WM_ENTERIDLE, 0, 0);  // not a menu
  EXPECT_FALSE(widgora::IsInMenuLoop());
  reg.reset();
  DestroyWindow(w);
}

struct CountingDialog : widgora::RelayDialog {
  int moves = 0;
  void RelayMouseMessage(const MSG&) override { ++moves; }
};

TEST_F(Helpers, MouseMovesReachADialogOverItsChildrenButNotItsGrandchildren) {
  HWND top = Make(nullptr, 0, 0, 400, 300);
  HWND dialog = Make(top, 0, 0, 300, 200);
  HWND child = Make(dialog, 10, 10, 100, 100);
  HWND grandchild = Make(child, 10, 10, 40, 40);
  CountingDialog d;
  ASSERT_TRUE(widgora::InstallRelayHook());
  widgora::RegisterRelayDialog(dialog, &d);
  struct Case {
    HWND over;
    // The counts are running totals, so the grandchild's unchanged 2 means that its move was not
    // relayed.
    int moves;
  } cases[] = {{dialog, 1}, {child, 2}, {grandchild, 2}};
  for (const Case& c : cases) {
    RECT r{};
    GetWindowRect(c.over, &r);
    // Three pixels in from the bottom right corner lies on the window itself. The child spans 10
    // to 110 in the 300 x 200 dialog, so (297, 197) is bare dialog; the grandchild ends at 50 in
    // the child, so (97, 97) is bare child.
    ui::test::Input::Move(POINT{r.right - 3, r.bottom - 3});
    EXPECT_EQ(d.moves, c.moves);
  }
  widgora::UnregisterRelayDialog(dialog);
  widgora::RemoveRelayHook();
  DestroyWindow(top);
}

TEST(ColorMode, AskedUntilThePlatformAnswers) {
  static const int answers[] = {8, 8, 3, 5};
  static int asked = 0;
  asked = 0;
  // The lambda captures nothing, hence the static array and counter. 8 counts as no answer and is
  // asked again, twice here; the 3 is kept, so the final 5 is not reached and asked stops at 3.
  widgora::internal::SetUIColorModeSource([] { return answers[std::min(asked++, 3)]; });
  EXPECT_EQ(widgora::GetUIColorMode(), 8);
  EXPECT_EQ(widgora::GetUIColorMode(), 8);
  EXPECT_EQ(widgora::GetUIColorMode(), 3);
  EXPECT_EQ(widgora::GetUIColorMode(), 3) << "kept";
  EXPECT_EQ(asked, 3);
  widgora::internal::SetUIColorModeSource(nullptr);
}

// The mode is the product-dependent functions' answer: none installed or no answer is 8,
// asked again next time.
TEST(ColorMode, ComesFromTheProductDependentFunctions) {
  struct Functions : public tarnwell_test::ProductFunctionsStub {
    bool GetProductVariant(int& variant) override {
      ++asked;
      if (!answers) return false;
      variant = 3;
      return true;
    }
    int asked = 0;
    bool answers = false;
  } functions;
  widgora::internal::SetUIColorModeSource(nullptr);
  auto* old = platform::core::SetProductDependentFunctionsInterface(nullptr);
  EXPECT_EQ(widgora::GetUIColorMode(), 8) << "no functions";
  platform::core::SetProductDependentFunctionsInterface(&functions);
  EXPECT_EQ(widgora::GetUIColorMode(), 8) << "no answer";
  functions.answers = true;
  EXPECT_EQ(widgora::GetUIColorMode(), 3);
  EXPECT_EQ(widgora::GetUIColorMode(), 3);
  // One refused and one answered call make 2: with no functions installed nothing could count, and
  // the last read comes from the kept answer.
  EXPECT_EQ(functions.asked, 2) << "kept once answered";
  platform::core::SetProductDependentFunctionsInterface(old);
  widgora::internal::SetUIColorModeSource(nullptr);  // forgets the kept answer
}

}  // namespace

namespace {

// Claims key presses and lets other messages pass.
struct Swallower final : widgora::CHookedWindowBase<WH_GETMESSAGE> {
  int seen = 0;
  void OnHookedMessage(HWND, UINT msg, WPARAM, LPARAM, bool& handled) override {
    if (msg != WM_KEYDOWN) return;
    ++seen;
    handled = true;
  }
};

int g_window_keys = 0;
LRESULT CALLBACK KeyCountingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_KEYDOWN) ++g_window_keys;
  return DefWindowProcW(h, msg, wp, lp);
}

TEST_F(Helpers, AKeySwallowedByAHookedWindowNeverReachesTheWindow) {
  RegisterClass(L"HelpersKeyWindow", &KeyCountingProc);
  HWND w = CreateWindowExW(0, L"HelpersKeyWindow", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100,
                           nullptr, nullptr, nullptr, nullptr);
  HWND other = Make(nullptr, 200, 0, 100, 100);
  g_window_keys = 0;
  {
    Swallower s;
    // Set before the hook goes in, so that w's messages alone are offered.
    s.window_filter = w;
    ASSERT_TRUE(s.InstallHook());
    SetFocus(w);
    ui::test::Input::Key('A');
    EXPECT_EQ(s.seen, 1);
    EXPECT_EQ(g_window_keys, 0) << "swallowed";
    SetFocus(other);
    ui::test::Input::Key('B');
    EXPECT_EQ(s.seen, 1) << "another window's keys are not offered";
  }
  EXPECT_FALSE(widgora::CHookedWindowBase<WH_GETMESSAGE>::HookInstalled())
      << "the last object removes the hook";
  SetFocus(w);
  ui::test::Input::Key('C');
  // Counts 'C' alone: 'A' was swallowed, and 'B' went to a window whose procedure does not count.
  EXPECT_EQ(g_window_keys, 1);
  DestroyWindow(w);
  DestroyWindow(other);
}

}  // namespace
