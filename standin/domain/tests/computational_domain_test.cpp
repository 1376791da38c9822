// The computational domain in memory: a write keeps the whole record and is heard; a record
// with a crossed, empty or non-finite bound is refused and changes nothing.
#include "standin/domain/computational_domain.h"

#include <gtest/gtest.h>

#include <limits>

namespace standin {
namespace {

TEST(ComputationalDomain, KeepsWhatIsWrittenAndTellsIt) {
  ComputationalDomain domain({0, 1, 0, 0.5, 0, 0.2});
  ComputationalDomainRecord record;
  ASSERT_TRUE(domain.Read(record));
  EXPECT_EQ(record.bounds[1], 1);
  EXPECT_FLOAT_EQ(record.tolerance, 0.1f);
  std::vector<ComputationalDomainRecord> heard;
  auto connection = domain.ConnectWritten([&](const ComputationalDomainRecord& r) { heard.push_back(r); });
  record.bounds[0] = -0.25;
  record.handle = 7;
  ASSERT_TRUE(domain.Write(record));
  EXPECT_EQ(domain.Record(), record);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].bounds[0], -0.25);
  connection.disconnect();
}

TEST(ComputationalDomain, RefusesABadRecord) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::array<double, 6> bad[] = {
      {1, 1, 0, 1, 0, 1},      // empty on x
      {0, 1, 2, 1, 0, 1},      // crossed on y
      {0, 1, 0, 1, nan, 1},    // not a number
      {0, inf, 0, 1, 0, 1},    // not finite
  };
  for (const auto& bounds : bad) {
    ComputationalDomain domain({0, 1, 0, 1, 0, 1});
    int heard = 0;
    auto connection = domain.ConnectWritten([&](const ComputationalDomainRecord&) { ++heard; });
    ComputationalDomainRecord record;
    domain.Read(record);
    record.bounds = bounds;
    EXPECT_FALSE(domain.Write(record));
    EXPECT_EQ(domain.Record().bounds, (std::array<double, 6>{0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(domain.Writes(), 0);
  }
}

}  // namespace
}  // namespace standin
