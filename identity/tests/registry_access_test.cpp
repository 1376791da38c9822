/*
 * Checks how the product reads its settings, writes the language, empties the NetComputers key and
 * walks subkeys backwards. Most tests prepare keys through the plain registry calls, run one
 * product function and inspect the keys again. The registry is kept in a store file under the
 * test's own root folder.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "identity/internal/product_registry.h"
#include "identity/tests/registry_fixture.h"

namespace {

using namespace pathora::internal;
using pathora_test::kProductKey;

class ProductRegistry : public pathora_test::RegistryFixture {};

TEST_F(ProductRegistry, UserValueWinsAndAnEmptyOneFallsBackToTheMachine) {
  // A missing key reads as empty text and is not an error.
  EXPECT_EQ(ReadProductRegistryString(L"LangDir"), L"");  // neither key exists
  SetProductString(HKEY_LOCAL_MACHINE, L"LangDir", L"german");
  EXPECT_EQ(ReadProductRegistryString(L"LangDir"), L"german");
  SetProductString(HKEY_CURRENT_USER, L"LangDir", L"");
  EXPECT_EQ(ReadProductRegistryString(L"LangDir"), L"german");
  // This value has a size of its own, so looking at the size alone would count it as set; the NULs
  // must be removed before the fallback is decided.
  SetProductString(HKEY_CURRENT_USER, L"LangDir", std::wstring(3, L'\0'));  // NULs only count as empty
  EXPECT_EQ(ReadProductRegistryString(L"LangDir"), L"german");
  SetProductString(HKEY_CURRENT_USER, L"LangDir", L"japanese");
  // The value is found although its name is written in another case.
  EXPECT_EQ(ReadProductRegistryString(L"langdir"), L"japanese");
}

TEST_F(ProductRegistry, ValuesOfAnyLengthReadWholeWithoutTheirNul) {
  // The lengths lie on both sides of 260 and above 4000, so reading through a fixed buffer of such
  // a size would cut a value. The short last text follows the longest one and must not carry over
  // any of its characters.
  for (const std::wstring& text : {std::wstring(L"x"), std::wstring(259, L'a'), std::wstring(260, L'b'),
                                   std::wstring(4000, L'c') + L"/end", std::wstring(L"/srv/templates/")}) {
    SetProductString(HKEY_CURRENT_USER, L"PathForTemplate", text);
    EXPECT_EQ(ReadProductRegistryString(L"PathForTemplate"), text) << text.size();
  }
  // A value whose type is not text is read all the same, and never overruns.
  HKEY key = Create(HKEY_CURRENT_USER, kProductKey);
  // Three bytes are one and a half UTF-16 units: 'a' and 0 form one character and the odd byte is
  // dropped, hence the size of 1.
  const BYTE odd[3] = {'a', 0, 'b'};
  ASSERT_EQ(RegSetValueExW(key, L"Odd", 0, REG_BINARY, odd, 3), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(ReadProductRegistryString(L"Odd").size(), 1u);
}

TEST_F(ProductRegistry, LanguageIsWrittenAsUtf16StringUnderTheUserKeyOnly) {
  // A null language writes nothing at all; not even the store file appears.
  WriteLanguageSetting(nullptr);
  EXPECT_FALSE(std::filesystem::exists(root_ / "registry" / platform::kRegistryStoreFile));
  WriteLanguageSetting(L"japanese");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kProductKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  ASSERT_EQ(RegQueryValueExW(key, L"LangDir", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  // Eight letters and the final NUL at two bytes each make 18, even where wchar_t takes four
  // bytes.
  EXPECT_EQ(size, 18u);
  RegCloseKey(key);
  // Writing the setting must not create the product key for the machine.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(ProductRegistry, NetComputersLosesEveryLevelButStays) {
  const std::wstring net = std::wstring(kProductKey) + L"\\NetComputers";
  // The paths are one to three levels deep and two of them share hostA, so NetComputers has three
  // direct subkeys.
  for (const wchar_t* path : {L"\\hostA\\share1\\deep", L"\\hostA\\share2", L"\\hostB", L"\\hostC\\x\\y"}) {
    HKEY key = Create(HKEY_CURRENT_USER, net + path);
    const DWORD one = 1;
    RegSetValueExW(key, L"Flag", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    RegCloseKey(key);
  }
  // This key lies beside NetComputers and shows that the deletion does not reach past it.
  RegCloseKey(Create(HKEY_CURRENT_USER, std::wstring(kProductKey) + L"\\Sibling\\Kept"));
  ASSERT_EQ(SubKeyCount(HKEY_CURRENT_USER, net), 3u);
  EXPECT_EQ(DeleteNetComputers(), 1);
  EXPECT_EQ(SubKeyCount(HKEY_CURRENT_USER, net), 0u);
  EXPECT_EQ(SubKeyCount(HKEY_CURRENT_USER, std::wstring(kProductKey) + L"\\Sibling"), 1u);
}

TEST_F(ProductRegistry, NetComputersKeepsASubKeyThatCannotBeOpened) {
  const std::wstring net = std::wstring(kProductKey) + L"\\NetComputers";
  RegCloseKey(Create(HKEY_CURRENT_USER, net + L"\\closed\\inside"));
  RegCloseKey(Create(HKEY_CURRENT_USER, net + L"\\open\\inside"));
  RegCloseKey(Create(HKEY_CURRENT_USER, net + L"\\plain"));
  HKEY key = Create(HKEY_CURRENT_USER, net);
  // The denial is set through the parent key and names the subkey that can no longer be opened.
  ASSERT_EQ(platform::SetRegistryKeyDenied(key, L"closed", true), ERROR_SUCCESS);
  RegCloseKey(key);
  // The result is 1 although a subkey remains, so it does not mean that the key is now empty.
  EXPECT_EQ(DeleteNetComputers(), 1);
  EXPECT_EQ(SubKeyCount(HKEY_CURRENT_USER, net), 1u);  // only "closed" stays, with its child
  key = Create(HKEY_CURRENT_USER, net);
  wchar_t name[16];
  // The length goes in as the room in characters, including the NUL.
  DWORD length = 16;
  ASSERT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, L"closed");
  // The denial has to be lifted before the last check, which must open "closed" to count its
  // child.
  ASSERT_EQ(platform::SetRegistryKeyDenied(key, L"closed", false), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(SubKeyCount(HKEY_CURRENT_USER, net + L"\\closed"), 1u);
}

TEST_F(ProductRegistry, MissingNetComputersIsCreatedEmpty) {
  const std::wstring net = std::wstring(kProductKey) + L"\\NetComputers";
  // All bits set stands for a key that is not there, as distinct from 0 for one that exists
  // without subkeys.
  EXPECT_EQ(SubKeyCount(HKEY_CURRENT_USER, net), ~DWORD{0});
  EXPECT_EQ(DeleteNetComputers(), 1);
  EXPECT_EQ(SubKeyCount(HKEY_CURRENT_USER, net), 0u);
}

TEST_F(ProductRegistry, ReverseIteratorWalksFromTheLastSubKeyAndGuardsTheEnd) {
  using registry::details::reverse_key_iterator;
  HKEY parent = Create(HKEY_CURRENT_USER, L"SOFTWARE\\Walk");
  // The names are created out of order on purpose. The walk must give c, b, a, which is the
  // reverse of the sorted order; reversing the creation order would give c, a, b.
  for (const wchar_t* name : {L"b", L"a", L"c"}) RegCloseKey(Create(parent, name));
  RegCloseKey(parent);
  const registry::key key = registry::key::open(HKEY_CURRENT_USER, L"SOFTWARE\\Walk", KEY_READ);
  ASSERT_TRUE(key);
  const registry::key copy = key;  // copies share the handle
  EXPECT_EQ(copy.handle(), key.handle());

  std::vector<std::wstring> seen;
  reverse_key_iterator it(key, KEY_READ);
  // A default-constructed iterator serves as the end. Stepping on from the first subkey, "a",
  // makes the walking iterator equal to it without throwing.
  const reverse_key_iterator end;
  for (; !(it == end); ++it) {
    seen.push_back(it->name());
    EXPECT_TRUE(*it);
  }
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"c", L"b", L"a"}));
  try {
    // The loop has left the iterator at the end, so one more step must throw instead of wrapping
    // round or reading a subkey that does not exist.
    ++it;
    FAIL() << "incrementing the end must throw";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "iterator unavailable");
  }
  // An empty key and a key without subkeys both start at the end, so a loop over them runs zero
  // times.
  EXPECT_TRUE(reverse_key_iterator(registry::key(), KEY_READ) == end);
  const registry::key leaf = registry::key::open(HKEY_CURRENT_USER, L"SOFTWARE\\Walk\\a", KEY_READ);
  EXPECT_TRUE(reverse_key_iterator(leaf, KEY_READ) == end);
  // Opening a missing key does not throw; it gives a key that tests false and whose name is empty.
  const registry::key missing = registry::key::open(HKEY_CURRENT_USER, L"SOFTWARE\\Nowhere", KEY_READ);
  EXPECT_FALSE(missing);
  EXPECT_TRUE(missing.name().empty());
}

}  // namespace
