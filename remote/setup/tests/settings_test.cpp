// The dispatcher settings: each setting's check and conversion, loading and saving through
// the registry store, the cluster checks, and the dialog's grid behaviour.
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "wire/settings.h"
#include "remote/dispatcher/slurm_tool.h"
#include "wire/tests/dispatcher_fixture.h"
#include "remote/setup/registry_access.h"
#include "remote/setup/settings.h"
#include "remote/setup/setup_dialog.h"
#include "remote/setup/strings.h"
#include "remote/setup/tests/setup_fixture.h"

using namespace remsetta;
using remsetta_test::FreePort;
using remsetta_test::Identity;
using remsetta_test::kProductKey;
using remsetta_test::Read;
using remsetta_test::SetupFolders;

namespace {

// The values index parameter_set::at. In the dialog's grid each setting sits one row lower,
// because row 0 is the header: kPort is 1 here and grid row 2, kRunMode is 4 here and grid row 5.
enum Row { kTempDir, kPort, kTempClean, kMaxCores, kRunMode, kTotalCores, kHeadNode, kUser, kSolver, kJob };

// Needs a live SetupFolders, whose constructor points the registry store at a private folder. A
// failed ASSERT_TRUE returns from this helper only, so the calling test is marked failed but runs
// on.
void Write(const std::wstring& name, const std::wstring& value) {
  ASSERT_TRUE(write_registry_string(create_registry_key(kProductKey), name, value));
}

}  // namespace

// The two readers differ in strictness. wtoi skips leading blanks, stops at the first character
// that is no digit, gives 0 when there is no number and clamps a number that is too large.
// parse_whole_number wants the whole text to be one number that fits, so "8080x" is 8080 to the
// first and nothing to the second. It lets a sign through, so -7 has to be refused by a range
// check elsewhere.
TEST(SetupSettings, WholeNumbersAndTheKeyRule) {
  // The leading number a check reads, and the port the dispatcher would take from the text.
  struct Case {
    std::wstring text;
    int value;
    std::optional<int> port;
  } cases[] = {{L"30951", 30951, 30951},
               {L"  +12", 12, std::nullopt},
               {L"+12", 12, 12},
               {L"-7", -7, -7},
               {L"8080x", 8080, std::nullopt},
               {L"abc", 0, std::nullopt},
               {L"", 0, std::nullopt},
               {L"99999999999", 2147483647, std::nullopt}};
  for (const auto& c : cases) {
    EXPECT_EQ(wtoi(c.text), c.value) << platform::ToUtf8(c.text);
    EXPECT_EQ(dispatcher_settings::parse_whole_number(c.text), c.port) << platform::ToUtf8(c.text);
  }
  // Of these three aliases only 1002 leads to the product's own key; 999 and 1100, on either side
  // of it, fall back to the dispatcher's key.
  EXPECT_EQ(settings_key_path(1002, kProductKey), kProductKey);
  EXPECT_EQ(settings_key_path(999, kProductKey), kDispatcherKeyPath);
  EXPECT_EQ(settings_key_path(1100, kProductKey), kDispatcherKeyPath);
}

