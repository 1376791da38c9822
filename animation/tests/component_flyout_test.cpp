// The component key frame's flyout: the axis's arrow in the 3D view, the coordinate-system
// picker and the radio row that moves with it, the fixed axis's rotate box, and Cancel.
#include "animation/anim_cp.h"
#include "animation/flyouts.h"
#include "animation/tests/editor_fixture.h"
#include "platform/host/coord_sys_picker.h"

namespace motiqa::testing {
namespace {

class ComponentFlyoutTest : public EditorTest {
 protected:
  /// Opens the flyout of the fins' first key frame with the key frame set up by `setUp`.
  CComponentCPDlg* OpenFlyout(const std::function<void(standin::animation::ControlPoint&)>& setUp = {}) {
    if (!Open()) return nullptr;
    auto points = PointsOf(L"Fins");
    if (points.empty()) return nullptr;
    key = boost::dynamic_pointer_cast<standin::animation::ControlPoint>(points[0]->GetControlPoint());
    if (!key) return nullptr;
    if (setUp) setUp(*key);
    OpenKeyFrameFlyout(points[0], animation->GetDocument(), POINT{100, 100}, Timeline());
    ui::test::Advance(20);
    flyout = dynamic_cast<CComponentCPDlg*>(mfc::CWnd::FromHandlePermanent(ui::test::FindTopLevel(L"#32770", L"Fins")));
    return flyout;
  }
  std::vector<standin::animation::SceneObjectState> Arrows() const {
    std::vector<standin::animation::SceneObjectState> out;
    for (auto& o : standin::animation::SceneOf(animation->GetDocument(), L"").objects)
      if (o.name == L"CompRotArrow") out.push_back(o);
    return out;
  }
  RECT Rect(int id) const {
    RECT r{};
    ::GetWindowRect(::GetDlgItem(flyout->m_hWnd, id), &r);
    ::MapWindowPoints(nullptr, flyout->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  int Height() const {
    RECT r{};
    ::GetWindowRect(flyout->m_hWnd, &r);
    return r.bottom - r.top;
  }
  bool Shown(int id) const { return ::IsWindowVisible(::GetDlgItem(flyout->m_hWnd, id)) != 0; }
  bool Enabled(int id) const { return ::IsWindowEnabled(::GetDlgItem(flyout->m_hWnd, id)) != 0; }
  void Click(int id) const { ::SendMessageW(::GetDlgItem(flyout->m_hWnd, id), BM_CLICK, 0, 0); }
  void ChooseReference(int entry) const {
    HWND combo = ::GetDlgItem(flyout->m_hWnd, 271);
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    ::SendMessageW(flyout->m_hWnd, WM_COMMAND, MAKEWPARAM(271, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  }
  void Pick(int entry) const {
    HWND list = flyout->Picker()->GetWindow();
    ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    ::SendMessageW(::GetParent(list), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(list), CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  }
  boost::shared_ptr<standin::animation::ControlPoint> key;
  CComponentCPDlg* flyout = nullptr;
};

TEST_F(ComponentFlyoutTest, TheArrowFollowsTheAxisAndGoesWithTheFlyout) {
  ASSERT_TRUE(OpenFlyout([](auto& k) { k.reference = 1, k.axis = 2; }));
  auto arrows = Arrows();
  ASSERT_EQ(arrows.size(), 1u);
  const auto& made = arrows[0];
  ASSERT_GE(made.calls.size(), 3u);
  EXPECT_EQ((std::vector<std::string>(made.calls.begin(), made.calls.begin() + 3)),
            (std::vector<std::string>{"shape", "detail", "pickable"}));
  EXPECT_EQ(made.shape, 5);
  EXPECT_EQ(made.detail, 3);
  EXPECT_FALSE(made.pickable);
  EXPECT_TRUE(made.shown);
  EXPECT_EQ(made.direction[2], 1.0);
  EXPECT_EQ(made.colour, static_cast<COLORREF>(0x3EBB9C));
  EXPECT_FLOAT_EQ(made.size, 90.0f);
  // Another axis: written at once, the arrow turns.
  Click(245);
  EXPECT_EQ(key->axis, 0);
  EXPECT_EQ(Arrows()[0].direction[0], 1.0);
  EXPECT_EQ(Arrows()[0].direction[2], 0.0);
  flyout->SendMessage(WM_COMMAND, IDOK, 0);
  ui::test::Pump();
  EXPECT_TRUE(Arrows()[0].removed);
}

TEST_F(ComponentFlyoutTest, APickedCoordinateSystemMovesTheRowAndEnablesOk) {
  ASSERT_TRUE(OpenFlyout([](auto& k) { k.reference = 1, k.axis = 1, k.coordSys.clear(); }));
  ASSERT_TRUE(flyout->Picker());
  EXPECT_FALSE(Shown(240));  // a free axis has no rotate box
  EXPECT_FALSE(::IsWindowVisible(flyout->Picker()->GetWindow()));
  const RECT rowBefore = Rect(245);
  const int heightBefore = Height();
  // The picked system: the picker shows, the row moves down, the dialog grows; no system yet.
  ChooseReference(2);
  EXPECT_EQ(key->reference, 3);
  EXPECT_TRUE(::IsWindowVisible(flyout->Picker()->GetWindow()));
  const RECT rowPicked = Rect(245);
  EXPECT_GT(rowPicked.top, rowBefore.top);
  EXPECT_EQ(Height() - heightBefore, rowPicked.top - rowBefore.top);
  RECT picker{};
  ::GetWindowRect(flyout->Picker()->GetWindow(), &picker);
  ::MapWindowPoints(nullptr, flyout->m_hWnd, reinterpret_cast<POINT*>(&picker), 2);
  EXPECT_LT(picker.top, rowPicked.top);  // the picker stands between the list and the row
  EXPECT_FALSE(Enabled(IDOK));
  EXPECT_FALSE(Arrows()[0].shown);  // no axis to show
  // Picking the fan's system writes its name at once and shows the arrow there.
  Pick(1);
  EXPECT_EQ(key->coordSys, L"Fan axis");
  EXPECT_TRUE(Enabled(IDOK));
  EXPECT_TRUE(Arrows()[0].shown);
  EXPECT_DOUBLE_EQ(Arrows()[0].origin[0], 0.05);
  // Back to the global system: the picker goes and the row and height come back.
  ChooseReference(0);
  EXPECT_FALSE(::IsWindowVisible(flyout->Picker()->GetWindow()));
  EXPECT_EQ(Rect(245).top, rowBefore.top);
  EXPECT_EQ(Height(), heightBefore);
  // Cancel restores the axis but not the system's name.
  flyout->SendMessage(WM_COMMAND, IDCANCEL, 0);
  ui::test::Pump();
  EXPECT_EQ(key->reference, 1);
  EXPECT_EQ(key->axis, 1);
  EXPECT_EQ(key->coordSys, L"Fan axis");
}

TEST_F(ComponentFlyoutTest, AStoredSystemIsSelectedAndAnEmptyOneDisablesOk) {
  struct Case {
    const wchar_t* stored;
    int selected;  // in the picker's list; -1 none
    bool ok;
  };
  for (const Case& c : {Case{L"Fan axis", 1, true}, Case{L"", -1, false}}) {
    ASSERT_TRUE(OpenFlyout([&](auto& k) { k.reference = 3, k.axis = 0, k.coordSys = c.stored; }));
    ASSERT_TRUE(flyout->Picker());
    EXPECT_TRUE(::IsWindowVisible(flyout->Picker()->GetWindow()));
    EXPECT_EQ(::SendMessageW(flyout->Picker()->GetWindow(), CB_GETCURSEL, 0, 0), c.selected);
    EXPECT_EQ(Enabled(IDOK), c.ok);
    flyout->SendMessage(WM_COMMAND, IDCANCEL, 0);
    ui::test::Pump();
    container->lastSite->Close();
    ui::test::Pump();
    auto next = boost::make_shared<PanelContainer>();
    next->minWidth = container->minWidth;
    next->minHeight = container->minHeight;
    container = next;
  }
}

TEST_F(ComponentFlyoutTest, AFixedAxisOffersOnlyTheRotateBoxAngleAndSense) {
  ASSERT_TRUE(OpenFlyout([](auto& k) { k.axisFixed = true, k.rotOn = true, k.angle = 45; }));
  EXPECT_TRUE(Shown(240));
  for (int id : {271, 245, 246, 247}) EXPECT_FALSE(Shown(id)) << id;
  EXPECT_FALSE(flyout->Picker());
  EXPECT_EQ(Rect(211).bottom + 20, [&] {
    RECT c{};
    ::GetClientRect(flyout->m_hWnd, &c);
    return static_cast<int>(c.bottom);
  }());
  EXPECT_TRUE(Arrows()[0].shown);
  Click(240);  // off: angle and sense go grey, the arrow goes
  for (int id : {268, 267, 211}) EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_FALSE(Arrows()[0].shown);
  flyout->SendMessage(WM_COMMAND, IDOK, 0);
  ui::test::Pump();
  EXPECT_FALSE(key->rotOn);
}

TEST_F(ComponentFlyoutTest, AFreeAxisTurnsOnOkAndCancelUndoesTheSense) {
  ASSERT_TRUE(OpenFlyout([](auto& k) { k.axisFixed = false, k.rotOn = false, k.rotInverted = false, k.angle = 30; }));
  // The sense is written at once, twice, and Cancel puts the opening's rotation back.
  Click(268);
  EXPECT_TRUE(key->rotInverted);
  Click(268);
  Click(268);
  EXPECT_TRUE(key->rotInverted);
  flyout->SendMessage(WM_COMMAND, IDCANCEL, 0);
  ui::test::Pump();
  EXPECT_FALSE(key->rotInverted);
  EXPECT_FALSE(key->rotOn);
  EXPECT_DOUBLE_EQ(key->angle, 30);
  // OK turns the rotation on whatever the hidden box holds; 1500 is kept within 1000.
  container->lastSite->Close();
  ui::test::Pump();
  auto next = boost::make_shared<PanelContainer>();
  next->minWidth = container->minWidth;
  next->minHeight = container->minHeight;
  container = next;
  ASSERT_TRUE(OpenFlyout([](auto& k) { k.axisFixed = false, k.rotOn = false; }));
  ::SetDlgItemTextW(flyout->m_hWnd, 211, L"1500");
  flyout->SendMessage(WM_COMMAND, IDOK, 0);
  ui::test::Pump();
  EXPECT_TRUE(key->rotOn);
  EXPECT_DOUBLE_EQ(key->angle, 1000);
}

TEST_F(ComponentFlyoutTest, WithoutASceneTheFlyoutWorksWithoutArrow) {
  standin::animation::SetSceneAvailable(animation->GetDocument(), false);
  ASSERT_TRUE(OpenFlyout([](auto& k) { k.reference = 1, k.axis = 0; }));
  EXPECT_TRUE(Arrows().empty());
  Click(246);
  EXPECT_EQ(key->axis, 1);
  flyout->SendMessage(WM_COMMAND, IDOK, 0);
  ui::test::Pump();
}

}  // namespace
}  // namespace motiqa::testing
