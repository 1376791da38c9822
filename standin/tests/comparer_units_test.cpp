// The stand-in comparer's units: the results name each goal's unit kind, the goal tables and
// charts carry it with the values in base units, and the session hands the document's units
// converter to its views, telling them when the host gives another one.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "platform/units/units_converter.h"
#include "standin/comparer.h"
#include "standin/tests/test_env.h"

namespace standin_test {
namespace {

TEST(ComparerUnits, GoalsCarryTheirUnitKindAndTheSessionTheDocumentsUnits) {
  // The user's document shows US units: the session's converter is that one, not a default.
  Env env({}, [](Json& doc) { doc["units"] = Json{{"system", "US"}}; });
  const fs::path study = NewTempDir("compare_units");
  env.core->AddAllowedRoot(study);
  const auto comparer = env.doc->HostProject()->GetPanelData()->GetCompareFactory();
  bool fresh = false;
  const auto session = comparer->CreateSession(fresh);
  const auto units = session->GetUnitsConverter();
  ASSERT_TRUE(units);
  EXPECT_EQ(units->GetUnitText(20).str(), L"°F");

  // A calculated project's results name each goal's unit kind.
  auto a = std::dynamic_pointer_cast<standin::StandinProject>(env.doc->CopyProject(study.wstring()));
  ASSERT_TRUE(a);
  ASSERT_EQ(env.RunToEnd(a)->outcome(), platform::core::Outcome::kSolved);
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_file((a->folder() / "project_results.xml").c_str()));
  std::map<std::string, int> kinds;
  for (auto g : xml.child("ProjectResults").child("GoalsData").children("Goal"))
    kinds[g.child("Name").text().as_string()] = g.child("Units").text().as_int(-1);
  EXPECT_EQ(kinds["Max Temperature (CPU)"], 20);
  EXPECT_EQ(kinds["Thermal Resistance"], 51);

  // The goals table: the texts in base units, beside them the unit kind and the values.
  auto list = comparer->CreateProjectList();
  list->AddGroup(L"Default")->AddProject(L"{A}", L"1", (a->folder() / "heatsink.fld").wstring(), L"", L"", L"");
  session->SetProjectList(list, 7, 0);
  const auto grids = std::dynamic_pointer_cast<znq_compare::IZNQCompareGrids>(session->FindFeature(L"goals"));
  ASSERT_TRUE(grids);
  const auto table = grids->GetTable(true);
  ASSERT_TRUE(table);
  const auto row = std::find_if(table->rows.begin(), table->rows.end(),
                                [](const auto& r) { return r.name == L"Max Temperature (CPU)"; });
  ASSERT_NE(row, table->rows.end());
  EXPECT_EQ(row->quantity, 20);
  ASSERT_EQ(row->values.size(), 1u);
  ASSERT_TRUE(row->values[0]);
  EXPECT_DOUBLE_EQ(*row->values[0], 307.75);
  EXPECT_EQ(row->cells[0], L"307.75");
  // The goal plot's charts are drawn in the same quantity.
  const auto charts = std::dynamic_pointer_cast<znq_compare::IZNQCompareGridCharts>(session->FindFeature(L"goal-plot"));
  ASSERT_TRUE(charts);
  std::vector<znq_compare::CompareChartData> drawn;
  charts->GetChartDataAll(drawn);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn[0].title, L"Max Temperature (CPU)");
  EXPECT_EQ(drawn[0].quantity, 20);
}

TEST(ComparerUnits, ANewConverterIsToldWhileTheHandleIsHeld) {
  standin::StandinComparer comparer([](const fs::path&) { return false; });
  bool fresh = false;
  const auto session = comparer.CreateSession(fresh);
  EXPECT_FALSE(session->GetUnitsConverter()) << "none until the host gives one";
  int told = 0;
  std::shared_ptr<IZNQUIUnitsConverter> seen;
  auto handle = session->ConnectNotification11([&] {
    ++told;
    seen = session->GetUnitsConverter();
  });
  ASSERT_TRUE(handle);
  const boost::shared_ptr<IZNQUIUnitsConverterExt> made = znq_units::MakeUnitsConverter();
  const std::shared_ptr<IZNQUIUnitsConverter> given(made.get(), [made](IZNQUIUnitsConverter*) {});
  comparer.SetUnitsConverter(given);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(seen, given) << "the listener reads the new converter";
  handle.reset();
  comparer.SetUnitsConverter(nullptr);
  EXPECT_EQ(told, 1) << "a dropped handle hears nothing";
  EXPECT_FALSE(session->GetUnitsConverter());
}

}  // namespace
}  // namespace standin_test
