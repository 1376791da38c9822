// The component grid over a real grid control, driven by clicks; and the logic's grids after a
// conversion of the T: labels for the selected components, removal and merge from the grid.
#include "panels/cad_abstraction/grid.h"

#include <cmath>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "controls/flex_grid.h"
#include "panels/cad_abstraction/logic_impl.h"
#include "panels/cad_abstraction/tests/logic_fixture.h"
#include "platform/uitest/input.h"
#include "platform/uitest/uitest.h"

namespace cad_abstraction::testing {
namespace {

// Keeps the order of the list, so comparisons also check the sorting.
std::vector<int> Ids(const std::vector<ComponentDescription>& list) {
  std::vector<int> ids;
  for (const auto& d : list) ids.push_back(d.id);
  return ids;
}

// Puts a grid over a real control in a window of its own and records in calls_ the ids passed by
// each selection callback. Tests act through mouse and key input and then compare calls_ with what
// they expect.
class GridUi : public ui::test::Desktop {
 protected:
  void SetUp() override {
    ui::test::Desktop::SetUp();
    host_ = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 900, 300, nullptr, nullptr,
                            nullptr, nullptr);
    control_ = FlexGrid::CreateNew();
    ASSERT_TRUE(control_->Create(host_, nullptr));
    control_->Move(0, 0, 900, 200);
    grid_ = CreateGrid(0xFFCCCC, L"Id", L"Component");
    // The callback is set before the grid is attached, so a call made during Attach would be
    // recorded too.
    grid_->SetSelectionCallback([this](const IGrid* from, const std::vector<ComponentDescription>& selected) {
      EXPECT_EQ(from, grid_.get());
      calls_.push_back(Ids(selected));
    });
    grid_->Attach(control_.get());
    ui::test::Pump();
  }
  void TearDown() override {
    // The grid works on the control through a raw pointer, so it goes before the control, and the
    // control before its host window.
    grid_.reset();
    control_.reset();
    // Skips a window that was never made or is already gone.
    if (IsWindow(host_)) DestroyWindow(host_);
    ui::test::Desktop::TearDown();
  }
  POINT Cell(int row, int col) {
    RECT rc{};
    EXPECT_TRUE(control_->GetCellRect(row, col, rc));
    // Aims at the middle of the cell, away from the borders.
    return ui::test::Input::At(control_->GetHwnd(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  }
  // Extends the selection to a cell, as a user does with Shift held.
  void ShiftClick(POINT p) {
    platform::winapi::InjectKey(VK_SHIFT, true);
    ui::test::Input::Click(p);
    // Shift is released right after the click; if it stayed down, later plain clicks would extend
    // the selection too.
    platform::winapi::InjectKey(VK_SHIFT, false);
    ui::test::Pump();
  }
  void Select(int from, int to) {
    // The plain click sets the anchor in the component row, and the Shift click extends the range
    // to the second column. Both columns are included.
    ui::test::Input::Click(Cell(1, from));
    ShiftClick(Cell(1, to));
  }
  void Fill(const std::vector<int>& ids) {
    std::vector<ComponentDescription> list;
    // The name is built from the id, so a cell's text shows which component ended up there.
    for (const int id : ids) list.push_back({id, L"part " + std::to_wstring(id)});
    grid_->SetDescriptions(list);
    ui::test::Pump();
  }

  HWND host_ = nullptr;
  boost::shared_ptr<FlexGrid::IFlexGrid> control_;
  std::unique_ptr<IGrid> grid_;
  std::vector<std::vector<int>> calls_;
};

TEST_F(GridUi, ColumnsSortedByIdWithCaptionsAndColour) {
  EXPECT_EQ(control_->GetText(0, 0).str(), L"Id");
  EXPECT_EQ(control_->GetText(1, 0).str(), L"Component");
  Fill({7, 3, 5});
  // One caption column plus three components. Component columns therefore start at 1, and after
  // Clear only the caption column is left.
  ASSERT_EQ(control_->GetCols(), 4);
  EXPECT_EQ(control_->GetText(0, 1).str(), L"3");
  EXPECT_EQ(control_->GetText(0, 2).str(), L"5");
  EXPECT_EQ(control_->GetText(0, 3).str(), L"7");
  EXPECT_EQ(control_->GetText(1, 3).str(), L"part 7");
  grid_->Clear();
  EXPECT_EQ(control_->GetCols(), 1);
  // Neither filling nor clearing the grid counts as a selection by the user, so no callback may
  // arrive.
  EXPECT_TRUE(calls_.empty());
}

TEST_F(GridUi, ClicksSelectColumnsAndTellTheLogicOnce) {
  Fill({7, 3, 5});
  ui::test::Input::Click(Cell(0, 2));  // the id row changes nothing
  EXPECT_TRUE(calls_.empty());
  // The ids are sorted as 3, 5, 7, so column 2 holds id 5, although it was given last.
  ui::test::Input::Click(Cell(1, 2));
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_.back(), (std::vector<int>{5}));
  EXPECT_EQ(grid_->GetSelectionKind(), 1);
  ui::test::Input::Click(Cell(1, 2));  // the same range again: no call
  EXPECT_EQ(calls_.size(), 1u);
  Select(1, 3);
  // Only the last call is compared, because Select makes two clicks and the first may report a
  // selection of its own.
  EXPECT_EQ(calls_.back(), (std::vector<int>{3, 5, 7}));
  // The kind is 1 for a single component and 2 for several.
  EXPECT_EQ(grid_->GetSelectionKind(), 2);
  EXPECT_EQ(Ids(grid_->GetSelectedDescriptions()), (std::vector<int>{3, 5, 7}));
  const auto calls = calls_.size();
  grid_->ClearSelection();
  // Clearing from code empties the selection without a callback, unlike a click.
  EXPECT_EQ(calls_.size(), calls);
  EXPECT_TRUE(grid_->GetSelectedDescriptions().empty());
}

TEST_F(GridUi, AFullSelectionOutlivesARefill) {
  Fill({1, 2, 3});
  Select(1, 3);
  // Returns a function that remembers the state of the selection. It is taken before the grid is
  // emptied and run after the refill.
  const auto keep = grid_->KeepSelection();
  grid_->Clear();
  Fill({1, 2, 3, 4});
  keep();
  // All three columns were selected, so all of the new ones are selected, including id 4, which
  // did not exist before.
  EXPECT_EQ(calls_.back(), (std::vector<int>{1, 2, 3, 4}));
  // A partial selection is not restored.
  Select(1, 2);
  // Counted after the clicks of Select, so that only a call made by the restore would change it.
  const auto calls = calls_.size();
  // Two of four columns are selected, which is not the whole grid, so running this after the
  // refill must select nothing and call nobody.
  const auto partial = grid_->KeepSelection();
  grid_->Clear();
  Fill({1, 2, 3, 4, 5});
  partial();
  EXPECT_EQ(calls_.size(), calls);
}

// The logic with the two grids of a panel: the T converted, its components in the grid.
class LogicGrids : public GridUi {
 protected:
  void SetUp() override {
    GridUi::SetUp();
    junction_ = FlexGrid::CreateNew();
    ASSERT_TRUE(junction_->Create(host_, nullptr));
    junction_->Move(0, 200, 900, 100);
    geometry_.Start();
  }
  void TearDown() override {
    // The logic goes first, as the recording UI it uses holds raw pointers to both controls. The
    // geometry host is stopped only after that.
    logic_.reset();
    junction_.reset();
    geometry_.Stop();
    GridUi::TearDown();
  }
  // Opens the example, converts it with the inlet nearest p.
  void Convert(const std::string& example, const Point3& p) {
    ui_ = boost::make_shared<RecordingUi>();
    const std::string res = TEST_UI_RES_DIR;
    // Widens the path one char at a time, which is right for a path in plain ASCII.
    ui_->resourceFolder = std::wstring(res.begin(), res.end());
    ui_->componentGrid = control_.get();
    ui_->junctionGrid = junction_.get();
    auto host = boost::make_shared<Host>();
    host->model = boost::make_shared<HostModel>(geometry_.Example(example), L"");
    ui_->host = host;
    logic_ = CreateLogic(ui_);
    ASSERT_TRUE(logic_);
    logic_->SetToleranceProvider([] { return ToleranceValues{}; });
    // Both accessors work on lengthScale_ through this, so the logic must not outlive the fixture;
    // TearDown resets it.
    logic_->SetLengthScaleAccessors(
        {[this] { return lengthScale_; }, [this](double v) { lengthScale_ = v; }});
    ASSERT_TRUE(logic_->Initialise());
    // The order matters: the inlet is looked up in ui_->fluidBodies, so the bodies must be found
    // and shown before a face is added, and a face must be added before the conversion runs.
    logic_->FindFluidBodies();
    logic_->ToggleFluidBodiesView();
    CZNQString name;
    ASSERT_TRUE(logic_->AddFace(geometry_.PlanarFaceNear(ui_->fluidBodies, p), name));
    ASSERT_TRUE(logic_->RunConversion());
    ui::test::Pump();
  }
  int ComponentCount() {
    int n = 0;
    // The cast is unchecked and relies on CreateLogic returning an internal::Logic. The loop
    // counts the entities of every line that are not nodes.
    for (const auto& line : static_cast<internal::Logic&>(*logic_).entities()->lines())
      for (const auto& e : line) n += yk::downcast<yk::Node>(e) ? 0 : 1;
    return n;
  }

