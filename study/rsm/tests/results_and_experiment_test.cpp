// The 1D results readers over real files, the experiment XML read back by pugixml and xmllint,
// and the solved boundary conditions with the worked example.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cstdlib>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "study/rsm/experiment_xml.h"
#include "study/rsm/results_xml.h"
#include "study/rsm/solved_boundary_conditions.h"
#include "study/rsm/tests/test_support.h"

namespace {

// Feeds small hand-built XML files to the three results readers, writes experiment data out as
// XML, and computes flow figures from one solved data set. The reader tests assemble arms from
// text fragments, save them in a scratch folder and pass the path on as a wide string. ID and area
// are passed as raw text so that a test can omit the one or spoil the other. The later tests skip
// the files and fill the same MorVANT data types directly, keyed by arm.
std::string ArmXml(const std::string& name, const std::string& id, const std::string& area, double m = 0.1,
                   double p = 100) {
  std::ostringstream s;
  s << "<Arm><Name>" << name << "</Name>" << id << "<Area>" << area << "</Area><M>" << m << "</M><P>" << p
    << "</P><T>300</T><Rho>1.2</Rho><Visc>1.8e-5</Visc><Cp>1005</Cp><H>5</H><Ho>3e5</Ho><K>0.026</K></Arm>";
  return s.str();
}

// The name is fixed, so a second call with the same folder replaces the file and a path returned
// earlier reads the new content. Binary mode keeps the bytes as given.
std::string Write(const rsm_test::ScratchDir& dir, const std::string& xml) {
  const auto path = dir.path / "results.xml";
  std::ofstream(path, std::ios::binary) << xml;
  return path.string();
}

// Widens byte by byte without decoding, which is right for ASCII only; it is used here for paths.
CZNQString W(const std::string& s) { return CZNQString(std::wstring(s.begin(), s.end())); }

}  // namespace

TEST(ResultsXml, ReadsArmsResultsAndGoals) {
  rsm_test::ScratchDir dir;
  // The two Outlet arms differ only in area, 0.02 and 0.5, so the checks can tell which one was
  // kept. The spaces around 0.01 must not disturb the number.
  const std::string xml =
      "<ProjectResults><MorvantData>" + ArmXml("Inlet \xC3\xA9", "<ID>1</ID>", " 0.01 ") +
      ArmXml("Outlet", "<ID>2</ID>", "0.02") + ArmXml("Outlet", "<ID>2</ID>", "0.5") +
      "<ContactArea>0.25</ContactArea><AveWallTemp>310</AveWallTemp></MorvantData>"
      "<GoalsData><Goal><Name>dp</Name><AverageValue>3</AverageValue></Goal>"
      "<Goal><Name>dp</Name><AverageValue>4</AverageValue></Goal></GoalsData></ProjectResults>";
  const std::string path = Write(dir, xml);
  znq_shared_array<fmu::proj::Arm> arms;
  ASSERT_TRUE(ReadProjectArms(W(path), arms));
  // This reader keeps duplicates, unlike ReadProjectResults below, which returns two arms for the
  // same file.
  ASSERT_EQ(arms.size(), 3u);
  EXPECT_EQ(arms[0].name.str(), L"Inlet \u00e9");
  EXPECT_DOUBLE_EQ(arms[0].area, 0.01);
  boost::shared_ptr<MorVANT::Data> data;
  ReadProjectResults(W(path), data);
  ASSERT_TRUE(data);
  ASSERT_EQ(data->arms.size(), 2u);  // the second Outlet with the same ID is dropped
  // The last arm is the Outlet with area 0.02: of two equal arms the first one read stays.
  EXPECT_DOUBLE_EQ(data->arms.rbegin()->first->Area, 0.02);
  EXPECT_DOUBLE_EQ(data->ContactArea, 0.25);
  std::map<CZNQString, double> goals;
  ASSERT_TRUE(ReadProjectGoals(W(path), goals));
  // Goals go the other way: for a repeated name the later value, 4, replaces the earlier 3.
  EXPECT_DOUBLE_EQ(goals[CZNQString(L"dp")], 4);
}

