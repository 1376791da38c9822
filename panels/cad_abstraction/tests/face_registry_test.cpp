#include <gtest/gtest.h>

#include "panels/cad_abstraction/face_registry.h"
#include "panels/cad_abstraction/tests/geometry_fixture.h"

namespace cad_abstraction {
namespace {

using testing::FacesOf;
using testing::FakeEntity;
using testing::kPi;

// The adapter gives a part body's selection id in the product's form ("Block@part" is "Block").
class FaceRegistryTest : public testing::HostTest {
 protected:
  FaceRegistry registry_{[this](unsigned id) {
    asked_.push_back(id);
    return CZNQString(L"Face");
  }};
  std::vector<unsigned> asked_;
  static boost::shared_ptr<IZNQEntity> EntityOf(const boost::shared_ptr<IZNQTopolFace>& face) {
    return boost::shared_ptr<IZNQEntity>(new FakeEntity(face));
  }
  static boost::shared_ptr<IZNQTopolBody> Named(boost::shared_ptr<IZNQTopolBody> body, const wchar_t* name) {
    boost::any host;
    body->GetHostObject(host);
    cadhost::SetPartBody(boost::any_cast<cadhost::IBody2*>(host), name, L"part");
    return body;
  }
};

TEST_F(FaceRegistryTest, FacesAreNamedByTheirNumberInTheirBody) {
  const auto body = Named(Box(1, 1, 1), L"Block");
  const auto faces = FacesOf(body);
  CZNQString first, second, again;
  EXPECT_TRUE(registry_.AddFace(EntityOf(faces[0]), first));
  EXPECT_EQ(first.str(), L"Face<1>@Block");
  EXPECT_TRUE(registry_.AddFace(EntityOf(faces[3]), second));
  EXPECT_EQ(second.str(), L"Face<2>@Block");
  // The same face again: the same name, not registered twice.
  EXPECT_FALSE(registry_.AddFace(EntityOf(faces[0]), again));
  EXPECT_EQ(again, first);
  EXPECT_EQ(asked_, std::vector<unsigned>{13603});
  // Removed and picked again, a face keeps its number.
  EXPECT_TRUE(registry_.RemoveFace(first));
  EXPECT_FALSE(registry_.RemoveFace(first));
  EXPECT_FALSE(registry_.FindFace(first));
  EXPECT_TRUE(registry_.AddFace(EntityOf(faces[0]), again));
  EXPECT_EQ(again, first);
  EXPECT_TRUE(registry_.FindFace(second));
}

TEST_F(FaceRegistryTest, FirstFacesOfTwoBodiesDifferByTheBodysId) {
  CZNQString a, b;
  EXPECT_TRUE(registry_.AddFace(EntityOf(FacesOf(Named(Box(1, 1, 1), L"A"))[0]), a));
  EXPECT_TRUE(registry_.AddFace(EntityOf(FacesOf(Named(Box(1, 1, 1), L"B"))[0]), b));
  EXPECT_EQ(a.str(), L"Face<1>@A");
  EXPECT_EQ(b.str(), L"Face<1>@B");
}

TEST_F(FaceRegistryTest, AFaceOfABodyWithoutASelectionIdIsNamedByItsNumberAlone) {
  const auto body = Box(1, 1, 1);
  CZNQString id;
  ASSERT_EQ(body->GetSelectionId(id), 0);
  ASSERT_TRUE(id.str().empty()) << "the fixture's plain box has no selection id";
  CZNQString name;
  EXPECT_TRUE(registry_.AddFace(EntityOf(FacesOf(body)[0]), name));
  EXPECT_EQ(name.str(), L"Face<1>");
  EXPECT_TRUE(registry_.FindFace(name));
}

TEST_F(FaceRegistryTest, AnEntityWithoutAFaceIsRefused) {
  CZNQString name = L"unchanged";
  EXPECT_FALSE(registry_.AddFace(nullptr, name));
  EXPECT_FALSE(registry_.AddFace(boost::shared_ptr<IZNQEntity>(new FakeEntity(nullptr)), name));
  EXPECT_FALSE(registry_.AddFace(boost::shared_ptr<IZNQEntity>(new FakeEntity(Box(1, 1, 1))), name));  // a body
  EXPECT_EQ(name.str(), L"unchanged");
  EXPECT_TRUE(registry_.IsEmpty());
}

TEST_F(FaceRegistryTest, CentresOfTheRegisteredFacesInNameOrder) {
  EXPECT_TRUE(registry_.CollectFaceCentres().empty());
  const auto faces = FacesOf(Named(Cylinder(0.01, 2), L"Rod"));
  CZNQString name;
  for (const auto& f : faces) registry_.AddFace(EntityOf(f), name);
  const auto centres = registry_.CollectFaceCentres();
  ASSERT_EQ(centres.size(), faces.size());
  // A face whose centre cannot be had is left out.
  cadhost::testing::InjectFault("IGetMassProperties", cadhost::testing::Fault::Fail, 0, 1);
  EXPECT_EQ(registry_.CollectFaceCentres().size(), faces.size() - 1);
}

TEST_F(FaceRegistryTest, TheEquivalentDiameterIsTheSmallestFacesRadius) {
  EXPECT_EQ(registry_.GetEquivalentDiameter(0.5), 0.0);
  // A rod of radius 0.01: its end discs have area pi x 0.0001, the smallest of its faces.
  const auto rod = FacesOf(Named(Cylinder(0.01, 2), L"Rod"));
  CZNQString name;
  for (const auto& f : rod) registry_.AddFace(EntityOf(f), name);
  EXPECT_NEAR(registry_.GetEquivalentDiameter(0.5), 0.01, 1e-12);
  // A face of area 1e-8 gives at least 0.001.
  registry_.AddFace(EntityOf(FacesOf(Named(Box(1e-4, 1e-4, 1e-4), L"Speck"))[0]), name);
  EXPECT_EQ(registry_.GetEquivalentDiameter(0.5), 0.001);
}

TEST_F(FaceRegistryTest, NoReadableAreaSuggestsNoLengthScale) {
  const auto faces = FacesOf(Named(Box(1, 1, 1), L"Block"));
  CZNQString name;
  registry_.AddFace(EntityOf(faces[0]), name);
  registry_.AddFace(EntityOf(faces[1]), name);
  cadhost::testing::InjectFault("GetArea", cadhost::testing::Fault::Fail, 0, 2);
  // Not the diameter of the largest finite area (near 7.6e153 with factor 0.5).
  EXPECT_EQ(registry_.GetEquivalentDiameter(0.5), 0.0);
}

}  // namespace
}  // namespace cad_abstraction