TEST(SetupRegistry, StringValuesReadWhateverTheirForm) {
  SetupFolders folders;
  const registry_key key = create_registry_key(kProductKey);
  ASSERT_TRUE(key.handle());
  // Writes raw bytes so that a case can choose the type and leave out the terminator. Sizes are in
  // bytes at two per character: "z" with its terminator is 4, and an empty text is the 2 bytes of
  // the terminator alone.
  auto put = [&](const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
    ASSERT_EQ(RegSetValueExW(key.handle(), name, 0, type, static_cast<const BYTE*>(data), bytes),
              ERROR_SUCCESS);
  };
  // Long enough that a reader with a fixed buffer of 256 characters would cut it or fail.
  const std::wstring long_text(300, L'x');
  ASSERT_TRUE(write_registry_string(key, L"long", long_text));
  put(L"bare", REG_SZ, L"abc", 6);  // written without its terminator
  put(L"one", REG_SZ, L"z", 4);
  put(L"empty", REG_SZ, L"", 2);
  const DWORD number = 0x00410042;  // two characters' worth of bytes
  put(L"number", REG_DWORD, &number, 4);
  struct Case {
    const wchar_t* name;
    bool read;
    std::wstring text;
  } cases[] = {{L"long", true, long_text},
               {L"bare", true, L"abc"},
               {L"one", true, L"z"},
               {L"empty", true, L""},
               {L"missing", false, L""}};
  for (const auto& c : cases) {
    // Starts filled so that the "missing" case proves something: a failed read must also empty the
    // caller's text, not leave the old content in it.
    std::wstring text = L"stale";
    EXPECT_EQ(read_registry_string(key, c.name, text), c.read) << platform::ToUtf8(c.name);
    EXPECT_EQ(text, c.text) << platform::ToUtf8(c.name);
  }
  std::wstring text;
  EXPECT_TRUE(read_registry_string(key, L"number", text)) << "another type is not refused";
  EXPECT_FALSE(text.empty());
  // Copies share the handle; the key closes when the last goes.
  registry_key copy = key;
  EXPECT_EQ(copy.handle(), key.handle());
  // One count for key and one for copy; a second owner made from the raw handle would leave this
  // at 1 and close the key twice.
  EXPECT_EQ(key.owner.use_count(), 2);
}

// All cases run on one parameter_set, so their order matters: run mode 3 is in effect when the
// total cores are checked, and the last case leaves run mode 0 for the display checks at the end.
TEST(SetupSettings, EachSettingsCheckAndConversion) {
  SetupFolders folders;
  // The solver and its ".bak" neighbour both exist, so the refusal of the second with message 155
  // comes from its name and not from a missing file.
  const std::string solver = (folders.root() / "OXUSOLVER.EXE").string();
  std::ofstream(solver) << "x";
  std::ofstream(solver + ".bak") << "x";
  // FreePort has already released the port, so it is bound again here and kept listening until the
  // end of the test. That makes the number valid in form and range but taken, which is message 151
  // and not 144.
  const int held_port = FreePort();
  const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(held_port));
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ::listen(holder, 1);
  const std::wstring threads = std::to_wstring(machine_threads());
  const std::wstring results = platform::FromUtf8((folders.root() / "results").string());
  // No dispatcher answers on the port as loaded: the results folder is checked here.
  Write(L"PortForStandAloneSolver", std::to_wstring(FreePort()));

  // An empty stored means the resulting value is not compared. The folder cases show the clean-up
  // before the check: blanks and quotes around the results path are dropped and the bare path is
  // stored, while a quoted nothing becomes empty and is refused with 146. A port gets no such
  // clean-up, so a leading blank alone is enough for message 144. The value 1024 is itself
  // refused.
  struct Case {
    Row row;
    std::wstring typed;
    bool taken;
    int message;  // 0: none
    std::wstring stored;
  } cases[] = {
      {kPort, L"1024", false, 144, L""},
      {kPort, L"65536", false, 144, L""},
      {kPort, L"8080x", false, 144, L""},
      {kPort, L" " + std::to_wstring(FreePort()), false, 144, L""},
      {kPort, L"", false, 144, L""},
      {kPort, std::to_wstring(held_port), false, 151, L""},
      {kPort, std::to_wstring(FreePort()), true, 0, L""},
      {kMaxCores, L"0", false, 147, L""},
      {kMaxCores, L"4", true, 0, L"4"},
      {kTempDir, L"  \"" + results + L"\" ", true, 0, results},
      {kTempDir, L" \"\" ", false, 146, L""},
      {kTempDir, results + L"/missing", false, 146, L""},
      {kRunMode, load_string(136), true, 0, L"3"},
      {kTotalCores, L"3", false, 148, L""},
      {kTotalCores, L"4", true, 0, L"4"},
      {kRunMode, load_string(137), true, 0, L"4"},
      {kSolver, platform::FromUtf8(solver + ".bak"), false, 155, L""},
      {kSolver, L" " + platform::FromUtf8(solver) + L" ", true, 0, platform::FromUtf8(solver)},
      {kTempClean, load_string(159), true, 0, L"1"},
      {kTempClean, load_string(158), true, 0, L"0"},
      {kRunMode, load_string(135), true, 0, L"0"},
  };
  // Built after the port is written, because the set reads the registry when it is constructed.
  parameter_set set(kProductKey, L"Tarnwell 2026_0");
  for (const auto& c : cases) {
    folders.messages.clear();
    parameter& p = set.at(c.row);
    const std::wstring before = p.value();
    EXPECT_EQ(p.set_text(nullptr, c.typed), c.taken) << platform::ToUtf8(c.typed);
    if (c.message) {
      ASSERT_EQ(folders.messages.size(), 1u) << platform::ToUtf8(c.typed);
      // Messages 147 and 148 have a place for the machine's thread count; the other texts are
      // compared as they are.
      const std::wstring expected =
          c.message == 147 || c.message == 148 ? format_string(c.message, threads) : load_string(c.message);
      EXPECT_EQ(folders.messages[0], expected);
      EXPECT_EQ(folders.captions[0], load_string(kTitleString));
      EXPECT_EQ(p.value(), before) << "a refused value leaves the setting as it was";
    } else {
      // The streamed part is evaluated only when the expectation fails, so messages[0] is not
      // touched while the list is empty.
      EXPECT_TRUE(folders.messages.empty()) << platform::ToUtf8(folders.messages[0]);
      if (!c.stored.empty()) {
        EXPECT_EQ(p.value(), c.stored);
      }
    }
  }
  EXPECT_EQ(set.at(kRunMode).display_text(), load_string(135));
  EXPECT_EQ(set.at(kRunMode).to_display(L"3"), load_string(136));
  // Stored values outside the known ones still display as a valid choice: run mode 7 shows the
  // text of mode 0, and a clean-up value of 2 shows the same text as 1.
  EXPECT_EQ(set.at(kRunMode).to_display(L"7"), load_string(135));
  EXPECT_EQ(set.at(kTempClean).to_display(L"2"), load_string(159));
  ::close(holder);
}

