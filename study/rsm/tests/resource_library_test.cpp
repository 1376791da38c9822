// The resource text library: loaded only from the installation folder, texts by id, nested scopes.
#include "study/rsm/resource_library.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "study/rsm/rsm_strings.h"
#include "study/rsm/tests/test_support.h"
#include "study/rsm/view_runner.h"

namespace fs = std::filesystem;

TEST(ResourceLibrary, LoadsOnlyFromTheInstallationFolder) {
  const fs::path installed = fs::path(rsm::InstallationFolder()) / "libZNQ_UI_res.so";
  ASSERT_TRUE(fs::exists(installed));
  // A copy elsewhere is never loaded, not even by its bare name.
  rsm_test::ScratchDir other;
  fs::copy_file(installed, other.path / "libZNQ_UI_res.so");
  SetResourceLibraryPath((other.path / "libZNQ_UI_res.so").wstring());
  EXPECT_FALSE(EnterResourceScope());
  EXPECT_EQ(LoadResourceText(rsm_strings::kCharacterisationDone), L"");
  SetResourceLibraryPath((fs::path("/nonexistent") / "libZNQ_UI_res.so").wstring());
  EXPECT_EQ(LoadResourceText(rsm_strings::kCharacterisationDone), L"");

  SetResourceLibraryPath(installed.wstring());
  EXPECT_FALSE(LoadResourceText(rsm_strings::kCharacterisationDone).empty());
  EXPECT_EQ(LoadResourceText(rsm_strings::kCharacterisationDone),
            RsmString(rsm_strings::kCharacterisationDone));
  EXPECT_EQ(LoadResourceText(1), L"");
  ASSERT_TRUE(EnterResourceScope());
  ASSERT_TRUE(EnterResourceScope());
  EXPECT_EQ(ResourceScopeDepth(), 2);
  LeaveResourceScope();
  EXPECT_EQ(ResourceScopeDepth(), 1);
  FreeResourceLibrary();
  EXPECT_EQ(ResourceScopeDepth(), 0);
  SetResourceLibraryPath(L"");
  EXPECT_FALSE(RsmString(rsm_strings::kViewerFailed).empty());  // the module's own wording
}
