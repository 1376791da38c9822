// The built library as its callers see it: the export table, the ordinals, the constants,
// the registry exports and the message boxes.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "identity/pathora.h"
#include "identity/tests/pathora_loader.h"
#include "identity/tests/registry_fixture.h"
#include "platform/base/message_box.h"

namespace {

using pathora_test::LoadedPathora;

class Exports : public pathora_test::RegistryFixture {
 protected:
  LoadedPathora lib_{pathora_test::BuiltLibrary()};
};

TEST_F(Exports, EveryOrdinalAnswersTheFunctionOfItsNameAndNoOtherOrdinalAnswers) {
  ASSERT_NE(lib_.handle(), nullptr);
  std::set<int> ordinals;
  for (const auto& entry : pathora::kOrdinals) {
    void* by_name = ::dlsym(lib_.handle(), entry.name);
    ASSERT_NE(by_name, nullptr) << entry.name;
    EXPECT_EQ(lib_.ByOrdinal(entry.ordinal), by_name) << entry.ordinal << " " << entry.name;
    ordinals.insert(entry.ordinal);
  }
  EXPECT_EQ(ordinals.size(), 50u);
  for (int ordinal = -2; ordinal <= 100; ++ordinal) {
    if (!ordinals.count(ordinal)) {
      EXPECT_EQ(lib_.ByOrdinal(ordinal), nullptr) << ordinal;
    }
  }
  EXPECT_EQ(lib_.ByOrdinal(1 << 30), nullptr);
}

TEST_F(Exports, TheDynamicSymbolTableHoldsTheExportTableAndNothingElse) {
  const std::string command = "nm -D --defined-only " + pathora_test::BuiltLibrary().string();
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> exported;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    exported.insert(text.substr(text.rfind(' ') + 1));
  }
  ASSERT_EQ(::pclose(pipe), 0) << command;
  std::set<std::string> expected{"Pathora_ordinal"};
  for (const auto& entry : pathora::kOrdinals) expected.insert(entry.name);
  EXPECT_EQ(exported, expected);
}

TEST_F(Exports, ConstantsAnswerThisBuildsIdentity) {
  const struct {
    int ordinal;
    const wchar_t* text;
  } texts[] = {
      {2, L"Tarnwell 2026"},
      {5, L"Tarnwell"},
      {10, L"Tarnwell 2026"},
      {13, L"SOFTWARE\\UVEK\\PELTAR_Halvex 2026"},
      {17, L"Remote Solver for Tarnwell 2026"},
      {18, L""},
      {20, L"0.0"},
      {21, L"2026"},
      {22, L" "},
      {24, L".0"},
      {25, L"0"},
      {27, L"SOFTWARE\\KADMILL"},
      {28, L"{85914DF7-BA25-4A2A-808A-769E28ADDA94}"},
      {29, L"SOFTWARE\\KADMILL\\AddInsStartup"},
      {30, L"KADMILL Tarnwell 2026 - Fluid Flow Analysis for KADMILL"},
      {31, L"Description"},
      {35, L"Title"},
      {38, L" SP"},
      {51, L"KADMILL Tarnwell 2026"},
      {59, L"Tarnwell 2026_0"},
      {60, L"Tarnwell 2026"},
      {62, L""},
      {63, L""},
      {65, L""},
  };
  for (const auto& t : texts) EXPECT_EQ(lib_.Text(t.ordinal), t.text) << "ordinal " << t.ordinal;
  const struct { int ordinal, value; } numbers[] = {{8, 0}, {16, 1002}, {19, 6837}, {68, 2025}};
  for (const auto& n : numbers)
    EXPECT_EQ(lib_.Import<int()>(n.ordinal)(), n.value) << "ordinal " << n.ordinal;

  // The formatted strings are formatted once and keep their buffer.
  EXPECT_EQ(lib_.Text(27).c_str() != nullptr, true);
  EXPECT_EQ(lib_.Import<const wchar_t*()>(27)(), lib_.Import<const wchar_t*()>(27)());
  EXPECT_EQ(lib_.Import<const wchar_t*()>(29)(), lib_.Import<const wchar_t*()>(29)());
  EXPECT_NE(lib_.Text(26).find(L"6837"), std::wstring::npos);

  BSTR first = lib_.Import<BSTR()>(57)();
  BSTR second = lib_.Import<BSTR()>(57)();
  EXPECT_NE(first, second);  // a fresh BSTR each time
  EXPECT_EQ(LoadedPathora::Take(first), L"PELTAR Applications");
  EXPECT_EQ(LoadedPathora::Take(second), L"PELTAR Applications");
}