// Shows who decides about a folder. When the dispatcher accepts the service connection its answer
// counts, even against a folder this user could write; otherwise the setup tests the folder with
// this user's own rights.
TEST(SetupSettings, TheResultsFolderIsJudgedByTheDispatcherThatRunsHere) {
  SetupFolders folders;
  // A dispatcher serving its own results folder, one that refuses this program's service
  // connection, and a port where none listens.
  dispatcher_test::temp_folder served, other;
  std::filesystem::create_directory(served.path / "remsetta-served-sub");
  dispatcher_test::dispatcher_process running(served.path);
  // The different secret gives a dispatcher that listens but turns the setup away, so the fallback
  // is tested apart from the case of a port with no listener.
  dispatcher_test::dispatcher_process refusing(other.path, {{"service_client_secret", "not-this-one"}});
  ASSERT_GT(running.port(), 0);
  ASSERT_GT(refusing.port(), 0);
  const int nobody = FreePort();
  const std::wstring outside = platform::FromUtf8((folders.root() / "results").string());
  const std::wstring below = platform::FromUtf8((served.path / "remsetta-served-sub").string());
  struct Case {
    int port;
    std::wstring typed;
    bool taken;
  } cases[] = {
      // The dispatcher takes folders as it sees them: below its results folder, also relative
      // to it; one this user may write elsewhere is not one it serves.
      {running.port(), below, true},
      {running.port(), L"remsetta-served-sub", true},
      {running.port(), outside, false},
      // Without a service connection the folder must be one this user may read and write.
      {refusing.port(), outside, true},
      {refusing.port(), L"remsetta-served-sub", false},
      {nobody, outside, true},
      {nobody, outside + L"/missing", false},
  };
  for (const auto& c : cases) {
    // The port as loaded names the dispatcher that is asked.
    Write(L"PortForStandAloneSolver", std::to_wstring(c.port));
    parameter_set set(kProductKey, L"Tarnwell 2026_0");
    folders.messages.clear();
    EXPECT_EQ(set.at(kTempDir).set_text(nullptr, c.typed), c.taken)
        << c.port << " " << platform::ToUtf8(c.typed);
    if (c.taken) {
      EXPECT_TRUE(folders.messages.empty());
      // The text is kept as typed: a relative name the dispatcher accepted stays relative and is
      // not expanded to the full path.
      EXPECT_EQ(set.at(kTempDir).value(), c.typed);
    } else {
      ASSERT_EQ(folders.messages.size(), 1u);
      EXPECT_EQ(folders.messages[0], load_string(146));
    }
  }
}

