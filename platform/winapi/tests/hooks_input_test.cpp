// Thread hooks, subclassing and synthesised input: what WH_GETMESSAGE, WH_KEYBOARD and
// WH_CALLWNDPROC see and may change, the hook chain order, double clicks on the clock and
// input over disabled windows.
#include <gmock/gmock.h>

#include "platform/uitest/uitest.h"
#include "platform/winapi/iwinapi.h"
#include "platform/winapi/tests/test_support.h"

using namespace wintest;
using ::testing::ElementsAre;

namespace {

// Drives the window layer with injected keys, mouse events and messages, and checks what hooks,
// subclasses and window procedures make of them. The fixture gives each test one focused popup and
// an empty log. Most tests then inject input, drain the queue with Loop, and read either the
// messages Loop returns or the shared recorder log. Handlers lets a test answer a message in place
// of the recording windows. The order matters: hooks and handlers go in before the queue is read,
// and the log is cleared just before the step being measured.
class Hooks : public ui::test::Desktop {
 protected:
  // The base desktop and the recorder must be ready before the popup exists. The pump and the last
  // clear then drop the messages of its creation and focus, so a test sees only what it causes
  // itself.
  void SetUp() override {
    Desktop::SetUp();
    ResetRecorder();
    top_ = Popup(0, 0, 200, 200);
    SetFocus(top_);
    ui::test::Pump();
    Log().clear();
  }
  // Undoes SetUp in reverse: the window goes while the desktop still stands.
  void TearDown() override {
    DestroyWindow(top_);
    Desktop::TearDown();
  }
  // Presses and releases a key through the real loop.
  static std::vector<MSG> Loop() {
    std::vector<MSG> got;
    MSG m;
    // PM_REMOVE with an empty queue returns false, so this ends where GetMessageW would wait. The
    // copy is taken after the get-message hooks have run, so it shows their changes.
    // TranslateMessage posts any WM_CHAR to the same queue, and a later turn of this loop picks it
    // up.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      got.push_back(m);
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    return got;
  }
  HWND top_ = nullptr;
};

TEST_F(Hooks, GetMessageHookThatZeroesHidesTheKey) {
  std::vector<WPARAM> modes;
  // The hook lives as long as this variable holds it, so the result must be kept even though
  // nothing reads it.
  auto hook = platform::winapi::InstallHook(WH_GETMESSAGE, [&](int code, WPARAM wp, LPARAM lp) -> LRESULT {
    auto* m = reinterpret_cast<MSG*>(lp);
    modes.push_back(wp);
    // lp points at the very message the caller will get, so overwriting it hides the key. With no
    // key message left there is nothing to translate, and with a null window nothing to dispatch.
    if (code == HC_ACTION && m->message == WM_KEYDOWN && m->wParam == 'Q') *m = MSG{};
    return 0;
  });
  platform::winapi::InjectKey('Q', true);
  MSG peeked;
  // Looking without removing runs the hook once and leaves the key queued, so Loop runs it a
  // second time for the same key. That is why modes starts with PM_NOREMOVE and then PM_REMOVE.
  ASSERT_TRUE(PeekMessageW(&peeked, nullptr, 0, 0, PM_NOREMOVE));
  auto got = Loop();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front().message, WM_NULL);  // the loop sees WM_NULL
  EXPECT_THAT(Messages(top_), ::testing::Not(::testing::Contains(WM_KEYDOWN)));
  EXPECT_THAT(Messages(top_), ::testing::Not(::testing::Contains(WM_CHAR)));
  ASSERT_GE(modes.size(), 2u);
  EXPECT_EQ(modes[0], static_cast<WPARAM>(PM_NOREMOVE));
  EXPECT_EQ(modes[1], static_cast<WPARAM>(PM_REMOVE));
  // Lets the key go again so that Q is not left held in the key state.
  platform::winapi::InjectKey('Q', false);
  Loop();
}

