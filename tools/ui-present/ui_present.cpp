// ui-present: shows a scenario's windows in real Qt windows on a desktop or under Xvfb. Each
// top-level window of the window layer becomes a frameless QRasterWindow that shows its kept
// surface, repainted only when something changed (list drops as Qt popups, menus and tool
// windows as tool tips); the windows' own frames (caption, buttons, menu bars, scroll bars) work
// by the mouse, so a window moves by its title bar; mouse, wheel and keys are forwarded as
// injected input; the layer's clipboard and the desktop's (QClipboard) are kept the same both
// ways. Message boxes, menus and the file, colour and folder choosers appear as windows too.
//
//   ui-present [--scenario demo-dialog] [--frames N] [--pane-width PX] [--script "cmd; cmd; ..."]
//   ui-present --list | --help
// --pane-width gives a panel scenario's task pane PX pixels before its windows show, as the
// snapshot tool's option does (a person drags the pane narrower).
//
// Script commands (run once the windows are shown, each through Qt's own event delivery):
//   click ID          a left click in the middle of control ID of the first window
//   right-click ID, double-click ID   the same with the right button, or a double click
//   click-at X Y, right-click-at X Y, double-click-at X Y   at a point of the first window
//   move X Y          the mouse moved to a point of the first window, no button held
//   leave             the mouse left the first window across its edge
//   wheel X Y NOTCHES the wheel turned at a point of the first window (negative: towards you)
//   type TEXT         key presses for the text (UTF-8; "\;" types ';'); a character no key gives
//                     comes as an input method's commit
//   commit TEXT       TEXT handed over by an input method (a dead key's composition, say)
//   key NAME          any key with ctrl+, alt+ and shift+ before it: a letter or digit, tab,
//                     return, escape, backspace, delete, insert, space, left, right, up, down,
//                     home, end, pageup, pagedown, menu, f1 ... f12 (alt+space: the window menu)
//   desktop-copy TEXT puts TEXT on the desktop's clipboard
//   print-clipboard   prints the desktop's clipboard text
//   drag X Y DX DY    presses the left button at (X, Y) of the first window, moves by (DX, DY)
//                     and lets go (the title bar moves the window, a frame edge sizes it)
//   where             prints the first window's rectangle on the layer's screen
//   dump              prints the window tree
//   focus             prints the focused window's class, id and text ("focus Edit id=7081 "128"")
//   tabs              prints each tab of the shown tab strips of the first window, one a line,
//                     with its edges in its strip and the right edge the tabs may reach (the
//                     scroll arrows' left edge while they show): "tab 2 left=124 right=210
//                     room=222 selected "Scenarios"" ("shown" instead of "selected" for the others)
//   grab FILE         writes the first window's picture as it is shown to FILE (PNG), with the
//                     menus, boxes and popups shown over it where they stand
//   pixel X Y         prints the colour shown at a point of that picture ("pixel 60 97 #fed9c0")
//   wait MS           lets MS milliseconds pass
//   click-in CLASS X Y  a left click at (X, Y) of the first shown window of class CLASS in the
//                     first window (a grid, say); CLASS#N takes the N-th shown one (from 1)
//   click-button ID   a left click in the middle of the first shown push button of control ID in
//                     a box or dialog in front, else in the first window (a flyout's OK, say);
//                     waits up to 5 seconds for it to show
//   press ID          a left click on the shown toolbar button of command ID in the first window
//   wait-enabled ID MS  lets the loop run until that button is enabled (at most MS milliseconds;
//                     the script fails when it is not by then)
//   wait-file PATH MS lets the loop run until the file PATH exists (at most MS milliseconds): a
//                     gate for input a test gives on the display (xdotool)
//   echo-step N       prints "step N", a line such a test waits for in turn
// Any other verb goes to the commands the scene added (present::AddScriptCommand), e.g. the
// study panel's "tab TITLE", which selects a page as a click on its tab does.
//
// A scene of Qt widgets (Panelor's dialogs: "library-dialog", "monitor-console", ...) names its
// widgets by object name instead of control id, NAME#N the N-th shown one, and a class name
// (QListWidget) where a widget has none: click NAME, right-click NAME, double-click NAME,
// click-in NAME X Y (a point of the widget; of an item view, of its viewport), click-at X Y (of
// the front window), type, key, dump (the widget trees), focus, grab, where, wait, desktop-copy,
// print-clipboard, and close (the front window, as its title bar's close button asks). The
// program ends when the last window is closed.
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QWidget>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <QTimer>
#include <QtTest/QTest>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/comctl/comctl_views.h"
#include "platform/base/qt_display.h"
#include "platform/gdi/gdi.h"
#include "platform/present/desktop.h"
#include "platform/present/scenarios.h"
#include "platform/winapi/modal.h"
#include "tools/ui-present/widget_scene.h"
#include "tools/ui-snapshot/scenarios.h"