// The blocks share one registry store and build on each other: the 3 saved in the first is loaded
// in the second and must still be there at the end of the last.
TEST(SetupSettings, LoadingSavingAndWhatIsWritten) {
  SetupFolders folders;
  {
    // Nothing in the registry: every setting at its default; OK at once writes nothing.
    parameter_set set(kProductKey, L"Tarnwell 2026_0");
    EXPECT_EQ(set.at(kPort).value(), L"30951");
    EXPECT_EQ(set.at(kRunMode).value(), L"0");
    EXPECT_EQ(set.at(kMaxCores).value(), std::to_wstring(machine_threads()));
    // Saving with nothing changed counts as success, although it writes no value.
    ASSERT_TRUE(set.save_parameters(nullptr));
    EXPECT_EQ(Read(L"PortForStandAloneSolver"), L"");
    ASSERT_TRUE(set.at(kMaxCores).set_text(nullptr, L"3"));
    ASSERT_TRUE(set.save_parameters(nullptr));
    EXPECT_EQ(Read(L"max_calc_cores"), L"3");
  }
  {
    // What was saved loads equal to itself and is not written again.
    parameter_set set(kProductKey, L"Tarnwell 2026_0");
    EXPECT_EQ(set.at(kMaxCores).value(), L"3");
    EXPECT_FALSE(set.at(kMaxCores).needs_save());
  }
  {
    // An inactive setting keeps whatever the registry holds; run mode 4 with an empty user
    // stops at message 149 before anything is written.
    Write(L"cluster_user", L"someone");
    // The check refuses even 3 total cores, so 1 would not pass it. As run mode is still 0, the
    // value is neither corrected nor marked for saving.
    Write(L"total_cores", L"1");
    parameter_set set(kProductKey, L"Tarnwell 2026_0");
    EXPECT_FALSE(set.at(kUser).is_active());
    EXPECT_FALSE(set.at(kTotalCores).needs_save());
    // The stub makes every cluster command end with status 1, as if no controller answered. Run
    // mode 4 must be selectable all the same, since the head node and user can only be filled in
    // once their settings are active. Messages raised on the way are cleared below.
    set_cluster_command_runner([](const std::vector<std::string>&) { return cluster_command_result{1, ""}; });
    ASSERT_TRUE(set.at(kRunMode).set_text(nullptr, load_string(137)));
    set_cluster_command_runner(nullptr);
    EXPECT_TRUE(set.at(kUser).is_active());
    folders.messages.clear();
    Write(L"cluster_user", L"");
  }
  {
    // Written directly because the block before changed the run mode only in memory and never
    // saved it.
    Write(L"run_mode", L"4");
    parameter_set set(kProductKey, L"Tarnwell 2026_0");
    // Gives the save something to write. Without a pending change, finding the old 3 afterwards
    // would not prove that the checks run before the first write.
    ASSERT_TRUE(set.at(kMaxCores).set_text(nullptr, L"2"));
    folders.messages.clear();
    EXPECT_FALSE(set.save_parameters(nullptr));
    ASSERT_EQ(folders.messages.size(), 1u);
    EXPECT_EQ(folders.messages[0], load_string(149));
    EXPECT_EQ(Read(L"max_calc_cores"), L"3") << "nothing is written after a failed check";
  }
}