TEST(ResultsXml, FailuresLeaveNothingOrWhatWasRead) {
  rsm_test::ScratchDir dir;
  const std::string noId =
      "<ProjectResults><MorvantData>" + ArmXml("A", "", "1") + "</MorvantData></ProjectResults>";
  const std::string path = Write(dir, noId);
  // Starts out non-null so that the reset on failure can be seen.
  boost::shared_ptr<MorVANT::Data> data = boost::make_shared<MorVANT::Data>();
  ReadProjectResults(W(path), data);
  EXPECT_FALSE(data);
  znq_shared_array<fmu::proj::Arm> arms;
  // The same file is good enough here, because the plain arm list does not need an ID.
  EXPECT_TRUE(ReadProjectArms(W(path), arms));
  // A file without goals gives false and leaves the caller's map as it was, so the entry put in
  // beforehand survives.
  std::map<CZNQString, double> goals{{CZNQString(L"x"), 1}};
  EXPECT_FALSE(ReadProjectGoals(W(path), goals));
  EXPECT_EQ(goals.size(), 1u);
  EXPECT_FALSE(ReadProjectArms(W((dir.path / "none.xml").string()), arms));
  // The area "1x" starts with a digit but is not a number as a whole, and that fails the reader.
  Write(dir, "<ProjectResults><MorvantData>" + ArmXml("A", "<ID>1</ID>", "1x") +
                 "</MorvantData></ProjectResults>");
  EXPECT_FALSE(ReadProjectArms(W(path), arms));
}

// A results file nested 50,000 levels deep is refused by all three readers, not a crash.
TEST(ResultsXml, ADeeplyNestedFileIsRefused) {
  rsm_test::ScratchDir dir;
  std::string xml = "<ProjectResults><MorvantData>";
  // All tags are closed again, so the file is well formed and the depth alone is the reason to
  // refuse it.
  for (int i = 0; i < 50000; ++i) xml += "<a>";
  for (int i = 0; i < 50000; ++i) xml += "</a>";
  xml += "</MorvantData></ProjectResults>";
  const std::string path = Write(dir, xml);
  znq_shared_array<fmu::proj::Arm> arms;
  EXPECT_FALSE(ReadProjectArms(W(path), arms));
  boost::shared_ptr<MorVANT::Data> data = boost::make_shared<MorVANT::Data>();
  ReadProjectResults(W(path), data);
  EXPECT_FALSE(data);
  std::map<CZNQString, double> goals;
  EXPECT_FALSE(ReadProjectGoals(W(path), goals));
}

TEST(ExperimentXml, EscapesNamesAndIsWellFormed) {
  ExperimentData data;
  data.SetProject(L"P & <Q> \"quoted\"");
  data.SetGenerator(L"Gen", L"1.0");
  for (int run = 0; run < 2; ++run) {
    auto d = boost::make_shared<MorVANT::Data>();
    // The arms go in as 2, 1 and are expected out as 1, 2. With equal names the map orders them by
    // ID, not by insertion or by pointer.
    for (int id : {2, 1}) {
      auto arm = boost::make_shared<MorVANT::Arm>();
      arm->Name = CZNQString(L"Arm \"A\" & <B>");
      arm->ID = id;
      arm->Area = 0.1;
      d->arms.emplace(arm, boost::make_shared<MorVANT::DataPoint>());
    }
    d->ContactArea = 0.25;
    d->AveWallTemp = 300;
    data.AddRun(d);
  }
  EXPECT_TRUE(data.IsComplete());
  std::ostringstream out;
  WriteExperimentXml(data, out);
  const std::string xml = out.str();
  EXPECT_NE(xml.find("<ContactArea>0.25</ContactArea>"), std::string::npos);
  EXPECT_NE(xml.find("AveWallTemp=\"300\""), std::string::npos);
  // Seventeen significant digits are written, enough for the exact double to be read back.
  EXPECT_NE(xml.find("Area=\"0.10000000000000001\""), std::string::npos);

  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(xml.c_str()));
  auto arms = doc.select_nodes("/VeyExperiment/ExperimentResults/FlowData/Arm");
  // Two runs of two arms make four entries but only two Arm elements, so an arm is listed once
  // across the runs. The two DataPoint elements under ComponentData match the two runs.
  ASSERT_EQ(arms.size(), 2u);
  EXPECT_STREQ(arms[0].node().child("ArmProperties").attribute("ID").value(), "1");
  EXPECT_STREQ(arms[0].node().child("ArmProperties").attribute("CFDBCName").value(), "Arm \"A\" & <B>");
  EXPECT_EQ(doc.select_nodes("//ComponentData/DataPoint").size(), 2u);

  rsm_test::ScratchDir dir;
  const auto file = dir.path / "experiment.xml";
  std::ofstream(file, std::ios::binary) << xml;
  // A second parser checks well-formedness, since pugixml is lenient about it. The test needs
  // xmllint on the search path; the quotes keep a folder name with spaces in one piece.
  EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "'").c_str()), 0);
}

