// The CAD-host launcher's branches by edition alias: the registry values it writes, the
// desktop entry it places (checked by desktop-file-validate), and the argv it starts.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "launch/startiva/startiva.h"
#include "launch/testing/child_process.h"
#include "platform/base/text.h"
#include "platform/registry/registry.h"

namespace fs = std::filesystem;

namespace {

const std::wstring kAddIns = L"SOFTWARE\\KADMILL\\AddInsStartup";
const std::wstring kGuid = L"{85914DF7-BA25-4A2A-808A-769E28ADDA94}";

struct Started {
  std::vector<std::string> argv;
  std::string folder;
};

class StartivaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = folders_.root();
    fs::create_directories(root_ / "inst" / "bin");
    fs::create_directories(root_ / "hosts" / "2025");
    std::ofstream(root_ / "hosts" / "2025" / "kdmill.exe") << "x";
    ctx_.module_folder = (root_ / "inst" / "bin").string();
    ctx_.addins_key = kAddIns;
    ctx_.addins_guid = kGuid;
    ctx_.host_root = L"SOFTWARE\\KADMILL";
    ctx_.product_name = L"Tarnwell 2026";
    ctx_.product_key = L"SOFTWARE\\UVEK\\PELTAR_Halvex 2026";
    ctx_.applications_folder = (root_ / "applications").string();
    ctx_.common_data_folder = (root_ / "common").string();
    ctx_.current_folder = (root_ / "cwd").string();
    fs::create_directories(ctx_.current_folder);
    ctx_.spawn = [this](const std::vector<std::string>& argv, const std::string& folder) {
      started_.push_back({argv, folder});
      return true;
    };
  }
  static void SetString(HKEY hive, const std::wstring& path, const std::wstring& name,
                        const std::wstring& value) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(hive, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(h, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * 2));
    RegCloseKey(h);
  }
  // The add-in value, or -1 when absent.
  static long AddInValue() {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, (kAddIns + L"\\" + kGuid).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
      return -1;
    DWORD v = 0, type = 0, size = sizeof v;
    const LSTATUS rc = RegQueryValueExW(h, L"", nullptr, &type, reinterpret_cast<BYTE*>(&v), &size);
    RegCloseKey(h);
    return rc == ERROR_SUCCESS && type == REG_DWORD ? static_cast<long>(v) : -1;
  }
  static bool KeyExists(HKEY hive, const std::wstring& path) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
  }
  launch_testing::PrivateFolders folders_;
  fs::path root_;
  startiva::Context ctx_;
  std::vector<Started> started_;
};

}  // namespace

TEST_F(StartivaTest, TheInstalledHostStartsForTheProductsOwnEdition) {
  // The newest installed host wins; its folder value ends in a separator.
  SetString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\KADMILL\\KADMILL 2025\\Setup", L"KADMILL Folder",
            platform::FromUtf8((root_ / "hosts" / "2025").string() + "/"));
  SetString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\KADMILL\\KADMILL 2023\\Setup", L"KADMILL Folder", L"/elsewhere/");
  ctx_.alias = 1002;
  EXPECT_EQ(startiva::Run(ctx_), 0);
  EXPECT_EQ(AddInValue(), 1);
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].argv, std::vector<std::string>{(root_ / "hosts" / "2025" / "kdmill.exe").string()});
  EXPECT_EQ(started_[0].folder, ctx_.module_folder);
  // Without the separator the program's name is glued to the folder's last name.
  SetString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\KADMILL\\KADMILL 2026\\Setup", L"KADMILL Folder", L"/opt/kadmill");
  started_.clear();
  EXPECT_EQ(startiva::Run(ctx_), 0);
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].argv, std::vector<std::string>{"/opt/kadmillkdmill.exe"});
}

// Run from the build tree (below /P/HALVEX/, any case), the editions that ship a host start the
// installed one instead of placing a desktop entry, and the General key is not made.
TEST_F(StartivaTest, TheBuildTreeStartsTheInstalledHost) {
  SetString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\KADMILL\\KADMILL 2024\\Setup", L"KADMILL Folder", L"/opt/k24/");
  const struct {
    const char* folder;
    bool build_tree;
  } cases[] = {{"/p/halvex/64/bin", true},   {"/P/HALVEX/bin", true}, {"/P/HALVEX", true},
               {"/p/halvexx/bin", false},    {"/q/HALVEX/bin", false}, {"/home/p/HALVEX/bin", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(startiva::InBuildTree(c.folder), c.build_tree) << c.folder;
  }
  ctx_.alias = 1150;
  ctx_.module_folder = "/p/halvex/64/bin";
  EXPECT_EQ(startiva::Run(ctx_), 0);
  EXPECT_EQ(AddInValue(), 2);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"SOFTWARE\\KADMILL\\General"));
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].argv, std::vector<std::string>{"/opt/k24/kdmill.exe"});
  EXPECT_EQ(started_[0].folder, "/p/halvex/64/bin");
}