namespace {

// How many modal loops run now (the script's runner reads it), and how many of them are menus,
// whose loop reads the keys and clicks itself.
int g_presentModalDepth = 0;
int g_presentMenuDepth = 0;

// While a waiting command waits (its time, its file), the script holds: a modal window a person
// opens meanwhile on the display (a chooser, a box) is theirs to answer, and the script's next
// commands do not run inside its loop as they do inside one a command opened.
std::function<bool()> g_presentHolding;

// Runs a waiting command's loop with the script held until `done` says it is over.
template <class Done, class Step>
void PresentHold(Done done, Step step) {
  std::function<bool()> outer = std::move(g_presentHolding);
  g_presentHolding = [done] { return !done(); };
  while (!done()) step();
  g_presentHolding = std::move(outer);
}

// Runs a modal loop, counted.
template <class F>
auto PresentInModalLoop(F&& run) {
  struct Depth {
    Depth() { ++g_presentModalDepth; }
    ~Depth() { --g_presentModalDepth; }
  } depth;
  return run();
}

// The interactive driver, counting the modal loops it runs.
class PresentModalDriver : public platform::winapi::IModalDriver {
 public:
  explicit PresentModalDriver(std::shared_ptr<platform::winapi::IModalDriver> inner)
      : inner_(std::move(inner)) {}
  // A box's text is printed too: a script's reader sees what it answered.
  int MessageBox(const platform::MessageBoxRequest& request) override {
    std::cout << "ui-present: message box: " << platform::ToUtf8(request.text) << std::endl;
    return PresentInModalLoop([&] { return inner_->MessageBox(request); });
  }
  UINT Menu(const platform::winapi::MenuRequest& request) override {
    ++g_presentMenuDepth;
    const UINT chosen = PresentInModalLoop([&] { return inner_->Menu(request); });
    --g_presentMenuDepth;
    return chosen;
  }
  void Dialog(const platform::winapi::DialogRequest& request) override {
    PresentInModalLoop([&] {
      inner_->Dialog(request);
      return 0;
    });
  }
  std::optional<platform::winapi::FileAnswer> File(const platform::winapi::FileRequest& request) override {
    return PresentInModalLoop([&] { return inner_->File(request); });
  }
  std::optional<COLORREF> Color(const platform::winapi::ColorRequest& request) override {
    return PresentInModalLoop([&] { return inner_->Color(request); });
  }
  std::optional<std::wstring> Folder(const platform::winapi::FolderRequest& request) override {
    return PresentInModalLoop([&] { return inner_->Folder(request); });
  }

 private:
  std::shared_ptr<platform::winapi::IModalDriver> inner_;
};

// One message the way a program with dialogs handles it: their keyboard navigation first.
void Handle(MSG& m) {
  // Keys move through a dialog's controls, and through a panel's and its flyouts' in the host.
  if (IsHostDialogMessage(&m)) return;
  TranslateMessage(&m);
  DispatchMessageW(&m);
}

// Handles everything waiting, as the main loop would (the script runs inside its wait).
void Drain() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));
      return;
    }
    Handle(m);
  }
}

std::vector<std::string> SplitScript(const std::string& script) {
  std::vector<std::string> out;
  std::string cmd;
  const auto keep = [&] {
    const auto b = cmd.find_first_not_of(' ');
    if (b != std::string::npos) out.push_back(cmd.substr(b, cmd.find_last_not_of(' ') - b + 1));
    cmd.clear();
  };
  // "\;" is a ';' of the command (typed text, say), "\\" a backslash.
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (script[i] == '\\' && i + 1 < script.size() && (script[i + 1] == ';' || script[i + 1] == '\\')) {
      cmd += script[++i];
    } else if (script[i] == ';') {
      keep();
    } else {
      cmd += script[i];
    }
  }
  keep();
  return out;
}

// Text an input method hands the window, as a compose key or a character picker does.
void PresentCommit(present::DesktopWindow* s, const QString& text) {
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QCoreApplication::sendEvent(s, &commit);
}

