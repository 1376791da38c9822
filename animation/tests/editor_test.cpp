// The animation editor over the stand-in heatsink animation: the items it makes and their order,
// the tree with show-all off and on, the key-frame colours as pixels, the frame's buttons, the
// timeline's zoom, scrolling and duration, the tree's picture over the view background.
#include <QImage>

#include "animation/tests/editor_fixture.h"
#include "platform/gdi/gdi.h"

namespace motiqa::testing {
namespace {

std::vector<std::wstring> TreeTexts(HWND tree, HTREEITEM parent, int depth = 0) {
  std::vector<std::wstring> out;
  for (auto node = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, parent ? TVGN_CHILD : TVGN_ROOT,
                                                              reinterpret_cast<LPARAM>(parent)));
       node; node = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(node)))) {
    wchar_t buf[128] = {};
    TVITEMW it{};
    it.mask = TVIF_TEXT;
    it.hItem = node;
    it.pszText = buf;
    it.cchTextMax = 128;
    ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
    out.push_back(std::wstring(static_cast<std::size_t>(depth) * 2, L' ') + buf);
    for (auto& s : TreeTexts(tree, node, depth + 1)) out.push_back(s);
  }
  return out;
}

TEST_F(EditorTest, ItemsFollowTheAnimationInTheirFixedOrder) {
  ASSERT_TRUE(Open());
  std::vector<std::wstring> names;
  for (CAnimationItem* item : Def()->Items()) names.push_back(item->Name().GetString());
  // Root, model, components depth first (the enclosure of state 0 is left out with its lid),
  // results, then the groups in their order, each with its features; the particle study's group
  // is named after the study.
  const std::vector<std::wstring> expected{
      L"Heat-up", L"Assembly", L"Heatsink", L"Base", L"Fins", L"Fin 1", L"Fin 2", L"Fin 3", L"Clip", L"Chip",
      L"Results", L"PCBs", L"PCB1", L"Cut Plots", L"CutPlot1", L"CutPlot2", L"Surface Plots", L"SurfacePlot1",
      L"Isosurfaces", L"Isosurface1", L"Flow Trajectories", L"FlowTrajectories1", L"Particle Study 1", L"Injection1",
      L"XY Plots", L"XYPlot1", L"Goal Plots", L"GoalPlot1", L"Noise Prediction", L"Noise1"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(ItemNamed(L"Clip")->IsAvailable(), false);  // shown through another component
  EXPECT_EQ(PointsOf(L"Fins").size(), 2u);
  EXPECT_EQ(PointsOf(L"CutPlot1").size(), 2u);
  EXPECT_EQ(PointsOf(L"Fins")[0]->EndPartner(), PointsOf(L"Fins")[1]);
}

TEST_F(EditorTest, TheTreeHidesTheGroupsUntilShowAllIsOn) {
  ASSERT_TRUE(Open());
  HWND tree = Def()->TreeFrame()->GetTreeView()->m_hWnd;
  auto texts = TreeTexts(tree, nullptr);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), L"    Cut Plot 1"), 1);  // under Results directly
  EXPECT_EQ(std::count(texts.begin(), texts.end(), L"    Cut Plots"), 0);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), L"    Fin 2"), 1);      // all components under the model
  EXPECT_EQ(std::count(texts.begin(), texts.end(), L"    Enclosure"), 0);
  // The show-all button, clicked.
  ui::BitmapButton& showAll = Def()->TreeFrame()->ShowAllButton();
  ui::test::Input::Click(ui::test::Input::At(showAll.m_hWnd, 5, 5));
  ui::test::Pump();
  EXPECT_TRUE(animation->GetShowAll());
  texts = TreeTexts(tree, nullptr);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), L"    Cut Plots"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), L"      Cut Plot 1"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), L"    Particle Study 1"), 1);
}

TEST_F(EditorTest, ADocumentWithoutParticleStudyHasNoSuchGroup) {
  animation = standin::animation::MakeHeatsinkAnimation(false);
  ASSERT_TRUE(Open());
  for (CAnimationItem* item : Def()->Items()) EXPECT_NE(item->Name(), L"Particle Study 1");
}

