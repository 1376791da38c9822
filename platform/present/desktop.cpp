// The layer's windows on a desktop.
#include "platform/present/desktop.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWheelEvent>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/gdi/gdi.h"

namespace present {

namespace {

// The keypad's keys have virtual keys of their own (with Num Lock on, Qt reports the digit or
// operator the key types and the keypad modifier).
UINT KeypadKey(int key) {
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + static_cast<UINT>(key - Qt::Key_0);
  switch (key) {
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Period:
    case Qt::Key_Comma: return VK_DECIMAL;
    case Qt::Key_Slash: return VK_DIVIDE;
    default: return 0;
  }
}

UINT VirtualKey(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<UINT>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Delete:
      return VK_DELETE;
    case Qt::Key_Insert:
      return VK_INSERT;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_Shift:
      return VK_SHIFT;
    case Qt::Key_Control:
      return VK_CONTROL;
    case Qt::Key_Alt:
      return VK_MENU;
    case Qt::Key_Menu:
      return VK_APPS;
    case Qt::Key_Period:
      return VK_OEM_PERIOD;
    case Qt::Key_Comma:
      return VK_OEM_COMMA;
    case Qt::Key_Minus:
      return VK_OEM_MINUS;
    case Qt::Key_Equal:
      return VK_OEM_PLUS;
    case Qt::Key_Semicolon:
      return VK_OEM_1;
    case Qt::Key_Slash:
      return VK_OEM_2;
    case Qt::Key_QuoteLeft:
      return VK_OEM_3;
    case Qt::Key_BracketLeft:
      return VK_OEM_4;
    case Qt::Key_Backslash:
      return VK_OEM_5;
    case Qt::Key_BracketRight:
      return VK_OEM_6;
    case Qt::Key_Apostrophe:
      return VK_OEM_7;
    default:
      return 0;
  }
}

Qt::CursorShape Shape(HCURSOR c) {
  if (c == LoadCursorW(nullptr, IDC_IBEAM)) return Qt::IBeamCursor;
  if (c == LoadCursorW(nullptr, IDC_WAIT)) return Qt::WaitCursor;
  if (c == LoadCursorW(nullptr, IDC_CROSS)) return Qt::CrossCursor;
  if (c == LoadCursorW(nullptr, IDC_SIZEWE)) return Qt::SizeHorCursor;
  if (c == LoadCursorW(nullptr, IDC_SIZENS)) return Qt::SizeVerCursor;
  if (c == LoadCursorW(nullptr, IDC_HAND)) return Qt::PointingHandCursor;
  return Qt::ArrowCursor;
}

// A module's own cursor shows its picture, its hot spot at the top left; a standard one its shape.
QCursor CursorOf(HCURSOR c) {
  static auto* made = new std::map<HCURSOR, QCursor>;
  if (const auto it = made->find(c); it != made->end()) return it->second;
  std::string png;
  QPixmap picture;
  if (platform::winapi::CursorPicture(c, &png) &&
      picture.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<uint>(png.size()), "PNG"))
    return made->emplace(c, QCursor(picture, 0, 0)).first->second;
  return QCursor(Shape(c));
}

// The layer's clipboard as one text.
void SetLayerClipboardText(const std::wstring& text) {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GHND, (text.size() + 1) * sizeof(wchar_t));
  std::wmemcpy(static_cast<wchar_t*>(GlobalLock(block)), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

std::wstring LayerClipboardText() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) text = static_cast<const wchar_t*>(GlobalLock(h));
  CloseClipboard();
  return text;
}

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

}  // namespace