// A module that does not own the loop installs its hooks through the window-API object: kind 3
// sees the key being taken (and may hide it), operation 0 passes on down the chain, and the
// hook is gone when the last holder lets go. Other kinds and a null procedure give nothing.
boost::shared_ptr<platform::IWinApiHook>* g_api_hook = nullptr;
// The procedure is a plain function and cannot capture, so the test passes it the hook and the
// list through these two pointers. Both point at locals of the test and must be set before a
// message is retrieved.
std::vector<UINT>* g_api_seen = nullptr;
// Counts a message only when it is removed, so a mere peek would not record it. The press of K is
// recorded, wiped and stopped here; every other call goes on down the chain.
LRESULT ApiGetMessageProc(int code, WPARAM wp, LPARAM lp) {
  auto* m = reinterpret_cast<MSG*>(lp);
  if (code == HC_ACTION && wp == PM_REMOVE) {
    g_api_seen->push_back(m->message);
    if (m->message == WM_KEYDOWN && m->wParam == 'K') {
      *m = MSG{};
      return 0;
    }
  }
  return (*g_api_hook)->CallNextHook(code, wp, lp);
}

TEST_F(Hooks, WindowApiObjectInstallsSharedHooks) {
  platform::IWinApi* api = ZNQSystem::GetWinApi();
  ASSERT_NE(api, nullptr);
  EXPECT_EQ(api, ZNQSystem::GetWinApi());
  const auto base = platform::winapi::LiveCounts().hooks;
  boost::shared_ptr<platform::IWinApiHook> hook;
  std::vector<UINT> seen;
  g_api_hook = &hook;
  g_api_seen = &seen;
  int inner_calls = 0;
  auto inner = platform::winapi::InstallHook(WH_GETMESSAGE, [&](int, WPARAM, LPARAM) -> LRESULT {
    ++inner_calls;  // installed first, so reached only through operation 0
    return 0;
  });
  ASSERT_TRUE(api->InstallHook(hook, WH_GETMESSAGE, &ApiGetMessageProc));
  ASSERT_TRUE(hook);
  EXPECT_EQ(platform::winapi::LiveCounts().hooks, base + 2);
  platform::winapi::InjectKey('K', true);
  platform::winapi::InjectKey('K', false);
  auto got = Loop();
  EXPECT_THAT(seen, ::testing::Contains(WM_KEYDOWN));
  EXPECT_THAT(Messages(top_), ::testing::Not(::testing::Contains(WM_KEYDOWN)));
  // The press of K never gets past the outer hook, so it is the release that reaches this one.
  EXPECT_GT(inner_calls, 0);
  auto holder = hook;
  // From here the pointer that ApiGetMessageProc calls through is empty while the hook is still
  // installed, so no message may be retrieved until holder lets go too.
  hook.reset();
  EXPECT_EQ(platform::winapi::LiveCounts().hooks, base + 2);  // the second holder keeps it
  holder.reset();
  EXPECT_EQ(platform::winapi::LiveCounts().hooks, base + 1);
  inner.reset();
  boost::shared_ptr<platform::IWinApiHook> none;
  // A refused installation must leave both the pointer and the hook count as they were, which the
  // last two checks confirm.
  EXPECT_FALSE(api->InstallHook(none, WH_GETMESSAGE, nullptr));
  EXPECT_FALSE(api->InstallHook(none, 13 /* a low-level hook: not offered */, &ApiGetMessageProc));
  EXPECT_FALSE(none);
  EXPECT_EQ(platform::winapi::LiveCounts().hooks, base);
}

// A chord holds its keys in order and lets them go in reverse; the character comes from the
// keys held (Ctrl+Shift+T is the control character of T).
TEST_F(Hooks, ChordPressesInOrderAndReleasesInReverse) {
  ui::test::Input::Chord({VK_CONTROL, VK_SHIFT, 'T'});
  std::vector<std::pair<UINT, WPARAM>> keys;
  for (const auto& l : Log())
    if (l.hwnd == top_ && (l.msg == WM_KEYDOWN || l.msg == WM_KEYUP || l.msg == WM_CHAR)) keys.emplace_back(l.msg, l.wp);
  // The control character is the letter's code less 0x40: T is 0x54, which gives 0x14. It stands
  // between the press and the release of T because it is translated from the press.
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'T'}, {WM_CHAR, 0x14},
      {WM_KEYUP, 'T'},          {WM_KEYUP, VK_SHIFT},   {WM_KEYUP, VK_CONTROL}};
  EXPECT_EQ(keys, expected);
  EXPECT_FALSE(GetKeyState(static_cast<int>(VK_CONTROL)) & 0x8000);
}

