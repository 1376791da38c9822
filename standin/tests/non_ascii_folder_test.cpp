// A document in a folder whose name is not ASCII opens, copies its project and solves there:
// paths pass between wide text and the file system as UTF-8 whatever the process locale.
#include <gtest/gtest.h>

#include "platform/base/guid.h"
#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "standin/solver/safe_files.h"
#include "standin/tests/test_env.h"

namespace standin_test {
namespace {

TEST(NonAsciiFolder, DocumentOpensCopiesAndSolvesThere) {
  const std::wstring wide_dir = platform::WidePath(NewTempDir("umlaut")) + L"/W\u00e4rme \u00dc";
  const fs::path dir = platform::PathFromWide(wide_dir);
  ASSERT_TRUE(fs::create_directories(dir));
  ASSERT_TRUE(standin::WriteFileAtomic(dir / "standin.json", platform::DumpJson(ExampleDocument(), 2)));

  platform::runtime::Executor executor;
  standin::CoreOptions options;
  options.runtime_dir = dir / "runtime";
  standin::StandinCore core(options, executor);
  std::string error;
  const auto doc = core.OpenDocument(dir, error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(doc->GetPath(), wide_dir);

  // A project copied into a folder given as wide text lands in that very folder.
  const std::wstring copy_dir = wide_dir + L"/J\u00fcrgen \U0001F321";
  ASSERT_TRUE(doc->CopyProject(copy_dir));
  EXPECT_TRUE(fs::is_directory(platform::PathFromWide(copy_dir)));

  const auto rc = doc->HostProject()->GetSetup()->PrepareRunConfiguration(L"", 0, 1, true, L"", false);
  ASSERT_EQ(rc.status, 0);
  EXPECT_EQ(rc.path.rfind(wide_dir, 0), 0u) << platform::ToUtf8(rc.path);
  const auto guid = platform::GuidFromString(rc.identity);
  ASSERT_TRUE(guid);
  const auto calc = core.CreateCalculation(platform::PathFromWide(rc.path), *guid);
  ASSERT_TRUE(calc);
  ASSERT_TRUE(calc->Start());
  ASSERT_TRUE(executor.pump_until([&] { return calc->finished(); }, std::chrono::seconds(30)));
  EXPECT_EQ(calc->outcome(), platform::core::Outcome::kSolved);
  std::string results;
  EXPECT_TRUE(standin::ReadWholeFile(calc->folder() / "project_results.xml", results));
  EXPECT_FALSE(results.empty());
}

}  // namespace
}  // namespace standin_test