bool DisplayPresent() { return Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY"); }

namespace {
bool OffscreenPlatform(const std::string& name) { return name == "offscreen" || name == "minimal"; }

std::string& RuntimeDirMade() {
  static std::string dir;
  return dir;
}
}  // namespace

bool ShowWindows(bool headless) {
  if (headless || !DisplayPresent()) return false;
  if (const char* h = std::getenv("TARNWELL_HEADLESS"); h && *h && std::strcmp(h, "0") != 0) return false;
  const char* qpa = std::getenv("QT_QPA_PLATFORM");
  if (qpa && *qpa) return !OffscreenPlatform(qpa);
  return Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

void EnsureRuntimeDir() {
  if (Set("XDG_RUNTIME_DIR")) return;
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / ("tarnwell-runtime-" + std::to_string(getuid()) + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) return;
  chmod(pattern.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
  RuntimeDirMade() = pattern;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(RuntimeDirMade(), ignored);
  });
}

void AdoptDisplayScreen() {
  if (OffscreenPlatform(QGuiApplication::platformName().toStdString())) return;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect all = screen->geometry(), work = screen->availableGeometry();
  if (all.isEmpty() || work.isEmpty()) return;
  platform::winapi::DesktopConfig config;
  config.monitors = {{{all.left(), all.top(), all.left() + all.width(), all.top() + all.height()},
                      {work.left(), work.top(), work.left() + work.width(), work.top() + work.height()}}};
  // The display's own panels make its work area; the layer draws no taskbar of its own.
  config.taskbar = RECT{0, 0, 0, 0};
  config.cursor = POINT{all.left() + all.width() / 2, all.top() + all.height() / 2};
  platform::winapi::ConfigureDesktop(config);
}

// ---- DesktopWindow ----

DesktopWindow::DesktopWindow(HWND h) : h_(h) {
  const auto ex = GetWindowLongPtrW(h, GWL_EXSTYLE);
  wchar_t cls[64];
  GetClassNameW(h, cls, 64);
  Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
  // Menus run their own loop with the layer's capture, so they take no Qt grab: a tool tip
  // window stays on top without taking the keyboard from the window that opened it.
  if (std::wcscmp(cls, L"tooltips_class32") == 0 || std::wcscmp(cls, L"#32768") == 0 ||
      (ex & WS_EX_TOOLWINDOW))
    flags = Qt::ToolTip | Qt::FramelessWindowHint;
  else if (std::wcscmp(cls, L"ComboLBox") == 0)
    flags = Qt::Popup | Qt::FramelessWindowHint;
  setFlags(flags);
  wchar_t title[256];
  GetWindowTextW(h, title, 256);
  setTitle(QString::fromWCharArray(title));
  gdi::KeepSurface(h_);
  Sync();
}

DesktopWindow::~DesktopWindow() { gdi::KeepSurface(h_, false); }

void DesktopWindow::Sync() {
  RECT r;
  GetWindowRect(h_, &r);
  const QRect want(r.left, r.top, r.right - r.left, r.bottom - r.top);
  if (want != geometry_) {
    geometry_ = want;
    setGeometry(want);
  }
  if (const HCURSOR c = GetCursor(); c != cursor_) {
    cursor_ = c;
    setCursor(CursorOf(c));
  }
  // Only what changed is painted again; an unchanged window costs nothing per tick.
  if (gdi::RepaintSurface(h_)) {
    image_ = gdi::SurfaceOf(h_);
    update();
    ++frames_;
  }
}

void DesktopWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, image_);
}

// The layer's screen point of a position in this window (the desktop may have moved it).
POINT DesktopWindow::At(const QPointF& local) const {
  RECT r;
  GetWindowRect(h_, &r);
  return POINT{r.left + static_cast<LONG>(local.x()), r.top + static_cast<LONG>(local.y())};
}

void DesktopWindow::mouseMoveEvent(QMouseEvent* e) {
  platform::winapi::InjectMouse(WM_MOUSEMOVE, At(e->position()));
}

void DesktopWindow::mousePressEvent(QMouseEvent* e) {
  // A click gives the window the keyboard, as a window manager does (and there may be none).
  if (!isActive() && !(flags() & (Qt::ToolTip & ~Qt::Window))) requestActivate();
  platform::winapi::InjectMouse(WM_MOUSEMOVE, At(e->position()));
  platform::winapi::InjectMouse(e->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN,
                                At(e->position()));
}

void DesktopWindow::mouseReleaseEvent(QMouseEvent* e) {
  platform::winapi::InjectMouse(e->button() == Qt::RightButton ? WM_RBUTTONUP : WM_LBUTTONUP,
                                At(e->position()));
}

void DesktopWindow::wheelEvent(QWheelEvent* e) {
  // Qt's angle is in eighths of a degree; a notch is 15 degrees, WHEEL_DELTA in the layer.
  const QPoint angle = e->angleDelta();
  const POINT at = At(e->position());
  if (angle.y()) platform::winapi::InjectWheel(at, angle.y());
  if (angle.x()) platform::winapi::InjectWheel(at, angle.x(), true);
}

void DesktopWindow::focusInEvent(QFocusEvent*) {
  if (GetAncestor(GetFocus(), GA_ROOT) != h_) SetActiveWindow(h_);
}

bool DesktopWindow::event(QEvent* e) {
  // The window takes text from input methods (a compose key, dead keys, a character picker).
  if (e->type() == QEvent::InputMethodQuery) {
    auto* q = static_cast<QInputMethodQueryEvent*>(e);
    if (q->queries() & Qt::ImEnabled) q->setValue(Qt::ImEnabled, true);
    if (q->queries() & Qt::ImHints) q->setValue(Qt::ImHints, static_cast<int>(Qt::ImhNone));
    q->accept();
    return true;
  }
  if (e->type() == QEvent::InputMethod) {
    Commit(static_cast<QInputMethodEvent*>(e)->commitString());
    e->accept();
    return true;
  }
  // The pointer left this window on the display: for the layer it left the program's windows
  // (entering another of them moves it there at once). Where the display's pointer now stands
  // is the layer's cursor too, so that a window checking the cursor sees it gone; a leave with
  // the pointer still over this window (a synthetic one) keeps the layer's cursor.
  if (e->type() == QEvent::Leave) {
    const QPoint pointer = QCursor::pos();
    if (geometry().contains(pointer)) {
      platform::winapi::InjectMouseLeave();
    } else {
      const POINT at{pointer.x(), pointer.y()};
      platform::winapi::InjectMouseLeave(&at);
    }
  }
  if (e->type() == QEvent::Close) {
    SendMessageW(h_, WM_CLOSE, 0, 0);  // the layer decides; the window stays until it is destroyed
    e->ignore();
    return true;
  }
  return QRasterWindow::event(e);
}

