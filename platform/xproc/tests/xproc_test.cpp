// The shared running object table and calls into another process, with real processes on
// the user's private socket folder.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/bstr.h"
#include "platform/base/text.h"
#include "platform/com/com.h"
#include "platform/xproc/xproc.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr IID kXprocTestIid{0x1d1c0b2a, 0x3e4f, 0x4a5b, {0x8c, 0x9d, 0xae, 0xbf, 0xc0, 0xd1, 0xe2, 0xf3}};

// A private folder per test, made the endpoints' runtime folder.
class XprocFolder {
 public:
  XprocFolder() {
    char pattern[] = "/tmp/xproc-test-XXXXXX";
    path_ = ::mkdtemp(pattern);
    ::setenv("TARNWELL_XPROC_DIR", (path_ / "run").c_str(), 1);
  }
  ~XprocFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  fs::path run() const { return path_ / "run"; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The folder of the tests that use the shared table: the table is one per process, so they
// share one folder, kept until the program ends.
XprocFolder& TableFolder() {
  static XprocFolder folder;
  ::setenv("TARNWELL_XPROC_DIR", folder.run().c_str(), 1);
  return folder;
}

// The test server as a child process: started with names to register, ready once it says so,
// ended by closing its standard input.
class ServerProcess {
 public:
  explicit ServerProcess(std::vector<std::string> names) {
    int in[2], out[2];
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    std::vector<char*> argv{const_cast<char*>(XPROC_TEST_SERVER)};
    for (auto& n : names) argv.push_back(n.data());
    argv.push_back(nullptr);
    EXPECT_EQ(::posix_spawn(&pid_, XPROC_TEST_SERVER, &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    stdin_ = in[1];
    std::string said;
    char c;
    while (said.find('\n') == std::string::npos && ::read(out[0], &c, 1) == 1) said += c;
    ::close(out[0]);
    ready_ = said == "ready\n";
  }
  ~ServerProcess() { End(); }
  void End() {
    if (stdin_ < 0) return;
    ::close(stdin_);
    stdin_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  bool ready() const { return ready_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
  int stdin_ = -1;
  bool ready_ = false;
};

std::vector<std::wstring> RunningNames() {
  std::vector<std::wstring> out;
  IRunningObjectTable* rot = nullptr;
  if (GetRunningObjectTable(0, &rot) != S_OK) return out;
  IEnumMoniker* e = nullptr;
  rot->EnumRunning(&e);
  IMoniker* m = nullptr;
  ULONG got = 0;
  while (e && e->Next(1, &m, &got) == S_OK && got == 1 && m) {
    LPOLESTR name = nullptr;
    m->GetDisplayName(nullptr, nullptr, &name);
    out.emplace_back(name ? name : L"");
    CoTaskMemFree(name);
    m->Release();
  }
  if (e) e->Release();
  rot->Release();
  return out;
}

IUnknown* RunningObject(const wchar_t* item) {
  IRunningObjectTable* rot = nullptr;
  GetRunningObjectTable(0, &rot);
  IMoniker* m = nullptr;
  CreateItemMoniker(L"!", item, &m);
  IUnknown* o = nullptr;
  rot->GetObject(m, &o);
  m->Release();
  rot->Release();
  return o;
}

HRESULT Call(IUnknown* target, DISPID id, VARIANT* result, const VARIANT* args = nullptr, UINT count = 0) {
  IDispatch* d = nullptr;
  HRESULT hr = target->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
  if (FAILED(hr)) return hr;
  hr = platform::com::InvokeByDispid(d, id, DISPATCH_METHOD, args, count, result);
  d->Release();
  return hr;
}

}  // namespace

TEST(XprocFolderRules, MadePrivateAndRefusedWhenOpenOrALink) {
  XprocFolder dir;
  std::string why;
  const std::string made = platform::xproc::RuntimeFolder(&why);
  ASSERT_EQ(made, dir.run().string()) << why;
  struct stat st {};
  ASSERT_EQ(::stat(made.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  ::chmod(made.c_str(), 0755);
  EXPECT_TRUE(platform::xproc::RuntimeFolder(&why).empty());
  EXPECT_NE(why.find("open to other users"), std::string::npos) << why;

  fs::create_directory(dir.path() / "elsewhere");
  ::chmod((dir.path() / "elsewhere").c_str(), 0700);
  fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "link");
  ::setenv("TARNWELL_XPROC_DIR", (dir.path() / "link").c_str(), 1);
  EXPECT_TRUE(platform::xproc::RuntimeFolder(&why).empty());
  EXPECT_NE(why.find("no folder"), std::string::npos) << why;
}

// One test holds the shared table for the rest of the process (the backend is per process).
TEST(XprocSharedTable, EntriesOfAnotherProcessAreSeenAndCalled) {
  TableFolder();
  std::string why;
  ASSERT_TRUE(platform::xproc::UseSharedRunningObjectTable(&why)) << why;

  ServerProcess first({"1001OXUApiLibROT", "Common"});
  ASSERT_TRUE(first.ready());
  ServerProcess second({"Common"});
  ASSERT_TRUE(second.ready());

  const auto names = RunningNames();
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], L"!1001OXUApiLibROT");
  EXPECT_EQ(names[1], L"!Common");
  EXPECT_EQ(names[2], L"!Common");

  // The same name twice: the earlier registration answers.
  IUnknown* common = RunningObject(L"common");
  ASSERT_NE(common, nullptr);
  EXPECT_TRUE(platform::xproc::IsProxy(common));
  EXPECT_EQ(platform::xproc::ProxyServerPid(common), first.pid());
  VARIANT r;
  VariantInit(&r);
  ASSERT_EQ(Call(common, 3, &r), S_OK);
  EXPECT_EQ(r.lVal, first.pid());
  common->Release();

  IUnknown* api = RunningObject(L"1001OXUApiLibROT");
  ASSERT_NE(api, nullptr);
  VARIANT arg;
  arg.vt = VT_BSTR;
  arg.bstrVal = SysAllocString(L"héllo");
  ASSERT_EQ(Call(api, 1, &r, &arg, 1), S_OK);
  ASSERT_EQ(r.vt, VT_BSTR);
  EXPECT_EQ(std::wstring(r.bstrVal), L"olléh");
  VariantClear(&r);
  VariantClear(&arg);

  // Members go by name too, as the serving object names them.
  arg.vt = VT_BSTR;
  arg.bstrVal = SysAllocString(L"abc");
  IDispatch* by_name = nullptr;
  ASSERT_EQ(api->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&by_name)), S_OK);
  ASSERT_EQ(platform::com::InvokeByName(by_name, L"reverse", DISPATCH_METHOD, &arg, 1, &r), S_OK);
  EXPECT_EQ(std::wstring(r.bstrVal), L"cba");
  VariantClear(&r);
  EXPECT_EQ(platform::com::InvokeByName(by_name, L"Missing", DISPATCH_METHOD, &arg, 1, &r),
            DISP_E_UNKNOWNNAME);
  by_name->Release();
  VariantClear(&arg);

  // An object handed back is a proxy of its own.
  ASSERT_EQ(Call(api, 2, &r), S_OK);
  ASSERT_EQ(r.vt, VT_DISPATCH);
  VARIANT inner;
  VariantInit(&inner);
  EXPECT_EQ(Call(r.pdispVal, 1, &inner), S_OK);
  EXPECT_EQ(inner.lVal, 42);
  VariantClear(&r);

  // Other interfaces come from the other process's QueryInterface.
  IUnknown* other = nullptr;
  ASSERT_EQ(api->QueryInterface(kXprocTestIid, reinterpret_cast<void**>(&other)), S_OK);
  EXPECT_EQ(Call(other, 1, &inner), S_OK);
  EXPECT_EQ(inner.lVal, 7);
  other->Release();
  const IID unknown{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  EXPECT_EQ(api->QueryInterface(unknown, reinterpret_cast<void**>(&other)), E_NOINTERFACE);
  EXPECT_EQ(Call(api, 99, &inner), DISP_E_MEMBERNOTFOUND);

  // An ended process leaves no entry behind, and its proxies answer that it is gone.
  first.End();
  EXPECT_EQ(RunningNames(), std::vector<std::wstring>{L"!Common"});
  EXPECT_EQ(RunningObject(L"1001OXUApiLibROT"), nullptr);
  EXPECT_EQ(Call(api, 3, &inner), RPC_E_DISCONNECTED);
  api->Release();

  // This process's own registrations are seen by the others and answered locally here.
  platform::xproc::FunctionDispatch* mine = platform::xproc::FunctionDispatch::Create();
  IRunningObjectTable* rot = nullptr;
  GetRunningObjectTable(0, &rot);
  IMoniker* m = nullptr;
  CreateItemMoniker(L"!", L"Mine", &m);
  DWORD cookie = 0;
  ASSERT_EQ(rot->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, mine, m, &cookie), S_OK);
  IUnknown* found = RunningObject(L"Mine");
  EXPECT_EQ(found, static_cast<IUnknown*>(mine));
  if (found) found->Release();
  EXPECT_EQ(RunningNames(), (std::vector<std::wstring>{L"!Common", L"!Mine"}));
  EXPECT_EQ(rot->Revoke(cookie), S_OK);
  EXPECT_EQ(RunningNames(), std::vector<std::wstring>{L"!Common"});
  m->Release();
  rot->Release();
  mine->Release();
}

// Letting go of a proxy never waits for the serving process, even while its objects are busy
// with another caller's call.
TEST(XprocSharedTable, AReleaseDoesNotWaitForABusyServer) {
  XprocFolder& dir = TableFolder();
  ASSERT_TRUE(platform::xproc::UseSharedRunningObjectTable());
  ServerProcess server({"Busy"});
  ASSERT_TRUE(server.ready());
  IUnknown* caller = RunningObject(L"Busy");
  IUnknown* other = RunningObject(L"Busy");  // a second connection
  ASSERT_NE(caller, nullptr);
  ASSERT_NE(other, nullptr);
  const std::string gate = (dir.path() / "gate").string();
  auto busy = std::async(std::launch::async, [&] {
    VARIANT arg;
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocString(platform::FromUtf8(gate).c_str());
    VARIANT r;
    VariantInit(&r);
    const HRESULT hr = Call(caller, 5, &r, &arg, 1);
    VariantClear(&arg);
    return hr;
  });
  // Gate: the server is inside the busy call.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(gate + ".entered") && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(fs::exists(gate + ".entered"));
  auto released = std::async(std::launch::async, [&] { other->Release(); });
  const bool prompt = released.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  std::ofstream(gate) << "open";
  EXPECT_TRUE(prompt) << "the release waited for the busy server";
  EXPECT_EQ(busy.get(), S_OK);
  released.wait();
  caller->Release();
}

// A process of another user that reaches the socket (the folder opened by mistake) is dropped
// by the endpoint before it is answered.
TEST(XprocSharedTable, CallersOfAnotherUserAreDropped) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a process of another user";
  XprocFolder dir;
  ServerProcess server({"Guarded"});
  ASSERT_TRUE(server.ready());
  const std::string socket = dir.run().string() + "/p" + std::to_string(server.pid()) + ".sock";
  ASSERT_TRUE(fs::exists(socket));
  ::chmod(dir.path().c_str(), 0755);
  ::chmod(dir.run().c_str(), 0755);
  ::chmod(socket.c_str(), 0666);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, socket.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(4);
    // A ping: length 9, operation 5, object 0.
    unsigned char frame[13] = {9, 0, 0, 0, 5};
    if (::send(fd, frame, sizeof frame, MSG_NOSIGNAL) != sizeof frame) ::_exit(0);
    char reply[16];
    ::_exit(::recv(fd, reply, sizeof reply, 0) > 0 ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the endpoint answered a process of another user";
}
