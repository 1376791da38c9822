// The database item selector as a flyout control: exclusive, 162 pixels high while visible and
// none while hidden, placed 7 and 6 pixels inside its rectangle.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "panels/explorer/panel/db_item_flyout.h"
#include "platform/uitest/uitest.h"

namespace {

using ComponentExplorer::Flyout::MaterialSelector;

class NoPane : public ParametricStudy::FlyoutPaneManipulator, public ParametricStudy::EventsHandler {
 public:
  void ShowFlyoutPane(bool) override {}
  int GetFlyoutPaneWidth() override { return 300; }
  void SetFlyoutPaneWidth(int) override {}
  IZNQParametricStudyEventsHandler* GetEventsHandler() override { return nullptr; }
};

class Selector : public ui::test::Desktop {};

TEST_F(Selector, HeightPlacementAndExclusiveness) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  HWND parent = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 500, nullptr, nullptr, nullptr, nullptr);
  NoPane pane;
  {
    ParametricStudy::Flyout::Dialog dialog(&pane, &pane);
    ASSERT_TRUE(dialog.Create(mfc::CWnd::FromHandle(parent)));
    boost::shared_ptr<MaterialSelector> selector;
    ASSERT_EQ(dialog.Admit(boost::make_shared<MaterialSelector>(), selector), 0);
    EXPECT_TRUE(selector->IsExclusive());
    EXPECT_EQ(selector->GetMinPaneWidth(), 0);
    EXPECT_EQ(selector->GetHeight(), 162);
    selector->SetRect(RECT{10, 20, 210, 320});
    RECT r{};
    ::GetWindowRect(selector->Dialog().m_hWnd, &r);
    EXPECT_EQ(r.right - r.left, 186);
    EXPECT_EQ(r.bottom - r.top, 288);
    // A second exclusive control is refused while the selector holds the content.
    boost::shared_ptr<MaterialSelector> second;
    EXPECT_NE(dialog.Admit(boost::make_shared<MaterialSelector>(), second), 0);
    selector->SetVisible(false);
    EXPECT_EQ(selector->GetHeight(), 0);
    dialog.DestroyWindow();
  }
  DestroyWindow(parent);
}

}  // namespace
