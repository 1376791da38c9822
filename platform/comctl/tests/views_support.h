// Fixture of the view-control tests: a visible top-level owner window that records every
// WM_NOTIFY, WM_COMMAND and scroll message its controls send, and can answer notifications.
#pragma once

#include <QImage>  // what the tests read their pictures from
#include <functional>
#include <string>
#include <vector>

#include "platform/comctl/comctl.h"
#include "platform/uitest/uitest.h"

namespace views_test {

/// One message the owner received.
struct Heard {
  UINT msg = 0;
  UINT code = 0;    ///< WM_NOTIFY: the code; WM_COMMAND: the notification; scroll: LOWORD
  UINT_PTR id = 0;  ///< WM_NOTIFY idFrom; WM_COMMAND the id; scroll: HIWORD (position)
  HWND from = nullptr;
};

class ViewsTest : public ui::test::Desktop {
 protected:
  void SetUp() override;
  void TearDown() override;
  /// A child control of the owner.
  HWND Make(const wchar_t* cls, DWORD style, int x, int y, int w, int h, int id = 100, DWORD exstyle = 0);
  /// Messages heard with that message number (WM_NOTIFY, WM_COMMAND, WM_HSCROLL ...).
  std::vector<Heard> HeardOf(UINT msg) const;
  /// WM_NOTIFY codes in order.
  std::vector<UINT> Codes() const;
  POINT At(HWND h, int x, int y) const { return ui::test::Input::At(h, x, y); }

  HWND owner_ = nullptr;
  std::vector<Heard> heard_;
  /// Called for every WM_NOTIFY; its result is the answer (nullopt-like: 0 by default).
  std::function<LRESULT(NMHDR*)> on_notify_;
  std::size_t image_lists_ = 0;

 private:
  static LRESULT CALLBACK OwnerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  static ViewsTest* current_;
};

}  // namespace views_test
