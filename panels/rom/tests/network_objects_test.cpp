// The stand-in network the panels edit: removing a node takes every link that names it, from
// nodes before and after it, and names in use are refused until their node goes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "standin/rom_objects/rom_objects.h"

namespace {

std::vector<std::wstring> LinkKeys(const boost::shared_ptr<IZNQNetworkAssemblyNode>& node) {
  std::vector<std::wstring> keys;
  for (const auto& key : node->GetLinkKeys()) keys.push_back(key.str());
  std::sort(keys.begin(), keys.end());
  return keys;
}

std::vector<std::wstring> Names(standin_rom::NetworkAssembly& network) {
  std::vector<std::wstring> names;
  for (const auto& node : network.GetNodes()) names.push_back(node->GetName().str());
  return names;
}

}  // namespace

TEST(NetworkObjectsTest, RemovingANodeTakesTheLinksThatNameItAndNoOthers) {
  // Nodes A..E; each link is written holder -> named node, in both directions of index.
  const std::vector<std::pair<int, int>> links = {{3, 0}, {1, 0}, {0, 2}, {2, 3}, {4, 3}, {4, 0}, {1, 4}};
  struct Case {
    const char* what;
    std::vector<int> removals;  // indices at the time of each removal
  } cases[] = {
      {"the first node, named from before and after", {0}},
      {"a middle node that names others and is named", {3}},
      {"the last node, which names others", {4}},
      {"from the end to the start", {4, 3, 2, 1, 0}},
      {"from the start", {0, 0, 0, 0, 0}},
      {"alternating", {1, 2, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto network = boost::make_shared<standin_rom::NetworkAssembly>();
    std::vector<boost::shared_ptr<IZNQNetworkAssemblyNode>> nodes;
    for (const wchar_t* name : {L"A", L"B", L"C", L"D", L"E"}) nodes.push_back(network->AddNode(name));
    std::vector<std::wstring> keys;
    for (const auto& node : nodes) keys.push_back(node->GetKey().str());
    for (const auto& [holder, named] : links) ASSERT_TRUE(nodes[holder]->AddLink(keys[named].c_str()));
    std::vector<int> alive = {0, 1, 2, 3, 4};
    for (const int index : c.removals) {
      const int gone = alive[static_cast<std::size_t>(index)];
      network->RemoveNode(index);
      alive.erase(alive.begin() + index);
      // What each staying node should still hold: its links to nodes still there.
      for (std::size_t i = 0; i < alive.size(); ++i) {
        std::vector<std::wstring> want;
        for (const auto& [holder, named] : links)
          if (holder == alive[i] && std::count(alive.begin(), alive.end(), named)) want.push_back(keys[named]);
        std::sort(want.begin(), want.end());
        EXPECT_EQ(LinkKeys(network->GetNode(static_cast<int>(i))), want) << "after node " << gone << " went";
      }
    }
    EXPECT_EQ(network->Size(), alive.size());
  }
}

TEST(NetworkObjectsTest, ANodeHeldAfterItsRemovalKeepsItsLinksAndLeavesTheNetworkAlone) {
  auto network = boost::make_shared<standin_rom::NetworkAssembly>();
  auto a = network->AddNode(L"A"), b = network->AddNode(L"B"), c = network->AddNode(L"C");
  ASSERT_TRUE(b->AddLink(a->GetKey().c_str()));
  ASSERT_TRUE(c->AddLink(a->GetKey().c_str()));
  network->RemoveNode(1);
  EXPECT_EQ(LinkKeys(b), std::vector<std::wstring>{a->GetKey().str()}) << "the removed node keeps what it held";
  // Links the removed node gains or loses are none of the network's business.
  ASSERT_TRUE(b->AddLink(c->GetKey().c_str()));
  b->RemoveLink(a->GetKey().c_str());
  network->RemoveNode(0);
  EXPECT_TRUE(LinkKeys(c).empty()) << "the link naming A went with A";
  EXPECT_EQ(LinkKeys(b), std::vector<std::wstring>{c->GetKey().str()});
  EXPECT_EQ(Names(*network), std::vector<std::wstring>{L"C"});
}

TEST(NetworkObjectsTest, ANameInUseIsRefusedUntilItsNodeGoes) {
  auto network = boost::make_shared<standin_rom::NetworkAssembly>();
  ASSERT_TRUE(network->AddNode(L"A"));
  for (const wchar_t* refused : {L"A", L"", L"  ", L"tab\there"}) EXPECT_FALSE(network->AddNode(refused));
  EXPECT_EQ(network->CheckNodeName(L"A", -1), 2) << "the refusals left the name's count alone";
  EXPECT_EQ(network->CheckNodeName(L"A", 0), 0) << "its own node may keep it";
  ASSERT_TRUE(network->AddNode(L"B"));
  network->RemoveNode(0);
  EXPECT_EQ(network->CheckNodeName(L"A", -1), 0);
  ASSERT_TRUE(network->AddNode(L"A"));
  network->GetNode(1)->SetName(L"Z");
  EXPECT_FALSE(network->AddNode(L"Z")) << "a renamed node holds its new name";
  EXPECT_TRUE(network->AddNode(L"A")) << "and frees its old one";
  EXPECT_EQ(Names(*network), (std::vector<std::wstring>{L"B", L"Z", L"A"}));
}

// The temperatures file comes from the solver process: one that is not what the solver writes
// (probes that are no objects, values that are no numbers, too few probes) is refused with the
// reason, and the network keeps no results; a good one gives each node its temperature.
TEST(NetworkObjectsTest, TemperaturesThatCannotBeReadAreRefusedWithTheReason) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("network_results_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "out");
  auto network = boost::make_shared<standin_rom::NetworkAssembly>();
  ASSERT_TRUE(network->AddNode(L"A"));
  ASSERT_TRUE(network->AddNode(L"B"));
  const struct {
    const char* text;
    bool ok;
  } cases[] = {
      {R"({"probes": [{"value": 300.5}, {"value": 301}]})", true},
      {R"({"probes": [{"value": 300.5}, {"value": "hot"}]})", false},
      {R"({"probes": [{"value": 300.5}, 301]})", false},
      {R"({"probes": [{"value": 300.5}, {}]})", false},
      {R"({"probes": {"a": 1, "b": 2}})", false},
      {R"({"probes": "two"})", false},
      {R"({"probes": [{"value": 300.5}]})", false},
      {R"([1, 2])", false},
      {"not json", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::ofstream(folder / "out" / "Temperatures.json", std::ios::trunc) << c.text;
    network->results.clear();
    std::string error;
    EXPECT_EQ(standin_rom::ReadNetworkResults(*network, folder.wstring(), error), c.ok);
    EXPECT_EQ(error.empty(), c.ok) << error;
    EXPECT_EQ(network->results.size(), c.ok ? 2u : 0u);
  }
  std::filesystem::remove_all(folder);
}
