// A private registry store per test, and small helpers to fill it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/registry/registry.h"

namespace pathora_test {

// Gives a test its own registry store on disk by pointing TARNWELL_REGISTRY_DIR at a folder named
// after the process and the test. SetUp prepares that folder before the test body runs and
// TearDown deletes it, while the static helpers write and count keys through the ordinary registry
// calls.
inline constexpr const wchar_t* kProductKey = L"SOFTWARE\\UVEK\\PELTAR_Halvex 2026";

class RegistryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::temp_directory_path() / ("tw_identity_" + std::to_string(::getpid()) + "_" +
                                                      info->test_suite_name() + "_" + info->name());
    // A folder left behind under a reused process id would otherwise bring old keys into this
    // test.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    ::setenv("TARNWELL_REGISTRY_DIR", (root_ / "registry").c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // The caller closes the returned key.
  static HKEY Create(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }
  // Stores text with its NUL under the product key of the hive.
  static void SetProductString(HKEY root, const wchar_t* name, const std::wstring& text) {
    HKEY key = Create(root, kProductKey);
    // The length is in bytes: three characters give (3 + 1) * 2 = 8.
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  static DWORD SubKeyCount(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    // All bits set tells a key that cannot be opened from one without subkeys, which counts 0.
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return ~DWORD{0};
    DWORD count = ~DWORD{0};
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr);
    RegCloseKey(key);
    return count;
  }

  std::filesystem::path root_;
};

}  // namespace pathora_test
