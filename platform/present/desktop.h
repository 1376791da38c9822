// The window layer's top-level windows shown on a desktop (a display, or Qt's offscreen
// platform in tests): each visible top-level window becomes a frameless Qt window that shows its
// kept surface, and the desktop's mouse, wheel, keys and clipboard reach the layer. The
// presenter tool and the programs that open a window of the layer on a display share it.
#pragma once

#include <QImage>
#include <QRasterWindow>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/winapi/winapi.h"

namespace present {

/// Whether there is a display to show windows on: QT_QPA_PLATFORM names a platform, or
/// DISPLAY or WAYLAND_DISPLAY is set.
bool DisplayPresent();

/// Whether a program shows its windows on the display: a display is present, Qt's platform is
/// not an offscreen one, and neither the program's headless option (`headless`) nor the
/// environment variable TARNWELL_HEADLESS (set and not "0") asks for none.
bool ShowWindows(bool headless = false);

/// Gives the program a private runtime folder when XDG_RUNTIME_DIR is unset (Qt warns without
/// one): a new folder only its user can enter, removed when the program ends. Call it before
/// the Qt application is made; children started later share the folder.
void EnsureRuntimeDir();

/// The layer's screen becomes the display's: its primary screen's size and work area (a window
/// maximised on the layer fills the desktop's work area). Nothing on an offscreen platform.
void AdoptDisplayScreen();

/// One desktop window showing one top-level window of the layer; input on it goes to the layer
/// as a device's would, and closing it asks the layer's window to close (WM_CLOSE).
class DesktopWindow : public QRasterWindow {
 public:
  explicit DesktopWindow(HWND h);
  ~DesktopWindow() override;
  HWND hwnd() const { return h_; }
  /// Follows the layer's window: its place and size, its cursor, and a new picture when it
  /// changed.
  void Sync();
  /// Pictures shown so far.
  int frames() const { return frames_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override { Key(e, true); }
  void keyReleaseEvent(QKeyEvent* e) override { Key(e, false); }
  void focusInEvent(QFocusEvent*) override;
  bool event(QEvent* e) override;

 private:
  POINT At(const QPointF& local) const;
  void Key(QKeyEvent* e, bool down);
  void Commit(const QString& text);
  HWND h_;
  QRect geometry_;
  QImage image_;
  int frames_ = 0;
  HCURSOR cursor_ = reinterpret_cast<HCURSOR>(~std::uintptr_t{0});  // none shown yet
};

/// Keeps one DesktopWindow per visible top-level window of the layer (the windows a program
/// opens later, message boxes and choosers among them, appear at the next Sync), and the
/// layer's clipboard and the desktop's the same both ways.
class Desktop {
 public:
  /// main: the window the caller addresses first (a scene's or a program's main window).
  explicit Desktop(HWND main);
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;
  /// Shows new windows, drops those gone or hidden and repaints what changed.
  void Sync();
  /// Syncs every `ms` milliseconds from Qt's event loop (the layer's waits run it).
  void Follow(int ms = 30);
  /// Called with a warning for each label of a newly shown window whose text does not fit.
  void OnTextOverflow(std::function<void(const std::string&)> report) { overflow_ = std::move(report); }
  bool empty() const { return windows_.empty(); }
  int ticks() const { return ticks_; }
  /// The main window's desktop window; null while it is not shown.
  DesktopWindow* first() const { return of(main_); }
  /// The desktop window of a shown top-level window of the layer; null for another.
  DesktopWindow* of(HWND top) const;
  /// The shown top-level windows other than the main one (message boxes, dialogs, popups).
  std::vector<HWND> others() const;

 private:
  void ToDesktop();
  void FromDesktop();
  HWND main_;
  std::map<HWND, std::unique_ptr<DesktopWindow>> windows_;
  std::function<void(const std::string&)> overflow_;
  QTimer tick_;
  int ticks_ = 0;
  bool echo_ = false;
};

}  // namespace present