// What a key event types, for WM_CHAR: its text when that is printable (control characters,
// Ctrl's among them, come from the layer's own key map), else nothing.
std::u16string TypedText(const QKeyEvent* e) {
  const QString text = e->text();
  if (text.isEmpty()) return {};
  const auto mods = e->modifiers();
  // Ctrl with a key types nothing (AltGr, reported as Ctrl+Alt by some servers, does).
  if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) return {};
  for (const QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0)) return {};
  return text.toStdU16String();
}

void DesktopWindow::Key(QKeyEvent* e, bool down) {
  const std::u16string text = down ? TypedText(e) : std::u16string();
  UINT vk = (e->modifiers() & Qt::KeypadModifier) ? KeypadKey(e->key()) : 0;
  if (!vk) vk = VirtualKey(e->key());
  // A character with no key of the layer's own ("(", "ü", a dead key's composition).
  if (!vk && (!text.empty() || (!down && !e->text().isEmpty()))) vk = VK_PACKET;
  if (!vk) return;
  if (down && vk != VK_SHIFT && vk != VK_CONTROL && vk != VK_MENU) {
    // Modifiers Qt reports but whose own events went elsewhere (another window had the focus).
    const bool shift = e->modifiers() & Qt::ShiftModifier, ctrl = e->modifiers() & Qt::ControlModifier;
    if (shift != ((GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0)) platform::winapi::InjectKey(VK_SHIFT, shift);
    if (ctrl != ((GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0)) platform::winapi::InjectKey(VK_CONTROL, ctrl);
  }
  platform::winapi::InjectKey(vk, down, down && e->isAutoRepeat(), text);
}

// Text an input method composed (a dead key's composition, a character picked from a list)
// arrives committed, with no key: it is typed as characters of their own.
void DesktopWindow::Commit(const QString& text) {
  if (text.isEmpty()) return;
  platform::winapi::InjectKey(VK_PACKET, true, false, text.toStdU16String());
  platform::winapi::InjectKey(VK_PACKET, false);
}

// ---- Desktop ----

Desktop::Desktop(HWND main) : main_(main) {
  AdoptDisplayScreen();
  platform::winapi::SetClipboardObserver([this] { ToDesktop(); });
  QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &tick_, [this] { FromDesktop(); });
  QObject::connect(&tick_, &QTimer::timeout, [this] { Sync(); });
}

Desktop::~Desktop() {
  tick_.stop();
  platform::winapi::SetClipboardObserver(nullptr);
}

void Desktop::Follow(int ms) { tick_.start(ms); }

void Desktop::Sync() {
  std::map<HWND, bool> live;
  for (HWND h : platform::winapi::TopLevelWindows())
    if (IsWindowVisible(h)) live[h] = true;
  for (auto it = windows_.begin(); it != windows_.end();)
    if (!live.count(it->first)) {
      it = windows_.erase(it);
    } else {
      ++it;
    }
  for (auto& [h, yes] : live) {
    auto& w = windows_[h];
    if (!w) {
      w = std::make_unique<DesktopWindow>(h);
      w->show();
      // The layer's active window takes the display's keyboard when it shows.
      if (GetActiveWindow() == h && !(w->flags() & (Qt::ToolTip & ~Qt::Window))) w->requestActivate();
      if (overflow_)
        for (const auto& warning : TextOverflows(h)) overflow_(warning);
    } else {
      w->Sync();
    }
  }
  ++ticks_;
}

DesktopWindow* Desktop::of(HWND top) const {
  auto it = windows_.find(top);
  return it == windows_.end() ? nullptr : it->second.get();
}

std::vector<HWND> Desktop::others() const {
  std::vector<HWND> out;
  for (const auto& [h, window] : windows_)
    if (h != main_) out.push_back(h);
  return out;
}

void Desktop::ToDesktop() {
  if (echo_) return;
  const std::wstring text = LayerClipboardText();
  echo_ = true;
  QGuiApplication::clipboard()->setText(QString::fromStdWString(text));
  echo_ = false;
}

void Desktop::FromDesktop() {
  if (echo_) return;
  const std::wstring text = QGuiApplication::clipboard()->text().toStdWString();
  echo_ = true;
  SetLayerClipboardText(text);
  echo_ = false;
}

}  // namespace present
