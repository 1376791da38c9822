// Editing on the timeline by synthesised input: clicks, Ctrl-clicks and the interval bar,
// the rubber band, a drag snapped to a tenth of the step, adding by double-click and following
// the mouse, the marker drag, the commands and their menu, and the tooltip.
#include "animation/tests/editor_fixture.h"

namespace motiqa::testing {
namespace {

using ui::test::Input;

class EditingTest : public EditorTest {
 protected:
  void OpenExpanded() {
    ASSERT_TRUE(Open());
    for (CAnimationItem* item : Def()->Items()) item->Expand(true);
    Paint();
    view = Timeline();
  }
  POINT Screen(POINT client) const { return Input::At(view->m_hWnd, client.x, client.y); }
  void MoveTo(POINT client) { Input::Move(Screen(client)); }
  void CtrlClick(POINT client) {
    const POINT s = Screen(client);
    Input::Move(s);
    platform::winapi::InjectKey(VK_CONTROL, true);
    platform::winapi::InjectMouse(WM_LBUTTONDOWN, s, MK_CONTROL);
    platform::winapi::InjectMouse(WM_LBUTTONUP, s, MK_CONTROL);
    platform::winapi::InjectKey(VK_CONTROL, false);
    ui::test::Pump();
  }
  CAnimationCPView* view = nullptr;
};

TEST_F(EditingTest, ClicksSelectAndCtrlClicksToggle) {
  OpenExpanded();
  auto fins = PointsOf(L"Fins");
  auto root = PointsOf(L"Heat-up");
  // A plain click on a key frame makes it the only selected one.
  MoveTo(Centre(fins[0]));
  Input::Click(Screen(Centre(fins[0])));
  EXPECT_EQ(view->Selection(), std::vector<CAnimationCP*>({fins[0]}));
  // A click on another row's key frame moves the selection there.
  MoveTo(Centre(root[1]));
  Input::Click(Screen(Centre(root[1])));
  EXPECT_EQ(view->Selection(), std::vector<CAnimationCP*>({root[1]}));
  // Ctrl-click adds, and a second Ctrl-click takes it away again.
  ui::test::Advance(1000);  // apart in time: two clicks, not a double-click
  MoveTo(Centre(fins[1]));
  CtrlClick(Centre(fins[1]));
  EXPECT_EQ(view->Selection().size(), 2u);
  ui::test::Advance(1000);
  CtrlClick(Centre(fins[1]));
  EXPECT_EQ(view->Selection(), std::vector<CAnimationCP*>({root[1]}));
}

TEST_F(EditingTest, AClickOnAnIntervalBarSelectsBothEnds) {
  OpenExpanded();
  auto fins = PointsOf(L"Fins");
  const POINT a = Centre(fins[0]), b = Centre(fins[1]);
  const POINT bar{(a.x + b.x) / 2, a.y};
  MoveTo(bar);
  Input::Click(Screen(bar));
  EXPECT_EQ(view->Selection(), std::vector<CAnimationCP*>({fins[0], fins[1]}));
  EXPECT_TRUE(fins[0]->IsBarHit());
}

TEST_F(EditingTest, TheRubberBandSelectsWhatItMeets) {
  OpenExpanded();
  auto fins = PointsOf(L"Fins");
  auto cut = PointsOf(L"CutPlot1");
  const POINT a = Centre(fins[0]);
  // From empty space right of the fins' first key frame, just above its interval bar (whose
  // reach follows the row height), over the key frame, down to the cut plot's row.
  POINT from{a.x + 10, a.y};
  while (fins[0]->HitTest(from) && from.y > a.y - 40) --from.y;
  const POINT to{Centre(cut[0]).x - 2, Centre(cut[0]).y + 3};
  MoveTo(from);
  Input::Drag({Screen(from), Screen(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2}), Screen(to)});
  const auto& sel = view->Selection();

