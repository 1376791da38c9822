// The explorer's face selection flyout over the stand-in core's model: the list follows the
// view's face selection and the view follows the list; faces named by text are found depth first;
// the remove button, OK and Cancel; the host-edit lock while it is open. Input is clicks.
#include <algorithm>
#include <stdexcept>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "panels/explorer/panel/explorer_frame.h"
#include "panels/explorer/panel/face_flyout.h"
#include "panels/explorer/panel/standin_explorer_host.h"
#include "platform/base/message_box.h"
#include "platform/comctl/comctl_basic.h"
#include "platform/uitest/input.h"
#include "platform/uitest/modals.h"
#include "platform/uitest/uitest.h"

namespace {

using namespace component_explorer_panel;
using ui::test::Input;
using standin_components::Model;
// The list's context-menu command that removes the selected entries.
constexpr UINT kRemoveSelected = 6396;

class FaceFlyoutTest : public ui::test::Desktop {
 protected:
  HWND parent = nullptr;
  CComponentsExplorerFrame* frame = nullptr;
  CComponentsExplorerToolBar toolbar;
  boost::shared_ptr<StandinExplorerHost> core;
  platform::MessageBoxSink previous;
  std::vector<std::vector<std::wstring>> handed;

  void SetUp() override {
    ui::test::Desktop::SetUp();
    previous = platform::SetMessageBoxSink([](const platform::MessageBoxRequest&) { return IDOK; });
  }
  void Open(Model model = Model::Heatsink) {
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    parent = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 1000, 700, nullptr, nullptr, nullptr,
                             nullptr);
    core = boost::make_shared<StandinExplorerHost>(model);
    frame = new CComponentsExplorerFrame;  // deleted with its window
    frame->SetHost(core);
    frame->SetToolbar(&toolbar);
    toolbar.SetFrame(frame);
    ASSERT_TRUE(frame->Create(nullptr, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 1000, 700},
                              mfc::CWnd::FromHandle(parent), nullptr, 0, nullptr));
    frame->LoadContent();
    ui::test::Pump();
  }
  void TearDown() override {
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    if (frame) frame->DestroyWindow();
    if (parent) DestroyWindow(parent);
    platform::SetMessageBoxSink(previous);
    ui::test::Desktop::TearDown();
  }
  // Opens the flyout as the logic does, through the client UI.
  FaceFlyout& Show(int mode = 0) {
    auto ui = frame->Logic()->GetClientUI();
    ui->ShowFaceSelection(L"Faces", [this](const znq_shared_array<std::wstring>& texts) {
      handed.emplace_back(texts.begin(), texts.end());
    }, mode);
    ui::test::Pump();
    return *frame->FaceFlyoutPart();
  }
  component_explorer_logic::IFaceSelectionUI* Faces() { return frame->Logic()->GetClientUI()->GetFaceSelectionUI(); }
  static std::vector<std::wstring> Listed(HWND list) {
    std::vector<std::wstring> items;
    const int n = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      wchar_t text[128] = L"";
      ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items.emplace_back(text);
    }
    return items;
  }
  static void ClickItem(HWND list, int index) {
    RECT r{};
    ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    const POINT at = Input::At(list, r.left + 5, (r.top + r.bottom) / 2);
    ASSERT_EQ(::WindowFromPoint(at), list);
    Input::Click(at);
    ui::test::Pump();
  }
  static void ClickButton(HWND button) {
    ASSERT_TRUE(button);
    RECT r{};
    ::GetClientRect(button, &r);
    const POINT at = Input::At(button, r.right / 2, r.bottom / 2);
    ASSERT_EQ(::WindowFromPoint(at), button);
    Input::Click(at);
    ui::test::Pump();
  }
  bool Highlighted(int id) { return core->faces.at(id)->highlighted; }
};

