// libUnvexa.so loads by bare name and from an installation folder, in this
// process (found through the test's rpath) and in a probe process that has no
// rpath, so each way of finding it is exercised on its own.
#include "platform/units/units_plugin.h"

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/units/tests/run_process.h"

namespace {

namespace fs = std::filesystem;

const fs::path bin_dir = fs::path(TARNWELL_BINARY_DIR) / "bin";

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

class UnitsPluginProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("unvexa-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    // "libs" holds the platform's shared base libraries but not the plugin;
    // "install" holds the plugin as an installation would.
    fs::create_directories(root_ / "libs");
    fs::create_directories(root_ / "install" / "bin");
    for (const char* lib : {"libplatform_base.so", "libplatform_json.so"})
      fs::create_symlink(bin_dir / lib, root_ / "libs" / lib);
    fs::copy_file(bin_dir / "libUnvexa.so", root_ / "install" / "bin" / "libUnvexa.so");
  }
  void TearDown() override { fs::remove_all(root_); }

  test_process::Outcome Probe(const std::string& folder, const std::string& libraryPath) {
    return test_process::Run({(bin_dir / "units_plugin_probe").string(), folder},
                             {{"LD_LIBRARY_PATH", libraryPath}});
  }

  fs::path root_;
};

TEST(UnitsPlugin, LoadsInThisProcessAndMakesAWorkingConverter) {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
  // A sanitizer's dlopen interceptor becomes the caller, so this binary's run path is not searched
  // (the probe process below still loads by bare name through LD_LIBRARY_PATH).
  GTEST_SKIP() << "the run-path search is not seen through the sanitizer's dlopen";
#endif
  const auto load = znq_units::LoadUnitsConverterPlugin(L"", L"/opt/Tarnwell/res");
  ASSERT_TRUE(load.converter) << load.error;
  EXPECT_EQ(load.source, znq_units::PluginSource::bare_name);
  CZNQString text;
  long status = -1;
  ASSERT_EQ(load.converter->Format(znq_units::kind_temperature, 298.15, text, status), 0);
  EXPECT_EQ(text.str(), L"25.00 °C");
  // A second load reuses the loaded library and gives a converter of its own.
  const auto again = znq_units::LoadUnitsConverterPlugin(L"", nullptr);
  ASSERT_TRUE(again.converter);
  EXPECT_NE(again.converter.get(), load.converter.get());
}

TEST_F(UnitsPluginProbe, FindsThePluginByBareNameOnTheLibraryPath) {
  const auto out = Probe("", bin_dir.string());
  ASSERT_EQ(out.exitCode, 0) << out.out;
  EXPECT_EQ(FirstLine(out.out), "bare_name");
  EXPECT_NE(out.out.find("25.00 °C"), std::string::npos);
}

TEST_F(UnitsPluginProbe, FallsBackToTheInstallationFolder) {
  for (const std::string& folder :
       {(root_ / "install" / "bin").string(), (root_ / "install" / "bin").string() + "/",
        (root_ / "install" / "bin").string() + "\\"}) {
    const auto out = Probe(folder, (root_ / "libs").string());
    ASSERT_EQ(out.exitCode, 0) << out.out;
    EXPECT_EQ(FirstLine(out.out), "install_folder");
    EXPECT_NE(out.out.find("25.00 °C"), std::string::npos);
  }
}

TEST_F(UnitsPluginProbe, ReportsWhyWhenNeitherWayFindsIt) {
  const auto out = Probe((root_ / "nowhere").string(), (root_ / "libs").string());
  EXPECT_EQ(out.exitCode, 1);
  EXPECT_EQ(FirstLine(out.out), "none");
  EXPECT_NE(out.out.find("libUnvexa.so"), std::string::npos) << out.out;
}

}  // namespace
