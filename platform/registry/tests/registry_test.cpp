/*
 * Drives the registry calls the way a program would and checks their status codes, byte counts and
 * what remains in the store file. The fixture gives each test a directory of its own and names it
 * in TARNWELL_REGISTRY_DIR; writer processes inherit that variable and so share the store with the
 * test. Most checks write through one handle and read through a newly opened one, so they see
 * stored state and not just what the handle accepted. Crash and failure points are switched on
 * through environment variables, which must be cleared before the next step that should succeed.
 */
#include "platform/registry/registry.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The process environment, handed on to spawned writers so that they find the same store
// directory.
extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kProduct = L"SOFTWARE\\UVEK\\Test Product";

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's names make the path unique, so test programs running at the
    // same time do not share a store.
    dir_ = fs::temp_directory_path() /
           ("tw_registry_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    // Process ids are reused, so a directory left by an earlier run could otherwise supply old
    // keys.
    fs::remove_all(dir_);
    ::setenv("TARNWELL_REGISTRY_DIR", dir_.c_str(), 1);
  }
  // Runs even when an ASSERT ended the test early, so a failure point still set cannot leak into
  // the next test of this process.
  void TearDown() override {
    ::unsetenv("TARNWELL_CRASH_POINT");
    ::unsetenv("TARNWELL_FAIL_POINT");
    fs::remove_all(dir_);
  }

  static HKEY Create(HKEY root, const wchar_t* path, REGSAM access = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    // EXPECT is used because ASSERT needs a function returning void. After a failed call the
    // caller goes on with whatever key holds, which starts as null.
    EXPECT_EQ(
        RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    return key;
  }
  // Passes the size in bytes with two per character and one more character for the NUL: "japanese"
  // gives (8 + 1) * 2 = 18.
  static LSTATUS SetText(HKEY key, const wchar_t* name, const std::wstring& text) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * 2));
  }
  // The text of a REG_SZ value without its NUL; "<error N>" when the read fails.
  static std::wstring GetText(HKEY root, const wchar_t* path, const wchar_t* name) {
    // Opens its own handle by path, so the result does not depend on handles the test already
    // holds.
    HKEY key = nullptr;
    if (LSTATUS rc = RegOpenKeyExW(root, path, 0, KEY_READ, &key); rc != ERROR_SUCCESS)
      return L"<error " + std::to_wstring(rc) + L">";
    DWORD size = 0, type = 0;
    // The first query has no buffer and only fetches the byte count; the second fills a buffer of
    // that size.
    LSTATUS rc = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    // Two bytes of registry text become one wchar_t, so 18 bytes need 9 elements.
    std::wstring text(size / 2, L'\0');
    if (rc == ERROR_SUCCESS)
      rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
    // Closed before the result is examined, so a failed read does not leak the handle.
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return L"<error " + std::to_wstring(rc) + L">";
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    // With the trailing NULs gone, a value without bytes and a value holding only a NUL both come
    // back as an empty string.
    return text;
  }
  // Runs the writer helper as a separate process and answers its exit status.
  int RunWriter(const std::vector<std::string>& args, const std::string& crash_point = {}) {
    const std::string program = std::string(TARNWELL_BINARY_DIR) + "/bin/platform_registry_test_writer";
    // This vector owns the argument text. It must be complete before argv takes pointers into it,
    // because growing it could move the strings.
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    // posix_spawn finds the end of both the argument and the environment array by a null pointer.
    argv.push_back(nullptr);
    // Copies the environment without any crash point already set, so the writer stops early only
    // when the caller passes one.
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e)
      if (std::string_view(*e).rfind("TARNWELL_CRASH_POINT=", 0) != 0) env_text.emplace_back(*e);
    if (!crash_point.empty()) env_text.push_back("TARNWELL_CRASH_POINT=" + crash_point);
    // Built after the last push to env_text, for the same reason as argv: the pointers must stay
    // valid until the spawn.
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // A return of -1 means the writer never started or was ended by a signal. Exit statuses are
    // never negative, so the two cannot be confused.
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  fs::path StoreFile() const { return dir_ / platform::kRegistryStoreFile; }

  fs::path dir_;
};