// Opening locks the panel's editing, empties the view's selection and puts it in face mode;
// picks in the view fill the list, picks without faces leave it, and OK hands the texts over.
TEST_F(FaceFlyoutTest, ThePicksOfTheViewFillTheListAndOkHandsThemOver) {
  Open();
  FaceFlyout& flyout = Show();
  ASSERT_TRUE(flyout.IsOpen());
  ASSERT_NE(Faces(), nullptr);
  EXPECT_TRUE(frame->HostEditLock());
  EXPECT_FALSE(toolbar.IsCommandEnabled(cmd::kApply));
  ASSERT_FALSE(core->selection.empty());
  EXPECT_EQ(core->selection.front(), L"clear");
  EXPECT_NE(std::find(core->selection.begin(), core->selection.end(), L"mode 2"), core->selection.end());
  EXPECT_TRUE(flyout.FilterSet()) << "the list starts active";
  EXPECT_EQ(core->filters[L"CComponentExplorerFrame"], std::vector<int>{2});
  core->UserPicks({7, 8});
  EXPECT_EQ(Listed(flyout.List()), (std::vector<std::wstring>{L"Face<7>Fin 1", L"Face<8>Fin 1"}));
  core->UserPicks({}, {1, 76});  // an edge and a body: no faces
  EXPECT_EQ(flyout.ListTexts().size(), 2u) << "a pick without faces leaves the list";
  ClickButton(flyout.Button(1));
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0], (std::vector<std::wstring>{L"Face<7>Fin 1", L"Face<8>Fin 1"}));
  EXPECT_FALSE(flyout.IsOpen());
  EXPECT_EQ(Faces(), nullptr);
  EXPECT_FALSE(frame->HostEditLock());
  EXPECT_TRUE(toolbar.IsCommandEnabled(cmd::kApply));
  EXPECT_TRUE(core->GetSelection().empty()) << "closing clears the view's selection";
  EXPECT_EQ(core->selection.back(), L"end");
}

// Faces named by text: the first body of the name depth first, the face by its entity id; the
// view then selects the listed faces. A face the project names nothing is found but not listed.
TEST_F(FaceFlyoutTest, AddFaceFindsTheBodyDepthFirst) {
  Open(Model::Assembly);
  Show(2);
  auto* faces = Faces();
  ASSERT_NE(faces, nullptr);
  struct Case {
    const wchar_t* text;
    int result;
  };
  for (const Case c : {Case{L"Face<3>Body", 0}, Case{L"Face<8>Body", -1}, Case{L"Face<+19>Chip", 0},
                       Case{L"Face<99>Chip", -1}, Case{L"Face<1>Nobody", -1}, Case{L"Face<30>Housing", 0}}) {
    SCOPED_TRACE(std::wstring(c.text));
    EXPECT_EQ(faces->AddFace(c.text), c.result);
  }
  FaceFlyout& flyout = *frame->FaceFlyoutPart();
  // The list is rebuilt from the view's selection, in the mode's prefix.
  EXPECT_EQ(flyout.ListTexts().size(), 2u) << "face 30 has no display name";
  EXPECT_EQ(Listed(flyout.List()), (std::vector<std::wstring>{L"Face<19>Chip", L"Face<3>Body"}));
  EXPECT_EQ(core->GetSelection().size(), 2u);
  for (const wchar_t* bad : {L"Face<x1>Chip", L"Face<>Chip", L"Face 19 Chip"})
    EXPECT_THROW(faces->AddFace(bad), std::invalid_argument) << std::wstring(bad);
  EXPECT_THROW(faces->AddFace(L"Face<99999999999>Chip"), std::out_of_range);
  EXPECT_TRUE(faces->ClearFaces());
  EXPECT_TRUE(Listed(flyout.List()).empty());
}

TEST_F(FaceFlyoutTest, ModeOneHasItsOwnPrefix) {
  Open();
  struct Case {
    int mode, stored;
    const wchar_t* text;
  };
  for (const Case c : {Case{0, 0, L"Face<19>Die"}, Case{1, 1, L"Contact face<19>Die"}, Case{2, 2, L"Face<19>Die"},
                       Case{7, 2, L"Face<19>Die"}}) {
    SCOPED_TRACE(c.mode);
    FaceFlyout& flyout = Show(c.mode);
    EXPECT_EQ(flyout.Mode(), c.stored);
    core->UserPicks({19});
    ASSERT_EQ(flyout.ListTexts().size(), 1u);
    EXPECT_EQ(flyout.ListTexts()[0], c.text);
  }
}

// A selected entry marks its face alone; the remove button takes it out of the list and the view,
// and removing the last entry empties the view's selection. Cancel hands nothing over.
TEST_F(FaceFlyoutTest, ListSelectionMarksFacesAndRemoveUpdatesTheView) {
  Open();
  FaceFlyout& flyout = Show();
  core->UserPicks({1, 2});
  ASSERT_EQ(Listed(flyout.List()), (std::vector<std::wstring>{L"Face<1>Base", L"Face<2>Base"}));
  ClickItem(flyout.List(), 1);
  EXPECT_TRUE(Highlighted(2));
  EXPECT_FALSE(Highlighted(1));
  ClickButton(flyout.Button(289));
  EXPECT_EQ(Listed(flyout.List()), std::vector<std::wstring>{L"Face<1>Base"});
  ASSERT_EQ(core->GetSelection().size(), 1u);
  EXPECT_EQ(core->selection.back(), L"select faces 1");
  ClickItem(flyout.List(), 0);
  ClickButton(flyout.Button(289));
  EXPECT_TRUE(Listed(flyout.List()).empty());
  EXPECT_TRUE(core->GetSelection().empty()) << "the last entry gone, the view selects nothing";
  ClickButton(flyout.Button(2));
  EXPECT_TRUE(handed.empty());
  EXPECT_FALSE(flyout.IsOpen());
  EXPECT_FALSE(Highlighted(1) || Highlighted(2));
  EXPECT_FALSE(frame->HostEditLock());
  // The filter stays until the next opening replaces its guard (whose list sets it again).
  EXPECT_EQ(core->filters[L"CComponentExplorerFrame"], std::vector<int>{2});
  core->filters.clear();
  Show();
  EXPECT_EQ(core->filters[L"CComponentExplorerFrame"], std::vector<int>{2});
  // A panel that goes takes its filter with it.
  {
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    frame->DestroyWindow();
    frame = nullptr;
  }
  EXPECT_TRUE(core->filters[L"CComponentExplorerFrame"].empty());
}

