// The database item flyout in the explorer frame's right pane: the logic's fill operations, the
// tree and combo handlers under real clicks and keys, OK handing over the combo's text, Cancel,
// reopening, the no-op answers while closed, and the selector's height and placement.
#include <cstring>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "controls/flex_grid.h"
#include "panels/explorer/panel/explorer_frame.h"
#include "panels/explorer/panel/standin_explorer_host.h"
#include "platform/base/message_box.h"
#include "platform/comctl/comctl_basic.h"
#include "platform/comctl/comctl_views.h"
#include "platform/uitest/input.h"
#include "platform/uitest/uitest.h"

namespace {

using namespace component_explorer_panel;
using ui::test::Input;

// Builds a real explorer frame over the heatsink model inside a plain parent window, so that the
// tests can drive the flyout with actual mouse and key input. SetUp swaps the process-wide message
// box sink and TearDown puts the former one back.
class DbFlyout : public ui::test::Desktop {
 protected:
  HWND parent = nullptr;
  CComponentsExplorerFrame* frame = nullptr;
  CComponentsExplorerToolBar toolbar;
  boost::shared_ptr<StandinExplorerHost> core;
  platform::MessageBoxSink previous;

  void SetUp() override {
    ui::test::Desktop::SetUp();
    // Answers every message box with OK at once; a real one would wait for a user and hang the
    // test.
    previous = platform::SetMessageBoxSink([](const platform::MessageBoxRequest&) { return IDOK; });
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    parent = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 1000, 700, nullptr, nullptr, nullptr, nullptr);
    core = boost::make_shared<StandinExplorerHost>(standin_components::Model::Heatsink);
    frame = new CComponentsExplorerFrame;  // deleted with its window
    // The host and toolbar are handed over before Create, and the logic is expected to exist as
    // soon as Create returns.
    frame->SetHost(core);
    frame->SetToolbar(&toolbar);
    toolbar.SetFrame(frame);
    ASSERT_TRUE(frame->Create(nullptr, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 1000, 700},
                              mfc::CWnd::FromHandle(parent), nullptr, 0, nullptr));
    ASSERT_TRUE(frame->Logic());
  }
  void TearDown() override {
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    // The frame goes before its parent: destroying the parent first would destroy the child window
    // and delete the frame, leaving this pointer dangling. The null checks matter because TearDown
    // also runs after a failed assertion in SetUp.
    if (frame) frame->DestroyWindow();
    if (parent) DestroyWindow(parent);
    platform::SetMessageBoxSink(previous);
    ui::test::Desktop::TearDown();
  }
  component_explorer_logic::IComponentExplorerClientUI& Client() { return *frame->Logic()->GetClientUI(); }
  static void ClickCentre(HWND window) {
    RECT r{};
    ::GetClientRect(window, &r);
    Input::Click(Input::At(window, r.right / 2, r.bottom / 2));
    // Pumping lets the click's messages and the handlers they trigger finish before the test looks
    // at the result.
    ui::test::Pump();
  }
  static void ClickTreeItem(HWND tree, std::intptr_t item) {
    RECT r{};
    const auto handle = reinterpret_cast<HTREEITEM>(item);
    std::memcpy(static_cast<void*>(&r), &handle, sizeof handle);  // the item goes in where the rectangle comes out
    // TRUE asks for the rectangle of the item's text only, so the click lands on the label. The
    // message fails for an item that is not visible, and the assertion then leaves only this
    // helper, not the calling test.
    ASSERT_TRUE(::SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
    Input::Click(Input::At(tree, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ui::test::Pump();
  }
};

TEST_F(DbFlyout, ClosedFlyoutAnswersWithTheNoOpResults) {
  EXPECT_EQ(Client().GetDBItemSelectionUI(), nullptr);
  // A flyout that was never opened: inserting gives -1, clearing gives false, and the two
  // selection calls must simply return.
  DbItemFlyout closed(nullptr, nullptr);
  EXPECT_EQ(closed.InsertTreeItem(L"Copper", 0), -1);
  EXPECT_EQ(closed.AddComboItem(L"Library"), -1);
  EXPECT_FALSE(closed.ClearTree());
  EXPECT_FALSE(closed.ClearCombo());
  closed.SetComboSelection(0);
  closed.SelectTreeItem(0);
}

TEST_F(DbFlyout, OkHandsTheChosenComboTextToTheLogicAndGivesTheGridBack) {
  // The callback receives a bare pointer, so the text is copied into a string at once.
  std::vector<std::wstring> chosen;
  Client().ShowDBItemSelection(L"Material", [&](const wchar_t* text) { chosen.emplace_back(text); });
  ui::test::Pump();
  auto* ui = Client().GetDBItemSelectionUI();
  ASSERT_NE(ui, nullptr);
  auto* part = frame->DBItemFlyoutPart();
  EXPECT_FALSE(::IsWindowVisible(frame->right.grid->GetHwnd()));
  EXPECT_TRUE(::IsWindowVisible(part->DialogWindow()));
  EXPECT_TRUE(ui->ClearCombo());  // empty already: still true
  EXPECT_EQ(ui->AddComboItem(L"Project"), 0);
  EXPECT_EQ(ui->AddComboItem(L"Library"), 1);

  // The tree fills the dialog above the combo, which sits 5 pixels off the bottom.
  RECT dlg{}, tree{}, combo{};
  ::GetClientRect(::GetParent(part->Combo()), &dlg);
  ::GetWindowRect(part->Tree(), &tree);
  ::GetWindowRect(part->Combo(), &combo);
  POINT comboBottom{0, combo.bottom};
  ::ScreenToClient(::GetParent(part->Combo()), &comboBottom);
  // The dialog's client area starts at 0, so its bottom is its height. The combo's screen position
  // had to be converted first to be comparable.
  EXPECT_EQ(comboBottom.y, dlg.bottom - 5);
  EXPECT_EQ(tree.right - tree.left, dlg.right);
  // Both rectangles are in screen coordinates, so their distance needs no conversion.
  EXPECT_EQ(combo.top - tree.bottom, 5);

  int comboIndex = -1;
  ui->SetComboSelectionHandler([&](int index) { comboIndex = index; });
  ::SetFocus(part->Combo());
  // Nothing is selected yet, so the first Down picks entry 0 and the second moves on to entry 1.
  Input::Key(VK_DOWN);
  ui::test::Pump();
  EXPECT_EQ(comboIndex, 0);
  Input::Key(VK_DOWN);
  ui::test::Pump();
  EXPECT_EQ(comboIndex, 1);

  // A parent of 0 puts the item at the root; the returned value serves as the parent for the next
  // one.
  const auto metals = ui->InsertTreeItem(L"Metals", 0);
  const auto copper = ui->InsertTreeItem(L"Copper", metals);
  ASSERT_GT(metals, 0);
  ASSERT_GT(copper, 0);
  ui->SelectTreeItem(copper);  // shows the child
  std::intptr_t picked = 0;
  // Set after SelectTreeItem, so only the click can fill picked. With Copper selected beforehand,
  // clicking Metals is a real change of selection.
  ui->SetTreeSelectionHandler([&](std::intptr_t item) { picked = item; });
  ClickTreeItem(part->Tree(), metals);
  EXPECT_EQ(picked, metals);

  ClickCentre(part->Button(1));
  ASSERT_EQ(chosen.size(), 1u);
  // The combo's text is handed over, although the tree was the last thing clicked and Metals is
  // selected there.
  EXPECT_EQ(chosen[0], L"Library");
  EXPECT_EQ(Client().GetDBItemSelectionUI(), nullptr);
  EXPECT_EQ(Client().GetDBItemSelectionUI(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(frame->right.grid->GetHwnd()));
}

TEST_F(DbFlyout, CancelClosesWithoutCallingAndASecondOpeningReplacesTheFirst) {
  int calls = 0;
  Client().ShowDBItemSelection(L"First", [&](const wchar_t*) { ++calls; });
  auto* part = frame->DBItemFlyoutPart();
  // Kept to show below that the second opening destroys this window instead of reusing it.
  HWND first = part->DialogWindow();
  ASSERT_NE(Client().GetDBItemSelectionUI(), nullptr);
  Client().GetDBItemSelectionUI()->AddComboItem(L"Old");
  std::wstring got = L"unset";
  Client().ShowDBItemSelection(L"Second", [&](const wchar_t* text) { got = text; });
  ui::test::Pump();
  EXPECT_FALSE(::IsWindow(first));
  // Asked for anew, since the interface belongs to the opening that is current.
  auto* ui = Client().GetDBItemSelectionUI();
  ASSERT_NE(ui, nullptr);
  // The entry Old went away with the first dialog; the new combo starts empty.
  EXPECT_EQ(::SendMessageW(part->Combo(), CB_GETCOUNT, 0, 0), 0);
  // Clearing an empty tree succeeds while the flyout is open, in contrast to the false of a closed
  // one.
  EXPECT_TRUE(ui->ClearTree());

  ClickCentre(part->Button(2));
  // Neither callback may run: the first was dropped when the second opening replaced it, and
  // Cancel reports nothing.
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(got, L"unset");
  EXPECT_EQ(Client().GetDBItemSelectionUI(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(frame->right.grid->GetHwnd()));

  // OK with nothing chosen hands over an empty text.
  Client().ShowDBItemSelection(L"Third", [&](const wchar_t* text) { got = text; });
  ClickCentre(part->Button(1));
  // The callback does run here, as got changes from "unset" to empty; this separates OK without a
  // choice from Cancel.
  EXPECT_EQ(got, L"");
}

}  // namespace
