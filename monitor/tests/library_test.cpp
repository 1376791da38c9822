// The library dialog over the heatsink example's library: grouping, create, delete, favourites,
// and the schema of its model.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <array>
#include <fstream>
#include <sstream>

#include "monitor/panelor/library_dialog.h"
#include "monitor/panelor/panelor.h"
#include "monitor/tests/standins.h"
#include "platform/base/json_text.h"

namespace panelor_test {
namespace {

using Panelor::iQarnLibraryDlg;
using Panelor::Json;

struct LibraryFixture : ::testing::Test {
  std::shared_ptr<FakeManager> manager = std::make_shared<FakeManager>();
  std::shared_ptr<ui_widgets::IParentWindow> window = Vexui::createTopLevelWindow(L"library");
  std::shared_ptr<iQarnLibraryDlg> Open(std::shared_ptr<platform::core::IZNQGUIProject> project = nullptr) {
    EXPECT_TRUE(Panelor::DisplayIQARNLibraryDialog(project, manager, window));
    return Panelor::FindLibraryDialog(manager.get());
  }
  void TearDown() override { window->Close(); }
};

/// Checks a value against the small schema of the dialog's model: each key's JSON type.
void CheckSchema(const Json& ui) {
  ASSERT_TRUE(ui.is_object());
  EXPECT_TRUE(ui["presets"].is_object() || ui["presets"].is_null());
  for (const char* name : {"projectPresets", "Features_BC"}) {
    if (!ui.contains(name)) continue;
    const Json& lists = ui[name];
    if (lists.contains("library")) {
      for (const auto& id : lists["library"]) EXPECT_TRUE(ui["presets"].contains(id.get<std::string>()));
    }
    if (lists.contains("recent")) {
      for (const auto& g : lists["recent"]) {
        EXPECT_TRUE(g["cad_model"].is_string());
        EXPECT_TRUE(g["cad_model_path"].is_string());
        for (const auto& id : g["projects"]) {
          EXPECT_TRUE(ui["presets"][id.get<std::string>()]["creation_date"].is_string());
        }
      }
    }
  }
  EXPECT_TRUE(ui["hasProject"].is_boolean());
  for (const char* k : {"x", "y", "width", "height"}) EXPECT_TRUE(ui["templateScreenDropArea"][k].is_number_integer());
  EXPECT_TRUE(ui["initial"]["startupPresetType"].is_string());
  EXPECT_TRUE(ui["out"]["selectedTemplateId"].is_string());
  EXPECT_TRUE(ui["out"]["addPresetToLib"].is_boolean());
}

TEST_F(LibraryFixture, ListsTemplatesPresetsAndRecentProjectsGroupedByModel) {
  auto dialog = Open();
  ASSERT_TRUE(dialog && dialog->widget);
  const Json ui = dialog->widget->Read("uiModel", "");
  CheckSchema(ui);
  EXPECT_EQ(platform::DumpJson(ui["projectPresets"]["library"]),
            R"(["11111111-aaaa-bbbb-cccc-000000000001","11111111-aaaa-bbbb-cccc-000000000002"])");
  const Json& recent = ui["projectPresets"]["recent"];
  ASSERT_EQ(recent.size(), 2u);
  EXPECT_EQ(recent[0]["cad_model"], "a.part");
  EXPECT_EQ(recent[0]["cad_model_path"], "C:\\m\\a.part");
  EXPECT_EQ(platform::DumpJson(recent[0]["projects"]),
            R"(["22222222-aaaa-bbbb-cccc-000000000002","22222222-aaaa-bbbb-cccc-000000000001"])");
  EXPECT_EQ(recent[1]["cad_model"], "b.part");
  // The preset whose favourite is no boolean is left out; the entry of another type too.
  EXPECT_EQ(platform::DumpJson(ui["Features_BC"]["library"]), R"(["33333333-aaaa-bbbb-cccc-000000000002"])");
  EXPECT_FALSE(ui["presets"].contains("44444444-aaaa-bbbb-cccc-000000000001"));
  EXPECT_EQ(ui["presets"]["11111111-aaaa-bbbb-cccc-000000000001"]["favourite"], true);
  EXPECT_EQ(platform::DumpJson(ui["templateScreenDropArea"]), R"({"x":10,"y":20,"width":100,"height":50})");
  EXPECT_EQ(ui["hasProject"], false);
}

TEST_F(LibraryFixture, AnEmptyStoreListsNothing) {
  manager->store->doc = Json{{"source0", {Json::array(), Json::array()}}, {"source1", {Json::array(), Json::array()}}};
  auto dialog = Open();
  const Json ui = dialog->widget->Read("uiModel", "");
  EXPECT_TRUE(ui["presets"].is_null());
  EXPECT_FALSE(ui.contains("projectPresets"));
  EXPECT_FALSE(ui.contains("Features_BC"));
}

TEST(LibraryGrouping, EqualDatesKeepEveryProject) {
  std::vector<Json> entries = {Json{{"id", "1"}, {"cad_model", "a"}, {"creation_date", 5}},
                               Json{{"id", "2"}, {"cad_model", "a"}, {"creation_date", 5}},
                               Json{{"id", "3"}, {"cad_model", "b"}, {"creation_date", 5}},
                               Json{{"id", "4"}, {"cad_model", "c"}}};
  const auto groups = iQarnLibraryDlg::GroupRecentByCadModel(entries);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].cad_model, "a");
  EXPECT_EQ(groups[0].entries.size(), 2u);
  EXPECT_EQ(groups[1].cad_model, "b");
  EXPECT_EQ(groups[2].cad_model, "c");
  EXPECT_THROW(iQarnLibraryDlg::GroupRecentByCadModel({Json{{"id", "x"}}}), Json::exception);
}

