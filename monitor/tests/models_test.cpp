// The monitor's list models, their bridge to Qt's item models, and the JSON helpers.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <memory>

#include "monitor/panelor/goals_models.h"
#include "monitor/panelor/json_helpers.h"
#include "monitor/panelor/texts.h"
#include "monitor/tests/standins.h"
#include "monitor/tests/qt_checks.h"
#include "monitor/widgets/qt_list_model.h"
#include "platform/base/json_text.h"

namespace panelor_test {
namespace {

using Panelor::MonitorGoalsModel;
using ui_widgets::ModelValue;

// Prints each byte as two upper-case hex digits and a space, then drops the last space, so "ab"
// gives "61 62" and an empty string stays empty. Expected bytes can then be written as plain
// ASCII, whatever the encoding of a failing text.
std::string Hex(const std::string& s) {
  std::string out;
  // Room for exactly two digits, the space and the terminating zero.
  char buf[4];
  // Read as unsigned: a plain char may be signed, and 0xC3 would then be widened to FFFFFFC3 and
  // cut off by the four-byte buffer.
  for (unsigned char c : s) {
    std::snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

TEST(ToUtf8, ConvertsUnitsAndDropsBrokenSurrogates) {
  // A valid surrogate pair becomes one four-byte character. A lone low surrogate is dropped alone,
  // so a, DC00, b keeps both letters. A high surrogate followed by something else takes that unit
  // with it: x, D800, A, y gives "78 79", without the A. One at the very end simply vanishes.
  struct Case {
    std::u16string units;
    const char* bytes;
  } cases[] = {
      {u"abc", "61 62 63"},
      {u"\u00E9", "C3 A9"},
      {u"\u20AC", "E2 82 AC"},
      {std::u16string{0xD83D, 0xDE00}, "F0 9F 98 80"},
      {std::u16string{u'a', 0xDC00, u'b'}, "61 62"},
      {std::u16string{u'x', 0xD800, u'A', u'y'}, "78 79"},
      {std::u16string{u'q', 0xD800}, "71"},
      {u"", ""},
      {std::u16string{u'a', 0, u'b'}, "61 00 62"},
  };
  for (const auto& c : cases) {
    // The end pointer carries the length, so the zero inside the a, 0, b case is converted as 00
    // and does not end the text.
    const char16_t* p = c.units.data();
    EXPECT_EQ(Hex(Panelor::ToUtf8(p, p + c.units.size())), c.bytes);
  }
  EXPECT_EQ(Hex(Panelor::ToUtf8(L"W\u00E4rme")), "57 C3 A4 72 6D 65");
  // The cast selects the wide-text overload for a null pointer, which must read as an empty text.
  EXPECT_EQ(Hex(Panelor::ToUtf8(static_cast<const wchar_t*>(nullptr))), "");
}

TEST(ToJson, TextsAndRectangles) {
  // Starts as a number to show that to_json replaces whatever the value held before.
  Panelor::Json j = 5;
  Panelor::to_json(j, CZNQString(L"W\u00E4rme"));
  // Five characters but six bytes, because the umlaut takes two in UTF-8.
  EXPECT_EQ(j.get<std::string>().size(), 6u);
  Panelor::Json r;
  // The rectangle holds left, top, right and bottom, while the JSON holds sizes: 110 - 10 = 100
  // wide and 70 - 20 = 50 high.
  Panelor::to_json(r, Panelor::Rect{10, 20, 110, 70});
  EXPECT_EQ(platform::DumpJson(r), R"({"x":10,"y":20,"width":100,"height":50})");
  // Writing into an existing object merges: height is overwritten in its old place, name survives,
  // and the missing keys are appended in the order x, y, width.
  Panelor::Json existing = {{"height", 1}, {"name", "a"}};
  Panelor::to_json(existing, Panelor::Rect{0, 0, 3, 4});
  EXPECT_EQ(platform::DumpJson(existing), R"({"height":4,"name":"a","x":0,"y":0,"width":3})");
  znq_shared_array<Panelor::Json> array{1, 2};
  // Reserving raises only the capacity; the two elements and the size stay as they were.
  Panelor::Reserve(array, 50);
  EXPECT_GE(array.capacity(), 50u);
  EXPECT_EQ(array.size(), 2u);
  EXPECT_EQ(array[1], 2);
}

TEST(Colours, AreRedGreenBlueWithPadding) {
  // Red sits in the lowest byte of the number but comes first in the text, so 0x2020E0 reads as
  // #E02020. Small values such as 0x000100 need their leading zeros to keep six digits.
  struct Case {
    std::uint32_t bgr;
    const wchar_t* text;
  } cases[] = {{0x0000FF, L"#FF0000"}, {0xFF0000, L"#0000FF"}, {0x000100, L"#000100"}, {0, L"#000000"},
               {0x2020E0, L"#E02020"}};
  for (const auto& c : cases) EXPECT_EQ(Panelor::ColourText(c.bgr).str(), c.text);
}

/// The model's notifications in order, as text.
struct Recorder {
  // The handlers write to the log through this, so a recorder must stay at its address while
  // connected. Codes: 1 and 2 begin and end an insertion, 5 and 6 a reset, 7 is a data change with
  // its roles. The second number of code 1 is a count, not a last row: "1(2,1)" is one row at
  // index 2.
  explicit Recorder(ui_widgets::IListModel& m) {
    c.push_back(m.connectRowsAboutToBeInserted([this](int a, int b) { log.push_back("1(" + N(a) + "," + N(b) + ")"); }));
    c.push_back(m.connectRowsInserted([this] { log.push_back("2"); }));
    c.push_back(m.connectModelAboutToBeReset([this] { log.push_back("5"); }));
    c.push_back(m.connectModelReset([this] { log.push_back("6"); }));
    c.push_back(m.connectDataChanged([this](int a, int b, const ui_widgets::RoleList& roles) {
      std::string r;
      for (auto role : roles) r += N(role);
      log.push_back("7(" + N(a) + "," + N(b) + ",[" + r + "])");
    }));
  }
  static std::string N(int v) { return std::to_string(v); }
  std::vector<std::string> log;
  ui_widgets::Connections c;
};

TEST(GoalsModel, FollowsTheMonitorUnderQtsModelChecker) {
  QtWarnings warnings;
  auto monitor = std::make_shared<FakeMonitor>();
  monitor->AddGoal(L"a", L"Goal A");
  monitor->AddGoal(L"b", L"Goal B");
  auto model = std::make_shared<MonitorGoalsModel>();
  ui_widgets::QtListModel qt(model);
  // In this mode the checker reports a broken model rule as a Qt warning, which the closing check
  // on the collected messages turns into a test failure.
  QAbstractItemModelTester tester(&qt, QAbstractItemModelTester::FailureReportingMode::Warning);
  Recorder rec(*model);
  model->SetMonitor(monitor);
  // Goals the monitor already has arrive in one reset, not as single insertions.
  EXPECT_EQ(rec.log, (std::vector<std::string>{"5", "6"}));
  ASSERT_EQ(model->rowCount(), 2);
  // The number given to std::get is the kind of value: 2 a number, 3 a flag, 4 a text, 5 a nested
  // model, and index 0 is the empty value.
  EXPECT_EQ(std::get<4>(model->data(0, 8)).str(), L"a");
  EXPECT_EQ(std::get<4>(model->data(1, 1)).str(), L"Goal B");
  for (int role : {2, 3, 4}) EXPECT_EQ(std::get<2>(model->data(0, role)), 0.0);
  // The points models of both goals under the checker too.
  auto points_a = std::get<5>(model->data(0, 6));
  ui_widgets::QtListModel qt_points(points_a);
  QAbstractItemModelTester points_tester(&qt_points, QAbstractItemModelTester::FailureReportingMode::Warning);
  Recorder points_rec(*points_a);

  rec.log.clear();
  monitor->AddGoal(L"c", L"Goal C");
  EXPECT_EQ(rec.log, (std::vector<std::string>{"1(2,1)", "2"}));
  rec.log.clear();
  monitor->AddGoal(L"a", L"Goal A again");  // a repeated identifier inserts nothing, so says nothing
  EXPECT_TRUE(rec.log.empty());
  EXPECT_EQ(model->rowCount(), 3);

  monitor->Step(1, {{L"a", 5}, {L"b", 1}});
  // Only goal a gets a value here, so its points grow to two while b stays at one.
  monitor->Step(2, {{L"a", 3}});
  EXPECT_EQ(points_a->rowCount(), 2);
  EXPECT_EQ(qt_points.rowCount(), 2);
  // Every points notice is paired: begin (1) then end (2), with the value and range changes.
  EXPECT_EQ(points_rec.log, (std::vector<std::string>{"1(0,1)", "2", "7(0,0,[6])", "1(1,1)", "2", "7(0,1,[6])"}));
  // Goal a went from 5 to 3: role 2 is the current value 3, role 4 the minimum 3 and role 3 the
  // maximum 5.
  EXPECT_EQ(std::get<2>(model->data(0, 2)), 3.0);
  EXPECT_EQ(std::get<2>(model->data(0, 4)), 3.0);
  EXPECT_EQ(std::get<2>(model->data(0, 3)), 5.0);

  // Swapping the monitor resets the model; the new one's goals replace the old ones.
  auto other = std::make_shared<FakeMonitor>();
  other->AddGoal(L"z", L"Z");
  rec.log.clear();
  model->SetMonitor(other);
  EXPECT_EQ(rec.log, (std::vector<std::string>{"5", "6"}));
  EXPECT_EQ(model->rowCount(), 1);
  monitor->AddGoal(L"late", L"Late");  // the old monitor is no longer followed
  EXPECT_EQ(model->rowCount(), 1);
  rec.log.clear();
  // Setting the monitor already in use must not reset the model again.
  model->SetMonitor(other);
  EXPECT_TRUE(rec.log.empty());
  // The streamed text is evaluated only when the check fails, that is when a message exists, so
  // front() is never called on an empty list.
  EXPECT_TRUE(warnings.messages().empty()) << warnings.messages().front();
}

TEST(GoalsModel, ASecondPointsNoticeClosesTheFirstInsertion) {
  QtWarnings warnings;
  auto monitor = std::make_shared<FakeMonitor>();
  monitor->AddGoal(L"a", L"A");
  auto model = std::make_shared<MonitorGoalsModel>();
  model->SetMonitor(monitor);
  auto points = std::get<5>(model->data(0, 6));
  ui_widgets::QtListModel qt(points);
  QAbstractItemModelTester tester(&qt, QAbstractItemModelTester::FailureReportingMode::Warning);
  Recorder rec(*points);
  // A monitor that announces points and never reports the goal changed.
  monitor->points_adding(L"a", 1);
  // The value goes straight into the monitor's storage, after the announcement and without a
  // change notice, so the insertion at row 0 is still open.
  monitor->goals[L"a"].values.push_back(1);
  // Qt allows no second insertion inside an open one, so the model must send the end of the first
  // before it begins the next at row 1.
  monitor->points_adding(L"a", 1);
  monitor->goals[L"a"].values.push_back(2);
  // The change notice closes the second insertion and then reports role 6 for both rows.
  monitor->SetValues(L"a", 2, 2, 2);
  EXPECT_EQ(rec.log, (std::vector<std::string>{"1(0,1)", "2", "1(1,1)", "2", "7(0,1,[6])"}));
  EXPECT_EQ(qt.rowCount(), 2);
  EXPECT_TRUE(warnings.messages().empty()) << warnings.messages().front();
}

TEST(GoalsModel, ValueChangesCountFromTheThreshold) {
  auto monitor = std::make_shared<FakeMonitor>();
  monitor->AddGoal(L"a", L"A");
  auto model = std::make_shared<MonitorGoalsModel>();
  model->SetMonitor(monitor);
  // The cases build on each other, since monitor and model are shared: each row is compared with
  // the values the previous one left. The third repeats 1e-15 so that only the minimum changes. A
  // change of 1e-16 from zero is ignored, one of 1e-15 counts. When all three change, the order is
  // current, minimum, maximum.
  struct Case {
    double current, min, max;
    std::vector<std::string> expected;
  } cases[] = {
      {1e-16, 0, 0, {}},
      {1e-15, 0, 0, {"7(0,1,[2])"}},
      {1e-15, -1, 0, {"7(0,1,[4])"}},
      {1e-15, -1, 2, {"7(0,1,[3])"}},
      {7, -2, 3, {"7(0,1,[2])", "7(0,1,[4])", "7(0,1,[3])"}},
  };
  for (const auto& c : cases) {
    // A new recorder for each case, so its log holds that case's notices alone.
    Recorder rec(*model);
    monitor->SetValues(L"a", c.current, c.min, c.max);
    EXPECT_EQ(rec.log, c.expected) << c.current << " " << c.min << " " << c.max;
  }
}

TEST(GoalsModel, ColoursRestartWithTheFirstGoalAndEdgesGiveEmptyValues) {
  auto monitor = std::make_shared<FakeMonitor>();
  monitor->AddGoal(L"a", L"A");
  monitor->AddGoal(L"b", L"B");
  auto model = std::make_shared<MonitorGoalsModel>();
  model->SetMonitor(monitor);
  const std::wstring first = std::get<4>(model->data(0, 7)).str();
  const std::wstring second = std::get<4>(model->data(1, 7)).str();
  // Passing true restarts the colour sequence and false takes the next colour, so these two calls
  // must stay in this order to repeat what the model drew for its two goals.
  EXPECT_EQ(first, Panelor::ColourText(znq_controls::GetNewColor(true)).str());
  EXPECT_EQ(second, Panelor::ColourText(znq_controls::GetNewColor(false)).str());
  EXPECT_NE(first, second);
  EXPECT_EQ(first.size(), 7u);
  // An unknown role, a negative row and a row past the end all give the empty value.
  EXPECT_EQ(model->data(0, 9).index(), 0u);
  EXPECT_EQ(model->data(-1, 1).index(), 0u);
  EXPECT_EQ(model->data(2, 1).index(), 0u);
  Recorder rec(*model);
  // The flag is already set, so the call succeeds without a notice; only the real change below
  // sends one.
  EXPECT_TRUE(model->setData(0, true, 5));
  EXPECT_TRUE(rec.log.empty());
  EXPECT_TRUE(model->setData(0, false, 5));
  EXPECT_EQ(rec.log, (std::vector<std::string>{"7(0,1,[5])"}));
  // A value that is no boolean is refused, not thrown.
  EXPECT_FALSE(model->setData(0, ModelValue(2.0), 5));
  // Role 4, the minimum, cannot be written, and row 5 does not exist; both are refused.
  EXPECT_FALSE(model->setData(0, true, 4));
  EXPECT_FALSE(model->setData(5, true, 5));
  const auto names = model->roleNames();
  ASSERT_EQ(names.size(), 8u);
  // The list is not ordered by role number: its second entry is role 4.
  EXPECT_EQ(names[1].first, 4);
  EXPECT_EQ(names[1].second.str(), "currentMin");
}

TEST(PointsModel, ReadsTheMonitorLiveWithBoundsAndClamps) {
  auto monitor = std::make_shared<FakeMonitor>();
  monitor->AddGoal(L"a", L"A");
  monitor->Step(250, {{L"a", 10}});
  monitor->Step(251, {{L"a", 20}});
  monitor->Step(252, {});  // an abscissa row without a value of this goal
  Panelor::MonitorGoalsPointsModel points(L"a", monitor);
  // Three steps but two values of this goal: rows are counted by values, not by abscissa entries.
  EXPECT_EQ(points.rowCount(), 2);
  EXPECT_EQ(std::get<2>(points.data(0, 1)), 250.0);
  EXPECT_EQ(std::get<2>(points.data(2, 1)), 252.0);  // bounded by the abscissa column
  EXPECT_EQ(std::get<2>(points.data(1, 2)), 125.5);
  EXPECT_EQ(std::get<2>(points.data(1, 3)), 1251.0);
  EXPECT_NEAR(std::get<2>(points.data(1, 4)), 2.51, 1e-12);
  // Changed directly with no notice, which works because the points model reads the range at each
  // call and keeps no copy.
  monitor->goals[L"a"].min = 12;
  monitor->goals[L"a"].max = 18;
  // Role 6 is the value's place in the range, clamped to 0..1. With 12 to 18, the value 10 would
  // give -0.33 and becomes 0, and 20 would give 1.33 and becomes 1. Rows outside the data give the
  // number 0, not an empty value.
  struct Case {
    int row, role;
    double value;
  } cases[] = {{0, 5, 10}, {1, 5, 20}, {0, 6, 0.0}, {1, 6, 1.0}, {-1, 1, 0}, {-1, 6, 0}, {9, 5, 0}, {9, 1, 0}};
  for (const auto& c : cases) {
    const auto v = points.data(c.row, c.role);
    ASSERT_EQ(v.index(), 2u) << c.row << "," << c.role;
    EXPECT_EQ(std::get<2>(v), c.value) << c.row << "," << c.role;
  }
  // Minimum and maximum are now equal; the range has no width to divide by, and the place reads as
  // 0.
  monitor->goals[L"a"].max = 12;
  EXPECT_EQ(std::get<2>(points.data(1, 6)), 0.0);
  // Unlike a bad row, an unknown role gives the empty value.
  EXPECT_EQ(points.data(0, 0).index(), 0u);
  EXPECT_EQ(points.data(0, 7).index(), 0u);
  EXPECT_FALSE(points.setData(0, 1.0, 5));
  // A goal the monitor does not know reads as one without points; no monitor likewise.
  Panelor::MonitorGoalsPointsModel unknown(L"zz", monitor);
  EXPECT_EQ(unknown.rowCount(), 0);
  EXPECT_EQ(std::get<2>(unknown.data(0, 6)), 0.0);
  Panelor::MonitorGoalsPointsModel none(L"a", nullptr);
  EXPECT_EQ(none.rowCount(), 0);
}

TEST(ViewAndSelectionModels, RowsRolesAndFlags) {
  Panelor::MonitorGoalsViewModel view;
  Recorder rec(view);
  view.SetGoals({L"a", L"b"});
  EXPECT_EQ(rec.log, (std::vector<std::string>{"5", "6"}));
  EXPECT_EQ(view.rowCount(), 2);
  EXPECT_EQ(std::get<4>(view.data(1, 1)).str(), L"b");
  EXPECT_EQ(view.data(2, 1).index(), 0u);
  EXPECT_EQ(view.data(0, 2).index(), 0u);

  // The first list is what can be chosen, the second what is chosen at the start. D is not on
  // offer, so it adds no row and only B is ticked.
  Panelor::MonitorGoalsSelectionModel sel({L"A", L"B", L"C"}, {L"B", L"D"});
  ASSERT_EQ(sel.rowCount(), 3);
  EXPECT_FALSE(std::get<3>(sel.data(0, 2)));
  EXPECT_TRUE(std::get<3>(sel.data(1, 2)));
  EXPECT_FALSE(std::get<3>(sel.data(2, 2)));
  Recorder srec(sel);
  // B is already ticked: accepted, but nothing is announced.
  EXPECT_TRUE(sel.setData(1, true, 2));
  EXPECT_TRUE(srec.log.empty());
  EXPECT_TRUE(sel.setData(1, false, 2));
  EXPECT_EQ(srec.log, (std::vector<std::string>{"7(1,1,[2])"}));
  // Only role 2, the tick, can be written; the name in role 1 cannot, nor can rows outside 0 to 2.
  EXPECT_FALSE(sel.setData(1, true, 1));
  EXPECT_FALSE(sel.setData(-1, true, 2));
  EXPECT_FALSE(sel.setData(3, true, 2));
  EXPECT_FALSE(sel.setData(0, ModelValue(CZNQString(L"yes")), 2));  // refused, not thrown
  EXPECT_EQ(sel.data(0, 3).index(), 0u);
  Panelor::MonitorGoalsSelectionModel none({L"A"}, {});
  EXPECT_FALSE(std::get<3>(none.data(0, 2)));
}

}  // namespace
}  // namespace panelor_test
