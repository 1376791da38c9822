// Selection boxes and their controller against a recording page service: the event sequences
// call for call, item ids, nested scopes, and the UTF-8 decoder.
#include <gtest/gtest.h>

#include <map>

#include "monitor/panelor/selection_boxes.h"
#include "monitor/tests/standins.h"
#include "monitor/widgets/ui_widgets.h"
#include "platform/base/json_text.h"

namespace panelor_test {
namespace {

using Panelor::Json;
using Panelor::SelectionBox;
using Panelor::SelectionBoxesController;

struct SelectionFixture : ::testing::Test {
  std::shared_ptr<Host> host = std::make_shared<Host>();
  std::shared_ptr<SelectionBoxesController> controller = SelectionBoxesController::Create(host);
  std::shared_ptr<ui_widgets::IPageWidget> page;
  std::shared_ptr<SelectionBox> a, b;
  void SetUp() override {
    ASSERT_TRUE(controller);
    Json ui = platform::ParseJson<Json>(R"({"controls": [{"selector": {}}, {"selector": {}}]})");
    page = Vexui::createWidgetsBuilder()->Build("Any", nullptr, {{"uiModel", ui}});
    controller->SetUIModel(page, "uiModel");
    SelectionBoxesController::RebuildScope scope(controller);
    a = controller->GetOrCreateBox(L"Inlet", Json::json_pointer("/controls/0/selector"));
    b = controller->GetOrCreateBox(L"Outlet", Json::json_pointer("/controls/1/selector"));
    host->service->names[a.get()] = "a";
    host->service->names[b.get()] = "b";
    page->Write("uiModel", "/controls/0/selector", a->GetModel());
    page->Write("uiModel", "/controls/1/selector", b->GetModel());
    host->service->calls.clear();
  }
  Json Items(const std::shared_ptr<SelectionBox>& box) { return page->Read("uiModel", box->model_path() + "/items"); }
};

TEST_F(SelectionFixture, TheEventSequencesCallForCall) {
  auto& s = *host->service;
  int changed = 0;
  auto c = controller->ConnectBoxChanged([&](SelectionBox* box) { changed += box == a.get(); });
  a->SetActive(true);
  EXPECT_EQ(s.calls, (std::vector<std::string>{"start a types 0", "current a", "start a types 0", "current a"}));
  EXPECT_EQ(controller->ActiveBox(), a);
  s.calls.clear();
  s.UserPicks(L"Face <1>");
  s.UserPicks(L"Face \u00E92");
  s.UserPicks(L"Face 3");
  EXPECT_EQ(changed, 3);
  EXPECT_TRUE(s.calls.empty());
  EXPECT_EQ(
      platform::DumpJson(Items(a)),
      R"([{"name":"Face <1>","selected":false,"_itemId":1},{"name":"Face é2","selected":false,"_itemId":2},)"
      R"({"name":"Face 3","selected":false,"_itemId":3}])");
  EXPECT_EQ(a->GetItemName(1).str(), L"Face \u00E92");
  // One deletion in the page: the page is asked to remove that position, also position 0.
  s.UserDeletes(a.get(), 0);
  EXPECT_EQ(s.calls, (std::vector<std::string>{"remove a 0"}));
  EXPECT_EQ(Items(a).size(), 2u);
  // The widget selects an item: the page shows exactly the selected positions.
  s.calls.clear();
  page->Write("uiModel", a->model_path() + "/items/1/selected", true);
  EXPECT_EQ(s.calls, (std::vector<std::string>{"show a 1"}));
  // A "selected" of an item that does not exist is ignored.
  s.calls.clear();
  page->Write("uiModel", a->model_path() + "/items/3/selected", true);
  EXPECT_TRUE(s.calls.empty());
  // The page removes all: an empty list, and the page is not asked to remove anything.
  s.UserRemovesAll(a.get());
  EXPECT_TRUE(s.calls.empty());
  EXPECT_EQ(Items(a), Json::array());
  // Ids are never reused.
  s.UserPicks(L"Face 4");
  EXPECT_EQ(Items(a)[0]["_itemId"], 4);
  // Deactivation.
  s.calls.clear();
  a->SetActive(false);
  EXPECT_EQ(s.calls, (std::vector<std::string>{"stop a", "current null"}));
  EXPECT_FALSE(controller->ActiveBox());
}

TEST_F(SelectionFixture, ShorterListsRemoveByIdAndOtherChangesDoNot) {
  auto& s = *host->service;
  a->SetActive(true);
  for (int i = 0; i < 5; ++i) s.UserPicks(L"F" + std::to_wstring(i));
  s.calls.clear();
  std::vector<std::string> removed;
  auto c = a->ConnectItemsRemoved([&](const std::vector<long>& p) { removed.push_back(Positions(p)); });
  Json items = Items(a);
  Json swapped = Json::array({items[1], items[0], items[2], items[3], items[4]});
  page->Write("uiModel", a->model_path() + "/items", swapped);
  EXPECT_TRUE(removed.empty());
  Json shorter = Json::array({swapped[0], swapped[3], swapped[4]});  // drops positions 1 and 2 (ids 1, 3)
  page->Write("uiModel", a->model_path() + "/items", shorter);
  EXPECT_EQ(removed, std::vector<std::string>{"1,2"});
  EXPECT_EQ(s.calls, (std::vector<std::string>{"remove a 1,2"}));
  // An id no item can have (from the widgets' text) removes nothing rather than guessing.
  removed.clear();
  s.calls.clear();
  Json far = Json::array({shorter[0], shorter[1]});
  far[1]["_itemId"] = 1e20;
  page->Write("uiModel", a->model_path() + "/items", far);
  EXPECT_TRUE(removed.empty()) << removed.front();
  EXPECT_TRUE(s.calls.empty());
  page->Write("uiModel", a->model_path() + "/items", shorter);
  // A change under another box's path leaves this one alone.
  s.calls.clear();
  page->Write("uiModel", b->model_path() + "/items", Json::array());
  EXPECT_TRUE(s.calls.empty());
  EXPECT_EQ(Items(a).size(), 3u);
}

TEST_F(SelectionFixture, TwoBoxesAndTheActiveOne) {
  a->SetActive(true);
  b->SetActive(true);
  EXPECT_TRUE(a->IsActive());  // the box never deactivates others
  EXPECT_EQ(controller->ActiveBox(), b);
  host->service->calls.clear();
  a->SetActive(false);
  EXPECT_EQ(controller->ActiveBox(), b);
  EXPECT_TRUE(host->service->calls.empty());
}

TEST_F(SelectionFixture, RebuildsReuseBoxesByNameInAnyCase) {
  a->SetActive(true);
  host->service->UserPicks(L"Face");
  std::weak_ptr<SelectionBox> gone = b;
  b.reset();
  {
    SelectionBoxesController::RebuildScope outer(controller);
    {
      SelectionBoxesController::RebuildScope inner(controller);  // nested: no second start
      auto again = controller->GetOrCreateBox(L"INLET", Json::json_pointer("/controls/5/selector"));
      EXPECT_EQ(again, a);
      EXPECT_EQ(a->model_path(), "/controls/5/selector");
      EXPECT_EQ(a->GetName().str(), L"Inlet");
      EXPECT_EQ(a->GetModel()["items"].size(), 1u);
    }
    EXPECT_FALSE(controller->rebuilding());
    EXPECT_FALSE(controller->GetOrCreateBox(L"Late", Json::json_pointer("/x")));
  }
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(controller->boxes().size(), 1u);
  // Two new boxes of one name in one rebuild: the second replaces the first.
  SelectionBoxesController::RebuildScope scope(controller);
  auto first = controller->GetOrCreateBox(L"New", Json::json_pointer("/n1"));
  auto second = controller->GetOrCreateBox(L"New", Json::json_pointer("/n2"));
  EXPECT_NE(first, second);
  EXPECT_EQ(controller->boxes().at(L"new"), second);
}

TEST_F(SelectionFixture, SuppressedBoxEventsAndEmptyControllers) {
  int changed = 0;
  auto c = controller->ConnectBoxChanged([&](SelectionBox*) { ++changed; });
  {
    SelectionBoxesController::SuppressBoxEventsScope outer(*controller);
    {
      SelectionBoxesController::SuppressBoxEventsScope inner(*controller);
    }
    host->service->box_changed(a.get());
  }
  EXPECT_EQ(changed, 0);
  host->service->box_changed(a.get());
  EXPECT_EQ(changed, 1);
  EXPECT_FALSE(SelectionBoxesController::Create(nullptr));
  struct NoService : platform::core::IZNQSelectionHost {
    std::shared_ptr<platform::core::IZNQPageSelectionService> PageSelectionService() override { return nullptr; }
    void Select(const std::vector<std::shared_ptr<platform::core::IZNQEntity>>&, int, int*) override {}
  };
  EXPECT_FALSE(SelectionBoxesController::Create(std::make_shared<NoService>()));
  SelectionBoxesController::RebuildScope none(nullptr);
}

TEST_F(SelectionFixture, LoadingFromAFeatureAndReadingReferences) {
  SelectionProject project;
  project.host = host;
  project.features[L"Inlet"] = {L"face1", L"nothing", L"face2"};
  project.features[L"Outlet"] = {L"nothing"};
  EXPECT_TRUE(a->LoadFromFeature(project));
  EXPECT_EQ(Items(a).size(), 2u);
  EXPECT_FALSE(a->IsActive());  // the active state comes back
  EXPECT_TRUE(b->LoadFromFeature(project));
  EXPECT_EQ(Items(b).size(), 0u);
  auto c = controller->GetOrCreateBox(L"x", Json::json_pointer("/y"));
  EXPECT_FALSE(c);
  std::vector<std::wstring> ids, names;
  a->GetReferences(project, ids, names);
  EXPECT_EQ(ids, (std::vector<std::wstring>{L"pid:Face 1", L"pid:Face 2"}));
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Face 1", L"Face 2"}));
  // A page that holds more entities than the box has items: the extra ones are named by the
  // entity, not read past the items' end.
  host->service->lists[a.get()].push_back(std::make_shared<Entity>(L"Extra"));
  a->GetReferences(project, ids, names);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[2], L"Extra");
  SelectionProject missing;
  EXPECT_FALSE(a->LoadFromFeature(missing));
}

TEST(Utf8Decoder, Table) {
  struct Case {
    std::string bytes;
    std::wstring text;
  } cases[] = {
      {"abc", L"abc"},
      {"\xC3\xA9", L"\u00E9"},
      {"\xC3x", L""},
      {"a\xC3xb", L"ab"},
      {"\xE2\x82\xAC", L"\u20AC"},
      {"\xF0\x9F\x98\x80", L"\U0001F600"},
      {"\x80z", L"z"},
      {"\xC0\x80z", L"z"},
      {"\xE0\x80\x80z", L"z"},
      {"\xED\xA0\x80z", L"z"},
      {"\xF4\x90\x80\x80z", L"z"},
      {"\xF5z", L"z"},
      {"a\xE2\x82", L"a"},
      {"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(Panelor::DecodeUtf8(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace panelor_test