TEST(ExperimentXml, CompletenessAndShortForms) {
  ExperimentData data;
  EXPECT_FALSE(data.IsComplete());
  std::ostringstream out;
  WriteExperimentXml(data, out);
  EXPECT_NE(out.str().find("<FlowData/>"), std::string::npos);
  // The closing tag is 16 characters long, so it must be the very end of the output, with no line
  // break after it.
  EXPECT_EQ(out.str().rfind("</VeyExperiment>"), out.str().size() - 16);
}

TEST(SolvedBoundaryConditions, WorkedExampleAndKinds) {
  auto data = boost::make_shared<MorVANT::Data>();
  // Sets only the quantities the figures below rely on; viscosity is the same 2e-5 for every arm.
  auto add = [&](const wchar_t* name, int id, double area, double m, double p, double rho, double h,
                 double ho) {
    auto arm = boost::make_shared<MorVANT::Arm>();
    arm->Name = CZNQString(name);
    arm->ID = id;
    arm->Area = area;
    auto pt = boost::make_shared<MorVANT::DataPoint>();
    pt->M = m, pt->P = p, pt->Rho = rho, pt->Visc = 2e-5, pt->H = h, pt->Ho = ho;
    data->arms.emplace(arm, pt);
  };
  add(L"In", 1, 0.01, 0.2, 100, 1.2, 10, 1000);
  add(L"Out", 2, 0.01, -0.2, 50, 1.2, -4, 1500);
  add(L"Out", 3, 9, 9, 9, 9, 9, 9);  // same name, later ID: the first stays
  add(L"Wall", 4, 0, 0, 0, 0, 0, 0);
  // "In" is the reference arm, and the list names the arms whose areas count.
  SolvedBondaryConditions bc(data, CZNQString(L"In"), {CZNQString(L"In"), CZNQString(L"Out")});
  // The figure agrees with a velocity of 0.2 / (1.2 * 0.02) = 8.33, taken over the summed area of
  // both listed arms, and half of 1.2 * 8.33 squared = 41.67. The pressure drop is then (100 - 50)
  // / 41.67 = 1.2.
  EXPECT_NEAR(bc.DynamicPressure(), 41.666666666666664, 1e-12);
  EXPECT_NEAR(bc.DimensionlessPressureDrop(CZNQString(L"Out")), 1.2, 1e-12);
  EXPECT_DOUBLE_EQ(bc.DeltaTotalEnthalpy(CZNQString(L"In")), 0);
  EXPECT_DOUBLE_EQ(bc.DeltaTotalEnthalpy(CZNQString(L"Out")), 500);
  // 10 - 4 + 0 = 6. The second "Out" would have added 9, so this also shows that it was dropped.
  EXPECT_DOUBLE_EQ(bc.NetHeatFlow(), 6);
  EXPECT_DOUBLE_EQ(bc.PositiveHeatFlow(), 10);
  // The length scale is the square root of the area, 0.1 for 0.01, and the sign is the reverse of
  // the arm's mass flow.
  EXPECT_DOUBLE_EQ(bc.DimensionlessMassFlow(CZNQString(L"In")), -0.2 / (0.1 * 2e-5));
  EXPECT_THROW(bc.Find(CZNQString(L"None")), std::out_of_range);
  // The wall has no area, so the division is refused with domain_error; an unknown name gives
  // out_of_range instead. The constructor keeps the same distinction for its list.
  EXPECT_THROW(bc.DimensionlessMassFlow(CZNQString(L"Wall")), std::domain_error);
  EXPECT_THROW(SolvedBondaryConditions(data, CZNQString(L"In"), {CZNQString(L"Wall")}), std::domain_error);
  EXPECT_THROW(SolvedBondaryConditions(data, CZNQString(L"In"), {CZNQString(L"Nope")}), std::out_of_range);
}