TEST_F(Hooks, KeyboardHookSeesKeystrokeFlags) {
  std::vector<std::pair<WPARAM, DWORD>> seen;
  auto hook = platform::winapi::InstallHook(WH_KEYBOARD, [&](int code, WPARAM wp, LPARAM lp) -> LRESULT {
    // The keystroke flags fill 32 bits, and a release sets the top one; an unsigned type keeps the
    // later shifts free of sign extension.
    if (code == HC_ACTION) seen.emplace_back(wp, static_cast<DWORD>(lp));
    return 0;
  });
  platform::winapi::InjectKey('B', true);
  platform::winapi::InjectKey('B', true, /*repeat=*/true);
  platform::winapi::InjectKey('B', false);
  platform::winapi::InjectKey(VK_LEFT, true);
  platform::winapi::InjectKey(VK_LEFT, false);
  Loop();
  // One call for each injected event, so the indexes below follow the order of injection.
  ASSERT_EQ(seen.size(), 5u);
  // Bit 30 tells whether the key was down before, bit 31 whether it is going up. Read as a pair
  // they give 0,0 for a first press, 1,0 for a repeat and 1,1 for a release.
  auto bit = [](DWORD f, int b) { return (f >> b) & 1u; };
  EXPECT_EQ(seen[0].second & 0xFFFF, 1u);            // repeat count
  EXPECT_EQ((seen[0].second >> 16) & 0xFF, 0x30u);   // scan code of B
  EXPECT_EQ(bit(seen[0].second, 30), 0u);            // first press: key was up
  EXPECT_EQ(bit(seen[0].second, 31), 0u);
  EXPECT_EQ(bit(seen[1].second, 30), 1u);            // auto-repeat: key was down
  EXPECT_EQ(bit(seen[1].second, 31), 0u);
  EXPECT_EQ(bit(seen[2].second, 30), 1u);            // release
  EXPECT_EQ(bit(seen[2].second, 31), 1u);
  EXPECT_EQ(bit(seen[3].second, 24), 1u);            // arrows are extended keys
  EXPECT_EQ(bit(seen[0].second, 24), 0u);
}

TEST_F(Hooks, KeyboardHookCanDiscardAndAltSetsContextBit) {
  DWORD alt_flags = 0;
  auto hook = platform::winapi::InstallHook(WH_KEYBOARD, [&](int, WPARAM wp, LPARAM lp) -> LRESULT {
    if (wp == 'X') alt_flags = static_cast<DWORD>(lp);
    // A result other than zero discards the keystroke, so neither the press nor the release of Z
    // reaches the loop.
    return wp == 'Z' ? 1 : 0;  // swallows Z
  });
  platform::winapi::InjectKey('Z', true);
  platform::winapi::InjectKey('Z', false);
  platform::winapi::InjectKey(VK_MENU, true);
  platform::winapi::InjectKey('X', true);
  platform::winapi::InjectKey('X', false);
  platform::winapi::InjectKey(VK_MENU, false);
  auto got = Loop();
  for (auto& m : got) EXPECT_NE(m.wParam, static_cast<WPARAM>('Z'));
  // Bit 29 is the context code, set while Alt is held.
  EXPECT_EQ((alt_flags >> 29) & 1u, 1u);
  bool sys = false;
  for (auto& m : got) sys = sys || (m.message == WM_SYSKEYDOWN && m.wParam == 'X');
  EXPECT_TRUE(sys);
  // Alt released after another key is a plain key up; pressed and released alone, a system key.
  auto alt_up = [](const std::vector<MSG>& msgs) {
    for (auto& m : msgs)
      if (m.wParam == VK_MENU && (m.message == WM_KEYUP || m.message == WM_SYSKEYUP)) return m.message;
    // The braces give this return the same type as the one above, which a lambda without a
    // declared return type needs. Zero means that no Alt release was found.
    return UINT{0};
  };
  // X was pressed while Alt was down, so this release does not count as Alt on its own.
  EXPECT_EQ(alt_up(got), WM_KEYUP);
  platform::winapi::InjectKey(VK_MENU, true);
  platform::winapi::InjectKey(VK_MENU, false);
  EXPECT_EQ(alt_up(Loop()), WM_SYSKEYUP);
}

