// The launcher server as another process, reached through the shared object table: launches
// through a fake Startiva that starts a fake product, the new entry returned and an older one
// ignored, concurrent callers served one after the other, the installed versions, attaching,
// and registration.
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "launch/launchery/launchery.h"
#include "launch/testing/child_process.h"
#include "platform/base/bstr.h"
#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/com/com.h"
#include "platform/com/registration.h"
#include "platform/com/rot.h"
#include "platform/com/typelib.h"
#include "platform/registry/registry.h"
#include "platform/xproc/xproc.h"

namespace fs = std::filesystem;

namespace {

void SetString(const std::wstring& path, const std::wstring& name, const std::wstring& value) {
  HKEY h = nullptr;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
      ERROR_SUCCESS);
  RegSetValueExW(h, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * 2));
  RegCloseKey(h);
}

std::vector<long> Pids(const fs::path& record) {
  std::vector<long> out;
  std::ifstream in(record);
  for (long p; in >> p;) out.push_back(p);
  return out;
}

long PidOf(IDispatch* product) {
  VARIANT r;
  VariantInit(&r);
  if (platform::com::InvokeByDispid(product, 3, DISPATCH_METHOD, nullptr, 0, &r) != S_OK) return -1;
  return r.lVal;
}

// The shared table's folder of this test program: the table is one per process.
const std::string& TableFolder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/launchery-table-XXXXXX";
    return std::string(::mkdtemp(pattern));
  }();
  static const struct Remover {
    ~Remover() {
      std::error_code ec;
      fs::remove_all(folder, ec);
    }
  } remover;
  return folder;
}

bool ServerRuns() {
  IRunningObjectTable* rot = nullptr;
  GetRunningObjectTable(0, &rot);
  IEnumMoniker* e = nullptr;
  rot->EnumRunning(&e);
  IMoniker* m = nullptr;
  ULONG got = 0;
  bool found = false;
  while (e && e->Next(1, &m, &got) == S_OK && got == 1 && m) {
    LPOLESTR name = nullptr;
    m->GetDisplayName(nullptr, nullptr, &name);
    found =
        found || (name && std::wstring(name) == L"!" + platform::GuidToString(launchery::kOXULauncherClsid));
    CoTaskMemFree(name);
    m->Release();
  }
  if (e) e->Release();
  rot->Release();
  return found;
}

class LauncheryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TARNWELL_XPROC_DIR", (TableFolder() + "/run").c_str(), 1);
    ::setenv("TARNWELL_LAUNCHERY_IDLE_MS", "300", 1);
    ::setenv("TARNWELL_LAUNCHERY_POLL_MS", "50", 1);
    ::setenv("TARNWELL_LAUNCHERY_ROUNDS", "200", 1);
    ASSERT_TRUE(platform::xproc::UseSharedRunningObjectTable());
    const fs::path bin = folders_.root() / "inst" / "bin";
    fs::create_directories(bin);
    record_ = folders_.root() / "products.txt";
    args_ = folders_.root() / "startiva-args.txt";
    std::ofstream(bin / "Startiva") << "#!/bin/sh\necho \"$#:$*\" >> '" << args_.string() << "'\n'"
                                    << LAUNCHERY_FAKE_PRODUCT << "' '" << record_.string()
                                    << "' </dev/null >/dev/null 2>&1 &\nexit 0\n";
    fs::permissions(bin / "Startiva", fs::perms::owner_all);
    SetString(L"SOFTWARE\\UVEK\\PELTAR_Halvex 2026", L"Path",
              platform::FromUtf8((folders_.root() / "inst").string()));
    SetString(L"SOFTWARE\\UVEK\\PELTAR_Halvex 2026", L"BIN", L"bin");
    // The class is registered for this user, so that a client's request starts the server.
    ASSERT_EQ(launch_testing::RunProgram(LAUNCHERY_PROGRAM, {"-RegServerPerUser"}).code, 0);
  }
  void TearDown() override {
    // The products go, and with them their entries: the next test starts with none of them.
    for (long pid : Pids(record_)) {
      ::kill(static_cast<pid_t>(pid), SIGKILL);
      EXPECT_TRUE(launch_testing::WaitFor([pid] { return ::kill(static_cast<pid_t>(pid), 0) != 0; }));
    }
    // The server of this test ends once its clients are gone; the next test starts its own.
    EXPECT_TRUE(launch_testing::WaitFor([] { return !ServerRuns(); }));
  }
  IDispatch* Launcher() {
    IDispatch* d = nullptr;
    EXPECT_EQ(platform::xproc::GetLocalServerObject(launchery::kOXULauncherClsid, IID_IDispatch,
                                                    reinterpret_cast<void**>(&d)),
              S_OK);
    return d;
  }
  launch_testing::PrivateFolders folders_;
  fs::path record_, args_;
};

}  // namespace