TEST_F(StartivaTest, TheAliasTable) {
  struct Case {
    int alias;
    long addin;
    bool general;
  } cases[] = {{2500, 1, false}, {4000, 1, false}, {999, 1, false}, {1199, 2, true}};
  for (const auto& c : cases) {
    HKEY h = nullptr;
    RegOpenKeyExW(HKEY_CURRENT_USER, kAddIns.c_str(), 0, KEY_ALL_ACCESS, &h);
    if (h) {
      RegDeleteKeyExW(h, kGuid.c_str(), 0, 0);
      RegCloseKey(h);
    }
    started_.clear();
    ctx_.alias = c.alias;
    EXPECT_EQ(startiva::Run(ctx_), 0);
    EXPECT_EQ(AddInValue(), c.addin) << c.alias;
    EXPECT_EQ(KeyExists(HKEY_CURRENT_USER, L"SOFTWARE\\KADMILL\\General"), c.general) << c.alias;
    // No installed host in this registry: nothing starts.
    EXPECT_TRUE(started_.empty()) << c.alias;
  }
}

TEST_F(StartivaTest, TheShippedHostGetsAValidDesktopEntryAndNoStart) {
  ctx_.alias = 1150;
  // Without the shipped host, no entry.
  EXPECT_EQ(startiva::Run(ctx_), 0);
  const fs::path entry = root_ / "applications" / "Tarnwell 2026.desktop";
  EXPECT_FALSE(fs::exists(entry));
  fs::create_directories(root_ / "inst" / "KADMILL");
  std::ofstream(root_ / "inst" / "KADMILL" / "kdmill.exe") << "x";
  EXPECT_EQ(startiva::Run(ctx_), 0);
  EXPECT_EQ(AddInValue(), 2);
  EXPECT_TRUE(started_.empty());
  ASSERT_TRUE(fs::exists(entry));
  const std::string text = launch_testing::ReadText(entry);
  EXPECT_NE(text.find("Exec=\"" + (root_ / "inst" / "KADMILL" / "kdmill.exe").string() + "\"\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Icon=" + ctx_.module_folder + "/oxu.ico\n"), std::string::npos) << text;
  if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
  const auto check = launch_testing::RunProgram("/usr/bin/env", {"desktop-file-validate", entry.string()});
  EXPECT_EQ(check.code, 0) << check.out;
  // A host path with characters the entry must quote still validates.
  const std::string odd =
      startiva::DesktopEntry(L"Tarnwell 2026", "/opt/odd $dir/\"x\" 50%/kdmill.exe", "/i.ico");
  std::ofstream(root_ / "odd.desktop") << odd;
  EXPECT_EQ(
      launch_testing::RunProgram("/usr/bin/env", {"desktop-file-validate", (root_ / "odd.desktop").string()})
          .code,
      0)
      << odd;
}

TEST_F(StartivaTest, TheSecondHostStartsAPathOrACommandLine) {
  ctx_.alias = 3500;
  const std::string host = (root_ / "hosts" / "2025" / "kdmill.exe").string();
  std::ofstream(fs::path(ctx_.current_folder) / "zirpa.dat") << "r";
  // An argument that names a program: it starts in the current folder; no add-in value.
  ctx_.args = {host};
  startiva::Run(ctx_);
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].argv, std::vector<std::string>{host});
  EXPECT_EQ(started_[0].folder, ctx_.current_folder);
  EXPECT_EQ(AddInValue(), -1);
  // A text that names nothing is a command line: its words, the first found on the PATH.
  started_.clear();
  ctx_.args = {host + " \"a b\"  -c"};
  startiva::Run(ctx_);
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].argv, (std::vector<std::string>{host, "a b", "-c"}));
  started_.clear();
  ctx_.args = {"sh -c true"};
  startiva::Run(ctx_);
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].argv.size(), 3u);
  EXPECT_EQ(fs::path(started_[0].argv[0]).filename(), "sh");
  EXPECT_TRUE(fs::path(started_[0].argv[0]).is_absolute()) << started_[0].argv[0];
  started_.clear();
  // Without an argument: the product key's cadpath and text, both needed.
  ctx_.args.clear();
  SetString(HKEY_LOCAL_MACHINE, ctx_.product_key, L"cadpath", platform::FromUtf8(host));
  startiva::Run(ctx_);
  EXPECT_TRUE(started_.empty());
  const std::string text_folder = (root_ / "text").string();
  fs::create_directories(text_folder);
  SetString(HKEY_LOCAL_MACHINE, ctx_.product_key, L"text", platform::FromUtf8(text_folder));
  // The text folder lacks the registration file; the release's folder of the product holds it.
  SetString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HBX\\HBX Korvo Parametric\\A\\B", L"InstallDir",
            platform::FromUtf8((root_ / "HOSTS").string()));
  SetString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HBX\\HBX Korvo Parametric\\A\\B", L"Release", L"R7");
  SetString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HBX\\HBX Korvo Parametric\\C", L"InstallDir",
            platform::FromUtf8(root_.string()));
  SetString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HBX\\HBX Korvo Parametric\\C", L"Release", L"R9");
  EXPECT_EQ(startiva::ReleaseSuffix(platform::FromUtf8(host)), L"/R7") << "the first key depth first wins";
  const fs::path release = root_ / "common" / "Tarnwell 2026";
  fs::create_directories(root_ / "common");
  fs::create_directories(release.string() + "/R7");
  std::ofstream(release.string() + "/R7/zirpa.dat") << "r";
  startiva::Run(ctx_);
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].argv, std::vector<std::string>{host});
  EXPECT_EQ(started_[0].folder, release.string() + "/R7");
  // A folder of one character is a folder, not an absent value.
  started_.clear();
  fs::remove(release.string() + "/R7/zirpa.dat");
  SetString(HKEY_LOCAL_MACHINE, ctx_.product_key, L"text", L"/");
  startiva::Run(ctx_);
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].folder, "/");
}

