// The look-up of the installed 1D product in seeded uninstall keys, and an export that opens
// only the archive it has just written.
#include "panels/engineering/cad_to_1d/export.h"

#include <stdlib.h>

#include <fstream>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"

namespace engineering::cad_to_1d {
namespace {

// Checks the look-up of the installed product and the rule for when an export is opened, using
// real files in a folder of each test's own. ProductLookup points the registry directory into that
// folder, and Seed writes the uninstall entries that the look-up then has to find. ExportOpen
// hands ExportAndOpen a scripted export step and an opener that only records paths, so no program
// is launched and opened_ shows what would have been opened.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cad1d-export-XXXXXX").string();
    // mkdtemp writes the real name over the X's in the buffer, so pattern is the folder's path
    // afterwards. If it fails, path_ stays empty.
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    // The error_code overload reports a failed removal here instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A failed ASSERT leaves only this helper, not the test that called it, so the test's own
// expectations still run.
void Seed(const std::wstring& key, const std::wstring& entry, const std::wstring& display) {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (key + L"\\" + entry).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &h, nullptr),
            ERROR_SUCCESS);
  // The size is in bytes and includes the terminating null, hence the plus one.
  ASSERT_EQ(RegSetValueExW(h, L"DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(display.c_str()),
                           static_cast<DWORD>((display.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  RegCloseKey(h);
}

class ProductLookup : public ::testing::Test {
 protected:
  void SetUp() override { setenv("TARNWELL_REGISTRY_DIR", (folder_.path() / "registry").c_str(), 1); }
  TempFolder folder_;
};

TEST_F(ProductLookup, FindsTheProductByItsDisplayName) {
  const std::wstring key = L"SOFTWARE\\Tests\\Uninstall-a";
  EXPECT_FALSE(IsMorvantInstalled(key));  // no key at all
  Seed(key, L"{1}", L"Some Viewer 3");
  EXPECT_FALSE(IsMorvantInstalled(key));
  Seed(key, L"{2}", L"Thornvale Morvant 2026");
  EXPECT_TRUE(IsMorvantInstalled(key));
}

TEST_F(ProductLookup, AThirtyTwoBitEntryCounts) {
  Seed(kUninstallKey32, L"Morvant", L"Thornvale Morvant 2025 (x86)");
  // The entry stands only under the 32-bit key, so this look-up must miss it while the combined
  // one finds it.
  EXPECT_FALSE(IsMorvantInstalled(kUninstallKey));
  EXPECT_TRUE(IsMorvantInstalledAnywhere());
}

class ExportOpen : public ::testing::Test {
 protected:
  FileOpener Recorder() {
    return [this](const std::filesystem::path& p) {
      opened_.push_back(p);
      return true;
    };
  }
  std::function<bool()> Writer(const std::filesystem::path& p, bool ok) {
    // Captures copies, because the step runs after Writer has returned and its parameters are
    // gone.
    return [p, ok] {
      if (ok) std::ofstream(p) << "archive";
      return ok;
    };
  }
  TempFolder folder_;
  std::vector<std::filesystem::path> opened_;
};

TEST_F(ExportOpen, OpensOnlyAFreshlyWrittenArchive) {
  const auto good = folder_.path() / "tee.cad2yk";
  EXPECT_EQ(ExportAndOpen(good, Writer(good, true), true, Recorder()), ExportOutcome::kOpened);
  EXPECT_EQ(opened_, std::vector<std::filesystem::path>{good});
  // Emptied so that the check at the end covers every later case at once.
  opened_.clear();

  // A failed export opens nothing, even where an older archive stands.
  EXPECT_EQ(ExportAndOpen(good, Writer(good, false), true, Recorder()), ExportOutcome::kFailed);
  // Another extension, or nothing written, opens nothing either.
  const auto other = folder_.path() / "tee.sh";
  EXPECT_EQ(ExportAndOpen(other, Writer(other, true), true, Recorder()), ExportOutcome::kFailed);
  const auto missing = folder_.path() / "none.cad2yk";
  EXPECT_EQ(ExportAndOpen(missing, [] { return true; }, true, Recorder()), ExportOutcome::kFailed);
  // Without the product the archive is written and left alone; a cancel does nothing.
  EXPECT_EQ(ExportAndOpen(good, Writer(good, true), false, Recorder()), ExportOutcome::kWritten);
  EXPECT_EQ(ExportAndOpen({}, Writer(good, true), true, Recorder()), ExportOutcome::kCancelled);
  EXPECT_TRUE(opened_.empty());
}

}  // namespace
}  // namespace engineering::cad_to_1d