TEST_F(Hooks, ChainRunsNewestFirstAndReleasingTheLastReferenceUnhooks) {
  std::vector<int> order;
  const auto base = platform::winapi::LiveCounts().hooks;
  // Declared before the hooks are installed because each procedure captures its own reference and
  // calls CallNext through it. Both are assigned before the first message is retrieved.
  std::shared_ptr<platform::winapi::HookRef> first, second;
  first = platform::winapi::InstallHook(WH_GETMESSAGE, [&](int c, WPARAM wp, LPARAM lp) -> LRESULT {
    order.push_back(1);
    return first->CallNext(c, wp, lp);
  });
  second = platform::winapi::InstallHook(WH_GETMESSAGE, [&](int c, WPARAM wp, LPARAM lp) -> LRESULT {
    order.push_back(2);
    return second->CallNext(c, wp, lp);
  });
  EXPECT_EQ(platform::winapi::LiveCounts().hooks, base + 2);
  PostMessageW(top_, WM_USER, 0, 0);
  Loop();
  // One posted message makes one pass along the chain; the empty peek that ends Loop adds nothing.
  EXPECT_THAT(order, ElementsAre(2, 1));
  // The copy shares ownership, so the hook goes only when both second and copy have been reset.
  auto copy = second;
  second.reset();
  EXPECT_EQ(platform::winapi::LiveCounts().hooks, base + 2);  // still referenced
  copy.reset();
  first.reset();
  EXPECT_EQ(platform::winapi::LiveCounts().hooks, base);
  order.clear();
  PostMessageW(top_, WM_USER, 0, 0);
  Loop();
  EXPECT_TRUE(order.empty());
}

// Kept global because the hook procedure is a plain function that needs the handle to pass the
// call on.
HHOOK g_cwp_hook = nullptr;
std::vector<UINT>* g_cwp_seen = nullptr;
// Records the message before passing it on, and skips the recording while no list is set.
LRESULT CALLBACK CwpProc(int code, WPARAM wp, LPARAM lp) {
  auto* c = reinterpret_cast<CWPSTRUCT*>(lp);
  if (g_cwp_seen) g_cwp_seen->push_back(c->message);
  return CallNextHookEx(g_cwp_hook, code, wp, lp);
}

TEST_F(Hooks, CallWndProcHookSeesSentMessagesBeforeTheProcedure) {
  std::vector<UINT> seen;
  g_cwp_seen = &seen;
  g_cwp_hook = SetWindowsHookExW(WH_CALLWNDPROC, CwpProc, nullptr, GetCurrentThreadId());
  ASSERT_TRUE(g_cwp_hook);
  Handlers()[WM_USER + 3] = [&](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // Checked inside the window procedure, because after SendMessageW returns the list could no
    // longer tell which of the two ran first.
    EXPECT_THAT(seen, ::testing::Contains(WM_USER + 3));  // the hook ran first
    return 0;
  };
  SendMessageW(top_, WM_USER + 3, 0, 0);
  PostMessageW(top_, WM_USER + 4, 0, 0);  // posted messages are not sent: not seen
  Loop();
  EXPECT_THAT(seen, ::testing::Not(::testing::Contains(WM_USER + 4)));
  EXPECT_TRUE(UnhookWindowsHookEx(g_cwp_hook));
  // The list is a local of this test, so the pointer must not outlive it.
  g_cwp_seen = nullptr;
}

// Each layer multiplies the result from below by ten and adds its own reference value, so the
// digits of the final result show the order of the layers. For WM_USER + 1 it takes itself off and
// still passes the message on.
LRESULT CALLBACK AddOne(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref) {
  if (msg == WM_USER) return DefSubclassProc(h, msg, wp, lp) * 10 + static_cast<LRESULT>(ref);
  if (msg == WM_USER + 1) RemoveWindowSubclass(h, AddOne, id);  // removes itself while running
  return DefSubclassProc(h, msg, wp, lp);
}

