// The node's keyed lists (sorted vectors with shared key texts) and the text form they give:
// a file written before this layout, committed beside the tests, reads back and is written
// again byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/text.h"
#include "fileio/project_settings.h"
#include "fileio/settings_map.h"

namespace {

namespace fs = std::filesystem;
using settings_tree::SettingsKey;
using settings_tree::SettingsMap;

std::vector<std::wstring> Keys(const SettingsMap<int>& map) {
  std::vector<std::wstring> keys;
  for (const auto& [key, value] : map) keys.push_back(key.str());
  return keys;
}

TEST(SettingsMap, KeepsCodePointOrderWhateverTheInsertionOrder) {
  // The order std::map<CZNQString> gave: capitals before small letters, a prefix before its
  // extensions, letters past ASCII last.
  const std::vector<std::wstring> sorted{L"1st", L"Alpha", L"Zeta", L"a", L"a b", L"ab", L"alpha", L"\u00d6l"};
  const std::vector<std::vector<int>> orders{
      {0, 1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1, 0}, {3, 7, 0, 5, 1, 6, 2, 4}, {5, 5, 0, 0, 7, 1, 2, 3, 4, 6}};
  for (const auto& order : orders) {
    SettingsMap<int> map;
    for (int i : order) map[sorted[static_cast<std::size_t>(i)]] = i;
    EXPECT_EQ(Keys(map), sorted);
    for (std::size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(map.at(sorted[i]), static_cast<int>(i));
  }
  // Past the short walk: many keys found by halving, in order.
  SettingsMap<int> many;
  for (int i = 99; i >= 0; --i) many[L"k" + std::to_wstring(i)] = i;
  ASSERT_EQ(many.size(), 100u);
  EXPECT_TRUE(std::is_sorted(many.begin(), many.end(),
                             [](const auto& a, const auto& b) { return a.first.str() < b.first.str(); }));
  for (int i = 0; i < 100; ++i) EXPECT_EQ(many.at(L"k" + std::to_wstring(i)), i);
}

TEST(SettingsMap, LooksUpErasesAndComparesLikeAMap) {
  SettingsMap<std::wstring> map;
  map[L"b"] = L"2";
  map[CZNQString(L"a")] = L"1";
  map[std::wstring(L"c")] = L"3";
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(map[L"a"], L"1");  // present: not added again
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(map.count(L"b"), 1u);
  EXPECT_EQ(map.count(L"B"), 0u);
  EXPECT_EQ(map.find(L"x"), map.end());
  EXPECT_THROW(static_cast<void>(map.at(L"x")), std::out_of_range);
  const SettingsMap<std::wstring> copy = map;
  EXPECT_EQ(copy, map);
  EXPECT_EQ(map.erase(L"b"), 1u);
  EXPECT_EQ(map.erase(L"b"), 0u);
  EXPECT_FALSE(copy == map);
  EXPECT_EQ(copy.size(), 3u);  // the copy is its own
  const std::vector<std::wstring> keys{L"a", L"c"};
  std::vector<std::wstring> seen;
  for (const auto& [key, value] : map) seen.push_back(key.str());
  EXPECT_EQ(seen, keys);
  map.clear();
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.find(L""), map.end());
}

TEST(SettingsKey, TextsOutliveTheirMakersAndCrossThreads) {
  // Keys made on several threads (each with its own cache of texts), the nodes handed to
  // this thread and compared and destroyed here after the makers have ended.
  std::vector<CZNQProjectSettings> made(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < made.size(); ++t)
    threads.emplace_back([&made, t] {
      for (int i = 0; i < 500; ++i) {
        CZNQProjectSettings child;
        child.SetInt(L"Solved", i);
        child.SetStringValue((L"key" + std::to_wstring(i % 300)).c_str(), L"v");
        made[t].SetChildAt(L"Goal", std::move(child), i);
      }
    });
  for (auto& t : threads) t.join();
  for (std::size_t t = 1; t < made.size(); ++t) EXPECT_EQ(made[t], made[0]);
  std::vector<CZNQProjectSettings> goals;
  ASSERT_TRUE(made[3].GetChildren(L"Goal", goals));
  ASSERT_EQ(goals.size(), 500u);
  int solved = -1;
  EXPECT_TRUE(goals[499].GetInt(L"Solved", solved));
  EXPECT_EQ(solved, 499);
  EXPECT_EQ(goals[499].m_values.begin()->first.str(), L"Solved");
  made.clear();
  EXPECT_EQ(goals[10].m_values.find(L"key10")->second, L"v");
}

// A key longer than the shared ones is a text of its own, found and written as any other.
TEST(SettingsKey, LongKeysAreKeysToo) {
  const std::wstring longKey(200, L'k');
  CZNQProjectSettings node;
  node.SetStringValue(longKey.c_str(), L"long");
  std::wstring text;
  EXPECT_TRUE(node.GetString(longKey.c_str(), text));
  EXPECT_EQ(text, L"long");
  CZNQProjectSettings back;
  ASSERT_TRUE(back.LoadFromText(node.ToText()));
  EXPECT_EQ(back, node);
}

// A tree holding every form the text has: keys that sort by code point (capitals, prefixes,
// letters past ASCII), keys that are no element name, escaped and non-ASCII values, number
// texts, arrays with empty and blank items, and lists of child nodes several levels deep.
CZNQProjectSettings FixtureTree() {
  CZNQProjectSettings root;
  root.SetStringValue(L"Zeta", L"last");
  root.SetStringValue(L"alpha", L"1");
  root.SetStringValue(L"Alpha", L"2");
  root.SetStringValue(L"a", L"x");
  root.SetStringValue(L"ab", L"y");
  root.SetStringValue(L"a b", L"key with a blank");
  root.SetStringValue(L"1st", L"key with a digit first");
  root.SetStringValue(L"\u00d6lwert", L"Gr\u00fc\u00dfe \u20ac \"quoted\" <tag> & 'apos'");
  root.SetStringValue(L"multi", L"line1\nline2\tTab\r");
  root.SetStringValue(L"control", L"\x01\x1f");
  root.SetStringValue(L"empty", L"");
  root.SetDoubleValue(L"pi", 3.141592653589793);
  root.SetDoubleValue(L"tiny", -1e-300);
  root.SetDoubleValue(L"tenth", 0.1);
  root.SetInt64(L"big", static_cast<std::int64_t>(9223372036854775807LL));
  root.SetBoolValue(L"yes", true);
  root.SetDoubleVector(L"Values", {0.1, -2.5, 1e21, 0});
  root.SetStringVector(L"Names", {CZNQString(L"a b"), CZNQString(L""), CZNQString(L"c&d"), CZNQString(L"\u00fc")});
  root.SetIntArrayValue(L"Ints", znq_shared_array<int>(std::vector<int>{1, -2, 3}));
  root.SetStringVector(L"None", {});
  std::vector<CZNQProjectSettings> rows(3);
  for (int i = 0; i < 3; ++i) {
    CZNQProjectSettings& row = rows[static_cast<std::size_t>(i)];
    std::vector<CZNQProjectSettings> parameters(2), goals(3);
    for (int p = 0; p < 2; ++p) parameters[static_cast<std::size_t>(p)].SetDoubleValue(L"Value", 0.001 * i + p);
    for (int g = 0; g < 3; ++g) {
      goals[static_cast<std::size_t>(g)].SetInt(L"Solved", 1);
      goals[static_cast<std::size_t>(g)].SetDoubleValue(L"Value", 300.0 + i * 0.01 + g);
    }
    row.SetChildren(L"Parameter", std::move(parameters));
    row.SetChildren(L"Goal", std::move(goals));
    row.SetChildren(L"ResultSummary", std::vector<CZNQProjectSettings>());
    row.SetInt(L"Status", 3);
    row.SetBoolValue(L"Modified", false);
    row.SetStringValue(L"ProjectUUID", (L"{ROW-" + std::to_wstring(i) + L"}").c_str());
  }
  CZNQProjectSettings scenarios;
  scenarios.SetChildren(L"Scenario", std::move(rows));
  root.SetChildAt(L"Scenarios", std::move(scenarios), 0);
  CZNQProjectSettings deep;
  deep.SetStringValue(L"level", L"3");
  CZNQProjectSettings middle;
  middle.SetChildAt(L"inner", std::move(deep), 1);  // position 0 stays an empty node
  CZNQProjectSettings outer;
  outer.SetChildAt(L"middle", std::move(middle), 0);
  root.SetChildAt(L"zz top", std::move(outer), 0);
  root.SetChildAt(L"Globals", CZNQProjectSettings(), 0);
  return root;
}

fs::path FixtureFile() { return fs::path(TARNWELL_SOURCE_DIR) / "fileio/tests/data/settings/every_form.qjps"; }

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The committed file was written by the earlier layout of the tree (three ordered maps per
// node) from FixtureTree(): the same tree gives the same bytes now.
TEST(SettingsFixture, TheTreeIsWrittenAsBefore) {
  const std::string expected = Bytes(FixtureFile());
  ASSERT_FALSE(expected.empty()) << "missing " << FixtureFile();
  EXPECT_EQ(platform::ToUtf8(FixtureTree().ToText()), expected);
}

TEST(SettingsFixture, AnEarlierFileReadsBackAndIsWrittenAgainUnchanged) {
  const std::string expected = Bytes(FixtureFile());
  ASSERT_FALSE(expected.empty()) << "missing " << FixtureFile();
  CZNQProjectSettings read;
  ASSERT_TRUE(read.LoadFromFile(FixtureFile().wstring()));
  EXPECT_EQ(platform::ToUtf8(read.ToText()), expected);

  std::wstring text;
  EXPECT_TRUE(read.GetString(L"\u00d6lwert", text));
  EXPECT_EQ(text, L"Gr\u00fc\u00dfe \u20ac \"quoted\" <tag> & 'apos'");
  EXPECT_TRUE(read.GetString(L"a b", text));
  EXPECT_EQ(text, L"key with a blank");
  EXPECT_TRUE(read.GetString(L"control", text));
  EXPECT_EQ(text, L"\x01\x1f");
  std::vector<CZNQString> names;
  EXPECT_TRUE(read.GetStringVector(L"Names", names));
  EXPECT_EQ(names, (std::vector<CZNQString>{L"a b", L"", L"c&d", L"\u00fc"}));
  double tenth = 0;
  EXPECT_TRUE(read.GetDouble(L"tenth", tenth));
  EXPECT_EQ(tenth, 0.1);
  std::int64_t big = 0;
  EXPECT_TRUE(read.GetInt64(L"big", big));
  EXPECT_EQ(big, INT64_MAX);

  const auto& rows = read.m_children.at(L"Scenarios").at(0).m_children.at(L"Scenario");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[2].GetString(L"ProjectUUID", text));
  EXPECT_EQ(text, L"{ROW-2}");
  EXPECT_EQ(rows[1].m_children.at(L"Goal").size(), 3u);
  EXPECT_FALSE(rows[1].m_children.contains(L"ResultSummary"));  // an empty list writes nothing
  const auto& inner = read.m_children.at(L"zz top").at(0).m_children.at(L"middle").at(0).m_children.at(L"inner");
  ASSERT_EQ(inner.size(), 2u);
  EXPECT_TRUE(inner[0].m_values.empty());
  EXPECT_TRUE(inner[1].GetString(L"level", text));
  EXPECT_EQ(text, L"3");
  // Every node read from the file knows the file's folder.
  EXPECT_EQ(inner[1].GetConfigDir(), read.GetConfigDir());
  EXPECT_FALSE(read.GetConfigDir().empty());
}

}  // namespace
