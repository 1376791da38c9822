/*
 * Checks the edition rules against tables of aliases and expected results, chiefly at the first
 * and last number of a range, where a shifted bound would show. The first test covers the edition
 * code, the second the names, registry keys and help switches.
 */
#include "identity/internal/rules.h"

#include <gtest/gtest.h>

namespace {

using namespace pathora::internal;

TEST(EditionRules, EditionCodeFollowsTheAliasRangesInTheirOrder) {
  // In these rows the flag changes the result at 4000 and 4099 alone: 7 without it, 10 with it.
  // 4100 gives 11 either way, and an alias in a gap, such as 1200 or 1999, gives 0.
  const struct {
    int alias;
    bool alternate_documentation;
    int code;
  } cases[] = {
      {-5, false, 0},   {999, false, 0},   {1000, false, 0}, {1002, false, 0},  {1099, false, 0},
      {1100, false, 1}, {1199, false, 1},  {1200, false, 0}, {1299, false, 0},  {1300, false, 4},
      {1399, false, 4}, {1400, false, 0},  {1999, false, 0}, {2000, false, 2},  {2999, false, 2},
      {3000, false, 3}, {3999, false, 3},  {4000, false, 7}, {4000, true, 10},  {4099, true, 10},
      {4099, false, 7}, {4100, false, 11}, {4100, true, 11}, {4999, false, 11}, {5000, false, 8},
      {5999, false, 8}, {6000, false, 0},  {99999, true, 0}, {1002, true, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EditionCode(c.alias, c.alternate_documentation), c.code)
        << "alias " << c.alias << " flag " << c.alternate_documentation;
}

TEST(EditionRules, NamesAndKeysSwitchAt1100) {
  // Short book names hold at 1000 and 1099 but not at 999 or 1100, so that rule has two edges; the
  // others turn once, at 1100.
  const struct {
    int alias;
    const wchar_t* company;
    const wchar_t* root;
    const wchar_t* addins;
    bool short_books;
    bool html_help;
  } cases[] = {
      {999, L"PELTAR Applications", L"SOFTWARE\\KADMILL", L"SOFTWARE\\KADMILL\\AddInsStartup", false, false},
      {1000, L"PELTAR Applications", L"SOFTWARE\\KADMILL", L"SOFTWARE\\KADMILL\\AddInsStartup", true, false},
      {1099, L"PELTAR Applications", L"SOFTWARE\\KADMILL", L"SOFTWARE\\KADMILL\\AddInsStartup", true, false},
      {1100, L"VELTRA", L"SOFTWARE\\TEQA\\OXU.Lab.2506", L"SOFTWARE\\TEQA\\OXU.Lab.2506\\AddInsStartup",
       false, true},
      {5000, L"VELTRA", L"SOFTWARE\\TEQA\\OXU.Lab.2506", L"SOFTWARE\\TEQA\\OXU.Lab.2506\\AddInsStartup",
       false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alias);
    // Compares characters, because EXPECT_EQ on two plain pointers would compare addresses.
    EXPECT_STREQ(CompanyFolderName(c.alias), c.company);
    EXPECT_EQ(CadHostRegistryRoot(c.alias), c.root);
    EXPECT_EQ(CadHostAddInsKey(c.alias), c.addins);
    EXPECT_EQ(UsesShortHelpBookNames(c.alias), c.short_books);
    EXPECT_EQ(UsesHtmlApiHelp(c.alias), c.html_help);
  }
}

}  // namespace