TEST_F(LauncheryTest, RunProductReturnsTheNewInstanceAndNotOneThatRanBefore) {
  // A product that runs before the call.
  std::ofstream{args_};
  ASSERT_EQ(
      std::system(("'" + std::string(LAUNCHERY_FAKE_PRODUCT) + "' '" + record_.string() + "' &").c_str()), 0);
  ASSERT_TRUE(launch_testing::WaitFor([&] { return Pids(record_).size() == 1; }));
  const long earlier = Pids(record_)[0];

  IDispatch* launcher = Launcher();
  ASSERT_NE(launcher, nullptr);
  VARIANT r;
  VariantInit(&r);
  ASSERT_EQ(platform::com::InvokeByDispid(launcher, launchery::kRunProduct, DISPATCH_METHOD, nullptr, 0, &r),
            S_OK);
  ASSERT_EQ(r.vt, VT_DISPATCH);
  const long started = PidOf(r.pdispVal);
  EXPECT_NE(started, earlier);
  EXPECT_EQ(Pids(record_).size(), 2u);
  EXPECT_EQ(started, Pids(record_)[1]);
  VariantClear(&r);
  // Startiva had no argument.
  EXPECT_EQ(launch_testing::ReadText(args_), "0:\n");

  // Attaching: by pid exactly, the first entry without one, nothing for an unknown pid.
  VARIANT arg;
  arg.vt = VT_I4;
  arg.lVal = started;
  ASSERT_EQ(platform::com::InvokeByDispid(launcher, launchery::kAttach2RunningCADInstance, DISPATCH_METHOD,
                                          &arg, 1, &r),
            S_OK);
  EXPECT_EQ(PidOf(r.pdispVal), started);
  VariantClear(&r);
  arg.lVal = 0;
  ASSERT_EQ(platform::com::InvokeByDispid(launcher, launchery::kAttach2RunningCADInstance, DISPATCH_METHOD,
                                          &arg, 1, &r),
            S_OK);
  EXPECT_EQ(PidOf(r.pdispVal), earlier);
  VariantClear(&r);
  arg.lVal = 999999;
  EXPECT_EQ(platform::com::InvokeByDispid(launcher, launchery::kAttach2RunningCADInstance, DISPATCH_METHOD,
                                          &arg, 1, &r),
            E_FAIL);
  launcher->Release();
}

TEST_F(LauncheryTest, AttachingWithoutAPidTakesTheTablesFirstEntryWhateverItsNumber) {
  // Entries in the order the products entered them; their names sort the other way round, as
  // the names of the processes 9999 and 10000 do.
  const std::pair<const char*, std::size_t> products[] = {{"9999", 1}, {"10000", 2}};
  for (const auto& [number, count] : products) {
    ASSERT_EQ(std::system(("'" + std::string(LAUNCHERY_FAKE_PRODUCT) + "' '" + record_.string() + "' " +
                           number + " &")
                              .c_str()),
              0);
    ASSERT_TRUE(launch_testing::WaitFor([&, count = count] { return Pids(record_).size() == count; }));
  }
  const std::vector<long> pids = Pids(record_);
  IDispatch* launcher = Launcher();
  ASSERT_NE(launcher, nullptr);
  struct Case {
    long asked;
    long answered;
  } cases[] = {{0, pids[0]}, {-1, pids[0]}, {10000, pids[1]}, {9999, pids[0]}};
  for (const auto& c : cases) {
    VARIANT arg, r;
    VariantInit(&r);
    arg.vt = VT_I4;
    arg.lVal = c.asked;
    ASSERT_EQ(platform::com::InvokeByDispid(launcher, launchery::kAttach2RunningCADInstance, DISPATCH_METHOD,
                                            &arg, 1, &r),
              S_OK)
        << c.asked;
    EXPECT_EQ(PidOf(r.pdispVal), c.answered) << c.asked;
    VariantClear(&r);
  }
  launcher->Release();
}

