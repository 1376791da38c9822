// The setup dialog as a window: the settings grid (the grid kit's control) over a 50-pixel
// strip with OK and Cancel in its bottom-right corner; the grid's edit events go to the
// dialog's handlers, OK checks, writes and restarts, and the window closes after it. Dialog
// mode shows it on the display.
#pragma once

#include <memory>

#include "platform/flexgrid/grid.h"
#include "platform/kits/dialog_resizer.h"
#include "platform/winapi/winapi.h"
#include "remote/setup/setup_dialog.h"

namespace remsetta {

inline constexpr int kSetupGridId = 1001;

class setup_window final : public gridkit::IGridEventSink {
 public:
  /// Makes the window (shown) and fills the grid; window() is null when that failed.
  explicit setup_window(const product_identity& identity,
                        std::chrono::milliseconds stop_limit = std::chrono::seconds(10));
  ~setup_window();
  /// The object behind a setup dialog's window; null for any other window.
  static setup_window* of(HWND window);
  HWND window() const { return window_; }
  gridkit::IGridControl* grid() const { return grid_; }
  /// The size grip in the bottom-right corner.
  HWND size_grip() const { return resizer_.Grip(); }
  setup_dialog& dialog() { return *dialog_; }
  /// Set when the window closed: 1 by OK, 2 by Cancel or the frame's close button.
  int result() const { return result_; }

  void OnGridEvent(DISPID id, VARIANT* args, UINT count) override;

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  void End(int result);
  void Layout();
  void FitHeightToRows(bool grow_only);
  void ShowModel();
  HWND window_ = nullptr;
  HWND ok_ = nullptr;
  HWND cancel_ = nullptr;
  gridkit::IGridControl* grid_ = nullptr;
  std::unique_ptr<setup_dialog> dialog_;
  // The size grip in the bottom-right corner, as large as a scroll-bar corner.
  ui::DialogResizer resizer_;
  int result_ = 0;
};

/// Dialog mode of the program: shows the setup dialog on the display (the desktop's windows;
/// Qt's offscreen platform when QT_QPA_PLATFORM says so) and runs it until OK, Cancel or its
/// close button ends it. 0 then; 1 when the dialog could not be made.
int run_setup_dialog(const product_identity& identity);

}  // namespace remsetta