  EXPECT_NE(std::find(sel.begin(), sel.end(), fins[0]), sel.end());
  EXPECT_NE(std::find(sel.begin(), sel.end(), cut[0]), sel.end());
  EXPECT_EQ(std::find(sel.begin(), sel.end(), fins[1]), sel.end());
}

TEST_F(EditingTest, ADragMovesTheSelectionSnappedToATenthOfTheStep) {
  OpenExpanded();
  auto fins = PointsOf(L"Fins");
  const std::int64_t step = view->GetRuler().GetStepTime().TotalMilliseconds();
  const std::int64_t t0 = fins[0]->GetTime().TotalMilliseconds();
  const POINT a = Centre(fins[0]);
  // 23 pixels right: 2.3 divisions of a tenth, snapped from both ends of the move.
  const POINT b{a.x + 23, a.y};
  MoveTo(a);
  Input::Drag({Screen(a), Screen(POINT{a.x + 11, a.y}), Screen(b)});
  const std::int64_t moved = fins[0]->GetTime().TotalMilliseconds() - t0;
  EXPECT_EQ(moved % (step / 10), 0);
  EXPECT_EQ(moved, view->GetRuler().TimeFromX(b.x).TotalMilliseconds() - view->GetRuler().TimeFromX(a.x).TotalMilliseconds());
  EXPECT_GT(moved, 0);
  // A move within one snap cell moves nothing.
  const std::int64_t t1 = fins[0]->GetTime().TotalMilliseconds();
  Paint();
  const POINT c = Centre(fins[0]);
  Input::Drag({Screen(c), Screen(POINT{c.x + 1, c.y})});
  EXPECT_EQ(fins[0]->GetTime().TotalMilliseconds(), t1);
}

TEST_F(EditingTest, ADoubleClickAddsAKeyFrameThatFollowsTheMouse) {
  OpenExpanded();
  const std::size_t before = PointsOf(L"Chip").size();
  CAnimationItem* chip = ItemNamed(L"Chip");
  RECT row{};
  ASSERT_TRUE(chip->GetRowRect(row, false));
  const POINT p{static_cast<LONG>(view->GetRuler().XFromTime(CSysTime(4000))), (row.top + row.bottom) / 2};
  MoveTo(p);
  Input::DoubleClick(Screen(p));
  auto points = PointsOf(L"Chip");
  ASSERT_EQ(points.size(), before + 1);
  CAnimationCP* added = points.back();
  EXPECT_EQ(added->GetTime().TotalMilliseconds(), 4000);
  EXPECT_EQ(view->Selection(), std::vector<CAnimationCP*>({added}));
  // It follows the mouse until the next click.
  MoveTo(POINT{p.x + 50, p.y});
  EXPECT_EQ(added->GetTime().TotalMilliseconds(), view->GetRuler().TimeFromX(p.x + 50).TotalMilliseconds());
  Input::Click(Screen(POINT{p.x + 50, p.y}));
  MoveTo(POINT{p.x + 90, p.y});
  EXPECT_EQ(added->GetTime().TotalMilliseconds(), view->GetRuler().TimeFromX(p.x + 50).TotalMilliseconds());
}

TEST_F(EditingTest, TheMarkerIsDraggedInTheRuler) {
  OpenExpanded();
  const int x = static_cast<int>(view->GetRuler().XFromTime(view->GetRuler().GetMarker()));
  MoveTo(POINT{x, 10});
  Input::Drag({Screen(POINT{x, 10}), Screen(POINT{x + 40, 10}), Screen(POINT{x + 100, 10})});
  EXPECT_EQ(animation->GetCurrentTime(), view->GetRuler().TimeFromX(x + 100).TotalMilliseconds());
  EXPECT_EQ(view->GetRuler().GetMarker().TotalMilliseconds(), animation->GetCurrentTime());
}

TEST_F(EditingTest, CommandsRemoveSuppressCopyAndPaste) {
  OpenExpanded();
  auto fins = PointsOf(L"Fins");
  // Select all.
  view->SendMessage(WM_COMMAND, ID_CP_SELECT_ALL, 0);
  std::size_t all = 0;
  for (CAnimationItem* item : Def()->Items()) all += PointsOf(item->Name().GetString()).size();
  EXPECT_EQ(view->Selection().size(), all);
  view->ClearSelection();
  // Suppress the fins' interval from its end: both ends grey.
  MoveTo(Centre(fins[1]));
  Input::Click(Screen(Centre(fins[1])));
  view->SendMessage(WM_COMMAND, ID_CP_SUPPRESS, 0);
  EXPECT_FALSE(fins[0]->GetControlPoint()->IsActive());
  EXPECT_EQ(fins[0]->NormalColour(), RGB(160, 160, 160));  // the interval's first point: both ends' fill
  view->SendMessage(WM_COMMAND, ID_CP_SUPPRESS, 0);
  EXPECT_TRUE(fins[0]->GetControlPoint()->IsActive());
  // Copy with a current point enables Paste, which adds at the mouse's time.
  EXPECT_FALSE(view->PasteEnabled());
  view->SendMessage(WM_COMMAND, ID_CP_COPY, 0);
  EXPECT_TRUE(view->PasteEnabled());
  const POINT p{static_cast<LONG>(view->GetRuler().XFromTime(CSysTime(8000))), Centre(fins[1]).y};
  MoveTo(p);
  view->SendMessage(WM_COMMAND, ID_CP_PASTE, 0);
  EXPECT_EQ(PointsOf(L"Fins").size(), 3u);
  // The Delete key removes the one selected, current key frame.
  auto now = PointsOf(L"Fins");
  MoveTo(Centre(now.back()));
  Input::Click(Screen(Centre(now.back())));
  Input::Key(VK_DELETE);
  EXPECT_EQ(PointsOf(L"Fins").size(), 2u);
}

TEST_F(EditingTest, TheContextMenuOffersWhatApplies) {
  OpenExpanded();
  auto fins = PointsOf(L"Fins");
  MoveTo(Centre(fins[0]));
  ui::test::Modal().ExpectMenu().Dismiss();
  Input::RightClick(Screen(Centre(fins[0])));
  ui::test::Modal().VerifyAndReset();
  std::vector<UINT> commands;
  for (const MenuItem& m : view->LastMenu()) commands.push_back(m.command);
  EXPECT_EQ(commands, std::vector<UINT>({ID_CP_REMOVE, ID_CP_SUPPRESS, 0, ID_CP_SELECT_ALL, 0, ID_CP_PROPERTIES}));
  EXPECT_EQ(std::wstring(view->LastMenu().back().text.GetString()), L"Rotation...");  // a component's
  EXPECT_TRUE(view->LastMenu()[0].icon.empty());  // no icons unless QVD_ALL_ICONS is set
  // On an empty place of a row that takes key frames: Select All and Add; choosing Add adds.
  RECT row{};
  ItemNamed(L"Chip")->GetRowRect(row, false);
  const POINT empty{static_cast<LONG>(view->GetRuler().XFromTime(CSysTime(7000))), (row.top + row.bottom) / 2};
  MoveTo(empty);
  ui::test::Modal().ExpectMenu().Choose(ID_CP_ADD);
  Input::RightClick(Screen(empty));
  ui::test::Modal().VerifyAndReset();
  commands.clear();
  for (const MenuItem& m : view->LastMenu()) commands.push_back(m.command);
  EXPECT_EQ(commands, std::vector<UINT>({ID_CP_SELECT_ALL, 0, ID_CP_ADD}));
  EXPECT_EQ(PointsOf(L"Chip").size(), 1u);
  // No menu while the animation plays.
  animation->Start(false);
  view->ShowContextMenu(empty);  // an unscripted menu would fail the test
  EXPECT_TRUE(view->LastMenu().empty());
  animation->Stop();
}

TEST_F(EditingTest, TheTooltipNamesTheKeyFrameAndIsCutAt79Characters) {
  OpenExpanded();
  auto results = PointsOf(L"Results");
  ASSERT_EQ(results.size(), 1u);
  auto core = boost::dynamic_pointer_cast<standin::animation::ControlPoint>(results[0]->GetControlPoint());
  core->file = L"/very/long/folder/of/the/results/of/the/heat-up/run/number/forty-two/heatsink.fld";
  core->description = L"Steady state";
  mfc::CString text;
  results[0]->GetTooltipText(text);
  // The long path gives way to its file name.
  EXPECT_EQ(std::wstring(text.GetString()), L"00:00\nheatsink.fld\nSteady state");
  core->description = std::wstring(120, L'd');
  results[0]->GetTooltipText(text);
  EXPECT_EQ(text.GetLength(), 79);
  // The bar of an interval shows the start and the end time.
  auto fins = PointsOf(L"Fins");
  const POINT a = Centre(fins[0]), b = Centre(fins[1]);
  MoveTo(a);
  MoveTo(a);  // the row becomes the hot one, then its key frame the current one
  MoveTo(POINT{(a.x + b.x) / 2, a.y});
  ASSERT_EQ(view->CurrentPoint(), fins[0]);
  fins[0]->GetTooltipText(text);
  EXPECT_EQ(std::wstring(text.GetString()), L"00:02 - 00:06");
  MoveTo(a);
  fins[0]->GetTooltipText(text);
  EXPECT_EQ(std::wstring(text.GetString()), L"00:02");
}

TEST_F(EditingTest, DraggingPastTheRightEdgeScrolls) {
  animation->SetDuration(60000);
  OpenExpanded();
  auto fins = PointsOf(L"Fins");
  view->GetRuler().SmallerStep();
  view->GetRuler().SmallerStep();
  view->UpdateLayout();
  Paint();
  RECT client{};
  view->GetClientRect(&client);
  const POINT a = Centre(fins[1]);
  ASSERT_LT(a.x, client.right - 40);
  const int before = view->ScrollPos();
  const std::int64_t t0 = fins[1]->GetTime().TotalMilliseconds();
  const POINT s = Screen(a);
  Input::Move(s);
  platform::winapi::InjectMouse(WM_LBUTTONDOWN, s);
  ui::test::Pump();
  platform::winapi::InjectMouse(WM_MOUSEMOVE, Screen(POINT{client.right - 25, a.y}), MK_LBUTTON);
  ui::test::Pump();
  platform::winapi::InjectMouse(WM_MOUSEMOVE, Screen(POINT{client.right + 40, a.y}), MK_LBUTTON);
  ui::test::Advance(200);  // the drag timer scrolls
  EXPECT_GT(view->ScrollPos(), before);
  EXPECT_GT(fins[1]->GetTime().TotalMilliseconds(), t0);
  platform::winapi::InjectMouse(WM_LBUTTONUP, Screen(POINT{client.right + 40, a.y}));
  ui::test::Pump();
}

TEST_F(EditingTest, TheCursorsComeFromTheResourceLibrary) {
  OpenExpanded();
  HINSTANCE library = nullptr;
  {
    ResourceScope scope;
    library = mfc::AfxGetResourceHandle();
  }
  auto cursor = [&](UINT id) { return ::LoadCursorW(library, MAKEINTRESOURCEW(id)); };
  ASSERT_TRUE(cursor(kCursorMove) && cursor(kCursorCopy) && cursor(kCursorBar));
  auto fins = PointsOf(L"Fins");
  const POINT a = Centre(fins[0]), b = Centre(fins[1]);
  // Over a key frame: the move cursor; with Ctrl down: the copy cursor; over a bar: the bar's.
  // (The first move makes the row hot, the second the key frame current; the cursor is asked
  // for before a move is handled, so the third shows it.)
  MoveTo(a);
  MoveTo(POINT{a.x + 1, a.y});
  MoveTo(a);
  EXPECT_EQ(::GetCursor(), cursor(kCursorMove));
  platform::winapi::InjectKey(VK_CONTROL, true);
  MoveTo(POINT{a.x, a.y});
  EXPECT_EQ(::GetCursor(), cursor(kCursorCopy));
  platform::winapi::InjectKey(VK_CONTROL, false);
  const POINT bar{(a.x + b.x) / 2, a.y};
  MoveTo(bar);
  Input::Click(Screen(bar));
  MoveTo(POINT{bar.x + 1, bar.y});
  EXPECT_EQ(::GetCursor(), cursor(kCursorBar));
  // The control's top edge shows the split bar's cursor.
  HWND control = ::GetParent(frame->m_hWnd);
  ASSERT_TRUE(dynamic_cast<CMotiqaCtrl*>(mfc::CWnd::FromHandlePermanent(control)));
  ::SendMessageW(control, WM_SETCURSOR, reinterpret_cast<WPARAM>(control), MAKELPARAM(HTTOP, WM_MOUSEMOVE));
  EXPECT_EQ(::GetCursor(), cursor(kCursorSplitBar));
  ::SendMessageW(control, WM_SETCURSOR, reinterpret_cast<WPARAM>(control), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_NE(::GetCursor(), cursor(kCursorSplitBar));
}

}  // namespace
}  // namespace motiqa::testing
