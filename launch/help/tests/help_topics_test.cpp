// The help-topic table: its size and order, and the records whose names or ids repeat.
#include "launch/help/help_topics.h"

#include <cstring>
#include <map>
#include <string>

#include <gtest/gtest.h>

// Pins the help-topic table by position and by name: its record count, its first and last records,
// and what FindHelpTopic gives for repeated, spaced and unnumbered names. Both tests only read the
// table, so their order does not matter.
TEST(HelpTopics, TheTableInOrder) {
  static_assert(kHelpTopicCount == 242);
  EXPECT_STREQ(kHelpTopics[0].name, "hlp_clone_project");
  EXPECT_EQ(kHelpTopics[0].id, 88);
  EXPECT_STREQ(kHelpTopics[kHelpTopicCount - 1].name, "manual title");
  EXPECT_EQ(kHelpTopics[kHelpTopicCount - 1].id, -1);
  // The record numbered 19005 sits between these two.
  for (std::size_t i = 0; i + 2 < kHelpTopicCount; ++i)
    if (std::strcmp(kHelpTopics[i].name, "hlp_access_to_support") == 0) {
      EXPECT_EQ(kHelpTopics[i + 1].id, 19005);
      EXPECT_STREQ(kHelpTopics[i + 2].name, "hlp_screen_capture");
    }
}

TEST(HelpTopics, RepeatsSharedIdsAndTopicsWithoutNumber) {
  // Counts exact names; one missing from the table reads as 0 and fails its check.
  std::map<std::string, int> count;
  for (const HelpTopic& t : kHelpTopics) ++count[t.name];
  for (const char* twice : {"hlp_gs_init_cond", "hlp_parametric_study", "hlp_create_lids", "hlp_record_video",
                            "hlp_export_results", "hlp_add_from_components"})
    EXPECT_EQ(count[twice], 2) << twice;
  EXPECT_EQ(count["manual title"], 3);
  EXPECT_EQ(FindHelpTopic("hlp_gs_zenith_dir")->id, 9680);
  EXPECT_EQ(FindHelpTopic("hlp_gs_azimuth_dir")->id, 9680);
  // The leading space belongs to the stored name, so the lookup without it finds nothing.
  ASSERT_NE(FindHelpTopic(" hlp_plot_min_max_callout"), nullptr);
  EXPECT_EQ(FindHelpTopic(" hlp_plot_min_max_callout")->id, 17000);
  EXPECT_EQ(FindHelpTopic("hlp_plot_min_max_callout"), nullptr);
  // The table's last record has this name with id -1, so 0 shows that the lookup settles on
  // another of the three.
  EXPECT_EQ(FindHelpTopic("manual title")->id, 0);
  // An id of -1 means present without a number; an absent topic gives null instead.
  for (const char* unnumbered : {"hlp_igbt", "hlp_gs_orbit_preview"})
    EXPECT_EQ(FindHelpTopic(unnumbered)->id, -1);
  // The last four records have no number.
  for (std::size_t i = kHelpTopicCount - 4; i < kHelpTopicCount; ++i) EXPECT_EQ(kHelpTopics[i].id, -1);
}
