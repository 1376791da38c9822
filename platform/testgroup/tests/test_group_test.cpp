/*
 * Checks two functions of the test-group library against tables of inputs: the matcher for
 * GoogleTest filter strings, and the comparison of a __FILE__ spelling with a path below the
 * source tree. Each row carries its expected result, and a failure prints the row's inputs, so the
 * failing row can be told apart within the loop.
 */
#include "platform/testgroup/test_group.h"

#include <gtest/gtest.h>

namespace {

struct FilterCase {
  const char* filter;
  const char* name;
  bool matches;
};

// A pattern has to cover the whole name: "*a*b*c" takes "xaybzc" but not "xaybzcd". With nothing
// before the '-', as in "-Suite.Name", everything else is let through.
TEST(TestGroupFilter, FollowsGoogleTestSyntax) {
  const FilterCase cases[] = {
      {"*", "Suite.Name", true},
      {"", "Suite.Name", true},
      {"Suite.Name", "Suite.Name", true},
      {"Suite.Name", "Suite.NameLonger", false},
      {"Suite.*", "Suite.Name", true},
      {"Suite.*", "Other.Name", false},
      {"*.Na?e", "Suite.Name", true},
      {"*.Na?e", "Suite.Nae", false},
      {"A.*:Suite.*", "Suite.Name", true},
      {"-Suite.Name", "Suite.Name", false},
      {"-Suite.Name", "Suite.Other", true},
      {"Suite.*-Suite.Slow*", "Suite.SlowOne", false},
      {"Suite.*-Suite.Slow*:X.*", "Suite.Fast", true},
      {"*a*b*c", "xaybzc", true},
      {"*a*b*c", "xaybzcd", false},
      {"Prefix/Suite.Name/*", "Prefix/Suite.Name/3", true},
  };
  for (const FilterCase& c : cases) {
    EXPECT_EQ(tarnwell_test::FilterMatches(c.filter, c.name), c.matches)
        << "filter \"" << c.filter << "\", test " << c.name;
  }
}

struct FileCase {
  const char* file;
  const char* relative;
  bool same;
};

// The relative path must start at a segment boundary, so "mypanels/a/..." is refused although its
// text ends with "panels/a/...".
TEST(TestGroupFiles, MatchWholeTrailingPathSegments) {
  const FileCase cases[] = {
      {"panels/a/tests/x_test.cpp", "panels/a/tests/x_test.cpp", true},
      {"../../panels/a/tests/x_test.cpp", "panels/a/tests/x_test.cpp", true},
      {"/src/tree/panels/a/tests/x_test.cpp", "panels/a/tests/x_test.cpp", true},
      {"mypanels/a/tests/x_test.cpp", "panels/a/tests/x_test.cpp", false},
      {"panels/a/tests/xx_test.cpp", "panels/a/tests/x_test.cpp", false},
      {"tests/x_test.cpp", "panels/a/tests/x_test.cpp", false},
  };
  for (const FileCase& c : cases) {
    EXPECT_EQ(tarnwell_test::SameSourceFile(c.file, c.relative), c.same) << c.file << " / " << c.relative;
  }
}

}  // namespace