TEST(SetupSettings, AKeyThatCannotBeWrittenGivesMessage145) {
  SetupFolders folders;
  // Creates the product's key while that is still possible; the denial below is set on an existing
  // key, by name through its parent.
  Write(L"max_calc_cores", L"3");
  HKEY parent = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\UVEK", 0, KEY_ALL_ACCESS, &parent), ERROR_SUCCESS);
  ASSERT_EQ(platform::SetRegistryKeyDenied(parent, L"PELTAR_Halvex 2026", true), ERROR_SUCCESS);
  RegCloseKey(parent);
  parameter_set set(kProductKey, L"Tarnwell 2026_0");
  folders.messages.clear();
  // No setting was edited, yet the save fails, unlike an untouched save on a writable key. Message
  // 145 thus reports the key itself and does not depend on a changed value.
  EXPECT_FALSE(set.save_parameters(nullptr));
  ASSERT_EQ(folders.messages.size(), 1u);
  EXPECT_EQ(folders.messages[0], load_string(145));
}

TEST(SetupDialog, TheGridFollowsTheSettings) {
  SetupFolders folders;
  setup_dialog dialog(Identity(), nullptr, std::chrono::milliseconds(500));
  dialog.on_init_dialog();
  gridkit::GridModel& g = dialog.grid();
  // The header and one row for each of the ten settings; the count includes hidden rows.
  ASSERT_EQ(g.rows(), 11);
  EXPECT_EQ(g.Text(0, 0), load_string(141));
  EXPECT_EQ(g.Text(2, 0), load_string(131));
  EXPECT_EQ(g.Text(2, 1), L"30951");
  // Filled by on_before_edit and tells the grid which editor to open: "|..." for the folder row
  // with its button, the choices joined by "|" for the run mode, and empty for plain text such as
  // the port.
  std::wstring list;
  EXPECT_FALSE(dialog.on_before_edit(0, 1, list));
  EXPECT_FALSE(dialog.on_before_edit(3, 0, list));
  ASSERT_TRUE(dialog.on_before_edit(1, 1, list));
  EXPECT_EQ(list, L"|...");
  ASSERT_TRUE(dialog.on_before_edit(5, 1, list));
  EXPECT_EQ(list, load_string(135) + L"|" + load_string(136) + L"|" + load_string(137) + L"|");
  ASSERT_TRUE(dialog.on_before_edit(2, 1, list));
  EXPECT_EQ(list, L"");
  // Run mode rows: 0 hides both groups, 3 shows the total cores, 4 the cluster rows.
  auto hidden = [&] {
    // Element i stands for grid row i + 1, as the header is left out. Index 5 is therefore row 6,
    // the total cores, and indexes 6 to 9 are the cluster rows 7 to 10.
    std::vector<bool> h;
    for (long r = 1; r <= 10; ++r) h.push_back(g.Row(r).hidden);
    return h;
  };
  EXPECT_EQ(hidden(), (std::vector<bool>{false, false, false, false, false, true, true, true, true, true}));
  // An edit takes two steps in this order: on_validate_edit checks the text and stores it in the
  // setting, then on_after_edit brings the cell and the hidden rows in line with the stored value.
  ASSERT_TRUE(dialog.on_validate_edit(5, 1, load_string(136)));
  dialog.on_after_edit(5, 1);
  EXPECT_EQ(g.Text(5, 1), load_string(136));
  EXPECT_EQ(hidden(), (std::vector<bool>{false, false, false, false, false, false, true, true, true, true}));
  set_cluster_command_runner([](const std::vector<std::string>&) { return cluster_command_result{1, ""}; });
  ASSERT_TRUE(dialog.on_validate_edit(5, 1, load_string(137)));
  set_cluster_command_runner(nullptr);
  dialog.on_after_edit(5, 1);
  EXPECT_EQ(hidden(),
            (std::vector<bool>{false, false, false, false, false, true, false, false, false, false}));
  // A refused port keeps the cell in edit mode and the setting its value.
  EXPECT_FALSE(dialog.on_validate_edit(2, 1, L"80"));
  EXPECT_EQ(dialog.settings().at(kPort).value(), L"30951");
  // A cancelled editor leaves the cell as it was.
  remsetta_test::KeptEditors kept;
  setting_editors().folder = [](HWND, const std::wstring&, const std::wstring&) { return std::nullopt; };
  const std::wstring before = g.Text(1, 1);
  dialog.on_cell_button_click(1, 1);
  EXPECT_EQ(g.Text(1, 1), before);
}

