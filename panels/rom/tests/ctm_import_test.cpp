// The compact-thermal-model import against the stand-in network: nodes, resistances and
// capacitances, repeated and refused names, several node lists, the node limit and bad XML.
#include <gtest/gtest.h>

#include "panels/rom/ctm_import.h"
#include "platform/base/text.h"
#include "standin/rom_objects/rom_objects.h"

using namespace rom_panels;

namespace {

struct CtmFixture {
  boost::shared_ptr<standin_rom::NetworkAssembly> network = boost::make_shared<standin_rom::NetworkAssembly>();
  UIRootEditor<IZNQNetworkAssembly> root;
  int changes = 0;
  CtmFixture() {
    root.object = network;
    root.changed->connections.emplace_back(root.changed->signal.connect([this] { ++changes; }));
  }
  // Looks for the link from the holder's side only, so the order of the indices matters. The
  // result -99 means that there is no link; it cannot be confused with an imported value, because
  // the network refuses negative resistances.
  double Resistance(int holder, int other) {
    auto link = network->Node(static_cast<std::size_t>(holder))->GetLink(network->Node(static_cast<std::size_t>(other))->GetKey().c_str());
    if (!link) return -99;
    double v = 0;
    link->GetParam(rom_kinds::kLinkResistance)->GetValue(v);
    return v;
  }
  // Stays 0 for a node whose capacitance was not imported, which the cases below use as the sign
  // of a skipped value.
  double Capacitance(int node) { return network->Node(static_cast<std::size_t>(node))->capacitance->Value(); }
};

// Supplies the two outer elements that the importer requires; the cases for a wrong or missing
// element write their XML out instead.
std::string Model(const std::string& body) { return "<Q5LarCTM><model>" + body + "</model></Q5LarCTM>"; }

// In an empty network A, B and C get the indices 0, 1 and 2, on which the index pairs in the tests
// rest.
const std::string kAbc = R"(<nodes><node name="A"/><node name="B"/><node name="C"/></nodes>)";

}  // namespace

TEST(CtmImportTest, NodesResistancesAndCapacitancesReachTheNetwork) {
  CtmFixture f;
  // The blanks around 10 show that surrounding white space does not spoil a number.
  const auto r = ImportCompactThermalModel(
      f.root, Model(kAbc + R"(<resistances><resistance fromNode="A" toNode="C" value="2.5"/></resistances>)"
                           R"(<capacitances><capacitance fromNode="B" value=" 10 "/></capacitances>)"));
  ASSERT_TRUE(r.ok);
  // Stops the test on a wrong count, since the lines below index the nodes.
  ASSERT_EQ(f.network->Size(), 3u);
  EXPECT_EQ(f.network->Node(0)->GetName().str(), L"A");
  EXPECT_EQ(f.network->Node(2)->GetName().str(), L"C");
  // The link belongs to the node with the greater index.
  EXPECT_DOUBLE_EQ(f.Resistance(2, 0), 2.5);
  EXPECT_EQ(f.Resistance(0, 2), -99);
  EXPECT_DOUBLE_EQ(f.Capacitance(1), 10);
  EXPECT_EQ(f.changes, 2);  // one change per value set; adding nodes raises none
}

