// What the geometry side's tests share: the stand-in host with the adapter's modeller over it,
// example models built as host walls, and a product model of fake components and entities
// around real host bodies (the product core is outside the system).
#pragma once

#include <gtest/gtest.h>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

#include "panels/cad_abstraction/product_model.h"
#include "platform/cadhost/cadhost.h"
#include "platform/cadhost/znq_topology.h"
#include "standin/skeleton/sweep_model.h"
#include "topology/brepsa.h"

namespace cad_abstraction::testing {

inline constexpr double kPi = 3.141592653589793;

// Gives each test its own host application and a modeller over it. The helpers need both, so they
// can be called only between SetUp and TearDown.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = cadhost::CreateApplication();
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a modeller.
    ASSERT_EQ(Brepsa::CreateModeler(boost::any(app_), modeler_), 0);
  }
  void TearDown() override {
    // Faults go first, so that one left over from a test cannot hit the clean-up or the next test.
    cadhost::testing::ClearFaults();
    // The modeller was made from the application and is dropped before the application is
    // released.
    modeler_.reset();
    app_->Release();
  }
  boost::shared_ptr<IZNQTopolBody> Box(double w, double d, double h) {
    // A point at the origin, a direction along z, then the three sizes. The volume is w x d x h,
    // which the volume tests rely on.
    const double data[9] = {0, 0, 0, 0, 0, 1, w, d, h};
    boost::shared_ptr<IZNQTopolBody> body;
    // A failure here is recorded but does not stop the test, so the body returned may then be
    // null.
    EXPECT_EQ(modeler_->CreateBodyFromBox(data, body), 0);
    return body;
  }
  boost::shared_ptr<IZNQTopolBody> Cylinder(double r, double h) {
    // The same layout as for the box, with a radius and a height as the last two values.
    const double data[8] = {0, 0, 0, 0, 0, 1, r, h};
    boost::shared_ptr<IZNQTopolBody> body;
    EXPECT_EQ(modeler_->CreateBodyFromCylinder(data, body), 0);
    return body;
  }
  /// The parts of a model as host walls seen through the adapter.
  znq_shared_array<boost::shared_ptr<IZNQTopolBody>> Walls(const std::vector<sweep::Graph>& parts) {
    znq_shared_array<boost::shared_ptr<IZNQTopolBody>> bodies;
    for (cadhost::IBody2* host : sweep::AddModelToHost(parts, L"model")) {
      boost::shared_ptr<IZNQTopolBody> body;
      EXPECT_TRUE(host);
      // A part that gave no host body fails the test but is left out, so the array may be shorter
      // than the list of parts and its indexes may shift.
      if (!host) continue;
      EXPECT_EQ(modeler_->WrapBody(boost::any(host), body), 0);
      // Gives up the reference that came with the raw host pointer. This has to follow WrapBody,
      // which still needs the body.
      host->Release();
      bodies.push_back(body);
    }
    return bodies;
  }
  znq_shared_array<boost::shared_ptr<IZNQTopolBody>> ExampleWalls(const std::string& name) {
    // CAD1D_EXAMPLES is a macro that the build must define as the path of the examples folder.
    return Walls(sweep::LoadModel(std::string(CAD1D_EXAMPLES) + "/" + name));
  }

  cadhost::IKdMill* app_ = nullptr;
  boost::shared_ptr<IZNQTopolModeler> modeler_;
};

class FakeTransform final : public IZNQTransform {
 public:
  explicit FakeTransform(std::vector<double> values) : values_(std::move(values)) {}
  void GetArrayData(double data[16]) override {
    // Copies at most 16 values. With fewer, the rest of the caller's array keeps what it had, so
    // the caller should fill it beforehand.
    for (std::size_t i = 0; i < values_.size() && i < 16; ++i) data[i] = values_[i];
  }

 private:
  std::vector<double> values_;
};