TEST_F(LauncheryTest, ALaunchTakesTheFirstNewEntryInTheTablesOrder) {
  // This process enters objects as products would: one before the launch (in the snapshot),
  // then, after it, one whose tag begins the name and two whose names sort against their order.
  std::vector<DWORD> cookies;
  IRunningObjectTable* rot = nullptr;
  ASSERT_EQ(GetRunningObjectTable(0, &rot), S_OK);
  auto enter = [&](const wchar_t* delimiter, const std::wstring& item, long number) {
    platform::xproc::FunctionDispatch* api = platform::xproc::FunctionDispatch::Create();
    api->On(3, [number](DISPPARAMS*, VARIANT* r) {
      if (r) {
        r->vt = VT_I4;
        r->lVal = number;
      }
      return S_OK;
    });
    IMoniker* m = nullptr;
    ASSERT_EQ(CreateItemMoniker(delimiter, item.c_str(), &m), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(rot->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, api, m, &cookie), S_OK);
    cookies.push_back(cookie);
    m->Release();
    api->Release();
  };
  enter(L"!", L"777OXUApiLibROT", 777);
  const std::set<std::wstring> before = launchery::RunningNames();
  EXPECT_EQ(before.count(L"!777OXUApiLibROT"), 1u);
  enter(L"", L"OXUApiLibROT-first", 1);
  enter(L"!", L"9999OXUApiLibROT", 9999);
  enter(L"!", L"10000OXUApiLibROT", 10000);
  struct Case {
    std::set<std::wstring> snapshot;
    long taken;
  } cases[] = {{before, 9999}, {{L"!777OXUApiLibROT", L"!9999OXUApiLibROT"}, 10000}, {{}, 777}};
  for (const auto& c : cases) {
    IDispatch* d = launchery::FirstApiEntry(c.snapshot);
    ASSERT_NE(d, nullptr) << c.taken;
    EXPECT_EQ(PidOf(d), c.taken);
    d->Release();
  }
  // With every product in the snapshot there is nothing new.
  EXPECT_EQ(launchery::FirstApiEntry(launchery::RunningNames()), nullptr);
  for (DWORD cookie : cookies) rot->Revoke(cookie);
  rot->Release();
}

TEST_F(LauncheryTest, TwoConcurrentCallersGetDifferentInstances) {
  auto call = [&] {
    IDispatch* launcher = Launcher();
    if (!launcher) return -1L;
    VARIANT r;
    VariantInit(&r);
    long pid = -1;
    if (platform::com::InvokeByDispid(launcher, launchery::kRunProduct, DISPATCH_METHOD, nullptr, 0, &r) ==
            S_OK &&
        r.vt == VT_DISPATCH)
      pid = PidOf(r.pdispVal);
    VariantClear(&r);
    launcher->Release();
    return pid;
  };
  auto a = std::async(std::launch::async, call);
  auto b = std::async(std::launch::async, call);
  const long pa = a.get(), pb = b.get();
  EXPECT_GT(pa, 0);
  EXPECT_GT(pb, 0);
  EXPECT_NE(pa, pb);
}

