/*
 * Checks the texts written from a one-dimensional pipe network: the graph descriptions for the dot
 * tool, and the JSON document of chains and components. Most tests build a small network by hand,
 * with nodes and elements alternating along a line, so that expected lengths, distances and
 * identifiers can be worked out on paper. The network then goes through a graph writer, or through
 * the collecting and document-building functions, and the result is compared as text or field by
 * field. Networks are not shared between tests. The trace test does change process-wide state, an
 * environment variable, and must put it back.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <sstream>

#include "panels/cad_abstraction/tests/log_capture.h"
#include "panels/network1d/elements_document.h"
#include "panels/network1d/features_json.h"
#include "panels/network1d/graph_dumps.h"
#include "panels/network1d/tests/network_test_support.h"
#include "panels/network1d/tests/writer_support.h"
#include "platform/base/json_text.h"

namespace yk = cad_abstraction::yk;
namespace ode = one_dim_elements;
using namespace network1d_test;
using cad_abstraction::cad_to_ode::face;

namespace graphs_json_test {

// Places a node in the plane z = 0 and gives it its identifier afterwards, because the constructor
// takes coordinates only. Node and element identifiers are separate series: a node 1 and a pipe 1
// can stand in the same line.
std::shared_ptr<yk::Node> NodeAt(double x, double y, int id) {
  auto n = std::make_shared<yk::Node>(x, y, 0);
  n->SetId(id);
  return n;
}

// Builds an element of type T from the arguments after the identifier, then sets the identifier.
// The result keeps its concrete type, so it can serve as a junction map key as well as an entry in
// a line.
template <class T, class... A>
std::shared_ptr<T> With(int id, A&&... args) {
  auto e = std::make_shared<T>(std::forward<A>(args)...);
  e->SetId(id);
  return e;
}

std::string Graph(const yk::EntityLines& lines) {
  std::ostringstream out;
  yk::WriteEntitiesGraph(out, lines);
  return out.str();
}

TEST(GraphDumps, EntityStatementsLabelsAndEdges) {
  auto pipe = With<yk::Pipe>(7, 1.234, 0.05, std::vector<Sample>{});
  auto abrupt = With<yk::AbruptTransition>(3, 0.4, 0.2, Straight(0, {0, 0, 0}, {1, 0, 0}, 0.2),
                                           Straight(0, {0, 0, 0}, {1, 0, 0}, 0.1));
  auto n = NodeAt(0, 1.5, 12);
  // Five entities in one line give four edges, one between each pair of neighbours. The two nodes
  // around the transition share a position and differ only in identifier, so they must still come
  // out as separate graph nodes.
  const std::string text = Graph({{n, pipe, NodeAt(2, 0, 13), abrupt, NodeAt(2, 0, 14)}});
  // Finding the header with rfind from position 0 is a "starts with" test: it can only match at
  // the very beginning.
  EXPECT_EQ(text.rfind("graph g {\ngraph [\noverlap = \"false\"\n];\nnode [\nshape = \"record\"\n];\n", 0), 0u);
  // Labels round to two decimals, so the length 1.234 is written as 1.23.
  EXPECT_NE(text.find("label = \"Pipe 7|{L=1.23|D=0.05}\""), std::string::npos);
  EXPECT_NE(text.find("label = \"Transition (A)3|{Dmaj=0.40|Dmin=0.20}\""), std::string::npos);
  EXPECT_NE(text.find("label = \"N12|{X=0.00|Y=1.50|Z=0.00}\""), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 2), "}\n");
  std::size_t edges = 0;
  for (std::size_t at = text.find(" -- "); at != std::string::npos; at = text.find(" -- ", at + 1)) ++edges;
  EXPECT_EQ(edges, 4u);
  // A network made again of new objects gives the same text: identifiers follow the file, not
  // the addresses.
  auto again = [] {
    // The fifty nodes stay alive until the lambda returns, so the network built after them cannot
    // reuse their memory. Identifiers derived from addresses would therefore make the two texts
    // differ.
    auto keep = std::make_shared<std::vector<std::shared_ptr<yk::IEntity>>>();
    for (int i = 0; i < 50; ++i) keep->push_back(std::make_shared<yk::Node>(0, 0, 0));  // moves the heap on
    return Graph({{NodeAt(0, 1.5, 12), With<yk::Pipe>(7, 1.234, 0.05, std::vector<Sample>{}), NodeAt(2, 0, 13),
                   With<yk::AbruptTransition>(3, 0.4, 0.2, Straight(0, {0, 0, 0}, {1, 0, 0}, 0.2),
                                              Straight(0, {0, 0, 0}, {1, 0, 0}, 0.1)),
                   NodeAt(2, 0, 14)}});
  };
  EXPECT_EQ(again(), text);
}

TEST(GraphDumps, TopologyLinesAndSkeletons) {
  // Two intervals over a length of 1 put samples at 0, 0.5 and 1; the label looked for below
  // belongs to the middle one.
  auto b = BuildTopology({Segment({0, 0, 0}, {1, 0, 0}, 2, 0.0125)});
  std::ostringstream out;
  yk::WriteTopologyGraph(out, *b.topology);
  const std::string text = out.str();
  EXPECT_NE(text.find("|{L=0.5|R=0.0125|S=C}"), std::string::npos);
  std::size_t edges = 0;
  for (std::size_t at = text.find(" -- "); at != std::string::npos; at = text.find(" -- ", at + 1)) ++edges;
  EXPECT_EQ(edges, 4u);  // 3 samples: joint, 0, 1, 2, joint
  EXPECT_NE(text.find("subgraph \"line"), std::string::npos);

  auto skeleton = ChainSkeleton(2);
  cad_abstraction::SkeletonArray skeletons{skeleton};
  cad_abstraction::SegmentSampleMap samples;
  // Only the first of the two segments gets an entry in the map, so the writer must also cope with
  // a segment that it cannot find there.
  samples.emplace(skeleton->segments[0], std::make_pair(Straight(0, {0, 0, 0}, {1, 0, 0}, 0.1),
                                                        Straight(1, {1, 0, 0}, {1, 0, 0}, 0.1)));
  std::ostringstream sk;
  yk::WriteSkeletonsGraph(sk, skeletons, samples);
  EXPECT_NE(sk.str().find("{X=0.00|Y=0.00|Z=0.00}|segment|{X=1.00|Y=0.00|Z=0.00}"), std::string::npos);
  EXPECT_NE(sk.str().find("label = \"\""), std::string::npos);  // the segment without samples
  // The text checks above run everywhere; this one needs the dot program and is passed over where
  // it is not installed. An exit status of 0 shows that dot could read the text.
  if (HaveTool("dot")) {
    TempFolder dir;
    WriteFile(dir.path() / "t.dot", text);
    WriteFile(dir.path() / "s.dot", sk.str());
    EXPECT_EQ(RunCommand("dot -Tsvg -o /dev/null '" + (dir.path() / "t.dot").string() + "'").first, 0);
    EXPECT_EQ(RunCommand("dot -Tsvg -o /dev/null '" + (dir.path() / "s.dot").string() + "'").first, 0);
  }
}

TEST(ElementTexts, EnumerationsAndNumbers) {
  // The casts from plain integers tie each number to its text, so inserting or reordering
  // enumerators ahead of these makes the test fail.
  EXPECT_EQ(ode::text_of(static_cast<ode::element_type>(13)), "Chain");
  EXPECT_EQ(ode::text_of(static_cast<ode::feature_type>(34)), "VolumetricFlow");
  EXPECT_EQ(ode::text_of(static_cast<ode::feature_kind>(9)), "StringFeature");
  EXPECT_EQ(ode::text_of(ode::CadFace), "CadFace");
  EXPECT_EQ(ode::text_of(ode::CadCoordinates), "CadCoordinates");
  // Seventeen significant digits are enough to read back the same double, which is why 0.1 shows
  // its binary rounding.
  EXPECT_EQ(ode::double_to_string(0.1), "0.10000000000000001");
  EXPECT_EQ(ode::double_to_string(-std::nan("")), "-nan");
  EXPECT_EQ(ode::double_to_string(INFINITY), "inf");
  struct Case {
    const char* text;
    // A comma counts as a decimal point and a leading plus is accepted. Otherwise the whole text
    // has to be a number: trailing characters, a leading blank, an unfinished exponent or a
    // hexadecimal form give 0 rather than the part that could be read.
    double value;
  } cases[] = {{"1,5", 1.5}, {"", 0}, {"1e", 0}, {"+2", 2}, {"-3.5e2", -350}, {"0x10", 0},
               {"1.5x", 0}, {" 1", 0}, {"2-", 0}};
  for (const auto& c : cases) EXPECT_EQ(ode::string_to_double(c.text), c.value) << c.text;
  EXPECT_TRUE(std::isinf(ode::string_to_double("inf")));
  EXPECT_TRUE(std::isnan(ode::string_to_double("nan")));
  // Within a point the comma separates coordinates. A coordinate that is empty, missing or not a
  // number becomes 0, so a malformed point gives no error.
  auto p = ode::parse_point("1,,3");
  EXPECT_EQ(p, (ode::point_t{1, 0, 3}));
  EXPECT_EQ(ode::parse_point("1"), (ode::point_t{1, 0, 0}));
  EXPECT_EQ(ode::parse_point("a,b,c,d"), (ode::point_t{0, 0, 0}));
  EXPECT_EQ(ode::point_text({0.1, 0, 1}), "0.10000000000000001,0,1");
}

TEST(ElementFeatures, JsonOfFeatures) {
  EXPECT_EQ(platform::DumpJson(nlohmann::json(ode::make_thickness())),
            R"({"InstanceOf":"DoubleFeature","Type":"Thickness","Value":0.001})");
  EXPECT_EQ(
      platform::DumpJson(nlohmann::json(ode::make_heat_transfer_option())),
      R"({"InstanceOf":"StringFeature","Type":"HeatTransferOption","Value":[73,110,116,101,114,110,97,108]})");
  // JSON has no notation for NaN, so the value is written as null while the feature itself stays
  // in the list.
  EXPECT_EQ(platform::DumpJson(nlohmann::json(ode::make_double_feature(ode::Length, std::nan("")))),
            R"({"InstanceOf":"DoubleFeature","Type":"Length","Value":null})");
  EXPECT_EQ(platform::DumpJson(nlohmann::json(ode::make_start_face(face{}))),
            R"({"InstanceOf":"FaceInfoFeature","Type":"StartFace"})");
  // A name alone does not make a face: with the nil identifier and key -1 it is written like a
  // default face, without a Value entry.
  face nil{L"inlet", ode::nil_uuid_text, -1, {0, 0, 0}, 1};
  EXPECT_EQ(platform::DumpJson(nlohmann::json(ode::make_start_face(nil))),
            R"({"InstanceOf":"FaceInfoFeature","Type":"StartFace"})");
  EXPECT_EQ(
      platform::DumpJson(nlohmann::json(ode::make_fluid_subdomain())),
      R"({"InstanceOf":"FluidSubdomainFeature","Type":"FluidSubdomain","Value":{"Name":[68,101,102,97,117,108,116],"Uuid":"00000000-0000-0000-0000-000000000000"}})");
  // With a key but no identifier, the empty text is replaced by the nil identifier.
  face keyed{L"a", "", 4, {0, 0, 0}, 1};
  EXPECT_EQ(ode::make_face_info(keyed).uuid, ode::nil_uuid_text);
  auto list = ode::make_face_list_feature(ode::HeatTransferFaces, {keyed, face{}, keyed});
  EXPECT_EQ(ode::downcast<ode::face_info_list_feature>(list)->value.size(), 2u);
  // A character beyond the basic plane is two UTF-16 units.
  EXPECT_EQ(platform::DumpJson(ode::utf16_units(L"\U0001F600")), "[55357,56832]");
}

// A line of three elements between four nodes. The pipe lengths 2 and 1 equal the distances
// between their nodes, which the location and face tests rely on.
yk::Entities PipeBendPipe(double roughness_unused = 0) {
  (void)roughness_unused;
  return yk::Entities({{NodeAt(0, 0, 1), With<yk::Pipe>(1, 2.0, 0.1, std::vector<Sample>{}), NodeAt(2, 0, 2),
                        With<yk::Bend>(2, 1.0, 2.0, 0.1, std::vector<Sample>{}), NodeAt(3, 1, 3),
                        With<yk::Pipe>(3, 1.0, 0.1, std::vector<Sample>{}), NodeAt(3, 2, 4)}},
                      {});
}

TEST(ElementFeatures, CollectorNamesLocationsAndFeatures) {
  ode::elements_options options;
  options.default_roughness = 1e-5;
  options.has_thermal_connection = true;
  auto net = PipeBendPipe();
  auto components = ode::collect_components(net, options);
  ASSERT_EQ(components[0].size(), 3u);
  EXPECT_EQ(components[0][0].name, L"Pipe 1");
  EXPECT_EQ(components[0][1].name, L"Bend 2");
  EXPECT_EQ(components[0][2].name, L"Pipe 3");
  const auto& pipe = components[0][0];
  // The location is the midpoint of the neighbouring nodes: x = (0 + 2) / 2 = 1.
  EXPECT_EQ(pipe.location_x, 1);
  EXPECT_EQ(pipe.location_y, 0);
  ASSERT_EQ(pipe.features.size(), 9u);
  // The comparison covers the order of the features as well as their values, so adding or moving
  // one in the collector changes this text.
  EXPECT_EQ(platform::DumpJson(nlohmann::json(pipe.features)),
            R"([{"InstanceOf":"DoubleFeature","Type":"Length","Value":2.0},)"
            R"({"InstanceOf":"DoubleFeature","Type":"Diameter","Value":0.1},)"
            R"({"InstanceOf":"DoubleFeature","Type":"Roughness","Value":1e-05},)"
            R"({"InstanceOf":"BoolFeature","Type":"HasThermalConnection","Value":true},)"
            R"({"InstanceOf":"DoubleFeature","Type":"DittusBoelterA","Value":0.023},)"
            R"({"InstanceOf":"DoubleFeature","Type":"DittusBoelterB","Value":0.8},)"
            R"({"InstanceOf":"DoubleFeature","Type":"DittusBoelterC","Value":0.4},)"
            R"({"InstanceOf":"DoubleFeature","Type":"NusseltNumber","Value":3.66},)"
            R"({"InstanceOf":"StringListFeature","Type":"CadCoordinates","Value":["0,0,0","2,0,0"]}])");
  // A mitre gets one coordinate, the midpoint (1, 0, 0) of its two nodes, where a pipe lists both
  // ends. The second line holds a lone node; it yields an empty component list but keeps its
  // place, so list indices still match line indices.
  auto mitre = yk::Entities({{NodeAt(0, 0, 1), With<yk::Mitre>(1, 1.0, 0.1, std::vector<Sample>{}), NodeAt(2, 0, 2)},
                             {NodeAt(0, 0, 3)}},
                            {});
  auto m = ode::collect_components(mitre, options);
  ASSERT_EQ(m[0][0].features.size(), 5u);
  EXPECT_EQ(ode::get_string_list(m[0][0].features, ode::CadCoordinates), std::vector<std::string>{"1,0,0"});
  EXPECT_TRUE(m[1].empty());
}

TEST(ElementsDocument, EmptyAndNumbering) {
  EXPECT_EQ(ode::make_document_text(yk::Entities({}, {}), {}), R"({"Chains":[],"Solvable":false,"Style":"NotSet"})");
  auto net = PipeBendPipe();
  const auto doc = ode::build_document(net, {});
  ASSERT_EQ(doc.chains.size(), 1u);
  // Numbers are given to the three elements first, then to the two chain ends (4 and 5), and last
  // to the chain itself (6), although the front end stands first in the component list.
  EXPECT_EQ(doc.chains[0].id, 6u);
  EXPECT_EQ(doc.chains[0].components.front().id, 4u);
  EXPECT_EQ(doc.chains[0].components.back().id, 5u);
  EXPECT_EQ(doc.chains[0].name, L"Chain 1");
  const std::string text = ode::make_document_text(net, {});
  // The same "Chain 1" as above, written as an array of UTF-16 units; the final 32 and 49 are the
  // blank and the digit.
  EXPECT_NE(text.find(R"("Name":[67,104,97,105,110,32,49])"), std::string::npos);
  EXPECT_NE(text.find(R"("Flip":false)"), std::string::npos);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  auto j = platform::ParseJson<nlohmann::json>(text);
  // nlohmann::json keeps object keys sorted, so this shows that no key of a component sorts before
  // "Features", not where it stands in the text. Index 1 is the first pipe, as index 0 is the
  // chain's front end.
  EXPECT_EQ(j["Chains"][0]["Components"][1].begin().key(), "Features");
}

TEST(ElementsDocument, TransitionDiametersFromNeighbours) {
  auto s = Straight(0, {0, 0, 0}, {1, 0, 0}, 0.1);
  // The transition's own diameters, 0.5 and 0.3, differ from those of both pipes, so the 0.1 and
  // 0.2 expected below can only have come from its neighbours.
  yk::Entities net({{NodeAt(0, 0, 1), With<yk::Pipe>(1, 1.0, 0.1, std::vector<Sample>{}), NodeAt(1, 0, 2),
                     With<yk::AbruptTransition>(2, 0.5, 0.3, s, s), NodeAt(1, 0, 3),
                     With<yk::Pipe>(3, 1.0, 0.2, std::vector<Sample>{}), NodeAt(2, 0, 4)}},
                   {});
  const auto doc = ode::build_document(net, {});
  const auto& t = doc.chains[0].components[2];
  auto value = [&](ode::feature_type type) {
    return ode::downcast<ode::double_feature>(ode::find_feature(t.features, type))->value;
  };
  EXPECT_EQ(value(ode::HeadDiameter), 0.1);
  EXPECT_EQ(value(ode::TailDiameter), 0.2);
}

// Gives faces an identifier that is not nil and a key of 1 unless told otherwise, so they count as
// real faces. The identifier is the same for all of them; tests tell them apart by name and
// centre.
face Face(const wchar_t* name, ode::point_t centre, int key = 1) {
  return face{name, "11111111-2222-3333-4444-555555555555", key, centre, 1};
}

TEST(ElementsDocument, OnlyFreeEndsMeetTheirNearestPlanarFace) {
  // A T: the inlet pipe along x ends at the junction; its free end lies 0.05 from the inlet
  // face. The set's end faces are the candidates, the inlet the middle one; a start face is none.
  auto inlet = NodeAt(0, 0, 1), joint_a = NodeAt(1, 0, 2), joint_b = NodeAt(1, 0, 3), joint_c = NodeAt(1, 0, 5);
  auto outlet_a = NodeAt(2, 0, 4), outlet_b = NodeAt(1, 1, 6);
  auto p1 = With<yk::Pipe>(1, 1.0, 0.1, std::vector<Sample>{});
  auto p2 = With<yk::Pipe>(2, 1.0, 0.1, std::vector<Sample>{});
  auto p3 = With<yk::Pipe>(3, 1.0, 0.1, std::vector<Sample>{});
  auto t = With<yk::T_Junction>(4, Straight(0, {1, 0, 0}, {1, 0, 0}, 0.05), 0, 0.1, 0.1);
  yk::JunctionMap junctions;
  // Each link holds node, component and arm. Nodes 2, 3 and 5 are thereby tied to junction 4,
  // which leaves 1, 4 and 6 as the free ends.
  junctions[t] = {{2, 4, 2}, {3, 4, 3}, {5, 4, 1}};
  yk::Entities net({{inlet, p1, joint_a}, {joint_b, p2, outlet_a}, {joint_c, p3, outlet_b}}, std::move(junctions));
  ode::elements_options options;
  options.use_cad_faces = true;
  ode::face_set_t set;
  set.end_faces = {Face(L"out a", {2.05, 0, 0}), Face(L"in", {-0.05, 0, 0}), Face(L"out b", {1, 1.05, 0})};
  set.start_faces = {Face(L"start", {-0.051, 0, 0})};
  options.face_sets = {set};
  const auto doc = ode::build_document(net, options);
  ASSERT_EQ(doc.chains.size(), 3u);
  const auto& first = doc.chains[0].components;
  EXPECT_EQ(first.front().type, ode::CadFace);
  EXPECT_EQ(first.front().location_x, -0.05);
  // The junction-side end meets no face, and its pipe is not lengthened onto one.
  EXPECT_EQ(first.back().type, ode::None);
  EXPECT_EQ(first.back().location_x, 1);
  auto length = [](const ode::component_t& c) {
    return ode::downcast<ode::double_feature>(ode::find_feature(c.features, ode::Length))->value;
  };
  // The pipe is stretched from its node to the face centre, 1 + 0.05, and its first coordinate
  // moves there too. Otherwise a gap would remain between the end component and the pipe.
  EXPECT_NEAR(length(first[1]), 1.05, 1e-12);
  EXPECT_EQ(ode::get_string_list(first[1].features, ode::CadCoordinates),
            (std::vector<std::string>{"-0.050000000000000003,0,0", "1,0,0"}));
  // In the second chain the free end is the back one, at x = 2 with its face at 2.05, so the roles
  // of front and back are swapped.
  EXPECT_NEAR(length(doc.chains[1].components[1]), 1.05, 1e-12);
  EXPECT_EQ(doc.chains[1].components.front().type, ode::None);
  EXPECT_EQ(doc.chains[1].components.back().type, ode::CadFace);
}

TEST(ElementsDocument, FarFacesAndEmptySetsAreNoMatch) {
  auto net = yk::Entities({{NodeAt(0, 0, 1), With<yk::Pipe>(1, 2.0, 0.1, std::vector<Sample>{}), NodeAt(2, 0, 2)}}, {});
  ode::elements_options options;
  options.use_cad_faces = true;
  ode::face_set_t empty;
  ode::face_set_t far;
  // This face is 10 from the head and 8 from the tail, too far for either end.
  far.end_faces = {Face(L"far", {10, 0, 0})};
  ode::face_set_t near;
  near.end_faces = {Face(L"near", {-0.05, 0, 0}), Face(L"other end", {2.02, 0, 0})};
  // An empty set and a far face come first, yet the set with a real match is chosen.
  options.face_sets = {empty, far, near};
  auto ends = ode::find_chain_ends(net.lines()[0], options);
  EXPECT_EQ(ends.head.face.name, L"near");
  EXPECT_EQ(ends.tail.face.name, L"other end");
  options.face_sets = {empty, far};
  const auto doc = ode::build_document(net, options);
  const auto& c = doc.chains[0].components;
  EXPECT_EQ(c.front().type, ode::None);
  EXPECT_EQ(c.front().location_x, 0);  // at the line end, not the origin of a non-match
  EXPECT_EQ(c.back().location_x, 2);
  EXPECT_EQ(ode::downcast<ode::double_feature>(ode::find_feature(c[1].features, ode::Length))->value, 2.0);
}

// The set is chosen by its head match alone; of equal head distances the first set stays, however
// its tail compares.
TEST(ElementsDocument, TheHeadDistanceAloneChoosesTheSetAndTheFirstWinsATie) {
  auto net = yk::Entities({{NodeAt(0, 0, 1), With<yk::Pipe>(1, 2.0, 0.1, std::vector<Sample>{}), NodeAt(2, 0, 2)}}, {});
  ode::elements_options options;
  ode::face_set_t first, second, third;
  // Head distances are 0.05, 0.05 and 0.06, tail distances 0.09, 0.01 and 0. Choosing by the tail
  // or by the sum would pick another set than the first.
  first.end_faces = {Face(L"head 1", {-0.05, 0, 0}), Face(L"tail 1", {2.09, 0, 0})};
  second.end_faces = {Face(L"head 2", {-0.05, 0, 0}), Face(L"tail 2", {2.01, 0, 0})};
  third.end_faces = {Face(L"head 3", {-0.06, 0, 0}), Face(L"tail 3", {2.0, 0, 0})};
  options.face_sets = {first, second, third};
  auto ends = ode::find_chain_ends(net.lines()[0], options);
  EXPECT_EQ(ends.head.face.name, L"head 1");
  EXPECT_EQ(ends.tail.face.name, L"tail 1") << "the tail takes no part in the choice";
  options.face_sets = {third, second};
  ends = ode::find_chain_ends(net.lines()[0], options);
  EXPECT_EQ(ends.head.face.name, L"head 2") << "the strictly nearer head wins";
}

TEST(ElementsDocument, TraceDoesNotChangeTheText) {
  auto net = PipeBendPipe();
  ode::elements_options options;
  ode::face_set_t set;
  set.end_faces = {Face(L"in", {-0.05, 0, 0})};
  options.face_sets = {set};
  // The plain text has to be made before the variable is set. Since the second call does trace,
  // the setting is not fixed by the first one.
  const std::string plain = ode::make_document_text(net, options);
  cad_abstraction::testing::LogCapture log;
  ::setenv("QVD_ONED_ELEMENTS_DEBUG", "1", 1);
  // The variable is removed straight after this call, so that tests running later in the same
  // process do not trace.
  const std::string traced = ode::make_document_text(net, options);
  ::unsetenv("QVD_ONED_ELEMENTS_DEBUG");
  EXPECT_EQ(plain, traced);
  EXPECT_TRUE(log.Contains(0, L"Header | Line end point | Face center point | Distance | Face name | Face key | "));
  EXPECT_TRUE(log.Contains(0, L"HEAD | 0,0,0 | -0.050000000000000003,0,0 | 0.05 | in | 1 | "));
  EXPECT_TRUE(log.Contains(0, L"TAIL | "));
  // The lone surrogate at the end of the name has no valid encoding and is left out of the row.
  // The distance is printed as stored, not worked out again: 0.5 is not the distance between these
  // two points.
  ode::face_match_t m{Face(L"in\xD800", {1, 2, 3}, 7), {0, 0, 0}, 0.5};
  EXPECT_EQ(ode::face_match_row(m, "HEAD"), "HEAD | 0,0,0 | 1,2,3 | 0.5 | in | 7 | ");
}

}  // namespace graphs_json_test