// Types a text as a keyboard does: a key event with its text for each character a key of the
// display's keyboard gives (ASCII, and Latin-1's "°", "µ", "ü" on keyboards that have them);
// others ("温", characters beyond the BMP) come from an input method. Each character is handled
// before the next comes, at a person's pace: a key goes to the window that has the keyboard when
// it is struck, and a character may move the keyboard (the first one typed into a sheet's cell
// opens the cell's editor, which takes the rest).
void PresentType(present::DesktopWindow* s, const std::string& utf8) {
  const QString text = QString::fromUtf8(utf8);
  bool first = true;
  for (const char32_t c : text.toUcs4()) {
    // An open menu's loop takes its keys itself, as they come.
    if (!first && g_presentMenuDepth == 0) Drain();
    first = false;
    if (c < 0x80) {
      QTest::keyClick(s, static_cast<char>(c));
    } else if (c < 0x100) {
      const QString one = QString(QChar(static_cast<char16_t>(c)));
      // Qt's keys for Latin-1 letters are their capitals' codes.
      const int key = static_cast<int>(QChar(static_cast<char16_t>(c)).toUpper().unicode());
      QTest::sendKeyEvent(QTest::Press, s, static_cast<Qt::Key>(key), one, {});
      QTest::sendKeyEvent(QTest::Release, s, static_cast<Qt::Key>(key), one, {});
    } else {
      PresentCommit(s, QString::fromUcs4(&c, 1));
    }
  }
}

// The shown toolbar of the first window holding a button of that command, and the button's
// rectangle in the toolbar.
HWND PresentToolbarButton(HWND top, int command, RECT& button) {
  struct Search {
    int command;
    HWND found = nullptr;
    RECT rect{};
  } search{command};
  EnumChildWindows(
      top,
      [](HWND h, LPARAM lp) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(lp);
        wchar_t cls[32] = {};
        GetClassNameW(h, cls, 32);
        if (std::wcscmp(cls, L"ToolbarWindow32") != 0 || !IsWindowVisible(h)) return TRUE;
        const LRESULT index = SendMessageW(h, TB_COMMANDTOINDEX, static_cast<WPARAM>(s.command), 0);
        if (index < 0 ||
            !SendMessageW(h, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&s.rect)))
          return TRUE;
        s.found = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  button = search.rect;
  return search.found;
}

// The nth (from 1) shown window of that class under the first window, and of that control id
// when id is not 0.
HWND PresentShownChild(HWND top, const std::wstring& cls, int nth = 1, int id = 0) {
  struct Search {
    const std::wstring& cls;
    int left, id;
    HWND found = nullptr;
  } search{cls, nth, id};
  EnumChildWindows(
      top,
      [](HWND h, LPARAM lp) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(lp);
        wchar_t name[64] = {};
        GetClassNameW(h, name, 64);
        if (s.cls != name || !IsWindowVisible(h) || (s.id && GetDlgCtrlID(h) != s.id) || --s.left > 0)
          return TRUE;
        s.found = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A left click in the middle of a window under the first window.
void PresentClickMiddle(present::DesktopWindow* s, HWND target) {
  RECT r, top;
  GetWindowRect(target, &r);
  GetWindowRect(s->hwnd(), &top);
  QTest::mouseClick(s, Qt::LeftButton, {},
                    QPoint((r.left + r.right) / 2 - top.left, (r.top + r.bottom) / 2 - top.top));
}

// The first window as shown, with the other shown windows (menus, boxes, dropped lists) drawn
// over it where they stand.
QImage PresentGrab(present::Desktop& presenter, HWND main) {
  gdi::RepaintSurface(main);
  QImage image = gdi::SurfaceOf(main);
  if (image.isNull()) return image;
  RECT base;
  GetWindowRect(main, &base);
  QPainter p(&image);
  for (HWND h : presenter.others()) {
    if (!IsWindowVisible(h)) continue;
    gdi::RepaintSurface(h);
    RECT r;
    GetWindowRect(h, &r);
    p.drawImage(r.left - base.left, r.top - base.top, gdi::SurfaceOf(h));
  }
  return image;
}

// A key's name in a script: a letter or digit, or one of the named keys.
std::optional<Qt::Key> PresentKey(const std::string& name) {
  static const std::map<std::string, Qt::Key> named = {
      {"tab", Qt::Key_Tab},         {"return", Qt::Key_Return},     {"enter", Qt::Key_Return},
      {"escape", Qt::Key_Escape},   {"backspace", Qt::Key_Backspace}, {"delete", Qt::Key_Delete},
      {"insert", Qt::Key_Insert},   {"space", Qt::Key_Space},       {"left", Qt::Key_Left},
      {"right", Qt::Key_Right},     {"up", Qt::Key_Up},             {"down", Qt::Key_Down},
      {"home", Qt::Key_Home},       {"end", Qt::Key_End},           {"pageup", Qt::Key_PageUp},
      {"pagedown", Qt::Key_PageDown}, {"menu", Qt::Key_Menu}};
  if (auto it = named.find(name); it != named.end()) return it->second;
  if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
    return static_cast<Qt::Key>(Qt::Key_A + (std::toupper(static_cast<unsigned char>(name[0])) - 'A'));
  if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0])))
    return static_cast<Qt::Key>(Qt::Key_0 + (name[0] - '0'));
  if (name.size() >= 2 && name[0] == 'f') {
    const int n = std::atoi(name.c_str() + 1);
    if (n >= 1 && n <= 12) return static_cast<Qt::Key>(Qt::Key_F1 + (n - 1));
  }
  return std::nullopt;
}

