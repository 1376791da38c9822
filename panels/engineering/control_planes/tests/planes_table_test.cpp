// One axis's table of planes over an in-memory product core: the two layouts, which cells
// open an editor, what each edit stores or refuses (with its message), the base mesh, adding
// and removing planes; a refill writes nothing back, a refused or failed mesh writes nothing,
// and the domain's bounds are never removed.
#include "panels/engineering/control_planes/planes_table.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <boost/make_shared.hpp>

#include "panels/engineering/control_planes/demo_host.h"
#include "platform/base/text.h"

namespace engineering::control_planes {
namespace {

struct Fixture {
  explicit Fixture(int axis = 0) : host(boost::make_shared<DemoPlanesHost>()) {
    TableServices s;
    s.message = [this](int id, const std::vector<std::wstring>& args, unsigned flags) {
      messages.push_back(id);
      // The arguments of one message, joined by "|".
      std::wstring joined;
      for (std::size_t i = 0; i < args.size(); ++i) joined += (i ? L"|" : L"") + args[i];
      arguments.push_back(joined);
      return (flags & 1) ? answer : 1;
    };
    s.text = [](int id) { return L"t" + std::to_wstring(id); };
    s.round = [](double v) { return std::round(v * 1000) / 1000; };
    table = std::make_unique<PlanesTable>(host, axis, s);
  }
  boost::shared_ptr<DemoPlanesHost> host;
  std::unique_ptr<PlanesTable> table;
  std::vector<int> messages;
  std::vector<std::wstring> arguments;
  int answer = 1;  // IDOK
};

TEST(PlanesTable, LayoutsShowTheRecords) {
  Fixture f;
  f.table->Refill();
  // Two records (the bounds): one interval row; the plane layout two rows, the last marked.
  EXPECT_EQ(f.table->Rows(), 2);
  EXPECT_EQ(f.table->Cols(), 8);
  EXPECT_EQ(f.table->Text(1, 0), L"t421 - t422");
  EXPECT_EQ(f.table->Text(1, 1), L"0");
  EXPECT_EQ(f.table->Text(1, 2), L"1");
  EXPECT_EQ(f.table->Text(1, 3), L"t41976");
  EXPECT_EQ(f.table->Text(1, 4), L"20");
  EXPECT_EQ(f.table->Text(0, 4), L"t45143");
  f.table->SetIntervalLayout(false);
  EXPECT_EQ(f.table->Rows(), 3);
  EXPECT_EQ(f.table->Cols(), 7);
  EXPECT_EQ(f.table->Text(2, 0), L"t422");
  EXPECT_EQ(f.table->Text(2, 6), kLastPlaneId);
  EXPECT_EQ(f.table->Text(2, 3), L"");
  // Inner planes are named by the axis letter and their index.
  f.host->Seed(0, {0.25, 0.5});
  f.table->Refill();
  EXPECT_EQ(f.table->Text(2, 0), L"X1");
  EXPECT_EQ(f.table->PlaneName(2), L"X2");
  EXPECT_EQ(Fixture(1).table->PlaneName(0), L"t423");
}

TEST(PlanesTable, ARefillWritesNothingBack) {
  Fixture f;
  for (int i = 0; i < 3; ++i) f.table->Refill();
  EXPECT_EQ(f.host->writes[0], 0);
}

TEST(PlanesTable, RatiosShowAsReciprocalsBelowOneAndReadBackSo) {
  Fixture f;
  f.host->planes[0][0].kind = kFixedCells;
  f.table->Refill();
  struct Case {
    const wchar_t* typed;
    int message;  // 0: stored
    double stored;
    const wchar_t* shown;
  } cases[] = {
      {L"-2", 0, 0.5, L"-2"},   {L"3", 0, 3, L"3"},           {L"0", 7115, 3, L"3"},
      {L"abc", 14080, 3, L"3"}, {L"-0.5", 0, 2, L"2"},    {L"nan", 14080, 2, L"2"},
      {L"0.25", 0, 0.25, L"-4"}, {L"-3", 0, 1.0 / 3, L"-3"},
  };
  for (const auto& c : cases) {
    f.messages.clear();
    f.table->Edit(1, 6, c.typed);
    EXPECT_EQ(f.messages.empty() ? 0 : f.messages.front(), c.message) << c.typed;
    EXPECT_DOUBLE_EQ(f.host->planes[0][0].ratio, c.stored) << c.typed;
    EXPECT_EQ(f.table->Text(1, 6), c.shown) << c.typed;
  }
  f.host->planes[0][0].ratio = 0;
  f.table->Refill();
  EXPECT_EQ(f.table->Text(1, 6), L"1");
}

TEST(PlanesTable, CellCountsAndSizesAreCheckedBeforeTheyAreStored) {
  Fixture f;
  f.host->planes[0][0].kind = kFixedCells;
  f.table->Refill();
  f.table->Edit(1, 4, L"7.9");  // truncated; the size follows the interval length 1
  EXPECT_DOUBLE_EQ(f.host->planes[0][0].cells, 7);
  EXPECT_DOUBLE_EQ(f.host->planes[0][0].size, 1.0 / 7);
  EXPECT_EQ(f.host->cellTotals[0], 7);
  struct Case {
    int col;
    const wchar_t* typed;
    int message;
  } refused[] = {
      {4, L"0", 14076}, {4, L"-3", 14076}, {4, L"1e12", 14076}, {4, L"x", 14080}, {4, L"200000", 41956},
  };
  for (const auto& c : refused) {
    f.messages.clear();
    const int writes = f.host->writes[0];
    f.table->Edit(1, c.col, c.typed);
    ASSERT_FALSE(f.messages.empty()) << c.typed;
    EXPECT_EQ(f.messages.front(), c.message) << c.typed;
    EXPECT_EQ(f.host->writes[0], writes) << c.typed;
    EXPECT_DOUBLE_EQ(f.host->planes[0][0].cells, 7) << c.typed;
  }
  // Sizes: only for a fixed-size interval.
  EXPECT_FALSE(f.table->CanEdit(1, 5));
  f.table->ChooseKind(1, kFixedSize);
  ASSERT_TRUE(f.table->CanEdit(1, 5));
  struct SizeCase {
    const wchar_t* typed;
    int message;
  } sizes[] = {{L"2", 42039}, {L"0", 42038}, {L"-1", 42038}, {L"q", 14080}, {L"1e-6", 41956}};
  for (const auto& c : sizes) {
    f.messages.clear();
    f.table->Edit(1, 5, c.typed);
    ASSERT_FALSE(f.messages.empty()) << c.typed;
    EXPECT_EQ(f.messages.front(), c.message) << c.typed;
  }
  f.messages.clear();
  f.table->Edit(1, 5, L"0.1");
  EXPECT_TRUE(f.messages.empty());
  EXPECT_DOUBLE_EQ(f.host->planes[0][0].cells, 10);
  EXPECT_DOUBLE_EQ(f.host->planes[0][0].size, 0.1);
  // A size equal to the interval is one cell; just above it is refused.
  f.messages.clear();
  f.table->Edit(1, 5, L"1");
  EXPECT_TRUE(f.messages.empty());
  EXPECT_DOUBLE_EQ(f.host->planes[0][0].cells, 1);
  EXPECT_DOUBLE_EQ(f.host->planes[0][0].size, 1);
  f.table->Edit(1, 5, L"1.000001");
  EXPECT_EQ(f.messages, std::vector<int>{42039});
  EXPECT_DOUBLE_EQ(f.host->planes[0][0].cells, 1);
}

TEST(PlanesTable, ARefusedOrFailedMeshWritesNothing) {
  // Fewer cells than intervals.
  Fixture a;
  a.host->Seed(0, {0.5});
  for (auto& r : a.host->planes[0]) {
    r.cells = 0;
    r.kind = kFixedCells;
  }
  a.table->Refill();
  EXPECT_FALSE(a.table->ChooseKind(1, kFixedSize));
  EXPECT_EQ(a.messages, std::vector<int>{41955});
  EXPECT_EQ(a.host->writes[0], 0);

  // A single interval without cells is no case of fewer cells than intervals.
  Fixture single;
  for (auto& r : single.host->planes[0]) {
    r.cells = 0;
    r.kind = kFixedCells;
  }
  single.table->Refill();
  ASSERT_EQ(single.table->Records().size(), 2u);
  single.table->ChooseKind(1, kFixedSize);
  EXPECT_EQ(std::count(single.messages.begin(), single.messages.end(), 41955), 0);

  // More fixed cells than an axis may have.
  Fixture b;
  b.host->Seed(0, {0.5});
  b.host->planes[0][0].cells = 100000;
  b.host->planes[0][0].kind = kFixedCells;
  b.host->planes[0][1].kind = kFixedCells;
  b.host->planes[0][1].cells = 5;
  b.table->Refill();
  EXPECT_FALSE(b.table->ChooseKind(2, kAutomatic));
  EXPECT_EQ(b.messages, std::vector<int>{41956});
  EXPECT_EQ(b.host->writes[0], 0);

  // The mesher refuses two planes at one position: the planes stay as the host has them.
  Fixture c;
  c.host->Seed(0, {0.5, 0.5});
  c.table->Refill();
  EXPECT_FALSE(c.table->ChooseKind(1, kFixedCells));
  EXPECT_EQ(c.host->writes[0], 0);
  EXPECT_EQ(c.host->planes[0][0].kind, kAutomatic);
  EXPECT_EQ(c.table->Records()[0].kind, kAutomatic);  // the table shows the host's state again
}

TEST(PlanesTable, TheMeshSharesTheAxisTotal) {
  Fixture f;
  f.host->Seed(0, {0.25});
  f.host->cellTotals[0] = 40;
  f.table->Refill();
  ASSERT_TRUE(f.table->ChooseKind(1, kFixedCells));  // the first interval keeps its 0 + ... cells
  f.table->Edit(1, 4, L"10");
  // 40 - 10 = 30 cells for the automatic interval of length 0.75.
  EXPECT_DOUBLE_EQ(f.host->planes[0][0].cells, 10);
  EXPECT_DOUBLE_EQ(f.host->planes[0][1].cells, 30);
  EXPECT_EQ(f.host->cellTotals[0], 40);
}

TEST(PlanesTable, MovingAPlaneSharesTheCellsOutAgain) {
  Fixture f;
  f.host->Seed(0, {0.5});
  f.host->cellTotals[0] = 40;
  f.table->Refill();
  ASSERT_TRUE(f.table->ApplyPlanes());
  ASSERT_DOUBLE_EQ(f.host->planes[0][0].cells, 20);
  // The plane typed to 0.25: the two automatic intervals now share the 40 cells 10 to 30.
  EXPECT_TRUE(f.table->Edit(2, 1, L"0.25"));
  EXPECT_DOUBLE_EQ(f.host->planes[0][1].position, 0.25);
  EXPECT_DOUBLE_EQ(f.host->planes[0][0].cells, 10);
  EXPECT_DOUBLE_EQ(f.host->planes[0][1].cells, 30);
  EXPECT_TRUE(f.messages.empty());
}

TEST(PlanesTable, AnAbruptChangeOfCellSizeIsTold) {
  Fixture f;
  f.host->Seed(0, {0.9});
  f.host->cellTotals[0] = 11;
  f.host->planes[0][0].kind = kFixedCells;
  f.host->planes[0][0].cells = 1;  // one cell of 0.9 beside ten of 0.01
  f.table->Refill();
  EXPECT_TRUE(f.table->ChooseKind(2, kAutomatic) || f.table->ApplyPlanes());
  // The first interval's cells are 90 times the next ones.
  EXPECT_EQ(f.messages, std::vector<int>{41957});
  EXPECT_EQ(f.arguments.front(), L"X|0|X") << "axis letter, start position, axis letter";
  // The mesh is still written: the message only warns.
  EXPECT_EQ(f.host->writes[0], 1);
  EXPECT_DOUBLE_EQ(f.host->planes[0][1].cells, 10);
}

TEST(PlanesTable, CellsGrowingAbruptlyAreToldWithTheRowAbove) {
  Fixture f;
  f.host->Seed(0, {0.1});
  f.host->cellTotals[0] = 11;
  f.host->planes[0][0].kind = kFixedCells;
  f.host->planes[0][0].cells = 10;  // ten cells of 0.01, then one of 0.9
  f.table->Refill();
  f.table->ApplyPlanes();
  // The first interval's next cells are 90 times its own: both messages for it (the header row
  // above it names nothing); the second's cells 90 times the first's.
  EXPECT_EQ(f.messages, (std::vector<int>{41957, 41958, 41958}));
  EXPECT_EQ(f.arguments, (std::vector<std::wstring>{L"X|0|X", L"", L""}));
  EXPECT_EQ(f.host->writes[0], 1);
}

TEST(PlanesTable, EditableCellsFollowTheLayoutAndMode) {
  Fixture f;
  f.host->Seed(0, {0.5});
  f.host->planes[0][0].kind = kFixedCells;
  f.table->Refill();
  // Interval layout, rows 1 and 2: start position not in the first row, end not in the last.
  EXPECT_FALSE(f.table->CanEdit(1, 1));
  EXPECT_TRUE(f.table->CanEdit(1, 2));
  EXPECT_TRUE(f.table->CanEdit(2, 1));
  EXPECT_FALSE(f.table->CanEdit(2, 2));
  EXPECT_TRUE(f.table->CanEdit(1, 4));   // fixed cells
  EXPECT_FALSE(f.table->CanEdit(2, 4));  // automatic
  EXPECT_FALSE(f.table->CanEdit(1, 7));
  f.table->SetDomainMode(true);
  EXPECT_TRUE(f.table->CanEdit(1, 1));
  EXPECT_TRUE(f.table->CanEdit(2, 2));
  EXPECT_FALSE(f.table->CanEdit(1, 2));
  EXPECT_FALSE(f.table->CanEdit(1, 6));
  // Plane layout: nothing in the last row but, in domain mode, its position.
  f.table->SetIntervalLayout(false);
  EXPECT_TRUE(f.table->CanEdit(3, 1));
  EXPECT_TRUE(f.table->CanEdit(1, 1));
  EXPECT_FALSE(f.table->CanEdit(2, 1));
  f.table->SetDomainMode(false);
  for (int col = 0; col < 7; ++col) EXPECT_FALSE(f.table->CanEdit(3, col)) << col;
  EXPECT_TRUE(f.table->CanEdit(2, 1));
  EXPECT_TRUE(f.table->CanEdit(2, 2));
  // A domain bound may not pass the other one.
  f.table->SetDomainMode(true);
  f.table->Edit(1, 1, L"2");
  EXPECT_EQ(f.messages, std::vector<int>{12125});
  EXPECT_DOUBLE_EQ(f.host->planes[0].front().position, 0);
  f.table->Edit(1, 1, L"-1");
  EXPECT_DOUBLE_EQ(f.host->planes[0].front().position, -1);
}

TEST(PlanesTable, ADomainBoundIsWrittenToTheDomainRecordAndThePlaneFollows) {
  // Each case: axis, interval layout, row, column, text; the bound it sets (index into the
  // record) and the value, or the message that refuses it.
  struct Case {
    int axis;
    bool intervals;
    int row, col;
    const wchar_t* text;
    int bound;
    double value;
    int message;
  };
  const Case cases[] = {
      {0, true, 1, 1, L"-0.25", 0, -0.25, 0},  // minimum x, interval layout
      {1, true, 1, 2, L"0.75", 3, 0.75, 0},    // maximum y: the end of the last interval
      {2, false, 2, 1, L"0.5", 5, 0.5, 0},     // maximum z: the plane layout's last row
      {2, false, 1, 1, L"-0.1", 4, -0.1, 0},   // minimum z, plane layout
      {0, true, 1, 2, L"0", 1, 0, 12125},      // maximum x onto the minimum
      {1, true, 1, 1, L"0.6", 2, 0, 12126},    // minimum y above the maximum
      {2, true, 1, 2, L"0.0000001", 5, 0, 12127},  // a domain thinner than the float step
  };
  for (const Case& c : cases) {
    Fixture f(c.axis);
    f.table->SetIntervalLayout(c.intervals);
    f.table->SetDomainMode(true);
    f.table->Refill();
    const auto before = f.host->domain->Record();
    const bool written = f.table->Edit(c.row, c.col, c.text);
    const auto after = f.host->domain->Record();
    const auto& planes = f.host->planes[static_cast<std::size_t>(c.axis)];
    // The bound's plane is never moved directly: only the domain record is written.
    EXPECT_EQ(std::count_if(f.host->log.begin(), f.host->log.end(),
                            [](const std::string& l) { return l.rfind("SetPlane", 0) == 0; }),
              0)
        << c.text;
    if (c.message) {
      EXPECT_FALSE(written) << c.text;
      EXPECT_EQ(f.messages, std::vector<int>{c.message}) << c.text;
      EXPECT_EQ(after, before) << c.text;
      EXPECT_EQ(f.host->domain->Writes(), 0) << c.text;
      continue;
    }
    EXPECT_TRUE(written) << c.text;
    EXPECT_TRUE(f.messages.empty()) << c.text;
    for (std::size_t k = 0; k < 6; ++k)
      EXPECT_DOUBLE_EQ(after.bounds[k], k == static_cast<std::size_t>(c.bound) ? c.value : before.bounds[k]) << c.text << k;
    EXPECT_EQ(after.handle, before.handle);
    EXPECT_EQ(after.tolerance, before.tolerance);
    // The core moved the plane, and the table shows it again.
    EXPECT_DOUBLE_EQ(c.bound % 2 ? planes.back().position : planes.front().position, c.value) << c.text;
    EXPECT_DOUBLE_EQ(c.bound % 2 ? f.table->Records().back().position : f.table->Records().front().position, c.value);
    // The view's domain mode is off while the record is written, and on again after.
    const auto at = [&](const char* line) {
      return std::find(f.host->log.begin(), f.host->log.end(), line) - f.host->log.begin();
    };
    EXPECT_LT(at("DomainMode 0"), at("DomainWritten")) << c.text;
    EXPECT_LT(at("DomainWritten"), at("DomainMode 1")) << c.text;
  }
}

TEST(PlanesTable, ADomainBoundWithoutADomainRecordWritesNothing) {
  Fixture f;
  f.host->domain.reset();
  f.table->SetDomainMode(true);
  f.table->Refill();
  EXPECT_FALSE(f.table->Edit(1, 1, L"-0.5"));
  EXPECT_DOUBLE_EQ(f.host->planes[0].front().position, 0);
}

TEST(PlanesTable, AddsPlanesWhereTheSelectionOrTheCentreSays) {
  Fixture f;
  f.table->Refill();
  f.table->AddPlane(0.3, {});  // no plane at the centre: a plane there
  ASSERT_EQ(f.host->planes[0].size(), 3u);
  EXPECT_DOUBLE_EQ(f.host->planes[0][1].position, 0.3);
  f.table->AddPlane(1.0, {});  // the centre is the last record: nothing
  EXPECT_EQ(f.host->planes[0].size(), 3u);
  f.table->AddPlane(0.3, {});  // on a plane: the middle of its interval, rounded
  ASSERT_EQ(f.host->planes[0].size(), 4u);
  EXPECT_DOUBLE_EQ(f.host->planes[0][2].position, 0.65);
  f.table->AddPlane(0.9, {1, 3, 1, 3});  // one row: the middle of its interval
  ASSERT_EQ(f.host->planes[0].size(), 5u);
  EXPECT_DOUBLE_EQ(f.host->planes[0][1].position, 0.15);
  // A position below the smallest double step is 0.
  const auto id = f.table->AddPlaneAt(1e-17);
  EXPECT_TRUE(f.host->Has(0, id));
  EXPECT_EQ(f.host->planes[0][1].position, 0.0);
}

TEST(PlanesTable, RemovalNeverTakesADomainBound) {
  Fixture f;
  f.host->Seed(0, {0.25, 0.5});
  f.table->Refill();
  const std::wstring inner1 = platform::GuidToString(f.host->planes[0][1].id);
  // The domain minimum's row alone: told, nothing removed.
  EXPECT_TRUE(f.table->RemoveSelected({1, 1, 1, 1}).empty());
  EXPECT_EQ(f.messages, std::vector<int>{41974});
  EXPECT_TRUE(f.table->SelectionHasBound({1, 1, 1, 1}));
  EXPECT_FALSE(f.table->SelectionHasBound({1, 2, 1, 2}));  // the end plane of row 1 is X1
  // Rows 1 and 2: asked, told, and only the inner plane goes to the host.
  f.messages.clear();
  EXPECT_EQ(f.table->RemoveSelected({1, 0, 2, 7}), std::vector<std::wstring>{inner1});
  EXPECT_EQ(f.messages, (std::vector<int>{41972, 41974}));
  for (const auto& line : f.host->log) {
    if (line.rfind("RemovePlane", 0) == 0) {
      EXPECT_NE(line.find(platform::ToUtf8(inner1)), std::string::npos);
    }
  }
  EXPECT_EQ(f.host->planes[0].size(), 3u);
  // Cancel keeps everything.
  f.answer = 2;
  f.host->Seed(0, {0.75});
  f.table->Refill();
  f.messages.clear();
  EXPECT_TRUE(f.table->RemoveSelected({2, 0, 3, 7}).empty());
  EXPECT_EQ(f.host->planes[0].size(), 4u);
  // Nothing selected.
  f.messages.clear();
  EXPECT_TRUE(f.table->RemoveSelected({0, 0, 0, 0}).empty());
  EXPECT_EQ(f.messages, std::vector<int>{41973});
}

}  // namespace
}  // namespace engineering::control_planes