TEST_F(EditorTest, KeyFrameColoursAppearAtTheDiamondCentres) {
  ASSERT_TRUE(Open());
  for (CAnimationItem* item : Def()->Items()) item->Expand(true);
  Paint();
  const QImage image = gdi::RenderWindow(Timeline()->m_hWnd);
  struct Case {
    const wchar_t* item;
    int index;
    COLORREF colour;
  } cases[] = {
      {L"Heat-up", 0, RGB(0, 0, 160)},          // root, time-scale type
      {L"Fins", 0, RGB(0, 60, 30)},             // a component
      {L"Fins", 1, RGB(0, 60, 30)},             // an interval's end takes the start's fill
      {L"Results", 0, RGB(120, 120, 0)},        // results
      {L"CutPlot1", 0, RGB(160, 0, 160)},       // a plot point starting a transition
      {L"FlowTrajectories1", 0, RGB(160, 160, 160)},  // suppressed
  };
  for (const Case& c : cases) {
    auto points = PointsOf(c.item);
    ASSERT_GT(points.size(), static_cast<std::size_t>(c.index)) << c.item;
    // Left of the centre: the time marker's line at 0 s covers the centre of the first points.
    POINT p = Centre(points[static_cast<std::size_t>(c.index)]);
    p.x -= 3;
    const QRgb px = image.pixel(p.x, p.y);
    EXPECT_EQ(RGB(qRed(px), qGreen(px), qBlue(px)), c.colour) << c.item << " at " << p.x << "," << p.y;
  }
}

TEST_F(EditorTest, TheFramesBitmapButtonsShowTheirPictures) {
  ASSERT_TRUE(Open());
  for (UINT id : {ID_CLOSE, ID_MODE, ID_HELP_TOPIC, ID_APPLY}) {
    HWND button = ::GetDlgItem(frame->Toolbar().m_hWnd, static_cast<int>(id));
    ASSERT_TRUE(button) << id;
    const QImage image = gdi::RenderWindow(button);
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.lightness() < 150 || c.saturation() > 80) ++coloured;
      }
    EXPECT_GT(coloured, 20) << "button " << id << " shows no picture";
  }
}

TEST_F(EditorTest, ZoomInKeepsTheCentreWhenTheEndIsBeyondTheRightEdge) {
  ASSERT_TRUE(Open());
  CAnimationCPView* view = Timeline();
  TimeRuler& ruler = view->GetRuler();
  RECT client{};
  view->GetClientRect(&client);
  // Fitted to 10 s over the view's width at first.
  const int fitted = ruler.StepIndex();
  EXPECT_GT(ruler.XFromTime(CSysTime(animation->GetDuration())), 0);
  // Zoomed so that the end is beyond the right edge: the centre stays.
  ruler.SmallerStep();
  ruler.SmallerStep();
  ruler.SetOffset(CSysTime(2000));
  const std::int64_t centreBefore =
      ruler.GetOffset().TotalMilliseconds() + ruler.DurationFromPixels(client.right).TotalMilliseconds() / 2;
  view->SendMessage(WM_COMMAND, ID_ZOOM_IN, 0);
  const std::int64_t centreAfter =
      ruler.GetOffset().TotalMilliseconds() + ruler.DurationFromPixels(client.right).TotalMilliseconds() / 2;
  EXPECT_NEAR(static_cast<double>(centreAfter), static_cast<double>(centreBefore), ruler.GetStepTime().TotalMilliseconds() / 10.0);
  EXPECT_EQ(ruler.StepIndex(), fitted - 3);
  // With the whole animation visible the left edge stays.
  for (int i = 0; i < 6; ++i) view->SendMessage(WM_COMMAND, ID_ZOOM_OUT, 0);
  ruler.SetOffset(CSysTime(0));
  view->SendMessage(WM_COMMAND, ID_ZOOM_IN, 0);
  EXPECT_EQ(ruler.GetOffset().TotalMilliseconds(), 0);
}