TEST_F(RegistryTest, StringByteCountsFollowUtf16UnitsAndSmallBuffersAskForMore) {
  HKEY key = Create(HKEY_CURRENT_USER, kProduct);
  ASSERT_EQ(SetText(key, L"LangDir", L"japanese"), ERROR_SUCCESS);

  DWORD type = 0, size = 0;
  ASSERT_EQ(RegQueryValueExW(key, L"LangDir", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  // Eight letters and the NUL make nine units of two bytes.
  EXPECT_EQ(size, 18u);

  wchar_t small[4] = {L'x', L'x', L'x', L'x'};
  // The capacity is stated in registry bytes, 4 elements * 2 = 8, and not as sizeof(small), which
  // is larger where wchar_t has four bytes.
  size = sizeof(small) / sizeof(wchar_t) * 2;
  EXPECT_EQ(RegQueryValueExW(key, L"LangDir", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
            ERROR_MORE_DATA);
  // Although the call failed, size now holds the full need, so a caller can allocate and try
  // again.
  EXPECT_EQ(size, 18u);

  // Filled with question marks so that the NUL in the last place can only have come from the call.
  // The value name is also asked for in another case.
  std::wstring whole(9, L'?');
  size = 18;
  ASSERT_EQ(RegQueryValueExW(key, L"langdir", nullptr, &type, reinterpret_cast<BYTE*>(whole.data()), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(whole, std::wstring(L"japanese") + L'\0');

  // A character beyond the basic plane counts two units but fills one wchar_t.
  ASSERT_EQ(SetText(key, L"Wide", L"a\U0001F600b"), ERROR_SUCCESS);
  // GetText sizes its buffer by units, so this text leaves a spare element at the end, which goes
  // away with the trailing NULs.
  EXPECT_EQ(GetText(HKEY_CURRENT_USER, kProduct, L"Wide"), L"a\U0001F600b");
  RegCloseKey(key);
}

// A value written with no bytes reads back as zero bytes into any buffer, untouched, for every
// type; the sanitizer build checks that no copy is made from an empty source.
TEST_F(RegistryTest, EmptyValuesReadBackAsZeroBytes) {
  HKEY key = Create(HKEY_CURRENT_USER, kProduct);
  for (const DWORD type : {REG_SZ, REG_EXPAND_SZ, REG_BINARY}) {
    SCOPED_TRACE(type);
    // A null data pointer is accepted together with a size of zero.
    ASSERT_EQ(RegSetValueExW(key, L"Empty", 0, type, nullptr, 0), ERROR_SUCCESS);
    DWORD got = 0, size = 0;
    ASSERT_EQ(RegQueryValueExW(key, L"Empty", nullptr, &got, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(got, type);
    EXPECT_EQ(size, 0u);
    // Marker letters show whether the call wrote into the buffer.
    wchar_t buffer[2] = {L'x', L'y'};
    size = sizeof buffer / sizeof(wchar_t) * 2;
    ASSERT_EQ(RegQueryValueExW(key, L"Empty", nullptr, &got, reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(buffer[0], L'x');
    // Zero capacity is enough for zero bytes, so the answer must be success and not
    // ERROR_MORE_DATA.
    size = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"Empty", nullptr, &got, reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_SUCCESS);
  }
  RegCloseKey(key);
}

TEST_F(RegistryTest, DwordAndBinaryValuesKeepTheirBytesAcrossProcessesAndRestarts) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Kinds");
  // All four bytes differ, so a swapped or dropped byte would change the number.
  const DWORD number = 0xA1B2C3D4;
  // Holds zeros at the start and in the middle and a 0xFF, which handling the data as text would
  // cut short or alter.
  const BYTE blob[] = {0, 1, 2, 0xFF, 0, 7};
  ASSERT_EQ(RegSetValueExW(key, L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, L"Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
  // A null name addresses the key's unnamed value; the read further down reaches the same value
  // with an empty string.
  ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  RegCloseKey(key);

  // Another process adds a value; this process sees it and keeps its own.
  ASSERT_EQ(RunWriter({"set", "HKLM", "SOFTWARE\\Kinds", "FromChild", "child text"}), 0);
  EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Kinds", L"FromChild"), L"child text");

  // The path is spelled in a different case from the one it was created with and must still find
  // the key.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"software\\KINDS", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0, read_number = 0, size = 4;
  ASSERT_EQ(RegQueryValueExW(key, L"NUMBER", nullptr, &type, reinterpret_cast<BYTE*>(&read_number), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(read_number, number);
  BYTE read_blob[16] = {};
  size = sizeof read_blob;
  ASSERT_EQ(RegQueryValueExW(key, L"Blob", nullptr, &type, read_blob, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  ASSERT_EQ(size, sizeof blob);
  EXPECT_EQ(std::memcmp(read_blob, blob, sizeof blob), 0);
  // Starts at 99 so that the zero checked next must have been written by the call.
  size = 99;
  EXPECT_EQ(RegQueryValueExW(key, L"", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(RegQueryValueExW(key, L"Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);

  // The hives are separate.
  EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"SOFTWARE\\Kinds", L"FromChild"), L"<error 2>");
}

TEST_F(RegistryTest, SubKeysAreCountedAndEnumeratedInNameOrder) {
  HKEY parent = Create(HKEY_CURRENT_USER, L"SOFTWARE\\List");
  // Created out of order, so the sorted list below cannot simply be the order of creation.
  for (const wchar_t* name : {L"beta", L"Alpha", L"gamma"}) RegCloseKey(Create(parent, name));
  DWORD disposition = 0;
  HKEY again = nullptr;
  ASSERT_EQ(RegCreateKeyExW(parent, L"ALPHA", 0, nullptr, 0, KEY_READ, nullptr, &again, &disposition),
            ERROR_SUCCESS);
  // ALPHA matches the existing Alpha, so the key is opened and no fourth one is made. The list
  // below still shows the first spelling.
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  RegCloseKey(again);

  DWORD count = 0, longest = 0;
  ASSERT_EQ(RegQueryInfoKeyW(parent, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(count, 3u);
  // The longest name is counted in characters without its NUL: Alpha and gamma have five.
  EXPECT_EQ(longest, 5u);

  std::vector<std::wstring> names;
  wchar_t name[256];
  for (DWORD i = 0;; ++i) {
    // Goes in as the capacity and comes out as the name's length without the NUL, so it has to be
    // reset for every call.
    DWORD length = 256;
    const LSTATUS rc = RegEnumKeyExW(parent, i, name, &length, nullptr, nullptr, nullptr, nullptr);
    // The normal way out of the loop, reached here at index 3, one past the last key.
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, ERROR_SUCCESS);
    EXPECT_EQ(length, std::wcslen(name));
    names.emplace_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Alpha", L"beta", L"gamma"}));

  DWORD too_short = 5;  // "Alpha" needs 6 with its NUL
  EXPECT_EQ(RegEnumKeyExW(parent, 0, name, &too_short, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  RegCloseKey(parent);
}

TEST_F(RegistryTest, DeletionRefusesParentsAndInvalidatesHandlesOfDeletedKeys) {
  HKEY parent = Create(HKEY_CURRENT_USER, L"SOFTWARE\\Tree");
  HKEY child = Create(parent, L"Child");
  RegCloseKey(Create(child, L"Grandchild"));

  // An empty subkey name means the handle's own key. It is refused while Grandchild exists, just
  // as it is when named through the parent.
  EXPECT_EQ(RegDeleteKeyExW(child, L"", KEY_READ, 0), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyExW(parent, L"Child", KEY_READ, 0), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyExW(child, L"Grandchild", KEY_READ, 0), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyExW(child, L"Grandchild", KEY_READ, 0), ERROR_FILE_NOT_FOUND);

  HKEY second_handle = nullptr;
  // A second handle to the same key, to show that deletion through one handle reaches the others.
  ASSERT_EQ(RegOpenKeyExW(parent, L"Child", 0, KEY_READ, &second_handle), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyExW(child, L"", KEY_READ, 0), ERROR_SUCCESS);

  // Every handle of the deleted key fails cleanly, even once a new key takes the same path.
  DWORD count = 0;
  EXPECT_EQ(RegQueryInfoKeyW(second_handle, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr),
            ERROR_KEY_DELETED);
  RegCloseKey(Create(parent, L"Child"));
  // A new Child now stands at this path, but the old handle must not write into it: a handle
  // belongs to the key it was opened on, not to the path.
  EXPECT_EQ(SetText(child, L"v", L"x"), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteKeyExW(child, L"", KEY_READ, 0), ERROR_KEY_DELETED);
  // A handle outlives its key and still has to be closed, once; a second close finds no such
  // handle.
  EXPECT_EQ(RegCloseKey(child), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(child), ERROR_INVALID_HANDLE);
  RegCloseKey(second_handle);

  // A hive root is never deletable, whatever it contains.
  EXPECT_EQ(RegDeleteKeyExW(HKEY_CURRENT_USER, L"", KEY_READ, 0), ERROR_ACCESS_DENIED);
  RegCloseKey(parent);
}

TEST_F(RegistryTest, AccessRightsAndBadArgumentsAreRefused) {
  // The access mask limits this handle and not the key, so the key is created although the handle
  // cannot write to it.
  HKEY read_only = Create(HKEY_CURRENT_USER, L"SOFTWARE\\Rights", KEY_READ);
  EXPECT_EQ(SetText(read_only, L"v", L"x"), ERROR_ACCESS_DENIED);
  HKEY sub = nullptr;
  EXPECT_EQ(RegCreateKeyExW(read_only, L"New", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(sub, nullptr);
  HKEY write_only = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Rights", 0, KEY_SET_VALUE, &write_only),
            ERROR_SUCCESS);
  DWORD size = 0;
  // Value v was never stored, since its write was refused above. The answer is still access
  // denied, so rights are checked before the value is looked up.
  EXPECT_EQ(RegQueryValueExW(write_only, L"v", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
  wchar_t name[8];
  DWORD length = 8;
  EXPECT_EQ(RegEnumKeyExW(write_only, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
            ERROR_ACCESS_DENIED);
  RegCloseKey(write_only);
  RegCloseKey(read_only);

  // A non-null start value shows that a failed open resets the caller's handle to null.
  HKEY missing = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Nowhere", 0, KEY_READ, &missing),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing, nullptr);
  // Only hives the store keeps are accepted as roots; this one is answered like an unknown handle.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"x", 0, KEY_READ, &missing), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExW(reinterpret_cast<HKEY>(0x1234), L"v", nullptr, nullptr, nullptr, &size),
            ERROR_INVALID_HANDLE);
  // A single name of 256 characters is rejected as an argument, where a plain lookup would have
  // answered that the key was not found.
  const std::wstring too_long(256, L'k');
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, too_long.c_str(), 0, KEY_READ, &missing),
            ERROR_INVALID_PARAMETER);
  // Reading an absent store answers "not found", and creates nothing on disk.
  EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Rights", L"v"), L"<error 2>");
}

TEST_F(RegistryTest, ClosedKeyRefusesOpeningAndDeletionButStillShowsItsName) {
  HKEY parent = Create(HKEY_CURRENT_USER, L"SOFTWARE\\Closed");
  // Opened before the key is denied; the denial applies to later opens only, so this handle stays
  // usable.
  HKEY early = Create(parent, L"Secret");
  ASSERT_EQ(platform::SetRegistryKeyDenied(parent, L"Secret", true), ERROR_SUCCESS);
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(parent, L"secret", 0, KEY_READ, &key), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCreateKeyExW(parent, L"Secret", 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyExW(parent, L"Secret", KEY_READ, 0), ERROR_ACCESS_DENIED);
  wchar_t name[16];
  DWORD length = 16;
  // Listing goes through the parent's handle, so the denied key still appears by name.
  ASSERT_EQ(RegEnumKeyExW(parent, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, L"Secret");
  EXPECT_EQ(SetText(early, L"v", L"still open"), ERROR_SUCCESS);  // an open handle keeps working
  // The denial needs a named subkey; a hive root cannot be closed this way.
  EXPECT_EQ(platform::SetRegistryKeyDenied(HKEY_CURRENT_USER, L"", true), ERROR_INVALID_PARAMETER);

  ASSERT_EQ(platform::SetRegistryKeyDenied(parent, L"Secret", false), ERROR_SUCCESS);
  // The text written through the early handle during the denial was really stored.
  EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"SOFTWARE\\Closed\\Secret", L"v"), L"still open");
  EXPECT_EQ(RegDeleteKeyExW(parent, L"Secret", KEY_READ, 0), ERROR_SUCCESS);
  RegCloseKey(early);
  RegCloseKey(parent);
}

// A writer stopped at any point of its write leaves the last complete store readable.
TEST_F(RegistryTest, WriterKilledMidWayLeavesTheLastCompleteState) {
  // A complete first write gives the crashed writers a state to fall back to.
  ASSERT_EQ(RunWriter({"set", "HKCU", "SOFTWARE\\Crash", "Value", "first"}), 0);
  for (const char* point : {"mid_write", "before_rename"}) {
    SCOPED_TRACE(point);
    // Status 86 shows that the writer stopped at the crash point; the helper's own statuses are 0
    // to 3.
    EXPECT_EQ(RunWriter({"set", "HKCU", "SOFTWARE\\Crash", "Value", "second"}, point), 86);
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"SOFTWARE\\Crash", L"Value"), L"first");
  }
  // The next complete write succeeds and clears the crashed writers' temporary files.
  ASSERT_EQ(RunWriter({"set", "HKCU", "SOFTWARE\\Crash", "Value", "third"}), 0);
  EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"SOFTWARE\\Crash", L"Value"), L"third");
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  // Stopped once the new file is in place: the write is complete.
  EXPECT_EQ(RunWriter({"set", "HKCU", "SOFTWARE\\Crash", "Value", "fourth"}, "after_rename"), 86);
  EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"SOFTWARE\\Crash", L"Value"), L"fourth");
}

TEST_F(RegistryTest, FailedRenameReportsAnErrorAndForgetsTheChange) {
  HKEY key = Create(HKEY_CURRENT_USER, L"SOFTWARE\\Fail");
  ASSERT_EQ(SetText(key, L"Value", L"kept"), ERROR_SUCCESS);
  ::setenv("TARNWELL_FAIL_POINT", "rename", 1);
  // The writer's rename fails in this process, so the error must reach the caller.
  EXPECT_EQ(SetText(key, L"Value", L"lost"), ERROR_CANTWRITE);
  EXPECT_EQ(SetText(key, L"Other", L"lost"), ERROR_CANTWRITE);
  ::unsetenv("TARNWELL_FAIL_POINT");
  // Read after the failure point is cleared: neither the changed value nor the new one may survive
  // in memory, where a later write would carry it to the file. Error 2 is ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"SOFTWARE\\Fail", L"Value"), L"kept");
  EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"SOFTWARE\\Fail", L"Other"), L"<error 2>");
  RegCloseKey(key);
}

// A registration writes hundreds of values: in a batch they reach the file once, at its end.
TEST_F(RegistryTest, BatchedWritesReachTheFileOnceAndAFailedEndKeepsNone) {
  HKEY key = Create(HKEY_CURRENT_USER, L"SOFTWARE\\Batch");
  ASSERT_EQ(SetText(key, L"Before", L"kept"), ERROR_SUCCESS);
  // Reads the raw file past the registry calls, because those also show a batch's pending changes.
  const auto file_text = [&] {
    std::ifstream in(StoreFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = file_text();
  {
    platform::RegistryWriteBatch batch;
    ASSERT_EQ(SetText(key, L"A", L"one"), ERROR_SUCCESS);
    {
      platform::RegistryWriteBatch inner;  // joins the outer batch
      ASSERT_EQ(SetText(key, L"B", L"two"), ERROR_SUCCESS);
      // The inner end reports success but writes nothing; the outer batch alone decides when the
      // file changes.
      EXPECT_EQ(inner.Finish(), ERROR_SUCCESS);
    }
    // Creating a key is held back by the batch in the same way as setting a value.
    HKEY sub = Create(key, L"Sub");
    ASSERT_EQ(SetText(sub, L"C", L"three"), ERROR_SUCCESS);
    RegCloseKey(sub);
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"SOFTWARE\\Batch", L"B"), L"two") << "the batch reads its own writes";
    EXPECT_EQ(file_text(), before) << "nothing reaches the file before the end";
    EXPECT_EQ(batch.Finish(), ERROR_SUCCESS);
  }
  EXPECT_NE(file_text(), before);
  // Another process reads what the batch wrote.
  EXPECT_EQ(RunWriter({"expect", "HKCU", "SOFTWARE\\Batch\\Sub", "C", "three"}), 0);
  EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"SOFTWARE\\Batch\\Sub", L"C"), L"three");

  // The end's one write fails: every change of the batch is forgotten.
  {
    platform::RegistryWriteBatch batch;
    // A already holds "one" from the first batch and D is new, so forgetting must both restore an
    // old value and remove an added one.
    ASSERT_EQ(SetText(key, L"A", L"lost"), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, L"D", L"lost"), ERROR_SUCCESS);
    ::setenv("TARNWELL_FAIL_POINT", "rename", 1);
    // The failure point is set only now, since the writes above do not touch the file and report
    // success before the outcome is known.
    EXPECT_EQ(batch.Finish(), ERROR_CANTWRITE);
    ::unsetenv("TARNWELL_FAIL_POINT");
  }
  EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"SOFTWARE\\Batch", L"A"), L"one");
  EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"SOFTWARE\\Batch", L"D"), L"<error 2>");
  RegCloseKey(key);
}

TEST_F(RegistryTest, ConcurrentWritersInSeparateProcessesLoseNothing) {
  constexpr int kPerWriter = 40;
  const std::string program = std::string(TARNWELL_BINARY_DIR) + "/bin/platform_registry_test_writer";
  std::vector<pid_t> pids;
  // All three writers start before any is waited for, so that their writes overlap. RunWriter
  // waits for its process and would run them one after another.
  for (const char* prefix : {"a", "b", "c"}) {
    std::vector<std::string> all{program,          "fill", "HKCU",
                                 "SOFTWARE\\Many", prefix, std::to_string(kPerWriter)};
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A writer exits with 0 only if every one of its writes succeeded, so an error under
    // contention shows here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Many", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD values = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  // The prefixes keep the names apart, so 3 * 40 = 120 values must exist. A writer saving over
  // another's change from an old copy would leave fewer.
  EXPECT_EQ(values, 3u * kPerWriter);
  RegCloseKey(key);
  EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"SOFTWARE\\Many", L"b39"), L"39");
}

TEST_F(RegistryTest, DamagedStoreReadsAsEmptyAndIsSetAsideOnTheNextWrite) {
  // Nothing has been written yet, so the store directory has to be made by hand.
  fs::create_directories(dir_);
  const std::vector<std::string> damaged = {
      "", "garbage\x01\x02",
      "{\"format\":\"tarnwell-registry\",\"version\":1,\"hives\":{\"HKEY_CURRENT_USER\":",
      std::string(5000, '[')};
  for (const auto& text : damaged) {
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the read below.
    std::ofstream(StoreFile(), std::ios::binary | std::ios::trunc) << text;
    // A damaged store answers like an empty one, with "not found" and not with a read error.
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"SOFTWARE\\Any", L"v"), L"<error 2>");
  }
  // A truncated copy of a good store is damaged too.
  HKEY key = Create(HKEY_CURRENT_USER, L"SOFTWARE\\Any");
  ASSERT_EQ(SetText(key, L"v", L"good"), ERROR_SUCCESS);
  RegCloseKey(key);
  const auto size = fs::file_size(StoreFile());
  // Half of a valid file is cut off, as an incomplete copy would leave it.
  fs::resize_file(StoreFile(), size / 2);
  EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"SOFTWARE\\Any", L"v"), L"<error 2>");

  // This first write after the damage moves the truncated file aside and starts a new store.
  key = Create(HKEY_CURRENT_USER, L"SOFTWARE\\Any");
  ASSERT_EQ(SetText(key, L"v", L"fresh"), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"SOFTWARE\\Any", L"v"), L"fresh");
  int aside = 0;
  for (const auto& entry : fs::directory_iterator(dir_))
    aside += entry.path().filename().string().find(".damaged-") != std::string::npos;
  // Four damaged texts were read in the loop, but reading leaves the file where it is; only the
  // last of them was still there when a write came.
  EXPECT_EQ(aside, 2);  // the bracket soup and the truncated store
}

}  // namespace