TEST_F(LibraryFixture, CreateFromTemplatesOfBothTypes) {
  auto dialog = Open();
  auto w = dialog->widget;
  w->RaiseCommand("createFromTemplate", Json::object());  // nothing selected
  EXPECT_TRUE(manager->made.empty());
  w->Write("uiModel", "/presets/11111111-aaaa-bbbb-cccc-000000000001/title", "Renamed in the view");
  w->Write("uiModel", "/out/selectedTemplateId", "11111111-aaaa-bbbb-cccc-000000000001");
  w->RaiseCommand("createFromTemplate", Json::object());
  EXPECT_EQ(manager->made, std::vector<std::string>{"Renamed in the view"});
  EXPECT_TRUE(dialog->project());
  EXPECT_EQ(w->Read("uiModel", "/hasProject"), true);
  w->Write("uiModel", "/out/selectedTemplateId", "33333333-aaaa-bbbb-cccc-000000000002");
  w->RaiseCommand("createFromTemplate", Json::object());
  EXPECT_EQ(manager->applied, std::vector<std::string>{"Outlet ambient"});
  EXPECT_EQ(manager->applied_to, dialog->project());
  // A recent project added to the library goes in as an entry of its own.
  w->Write("uiModel", "/out/selectedTemplateId", "22222222-aaaa-bbbb-cccc-000000000001");
  w->Write("uiModel", "/out/addPresetToLib", true);
  w->RaiseCommand("createFromTemplate", Json::object());
  ASSERT_EQ(manager->store->added.size(), 1u);
  const Json added = platform::ParseJson<Json>(manager->store->added[0]);
  EXPECT_NE(added["id"], "22222222-aaaa-bbbb-cccc-000000000001");
  EXPECT_EQ(added["recent"], false);
}

TEST_F(LibraryFixture, DeletingRebuildsTheListsAndABrokenCacheDeletesNothing) {
  auto dialog = Open();
  auto w = dialog->widget;
  w->Write("uiModel", "/out/selectedTemplateId", "11111111-aaaa-bbbb-cccc-000000000002");
  w->RaiseCommand("deleteTemplate", Json::object());
  EXPECT_EQ(manager->store->deleted, std::vector<std::string>{"11111111-aaaa-bbbb-cccc-000000000002"});
  EXPECT_EQ(platform::DumpJson(w->Read("uiModel", "/projectPresets/library")),
            R"(["11111111-aaaa-bbbb-cccc-000000000001"])");
  EXPECT_FALSE(dialog->cache().count("11111111-aaaa-bbbb-cccc-000000000002"));
  // A library whose entry has no type cannot be listed: the store keeps the template.
  manager->store->doc["source0"][0].push_back(Json{{"id", "55555555-aaaa-bbbb-cccc-000000000001"}, {"name", "x"}});
  auto other = std::make_shared<FakeManager>();
  other->store->doc = manager->store->doc;
  EXPECT_FALSE(Panelor::DisplayIQARNLibraryDialog(nullptr, other, Vexui::createTopLevelWindow(L"broken")));
}