// The list's own context menu takes the entry out; the view then selects the faces left.
// The box carries the flyout's text and colour itself; the remove button takes the current entry
// only, whatever else is selected.
TEST_F(FaceFlyoutTest, TheBoxIsTitledAndRemoveTakesTheCurrentEntryOnly) {
  Open();
  FaceFlyout& flyout = Show();
  EXPECT_EQ(flyout.BoxCaption(), PanelText(5714));
  // The box's own colour kind 12 gives way to the flyout's background, kind 1 (button face):
  // the box shows in the flyout's colour.
  EXPECT_EQ(flyout.BoxBackground(), ::GetSysColor(COLOR_BTNFACE));
  // The flyout's buttons, in their order, with no tooltips of the panel's own.
  for (int id : {289, 2, 1}) {
    EXPECT_NE(flyout.Button(id), nullptr) << id;
    EXPECT_EQ(flyout.ButtonTooltip(id), L"") << id;
  }
  core->UserPicks({1, 2, 3});
  const auto before = Listed(flyout.List());
  ASSERT_EQ(before.size(), 3u);
  ClickItem(flyout.List(), 0);
  Input::Key(VK_DOWN, Input::kShift);  // entries 0 and 1 selected, 1 current
  ui::test::Pump();
  ASSERT_EQ(::SendMessageW(flyout.List(), LB_GETSELCOUNT, 0, 0), 2);
  ClickButton(flyout.Button(289));
  EXPECT_EQ(Listed(flyout.List()), (std::vector<std::wstring>{before[0], before[2]}));
  ClickButton(flyout.Button(2));
}

TEST_F(FaceFlyoutTest, TheListsOwnRemovalUpdatesTheView) {
  Open();
  FaceFlyout& flyout = Show();
  core->UserPicks({13, 14, 15});
  ASSERT_EQ(flyout.ListTexts().size(), 3u);
  ClickItem(flyout.List(), 0);
  EXPECT_TRUE(Highlighted(13));
  ui::test::Modal().ExpectMenu().Choose(kRemoveSelected);
  // The menu as the keyboard asks for it, beside the selected entry.
  ::SendMessageW(flyout.List(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(flyout.List()), MAKELPARAM(0xFFFF, 0xFFFF));
  ui::test::Pump();
  ui::test::Modal().VerifyAndReset();
  EXPECT_EQ(Listed(flyout.List()), (std::vector<std::wstring>{L"Face<14>Fin 2", L"Face<15>Fin 2"}));
  EXPECT_EQ(core->selection.back(), L"select faces 14 15");
  EXPECT_FALSE(Highlighted(13)) << "the removed face keeps no mark";
}

// A flyout whose windows cannot be made (the dialog class is gone) leaves no lock behind and
// the information grid in place.
TEST_F(FaceFlyoutTest, AFlyoutThatCannotBeMadeLeavesThePanelUnlocked) {
  Open();
  WNDCLASSEXW dialogClass{};
  dialogClass.cbSize = sizeof dialogClass;
  ASSERT_TRUE(::GetClassInfoExW(nullptr, L"#32770", &dialogClass));
  const std::wstring className = L"#32770";
  dialogClass.lpszClassName = className.c_str();
  ASSERT_TRUE(::UnregisterClassW(L"#32770", nullptr)) << "a dialog window is open";
  FaceFlyout& flyout = Show();
  const bool open = flyout.IsOpen(), locked = frame->HostEditLock();
  const bool gridShown = ::IsWindowVisible(frame->right.grid->GetHwnd()) != FALSE;
  ASSERT_TRUE(::RegisterClassExW(&dialogClass));
  EXPECT_FALSE(open);
  EXPECT_FALSE(locked);
  EXPECT_TRUE(gridShown);
  EXPECT_EQ(Faces(), nullptr);
  Show();
  EXPECT_TRUE(flyout.IsOpen()) << "with windows to be had it opens";
}

}  // namespace