// As on the command line: a service that does not restart leaves the settings written,
// message 153 says so, the dialog closes and its exit status is 3.
TEST(SetupDialog, OkKeepsTheSettingsWrittenWhenTheServiceDidNotRestart) {
  SetupFolders folders;
  setup_dialog dialog(Identity(), nullptr, std::chrono::milliseconds(500));
  dialog.on_init_dialog();
  // Makes sure the 2 read back after OK can only come from this dialog.
  ASSERT_NE(Read(L"max_calc_cores"), L"2");
  ASSERT_TRUE(dialog.on_validate_edit(4, 1, L"2"));
  EXPECT_TRUE(dialog.on_ok()) << "the dialog closes";
  EXPECT_EQ(Read(L"max_calc_cores"), L"2");
  // The return value of on_ok only says whether the dialog closes, so the failed restart has to be
  // read from the exit code.
  EXPECT_EQ(dialog.exit_code(), kExitRestartFailed);
  ASSERT_EQ(folders.messages.size(), 1u);
  EXPECT_EQ(folders.messages[0], format_string(153, L"Remote Solver for Tarnwell 2026"));
  EXPECT_NE(folders.messages[0].find(L"the settings are written"), std::wstring::npos);
}

// The cluster checks against the one-node cluster of tools/slurm-one-node.sh.
class SetupCluster : public ::testing::Test {
 protected:
  // Runs the cluster tests only when a controller answers. Without one they are skipped, or fail
  // if TARNWELL_CLUSTER_EXPECTED is set to something other than empty or "0", so a machine meant
  // to have a cluster cannot pass by skipping. Either way the test body does not run. SLURM_CONF
  // is looked at first, so no tool is started when it is unset.
  void SetUp() override {
    if (std::getenv("SLURM_CONF") && run_tool({"sinfo", "--noheader"}, std::chrono::seconds(10)).ok()) return;
    const char* expected = std::getenv("TARNWELL_CLUSTER_EXPECTED");
    if (expected && *expected && std::string(expected) != "0")
      FAIL() << "a cluster was expected (TARNWELL_CLUSTER_EXPECTED), but no controller answers";
    GTEST_SKIP() << "no cluster controller answers (start one with tools/slurm-one-node.sh)";
  }
};

