#include "platform/znq/znq_shared_array.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

TEST(ZnqSharedArray, CopiesShareStorageAndElementWrites) {
  znq_shared_array<int> a{1, 2, 3};
  EXPECT_FALSE(a.is_shared());
  znq_shared_array<int> b = a;
  EXPECT_TRUE(a.is_shared());
  EXPECT_TRUE(b.shares_with(a));
  b[0] = 10;  // one storage: the write is seen by both holders
  EXPECT_EQ(a[0], 10);
  {
    znq_shared_array<int> c = b;
    EXPECT_TRUE(c.is_shared());
  }
  b = znq_shared_array<int>();
  EXPECT_FALSE(a.is_shared());
}

TEST(ZnqSharedArray, SizeChangesDetachFromOtherHolders) {
  znq_shared_array<std::string> a{"x", "y"};
  znq_shared_array<std::string> b = a;
  b.resize(3);
  EXPECT_EQ(a.size(), 2u);
  EXPECT_EQ(b.size(), 3u);
  EXPECT_EQ(b[1], "y");
  EXPECT_FALSE(a.is_shared());

  znq_shared_array<std::string> c = a;
  c.push_back("z");
  c.clear();
  EXPECT_EQ(a.size(), 2u);

  znq_shared_array<std::string> d = a;
  d.detach();
  d[0] = "changed";
  EXPECT_EQ(a[0], "x");
  EXPECT_FALSE(d.is_shared());
}

TEST(ZnqSharedArray, AssignInsertReserveKeepOrder) {
  znq_shared_array<int> a;
  const int src[] = {4, 5, 6};
  a.assign(std::begin(src), std::end(src));
  a.insert(1, std::begin(src), std::begin(src) + 2);
  EXPECT_EQ(a.to_vector(), (std::vector<int>{4, 4, 5, 5, 6}));
  a.assign(a.begin() + 3, a.end());  // a range of its own storage
  EXPECT_EQ(a.to_vector(), (std::vector<int>{5, 6}));
  a.reserve(100);
  EXPECT_GE(a.capacity(), 100u);
  EXPECT_EQ(a.size(), 2u);
  znq_shared_array<int> holder = a;
  a.reserve(2);  // within the capacity: nothing changes, the storage stays shared
  EXPECT_TRUE(a.shares_with(holder));
  a.reserve(a.capacity() + 1);
  EXPECT_FALSE(a.shares_with(holder));
  EXPECT_EQ(a.to_vector(), holder.to_vector());
  holder = znq_shared_array<int>();
  EXPECT_THROW(a.insert(3, std::begin(src), std::end(src)), std::out_of_range);
  EXPECT_THROW(a.at(2), std::out_of_range);
  znq_shared_array<int> moved = std::move(a);
  EXPECT_EQ(moved.size(), 2u);
  EXPECT_TRUE(a.empty());  // NOLINT: a moved-from array is usable and empty
}

// A packed bool array has no bool objects to refer to: a const array's elements are values,
// and a writable array's elements write through to every holder.
static_assert(std::is_same_v<decltype(std::declval<const znq_shared_array<bool>&>()[0]), bool>);
static_assert(std::is_same_v<decltype(std::declval<const znq_shared_array<bool>&>().at(0)), bool>);
static_assert(std::is_same_v<decltype(std::declval<const znq_shared_array<bool>&>().front()), bool>);
static_assert(std::is_same_v<decltype(std::declval<const znq_shared_array<int>&>()[0]), const int&>);

TEST(ZnqSharedArray, BoolElementsAreReadAsValuesAndWrittenThroughToEveryHolder) {
  std::vector<bool> flags;
  for (int i = 0; i < 71; ++i) flags.push_back(i % 3 == 0);
  znq_shared_array<bool> writable(flags.begin(), flags.end());
  const znq_shared_array<bool> reader = writable;
  std::vector<bool> read;
  for (std::size_t i = 0; i < reader.size(); ++i) {
    const bool& held = reader[i];  // kept past the expression, as a caller may
    read.push_back(held);
  }
  EXPECT_EQ(read, flags);
  EXPECT_TRUE(reader.front());
  EXPECT_FALSE(reader.back());
  EXPECT_FALSE(reader.at(68));
  EXPECT_THROW(reader.at(71), std::out_of_range);
  writable[1] = true;
  writable.at(2) = true;
  writable.back() = true;
  EXPECT_TRUE(reader[1]);
  EXPECT_TRUE(reader[2]);
  EXPECT_TRUE(reader[70]);
}
