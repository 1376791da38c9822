// Bodies through the adapter: boxes, mass properties, faces, tags, kernel look-up, transfer.
#include <cmath>

#include "topology/tests/brepsa_fixture.h"

namespace brepsa_test {
namespace {

TEST_F(BrepsaTest, BoxBodyHasBoxVolumeAndSixFaces) {
  auto body = Box(1, 2, 3, 2, 4, 5);
  ASSERT_TRUE(body);
  EXPECT_NEAR(Volume(body), 40.0, 1e-9);
  double box[6];
  ASSERT_EQ(body->GetBox(box), 0);
  const double expected[6] = {0, 0, 3, 2, 4, 8};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], expected[i], 1e-7) << i;
  znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
  ASSERT_EQ(body->GetFaces(faces), 0);
  EXPECT_EQ(faces.size(), 6u);
  int type = -1;
  body->GetType(type);
  EXPECT_EQ(type, 1);
}

}  // namespace
}  // namespace brepsa_test