TEST_F(EditorTest, TheTimelineLengthensTo110PercentAndScrolls) {
  animation->SetDuration(90000);
  ASSERT_TRUE(Open());
  CAnimationCPView* view = Timeline();
  EXPECT_EQ(view->Duration().TotalMilliseconds(), 99000);  // 110 % of 90 s, never the view's first minute
  view->ExtendDuration();
  EXPECT_EQ(view->Duration().TotalMilliseconds(), 99000);  // it never grows again for the same length
  const int before = view->ScrollPos();
  view->SendMessage(WM_HSCROLL, SB_PAGERIGHT, 0);
  EXPECT_EQ(view->ScrollPos(), before + 10);
  EXPECT_EQ(view->GetRuler().GetOffset().TotalMilliseconds(), std::int64_t{view->ScrollPos()} * 99000 / 100);
  view->SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
  EXPECT_EQ(view->ScrollPos(), before + 9);
}

TEST_F(EditorTest, AFeaturesEditorOpensFromItsMenuAndByDoubleClick) {
  ASSERT_TRUE(Open());
  CAnimationTreeView* tree = Def()->TreeFrame()->GetTreeView();
  auto nodeCentre = [&](const wchar_t* name) {
    RECT r = NodeRectRequest(ItemNamed(name)->GetTreeItem());
    tree->SendMessage(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    return ui::test::Input::At(tree->m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  // A feature found in the document takes key frames; the root is editable over saved items.
  EXPECT_TRUE(ItemNamed(L"CutPlot1")->IsAvailable());
  EXPECT_TRUE(ItemNamed(L"Heat-up")->CanEditControlPoint(PointsOf(L"Heat-up")[0]));
  auto doc = animation->GetDocument();
  const POINT cut = nodeCentre(L"CutPlot1");
  ui::test::Input::Move(cut);
  ui::test::Modal().ExpectMenu().Choose(1235);
  ui::test::Input::RightClick(cut);
  ui::test::Modal().VerifyAndReset();
  ASSERT_EQ(tree->LastMenu().size(), 1u);
  int prepared = 0;
  EXPECT_EQ(standin::animation::OpenedFeatureEditors(doc, &prepared), std::vector<std::wstring>({L"CutPlot1"}));
  EXPECT_EQ(prepared, 1);
  // A double click on a component's node opens nothing; on the feature's node its editor again.
  ui::test::Advance(1000);
  const POINT fins = nodeCentre(L"Fins");
  ui::test::Input::Move(fins);
  ui::test::Input::DoubleClick(fins);
  EXPECT_EQ(standin::animation::OpenedFeatureEditors(doc).size(), 1u);
  ui::test::Advance(1000);
  ui::test::Input::Move(cut);
  ui::test::Input::DoubleClick(cut);
  EXPECT_EQ(standin::animation::OpenedFeatureEditors(doc, &prepared),
            std::vector<std::wstring>({L"CutPlot1", L"CutPlot1"}));
  EXPECT_EQ(prepared, 2);
}

TEST_F(EditorTest, TheDividerBetweenTreeAndTimelineIsDragged) {
  ASSERT_TRUE(Open());
  mfc::CSplitterWnd& splitter = Def()->Splitter();
  RECT client{}, tree{}, timeline{};
  splitter.GetClientRect(&client);
  auto widths = [&] {
    Def()->TreeFrame()->GetWindowRect(&tree);
    Def()->Timeline()->GetWindowRect(&timeline);
  };
  widths();
  const int start = tree.right - tree.left;
  EXPECT_EQ(start, (client.right - client.left) / 4);  // a quarter at first
  const int barY = (client.bottom - client.top) / 2;
  const POINT from = ui::test::Input::At(splitter.m_hWnd, start, barY);  // the bar's left edge
  const POINT to = ui::test::Input::At(splitter.m_hWnd, start + 80, barY);
  ui::test::Input::Drag({from, to});
  widths();
  EXPECT_EQ(tree.right - tree.left, start + 80);
  EXPECT_EQ(timeline.left, tree.right + mfc::CSplitterWnd::kBarSize);  // the timeline follows
  // The items' rows still lie level with their nodes, and the tree keeps its width when the
  // frame is laid out again.
  Def()->Relayout(true);
  widths();
  EXPECT_EQ(tree.right - tree.left, start + 80);
}

}  // namespace
}  // namespace motiqa::testing

namespace motiqa::testing {
namespace {

// The tree's picture: its unselected texts in the chosen colour over the view background, the
// background wherever the tree has no text, and the control's own colours for the selected node.
TEST_F(EditorTest, TheTreeDrawsItsTextsOverTheViewBackground) {
  struct Case {
    const char* name;
    bool gradient;
    COLORREF solid;      // colour 132
    COLORREF top, bottom;  // colours 100 and 101
    COLORREF probe;      // colour 99
    COLORREF text;       // the text colour the tree must show
  };
  const Case cases[] = {
      {"dark", false, RGB(40, 40, 40), 0, 0, 0, 0xFBFBFB},
      {"light", false, RGB(220, 230, 210), 0, 0, 0, 0},
      {"gradient", true, 0, RGB(0, 0, 0), RGB(0, 0, 255), RGB(10, 10, 10), 0xFBFBFB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    look->flags[217] = c.gradient;
    look->colours[132] = c.solid;
    look->colours[100] = c.top;
    look->colours[101] = c.bottom;
    look->colours[99] = c.probe;
    ASSERT_TRUE(Open());
    CAnimationTreeView* view = Def()->TreeFrame()->GetTreeView();
    HWND tree = view->m_hWnd;
    ASSERT_EQ(view->TextColour(), c.text);
    auto first = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    auto second = reinterpret_cast<HTREEITEM>(
        ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(first)));
    ASSERT_TRUE(second);
    ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(second));
    const QImage image = gdi::RenderWindow(tree);
    RECT wr{}, client{};
    ::GetWindowRect(tree, &wr);
    ::GetClientRect(tree, &client);
    POINT origin{0, 0};
    ::ClientToScreen(tree, &origin);
    auto at = [&](int x, int y) {
      const QRgb px = image.pixel(x + origin.x - wr.left, y + origin.y - wr.top);
      return RGB(qRed(px), qGreen(px), qBlue(px));
    };
    auto count = [&](const RECT& r, auto pred) {
      int n = 0;
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += pred(at(x, y)) ? 1 : 0;
      return n;
    };
    // Text pixels (smoothed at their edges): near the text colour, far from the background.
    auto textual = [&](COLORREF p) { return c.text ? GetRValue(p) > 180 : GetRValue(p) < 80; };
    RECT label = NodeRectRequest(first);
    ASSERT_TRUE(::SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
    if (!c.gradient) {
      // The unselected label: background and text colour only, and some of each.
      EXPECT_GT(count(label, textual), 5);
      EXPECT_GT(count(label, [&](COLORREF p) { return p == c.solid; }), 20);
      EXPECT_EQ(count(label, [&](COLORREF p) { return p == RGB(255, 255, 255); }), 0) << "the tree's white";
      // Beyond the label the tree's white is the view background.
      EXPECT_EQ(at(client.right - 3, (label.top + label.bottom) / 2), c.solid);
    } else {
      EXPECT_GT(count(label, textual), 5);
      const COLORREF top = at(client.right - 3, 1), bottom = at(client.right - 3, client.bottom - 2);
      EXPECT_LT(GetBValue(top), 64) << "the gradient's top";
      EXPECT_GT(GetBValue(bottom), 160) << "the gradient's bottom";
      EXPECT_EQ(GetRValue(top) + GetGValue(top) + GetRValue(bottom) + GetGValue(bottom), 0);
    }
    // The selected node keeps the control's highlight.
    RECT selected = NodeRectRequest(second);
    ASSERT_TRUE(::SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&selected)));
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_GT(count(selected, [&](COLORREF p) { return p == highlight; }), 5);
    // The layers live on between paints and are made again after a change of size.
    HDC layer = view->TreeLayer();
    ASSERT_TRUE(layer);
    gdi::RenderWindow(tree);
    EXPECT_EQ(view->TreeLayer(), layer);
    ::MoveWindow(tree, 0, 0, client.right - 10, client.bottom - 10, TRUE);
    EXPECT_EQ(view->TreeLayer(), nullptr);
    EXPECT_EQ(gdi::RenderWindow(tree).isNull(), false);
    EXPECT_TRUE(view->TreeLayer());
    // The next case opens in a panel of its own.
    container->lastSite->Close();
    ui::test::Pump();
    auto next = boost::make_shared<PanelContainer>();
    next->minWidth = container->minWidth;
    next->minHeight = container->minHeight;
    container = next;
    ui::test::Pump();
  }
}

}  // namespace
}  // namespace motiqa::testing
