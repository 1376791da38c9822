// The import of FMU files: records, catalogue entries and links from real archives; the checks
// and their messages; hostile archives that must touch nothing outside the private folder.
#include <stdlib.h>

#include "panels/fmu/fmu_model.h"
#include "panels/fmu/fmu_strings.h"
#include "panels/fmu/fmu_unpack.h"
#include "panels/fmu/tests/core/fmu_test_support.h"
#include "platform/base/text.h"
#include "platform/files/crash_testing.h"
#include "platform/files/work_folder.h"

namespace fmu_panel {
namespace {
using fmu_test::Description;
using fmu_test::TempDir;

const char kUnits[] =
    "<UnitDefinitions><Unit name=\"K\"/><Unit name=\"K\"><BaseUnit K=\"1\"/></Unit>"
    "<Unit name=\"m/s\"><BaseUnit m=\"1\" s=\"-1\"/></Unit><Unit name=\"degC\"><BaseUnit K=\"1\" offset=\"273.15\"/></Unit>"
    "</UnitDefinitions><TypeDefinitions><SimpleType name=\"Velocity\"><Real unit=\"m/s\"/></SimpleType></TypeDefinitions>";

const char kVariables[] =
    "<ScalarVariable name=\"T_in\" valueReference=\"1\" causality=\"input\" description=\"inlet\"><Real unit=\"K\" start=\"300\"/></ScalarVariable>\n"
    "<ScalarVariable name=\"v_in\" valueReference=\"4294967295\" causality=\"input\"><Real declaredType=\"Velocity\" start=\"1\"/></ScalarVariable>\n"
    "<ScalarVariable name=\"on\" valueReference=\"3\" causality=\"input\"><Boolean start=\"true\"/></ScalarVariable>\n"
    "<ScalarVariable name=\"T_out\" valueReference=\"10\" causality=\"output\"><Real unit=\"degC\"/></ScalarVariable>\n"
    "<ScalarVariable name=\"flag\" valueReference=\"11\" causality=\"output\"><Boolean/></ScalarVariable>\n"
    "<ScalarVariable name=\"k\" valueReference=\"20\" causality=\"parameter\"><Real start=\"2\"/></ScalarVariable>\n"
    "<ScalarVariable name=\"n\" valueReference=\"21\" causality=\"parameter\"><Integer start=\"2\"/></ScalarVariable>\n";

struct Fixture : ::testing::Test {
  TempDir dir;
  FmuPanelModel model;
  std::vector<int> messages;
  void SetUp() override {
    model.showMessage = [this](int id) { messages.push_back(id); };
  }
  std::wstring Import(const std::string& description, bool addLinks = true) {
    const auto file = dir.path / "Pump.fmu";
    fmu_test::WriteFmu(file, description);
    return ImportFmu(model, file.wstring(), addLinks, nullptr);
  }
};

TEST_F(Fixture, RecordsCataloguesAndLinks) {
  const std::wstring link = Import(Description(kVariables, kUnits));
  ASSERT_EQ(link, L"fmu:Pump");
  EXPECT_TRUE(messages.empty());
  const ImportedFmu& record = *model.importedFmus.get<by_key>().find(link);
  EXPECT_EQ(record.binaryName, L"pump.dll");
  EXPECT_EQ(record.guid, L"{1}");
  ASSERT_EQ(record.targets.size(), 3u);
  ASSERT_EQ(record.sources.size(), 2u);
  ASSERT_EQ(record.others.size(), 1u) << "a non-Real parameter is dropped";
  // The unit of the second definition of "K" (the first has no base unit).
  EXPECT_EQ(record.targets[0].baseUnit.exponents[4], 1);
  // The unit of a declared type.
  EXPECT_EQ(record.targets[1].baseUnit.exponents[1], 1);
  EXPECT_EQ(record.targets[1].baseUnit.exponents[2], -1);
  EXPECT_EQ(record.sources[0].baseUnit.offset, 273.15);
  EXPECT_EQ(GetVariableKey(link, record.targets[1].valueReference), L"fmu:Pump/-1");
  EXPECT_EQ(GetVariableDisplayText(record, record.targets[0]), L"T_in [Pump, inlet]");
  EXPECT_EQ(GetVariableDisplayText(record, record.sources[0]), L"T_out [Pump]");
  // Numbers from 2, in document order.
  EXPECT_EQ(model.targetVariables.get<by_key>().find(L"fmu:Pump/1")->id, 2);
  EXPECT_EQ(model.sourceVariables.get<by_key>().find(L"fmu:Pump/10")->id, 5);
  ASSERT_EQ(model.links.size(), 3u);
  EXPECT_TRUE(model.links.HasTarget(L"fmu:Pump/-1"));
  // A second import of the same link name changes nothing.
  model.links.SetLink(L"fmu:Pump/1", L"goal:x");
  EXPECT_EQ(Import(Description(kVariables, kUnits)), L"fmu:Pump");
  EXPECT_EQ(model.importedFmus.size(), 1u);
  EXPECT_EQ(model.links.Find(L"fmu:Pump/1")->source, L"goal:x");
}

// A file below folders named with non-ASCII letters, itself so named, imports like any other.
TEST_F(Fixture, NonAsciiPathsImport) {
  const std::filesystem::path folder = dir.path / "\xC3\x9C" / "\xE6\xB8\xA9\xE5\xBA\xA6";  // "Ü", "温度"
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "Pumpe \xC3\x9C.fmu";
  fmu_test::WriteFmu(file, Description(kVariables, kUnits));
  const std::wstring link = ImportFmu(model, platform::WidePath(file), true, nullptr);
  EXPECT_EQ(link, L"fmu:Pump");
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(model.importedFmus.size(), 1u);
}

TEST_F(Fixture, ChecksAndTheirMessages) {
  const struct {
    std::string description;
    int message;
  } cases[] = {
      {Description(kVariables, "", "1.0"), kTextNotFmi2},
      {Description(kVariables, "", ""), kTextNotFmi2},
      {"<fmiModelDescription fmiVersion=\"2.0\"><ModelVariables/></fmiModelDescription>", kTextNoCoSimulation},
      {"not xml at all", kTextNoCoSimulation},
      {Description(""), kTextNoVariables},
      // A description cut short in its variables is not taken as a shorter list.
      {Description(kVariables).substr(0, Description(kVariables).find("<ScalarVariable name=\"T_out\"")), kTextNoVariables},
  };
  for (const auto& c : cases) {
    messages.clear();
    EXPECT_EQ(Import(c.description), L"") << c.description;
    EXPECT_EQ(messages, std::vector<int>{c.message}) << c.description;
    EXPECT_TRUE(model.importedFmus.empty());
    EXPECT_EQ(model.links.size(), 0u);
  }
  // A version of 2.0.1 passes; a description without fmiVersion reads as 2.0.
  messages.clear();
  EXPECT_EQ(Import(Description(kVariables, "", "2.0.1")), L"fmu:Pump");
}

TEST_F(Fixture, OnlyParametersIsImportedWithoutEntries) {
  const std::wstring link = Import(Description(
      "<ScalarVariable name=\"k\" valueReference=\"1\" causality=\"parameter\"><Real start=\"1\"/></ScalarVariable>"
      "<ScalarVariable name=\"l\" valueReference=\"2\" causality=\"local\"><Real/></ScalarVariable>"));
  EXPECT_EQ(link, L"fmu:Pump");
  EXPECT_TRUE(model.targetVariables.empty() && model.sourceVariables.empty());
  EXPECT_EQ(model.importedFmus.get<by_key>().find(link)->others.size(), 2u);
}

// The Unix mode of an entry: permission bits alone (as many packers store them) or a regular
// file or folder unpack; links, FIFOs, devices and sockets are refused.
TEST(FmuUnpack, EntryModes) {
  TempDir dir;
  const struct {
    std::uint32_t mode;
    bool unpacked;
  } cases[] = {{0600, true},     {0644, true},     {0100644, true},  {0, true},       {0120777, false},
               {0010644, false}, {0020644, false}, {0060644, false}, {0140644, false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const auto file = dir.path / ("mode" + std::to_string(n) + ".fmu");
    fmu_test::WriteRawZip(file, {{"modelDescription.xml", "<a/>", false, c.mode},
                                 {"resources/data.txt", "d", false, c.mode}});
    const auto folder = dir.path / ("unpack" + std::to_string(n++));
    std::filesystem::create_directories(folder);
    std::string error;
    EXPECT_EQ(UnpackFmu(file, folder, error), c.unpacked) << error;
    if (c.unpacked) {
      EXPECT_EQ(fmu_test::ReadFile(folder / "resources" / "data.txt"), "d");
    } else {
      EXPECT_NE(error.find("link or special file"), std::string::npos) << error;
    }
  }
}

// An FMU whose entries carry permission bits alone imports.
TEST_F(Fixture, PermissionOnlyEntriesImport) {
  const auto file = dir.path / "Pump.fmu";
  fmu_test::WriteRawZip(file, {{"modelDescription.xml", Description(kVariables, kUnits), false, 0600}});
  EXPECT_EQ(ImportFmu(model, platform::WidePath(file), true, nullptr), L"fmu:Pump");
  EXPECT_TRUE(messages.empty());
}

// An import works in a folder of its own below the temporary folder, gone when it ends; one that
// a kill left is removed by the next import, while a live run's folder stays.
TEST_F(Fixture, AKilledImportsFolderGoesWithTheNextImport) {
  const std::filesystem::path tmp = dir.path / "tmp";
  std::filesystem::create_directories(tmp);
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  const auto file = dir.path / "Pump.fmu";
  fmu_test::WriteFmu(file, Description(kVariables, kUnits));
  const int status = platform::files::RunInChildStoppedAt(
      "fmu_import_unpacked", [&] { ImportFmu(model, platform::WidePath(file), true, nullptr); });
  EXPECT_TRUE(platform::files::StoppedAtCrashPoint(status)) << status;
  std::size_t left = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tmp)) ++left;
  EXPECT_EQ(left, 1u) << "the killed import's folder";
  const auto live = platform::files::WorkFolder::Make(kImportFolderPrefix);
  ASSERT_TRUE(live);
  EXPECT_EQ(ImportFmu(model, platform::WidePath(file), true, nullptr), L"fmu:Pump");
  std::vector<std::filesystem::path> now;
  for (const auto& e : std::filesystem::directory_iterator(tmp)) now.push_back(e.path());
  EXPECT_EQ(now, std::vector<std::filesystem::path>{live->path()}) << "only the live folder stays";
  if (old) ::setenv("TMPDIR", saved.c_str(), 1); else ::unsetenv("TMPDIR");
}

// Each hostile archive is refused and leaves the temporary folder's neighbours as they were.
TEST(FmuUnpack, HostileArchivesTouchNothingOutside) {
  TempDir dir;
  const auto sandbox = dir.path / "tmp";
  std::filesystem::create_directories(sandbox);
  fmu_test::WriteFile(dir.path / "keep.txt", "keep");
  fmu_test::WriteFile(sandbox / "keep.txt", "keep");
  std::filesystem::create_directories(dir.path / "outside");
  const std::vector<std::vector<fmu_test::RawEntry>> archives = {
      {{"modelDescription.xml", "<a/>"}, {"../evil.txt", "x"}},
      {{"../../evil.txt", "x"}},
      {{"resources/../../evil.txt", "x"}},
      {{"/tmp/evil-absolute.txt", "x"}},
      {{"resources\\..\\..\\evil.txt", "x"}},
      {{"link", (dir.path / "outside").string(), true}, {"link/evil.txt", "x"}},
      {{"a/link", "/etc/passwd", true}},
      {{"a", "1"}, {"a/b", "2"}},
  };
  for (std::size_t i = 0; i < archives.size(); ++i) {
    const auto file = dir.path / ("hostile" + std::to_string(i) + ".fmu");
    fmu_test::WriteRawZip(file, archives[i]);
    const auto folder = sandbox / ("unpack" + std::to_string(i));
    std::filesystem::create_directories(folder);
    std::string error;
    EXPECT_FALSE(UnpackFmu(file, folder, error)) << i;
    EXPECT_FALSE(error.empty()) << i;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path / "evil.txt"));
  EXPECT_FALSE(std::filesystem::exists(sandbox / "evil.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir.path / "outside" / "evil.txt"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/evil-absolute.txt"));
  EXPECT_EQ(fmu_test::ReadFile(dir.path / "keep.txt"), "keep");
  // A well-formed archive unpacks.
  const auto good = dir.path / "good.fmu";
  fmu_test::WriteFmu(good, "<a/>", {{"resources/sub/data.txt", "data"}});
  const auto folder = sandbox / "good";
  std::filesystem::create_directories(folder);
  std::string error;
  ASSERT_TRUE(UnpackFmu(good, folder, error)) << error;
  EXPECT_EQ(fmu_test::ReadFile(folder / "resources/sub/data.txt"), "data");
}