TEST_F(Hooks, SubclassesChainDownToTheWindowProcedure) {
  Handlers()[WM_USER] = [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> { return 1; };
  ASSERT_TRUE(SetWindowSubclass(top_, AddOne, 1, 2));
  // The same procedure under another id is a separate subclass, with a reference value of its own.
  ASSERT_TRUE(SetWindowSubclass(top_, AddOne, 2, 3));
  // The handler returns 1, the subclass with id 1 makes it 12 and the one with id 2 makes it 123.
  EXPECT_EQ(SendMessageW(top_, WM_USER, 0, 0), (1 * 10 + 2) * 10 + 3);  // newest runs first
  DWORD_PTR ref = 0;
  EXPECT_TRUE(GetWindowSubclass(top_, AddOne, 1, &ref));
  EXPECT_EQ(ref, 2u);
  // A single message removes both: id 2 removes itself and passes it on, and id 1 then does the
  // same.
  SendMessageW(top_, WM_USER + 1, 0, 0);
  EXPECT_FALSE(GetWindowSubclass(top_, AddOne, 1, &ref));
  EXPECT_FALSE(GetWindowSubclass(top_, AddOne, 2, &ref));
  EXPECT_EQ(SendMessageW(top_, WM_USER, 0, 0), 1);
}

TEST_F(Hooks, DoubleClickFollowsTheClassAndTheClock) {
  HWND dbl = Child(top_, 1, 0, 0, 100, 100, 0, 0, L"RecorderDbl");
  HWND plain = Child(top_, 2, 100, 0, 100, 100);
  // Each click is retrieved at once, so the time between two clicks is just what Advance adds.
  auto click = [](POINT p) {
    platform::winapi::InjectMouse(WM_LBUTTONDOWN, p);
    platform::winapi::InjectMouse(WM_LBUTTONUP, p);
    Loop();
  };
  Log().clear();
  click({10, 10});
  ui::test::Advance(400);
  // 400 ms later and 2 by 1 px away is still near enough in time and place for a double click.
  click({12, 11});
  EXPECT_THAT(Messages(dbl), ::testing::Contains(WM_LBUTTONDBLCLK));
  Log().clear();
  // The clock has not moved since the double click, yet this press is no second one: a double
  // click uses up its pair and counting starts afresh.
  click({10, 10});
  ui::test::Advance(600);  // too late
  click({10, 10});
  EXPECT_THAT(Messages(dbl), ::testing::Not(::testing::Contains(WM_LBUTTONDBLCLK)));
  Log().clear();
  click({150, 10});
  click({150, 10});
  EXPECT_THAT(Messages(plain), ::testing::Not(::testing::Contains(WM_LBUTTONDBLCLK)));  // no CS_DBLCLKS
  for (auto& l : Log())
    if (l.hwnd == plain && l.msg == WM_LBUTTONDOWN) {
      // The position is in client coordinates: the child starts at x 100, so 150 becomes 50.
      EXPECT_EQ(l.lp, MAKELPARAM(50, 10));
    }
}

TEST_F(Hooks, DeviceEventsMoveTheCursorAndQueueInput) {
  // Absolute moves scale 0..65535 over the primary screen; relative ones add pixels.
  struct Move {
    DWORD flags;
    // Unsigned, as mouse_event takes them, so a move to the left or up is given as the wrapped
    // value of a negative number.
    DWORD dx, dy;
    POINT from, to;
  };
  // On a 1920 x 1080 screen 32768 is the middle, 960 and 540, and 65535 is the last pixel, 1919
  // and 1079, not one beyond it.
  const Move moves[] = {
      {MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, 0, 0, {500, 500}, {0, 0}},
      {MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, 32768, 32768, {0, 0}, {960, 540}},
      {MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, 65535, 65535, {0, 0}, {1919, 1079}},
      {MOUSEEVENTF_MOVE, 5, static_cast<DWORD>(-3), {100, 100}, {105, 97}},
      {MOUSEEVENTF_LEFTUP, 40, 40, {7, 8}, {7, 8}},  // no move without MOUSEEVENTF_MOVE
  };
  for (const auto& m : moves) {
    SetCursorPos(m.from.x, m.from.y);
    mouse_event(m.flags, m.dx, m.dy, 0, 0);
    POINT at;
    GetCursorPos(&at);
    EXPECT_EQ(at.x, m.to.x) << m.dx;
    EXPECT_EQ(at.y, m.to.y) << m.dy;
  }
  // Drains the input queued by the table, the lone button release included, so that only the next
  // events are counted.
  Loop();
  Log().clear();
  SetCursorPos(10, 10);
  // Both flags in one call queue a press and then a release.
  mouse_event(MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  keybd_event('K', 0, 0, 0);
  keybd_event('K', 0, KEYEVENTF_KEYUP, 0);
  const auto got = Loop();
  std::vector<UINT> kinds;
  for (const auto& m : got)
    if (m.hwnd == top_) kinds.push_back(m.message);
  // A superset, because other messages for the window, such as the WM_CHAR translated from K, may
  // be among them.
  EXPECT_THAT(kinds, ::testing::IsSupersetOf({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_KEYUP}));
  EXPECT_EQ(GetKeyState('K') & 0x8000, 0);
}

TEST_F(Hooks, InputOverADisabledWindowIsDroppedAndKeysTranslate) {
  EnableWindow(top_, FALSE);
  platform::winapi::InjectMouse(WM_LBUTTONDOWN, {10, 10});
  platform::winapi::InjectMouse(WM_LBUTTONUP, {10, 10});
  Loop();
  EXPECT_THAT(Messages(top_), ::testing::Not(::testing::Contains(WM_LBUTTONDOWN)));
  EnableWindow(top_, TRUE);
  // Keys go to the focus window, so the focus is set again now that the window is enabled.
  SetFocus(top_);
  Log().clear();
  // The key code 'K' is the same for both cases; it is the held Shift that makes the character a
  // capital.
  platform::winapi::InjectKey(VK_SHIFT, true);
  platform::winapi::InjectKey('K', true);
  Loop();
  // The key state follows the messages as they are retrieved, so it is read after Loop.
  EXPECT_TRUE(GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000);
  platform::winapi::InjectKey('K', false);
  platform::winapi::InjectKey(VK_SHIFT, false);
  Loop();
  EXPECT_FALSE(GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000);
  bool got_char = false;
  for (auto& l : Log()) got_char = got_char || (l.msg == WM_CHAR && l.wp == L'K');
  EXPECT_TRUE(got_char);
}

TEST_F(Hooks, ContextMenuKeyCarriesMinusOne) {
  platform::winapi::InjectKey(VK_APPS, true);
  platform::winapi::InjectKey(VK_APPS, false);
  Loop();
  // The key has no pointer position, so both halves of lParam are 0xFFFF; the GET_X and GET_Y
  // macros read them as signed, which gives -1.
  bool found = false;
  for (auto& l : Log())
    if (l.msg == WM_CONTEXTMENU) found = GET_X_LPARAM(l.lp) == -1 && GET_Y_LPARAM(l.lp) == -1;
  EXPECT_TRUE(found);
}

TEST_F(Hooks, MouseLeaveComesOnce) {
  TRACKMOUSEEVENT tme;
  tme.dwFlags = TME_LEAVE;
  tme.hwndTrack = top_;
  // The pointer must first be inside the window, so that there is something to leave when tracking
  // starts.
  platform::winapi::InjectMouse(WM_MOUSEMOVE, {50, 50});
  Loop();
  TrackMouseEvent(&tme);
  platform::winapi::InjectMouse(WM_MOUSEMOVE, {500, 500});
  // A leave request is used up by its first WM_MOUSELEAVE, so a second move outside brings no
  // other.
  platform::winapi::InjectMouse(WM_MOUSEMOVE, {600, 500});
  Loop();
  int leaves = 0;
  for (UINT m : Messages(top_)) leaves += m == WM_MOUSELEAVE;
  EXPECT_EQ(leaves, 1);
}

}  // namespace

namespace {

TEST_F(Hooks, InputHelperTypesIntoTheFocusAndFindsByPath) {
  HWND panel = Child(top_, 10, 0, 0, 100, 100);
  HWND field = Child(panel, 20, 5, 5, 50, 20);
  // The path is made of child ids from the top down: 10 is the panel and 20 the field within it.
  EXPECT_EQ(ui::test::Find(top_, "10/20"), field);
  EXPECT_EQ(ui::test::Find(top_, "10/99"), nullptr);
  ui::test::Input::Click(ui::test::Input::At(field, 2, 2));
  bool down = false;
  for (auto& l : Log()) down = down || (l.hwnd == field && l.msg == WM_LBUTTONDOWN);
  EXPECT_TRUE(down);
  SetFocus(field);
  Log().clear();
  // The text mixes a shifted letter, a plain one, a digit and a punctuation key; the check is on
  // the characters that arrive, not on the keys.
  ui::test::Input::Type(L"Ab1.");
  std::wstring typed;
  for (auto& l : Log())
    if (l.hwnd == field && l.msg == WM_CHAR) typed += static_cast<wchar_t>(l.wp);
  EXPECT_EQ(typed, L"Ab1.");
}

}  // namespace

namespace {

// Mouse input is routed by WM_NCHITTEST: transparent windows pass clicks to what lies beneath,
// non-client hits give WM_NC* messages, and every retrieved mouse message first asks for the
// cursor and, on a press into an inactive window, for activation.
TEST_F(Hooks, HitTestRoutesClicksAndCursor) {
  // Copies the recorder's class so that the new windows log in the same way; only the name and the
  // cursor differ.
  WNDCLASSEXW wc;
  ASSERT_TRUE(GetClassInfoExW(nullptr, L"Recorder", &wc));
  wc.lpszClassName = L"RecorderHand";
  wc.hCursor = LoadCursorW(nullptr, IDC_HAND);
  RegisterClassExW(&wc);
  HWND framed = Popup(300, 300, 200, 150, WS_POPUP | WS_VISIBLE | WS_CAPTION);
  HWND under = Child(framed, 1, 0, 0, 100, 100, 0, 0, L"RecorderHand");
  HWND glass = Child(framed, 2, 0, 0, 50, 50);  // created last: beneath `under` in z-order
  // Raised above its sibling, or the click would reach that one without any need for transparency.
  SetWindowPos(glass, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  Handlers()[WM_NCHITTEST] = [glass](HWND h, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (h == glass) return HTTRANSPARENT;
    return std::nullopt;
  };
  SetActiveWindow(top_);
  Log().clear();
  // Both children start at the client origin, so this point lies in each of them.
  const POINT inside = ui::test::Input::At(glass, 10, 10);
  platform::winapi::InjectMouse(WM_LBUTTONDOWN, inside);
  platform::winapi::InjectMouse(WM_LBUTTONUP, inside);
  Loop();
  EXPECT_THAT(Messages(glass), ::testing::Not(::testing::Contains(WM_LBUTTONDOWN)));
  // Activation is asked first, then the cursor, then the press itself.
  std::vector<UINT> seen;
  for (auto& l : Log())
    if (l.hwnd == under && (l.msg == WM_MOUSEACTIVATE || l.msg == WM_SETCURSOR || l.msg == WM_LBUTTONDOWN))
      seen.push_back(l.msg);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0], WM_MOUSEACTIVATE);
  EXPECT_EQ(seen[1], WM_SETCURSOR);
  EXPECT_EQ(seen[2], WM_LBUTTONDOWN);
  EXPECT_EQ(GetActiveWindow(), framed);
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
  for (auto& l : Log())
    if (l.hwnd == under && l.msg == WM_SETCURSOR) {
      EXPECT_EQ(reinterpret_cast<HWND>(l.wp), under);
      EXPECT_EQ(l.lp, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
      // The release asks for the cursor again with another message in lParam, so only the first
      // request belongs to the press.
      break;
    }

  // The caption is non-client: WM_NCLBUTTONDOWN with HTCAPTION and the screen point.
  Log().clear();
  RECT wr;
  GetWindowRect(framed, &wr);
  const POINT caption{wr.left + 40, wr.top + 5};
  // The release is queued before the loop runs, so a move begun by pressing the caption finds its
  // end waiting.
  platform::winapi::InjectMouse(WM_LBUTTONDOWN, caption);
  platform::winapi::InjectMouse(WM_LBUTTONUP, caption);
  Loop();
  bool nc_down = false;
  for (auto& l : Log())
    if (l.hwnd == framed && l.msg == WM_NCLBUTTONDOWN)
      nc_down = l.wp == static_cast<WPARAM>(HTCAPTION) && l.lp == MAKELPARAM(caption.x, caption.y);
  EXPECT_TRUE(nc_down);
  EXPECT_THAT(Messages(framed), ::testing::Not(::testing::Contains(WM_LBUTTONDOWN)));
  EXPECT_EQ(WindowFromPoint(inside), under);

  // A window that refuses activation and eats the press: nothing arrives, nothing activates.
  SetActiveWindow(top_);
  // The hit-test handler set earlier still applies, so the press is again routed past the glass
  // window. This answer eats the press alone; the release still arrives.
  Handlers()[WM_MOUSEACTIVATE] = [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
    return MA_NOACTIVATEANDEAT;
  };
  Log().clear();
  platform::winapi::InjectMouse(WM_LBUTTONDOWN, inside);
  platform::winapi::InjectMouse(WM_LBUTTONUP, inside);
  Loop();
  EXPECT_THAT(Messages(under), ::testing::Not(::testing::Contains(WM_LBUTTONDOWN)));
  EXPECT_THAT(Messages(under), ::testing::Contains(WM_LBUTTONUP));
  EXPECT_EQ(GetActiveWindow(), top_);
  Handlers().clear();
  DestroyWindow(framed);
  // A class can be unregistered only once its windows are destroyed.
  UnregisterClassW(L"RecorderHand", nullptr);
}

}  // namespace

namespace {

// A wheel turn goes to the focus window and up the parents until one handles it.
TEST_F(Hooks, WheelGoesToTheFocusThenUpTheParents) {
  HWND panel = Child(top_, 10, 10, 10, 150, 150);
  HWND field = Child(panel, 11, 10, 10, 60, 20);
  struct Case {
    HWND focus;
    HWND handler;  // the window that answers; null: nobody
    std::vector<HWND> seen;
  };
  const Case cases[] = {{field, nullptr, {field, panel, top_}},
                        {field, panel, {field, panel}},
                        {field, field, {field}},
                        {panel, nullptr, {panel, top_}},
                        {nullptr, nullptr, {top_}}};  // nothing focused: the active window
  for (const auto& c : cases) {
    // Activation comes first because it can move the focus; the focus the case asks for is then
    // set last.
    SetActiveWindow(top_);
    SetFocus(c.focus);
    ui::test::Pump();
    Log().clear();
    // Replaced on each pass; the handler holds a reference to the current case, which stays valid
    // because the table outlives the loop.
    Handlers()[WM_MOUSEWHEEL] = [&c](HWND h, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (h == c.handler) return 0;
      return std::nullopt;
    };
    const POINT at{150, 140};  // over the panel, not the field: the point does not choose
    // Two notches of 120 towards the user, hence the -240 checked below.
    ui::test::Input::Wheel(at, -2 * WHEEL_DELTA);
    std::vector<HWND> seen;
    for (const auto& l : Log())
      if (l.msg == WM_MOUSEWHEEL) {
        seen.push_back(l.hwnd);
        EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(l.wp), -240);
        EXPECT_EQ(static_cast<short>(LOWORD(l.lp)), at.x);  // screen coordinates
        EXPECT_EQ(static_cast<short>(HIWORD(l.lp)), at.y);
      }
    EXPECT_EQ(seen, c.seen) << "focus " << c.focus << " handler " << c.handler;
  }
  // Without a handler the messages below take the default route up the parents.
  Handlers().erase(WM_MOUSEWHEEL);
  // The horizontal wheel takes the same road.
  SetFocus(field);
  Log().clear();
  ui::test::Input::Wheel({150, 140}, WHEEL_DELTA, true);
  // The focus is on the field, so reaching the popup means the turn climbed past the panel too.
  EXPECT_THAT(Messages(top_), ::testing::Contains(WM_MOUSEHWHEEL));
}

}  // namespace