// A click of a kind ("click", "right-click", "double-click") at a point of a desktop window.
void PresentClickAt(present::DesktopWindow* s, const std::string& kind, QPoint at) {
  if (kind == "double-click") {
    QTest::mouseClick(s, Qt::LeftButton, {}, at);
    QTest::mouseDClick(s, Qt::LeftButton, {}, at);
  } else {
    QTest::mouseClick(s, kind == "right-click" ? Qt::RightButton : Qt::LeftButton, {}, at);
  }
}

// Runs one script command; false when it is not understood.
bool Run(const std::string& cmd, present::Desktop& presenter) {
  present::DesktopWindow* s = presenter.first();
  const auto space = cmd.find(' ');
  const std::string verb = cmd.substr(0, space),
                    arg = space == std::string::npos ? "" : cmd.substr(space + 1);
  if ((verb == "click" || verb == "right-click" || verb == "double-click") && s) {
    HWND ctl = GetDlgItem(s->hwnd(), std::atoi(arg.c_str()));
    if (!ctl) return false;
    if (verb == "click") {
      PresentClickMiddle(s, ctl);
    } else {
      RECT r, top;
      GetWindowRect(ctl, &r);
      GetWindowRect(s->hwnd(), &top);
      PresentClickAt(s, verb, QPoint((r.left + r.right) / 2 - top.left, (r.top + r.bottom) / 2 - top.top));
    }
  } else if ((verb == "click-at" || verb == "right-click-at" || verb == "double-click-at") && s) {
    std::stringstream in(arg);
    int x = 0, y = 0;
    if (!(in >> x >> y)) return false;
    PresentClickAt(s, verb.substr(0, verb.size() - 3), QPoint(x, y));
  } else if (verb == "move" && s) {
    std::stringstream in(arg);
    int x = 0, y = 0;
    if (!(in >> x >> y)) return false;
    QTest::mouseMove(s, QPoint(x, y));
  } else if (verb == "leave" && s) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(s, &leave);
  } else if (verb == "wheel" && s) {
    std::stringstream in(arg);
    int x = 0, y = 0, notches = 0;
    if (!(in >> x >> y >> notches)) return false;
    const QPointF at(x, y);
    QWheelEvent wheel(at, s->mapToGlobal(at), QPoint(), QPoint(0, notches * 120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(s, &wheel);
  } else if (verb == "click-button") {
    // A box or dialog the scene opened is in front of the main window: its buttons first.
    const int id = std::atoi(arg.c_str());
    if (!id) return false;
    // A box shows a moment after the command that opened it: waited for, at most 5 seconds.
    HWND button = nullptr;
    present::DesktopWindow* on = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      std::vector<HWND> tops = presenter.others();
      if (s) tops.push_back(s->hwnd());
      for (HWND top : tops)
        if ((button = PresentShownChild(top, L"Button", 1, id)) && (on = presenter.of(top))) break;
      if ((button && on) || std::chrono::steady_clock::now() > deadline) break;
      QTest::qWait(20);
      Drain();
      presenter.Sync();
    }
    if (!button || !on) return false;
    PresentClickMiddle(on, button);
  } else if (verb == "type" && s) {
    PresentType(s, arg);
  } else if (verb == "commit" && s) {
    PresentCommit(s, QString::fromStdString(arg));
  } else if (verb == "key" && s) {
    Qt::KeyboardModifiers mods;
    std::string name = arg;
    for (const auto& [prefix, mod] :
         {std::pair{"ctrl+", Qt::ControlModifier}, std::pair{"alt+", Qt::AltModifier},
          std::pair{"shift+", Qt::ShiftModifier}})
      if (name.rfind(prefix, 0) == 0) {
        mods |= mod;
        name = name.substr(std::strlen(prefix));
      }
    const std::optional<Qt::Key> known = PresentKey(name);
    if (!known) return false;
    const Qt::Key key = *known;
    // Modifier keys are pressed and released as keys of their own, as a keyboard does.
    const std::pair<Qt::KeyboardModifier, Qt::Key> modkeys[] = {{Qt::ControlModifier, Qt::Key_Control},
                                                                {Qt::AltModifier, Qt::Key_Alt},
                                                                {Qt::ShiftModifier, Qt::Key_Shift}};
    for (auto [m, k] : modkeys)
      if (mods & m) QTest::keyPress(s, k, mods);
    QTest::keyClick(s, key, mods);
    for (auto [m, k] : modkeys)
      if (mods & m) QTest::keyRelease(s, k, {});
  } else if (verb == "drag" && s) {
    std::stringstream in(arg);
    int x = 0, y = 0, dx = 0, dy = 0;
    if (!(in >> x >> y >> dx >> dy)) return false;
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(x, y));
    Drain();
    // In steps, as a hand moves; each position is the window's own as it follows.
    for (int k = 1; k <= 4; ++k) {
      QMouseEvent move(QEvent::MouseMove, QPointF(x + dx * k / 4, y + dy * k / 4) - QPointF(dx * (k - 1) / 4, dy * (k - 1) / 4),
                       QPointF(), Qt::NoButton, Qt::LeftButton, {});
      QCoreApplication::sendEvent(s, &move);
      Drain();
      presenter.Sync();
    }
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(x, y));
  } else if (verb == "where" && s) {
    RECT r;
    GetWindowRect(s->hwnd(), &r);
    std::cout << "window at " << r.left << ',' << r.top << ' ' << (r.right - r.left) << 'x' << (r.bottom - r.top)
              << std::endl;
  } else if (verb == "desktop-copy") {
    QGuiApplication::clipboard()->setText(QString::fromStdString(arg));
  } else if (verb == "print-clipboard") {
    std::cout << "clipboard: " << QGuiApplication::clipboard()->text().toStdString() << std::endl;
  } else if (verb == "grab" && s) {
    if (arg.empty() || !PresentGrab(presenter, s->hwnd()).save(QString::fromStdString(arg), "PNG")) return false;
  } else if (verb == "pixel" && s) {
    // The colour a person sees at a point of the first window, boxes and popups over it.
    std::stringstream in(arg);
    int x = 0, y = 0;
    if (!(in >> x >> y)) return false;
    const QImage image = PresentGrab(presenter, s->hwnd());
    if (!image.valid(x, y)) return false;
    std::cout << "pixel " << x << ' ' << y << ' ' << QColor(image.pixel(x, y)).name().toStdString() << std::endl;
  } else if (verb == "focus") {
    HWND f = GetFocus();
    wchar_t cls[64] = {};
    if (f) GetClassNameW(f, cls, 64);
    wchar_t text[128] = {};
    if (f) GetWindowTextW(f, text, 128);
    std::cout << "focus " << (f ? platform::ToUtf8(cls) : std::string("none")) << " id="
              << (f ? GetDlgCtrlID(f) : 0) << " \"" << platform::ToUtf8(text) << '"' << std::endl;
  } else if (verb == "tabs" && s) {
    for (int nth = 1;; ++nth) {
      HWND strip = PresentShownChild(s->hwnd(), L"SysTabControl32", nth);
      if (!strip) break;
      RECT client{};
      GetClientRect(strip, &client);
      int room = client.right;
      if (HWND arrows = FindWindowExW(strip, nullptr, L"msctls_updown32", nullptr); arrows && IsWindowVisible(arrows)) {
        RECT a{};
        GetWindowRect(arrows, &a);
        MapWindowPoints(nullptr, strip, reinterpret_cast<POINT*>(&a), 2);
        room = a.left;
      }
      const auto count = static_cast<int>(SendMessageW(strip, TCM_GETITEMCOUNT, 0, 0));
      const auto selected = static_cast<int>(SendMessageW(strip, TCM_GETCURSEL, 0, 0));
      for (int i = 0; i < count; ++i) {
        wchar_t text[128] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 128;
        SendMessageW(strip, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        RECT r{};
        SendMessageW(strip, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        std::cout << "tab " << i << " left=" << r.left << " right=" << r.right << " room=" << room
                  << (i == selected ? " selected" : " shown") << " \"" << platform::ToUtf8(text) << '"' << std::endl;
      }
    }
  } else if (verb == "dump") {
    std::cout << platform::winapi::DumpTree() << std::flush;
  } else if (verb == "wait") {
    // The time passes as in the program's own loop: the layer handles what comes meanwhile (a
    // person's input on the display among it) in its order.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::stoi(arg));
    PresentHold([until] { return std::chrono::steady_clock::now() >= until; },
                [&] {
                  QTest::qWait(10);
                  Drain();
                  presenter.Sync();
                });
  } else if (verb == "click-in" && s) {
    std::stringstream in(arg);
    std::string cls;
    int x = 0, y = 0;
    if (!(in >> cls >> x >> y)) return false;
    int nth = 1;
    if (const auto hash = cls.find('#'); hash != std::string::npos) {
      nth = std::atoi(cls.c_str() + hash + 1);
      cls.resize(hash);
      if (nth < 1) return false;
    }
    HWND target = PresentShownChild(s->hwnd(), platform::FromUtf8(cls), nth);
    if (!target) return false;
    RECT r, top;
    GetWindowRect(target, &r);
    GetWindowRect(s->hwnd(), &top);
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(r.left - top.left + x, r.top - top.top + y));
  } else if (verb == "press" && s) {
    RECT button, bar, top;
    HWND toolbar = PresentToolbarButton(s->hwnd(), std::stoi(arg), button);
    if (!toolbar) return false;
    GetWindowRect(toolbar, &bar);
    GetWindowRect(s->hwnd(), &top);
    QTest::mouseClick(s, Qt::LeftButton, {},
                      QPoint(bar.left - top.left + (button.left + button.right) / 2,
                             bar.top - top.top + (button.top + button.bottom) / 2));
  } else if (verb == "wait-file") {
    // A gate for input from outside (a person's, or xdotool's on the display): the loop runs,
    // handling what comes, until the file exists.
    std::stringstream in(arg);
    std::string path;
    int limit = 0;
    if (!(in >> path >> limit)) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit);
    PresentHold([&] { return std::filesystem::exists(path) || std::chrono::steady_clock::now() > deadline; },
                [&] {
                  QTest::qWait(10);
                  Drain();
                  presenter.Sync();
                });
    if (!std::filesystem::exists(path)) {
      std::cerr << "ui-present: " << path << " did not come\n";
      return false;
    }
  } else if (verb == "echo-step") {
    // A line a test watching the output waits for ("step N").
    std::cout << "step " << arg << std::endl;
  } else if (verb == "wait-enabled" && s) {
    std::stringstream in(arg);
    int command = 0, limit = 0;
    if (!(in >> command >> limit)) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit);
    for (;;) {
      RECT button;
      HWND toolbar = PresentToolbarButton(s->hwnd(), command, button);
      if (toolbar && SendMessageW(toolbar, TB_ISBUTTONENABLED, static_cast<WPARAM>(command), 0)) break;
      if (std::chrono::steady_clock::now() > deadline) {
        std::cerr << "ui-present: button " << command << " still not enabled\n";
        return false;
      }
      QTest::qWait(20);
      Drain();
    }
  } else if (const std::optional<bool> done = present::RunScriptCommand(verb, arg)) {
    if (!*done) return false;
  } else {
    return false;
  }
  // Let the layer handle what the command caused before the next one; an open menu's loop takes
  // its input itself.
  if (g_presentMenuDepth == 0) Drain();
  presenter.Sync();
  return true;
}

}  // namespace