// File names whose stem is "." or ".." never name the temporary folder or its parent.
TEST(FmuImport, DotNamesRemoveNothingButTheirOwnFolder) {
  TempDir dir;
  const auto sandbox = dir.path / "tmp";
  std::filesystem::create_directories(sandbox);
  fmu_test::WriteFile(dir.path / "keep.txt", "keep");
  fmu_test::WriteFile(sandbox / "keep.txt", "keep");
  const char* previous = std::getenv("TMPDIR");
  const std::string saved = previous ? previous : "";
  ::setenv("TMPDIR", sandbox.c_str(), 1);
  for (const char* name : {"..fmu", "...fmu", ".fmu", "Pump.fmu"}) {
    const auto file = dir.path / name;
    fmu_test::WriteFmu(file, Description(kVariables));
    FmuPanelModel model;
    ImportFmu(model, file.wstring(), true, nullptr);
    EXPECT_EQ(fmu_test::ReadFile(sandbox / "keep.txt"), "keep") << name;
    EXPECT_EQ(fmu_test::ReadFile(dir.path / "keep.txt"), "keep") << name;
  }
  // Nothing is left behind in the temporary folder.
  std::size_t left = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(sandbox)) ++left;
  EXPECT_EQ(left, 1u);
  if (previous)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

}  // namespace
}  // namespace fmu_panel