// Each row runs against a fresh fixture, so rows do not affect one another and can be added in any
// order.
TEST(CtmImportTest, ATableOfModels) {
  struct Case {
    const char* what;
    std::string xml;
    // How many nodes with generated names the network holds before the import.
    int existing;
    bool ok;
    // The total after the import, earlier nodes included: 4 existing and 3 imported give 7. A
    // refused import must leave just the existing ones, even when a valid node such as X comes
    // before the refused one.
    std::size_t nodes;
    // A part of the expected message; an empty text skips the comparison.
    const wchar_t* message;
    // Looks at the network after the import; left empty where the count and the message are
    // enough.
    std::function<void(CtmFixture&)> check;
  } cases[] = {
      {"into a network of four nodes the links join only the new nodes",
       Model(kAbc + R"(<resistances><resistance fromNode="A" toNode="C" value="7"/></resistances>)"), 4, true, 7, L"",
       [](CtmFixture& f) {
         // The imported nodes follow the four existing ones as 4, 5 and 6, so the link of A and C
         // is held by node 6.
         EXPECT_EQ(f.network->Node(4)->GetName().str(), L"A");
         EXPECT_DOUBLE_EQ(f.Resistance(6, 4), 7);
       }},
      {"C to A is the link of A to C",
       Model(kAbc + R"(<resistances><resistance fromNode="C" toNode="A" value="3"/></resistances>)"), 0, true, 3, L"",
       [](CtmFixture& f) { EXPECT_DOUBLE_EQ(f.Resistance(2, 0), 3); }},
      {"resistances before the nodes are ignored",
       Model(R"(<resistances><resistance fromNode="A" toNode="C" value="3"/></resistances>)" + kAbc), 0, true, 3, L"",
       [](CtmFixture& f) { EXPECT_EQ(f.Resistance(2, 0), -99); }},
      {"values -1, abc and none are skipped",
       Model(kAbc + R"(<resistances><resistance fromNode="A" toNode="B" value="-1"/>)"
                    R"(<resistance fromNode="A" toNode="C" value="abc"/><resistance fromNode="B" toNode="C"/>)"
                    R"(</resistances><capacitances><capacitance fromNode="A" value="x"/></capacitances>)"),
       0, true, 3, L"",
       [](CtmFixture& f) {
         // Each pair is asked from its greater index, where the link would be if it had been made.
         EXPECT_EQ(f.Resistance(1, 0), -99);
         EXPECT_EQ(f.Resistance(2, 0), -99);
         EXPECT_EQ(f.Resistance(2, 1), -99);
         EXPECT_EQ(f.Capacitance(0), 0);
       }},
      {"a value with text after its number is skipped",
       Model(kAbc + R"(<resistances><resistance fromNode="A" toNode="B" value="2.5abc"/></resistances>)"
                    R"(<capacitances><capacitance fromNode="C" value="2.5abc"/></capacitances>)"),
       0, true, 3, L"",
       [](CtmFixture& f) {
         // The number must fill the whole value: 2.5 must not be taken from the front of "2.5abc".
         EXPECT_EQ(f.Resistance(1, 0), -99);
         EXPECT_EQ(f.Capacitance(2), 0);
       }},
      {"an unknown node name is skipped",
       Model(kAbc + R"(<capacitances><capacitance fromNode="Z" value="4"/></capacitances>)"), 0, true, 3, L"", {}},
      {"two node lists are imported by name",
       Model(R"(<nodes><node name="A"/><node name="B"/></nodes><nodes><node name="C"/><node name="D"/></nodes>)"
             R"(<resistances><resistance fromNode="A" toNode="D" value="5"/></resistances>)"
             R"(<capacitances><capacitance fromNode="D" value="9"/></capacitances>)"),
       0, true, 4, L"",
       [](CtmFixture& f) {
         // Indices run on across the lists: A and B are 0 and 1, C and D are 2 and 3.
         EXPECT_DOUBLE_EQ(f.Resistance(3, 0), 5);
         EXPECT_DOUBLE_EQ(f.Capacitance(3), 9);
         // D is second in its list, as B is in the first; a value assigned by position within a
         // list would have ended up here.
         EXPECT_EQ(f.Capacitance(1), 0);
       }},
      {"a node named twice is refused", Model(R"(<nodes><node name="A"/><node name="A"/></nodes>)"), 0, false, 0,
       L"names a node twice: \"A\"", {}},
      {"a name the network has is refused", Model(R"(<nodes><node name="X"/><node name="Node 1"/></nodes>)"), 1,
       false, 1, L"refuses the node name \"Node 1\"", {}},
      {"a nameless node is refused", Model(R"(<nodes><node/></nodes>)"), 0, false, 0, L"refuses the node name", {}},
      {"another document element", "<Other><model>" + kAbc + "</model></Other>", 0, false, 0, L"Q5LarCTM/model",
       {}},
      {"no model", "<Q5LarCTM/>", 0, false, 0, L"Q5LarCTM/model", {}},
      {"not well formed", "<Q5LarCTM><model><nodes>", 0, false, 0, L"cannot be read", {}},
      {"bytes of a wrong pass phrase", "\x8e\x12<\x7f garbage", 0, false, 0, L"cannot be read", {}},
  };
  for (auto& c : cases) {
    CtmFixture f;
    // The first generated name is "Node 1", on which the row with a name already in the network
    // depends.
    for (int i = 0; i < c.existing; ++i) f.network->AddNode(f.network->GenerateNodeName().c_str());
    const auto r = ImportCompactThermalModel(f.root, c.xml);
    EXPECT_EQ(r.ok, c.ok) << c.what;
    EXPECT_EQ(f.network->Size(), c.nodes) << c.what;
    if (*c.message) {
      EXPECT_NE(r.message.find(c.message), std::wstring::npos) << c.what;
    }
    // Calling an empty std::function would throw, so rows without a check are passed over.
    if (c.check) c.check(f);
  }
}

TEST(CtmImportTest, MoreNodesThanTheLimitAreRefusedWithAClearMessage) {
  std::string nodes = "<nodes>";
  // The "<=" makes one node more than the limit.
  for (std::size_t i = 0; i <= kMaxCtmNodes; ++i) nodes += "<node name=\"N" + std::to_string(i) + "\"/>";
  nodes += "</nodes>";
  CtmFixture f;
  auto r = ImportCompactThermalModel(f.root, Model(nodes));
  EXPECT_FALSE(r.ok);
  // The refusal takes effect as a whole: none of the nodes within the limit is kept.
  EXPECT_EQ(f.network->Size(), 0u);
  // The figure is written out here, so a change of kMaxCtmNodes must be carried over to this line.
  EXPECT_NE(r.message.find(L"(2000)"), std::wstring::npos);
  // At the limit it is taken.
  nodes = "<nodes>";
  for (std::size_t i = 0; i < kMaxCtmNodes; ++i) nodes += "<node name=\"N" + std::to_string(i) + "\"/>";
  // Uses the same network again, so it also shows that a refused import does not block a later
  // one.
  r = ImportCompactThermalModel(f.root, Model(nodes + "</nodes>"));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(f.network->Size(), kMaxCtmNodes);
}