/// An entity standing for one topology object; two entities are the same when their objects are.
class FakeEntity final : public IZNQEntity {
 public:
  explicit FakeEntity(boost::shared_ptr<IZNQUnknown> object, boost::shared_ptr<IZNQTransform> transform = nullptr)
      : object_(std::move(object)), transform_(std::move(transform)) {}
  bool IsSame(const boost::shared_ptr<IZNQEntity>& other) override {
    // The cast gives null both for a null entity and for one of another class, and either compares
    // as different.
    auto* o = dynamic_cast<FakeEntity*>(other.get());
    // Compares the addresses of the objects, not their geometry. Two entities that both hold no
    // object count as the same.
    return o && o->object_ == object_;
  }
  void GetTopolObjects(znq_shared_array<boost::shared_ptr<IZNQUnknown>>& objects) override {
    // Clears the caller's list first, so an entity made with a null object reports an empty list.
    // Tests use that for a selection without a face.
    objects.clear();
    if (object_) objects.push_back(object_);
  }
  boost::shared_ptr<IZNQTransform> GetTransform() override { return transform_; }

 private:
  boost::shared_ptr<IZNQUnknown> object_;
  boost::shared_ptr<IZNQTransform> transform_;
};

// A node of a component tree with fixed state, bodies and children, all set in the constructor.
class FakeComponent final : public IZNQComponent {
 public:
  FakeComponent(int state, std::vector<boost::shared_ptr<IZNQTopolBody>> bodies,
                std::vector<boost::shared_ptr<IZNQComponent>> children = {})
      : state_(state), bodies_(std::move(bodies)), children_(std::move(children)) {}
  int GetState() override { return state_; }
  znq_shared_array<boost::shared_ptr<IZNQTopolBody>> GetBodies(int kind) override {
    // Notes the kind asked for, so that a test can check the requests. The bodies returned are the
    // same for every kind.
    kinds.push_back(kind);
    return znq_shared_array<boost::shared_ptr<IZNQTopolBody>>(bodies_);
  }
  znq_shared_array<boost::shared_ptr<IZNQComponent>> GetChildren() override {
    return znq_shared_array<boost::shared_ptr<IZNQComponent>>(children_);
  }
  std::vector<int> kinds;

 private:
  int state_;
  std::vector<boost::shared_ptr<IZNQTopolBody>> bodies_;
  std::vector<boost::shared_ptr<IZNQComponent>> children_;
};

class FakeConfiguration final : public IZNQConfiguration {
 public:
  explicit FakeConfiguration(boost::shared_ptr<IZNQComponent> root) : root_(std::move(root)) {}
  boost::shared_ptr<IZNQComponent> GetRootComponent() override { return root_; }
  CZNQString GetName() override { return L"Default"; }

 private:
  boost::shared_ptr<IZNQComponent> root_;
};

class FakeEntry final : public IZNQBodyEntry {
 public:
  explicit FakeEntry(boost::shared_ptr<IZNQTopolBody> body) : body_(std::move(body)) {}
  boost::shared_ptr<IZNQTopolBody> GetTopolBody() override { return body_; }

 private:
  boost::shared_ptr<IZNQTopolBody> body_;
};

// Ties the fakes together: the configuration leads to the component tree, while the entries list
// bodies directly. The two are independent, so a test may fill one and leave the other empty.
class FakeModel final : public IZNQModel {
 public:
  FakeModel(boost::shared_ptr<IZNQConfiguration> configuration, std::vector<boost::shared_ptr<IZNQBodyEntry>> entries)
      : configuration_(std::move(configuration)), entries_(std::move(entries)) {}
  boost::shared_ptr<IZNQConfiguration> GetActiveConfiguration() override { return configuration_; }
  znq_shared_array<boost::shared_ptr<IZNQBodyEntry>> GetBodyEntries() override {
    return znq_shared_array<boost::shared_ptr<IZNQBodyEntry>>(entries_);
  }

 private:
  boost::shared_ptr<IZNQConfiguration> configuration_;
  std::vector<boost::shared_ptr<IZNQBodyEntry>> entries_;
};

// The body must not be null. A failed query is recorded as a test failure and the list is returned
// as it stands.
inline znq_shared_array<boost::shared_ptr<IZNQTopolFace>> FacesOf(const boost::shared_ptr<IZNQTopolBody>& body) {
  znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
  EXPECT_EQ(body->GetFaces(faces), 0);
  return faces;
}

}  // namespace cad_abstraction::testing
