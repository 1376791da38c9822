/*
 * Gives the view control tests an owner window that records what its child controls report. SetUp
 * makes the window, Make puts controls on it, and OwnerProc stores their notifications, commands
 * and scroll messages in heard_ in order of arrival. HeardOf and Codes filter that record for the
 * tests. TearDown destroys the owner and checks that the image list count is back where it
 * started.
 */
#include "views_support.h"

namespace views_test {

ViewsTest* ViewsTest::current_ = nullptr;

LRESULT CALLBACK ViewsTest::OwnerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  ViewsTest* self = current_;
  // Messages sent while CreateWindowExW is still running go to DefWindowProcW, since owner_ is
  // assigned only when it returns.
  if (self && h == self->owner_) {
    if (msg == WM_NOTIFY) {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      self->heard_.push_back({msg, hdr->code, hdr->idFrom, hdr->hwndFrom});
      // The message is recorded first; the handler's result then goes back to the control as the
      // answer.
      if (self->on_notify_) return self->on_notify_(hdr);
      return 0;
    }
    if (msg == WM_COMMAND) {
      self->heard_.push_back({msg, HIWORD(wp), LOWORD(wp), reinterpret_cast<HWND>(lp)});
      return 0;
    }
    if (msg == WM_HSCROLL || msg == WM_VSCROLL) {
      self->heard_.push_back({msg, LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp)});
      return 0;
    }
  }
  return DefWindowProcW(h, msg, wp, lp);
}

void ViewsTest::SetUp() {
  Desktop::SetUp();
  InitCommonControls();
  image_lists_ = platform::comctl::ImageListCount();
  WNDCLASSEXW wc;
  wc.lpfnWndProc = OwnerProc;
  wc.lpszClassName = L"ViewsTestOwner";
  RegisterClassExW(&wc);
  current_ = this;
  owner_ = CreateWindowExW(0, L"ViewsTestOwner", L"owner", WS_POPUP | WS_VISIBLE, 100, 100, 600, 400, nullptr,
                           nullptr, nullptr, nullptr);
  ASSERT_NE(owner_, nullptr);
}

void ViewsTest::TearDown() {
  // The controls go with their owner, so this must come before the image list count. A test may
  // already have destroyed the window itself.
  if (IsWindow(owner_)) DestroyWindow(owner_);
  current_ = nullptr;
  EXPECT_EQ(platform::comctl::ImageListCount(), image_lists_) << "image lists leaked";
  Desktop::TearDown();
}

HWND ViewsTest::Make(const wchar_t* cls, DWORD style, int x, int y, int w, int h, int id, DWORD exstyle) {
  HWND c = CreateWindowExW(exstyle, cls, L"", WS_CHILD | WS_VISIBLE | style, x, y, w, h, owner_,
                           reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
  EXPECT_NE(c, nullptr);
  return c;
}

std::vector<Heard> ViewsTest::HeardOf(UINT msg) const {
  std::vector<Heard> out;
  for (const auto& h : heard_)
    if (h.msg == msg) out.push_back(h);
  return out;
}

std::vector<UINT> ViewsTest::Codes() const {
  std::vector<UINT> out;
  for (const auto& h : heard_)
    if (h.msg == WM_NOTIFY) out.push_back(h.code);
  return out;
}

}  // namespace views_test