TEST_F(LauncheryTest, VersionsAreCheckedAndNothingStartsOutsideTheInstallation) {
  const fs::path hosts = folders_.root() / "hosts";
  fs::create_directories(hosts / "2024");
  fs::create_directories(hosts / "2025");
  SetString(L"SOFTWARE\\Kadmill\\Kadmill 2023\\Setup", L"Kadmill Folder",
            platform::FromUtf8((hosts / "gone").string()));
  SetString(L"SOFTWARE\\Kadmill\\Kadmill 2024\\Setup", L"Kadmill Folder",
            platform::FromUtf8((hosts / "2024").string()));
  SetString(L"SOFTWARE\\Kadmill\\KADMILL 2025\\Setup", L"Kadmill Folder",
            platform::FromUtf8((hosts / "2025").string()));
  SetString(L"SOFTWARE\\Kadmill\\Kadmill 2026 beta\\Setup", L"Kadmill Folder",
            platform::FromUtf8(hosts.string()));
  EXPECT_EQ(launchery::AvailableCadVersions(), (std::vector<std::wstring>{L"Kadmill 2024", L"KADMILL 2025"}));

  IDispatch* launcher = Launcher();
  ASSERT_NE(launcher, nullptr);
  VARIANT r;
  VariantInit(&r);
  // Scripts call by name.
  ASSERT_EQ(
      platform::com::InvokeByName(launcher, L"GetAvailableCADVersions", DISPATCH_METHOD, nullptr, 0, &r),
      S_OK);
  ASSERT_EQ(r.vt, VT_ARRAY | VT_BSTR);
  LONG hi = -1;
  SafeArrayGetUBound(r.parray, 1, &hi);
  EXPECT_EQ(hi, 1);
  VariantClear(&r);

  // A version the machine does not have goes into no registry path and starts nothing.
  VARIANT version;
  version.vt = VT_BSTR;
  version.bstrVal = SysAllocString(L"Kadmill 2024\\..\\..\\UVEK");
  EXPECT_EQ(platform::com::InvokeByDispid(launcher, launchery::kRunProductSpecificVersion, DISPATCH_METHOD,
                                          &version, 1, &r),
            E_INVALIDARG);
  VariantClear(&version);
  // A known one starts Startiva with the host's program.
  version.vt = VT_BSTR;
  version.bstrVal = SysAllocString(L"KADMILL 2025");
  ASSERT_EQ(platform::com::InvokeByDispid(launcher, launchery::kRunProductSpecificVersion, DISPATCH_METHOD,
                                          &version, 1, &r),
            S_OK);
  VariantClear(&version);
  VariantClear(&r);
  EXPECT_EQ(launch_testing::ReadText(args_), "1:" + (hosts / "2025" / "KDMILL.exe").string() + "\n");

  // Without the product's Path the launcher is not looked for anywhere else.
  HKEY product = nullptr;
  ASSERT_EQ(
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\UVEK\\PELTAR_Halvex 2026", 0, KEY_ALL_ACCESS, &product),
      ERROR_SUCCESS);
  RegDeleteValueW(product, L"Path");
  RegCloseKey(product);
  const auto before = Pids(record_).size();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(platform::com::InvokeByDispid(launcher, launchery::kRunProduct, DISPATCH_METHOD, nullptr, 0, &r),
            E_FAIL);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
      << "no waiting without a launch";
  EXPECT_EQ(Pids(record_).size(), before);
  launcher->Release();
}