TEST_F(LibraryFixture, FavouritesAreMarkedByTheirUuid) {
  auto dialog = Open();
  auto w = dialog->widget;
  w->Write("uiModel", "/presets/11111111-aaaa-bbbb-cccc-000000000001/favourite", false);
  EXPECT_TRUE(dialog->cache().at("11111111-aaaa-bbbb-cccc-000000000001").changed);
  dialog->OnUiModelChanged(Json{{"path", "/presets/abc/favourite"}, {"value", true}});
  EXPECT_EQ(iQarnLibraryDlg::ExtractUuid("x/12345678-1234-1234-1234-123456789012/y"), "12345678-1234-1234-1234-123456789012");
  EXPECT_EQ(iQarnLibraryDlg::ExtractUuid("abc"), "");
  // A second call of the export shows the same dialog.
  EXPECT_TRUE(Panelor::DisplayIQARNLibraryDialog(std::make_shared<FakeProject>(), manager, window));
  EXPECT_EQ(Panelor::FindLibraryDialog(manager.get()), dialog);
  EXPECT_FALSE(dialog->project());
}

/// The tree item of the library form whose text (the title, after a favourite's star) ends so.
QTreeWidgetItem* Entry(QTreeWidget* tree, const QString& title) {
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->text(0).endsWith(title) && (*it)->childCount() == 0) return *it;
  return nullptr;
}

/// A click on a check box's mark (a wide box's middle may lie beyond its text).
void Tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }

