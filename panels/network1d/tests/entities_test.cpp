/*
 * Checks the network's entity classes in memory: how components are found by id, how junctions are
 * ordered, which values constructors refuse, and which texts entities give. Most entities are
 * built directly, many without samples, because the rules under test need only ids, diameters and
 * shape codes. Message turns a constructor's error into text so that its exact wording can be
 * compared. The last tests cover what works across entity types: downcasts, the joining of sample
 * lists, and a visitor that reports a description for each component it is accepted by.
 */
#include "panels/network1d/entities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>

#include "panels/network1d/tests/sample_factory.h"

namespace yk = cad_abstraction::yk;
using network1d_test::Straight;

namespace entities_test {

// Returns a marker text when nothing is thrown, so a missing error shows up as a mismatch.
// Exceptions of other types are not caught and fail the test.
std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const cad_abstraction::error& e) {
    return e.what();
  }
  return "<no error>";
}

TEST(Entities, EmptyNetworkHasNoComponents) {
  yk::Entities net({}, {});
  EXPECT_TRUE(net.PopulateComponentMap().empty());
  EXPECT_EQ(net.FindComponent(0), nullptr);
}

// Pipe, bend and junction all carry the id 5. The search goes through the lines in order and then
// the junctions, so the pipe of the first line is found; 9 belongs to a junction alone, and 1 to
// no component.
TEST(Entities, FirstComponentWithAnIdWinsLinesBeforeJunctions) {
  auto n1 = std::make_shared<yk::Node>(0, 0, 0);
  auto pipe = std::make_shared<yk::Pipe>(1.0, 0.1, std::vector<cad_abstraction::Sample>{});
  pipe->SetId(5);
  auto bend = std::make_shared<yk::Bend>(1.0, 2.0, 0.1, std::vector<cad_abstraction::Sample>{});
  bend->SetId(5);
  auto t = std::make_shared<yk::T_Junction>(Straight(0, {0, 0, 0}, {1, 0, 0}, 1), 0, 1.0, 1.0);
  t->SetId(5);
  auto t2 = std::make_shared<yk::T_Junction>(Straight(0, {0, 0, 0}, {1, 0, 0}, 1), 0, 1.0, 1.0);
  t2->SetId(9);
  yk::JunctionMap junctions;
  // Indexing alone inserts the junction with an empty value.
  junctions[t];
  junctions[t2];
  yk::Entities net({{n1, pipe, n1}, {n1, bend, n1}}, std::move(junctions));
  EXPECT_EQ(net.FindComponent(5), pipe.get());
  EXPECT_EQ(net.FindComponent(9), t2.get());
  EXPECT_EQ(net.FindComponent(1), nullptr);
}

TEST(Entities, JunctionsListedInTheOrderTheyWereMade) {
  // The first junction made lies at the higher address, so an order by address would list it
  // last.
  alignas(yk::T_Junction) static unsigned char storage[2][sizeof(yk::T_Junction)];
  auto s = Straight(0, {0, 0, 0}, {1, 0, 0}, 1);
  // Placement new picks the addresses: the first junction goes into the upper slot and the second
  // into the lower one.
  auto* first = new (storage[1]) yk::T_Junction(s, 0, 1, 1);
  auto* second = new (storage[0]) yk::T_Junction(s, 1, 1, 1);
  // The storage is static, so the deleter may only run the destructor; a plain delete would try to
  // free memory that never came from the heap.
  auto destroy = [](yk::Component* c) { c->~Component(); };
  std::shared_ptr<yk::Component> a(first, destroy), b(second, destroy);
  // Confirms the premise of the test, without which an order by address could pass too.
  ASSERT_LT(static_cast<void*>(second), static_cast<void*>(first));
  yk::JunctionMap junctions;
  // The second junction is inserted first, so the order of insertion cannot produce the expected
  // result either.
  junctions[b] = {};
  junctions[a] = {};
  EXPECT_EQ(junctions.begin()->first, a);
  EXPECT_EQ(std::next(junctions.begin())->first, b);
}

// One NaN among the coordinates is enough, and the message lists all three as they were given.
TEST(Entities, NodeRefusesNaN) {
  EXPECT_EQ(Message([] { yk::Node(1, std::nan(""), 2); }),
            "Could not create a node with coordinates: 1,nan,2");
  EXPECT_NO_THROW(yk::Node(1, 2, 3));
}