TEST_F(LauncheryTest, ALaunchThatDoesNotGetItsTurnEndsInTime) {
  // Another launch holds the turn for longer than the server waits for it.
  const int held = ::open((TableFolder() + "/run/LauncheryLauncherMutex.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ::setenv("TARNWELL_LAUNCHERY_TURN_MS", "300", 1);
  IDispatch* launcher = Launcher();
  ::unsetenv("TARNWELL_LAUNCHERY_TURN_MS");
  ASSERT_NE(launcher, nullptr);
  VARIANT r;
  VariantInit(&r);
  auto call = std::async(std::launch::async, [&] {
    return platform::com::InvokeByDispid(launcher, launchery::kRunProduct, DISPATCH_METHOD, nullptr, 0, &r);
  });
  const bool ended = call.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  ::close(held);  // lets a launch that waits on go
  EXPECT_TRUE(ended) << "the launch waited for its turn without a limit";
  EXPECT_EQ(call.get(), E_FAIL);
  EXPECT_TRUE(Pids(record_).empty()) << "nothing was started";
  launcher->Release();
}

TEST(LauncheryRegistration, TheClassKeysAndTheirRemoval) {
  launch_testing::PrivateFolders folders;
  platform::com::SetClassesRoot({HKEY_CURRENT_USER, L"Software\\Classes"});
  // An installation's folder, with the type library the build writes beside the server.
  const fs::path bin = folders.root() / "opt" / "Tarnwell" / "bin";
  fs::create_directories(bin);
  fs::copy_file(fs::path(LAUNCHERY_PROGRAM).parent_path() / "Launchery.tlb", bin / "Launchery.tlb");
  const std::wstring server = platform::FromUtf8((bin / "Launchery").string());
  ASSERT_EQ(launchery::UpdateRegistry(true, server), S_OK);
  const std::wstring clsid = L"CLSID\\" + platform::GuidToString(launchery::kOXULauncherClsid);
  struct Case {
    std::wstring key, value, data;
  } cases[] = {
      {L"Launchery.OXULauncher.1.2506", L"", L"OXULauncher Class"},
      {L"Launchery.OXULauncher\\CurVer", L"", L"Launchery.OXULauncher.1.2506"},
      {L"Launchery.OXULauncher\\CLSID", L"", platform::GuidToString(launchery::kOXULauncherClsid)},
      {clsid, L"AppID", platform::GuidToString(launchery::kLauncheryAppId)},
      {clsid + L"\\LocalServer32", L"", L"\"" + server + L"\""},
      {clsid + L"\\LocalServer32", L"ServerExecutable", server},
      {clsid + L"\\VersionIndependentProgID", L"", L"Launchery.OXULauncher"},
      {clsid + L"\\Version", L"", L"1.2506"},
  };
  for (const auto& c : cases) {
    std::wstring data;
    EXPECT_TRUE(platform::com::ReadClassesString(c.key, c.value, &data)) << platform::ToUtf8(c.key);
    EXPECT_EQ(data, c.data) << platform::ToUtf8(c.key);
  }
  ASSERT_EQ(launchery::UpdateRegistry(false, server), S_OK);
  std::wstring data;
  EXPECT_FALSE(platform::com::ReadClassesString(clsid, L"", &data));
  EXPECT_FALSE(platform::com::ReadClassesString(L"Launchery.OXULauncher", L"", &data));
}

TEST(LauncheryRegistration, TheServerRegistersItsTypeLibraryWithTheClassAndRemovesItAgain) {
  launch_testing::PrivateFolders folders;
  platform::com::SetClassesRoot({HKEY_CURRENT_USER, L"Software\\Classes"});
  ASSERT_EQ(launch_testing::RunProgram(LAUNCHERY_PROGRAM, {"-RegServerPerUser"}).code, 0);
  ITypeLib* lib = nullptr;
  ASSERT_EQ(LoadRegTypeLib(launchery::kLauncheryLibid, 1, 2506, 0x409, &lib), S_OK);
  TLIBATTR* attr = nullptr;
  ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
  EXPECT_EQ(attr->lcid, 0x409u);
  EXPECT_EQ(attr->wMajorVerNum, 1);
  EXPECT_EQ(attr->wMinorVerNum, 2506);
  lib->ReleaseTLibAttr(attr);
  BSTR name = nullptr;
  ASSERT_EQ(lib->GetDocumentation(-1, &name, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(std::wstring(name), L"LauncheryLib");
  SysFreeString(name);

  // The interface: its operations by name with their DISPIDs and help strings.
  ITypeInfo* api = nullptr;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(launchery::kIOXULauncherIid, &api), S_OK);
  struct Case {
    const wchar_t* name;
    DISPID id;
    const wchar_t* help;
  } cases[] = {
      {L"RunProduct", 1, L"Run CAD and return object IOXUApp"},
      {L"RunProductSpecificVersion", 2, L"Run CAD specific version and return object IOXUApp"},
      {L"GetAvailableCADVersions", 3, L"Get available CAD versions"},
      {L"Attach2RunningCADInstance", 4,
       L"Attach to CAD process, then load OXUApi library and return object IOXUApp"},
  };
  for (const auto& c : cases) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(c.name)};
    MEMBERID id = 0;
    ASSERT_EQ(api->GetIDsOfNames(names, 1, &id), S_OK) << platform::ToUtf8(c.name);
    EXPECT_EQ(id, c.id);
    BSTR doc = nullptr;
    ASSERT_EQ(api->GetDocumentation(id, nullptr, &doc, nullptr, nullptr), S_OK);
    EXPECT_EQ(std::wstring(doc ? doc : L""), c.help);
    SysFreeString(doc);
  }
  api->Release();
  // The class, whose default interface is IOXULauncher.
  ITypeInfo* cls = nullptr;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(launchery::kOXULauncherClsid, &cls), S_OK);
  int flags = 0;
  ASSERT_EQ(cls->GetImplTypeFlags(0, &flags), S_OK);
  EXPECT_EQ(flags & IMPLTYPEFLAG_FDEFAULT, IMPLTYPEFLAG_FDEFAULT);
  cls->Release();
  lib->Release();
  std::wstring data;
  EXPECT_TRUE(platform::com::ReadClassesString(
      L"Interface\\" + platform::GuidToString(launchery::kIOXULauncherIid) + L"\\TypeLib", L"", &data));
  EXPECT_EQ(data, platform::GuidToString(launchery::kLauncheryLibid));

  ASSERT_EQ(launch_testing::RunProgram(LAUNCHERY_PROGRAM, {"-UnregServerPerUser"}).code, 0);
  EXPECT_EQ(LoadRegTypeLib(launchery::kLauncheryLibid, 1, 2506, 0x409, &lib), TYPE_E_LIBNOTREGISTERED);
  EXPECT_FALSE(platform::com::ReadClassesString(
      L"CLSID\\" + platform::GuidToString(launchery::kOXULauncherClsid), L"", &data));
}