namespace {

// A scene of Qt widgets (Panelor's dialogs): its windows shown as they are, the script's
// commands reaching them as a person's input through Qt's event delivery; ends when the script
// ends, after the frames asked for, or when the person closes the last window.
int PresentWidgets(const present::Scene& scene, const std::string& script, int frames) {
  // A window the person closes is deleted: the scene's main one is held by a guard.
  const QPointer<QWidget> main = scene.widgets.front();
  // In the order made: a dialog the scene opened stands in front of its window, and is active.
  for (QWidget* w : scene.widgets) {
    w->show();
    w->raise();
  }
  scene.widgets.back()->activateWindow();
  int rc = 0;
  bool over = false;
  // The program ends once the last of the scene's windows is closed.
  const auto endWhenAllClosed = [&] {
    if (over || !present::ShownWidgets(main.data()).empty()) return false;
    over = true;
    QApplication::exit(rc);
    return true;
  };
  QTimer tick;
  int ticks = 0;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (endWhenAllClosed()) return;
    if (frames >= 0 && ++ticks > frames) QApplication::exit(0);
  });
  tick.start(30);
  const std::vector<std::string> commands = SplitScript(script);
  std::size_t next = 0;
  const auto keyOf = [](const std::string& name, int& key) {
    const std::optional<Qt::Key> known = PresentKey(name);
    if (known) key = *known;
    return known.has_value();
  };
  // Each step is a timer of its own, made before its command runs: a command that opens a modal
  // dialog waits in its loop, and the next commands run inside it.
  std::function<void()> step = [&] {
    if (over) return;
    if (next == 0 && main) (void)QTest::qWaitForWindowExposed(main.data(), 5000);
    if (next >= commands.size()) {
      over = true;
      QApplication::exit(rc);
      return;
    }
    const std::string cmd = commands[next++];
    QTimer::singleShot(10, step);
    const auto space = cmd.find(' ');
    const std::string verb = cmd.substr(0, space), arg = space == std::string::npos ? "" : cmd.substr(space + 1);
    bool ok = false;
    if (verb == "desktop-copy") {
      QGuiApplication::clipboard()->setText(QString::fromStdString(arg));
      ok = true;
    } else if (verb == "print-clipboard") {
      std::cout << "clipboard: " << QGuiApplication::clipboard()->text().toStdString() << std::endl;
      ok = true;
    } else if (const std::optional<bool> done = present::RunScriptCommand(verb, arg)) {
      ok = *done;
    } else {
      ok = present::RunWidgetCommand(verb, arg, main.data(), keyOf);
    }
    if (!ok && !over) {
      std::cerr << "ui-present: cannot run \"" << cmd << "\"\n";
      rc = 1;
      over = true;
      QApplication::exit(rc);
    }
    // A command that closed the last window ends the program before the next one runs.
    endWhenAllClosed();
  };
  if (!script.empty()) QTimer::singleShot(100, step);
  return QApplication::exec();
}

}  // namespace