  // Lets this fixture use HostTest as a member, since its own base is already the desktop fixture.
  // Start and Stop open up the protected set-up and tear-down, and the empty TestBody is there
  // because gtest declares it pure virtual.
  class Geometry : public HostTest {
   public:
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    void TestBody() override {}
    znq_shared_array<boost::shared_ptr<IZNQTopolBody>> Example(const std::string& name) {
      return ExampleWalls(name);
    }
    boost::shared_ptr<IZNQEntity> PlanarFaceNear(const FluidBodyArray& bodies, const Point3& p) {
      boost::shared_ptr<IZNQTopolFace> best;
      // Starts above any real distance, so the first planar face with a centre is taken and nearer
      // ones replace it.
      double bestDistance = 1e300;
      for (const auto& body : bodies) {
        znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
        body->GetFaces(faces);
        for (const auto& face : faces) {
          boost::shared_ptr<IZNQTopolSurface> surface;
          int type = 0;
          // The tests run from left to right: the surface is used only once the query has
          // succeeded and given one, and the type is compared only after it was read.
          if (face->GetSurface(surface) != 0 || !surface || surface->GetType(type) != 0 || type != 4001)
            continue;
          double c[3];
          bool found = false;
          face->GetCentreOfMass(c, found);
          const double d = std::hypot(c[0] - p[0], c[1] - p[1], c[2] - p[2]);
          // A face without a centre is never chosen, whatever distance was worked out for it.
          if (found && d < bestDistance) {
            bestDistance = d;
            best = face;
          }
        }
      }
      // If no planar face was found, best is null and the entity reports no topology object.
      return boost::make_shared<FakeEntity>(best);
    }
  };

