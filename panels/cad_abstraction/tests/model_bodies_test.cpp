/*
 * Runs the collection of bodies from a model, and their preparation as working copies, against
 * fake models, components and entities. The first fixture builds component trees and body lists
 * and checks which bodies are collected and in what order. The second derives from it, keeps three
 * boxes with an entity for each, and passes PrepareBodies four callables: body to entity, a step
 * over the array of copies, first face identifier, and exclusion. The last tests carry prepared
 * walls on into CreateFluidBodies, so that placement and face identifiers are checked on the
 * resulting fluid too.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "panels/cad_abstraction/fluid_bodies.h"
#include "panels/cad_abstraction/model_bodies.h"
#include "panels/cad_abstraction/tests/geometry_fixture.h"

namespace cad_abstraction {
namespace {

using testing::FakeComponent;
using testing::FakeConfiguration;
using testing::FakeEntity;
using testing::FakeEntry;
using testing::FakeModel;
using testing::FakeTransform;
using testing::FacesOf;
using Bodies = std::vector<boost::shared_ptr<IZNQTopolBody>>;

class ModelBodiesTest : public testing::HostTest {
 protected:
  // Leaves the model's own entry list empty, so the bodies can come from the component tree alone.
  static boost::shared_ptr<IZNQModel> Assembly(boost::shared_ptr<IZNQComponent> root) {
    return boost::shared_ptr<IZNQModel>(new FakeModel(boost::shared_ptr<IZNQConfiguration>(new FakeConfiguration(root)), {}));
  }
  // State 2 is the one whose bodies the tests expect to be collected; 1 and 3 stand for components
  // that must be passed over.
  static boost::shared_ptr<IZNQComponent> Component(int state, Bodies bodies, std::vector<boost::shared_ptr<IZNQComponent>> children = {}) {
    return boost::shared_ptr<IZNQComponent>(new FakeComponent(state, std::move(bodies), std::move(children)));
  }
  // Copies into a plain vector so that two lists compare by pointer: equal means the same body
  // objects in the same order, not boxes of equal size.
  static Bodies List(const ModelBodyArray& a) { return Bodies(a.begin(), a.end()); }
};

TEST_F(ModelBodiesTest, AnAssemblyGivesTheBodiesOfItsActiveComponentsDepthFirst) {
  const auto a = Box(1, 1, 1), b = Box(2, 1, 1), c = Box(3, 1, 1), d = Box(4, 1, 1);
  // root(a) → [x(b) → [y(c)], hidden(state 1) → [z(d), state 2 below a hidden one]]
  auto hiddenChild = Component(2, {d});
  // Box d hangs both in the hidden component and in its state 2 child. It would show up in the
  // result if the walk took the hidden component's own bodies or went on below it.
  auto root = Component(2, {a}, {Component(2, {b}, {Component(2, {c})}), Component(1, {d}, {hiddenChild})});
  EXPECT_EQ(List(CollectModelBodies(Assembly(root))), (Bodies{a, b, c}));
  // Checked before a second model is made from the same root, because the expectation is for
  // exactly one recorded value.
  EXPECT_EQ(static_cast<FakeComponent&>(*root).kinds, std::vector<int>{0});
  auto model = CreateModelBodies(Assembly(root));
  ASSERT_TRUE(model);
  EXPECT_EQ(List(model->GetBodies()), (Bodies{a, b, c}));
}

TEST_F(ModelBodiesTest, APartGivesItsBodyEntries) {
  const auto a = Box(1, 1, 1), b = Box(2, 1, 1);
  auto configuration = boost::shared_ptr<IZNQConfiguration>(new FakeConfiguration(nullptr));
  // Two kinds of gap lie between the good entries: an entry whose body is null and an entry that
  // is itself null. Both must be passed over without disturbing the order of a and b.
  std::vector<boost::shared_ptr<IZNQBodyEntry>> entries{boost::shared_ptr<IZNQBodyEntry>(new FakeEntry(a)),
                                                       boost::shared_ptr<IZNQBodyEntry>(new FakeEntry(nullptr)), nullptr,
                                                       boost::shared_ptr<IZNQBodyEntry>(new FakeEntry(b))};
  EXPECT_EQ(List(CollectModelBodies(boost::shared_ptr<IZNQModel>(new FakeModel(configuration, entries)))), (Bodies{a, b}));
}

TEST_F(ModelBodiesTest, NoModelNoConfigurationOrNoActiveComponentGivesNone) {
  EXPECT_FALSE(CreateModelBodies(nullptr));
  EXPECT_FALSE(CreateModelBodies(boost::shared_ptr<IZNQModel>(new FakeModel(nullptr, {}))));
  // The root has state 3 and its child state 2, so the child's box must not be reached either.
  // With nothing collected the result is a null pointer, not an object with an empty list.
  EXPECT_FALSE(CreateModelBodies(Assembly(Component(3, {Box(1, 1, 1)}, {Component(2, {Box(1, 1, 1)})}))));
}

class Preparation : public ModelBodiesTest {
 protected:
  // A fatal assertion in SetUp keeps the test body from running, so the tests can use model_
  // without checking it again.
  void SetUp() override {
    ModelBodiesTest::SetUp();
    bodies_ = {Box(1, 1, 1), Box(2, 1, 1), Box(3, 1, 1)};
    model_ = CreateModelBodies(Assembly(Component(2, bodies_)));
    ASSERT_TRUE(model_);
    // The key is the raw pointer of the model body; bodies_ holds the owning pointers and keeps
    // the keys valid for the whole test.
    for (const auto& b : bodies_) entities_[b.get()] = boost::shared_ptr<IZNQEntity>(new FakeEntity(b));
  }
  // Looks the map up at call time, so a test can erase or replace an entity after SetUp and the
  // next preparation sees it. The count comes first because operator[] alone would insert a null
  // entry for an unknown body.
  ModelBodies::ToEntity ToEntity() {
    return [this](const boost::shared_ptr<IZNQTopolBody>& b) { return entities_.count(b.get()) ? entities_[b.get()] : nullptr; };
  }
  // Hands the array of copies back unchanged; tests of incomplete results put their own step in
  // its place.
  static ModelBodyArray Same(const ModelBodyArray& a) { return a; }
  // Returning false means that the body gets no numbering, and the identifier is left unset.
  static bool NoIds(const boost::shared_ptr<IZNQTopolBody>&, int&) { return false; }
  static bool NoneExcluded(const boost::shared_ptr<IZNQEntity>&) { return false; }

  Bodies bodies_;
  std::unique_ptr<ModelBodies> model_;
  std::map<IZNQTopolBody*, boost::shared_ptr<IZNQEntity>> entities_;
};

TEST_F(Preparation, WorkingBodiesAreCopiesInModelOrderWithoutSkippedBodies) {
  entities_.erase(bodies_[1].get());  // the product does not know the second body
  const ModelBodyArray working = model_->PrepareBodies(ToEntity(), Same, NoIds, NoneExcluded);
  ASSERT_EQ(working.size(), 2u);
  // Compares pointers: a working body that is one of the model's own objects would fail here.
  for (const auto& w : working) EXPECT_TRUE(std::find(bodies_.begin(), bodies_.end(), w) == bodies_.end());
  double box[6];
  ASSERT_EQ(working[1]->GetBox(box), 0);
  // With the second body skipped, index 1 must hold the copy of the third box, which is 3 wide; a
  // width of 2 would mean that the skip failed.
  EXPECT_NEAR(box[3] - box[0], 3, 1e-9);
  // Excluded entities are skipped too.
  const auto excluded = entities_[bodies_[0].get()];
  // The second body is still without an entity, so excluding the first leaves one of three.
  EXPECT_EQ(model_->PrepareBodies(ToEntity(), Same, NoIds, [&](const boost::shared_ptr<IZNQEntity>& e) { return e == excluded; }).size(), 1u);
}

TEST_F(Preparation, AnIncompletePreparationGivesNothing) {
  // Returns two bodies for three. The whole result must then be empty, not the two that came back.
  auto shorter = [](const ModelBodyArray& a) { return ModelBodyArray(a.begin(), a.end() - 1); };
  EXPECT_TRUE(model_->PrepareBodies(ToEntity(), shorter, NoIds, NoneExcluded).empty());
  auto withHole = [](const ModelBodyArray& a) {
    ModelBodyArray b(a.begin(), a.end());
    // The array still has three elements, so comparing sizes would not notice this case; the null
    // element itself has to be detected.
    b[1].reset();
    return b;
  };
  EXPECT_TRUE(model_->PrepareBodies(ToEntity(), withHole, NoIds, NoneExcluded).empty());
}

TEST_F(Preparation, FacesAreNumberedFromTheProjectsFirstIdentifier) {
  // Sets the identifier to 10 for every body but returns true only for the first, so the value
  // must be ignored when the result is false. The comparison also requires the callback to receive
  // the model body, not its copy.
  auto from10 = [this](const boost::shared_ptr<IZNQTopolBody>& b, int& first) {
    first = 10;
    return b == bodies_[0];
  };
  const ModelBodyArray working = model_->PrepareBodies(ToEntity(), Same, from10, NoneExcluded);
  ASSERT_EQ(working.size(), 3u);
  const auto faces = FacesOf(working[0]);
  ASSERT_EQ(faces.size(), 6u);
  for (std::size_t i = 0; i < faces.size(); ++i) {
    znq_shared_array<int> ids;
    ASSERT_EQ(faces[i]->GetFaceIds(ids), 0);
    ASSERT_EQ(ids.size(), 1u);
    // Identifiers run on in face order: the six faces of the box get 10 to 15.
    EXPECT_EQ(ids[0], 10 + static_cast<int>(i));
  }
  // A body the project does not number keeps what its copy had: nothing here.
  znq_shared_array<int> ids;
  FacesOf(working[1])[0]->GetFaceIds(ids);
  EXPECT_TRUE(ids.empty());
}

TEST_F(Preparation, TheEntitysPlacementMovesTheCopyAndNothingElse) {
  // The first nine numbers are an identity rotation and the next three the shift 10, 20, 30.
  entities_[bodies_[2].get()] = boost::shared_ptr<IZNQEntity>(new FakeEntity(
      bodies_[2], boost::shared_ptr<IZNQTransform>(new FakeTransform({1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30, 1, 0, 0, 0}))));
  const ModelBodyArray working = model_->PrepareBodies(ToEntity(), Same, NoIds, NoneExcluded);
  ASSERT_EQ(working.size(), 3u);
  double moved[6], model[6];
  ASSERT_EQ(working[2]->GetBox(moved), 0);
  // The model body is measured after the preparation. Had it been moved along with its copy, the
  // differences below would be 0 instead of 10, 20 and 30.
  ASSERT_EQ(bodies_[2]->GetBox(model), 0);
  EXPECT_NEAR(moved[0] - model[0], 10, 1e-9);
  EXPECT_NEAR(moved[1] - model[1], 20, 1e-9);
  EXPECT_NEAR(moved[2] - model[2], 30, 1e-9);
  // Without a transform the copy stays where the model body is.
  ASSERT_EQ(working[1]->GetBox(moved), 0);
  ASSERT_EQ(bodies_[1]->GetBox(model), 0);
  EXPECT_NEAR(moved[0], model[0], 1e-9);
}

TEST_F(Preparation, AMovedWallGivesItsFluidWhereTheWallIs) {
  auto walls = ExampleWalls("straight_pipe.json");
  auto model = CreateModelBodies(Assembly(Component(2, {walls[0]})));
  ASSERT_TRUE(model);
  auto entity = boost::shared_ptr<IZNQEntity>(new FakeEntity(
      walls[0], boost::shared_ptr<IZNQTransform>(new FakeTransform({0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 5, 1, 0, 0, 0}))));
  const ModelBodyArray working =
      model->PrepareBodies([&](const boost::shared_ptr<IZNQTopolBody>&) { return entity; }, Same, NoIds, NoneExcluded);
  ASSERT_EQ(working.size(), 1u);
  double box[6];
  ASSERT_EQ(working[0]->GetBox(box), 0);
  // The pipe ran along x from 0 to 1; turned a quarter about z and lifted by 5 it runs along y.
  EXPECT_NEAR(box[4] - box[1], 1, 1e-6);
  EXPECT_NEAR(0.5 * (box[2] + box[5]), 5, 1e-6);
  auto fluid = CreateFluidBodies();
  ASSERT_EQ(fluid->Create(working, {}), 1u);
  double density = 1, props[12];
  ASSERT_EQ(fluid->Get(0)->GetMassProperties(density, props), 0);
  EXPECT_NEAR(props[0], 0, 1e-9);
  // This fixes the sense of the turn: the centre at x 0.5 must go to y +0.5, while a transposed
  // rotation would give -0.5. The length check on the box above passes either way.
  EXPECT_NEAR(props[1], 0.5, 1e-9);
  EXPECT_NEAR(props[2], 5, 1e-9);
}

}  // namespace
}  // namespace cad_abstraction

namespace cad_abstraction {
namespace {

/// The first identifier of every face of a body, planar faces and others apart.
void IdsOf(const boost::shared_ptr<IZNQTopolBody>& body, std::set<int>& planar, std::set<int>& other, int& without) {
  // Only the counter is reset; the two sets keep what they already hold. After several calls the
  // counter therefore speaks for the last body alone.
  without = 0;
  for (const auto& face : testing::FacesOf(body)) {
    znq_shared_array<int> ids;
    face->GetFaceIds(ids);
    boost::shared_ptr<IZNQTopolSurface> surface;
    int type = 0;
    face->GetSurface(surface);
    surface->GetType(type);
    if (ids.empty()) ++without;
    else (type == 4001 ? planar : other).insert(ids[0]);
  }
}

TEST_F(Preparation, FluidFacesTakeTheIdentifiersOfTheWallFacesTheyLieAgainst) {
  for (const char* name : {"straight_pipe.json", "t_junction.json", "assembly.json"}) {
    SCOPED_TRACE(name);
    const auto walls = ExampleWalls(name);
    std::vector<boost::shared_ptr<IZNQTopolBody>> list(walls.begin(), walls.end());
    auto model = CreateModelBodies(Assembly(Component(2, list)));
    ASSERT_TRUE(model);
    std::map<IZNQTopolBody*, int> first;
    // Each wall gets its own block: the first starts at 100, the second at 200. Identifiers of
    // different walls stay apart as long as no wall has more than 100 faces.
    for (std::size_t i = 0; i < list.size(); ++i) first[list[i].get()] = 100 * static_cast<int>(i + 1);
    const ModelBodyArray working = model->PrepareBodies(
        [](const boost::shared_ptr<IZNQTopolBody>& b) { return boost::shared_ptr<IZNQEntity>(new FakeEntity(b)); }, Same,
        [&](const boost::shared_ptr<IZNQTopolBody>& b, int& id) {
          id = first[b.get()];
          return true;
        },
        NoneExcluded);
    ASSERT_EQ(working.size(), list.size());
    std::set<int> wallPlanar, wallOther, fluidPlanar, fluidOther;
    int without = 0;
    for (const auto& w : working) {
      std::set<int> p, o;
      IdsOf(w, p, o, without);
      wallPlanar.insert(p.begin(), p.end());
      wallOther.insert(o.begin(), o.end());
    }
    auto fluid = CreateFluidBodies();
    ASSERT_EQ(fluid->Create(working, {}), 1u);
    IdsOf(fluid->Get(0), fluidPlanar, fluidOther, without);
    EXPECT_EQ(without, 0);
    // Every cap has the identifier of a flat wall end, the bore those of the wall's inside.
    EXPECT_FALSE(fluidPlanar.empty());
    // Flat and other faces are looked up separately, so a cap that took its identifier from a
    // curved wall face would fail even though that identifier exists.
    for (const int id : fluidPlanar) EXPECT_TRUE(wallPlanar.count(id)) << id;
    for (const int id : fluidOther) EXPECT_TRUE(wallOther.count(id)) << id;
  }
}

}  // namespace
}  // namespace cad_abstraction