void Click(QTreeWidget* tree, QTreeWidgetItem* item) {
  ASSERT_TRUE(item);
  tree->scrollToItem(item);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// The library's form, used as the user uses it: the lists as branches of a tree, an entry
// chosen by a click, its title edited, created from, marked a favourite, kept in the library
// and deleted, each reaching the dialog and through it the manager and the store.
TEST_F(LibraryFixture, TheFormShowsTheListsAndActsOnTheChosenEntry) {
  auto dialog = Open();
  ASSERT_TRUE(dialog && dialog->widget);
  auto* root = dialog->widget->Widget();
  ASSERT_TRUE(root);
  root->window()->resize(900, 520);
  QApplication::processEvents();
  auto* tree = root->findChild<QTreeWidget*>("presets");
  auto* title = root->findChild<QLineEdit*>("title");
  auto* favourite = root->findChild<QCheckBox*>("favourite");
  auto* keep = root->findChild<QCheckBox*>("addPresetToLib");
  auto* create = root->findChild<QPushButton*>("createFromTemplate");
  auto* remove = root->findChild<QPushButton*>("deleteTemplate");
  ASSERT_TRUE(tree && title && favourite && keep && create && remove);

  // Branches: the templates (library, then the recent projects by CAD model), the presets.
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  QTreeWidgetItem* templates = tree->topLevelItem(0);
  EXPECT_EQ(templates->text(0), "Project templates");
  ASSERT_EQ(templates->childCount(), 2);
  EXPECT_EQ(templates->child(0)->text(0), "Library");
  EXPECT_EQ(templates->child(0)->childCount(), 2);
  EXPECT_EQ(templates->child(0)->child(0)->text(0), QString::fromUtf8("\u2605 Heatsink in air")) << "a favourite";
  EXPECT_EQ(templates->child(0)->child(0)->text(1), "Forced convection over fins");
  QTreeWidgetItem* recent = templates->child(1);
  EXPECT_EQ(recent->text(0), "Recent projects");
  ASSERT_EQ(recent->childCount(), 2);
  EXPECT_EQ(recent->child(0)->text(0), "a.part");
  EXPECT_EQ(recent->child(0)->toolTip(0), "C:\\m\\a.part");
  ASSERT_EQ(recent->child(0)->childCount(), 2);
  EXPECT_EQ(recent->child(0)->child(0)->text(0), "heatsink run 5") << "newest first";
  EXPECT_FALSE(recent->child(0)->child(0)->text(1).isEmpty()) << "the creation date";
  EXPECT_EQ(recent->child(1)->text(0), "b.part");
  EXPECT_EQ(tree->topLevelItem(1)->text(0), "Feature presets");

  // Nothing chosen: nothing to create or delete. A preset needs an open project.
  EXPECT_FALSE(create->isEnabled());
  EXPECT_FALSE(remove->isEnabled());
  Click(tree, Entry(tree, "Outlet ambient"));
  EXPECT_EQ(dialog->widget->Read("uiModel", "/out/selectedTemplateId"), "33333333-aaaa-bbbb-cccc-000000000002");
  EXPECT_EQ(create->text(), "Apply to project");
  EXPECT_FALSE(create->isEnabled());

  // A template renamed in its title field, then created from.
  Click(tree, Entry(tree, "Heatsink in water"));
  EXPECT_EQ(title->text(), "Heatsink in water");
  EXPECT_EQ(create->text(), "Create project");
  ASSERT_TRUE(create->isEnabled());
  QTest::mouseClick(title, Qt::LeftButton);
  title->selectAll();
  QTest::keyClicks(title, "Water tank");
  QTest::keyClick(title, Qt::Key_Return);
  EXPECT_EQ(Entry(tree, "Water tank"), tree->currentItem());
  QTest::mouseClick(create, Qt::LeftButton);
  EXPECT_EQ(manager->made, std::vector<std::string>{"Water tank"});
  EXPECT_EQ(dialog->widget->Read("uiModel", "/hasProject"), true);

  // With the project made, the preset applies to it.
  Click(tree, Entry(tree, "Outlet ambient"));
  ASSERT_TRUE(create->isEnabled());
  QTest::mouseClick(create, Qt::LeftButton);
  EXPECT_EQ(manager->applied, std::vector<std::string>{"Outlet ambient"});
  EXPECT_EQ(manager->applied_to, dialog->project());

  // A favourite mark reaches the dialog's entry; recent projects have none.
  Click(tree, Entry(tree, "Water tank"));
  Tick(favourite);
  EXPECT_TRUE(dialog->cache().at("11111111-aaaa-bbbb-cccc-000000000002").changed);
  EXPECT_EQ(Entry(tree, "Water tank")->text(0), QString::fromUtf8("\u2605 Water tank"));
  Click(tree, Entry(tree, "board run 3"));
  EXPECT_FALSE(favourite->isEnabled());

  // A recent project kept in the library when created from.
  ASSERT_TRUE(keep->isEnabled());
  Tick(keep);
  QTest::mouseClick(create, Qt::LeftButton);
  ASSERT_EQ(manager->store->added.size(), 1u);
  EXPECT_EQ(platform::ParseJson<Json>(manager->store->added[0])["name"], "board run 3");

  // Deleted: gone from the store and the tree, and chosen no more.
  Click(tree, Entry(tree, "Water tank"));
  EXPECT_FALSE(keep->isEnabled());
  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_EQ(manager->store->deleted, std::vector<std::string>{"11111111-aaaa-bbbb-cccc-000000000002"});
  EXPECT_FALSE(Entry(tree, "Water tank"));
  EXPECT_EQ(dialog->widget->Read("uiModel", "/out/selectedTemplateId"), "");
  EXPECT_FALSE(remove->isEnabled());
}

// The drop area follows the form: it is asked for when the form is shown and when it moves.
TEST_F(LibraryFixture, TheDropAreaIsAskedForWhenTheFormShowsOrMoves) {
  auto dialog = Open();
  ASSERT_TRUE(dialog && dialog->widget);
  manager->area = {1, 2, 31, 42};
  dialog->widget->Widget()->window()->move(40, 40);
  dialog->widget->Widget()->window()->resize(700, 400);
  QApplication::processEvents();
  EXPECT_EQ(platform::DumpJson(dialog->widget->Read("uiModel", "/templateScreenDropArea")),
            R"({"x":1,"y":2,"width":30,"height":40})");
}

}  // namespace
}  // namespace panelor_test
