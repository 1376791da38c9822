#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/comctl/comctl.h"

TEST(CommonControlsInit, RefusesAMissingOrWronglySizedArgument) {
  EXPECT_FALSE(InitCommonControlsEx(nullptr));
  const INITCOMMONCONTROLSEX bad{sizeof(INITCOMMONCONTROLSEX) + 1, ICC_WIN95_CLASSES};
  EXPECT_FALSE(InitCommonControlsEx(&bad));
}

TEST(CommonControlsInit, RepeatedCallsSucceed) {
  const INITCOMMONCONTROLSEX all{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  EXPECT_TRUE(InitCommonControlsEx(&all));
  EXPECT_TRUE(InitCommonControlsEx(&all));
}

namespace {
// Read before main, once the libraries are loaded and before any test has asked for anything.
struct AtLoad {
  std::vector<std::wstring> missing;
  AtLoad() {
    for (const wchar_t* name : {L"Button", L"Edit", L"Static", L"ListBox", L"ComboBox", L"ScrollBar",
                                L"msctls_updown32", L"msctls_trackbar32", L"msctls_progress32",
                                L"tooltips_class32", L"ToolbarWindow32", L"SysTreeView32", L"SysListView32",
                                L"SysTabControl32", L"msctls_statusbar32", L"RichEdit20W"}) {
      WNDCLASSEXW wc;
      if (!GetClassInfoExW(nullptr, name, &wc)) missing.emplace_back(name);
    }
  }
};
const AtLoad g_at_load;
}  // namespace

// The predefined classes exist as soon as the library is loaded, before InitCommonControlsEx.
TEST(CommonControlsInit, ClassesAreRegisteredWhenTheLibraryLoads) {
  std::string names;
  for (const auto& n : g_at_load.missing) names += std::string(n.begin(), n.end()) + " ";
  EXPECT_TRUE(g_at_load.missing.empty()) << names;
}