TEST(Entities, TransitionValidation) {
  EXPECT_EQ(Message([] { yk::GradualTransition(1.0, 1.5, 2.0, {}); }),
            "minor_diameter (1.5) is bigger than major_diameter (1)\n");
  // Every broken rule adds its own line to a single message. Equal diameters do not count as minor
  // above major, so two zeros give just the two zero lines.
  EXPECT_EQ(Message([] { yk::GradualTransition(0.0, 0.0, 2.0, {}); }),
            "minor_diameter == 0.0\nmajor_diameter == 0.0\n");
  // Comparisons with NaN are false, both for bigger and for equal to zero, so unknown diameters
  // pass the checks.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_NO_THROW(yk::GradualTransition(nan, nan, 1.0, {}));
  // Both samples lie at the same place and differ in radius. An abrupt transition keeps the two,
  // one for each side of the step.
  yk::AbruptTransition a(2.0, 1.0, Straight(0, {0, 0, 0}, {1, 0, 0}, 1),
                         Straight(0, {0, 0, 0}, {1, 0, 0}, 0.5));
  EXPECT_EQ(a.samples().size(), 2u);
}

TEST(Entities, ShapeTexts) {
  auto s = Straight(0, {0, 0, 0}, {1, 0, 0}, 1);
  struct Case {
    int code;
    const char* text;
  } cases[] = {{0, "T (90\xC2\xB0)"}, {1, "T (60\xC2\xB0)"}, {2, "T (45\xC2\xB0)"},
               {3, "T (30\xC2\xB0)"}, {4, ""},                {-1, ""}};
  // Codes outside 0 to 3, on either side, give an empty text and no error.
  for (const auto& c : cases) {
    yk::T_Junction t(s, c.code, 1, 1);
    EXPECT_EQ(t.GetShapeText(), c.text) << c.code;
  }
  yk::T_Junction t4(s, 4, 1, 1);
  // With no text function the description falls back to the built-in word, and an unknown shape
  // leaves nothing after the colon.
  EXPECT_EQ(t4.GetDescription({}), "Junction: ");
  // The ratio used in the comment below decides here as well: 2 / 1.2^2 = 1.389 stays under the
  // limit 1.5, while 2 / 1.0^2 = 2 lies above it.
  EXPECT_EQ(yk::Y_Junction(s, 2.0, 1.2, 1.0).GetShapeText(), "Y (A1 + A2 = A3)");
  EXPECT_EQ(yk::Y_Junction(s, 2.0, 1.0, 1.0).GetShapeText(), "Y (A1 = A2 = A3)");
  // Just above the limit of 1.5 (2 / 1.15^2 = 1.512).
  EXPECT_EQ(yk::Y_Junction(s, 2.0, 1.15, 1.0).GetShapeText(), "Y (A1 = A2 = A3)");
  // Answers one code only, which shows that the word before the colon is looked up while the shape
  // text is not.
  yk::TextOf text_of = [](int code) { return code == 45352 ? CZNQString(L"Verzweigung") : CZNQString(); };
  EXPECT_EQ(yk::Y_Junction(s, 2.0, 1.0, 1.0).GetDescription(text_of), "Verzweigung: Y (A1 = A2 = A3)");
}

TEST(Entities, DowncastsWithoutTypeQueries) {
  std::shared_ptr<yk::IEntity> node = std::make_shared<yk::Node>(0, 0, 0);
  std::shared_ptr<yk::IEntity> pipe = std::make_shared<yk::Pipe>(1, 1, std::vector<cad_abstraction::Sample>{});
  std::shared_ptr<yk::IEntity> t =
      std::make_shared<yk::T_Junction>(Straight(0, {0, 0, 0}, {1, 0, 0}, 1), 0, 1, 1);
  EXPECT_EQ(yk::downcast<yk::Component>(node), nullptr);
  EXPECT_EQ(yk::downcast<yk::Bend>(pipe), nullptr);
  EXPECT_NE(yk::downcast<yk::Pipe>(pipe), nullptr);
  // The expected pointer is reached in two steps, through the concrete type, so that any offset of
  // the Component base is applied as the compiler would.
  EXPECT_EQ(yk::downcast<yk::Component>(t), static_cast<yk::Component*>(static_cast<yk::T_Junction*>(t.get())));
  EXPECT_EQ(yk::downcast<yk::Node>(std::shared_ptr<yk::IEntity>()), nullptr);
  // A node has no samples and a null entity is accepted; both give an empty list.
  EXPECT_TRUE(yk::GetComponentSamples(node.get()).empty());
  EXPECT_TRUE(yk::GetComponentSamples(nullptr).empty());
  EXPECT_EQ(yk::GetComponentSamples(t.get()).size(), 1u);
  int calls = 0;
  yk::ActIfTransition(pipe.get(), [&](yk::TransitionBase&) { ++calls; });
  yk::GradualTransition g(2, 1, 1, {});
  // Adding 10 here and 1 above tells the calls apart: a total of 10 means one call for the
  // transition and none for the pipe.
  yk::ActIfTransition(&g, [&](yk::TransitionBase& tr) { calls += tr.major_diameter() == 2 ? 10 : 0; });
  EXPECT_EQ(calls, 10);
}