TEST_F(SetupCluster, HeadNodeAndUserAreCheckedAgainstTheController) {
  SetupFolders folders;
  Write(L"run_mode", L"4");
  parameter_set set(kProductKey, L"Tarnwell 2026_0");
  // The controller's host, as it names itself.
  const tool_result ping = run_tool({"scontrol", "ping"}, std::chrono::seconds(10));
  const auto at = ping.out.find(" at ");
  ASSERT_NE(at, std::string::npos) << ping.out;
  // Takes the word after " at ". For "Slurmctld(primary) at node1 is UP", at is 18, the name
  // starts at 22 and the next blank is at 27, so the length is 27 - 18 - 4 = 5 and the host is
  // "node1".
  const std::string host = ping.out.substr(at + 4, ping.out.find(' ', at + 4) - at - 4);
  // The real host must be accepted before the user is tried, because the user's check asks the
  // head node first. The refused name that follows leaves this host in place.
  EXPECT_TRUE(set.at(kHeadNode).set_text(nullptr, platform::FromUtf8(host)));
  EXPECT_TRUE(folders.messages.empty());
  EXPECT_FALSE(set.at(kHeadNode).set_text(nullptr, L"no-such-head-node"));
  ASSERT_EQ(folders.messages.size(), 1u);
  EXPECT_EQ(folders.messages[0], load_string(143) + L" no-such-head-node");
  folders.messages.clear();
  const passwd* me = ::getpwuid(::geteuid());
  ASSERT_NE(me, nullptr);
  EXPECT_TRUE(set.at(kUser).set_text(nullptr, platform::FromUtf8(me->pw_name)));
  EXPECT_FALSE(set.at(kUser).set_text(nullptr, L"no-such-user-here"));
  // Exactly one message: the accepted user added none.
  ASSERT_EQ(folders.messages.size(), 1u);
  EXPECT_EQ(folders.messages[0], load_string(149));
}

// The cluster user's prompt asks for a user name only: the scheduler takes no password, so
// none is asked for, kept between prompts or handed on.
TEST(SetupClusterOffline, TheUserPromptOffersTheLoggedOnUserAndKeepsNoSecret) {
  SetupFolders folders;
  Write(L"run_mode", L"4");
  parameter_set set(kProductKey, L"Tarnwell 2026_0");
  std::vector<std::pair<std::wstring, std::wstring>> asked;  // (target, offered)
  // Declared after asked and so destroyed before it: the editor that refers to asked is gone
  // before the list is.
  remsetta_test::KeptEditors kept;
  setting_editors().user = [&](HWND, const std::wstring& target, const std::wstring& offered) {
    asked.emplace_back(target, offered);
    return std::optional<std::wstring>();  // cancelled
  };
  const std::wstring before = set.at(kUser).value();
  // edit returns the value in effect afterwards, so a cancelled prompt gives back the old one.
  EXPECT_EQ(set.at(kUser).edit(nullptr), before);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, set.at(kHeadNode).value());
  const passwd* me = ::getpwuid(::geteuid());
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(asked[0].second, platform::FromUtf8(me->pw_name));
  // An entered name goes through the full check: here the controller does not answer.
  setting_editors().user = [](HWND, const std::wstring&, const std::wstring&) {
    return std::optional<std::wstring>(L"someone");
  };
  set_cluster_command_runner([](const std::vector<std::string>&) { return cluster_command_result{1, ""}; });
  // A refused entry ends like a cancelled one, with the old value returned; only the message tells
  // them apart.
  EXPECT_EQ(set.at(kUser).edit(nullptr), before);
  set_cluster_command_runner(nullptr);
  // The list was not cleared since the start of the test, so this also shows that the cancelled
  // prompt raised no message.
  ASSERT_EQ(folders.messages.size(), 1u);
  EXPECT_EQ(folders.messages[0], load_string(143) + L" " + set.at(kHeadNode).value());
}

TEST(SetupClusterOffline, AControllerThatDoesNotAnswerRefusesTheHeadNode) {
  SetupFolders folders;
  Write(L"run_mode", L"4");
  parameter_set set(kProductKey, L"Tarnwell 2026_0");
  set_cluster_command_runner([](const std::vector<std::string>&) { return cluster_command_result{1, ""}; });
  EXPECT_FALSE(set.at(kHeadNode).set_text(nullptr, L"cluster-head"));
  // The name is never judged here: the check already stops at the head node, so the message is 143
  // and not 149.
  EXPECT_FALSE(set.at(kUser).set_text(nullptr, L"root"));
  set_cluster_command_runner(nullptr);
  ASSERT_EQ(folders.messages.size(), 2u);
  EXPECT_EQ(folders.messages[0], load_string(143) + L" cluster-head");
  // The user's check needs the head node first.
  EXPECT_EQ(folders.messages[1], load_string(143) + L" " + set.at(kHeadNode).value());
}