// The command line: --help answers and registers nothing, a bad option is refused with the
// usage, and a registration says what it did.
TEST(LauncheryCommandLine, HelpBadOptionsAndWhatARegistrationDid) {
  launch_testing::PrivateFolders folders;
  platform::com::SetClassesRoot({HKEY_CURRENT_USER, L"Software\\Classes"});
  const std::wstring clsid = L"CLSID\\" + platform::GuidToString(launchery::kOXULauncherClsid);
  std::wstring data;
  for (const char* help : {"--help", "-h", "/?"}) {
    const auto run = launch_testing::RunProgram(LAUNCHERY_PROGRAM, {help});
    EXPECT_EQ(run.code, 0) << help;
    EXPECT_EQ(run.out.rfind("Usage: Launchery", 0), 0u) << run.out;
  }
  for (std::vector<std::string> bad : {std::vector<std::string>{"--bogus"}, {"-RegServerPerUser", "x"}, {"serve"}}) {
    const auto run = launch_testing::RunProgram(LAUNCHERY_PROGRAM, bad);
    EXPECT_EQ(run.code, 2) << bad[0];
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  EXPECT_FALSE(platform::com::ReadClassesString(clsid, L"AppID", &data)) << "nothing was registered";
  const auto reg = launch_testing::RunProgram(LAUNCHERY_PROGRAM, {"-RegServerPerUser"});
  EXPECT_EQ(reg.code, 0);
  EXPECT_NE(reg.out.find("registered the launcher class for this user"), std::string::npos) << reg.out;
  EXPECT_TRUE(platform::com::ReadClassesString(clsid, L"AppID", &data));
  const auto unreg = launch_testing::RunProgram(LAUNCHERY_PROGRAM, {"-UnregServerPerUser"});
  EXPECT_EQ(unreg.code, 0);
  EXPECT_NE(unreg.out.find("unregistered the launcher class for this user"), std::string::npos) << unreg.out;
}

// The type-library writer the build runs: --help does nothing else, a bad option is refused,
// and what it writes is the library beside the server.
TEST(LauncheryCommandLine, TheTypeLibraryWriter) {
  launch_testing::PrivateFolders folders;
  const std::string tool = (fs::path(LAUNCHERY_PROGRAM).parent_path() / "launchery_tlbgen").string();
  const auto help = launch_testing::RunProgram(tool, {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("Usage: launchery_tlbgen", 0), 0u) << help.out;
  EXPECT_EQ(launch_testing::RunProgram(tool, {"--bogus"}).code, 2);
  EXPECT_EQ(launch_testing::RunProgram(tool, {(folders.root() / "no" / "such" / "x.tlb").string()}).code, 1);
  const fs::path out = folders.root() / "x.tlb";
  ASSERT_EQ(launch_testing::RunProgram(tool, {out.string()}).code, 0);
  EXPECT_EQ(launch_testing::ReadText(out),
            launch_testing::ReadText(fs::path(LAUNCHERY_PROGRAM).parent_path() / "Launchery.tlb"));
}
