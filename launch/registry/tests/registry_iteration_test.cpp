// Registry key iteration over a private registry store.
#include "launch/registry/registry_iteration.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace registry::details;

namespace {

class RegistryIterationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/launch-registry-XXXXXX";
    folder_ = ::mkdtemp(pattern);
    ::setenv("TARNWELL_REGISTRY_DIR", folder_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  static void Make(const std::wstring& path) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(h);
  }
  static void SetBytes(const std::wstring& path, const std::wstring& name, const std::wstring& data) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(h, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                   static_cast<DWORD>(data.size() * 2));
    RegCloseKey(h);
  }
  fs::path folder_;
};

std::vector<std::wstring> Walk(const std::wstring& root_path) {
  key root = open_subkey(HKEY_LOCAL_MACHINE, root_path, KEY_READ);
  std::vector<std::wstring> out;
  for (tree_iterator<dfs> it(root, KEY_READ); !it.at_end(); ++it) out.push_back(it->name);
  return out;
}

}  // namespace

TEST_F(RegistryIterationTest, DepthFirstInPreOrderWithoutTheRoot) {
  for (const wchar_t* p :
       {L"SOFTWARE\\T\\A\\A1\\A11", L"SOFTWARE\\T\\A\\A2", L"SOFTWARE\\T\\B", L"SOFTWARE\\T\\C\\C1"})
    Make(p);
  EXPECT_EQ(Walk(L"SOFTWARE\\T"), (std::vector<std::wstring>{L"A", L"A1", L"A11", L"A2", L"B", L"C", L"C1"}));
  // Direct sub-keys only, in index order.
  std::vector<std::wstring> direct;
  for (key_iterator it = subkeys(open_subkey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\T", KEY_READ), KEY_READ);
       !(it == key_iterator::end()); ++it)
    direct.push_back(it->name);
  EXPECT_EQ(direct, (std::vector<std::wstring>{L"A", L"B", L"C"}));
}

TEST_F(RegistryIterationTest, EmptyKeysMissingKeysAndTheEnd) {
  Make(L"SOFTWARE\\Leaf");
  const key leaf = open_subkey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Leaf", KEY_READ);
  ASSERT_FALSE(leaf.empty());
  EXPECT_TRUE(subkeys(leaf, KEY_READ) == key_iterator::end());
  EXPECT_TRUE(Walk(L"SOFTWARE\\Leaf").empty());
  EXPECT_TRUE(open_subkey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Missing", KEY_READ).empty());
  EXPECT_TRUE(Walk(L"SOFTWARE\\Missing").empty());

  key_iterator end;
  try {
    ++end;
    FAIL() << "incrementing the end did not throw";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "iterator unavailable");
  }
  EXPECT_THROW(*end, std::exception);
  tree_iterator<dfs> tree_end;
  EXPECT_THROW(++tree_end, std::exception);
}

TEST_F(RegistryIterationTest, AKeyThatDoesNotOpenIsVisitedEmptyAndHasNoSubKeys) {
  Make(L"SOFTWARE\\R\\Closed\\Inner");
  Make(L"SOFTWARE\\R\\Open");
  HKEY r = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\R", 0, KEY_ALL_ACCESS, &r), ERROR_SUCCESS);
  ASSERT_EQ(platform::SetRegistryKeyDenied(r, L"Closed", true), ERROR_SUCCESS);
  RegCloseKey(r);
  EXPECT_EQ(Walk(L"SOFTWARE\\R"), (std::vector<std::wstring>{L"", L"Open"}));
}

TEST_F(RegistryIterationTest, StringValues) {
  struct Case {
    std::wstring stored;
    std::wstring read;
  } cases[] = {
      {L"plain", L"plain"},
      {std::wstring(L"nul\0\0\0", 6), L"nul"},
      {std::wstring(L"x\0", 2), L"x"},
      {std::wstring(300, L'z'), std::wstring(300, L'z')},
      {std::wstring(L"\0\0", 2), L""},
  };
  for (const auto& c : cases) {
    SetBytes(L"SOFTWARE\\V", L"v", c.stored);
    EXPECT_EQ(read_string_value(open_subkey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\V", KEY_READ), L"v"), c.read);
  }
  EXPECT_EQ(read_string_value(open_subkey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\V", KEY_READ), L"absent"), L"");
  EXPECT_EQ(read_string_value(key{}, L"v"), L"");
}
