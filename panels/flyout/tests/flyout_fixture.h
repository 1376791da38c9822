// A flyout dialog in a plain parent window, with a fake panel as events handler and pane.
#pragma once

#include <memory>
#include <vector>

#include <QImage>

#include "panels/flyout/flyout_controls.h"
#include "panels/flyout/flyout_dialog.h"
#include "panels/flyout/flyout_pictures.h"
#include "study/controller/study_interfaces.h"
#include "common/services/product_settings.h"
#include "platform/base/text.h"
#include "platform/gdi/gdi.h"
#include "platform/uitest/uitest.h"

namespace flyout_ui_test {

using namespace ParametricStudy;
using namespace ParametricStudy::Flyout;

/// The study's events handler as the controls reach it: records the messages shown.
struct FakeEvents : IZNQParametricStudyEventsHandler {
  void OnTabActivated(int) override {}
  void OnButton(VaristadButton) override {}
  void OnParameterSelectionChanged() override {}
  void OnGoalSelectionChanged() override {}
  void SetScenarioRunOptions(int, StudyRunOptions&, bool) override {}
  bool SetScenarioValue(int, int, const wchar_t*) override { return false; }
  bool CheckScenarioValue(int, int, const wchar_t*, CZNQString&) override { return false; }
  void OnScenarioSelectionChanged() override {}
  void OnRemoveParameterColumns() override {}
  void OnRemoveGoalColumns() override {}
  void OnRemoveScenarios() override {}
  void GetScenarioValueFlag(int, int, bool&, znq_shared_array<CZNQString>&) override {}
  void SetStudyMode(VaristadMode) override {}
  ZNQMessageBoxResults_e ShowMessage(const wchar_t* text, ZNQMessageBoxOptions_e) override {
    messages.push_back(text ? text : L"");
    return mbrOk;
  }
  void QueryClose(bool&) override {}
  void QueryCommand5502(bool&) override {}
  void StopCalculation(int) override {}
  std::vector<std::wstring> messages;
};

/// The panel side: records pane widths and visibility; its events handler records messages.
struct FakePanel : EventsHandler, FlyoutPaneManipulator {
  IZNQParametricStudyEventsHandler* GetEventsHandler() override { return &events; }
  FakeEvents events;
  void ShowFlyoutPane(bool show) override { shown.push_back(show); }
  int GetFlyoutPaneWidth() override { return width; }
  void SetFlyoutPaneWidth(int w) override {
    width = w;
    widths.push_back(w);
  }
  int width = 300;
  std::vector<int> widths;
  std::vector<bool> shown;
};

class FlyoutTest : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    InitCommonControls();
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"Panel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, mfc::CRect(0, 0, 420, 500),
                                nullptr, 0));
    dialog = std::make_unique<Dialog>(&panel, &panel);
    ASSERT_TRUE(dialog->Create(&parent));
    Resize(300, 400);
  }
  void TearDown() override {
    dialog.reset();
    if (parent.m_hWnd) parent.DestroyWindow();
    SetFlyoutPictureLoader({});
    Desktop::TearDown();
  }
  /// The dialog's client area becomes w x h and the flyout is laid out.
  void Resize(int w, int h) {
    dialog->MoveWindow(0, 0, w, h);
    dialog->LayoutFlyout();
  }
  RECT ClientOf(HWND window) {
    RECT r{};
    ::GetClientRect(window, &r);
    return r;
  }
  /// A window's rectangle in its parent's client coordinates.
  RECT PlaceOf(HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ::ScreenToClient(::GetParent(window), &a);
    ::ScreenToClient(::GetParent(window), &b);
    return RECT{a.x, a.y, b.x, b.y};
  }
  /// The header band as the panel's window shows it: the whole window rendered, then cut to
  /// the header's rectangle.
  QImage RenderHeader() {
    const QImage whole = gdi::RenderWindow(parent.m_hWnd);
    RECT window{}, header{};
    ::GetWindowRect(parent.m_hWnd, &window);
    ::GetWindowRect(dialog->GetHeader().m_hWnd, &header);
    return whole.copy(header.left - window.left, header.top - window.top, header.right - header.left,
                      header.bottom - header.top);
  }
  void Click(HWND dialogWindow, int id) {
    ::SendMessageW(dialogWindow, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialogWindow, id)));
  }

  mfc::CWnd parent;
  FakePanel panel;
  std::unique_ptr<Dialog> dialog;
};

}  // namespace flyout_ui_test