TEST_F(Exports, NameTakingExportsAnswerNullForANullName) {
  for (int ordinal : {14, 49, 50, 66, 69}) EXPECT_EQ(lib_.Path(ordinal, nullptr), L"<null>") << ordinal;
  EXPECT_EQ(lib_.Path(66, L"abcd"), L"<null>");  // shorter than five characters
}

TEST_F(Exports, SetResDirAndNetComputersWorkThroughTheRegistry) {
  lib_.Import<void(const wchar_t*)>(41)(nullptr);
  EXPECT_FALSE(std::filesystem::exists(root_ / "registry" / platform::kRegistryStoreFile));
  lib_.Import<void(const wchar_t*)>(41)(L"japanese");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, pathora_test::kProductKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueExW(key, L"LangDir", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 18u);
  RegCloseKey(key);

  const std::wstring net = std::wstring(pathora_test::kProductKey) + L"\\NetComputers";
  RegCloseKey(Create(HKEY_CURRENT_USER, net + L"\\one\\two\\three"));
  RegCloseKey(Create(HKEY_CURRENT_USER, net + L"\\four"));
  EXPECT_EQ(lib_.Import<int()>(39)(), 1);
  EXPECT_EQ(SubKeyCount(HKEY_CURRENT_USER, net), 0u);
}

class MessageBoxes : public Exports {
 protected:
  void SetUp() override {
    Exports::SetUp();
    previous_ = platform::SetMessageBoxSink([this](const platform::MessageBoxRequest& r) {
      shown_.push_back(r);
      return IDOK;
    });
    platform::SetActiveWindowProvider([] { return reinterpret_cast<HWND>(0x5150); });
  }
  void TearDown() override {
    platform::SetMessageBoxSink(previous_);
    platform::SetActiveWindowProvider(nullptr);
    Exports::TearDown();
  }
  platform::MessageBoxSink previous_;
  std::vector<platform::MessageBoxRequest> shown_;
};

TEST_F(MessageBoxes, FormattedTextIsShownTopMostOverTheActiveWindowWithTheProductCaption) {
  auto wmsg = lib_.Import<void(const wchar_t*, ...)>(4);
  auto msg = lib_.Import<void(const char*, ...)>(3);
  wmsg(L"%d files", 3);
  msg("%s: %d", "caf\xC3\xA9", 7);
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[0].text, L"3 files");
  EXPECT_EQ(shown_[1].text, L"caf\u00e9: 7");
  for (const auto& box : shown_) {
    EXPECT_EQ(box.caption, L"Tarnwell 2026");
    EXPECT_EQ(box.style, MB_TOPMOST);
    EXPECT_EQ(box.owner, reinterpret_cast<HWND>(0x5150));
  }
}

TEST_F(MessageBoxes, NullFormatShowsNothingAndLongTextsStopAt1023Characters) {
  auto wmsg = lib_.Import<void(const wchar_t*, ...)>(4);
  auto msg = lib_.Import<void(const char*, ...)>(3);
  msg(nullptr);
  wmsg(nullptr);
  EXPECT_TRUE(shown_.empty());
  const std::wstring exact(1023, L'x');
  const std::string long_narrow(5000, 'y');
  wmsg(L"%ls", exact.c_str());
  wmsg(L"%ls%ls", exact.c_str(), exact.c_str());
  msg("%s", long_narrow.c_str());
  ASSERT_EQ(shown_.size(), 3u);
  EXPECT_EQ(shown_[0].text, exact);
  EXPECT_EQ(shown_[1].text, exact);
  EXPECT_EQ(shown_[2].text, std::wstring(1023, L'y'));
}

}  // namespace