// Each value is tried twice in one model, as the resistance of A and C and as the capacitance of
// B. The resistance of B and C is a valid 4 throughout.
TEST(CtmImportTest, ValuesTheNetworkRefusesLeaveNoLinkAndAreListed) {
  const struct {
    const char* value;
    bool taken;
  } cases[] = {{"2", true}, {"1e-3", true}, {"-2", false}, {"nan", false}, {"inf", false}, {"-inf", false}, {"0", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    CtmFixture f;
    const auto r = ImportCompactThermalModel(
        f.root, Model(kAbc + R"(<resistances><resistance fromNode="A" toNode="C" value=")" + c.value +
                      R"("/><resistance fromNode="B" toNode="C" value="4"/></resistances>)"
                      R"(<capacitances><capacitance fromNode="B" value=")" + c.value + R"("/></capacitances>)"));
    ASSERT_TRUE(r.ok);
    // The valid link must arrive whatever happens to its neighbour, and is held by node 2 alone.
    EXPECT_EQ(f.Resistance(1, 2) == -99 && f.Resistance(2, 1) == 4, true);
    if (c.taken) {
      EXPECT_GT(f.Resistance(2, 0), 0);
      EXPECT_EQ(r.resistances, 2);
      EXPECT_TRUE(r.skipped.empty());
      continue;
    }
    EXPECT_EQ(f.Resistance(2, 0), -99) << "no 0 K/W link between A and C";
    EXPECT_EQ(r.resistances, 1);
    // Guards the access to the first entry below.
    ASSERT_GE(r.skipped.size(), 1u);
    // Resistances are reported before capacitances, so the entry for A and C comes first.
    EXPECT_EQ(r.skipped[0], std::wstring(L"The resistance between \"A\" and \"C\" is left out: the network refuses the "
                                         L"value \"") + platform::FromUtf8(c.value) + L"\".");
    // A capacitance of 0 is a node without heat capacity; the others are refused.
    const bool capacitanceTaken = std::string(c.value) == "0";
    EXPECT_EQ(r.capacitances, capacitanceTaken ? 1 : 0);
    // With "0" only the resistance is listed, giving 1 entry; with "-2" both are, giving 2.
    EXPECT_EQ(r.skipped.size(), capacitanceTaken ? 1u : 2u);
    if (!capacitanceTaken) {
      EXPECT_EQ(r.skipped[1], std::wstring(L"The capacitance of \"B\" is left out: the network refuses the value \"") +
                                  platform::FromUtf8(c.value) + L"\".");
    }
  }
}

TEST(CtmImportTest, ACapacitanceOfMinusOneIsMissingEvenWhereNegativesAreAllowed) {
  // A network whose capacitances may be negative.
  struct SignedNetwork : standin_rom::NetworkAssembly {
    // Gives each new node a capacitance that starts at 7, a value absent from the XML, so an
    // untouched one can be recognized. The swap happens only when the base class made a node;
    // otherwise the last index would belong to an earlier node.
    boost::shared_ptr<IZNQNetworkAssemblyNode> AddNode(const wchar_t* name) override {
      auto made = NetworkAssembly::AddNode(name);
      if (made)
        Node(Size() - 1)->capacitance = boost::make_shared<standin_rom::ExcelParam>(standin_rom::units::kHeatCapacity, 7.0, false);
      return made;
    }
  };
  auto network = boost::make_shared<SignedNetwork>();
  UIRootEditor<IZNQNetworkAssembly> root;
  root.object = network;
  const auto r = ImportCompactThermalModel(
      root, Model(kAbc + R"(<capacitances><capacitance fromNode="A" value="-1"/><capacitance fromNode="B" value="-2"/>)"
                         R"(<capacitance fromNode="C" value="-0.5"/></capacitances>)"));
  ASSERT_TRUE(r.ok);
  // B and C count; the -1 of A does not.
  EXPECT_EQ(r.capacitances, 2);
  EXPECT_TRUE(r.skipped.empty()) << "-1 stands for a missing value, not a refused one";
  EXPECT_DOUBLE_EQ(network->Node(0)->capacitance->Value(), 7) << "left as it was";
  EXPECT_DOUBLE_EQ(network->Node(1)->capacitance->Value(), -2);
  // Only -1 itself means missing; other negative values are passed on to the network.
  EXPECT_DOUBLE_EQ(network->Node(2)->capacitance->Value(), -0.5);
}
