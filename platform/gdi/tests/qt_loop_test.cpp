// The window core's waits inside Qt's dispatcher: a worker's post wakes a GetMessage blocked in
// Qt, Qt timers fire inside a modal dialog loop, and deleteLater() is carried out at idle.
#include <gtest/gtest.h>

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/gdi/gdi.h"
#include "platform/uitest/uitest.h"
#include "platform/winapi/modal.h"
#include "platform_gdi_qt_tests_res.h"

namespace {

class QtLoop : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    gdi::EnsureGuiApp();
    WNDCLASSEXW wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"QtLoopPlain";
    RegisterClassExW(&wc);
    top_ = CreateWindowExW(0, L"QtLoopPlain", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    DestroyWindow(top_);
    Desktop::TearDown();
  }
  HWND top_ = nullptr;
};

TEST_F(QtLoop, WorkerPostWakesGetMessageBlockedInQt) {
  bool qt_event_ran = false;
  QTimer::singleShot(0, [&] { qt_event_ran = true; });  // a Qt event waiting in Qt's queue
  std::thread worker([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PostMessageW(top_, WM_USER + 7, 0, 0);
  });
  MSG m;
  ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  worker.join();
  EXPECT_EQ(m.message, WM_USER + 7u);
  EXPECT_TRUE(qt_event_ran);  // Qt's events were handled while we waited
}

INT_PTR CALLBACK WaitProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

TEST_F(QtLoop, QtTimerFiresInsideAModalDialogLoop) {
  auto previous = platform::winapi::SetModalDriver(platform::winapi::InteractiveDriver());
  int fired = 0;
  QTimer::singleShot(20, [&] {
    ++fired;
    HWND dlg = FindWindowExW(nullptr, nullptr, L"#32770", L"Waiting");
    EndDialog(dlg, 42);
    PostMessageW(dlg, WM_NULL, 0, 0);  // lets the modal loop look again
  });
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_WAIT), top_, WaitProc, 0), 42);
  EXPECT_EQ(fired, 1);
  platform::winapi::SetModalDriver(previous);
}

TEST_F(QtLoop, DeleteLaterIsCarriedOutAtTheLoopsIdle) {
  QPointer<QObject> doomed = new QObject;
  doomed->deleteLater();
  std::thread worker([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostMessageW(top_, WM_USER, 0, 0);
  });
  MSG m;
  GetMessageW(&m, nullptr, 0, 0);
  worker.join();
  EXPECT_TRUE(doomed.isNull());
}

}  // namespace