// Joining drops one sample where the end of the first list equals the start of the second. A shift
// of 1e-6 still counts as equal and gives 3 samples; a shift of 0.1 does not and gives 4.
TEST(Entities, JoinSamplesDropsOneEqualBoundary) {
  auto a = Straight(0, {0, 0, 0}, {1, 0, 0}, 1);
  auto b = Straight(1, {1, 0, 0}, {1, 0, 0}, 1);
  auto b_same = Straight(1, {1, 0, 1e-6}, {1, 0, 0}, 1);  // within the sample tolerance
  auto b_other = Straight(1, {1, 0, 0.1}, {1, 0, 0}, 1);
  auto c = Straight(2, {2, 0, 0}, {1, 0, 0}, 1);
  EXPECT_EQ(yk::JoinSamples({a, b}, {b_same, c}).size(), 3u);
  EXPECT_EQ(yk::JoinSamples({a, b}, {b_other, c}).size(), 4u);
  std::vector<cad_abstraction::Sample> v{a};
  yk::AppendSamples(v, {a, b});
  EXPECT_EQ(v.size(), 2u);
}

TEST(Entities, DescriberCodesAndJunctionTexts) {
  std::vector<cad_abstraction::ComponentDescription> rows;
  std::function<void(const cad_abstraction::ComponentDescription&)> sink =
      [&](const cad_abstraction::ComponentDescription& d) { rows.push_back(d); };
  // Returns the code itself as digits, so each row shows which text code the describer asked for.
  yk::TextOf text_of = [](int code) { return CZNQString(std::to_wstring(code)); };
  yk::EntityDescriber describer(sink, text_of);
  auto s = Straight(0, {0, 0, 0}, {1, 0, 0}, 1);
  yk::Node node(0, 0, 0);
  yk::Pipe pipe(1, 1, {});
  pipe.SetId(3);
  yk::Bend bend(1, 1, 1, {});
  yk::Mitre mitre(1, 1, {});
  yk::AbruptTransition abrupt(2, 1, s, s);
  yk::GradualTransition gradual(2, 1, 1, {});
  yk::T_Junction t(s, 0, 1, 1);
  yk::IEntity* all[] = {&node, &pipe, &bend, &mitre, &abrupt, &gradual, &t};
  for (auto* e : all) e->Accept(describer);
  // Seven entities give six rows because a node is not described. The rows follow the order of the
  // visits, so the pipe comes first.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].id, 3);
  EXPECT_EQ(rows[0].text.str(), L"313");
  EXPECT_EQ(rows[1].text.str(), L"312");
  EXPECT_EQ(rows[2].text.str(), L"314");
  EXPECT_EQ(rows[3].text.str(), L"343");
  EXPECT_EQ(rows[4].text.str(), L"344");
  // A junction is described by its shape text, not by a looked-up code.
  EXPECT_EQ(rows[5].text.str(), L"T (90\u00B0)");

  std::function<void(const cad_abstraction::ComponentDescription&)> no_sink;
  yk::EntityDescriber broken(no_sink, text_of);
  // The node passes even with an empty sink because nothing is reported for it; the pipe reaches
  // the call and std::function throws.
  EXPECT_NO_THROW(node.Accept(broken));
  EXPECT_THROW(pipe.Accept(broken), std::bad_function_call);
}

}  // namespace entities_test
