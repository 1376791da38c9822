// The parallel conversion of array values, built with the thread checker: a converter that
// fails for some values, called from many threads at once, must leave no race and no value
// changed.
#include <atomic>
#include <cmath>

#include <gtest/gtest.h>

#include "panels/explorer/user_params/array_conversion.h"

namespace {

TEST(ArrayConversion, AFailingConverterChangesNothing) {
  for (int round = 0; round < 20; ++round) {
    std::vector<double> values(20000);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i);
    const std::vector<double> before = values;
    std::atomic<int> calls{0};
    const bool ok = user_params_logic::ConvertAllInParallel(values, [&](double& x) {
      calls.fetch_add(1, std::memory_order_relaxed);
      if (std::fmod(x, 997.0) == 13.0) return false;  // several failures, on different workers
      x = x * 1000.0;
      return true;
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(values, before) << "a refused conversion keeps every number";
    EXPECT_GT(calls.load(), 0);
  }
}

TEST(ArrayConversion, ASucceedingConverterConvertsEveryValue) {
  std::vector<double> values(50000, 2.0);
  EXPECT_TRUE(user_params_logic::ConvertAllInParallel(values, [](double& x) {
    x += 1;
    return true;
  }));
  for (double v : values) ASSERT_EQ(v, 3.0);
  std::vector<double> none;
  EXPECT_TRUE(user_params_logic::ConvertAllInParallel(none, [](double&) { return false; }));
}

}  // namespace