TEST_F(StartivaTest, TheProgramStartsTheHostItself) {
  // The product's own edition, end to end: a host that records how it was started.
  const fs::path host_folder = root_ / "hosts" / "2026";
  fs::create_directories(host_folder);
  const fs::path record = root_ / "host-started.txt";
  std::ofstream(host_folder / "kdmill.exe")
      << "#!/bin/sh\necho \"$0|$#|$(pwd)\" > '" << record.string() << "'\n";
  fs::permissions(host_folder / "kdmill.exe", fs::perms::owner_all);
  SetString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\KADMILL\\KADMILL 2026\\Setup", L"KADMILL Folder",
            platform::FromUtf8(host_folder.string() + "/"));
  ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
  EXPECT_EQ(launch_testing::RunProgram(STARTIVA_PROGRAM, {}).code, 0);
  ASSERT_TRUE(launch_testing::WaitFor(
      [&] { return launch_testing::ReadText(record).find('\n') != std::string::npos; }));
  EXPECT_EQ(launch_testing::ReadText(record), (host_folder / "kdmill.exe").string() + "|0|" +
                                                  fs::path(STARTIVA_PROGRAM).parent_path().string() + "\n");
  EXPECT_EQ(AddInValue(), 1);
}

// --help does nothing else: the add-in stays off in the registry store. Any other words are the
// host argument and what follows it, which this edition does not use: it turns the add-in on.
TEST_F(StartivaTest, TheProgramAnswersHelpAndTakesAnyOtherWordsAsTheHostArgument) {
  const auto help = launch_testing::RunProgram(STARTIVA_PROGRAM, {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("Usage: Startiva", 0), 0u) << help.out;
  EXPECT_EQ(AddInValue(), -1);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kAddIns));
  for (const std::vector<std::string>& words : {std::vector<std::string>{"--bogus"}, {"a", "b"}}) {
    SCOPED_TRACE(words[0]);
    EXPECT_EQ(launch_testing::RunProgram(STARTIVA_PROGRAM, words).code, 0);
    EXPECT_EQ(AddInValue(), 1);
  }
}

// The program reports nothing of what it did (the add-in turned on, no CAD host there to start);
// a host that cannot be started is told on standard error alone and fails the run.
TEST_F(StartivaTest, TheProgramTellsOnlyWhatFailed) {
  const auto run = launch_testing::RunProgram(STARTIVA_PROGRAM, {}, true);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(AddInValue(), 1);
  SetString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\KADMILL\\KADMILL 2026\\Setup", L"KADMILL Folder",
            platform::FromUtf8((root_ / "no such folder").string() + "/"));
  const auto failed = launch_testing::RunProgram(STARTIVA_PROGRAM, {}, true);
  EXPECT_EQ(failed.code, 1);
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.err, "Startiva: cannot start " + (root_ / "no such folder" / "kdmill.exe").string() + "\n");
}

// What it did and what failed reach the caller; a host that cannot be started fails the run.
TEST_F(StartivaTest, FailuresAreToldAndFailTheRun) {
  std::vector<std::pair<bool, std::string>> said;
  ctx_.say = [&](bool failure, const std::string& line) { said.emplace_back(failure, line); };
  const std::string host = (root_ / "hosts" / "2025" / "kdmill.exe").string();
  struct Case {
    std::vector<std::string> args;
    bool spawns;
    int code;
    const char* line;
  } cases[] = {
      {{host}, true, 0, "started "},
      {{host}, false, 1, "cannot start "},
      {{"  "}, true, 1, "empty command line"},
  };
  ctx_.alias = 3500;
  for (const Case& c : cases) {
    said.clear();
    ctx_.args = c.args;
    ctx_.spawn = [&](const std::vector<std::string>&, const std::string&) { return c.spawns; };
    EXPECT_EQ(startiva::Run(ctx_), c.code) << c.line;
    ASSERT_FALSE(said.empty()) << c.line;
    EXPECT_EQ(said.back().first, c.code != 0) << said.back().second;
    EXPECT_NE(said.back().second.find(c.line), std::string::npos) << said.back().second;
  }
}