namespace {
constexpr const char* kUsage =
    "usage: ui-present [--scenario NAME] [--frames N] [--pane-width PX] [--script \"CMD; CMD; ...\"]\n"
    "                  | --list | --help\n"
    "Shows a scenario's windows on the display and runs the script's commands as a person's input\n"
    "(click, right-click, double-click, click-at, move, leave, wheel, type, commit, key, drag, grab, dump,\n"
    "focus, ...). --pane-width gives a panel scenario's task pane PX pixels (from 100 to 4000).";
}  // namespace

int main(int argc, char** argv) {
  std::string scenario = "demo-dialog", script;
  int frames = -1, pane_width = 0;
  bool list = false, help = false;
  for (int i = 1; i < argc; ++i) {
    const bool value = i + 1 < argc;
    if (std::strcmp(argv[i], "--list") == 0) {
      list = true;
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      help = true;
    } else if (std::strcmp(argv[i], "--scenario") == 0 && value) {
      scenario = argv[++i];
    } else if (std::strcmp(argv[i], "--frames") == 0 && value) {
      const std::string v = argv[++i];
      char* end = nullptr;
      const long n = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0' || n < 0 || n > 1000000) {
        std::cerr << "ui-present: --frames " << v << ": give a whole number from 0 to 1000000\n";
        return 2;
      }
      frames = static_cast<int>(n);
    } else if (std::strcmp(argv[i], "--pane-width") == 0 && value) {
      const std::string v = argv[++i];
      char* end = nullptr;
      const long n = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0' || n < 100 || n > 4000) {
        std::cerr << "ui-present: --pane-width " << v << ": give a width from 100 to 4000 pixels\n";
        return 2;
      }
      pane_width = static_cast<int>(n);
    } else if (std::strcmp(argv[i], "--script") == 0 && value) {
      script = argv[++i];
    } else {
      std::cerr << "ui-present: unknown argument " << argv[i] << '\n' << kUsage << '\n';
      return 2;
    }
  }
  present::AddToolScenarios();
  if (list) {
    for (const auto& name : present::ScenarioNames()) std::cout << name << '\n';
    return 0;
  }
  if (help) {
    std::cout << present::ScenarioUsage(kUsage);
    return 0;
  }
  if (!platform::PrepareQtDisplay(platform::QtDisplayUse::kInteractive, "ui-present")) return 1;
  present::EnsureRuntimeDir();
  // Qt widgets need the widget application; the layer's windows keep the one they always had.
  const bool widgets = present::IsWidgetScenario(scenario);
  std::unique_ptr<QGuiApplication> app = widgets ? std::make_unique<QApplication>(argc, argv)
                                                 : std::make_unique<QGuiApplication>(argc, argv);
  gdi::EnsureGuiApp();  // the window core now waits inside Qt's dispatcher
  platform::winapi::SetModalDriver(
      std::make_shared<PresentModalDriver>(platform::winapi::InteractiveDriver()));
  present::SetEndReporter(
      [](int code) { std::cout << "ui-present: dialog ended with " << code << std::endl; });
  const present::Scene scene = present::RunScenario(scenario);
  if (!scene.widgets.empty() && scene.windows.empty()) {
    for (const auto& note : scene.notes) std::cerr << "ui-present: warning: " << note << '\n';
    const int code = PresentWidgets(scene, script, frames);
    if (scene.release) scene.release();
    return code;
  }
  if (scene.windows.empty()) {
    std::cerr << "ui-present: " << present::NoWindowReason(scenario, scene) << '\n';
    return 2;
  }
  for (const auto& note : scene.notes) std::cerr << "ui-present: warning: " << note << '\n';
  if (pane_width > 0 && !present::SetScenePaneWidth(scene.windows.front(), pane_width))
    std::cerr << "ui-present: warning: --pane-width: the scenario " << scenario << " has no task pane\n";
  present::Desktop presenter(scene.windows.front());
  presenter.OnTextOverflow([](const std::string& w) { std::cerr << "ui-present: warning: " << w << '\n'; });
  presenter.Sync();
  QTimer tick;
  int rc = 0;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    presenter.Sync();
    if (presenter.empty()) PostQuitMessage(rc);
    if (frames >= 0 && presenter.ticks() > frames) PostQuitMessage(0);
  });
  tick.start(30);
  // The script's commands run one after the other from a timer. A command that opens something
  // modal (a message box, say) waits in its loop: the commands after it run inside that loop,
  // so the script can answer it, and the waiting command ends once it is answered.
  // Each step is a timer of its own, made before the command runs: Qt does not fire a timer
  // again while its slot runs, and the next step must fire inside the modal loop.
  const std::vector<std::string> commands = SplitScript(script);
  std::size_t next = 0;
  int busyDepth = -1;  // the modal depth the running command started at; -1 when none runs
  bool exposed = false, over = false;
  int closingTicks = 0;
  std::function<void()> step = [&] {
    if (over) return;
    if ((busyDepth >= 0 && g_presentModalDepth <= busyDepth) || (g_presentHolding && g_presentHolding())) {
      QTimer::singleShot(10, step);  // the running command is not waiting in a modal loop
      return;
    }
    if (!exposed) {
      exposed = true;
      if (auto* s = presenter.first()) (void)QTest::qWaitForWindowExposed(s, 5000);
    }
    if (next >= commands.size()) {
      // The last commands ran inside a modal loop: it ends once they answered it; one left open
      // ends with the program a moment later.
      if (busyDepth >= 0 && ++closingTicks < 200) {
        QTimer::singleShot(10, step);
        return;
      }
      over = true;
      PostQuitMessage(rc);
      return;
    }
    const std::string& cmd = commands[next++];
    QTimer::singleShot(10, step);
    const int outer = busyDepth;
    busyDepth = g_presentModalDepth;
    const bool ok = Run(cmd, presenter);
    busyDepth = outer;
    // Inside a modal loop the command took the messages its loop waits for: a message of no
    // meaning wakes the loop so that it sees whether it ended.
    if (g_presentModalDepth > 0 && !presenter.empty()) PostMessageW(scene.windows.front(), WM_NULL, 0, 0);
    if (!ok && !over) {
      std::cerr << "ui-present: cannot run \"" << cmd << "\"\n";
      rc = 1;
      over = true;
      PostQuitMessage(rc);
    }
  };
  if (!script.empty()) QTimer::singleShot(100, step);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0)) {
    Handle(m);
  }
  const int code = static_cast<int>(m.wParam);
  for (HWND h : platform::winapi::TopLevelWindows()) DestroyWindow(h);
  return code;
}
