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
    for (long pid : Pids(record_)) ::kill(static_cast<pid_t>(pid), SIGKILL);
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
  ASSERT_EQ(launchery::UpdateRegistry(true, L"/opt/Tarnwell/bin/Launchery"), S_OK);
  const std::wstring clsid = L"CLSID\\" + platform::GuidToString(launchery::kOXULauncherClsid);
  struct Case {
    std::wstring key, value, data;
  } cases[] = {
      {L"Launchery.OXULauncher.1.2506", L"", L"OXULauncher Class"},
      {L"Launchery.OXULauncher\\CurVer", L"", L"Launchery.OXULauncher.1.2506"},
      {L"Launchery.OXULauncher\\CLSID", L"", platform::GuidToString(launchery::kOXULauncherClsid)},
      {clsid, L"AppID", platform::GuidToString(launchery::kLauncheryAppId)},
      {clsid + L"\\LocalServer32", L"", L"\"/opt/Tarnwell/bin/Launchery\""},
      {clsid + L"\\LocalServer32", L"ServerExecutable", L"/opt/Tarnwell/bin/Launchery"},
      {clsid + L"\\VersionIndependentProgID", L"", L"Launchery.OXULauncher"},
      {clsid + L"\\Version", L"", L"1.2506"},
  };
  for (const auto& c : cases) {
    std::wstring data;
    EXPECT_TRUE(platform::com::ReadClassesString(c.key, c.value, &data)) << platform::ToUtf8(c.key);
    EXPECT_EQ(data, c.data) << platform::ToUtf8(c.key);
  }
  ASSERT_EQ(launchery::UpdateRegistry(false, L"/opt/Tarnwell/bin/Launchery"), S_OK);
  std::wstring data;
  EXPECT_FALSE(platform::com::ReadClassesString(clsid, L"", &data));
  EXPECT_FALSE(platform::com::ReadClassesString(L"Launchery.OXULauncher", L"", &data));
}