  Geometry geometry_;
  boost::shared_ptr<FlexGrid::IFlexGrid> junction_;
  boost::shared_ptr<RecordingUi> ui_;
  boost::shared_ptr<ILogic> logic_;
  double lengthScale_ = 0;
};

TEST_F(LogicGrids, SelectedComponentsAreLabelledAtTheirMiddle) {
  // The point picks the planar opening nearest to x = -1 as the inlet.
  Convert("t_junction.json", {-1, 0, 0});
  ASSERT_EQ(control_->GetCols(), 4);  // three pipes
  EXPECT_EQ(control_->GetText(1, 1).str(), L"text 313");
  EXPECT_EQ(junction_->GetCols(), 2);  // one T
  ui::test::Input::Click(Cell(1, 1));
  ASSERT_EQ(ui_->labels.size(), 1u);
  const std::wstring id = control_->GetText(0, 1).str();
  // The label joins the id from the grid's top row, in brackets, with the component's name, so
  // grid and view can be matched.
  EXPECT_EQ(ui_->labels[0].text.str(), L"[" + id + L"] text 313");
  EXPECT_EQ(logic_->GetComponentSelection(), 1);
}

TEST_F(LogicGrids, MergeNeedsTwoComponentsAndRemovalDropsThem) {
  Convert("step.json", {0, 0, 0});
  const int before = ComponentCount();
  // Stops here on another count, as the column numbers and the differences below depend on
  // starting with three.
  ASSERT_EQ(before, 3);  // pipe, abrupt change, pipe
  ui::test::Input::Click(Cell(1, 1));
  logic_->MergeSelectedComponents();  // a single component: nothing happens
  EXPECT_EQ(ComponentCount(), before);
  Select(1, 2);
  EXPECT_EQ(logic_->GetComponentSelection(), 2);
  logic_->MergeSelectedComponents();
  // Merging two of the three leaves two components.
  EXPECT_EQ(ComponentCount(), before - 1);
  // Two components and the caption column make 3 columns, which happens to equal the component
  // count before the merge.
  EXPECT_EQ(control_->GetCols(), before);
  ui::test::Input::Click(Cell(1, 1));
  logic_->RemoveSelectedComponents();
  // Removing one of the two left after the merge leaves a single component.
  EXPECT_EQ(ComponentCount(), before - 2);
  EXPECT_TRUE(ui_->enabled[7]);
}

}  // namespace
}  // namespace cad_abstraction::testing
