/*
 * Builds small networks by hand, renders them through the document and table writers into string
 * streams, and checks the text directly or after parsing it with pugixml. NodeAt and PipeAlongX
 * make the entities, with ids set by hand because the writers get bare entity lines. Connectivity
 * turns such lines into one text, Root parses a text into a document owned by the test, and
 * Xmllint gives a second opinion where that tool is installed. The tests share no state, so each
 * builds its own model and they can run in any order.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <ctime>
#include <sstream>

#include "panels/network1d/centerline_files.h"
#include "panels/network1d/connectivity.h"
#include "panels/network1d/geometric_data.h"
#include "panels/network1d/tests/network_test_support.h"
#include "panels/network1d/tests/writer_support.h"

namespace yk = cad_abstraction::yk;
using namespace network1d_test;

namespace documents_test {

// The id is part of the input: swapping 1 and 2 on the ends of a line changes how its pipe is
// written, as ReversedLineWritesEndPointFirst shows.
std::shared_ptr<yk::Node> NodeAt(double x, double y, int id) {
  auto n = std::make_shared<yk::Node>(x, y, 0);
  n->SetId(id);
  return n;
}

std::shared_ptr<yk::Pipe> PipeAlongX(double x0, double length, int id) {
  auto p = std::make_shared<yk::Pipe>(length, 0.2, StraightRun(x0, length, 2, {x0, 0, 0}, {1, 0, 0}, 0.1));
  p->SetId(id);
  return p;
}

std::string Connectivity(const yk::EntityLines& lines, const yk::JunctionMap& junctions = {}) {
  std::ostringstream out;
  yk::WriteConnectivityDocument(out, lines, junctions);
  return out.str();
}

/// The document element of an XML text.
pugi::xml_node Root(pugi::xml_document& doc, const std::string& text) {
  // The node returned is only a handle into doc, so doc must outlive it. parse_comments keeps the
  // comment nodes that the default flags drop, and document_element passes over them. EXPECT is
  // used because ASSERT cannot leave a function that returns a value.
  EXPECT_TRUE(doc.load_string(text.c_str(), pugi::parse_default | pugi::parse_comments));
  return doc.document_element();
}

bool Xmllint(const std::string& text) {
  // Without the tool the check counts as passed; well-formedness then rests on the pugixml load in
  // the tests that call Root.
  if (!HaveTool("xmllint")) return true;
  TempFolder dir;
  WriteFile(dir.path() / "doc.xml", text);
  return RunCommand("xmllint --noout '" + (dir.path() / "doc.xml").string() + "'").first == 0;
}

TEST(ConnectivityDocument, PipeLineNodesAndLinks) {
  const std::string text = Connectivity({{NodeAt(0, 0, 1), PipeAlongX(0, 2, 1), NodeAt(2, 0, 2)}});
  EXPECT_TRUE(Xmllint(text));
  // With start position 0, rfind can match only at the very beginning, which makes this a prefix
  // test.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!--\n", 0), 0u);
  EXPECT_EQ(text.back(), '>');  // no final line break
  pugi::xml_document doc;
  auto root = Root(doc, text);
  EXPECT_STREQ(root.name(), "YKDNA");
  const char* expected[] = {"Logon", "Network", "Project", "EyePointLocation", "ViewPointLocation",
                            "UpDirection", "ScalingFactor", "ExplodeView", "Components", "Pipes",
                            "Nodes", "Links", "SignalLinks"};
  // The order of the children counts as well as their names. ASSERT_LT stops before a fourteenth
  // child would read past the array, and the count after the loop catches a list that ends early.
  std::size_t i = 0;
  for (auto child : root.children()) {
    ASSERT_LT(i, 13u);
    EXPECT_STREQ(child.name(), expected[i++]);
  }
  EXPECT_EQ(i, 13u);
  auto pipe = root.child("Pipes").child("YKPipe");
  EXPECT_STREQ(pipe.child_value("Name"), "Pipe: Cylindrical Elastic");
  EXPECT_STREQ(pipe.first_child().next_sibling().next_sibling().name(), "StartPoint");
  EXPECT_STREQ(pipe.child("EndPoint").child_value("X"), "2");
  EXPECT_EQ(std::distance(root.child("Nodes").children().begin(), root.child("Nodes").children().end()), 2);
  // The loop above has shown that Components and SignalLinks exist, so a null first child here
  // means an empty element and not a missing one.
  EXPECT_TRUE(root.child("Components").first_child().empty());
  EXPECT_TRUE(root.child("SignalLinks").first_child().empty());
  auto link = root.child("Links").child("YKLink");
  EXPECT_STREQ(link.child_value("LinkType"), "Incompressible");
  EXPECT_STREQ(link.child_value("FromArm"), "1");
  EXPECT_STREQ(link.child_value("IsOrthogonal"), "false");
  // The nodes lie 2 apart, and 800 / 2 = 400. The same rule gives 800 / 3 = 266.667 for the longer
  // pipe in ScalingFactorIsAlwaysAFiniteNumber.
  EXPECT_STREQ(root.child_value("ScalingFactor"), "400");
}

// The line runs from node 2 at x = 0 to node 1 at x = 2. The point where the line begins is still
// written first, but under the name EndPoint and with X = 0, because the node there has the higher
// id.
TEST(ConnectivityDocument, ReversedLineWritesEndPointFirst) {
  const std::string text = Connectivity({{NodeAt(0, 0, 2), PipeAlongX(0, 2, 1), NodeAt(2, 0, 1)}});
  pugi::xml_document doc;
  auto pipe = Root(doc, text).child("Pipes").child("YKPipe");
  EXPECT_STREQ(pipe.child("NetworkNumber").next_sibling().name(), "EndPoint");
  EXPECT_STREQ(pipe.child("EndPoint").child_value("X"), "0");
}

TEST(ConnectivityDocument, SharedNodesOnceJunctionsLastAndLocations) {
  // The same node object ends the first line and begins the second. The two lines name four nodes
  // between them, and the document must list three.
  auto shared = NodeAt(2, 0, 2);
  // The samples lie at x = 2, 3 and 4, so the location expected below, X = 3, is the middle one
  // and not an end.
  auto bend = std::make_shared<yk::Bend>(1.0, 2.0, 0.2, StraightRun(2, 2, 2, {2, 0, 0}, {1, 0, 0}, 0.1));
  bend->SetId(2);
  auto t = std::make_shared<yk::T_Junction>(Straight(0, {5, 5, 5}, {1, 0, 0}, 0.1), 1, 0.2, 0.1);
  t->SetId(3);
  yk::JunctionMap junctions;
  junctions[t] = {{2, 3, 1}};
  const std::string text = Connectivity(
      {{NodeAt(0, 0, 1), PipeAlongX(0, 2, 1), shared}, {shared, bend, NodeAt(4, 0, 3)}}, junctions);
  EXPECT_TRUE(Xmllint(text));
  pugi::xml_document doc;
  auto root = Root(doc, text);
  int nodes = 0;
  for (auto n : root.child("Nodes").children()) nodes += n ? 1 : 0;
  EXPECT_EQ(nodes, 3);
  auto first = root.child("Components").first_child();
  EXPECT_STREQ(first.child_value("Name"), "Bend: Circular");
  EXPECT_STREQ(first.child("Location").child_value("X"), "3");
  auto last = root.child("Components").last_child();
  // The shape code 1 gives the 60 degree text. The degree sign is the two UTF-8 bytes C2 B0.
  EXPECT_EQ(std::string(last.child_value("Name")), "Junction: T (60\xC2\xB0)");
  EXPECT_STREQ(last.child("Location").child_value("Z"), "5");
  // Links of junctions follow those of the lines, so the last link names the component with id 3,
  // the junction.
  EXPECT_STREQ(root.child("Links").last_child().child_value("Component"), "3");
}

// The factor divides by the extent of the nodes, which is zero when there is no node or when they
// all share one place. Both cases must give 1, since a division would print inf or nan into the
// document.
TEST(ConnectivityDocument, ScalingFactorIsAlwaysAFiniteNumber) {
  struct Case {
    yk::EntityLines lines;
    const char* factor;
  } cases[] = {
      {{{NodeAt(0, 0, 1), PipeAlongX(0, 3, 1), NodeAt(3, 0, 2)}}, "266.667"},
      {{}, "1"},                                                             // no node at all
      {{{NodeAt(1, 1, 1), PipeAlongX(1, 0, 1), NodeAt(1, 1, 2)}}, "1"},      // one place
  };
  for (const auto& c : cases) {
    EXPECT_EQ(yk::ScalingFactorText(c.lines), c.factor);
    EXPECT_TRUE(Xmllint(Connectivity(c.lines)));
  }
}

TEST(ConnectivityDocument, TheLogonFieldsAndTheCurrentYear) {
  const std::string text = Connectivity({});
  pugi::xml_document doc;
  auto logon = Root(doc, text).child("Logon");
  // The logon's children in their order, with the texts the format fixes.
  const char* names[] = {"DataSource", "Database", "LogonProject", "UserName", "Password"};
  // The same guard as for the root's children: the bound protects the array, the final count finds
  // a missing field.
  int i = 0;
  for (auto child : logon.children()) {
    ASSERT_LT(i, 5);
    EXPECT_STREQ(child.name(), names[i++]);
  }
  EXPECT_EQ(i, 5);
  EXPECT_STREQ(logon.child_value("UserName"), "Admin");
  EXPECT_STREQ(logon.child_value("Password"), "");
  EXPECT_STREQ(logon.child_value("Database"), "MorVANT");
  EXPECT_STREQ(logon.child_value("LogonProject"), "MorVANT");
  const std::string notice = yk::MakeNoticeText();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The notice starts with a line break, so its first line begins at index 1 and its length is the
  // index of the next break less one. For "\nab\n" the break is found at 3, and 3 - 1 = 2
  // characters are taken.
  const std::string first_line = notice.substr(1, notice.find('\n', 1) - 1);
  // tm_year counts from 1900. The first line has to end in the four digits of the year in local
  // time.
  EXPECT_EQ(first_line.substr(first_line.size() - 4), std::to_string(local.tm_year + 1900));
  EXPECT_EQ(notice.front(), '\n');
  EXPECT_EQ(notice.back(), '\n');
}

TEST(ConnectivityDocument, RejectedLineStillWrittenWithoutLinks) {
  // The line stops at its pipe, with no node to close it. Such a line gets no links, yet its pipe
  // must still appear in the document.
  const std::string text = Connectivity({{NodeAt(0, 0, 1), PipeAlongX(0, 2, 1)}});
  pugi::xml_document doc;
  auto root = Root(doc, text);
  EXPECT_TRUE(root.child("Links").first_child().empty());
  EXPECT_FALSE(root.child("Pipes").child("YKPipe").empty());
}

TEST(ConnectivityDocument, FailedStreamIsAWriteError) {
  std::ostringstream out;
  // A stream with badbit set ignores output without any sign, so the writer has to look at the
  // stream's state and throw; otherwise a lost document would pass as written.
  out.setstate(std::ios::badbit);
  EXPECT_ANY_THROW(yk::WriteConnectivityDocument(out, {}, {}));
}

TEST(GeometricData, FeaturesDigitsAndHeaderTexts) {
  auto bend = std::make_shared<yk::Bend>(0.1, 2.0, 0.123456789, std::vector<Sample>{});
  bend->SetId(4);
  yk::EntityLines lines{{NodeAt(0, 0, 1), bend, NodeAt(1, 0, 2)}};
  yk::JunctionMap junctions;
  // Control characters in the texts of the model never make the document ill-formed.
  yk::ExportHeader info{"1.0", "pump\x01\x1b", "Default\x7f", "/models/pump\x02.asm", lines, junctions};
  std::ostringstream out;
  yk::WriteGeometricDataDocument(out, info);
  EXPECT_TRUE(Xmllint(out.str()));
  pugi::xml_document doc;
  auto root = Root(doc, out.str());
  EXPECT_STREQ(root.name(), "Cad2YkConfig");
  EXPECT_STREQ(root.attribute("version").value(), "1.0");
  auto cad = root.child("GeneratedBy").child("CadDocument");
  // The control characters are dropped, not replaced: "pump\x01\x1b" comes back as "pump". The 7F
  // in the configuration goes too, although XML 1.0 would allow it.
  EXPECT_STREQ(cad.attribute("name").value(), "pump");
  EXPECT_STREQ(cad.attribute("configuration").value(), "Default");
  EXPECT_STREQ(cad.attribute("full_path").value(), "/models/pump.asm");
  auto component = root.child("Components").child("Component");
  EXPECT_STREQ(component.attribute("number").value(), "4");
  auto feature = component.child("GeometricData").child("Feature");
  EXPECT_STREQ(feature.attribute("name").value(), "Deflection Angle");
  // Precision differs by feature. The angle 0.1 is written with 17 significant digits, enough to
  // read back the same double, while the third feature rounds 0.123456789 to six digits.
  EXPECT_STREQ(feature.attribute("value").value(), "0.10000000000000001");
  EXPECT_STREQ(feature.next_sibling().next_sibling().attribute("value").value(), "0.123457");
  // Six is the greatest number of significant digits, not a fixed width: no zeros are added to
  // 0.0254.
  EXPECT_EQ(yk::FormatNumber(0.0254, 6), "0.0254");
}

TEST(VisuElements, PointsAndRepeatedNodes) {
  auto shared = NodeAt(2, 0, 2);
  auto pipe = PipeAlongX(0, 2, 1);
  // A pipe without samples still takes its place in the line; it must add no point to its
  // centerline.
  auto empty = std::make_shared<yk::Pipe>(1, 0.2, std::vector<Sample>{});
  yk::EntityLines lines{{NodeAt(0, 0, 1), pipe, shared}, {shared, empty, NodeAt(3, 0, 3)}};
  std::ostringstream out;
  yk::WriteVisuElementsDocument(out, lines, {});
  EXPECT_TRUE(Xmllint(out.str()));
  pugi::xml_document doc;
  auto root = Root(doc, out.str());
  auto first = root.child("Components").child("Component");
  int points = 0;
  // Sequence numbers start at 0 and have no gaps, so the running count doubles as the expected
  // number.
  for (auto p : first.child("Centerline").children("Point")) {
    EXPECT_EQ(p.attribute("sequence_number").as_int(), points++);
  }
  EXPECT_EQ(points, 3);
  EXPECT_TRUE(first.next_sibling().child("Centerline").first_child().empty());
  int nodes = 0;
  for (auto n : root.child("Nodes").children("Node")) nodes += n ? 1 : 0;
  // Unlike the connectivity document, this one writes a shared node once for each line it belongs
  // to: two lines with two nodes each give 4.
  EXPECT_EQ(nodes, 4);
}

TEST(CenterlineFiles, TablesAndDocuments) {
  auto pipe = PipeAlongX(0, 2, 1);
  // The arc joins the pipe's end: from the centre (2, 1, 0) with radius 1, the angle -pi/2 points
  // to (2, 0, 0). One step gives two samples.
  auto arc = std::make_shared<yk::Bend>(1.0, 2.0, 0.2, ArcRun(2, {2, 1, 0}, 1, -kPi / 2, 0.5, 1, 0.1));
  auto nan_section = Straight(5, {5, 0, 0}, {1, 0, 0}, 0.1);
  // An unset section must leave its columns blank in the table and its element out of the XML,
  // instead of printing nan.
  nan_section.SetCrossSection(cad_abstraction::CrossSection::Unset());
  auto bare = std::make_shared<yk::Pipe>(1, 0.2, std::vector<Sample>{nan_section});
  yk::EntityLines lines{{NodeAt(0, 0, 1), pipe, NodeAt(2, 0, 2), arc, NodeAt(3, 0, 3)},
                        {NodeAt(5, 0, 4), bare, NodeAt(6, 0, 5)}};
  std::ostringstream csv;
  yk::WriteCenterlineTable(csv, lines);
  std::istringstream rows(csv.str());
  std::string row;
  std::getline(rows, row);
  EXPECT_EQ(row, "L,X,Y,Z,X1,Y1,Z1,X2,Y2,Z2,Rcurv,CX,CY,CZ,Rcs,Rcs1,IsCircle");
  std::getline(rows, row);
  // A straight sample has no curvature, so Rcurv and the centre CX, CY, CZ stay blank between the
  // second direction and the section columns.
  EXPECT_EQ(row, "0,0,0,0,1,0,0,0,0,0,,,,,0.1,0,true");
  // Starts at 1 because the first data row has already been read. The loop ends on the blank line
  // that closes the first table and consumes it. Sixteen commas make the 17 columns of the header,
  // blank ones included.
  int data_rows = 1;
  while (std::getline(rows, row) && !row.empty()) {
    EXPECT_EQ(std::count(row.begin(), row.end(), ','), 16) << row;
    ++data_rows;
  }
  EXPECT_EQ(data_rows, 5);  // the shared end sample twice: 3 + 2
  // Passes over the one line that stands before the second table's data; the next read gets the
  // row to compare.
  std::getline(rows, row);
  std::getline(rows, row);
  EXPECT_EQ(row, "5,5,0,0,1,0,0,0,0,0,,,,,,,");

  std::ostringstream xml;
  yk::WriteCenterlineDocument(xml, lines);
  EXPECT_TRUE(Xmllint(xml.str()));
  pugi::xml_document doc;
  auto root = Root(doc, xml.str());
  EXPECT_STREQ(root.name(), "Centerlines");
  EXPECT_TRUE(root.child("Line").next_sibling().child("Sample").child("CrossSection").empty());
}

TEST(SkeletonFiles, NumberedSegmentsAndMissingSamples) {
  auto first = ChainSkeleton(2);
  auto second = ChainSkeleton(1);
  cad_abstraction::SkeletonArray skeletons{first, second};
  cad_abstraction::SegmentSampleMap samples;
  auto s0 = Straight(0, {0, 0, 0}, {1, 0, 0}, 0.1);
  auto s1 = Straight(1, {1, 0, 0}, {1, 0, 0}, 0.1);
  samples.emplace(first->segments[0], std::make_pair(s0, s1));
  // This pair is reversed on purpose, with the later sample first. The Begin row must show the
  // first of the pair and the End row the second, so the writer may not reorder them by path
  // length.
  samples.emplace(first->segments[1], std::make_pair(s1, s0));
  std::ostringstream csv;
  yk::WriteSkeletonsTable(csv, skeletons, samples);
  // The second skeleton has a segment but no samples for it. Its title, header and closing blank
  // line are written all the same, with no rows between them.
  EXPECT_EQ(csv.str(),
            "Skeleton 1\n,X,Y,Z,X1,Y1,Z1,X2,Y2,Z2,Rcs,Rcs1,IsCircle\n"
            "Begin,0,0,0,1,0,0,0,0,0,0.1,0,true\nEnd,1,0,0,1,0,0,0,0,0,0.1,0,true\n"
            "Begin,1,0,0,1,0,0,0,0,0,0.1,0,true\nEnd,0,0,0,1,0,0,0,0,0,0.1,0,true\n\n"
            "Skeleton 2\n,X,Y,Z,X1,Y1,Z1,X2,Y2,Z2,Rcs,Rcs1,IsCircle\n\n");
  std::ostringstream xml;
  yk::WriteSkeletonsDocument(xml, skeletons, samples);
  EXPECT_TRUE(Xmllint(xml.str()));
  pugi::xml_document doc;
  auto root = Root(doc, xml.str());
  auto skeleton = root.child("Skeleton");
  EXPECT_STREQ(skeleton.child("Segments").last_child().attribute("id").value(), "2");
  // In a chain of two segments the second node touches both, and it refers to them by the ids
  // given in the Segments list, which count from 1.
  auto middle = skeleton.child("Nodes").first_child().next_sibling();
  EXPECT_STREQ(middle.child("ConnectedSegments").first_child().child_value(), "1");
  EXPECT_STREQ(middle.child("ConnectedSegments").last_child().child_value(), "2");
  // The segment with no entry in the sample map is expected to carry neither an id nor any child.
  auto missing = skeleton.next_sibling().child("Segments").child("Segment");
  EXPECT_TRUE(missing.first_child().empty());
  EXPECT_TRUE(missing.attribute("id").empty());
}

TEST(SkeletonFiles, NodeWithAForeignSegmentStopsTheDocument) {
  auto skeleton = ChainSkeleton(1);
  auto stranger = boost::make_shared<TestSegment>();
  // The node now refers to a segment that its skeleton does not list, so there is no number to
  // write for it. The cast reaches the test class, whose segment list can be changed.
  static_cast<TestNode&>(*skeleton->nodes[0]).segments.push_back(stranger);
  cad_abstraction::SkeletonArray skeletons{skeleton};
  std::ostringstream xml;
  EXPECT_THROW(yk::WriteSkeletonsDocument(xml, skeletons, {}), std::out_of_range);
  // The stream stays empty, so the failure has to come before any output; a caller never gets half
  // a document.
  EXPECT_TRUE(xml.str().empty());
}

}  // namespace documents_test
